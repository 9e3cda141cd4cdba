// Views to come back to on the null driver: --view read and printed back,
// Home seeing the whole map in windows of any shape, the planes the view is
// drawn between, the camera lifted out of a new world's ground, and the
// readout naming the block under the camera.

#include "viewer/FrameRules.h"
#include "viewer/ViewerOptions.h"
#include "viewer/ViewerReadout.h"
#include "viewer/ViewerViews.h"
#include "WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace irr;

namespace
{

// A reading is judged by the returned reason alone: an empty string means the pose was taken,
// otherwise the text is what the user is told.
TEST(ViewOption, ReadsFiveFiniteNumbersAndSaysWhyOtherwise)
{
	// Yaw wraps into one turn while pitch is clamped: 725 less two turns gives 5 and -90 becomes
	// 270, but 90 is held at 88 and 91 is refused. The angles in refused rows are never compared.
	const struct { const char* Text; bool Taken; f32 Yaw, Pitch; } cases[] = {
		{ "1,2,3,45,10", true, 45.f, 10.f },
		{ "-1.5,2e3,-3.25,-90,-30", true, 270.f, -30.f },
		{ "0,0,0,725,0", true, 5.f, 0.f },          // yaw around the circle
		{ "0,0,0,0,90", true, 0.f, 88.f },          // as steep as the camera looks
		{ "0,0,0,0,-90", true, 0.f, -88.f },
		{ "1e9,-1e9,0,0,0", true, 0.f, 0.f },
		{ "", false, 0, 0 },
		{ "1,2,3,4", false, 0, 0 },
		{ "1,2,3,4,5,6", false, 0, 0 },
		{ "1,2,,4,5", false, 0, 0 },
		{ "1,2,3,4,5 ", false, 0, 0 },
		{ " 1,2,3,4,5", false, 0, 0 },
		{ "1, 2,3,4,5", false, 0, 0 },
		{ "1,2,x,4,5", false, 0, 0 },
		{ "nan,0,0,0,0", false, 0, 0 },
		{ "inf,0,0,0,0", false, 0, 0 },
		{ "0,1e39,0,0,0", false, 0, 0 },            // past a float
		{ "0,2e9,0,0,0", false, 0, 0 },             // past the farthest place
		{ "0,0,0,0,91", false, 0, 0 },
		{ "0,0,0,1e39,0", false, 0, 0 },
	};
	for (const auto& c : cases)
	{
		SViewPose pose;
		const std::string reason = parseView(c.Text, pose);
		EXPECT_EQ(reason.empty(), c.Taken) << "'" << c.Text << "': " << reason;
		// A refused text is checked only for how its reason begins; the pose is not looked at, so
		// nothing here promises what it holds then.
		if (!c.Taken)
		{
			EXPECT_EQ(reason.find("--view takes"), 0u) << reason;
			continue;
		}
		EXPECT_FLOAT_EQ(pose.Yaw, c.Yaw) << c.Text;
		EXPECT_FLOAT_EQ(pose.Pitch, c.Pitch) << c.Text;
	}

	// through the viewer's command line, a misuse said as the others are
	ViewerOptions options;
	const char* argv[] = { "selvarinth", "--view", "10,20,-30,90,-45", "--sky", "plain", "--fog", "--view-distance", "5000" };
	// -1 means the options were read and the program may go on; a refused value, as with --sky
	// below, gives 2 instead.
	ASSERT_EQ(parseViewerOptions(8, const_cast<char**>(argv), "test", options), -1);
	EXPECT_TRUE(options.ViewGiven);
	EXPECT_EQ(options.View.Position, core::vector3df(10, 20, -30));
	EXPECT_TRUE(options.PlainSky);
	EXPECT_TRUE(options.Fog);
	EXPECT_EQ(options.ViewDistance, 5000.f);
	const char* sky[] = { "selvarinth", "--sky", "dark" };
	ViewerOptions refused;
	EXPECT_EQ(parseViewerOptions(3, const_cast<char**>(sky), "test", refused), 2);
	EXPECT_FALSE(refused.PlainSky);
}

class Views : public WorldFixture
{
protected:
	scene::ICameraSceneNode& camera() { return *Node->Camera; }

	// the camera's view as the driver would draw it now
	void update()
	{
		// Irrlicht registers a camera for rendering only while it is the active one. The absolute
		// position and both planes are brought up to date before the matrices are used, otherwise
		// inView and the projection would answer for an earlier pose.
		Smgr->setActiveCamera(Node->Camera);
		camera().updateAbsolutePosition();
		const SViewPlanes planes = viewPlanes(*Node, camera().getPosition(), 0.f);
		camera().setNearValue(planes.Near);
		camera().setFarValue(planes.Far);
		camera().OnRegisterSceneNode();
		camera().render();
	}
};

TEST_F(Views, ThePrintedLineStartsTheSameViewAgain)
{
	const SViewPose poses[] = {
		{ core::vector3df(0, 0, 0), 0.f, 0.f },
		{ core::vector3df(495, 764.5f, -521.25f), 0.f, -88.f },
		{ core::vector3df(-1234.5f, 50, 99999), 359.5f, 87.f },
		{ core::vector3df(1e8f, -1e8f, 3), 135.25f, -12.5f },
		{ core::vector3df(10, 20, 30), 270.f, 45.f },
	};
	for (const SViewPose& pose : poses)
	{
		applyPose(camera(), pose);
		const std::string line = viewOption(poseOf(camera()));
		// The prefix "--view " is seven characters long, so substr(7) below hands parseView just
		// the five numbers.
		ASSERT_EQ(line.find("--view "), 0u) << line;
		SViewPose back;
		ASSERT_EQ(parseView(line.substr(7), back), "") << line;
		// The allowance grows with X because floats thin out: near 1e8 neighbours lie 8 apart, and
		// the allowance there is about 100.
		EXPECT_TRUE(back.Position.equals(pose.Position, std::fabs(pose.Position.X) * 1e-6f + 0.001f)) << line;
		// Compares around the circle: 359.99 against 0 gives 899.99, which is 179.99 after fmod
		// and -0.01 after the subtraction, not nearly a full turn.
		EXPECT_NEAR(std::fmod(back.Yaw - pose.Yaw + 540.f, 360.f) - 180.f, 0.f, 0.01f) << line;
		EXPECT_NEAR(back.Pitch, pose.Pitch, 0.01f) << line;
		// Small rounding is allowed in the numbers but not in the text: printing and reading again
		// must settle on the same line, or a view would drift with every restart.
		applyPose(camera(), back);
		EXPECT_EQ(viewOption(poseOf(camera())), line) << "printed again, the view is not the same";
	}
}

TEST_F(Views, HomeSeesTheWholeMapInAnyWindowAndFillsMostOfIt)
{
	const struct { s32 Wide, Deep; f32 Aspect; } cases[] = {
		{ 100, 100, 4.f / 3.f }, { 1024, 1024, 4.f / 3.f }, { 4096, 256, 16.f / 9.f }, { 256, 4096, 4.f / 3.f },
		{ 100, 100, 0.5f }, { 400, 100, 1.f }, { 100, 400, 2.f }, { 8, 8, 3.f },
	};
	for (const auto& c : cases)
	{
		// One string per row and one digit per block; the digit picks the kind of block, and the
		// second argument is the height given to the whole map.
		craft(std::vector<std::string>(c.Deep, std::string(c.Wide, '0')), -1.f);
		camera().setAspectRatio(c.Aspect);
		// The camera and homeView must get the same aspect, since the pose is fitted to the
		// window's shape.
		applyPose(camera(), homeView(*Node, camera().getFOV(), c.Aspect));
		update();
		// Irrlicht applies the right-hand matrix first, so a point goes through the view and then
		// the projection.
		const core::matrix4 view = camera().getProjectionMatrix() * camera().getViewMatrix();
		f32 reach = 0.f; // the farthest a corner lies from the middle, in halves of the window
		// Blocks are centred on whole numbers and reach half a block each way, so a map 100 wide
		// runs from -5 to 995 units. Rows advance towards negative Z.
		for (f32 x : { -0.5f, c.Wide - 0.5f })
			for (f32 y : { -0.5f, c.Deep - 0.5f })
			{
				const core::vector3df corner(x * 10.f, 0.f, -y * 10.f);
				EXPECT_TRUE(inView(camera(), corner)) << c.Wide << "x" << c.Deep << ": corner " << x << ", " << y;
				f32 p[4] = { corner.X, corner.Y, corner.Z, 1.f };
				view.multiplyWith1x4Matrix(p);
				// Dividing by the fourth component gives window coordinates, where -1 and 1 are
				// the edges; a reach of 0.8 is four fifths of the way out.
				reach = core::max_(reach, std::fabs(p[0] / p[3]), std::fabs(p[1] / p[3]));
			}
		EXPECT_GT(reach, 0.8f) << c.Wide << "x" << c.Deep << " at " << c.Aspect << ": the map fills little of the window";
		EXPECT_LT(reach, 1.f) << c.Wide << "x" << c.Deep;
		const SViewPlanes planes = viewPlanes(*Node, camera().getPosition(), 0.f);
		EXPECT_GT(planes.Far, camera().getPosition().getDistanceFrom(core::vector3df((c.Wide - 0.5f) * 10.f, 0, 5)))
			<< "the far plane cuts the map seen from Home";
	}
}

TEST_F(Views, ThePlanesFollowTheWorldAndStayFiniteAnywhere)
{
	const f32 inf = std::numeric_limits<f32>::infinity(), nan = std::numeric_limits<f32>::quiet_NaN();
	// the first world's start: today's planes
	SViewPlanes planes = viewPlanes(*Node, core::vector3df(0, 0, 0), 0.f);
	EXPECT_EQ(planes.Near, 1.f);
	EXPECT_EQ(planes.Far, 3000.f);
	planes = viewPlanes(*Node, core::vector3df(500, 1000, -500), 0.f);
	EXPECT_EQ(planes.Far, 3000.f) << "the whole first world fits in the engine's plane";

	craft(std::vector<std::string>(4096, std::string(256, '0')), -1.f); // a long strip: no 4096 x 4096 grid in a unit test
	// Blocks are 10 units wide, so 4096 rows of 256 make 40960 by 2560 units, a diagonal of about
	// 41040.
	const f32 diagonal = std::sqrt(40960.f * 40960.f + 2560.f * 2560.f);
	planes = viewPlanes(*Node, core::vector3df(1000, 30000, -20000), 0.f);
	EXPECT_GE(planes.Far, diagonal + 30000.f);
	// Depth precision hangs on the ratio of the planes. With Far at 71040 or more, Near has to
	// move out to at least about 23; the first world's 1 and 3000 set the measure.
	EXPECT_LE(planes.Far / planes.Near, 3001.f) << "depth loses its precision";
	planes = viewPlanes(*Node, core::vector3df(-100, 20, 100), 0.f); // low over the sea
	EXPECT_LE(planes.Near, 10.f) << "the near plane cuts the sea under the camera";
	EXPECT_GE(planes.Near, 1.f);

	// A third argument above zero is taken as the far plane itself, whereas 0 leaves the distance
	// to be worked out from the world.
	planes = viewPlanes(*Node, core::vector3df(0, 0, 0), 12345.f);
	EXPECT_EQ(planes.Far, 12345.f);
	planes = viewPlanes(*Node, core::vector3df(0, 0, 0), 100.f);
	EXPECT_EQ(planes.Far, 100.f);
	EXPECT_EQ(planes.Near, 1.f);

	// NaN fails every ordered comparison, and squaring 3e38 overflows a float to infinity, so
	// finite input alone does not keep a distance finite.
	for (const core::vector3df& anywhere : { core::vector3df(nan, nan, nan), core::vector3df(inf, inf, -inf),
		core::vector3df(-inf, -inf, inf), core::vector3df(3e38f, 3e38f, 3e38f), core::vector3df(0, -3e38f, 0) })
	{
		planes = viewPlanes(*Node, anywhere, 0.f);
		EXPECT_TRUE(std::isfinite(planes.Near) && std::isfinite(planes.Far)) << anywhere.X << " " << anywhere.Y;
		EXPECT_GE(planes.Near, 1.f);
		EXPECT_GT(planes.Far, planes.Near);
		s32 x = 0, y = 0;
		// The block found is not compared. Converting NaN or a huge float to an integer is
		// undefined in C++, so what matters is getting through these calls at all.
		blockUnder(*Node, anywhere, x, y);
		EXPECT_FALSE(readoutText(*Node, SViewPose{anywhere, 0.f, 0.f}, 500.f).empty());
		SViewPose pose{anywhere, 0.f, 0.f};
		applyPose(camera(), pose);
		poseOf(camera());
		liftAboveGround(*Node, camera());
	}
}

TEST_F(Views, ANewWorldLiftsTheCameraOutOfItsGroundLookingAsBefore)
{
	craft({ "0000", "0660", "0660", "0000" }, 1.f);
	Node->World.getMapBlock(1, 1).height = 9.f; // a mountain at block (1, 1)
	// The ground is the block's height times 10: at (10, -10) the mountain gives 90 plus the
	// margin, while (20, -20) is block (2, 2), still at height 1, giving 10 plus the margin.
	const struct { core::vector3df At; f32 After; const char* Name; } cases[] = {
		{ core::vector3df(10, 20, -10), 9.f * 10.f + GroundClampMargin, "inside the mountain" },
		{ core::vector3df(10, 500, -10), 500.f, "above it" },
		{ core::vector3df(20, -50, -20), 1.f * 10.f + GroundClampMargin, "under the ground" },
		{ core::vector3df(-100, -50, 100), -50.f, "off the map, under the sea" },
	};
	for (const auto& c : cases)
	{
		applyPose(camera(), SViewPose{c.At, 30.f, -20.f});
		const SViewPose before = poseOf(camera());
		// The return value tells whether the camera was moved, so it must be false where the
		// height stays as it was.
		EXPECT_EQ(liftAboveGround(*Node, camera()), c.After != c.At.Y) << c.Name;
		const SViewPose after = poseOf(camera());
		EXPECT_FLOAT_EQ(after.Position.Y, c.After) << c.Name;
		EXPECT_EQ(after.Position.X, c.At.X) << c.Name;
		EXPECT_EQ(after.Position.Z, c.At.Z) << c.Name;
		// An Irrlicht camera looks at a target point, so raising the position without the target
		// would tilt the view; these two checks catch that.
		EXPECT_NEAR(after.Yaw, before.Yaw, 0.01f) << c.Name;
		EXPECT_NEAR(after.Pitch, before.Pitch, 0.01f) << c.Name;
	}
}

TEST_F(Views, TheReadoutNamesTheBlockDrawnUnderTheCamera)
{
	craft({ "0123", "4567", "2222" }, 1.f);
	Node->World.getMapBlock(3, 1).height = 8.75f;
	// Positions go to the nearest block centre: X 25.1 is 2.51 blocks and names column 3, 24.9
	// names column 2. The map's outer edges lie at -5 and 35 in X, 5 and -25 in Z.
	const struct { f32 X, Z; const char* Said; } cases[] = {
		{ 0, 0, "Over block 0, 0: water, height 1.00" },
		{ 34.9f, -14.9f, "Over block 3, 1: ice, height 8.75" },
		{ 25.1f, -5.1f, "Over block 3, 1: ice" },       // past the middle between blocks
		{ 24.9f, -4.9f, "Over block 2, 0: plain" },
		{ 30, 0, "Over block 3, 0: forest" },
		{ 10, -20, "Over block 1, 2: plain" },
		{ -5.1f, 0, "Off the map" },
		{ 0, 5.1f, "Off the map" },
		{ 35.1f, -25.1f, "Off the map" },
	};
	for (const auto& c : cases)
	{
		const std::string line = readoutText(*Node, SViewPose{core::vector3df(c.X, 75, c.Z), 90.f, 0.f}, 1000.f);
		// Only the start of the line is matched, so rows that leave out the height accept whatever
		// follows the kind of block.
		EXPECT_EQ(line.find(c.Said), 0u) << line;
		EXPECT_NE(line.find("up   heading 90   1000 units/s"), std::string::npos) << line;
	}
}

} // end anonymous namespace
