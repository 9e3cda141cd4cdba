// The sky in a real window, on the OpenGL driver: what the six captures hold,
// that the skybox never sees itself, that it stays behind the map, and that
// every face shows its capture the right way round; the map in pieces draws
// the picture of its one draw, and far pieces drawn coarse nearly the
// picture of the full mesh. Read back as pixels.
// Needs a display: ctest runs it under scripts/with-display.

#include "scene/CRTTSkyBoxSceneNode.h"
#include "scene/CWorldMapSceneNode.h"
#include "viewer/FrameRules.h"
#include "GLWindowFixture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace irr;

namespace
{

//! Pixels top row first, whatever they were read from.
struct Picture
{
	u32 Width = 0;
	u32 Height = 0;
	std::vector<video::SColor> Pixels;

	const video::SColor& at(u32 x, u32 y) const { return Pixels[x + y * Width]; }
};

//! Where the pixels of one kind lie, and how many there are.
struct Spot
{
	u32 Count = 0;
	f64 X = 0;
	f64 Y = 0;
};

// The captures are cleared to pure blue (alpha 0): a face that sees nothing shows it.
bool isClear(const video::SColor& c)
{
	return c.getRed() <= 8 && c.getGreen() <= 8 && c.getBlue() >= 247;
}

bool isRed(const video::SColor& c)
{
	return c.getRed() >= 160 && c.getGreen() <= 90 && c.getBlue() <= 90;
}

bool isGreen(const video::SColor& c)
{
	return c.getGreen() >= 160 && c.getRed() <= 90 && c.getBlue() <= 90;
}

bool isMagenta(const video::SColor& c)
{
	return c.getRed() >= 200 && c.getBlue() >= 200 && c.getGreen() <= 60;
}

bool isBlack(const video::SColor& c)
{
	return c.getRed() == 0 && c.getGreen() == 0 && c.getBlue() == 0;
}

bool sameColour(const video::SColor& a, const video::SColor& b)
{
	return std::abs(static_cast<int>(a.getRed()) - static_cast<int>(b.getRed())) <= 3
		&& std::abs(static_cast<int>(a.getGreen()) - static_cast<int>(b.getGreen())) <= 3
		&& std::abs(static_cast<int>(a.getBlue()) - static_cast<int>(b.getBlue())) <= 3;
}

template <class Test>
Spot spotOf(const Picture& p, Test test, u32 y0 = 0, u32 y1 = ~0u)
{
	Spot s;
	for (u32 y = y0; y < p.Height && y < y1; ++y)
		for (u32 x = 0; x < p.Width; ++x)
			if (test(p.at(x, y)))
			{
				++s.Count;
				s.X += x;
				s.Y += y;
			}
	if (s.Count)
	{
		s.X /= s.Count;
		s.Y /= s.Count;
	}
	return s;
}

template <class Test>
u32 countOf(const Picture& p, Test test, u32 y0 = 0, u32 y1 = ~0u)
{
	return spotOf(p, test, y0, y1).Count;
}

// One face of the box: the capture it shows, the way it is looked at, and
// which world direction is at the top of that capture. The engine's camera,
// aimed along its own up vector (+Y), tilts that vector toward +X, so the up
// capture has +X at the top and +Z at the right, the down capture +X at the
// top and -Z at the right; the skybox's top and bottom faces are laid out for
// exactly that.
struct FaceCase
{
	const char* Name;
	u32 Texture; // index into SkyTextures
	core::vector3df Forward;
	core::vector3df Up;
};

const FaceCase Faces[] =
{
	{ "front, toward -Z", 4, core::vector3df(0, 0, -1), core::vector3df(0, 1, 0) },
	{ "left, toward +X", 2, core::vector3df(1, 0, 0), core::vector3df(0, 1, 0) },
	{ "back, toward +Z", 5, core::vector3df(0, 0, 1), core::vector3df(0, 1, 0) },
	{ "right, toward -X", 3, core::vector3df(-1, 0, 0), core::vector3df(0, 1, 0) },
	{ "top, toward +Y", 0, core::vector3df(0, 1, 0), core::vector3df(1, 0, 0) },
	{ "bottom, toward -Y", 1, core::vector3df(0, -1, 0), core::vector3df(1, 0, 0) },
};

// Screen right of a camera looking along forward with that up vector, as the
// engine's left-handed look-at builds it.
core::vector3df rightOf(const FaceCase& f)
{
	return f.Up.crossProduct(f.Forward).normalize();
}

class SkyGLTest : public GLWindowTest
{
protected:
	void SetUp() override
	{
		openWindow(core::dimension2d<u32>(1024, 768), 16, "sky-gl");
		if (HasFatalFailure())
			return;
		ASSERT_EQ(Driver->getDriverType(), video::EDT_OPENGL);

		j = 0; // the first world, as the viewer shows it
		Map = new CWorldMapSceneNode(Smgr);
		Map->setScale(core::vector3df(10.f, 10.f, 10.f));
		Map->setRotation(core::vector3df(-90.f, 0.f, 0.f));
		Map->updateAbsolutePosition();
		ASSERT_EQ(Map->SkyTextures.size(), 6u);
		for (u32 i = 0; i < 6; ++i)
			ASSERT_NE(Map->SkyTextures[i], nullptr) << "render target " << i << " was not created";

		// the test aims the user's camera itself: no mouse turns it meanwhile
		Map->Camera->setInputReceiverEnabled(false);
	}

	void TearDown() override
	{
		if (Map)
			Map->drop();
		GLWindowTest::TearDown();
	}

	//! A sky texture as it is now, read back from the GPU by the driver.
	Picture readTexture(video::ITexture* t)
	{
		Picture p;
		const core::dimension2d<u32> size = t->getSize();
		EXPECT_EQ(t->getColorFormat(), video::ECF_A8R8G8B8);
		const u32* texels = static_cast<const u32*>(t->lock(video::ETLM_READ_ONLY));
		EXPECT_NE(texels, nullptr) << "lock() gave no pixels";
		if (!texels)
			return p;
		p.Width = size.Width;
		p.Height = size.Height;
		const u32 rowLength = t->getPitch() / 4;
		for (u32 y = 0; y < size.Height; ++y)
			for (u32 x = 0; x < size.Width; ++x)
				p.Pixels.push_back(video::SColor(texels[x + y * rowLength]));
		t->unlock();
		return p;
	}

	//! The frame just drawn, before endScene shows it. createScreenShot reads
	//! the front buffer, which Mesa's llvmpipe on Xvfb gives back black; the
	//! back buffer still holds the frame here.
	Picture readFrame()
	{
		Picture p;
		p.Width = Driver->getScreenSize().Width;
		p.Height = Driver->getScreenSize().Height;
		std::vector<u8> rgba(p.Width * p.Height * 4);
		glReadBuffer(GL_BACK);
		glPixelStorei(GL_PACK_ALIGNMENT, 1);
		glReadPixels(0, 0, p.Width, p.Height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
		p.Pixels.resize(p.Width * p.Height);
		for (u32 y = 0; y < p.Height; ++y) // GL's first row is the bottom one
			for (u32 x = 0; x < p.Width; ++x)
			{
				const u8* c = &rgba[(x + (p.Height - 1 - y) * p.Width) * 4];
				p.Pixels[x + y * p.Width] = video::SColor(255, c[0], c[1], c[2]);
			}
		return p;
	}

	//! One capture from pos, inside a scene as the frame loop does it.
	void capture(const core::vector3df& pos)
	{
		Driver->beginScene(true, true, video::SColor(0, 0, 0, 255));
		Map->renderToSkybox(pos);
		Driver->endScene();
	}

	//! Draws the scene through the user's camera at pos, looking along
	//! forward, on black, without a new capture; returns the frame.
	Picture view(const core::vector3df& pos, const core::vector3df& forward, const core::vector3df& up)
	{
		Map->Camera->setPosition(pos);
		Map->Camera->setUpVector(up);
		Map->Camera->setTarget(pos + forward * 100.f);
		Map->Camera->updateAbsolutePosition();
		Driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
		Smgr->drawAll();
		Picture frame = readFrame();
		Driver->endScene();
		return frame;
	}

	//! A cube of one flat colour, unlit.
	scene::ISceneNode* addMarker(const core::vector3df& at, const video::SColor& colour)
	{
		scene::IMeshSceneNode* cube = Smgr->addCubeSceneNode(12.f, 0, -1, at);
		cube->setMaterialFlag(video::EMF_LIGHTING, false);
		Smgr->getMeshManipulator()->setVertexColors(cube->getMesh(), colour);
		return cube;
	}

	CWorldMapSceneNode* Map = nullptr;
};

// Above the middle of the map and above its highest hill.
const core::vector3df OverTheMap(500.f, 150.f, -500.f);

TEST_F(SkyGLTest, EachTextureHoldsTheViewInItsDirection)
{
	f32 highest = -1e9f;
	for (u32 k = 0; k < Map->World.Vertices.size(); ++k)
	{
		core::vector3df p = Map->World.Vertices[k].Pos;
		Map->getAbsoluteTransformation().transformVect(p);
		highest = core::max_(highest, p.Y);
	}
	ASSERT_LT(highest, OverTheMap.Y) << "a hill reaches the capture point";
	capture(OverTheMap);

	const Picture up = readTexture(Map->SkyTextures[0]);
	ASSERT_EQ(up.Width, 512u);
	ASSERT_EQ(up.Height, 512u);
	EXPECT_EQ(countOf(up, isClear), 512u * 512u) << "the view straight up sees nothing but the clear colour";

	const Picture down = readTexture(Map->SkyTextures[1]);
	EXPECT_EQ(countOf(down, isClear), 0u) << "the view straight down sees only the map";

	// Looking level, nothing rises to the capture point, so the upper half is
	// clear; the map lies below and fills the bottom rows out to its edge.
	for (u32 i = 2; i < 6; ++i)
	{
		SCOPED_TRACE(testing::Message() << "texture " << i);
		const Picture side = readTexture(Map->SkyTextures[i]);
		EXPECT_EQ(countOf(side, isClear, 0, 250), 512u * 250u) << "something of the map above the horizon";
		EXPECT_EQ(countOf(side, isClear, 470, 512), 0u) << "clear colour where the map lies below";
	}
}

TEST_F(SkyGLTest, SkyBoxIsNeverDrawnIntoItsOwnTextures)
{
	// magenta faces: whatever the skybox leaves in a capture can be told apart
	video::IImage* image = Driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(8, 8));
	image->fill(video::SColor(255, 255, 0, 255));
	video::ITexture* magenta = Driver->addTexture("magenta", image);
	image->drop();
	ASSERT_NE(magenta, nullptr);
	for (u32 f = 0; f < 6; ++f)
		Map->SkyBox->getMaterial(f).setTexture(0, magenta);

	// several whole frames, each capturing first and then drawing the sky
	Map->Camera->setPosition(OverTheMap);
	Map->Camera->setTarget(OverTheMap + core::vector3df(0, 0, -100));
	Picture frame;
	for (int k = 0; k < 3; ++k)
	{
		Driver->beginScene(true, true, video::SColor(0, 0, 0, 255));
		Map->renderToSkybox(OverTheMap);
		Smgr->drawAll();
		frame = readFrame();
		Driver->endScene();
	}

	EXPECT_GT(countOf(frame, isMagenta), frame.Width * frame.Height / 4)
		<< "the frame should show the magenta sky above the horizon";
	for (u32 i = 0; i < 6; ++i)
	{
		SCOPED_TRACE(testing::Message() << "texture " << i);
		const Picture t = readTexture(Map->SkyTextures[i]);
		EXPECT_EQ(countOf(t, isMagenta), 0u) << "the skybox was drawn into its own texture";
		if (i == 0)
		{
			EXPECT_EQ(countOf(t, isClear), 512u * 512u) << "the view straight up is not pure clear colour";
		}
	}
}

TEST_F(SkyGLTest, MapCoversTheSkyWhereItIsInFront)
{
	// above the map, looking down at it: map below, sky above
	const core::vector3df pos(500.f, 150.f, -200.f);
	const core::vector3df forward = (core::vector3df(500.f, 40.f, -500.f) - pos).normalize();
	Map->Camera->setPosition(pos);
	Map->Camera->setTarget(pos + forward * 100.f);

	// a frame as the viewer draws it
	Driver->beginScene(true, true, video::SColor(0, 0, 0, 255));
	Map->renderToSkybox(skyCapturePoint(*Map, pos));
	Smgr->drawAll();
	const Picture frame = readFrame();
	Driver->endScene();

	// the same view with the map alone, on black
	Map->SkyBox->setVisible(false);
	const Picture mapOnly = view(pos, forward, core::vector3df(0, 1, 0));
	Map->SkyBox->setVisible(true);

	u32 mapPixels = 0, mapKept = 0, skyPixels = 0, skyDrawn = 0;
	for (size_t k = 0; k < frame.Pixels.size(); ++k)
	{
		if (isBlack(mapOnly.Pixels[k]))
		{
			++skyPixels;
			skyDrawn += !isBlack(frame.Pixels[k]);
		}
		else
		{
			++mapPixels;
			mapKept += sameColour(frame.Pixels[k], mapOnly.Pixels[k]);
		}
	}
	const f64 all = static_cast<f64>(frame.Pixels.size());
	ASSERT_GT(mapPixels / all, 0.3) << "the view should be mostly map";
	ASSERT_GT(skyPixels / all, 0.05) << "the view should show some sky";
	EXPECT_GE(mapKept, mapPixels - mapPixels / 200) << "sky drawn over the map: " << mapPixels - mapKept
		<< " of " << mapPixels << " map pixels changed";
	EXPECT_EQ(skyDrawn, skyPixels) << "no sky where the map is not";
}

TEST_F(SkyGLTest, EveryFaceShowsItsCaptureUprightAndUnmirrored)
{
	// far from the map, beyond the cameras' far plane: only the markers are seen
	const core::vector3df rig(-6000.f, 500.f, 6000.f);
	capture(rig);
	for (u32 i = 0; i < 6; ++i)
		ASSERT_EQ(countOf(readTexture(Map->SkyTextures[i]), isClear), 512u * 512u)
			<< "texture " << i << " sees something besides the markers";

	// Per face, red above and to the left of its middle, green below and to
	// the right, each face's pair at its own offsets: a face showing another
	// face's capture shows the pair in the wrong places.
	std::vector<scene::ISceneNode*> markers;
	for (u32 k = 0; k < 6; ++k)
	{
		const FaceCase& f = Faces[k];
		const core::vector3df ahead = rig + f.Forward * 100.f;
		const f32 redOff = 12.f + 3.f * k, greenOff = 27.f - 3.f * k;
		markers.push_back(addMarker(ahead + (f.Up - rightOf(f)) * redOff, video::SColor(255, 255, 0, 0)));
		markers.push_back(addMarker(ahead + (rightOf(f) - f.Up) * greenOff, video::SColor(255, 0, 255, 0)));
	}
	capture(rig);

	// A capture spans less than the quarter turn its face spans, so the sky
	// shows what lies off the middle of a face this many times farther off.
	ASSERT_EQ(Map->SkyCamera->getAspectRatio(), 1.f);
	const f64 spread = 1.0 / std::tan(Map->SkyCamera->getFOV() / 2.0);
	const f64 midX = Driver->getScreenSize().Width / 2.0 - 0.5;
	const f64 midY = Driver->getScreenSize().Height / 2.0 - 0.5;

	for (const FaceCase& f : Faces)
	{
		SCOPED_TRACE(f.Name);

		// the capture itself, as the face's texture holds it
		const Picture t = readTexture(Map->SkyTextures[f.Texture]);
		const Spot tRed = spotOf(t, isRed);
		const Spot tGreen = spotOf(t, isGreen);
		ASSERT_GT(tRed.Count, 300u) << "no red marker in texture " << f.Texture;
		ASSERT_GT(tGreen.Count, 300u) << "no green marker in texture " << f.Texture;
		EXPECT_TRUE(tRed.X < 256 && tRed.Y < 256) << "texture " << f.Texture << ": red at "
			<< tRed.X << ", " << tRed.Y << ", expected in the top left quarter";
		EXPECT_TRUE(tGreen.X > 256 && tGreen.Y > 256) << "texture " << f.Texture << ": green at "
			<< tGreen.X << ", " << tGreen.Y << ", expected in the bottom right quarter";

		// the markers themselves, then the same view with only the sky
		for (scene::ISceneNode* m : markers)
			m->setVisible(true);
		Map->SkyBox->setVisible(false);
		const Picture direct = view(rig, f.Forward, f.Up);
		for (scene::ISceneNode* m : markers)
			m->setVisible(false);
		Map->SkyBox->setVisible(true);
		const Picture sky = view(rig, f.Forward, f.Up);

		const Spot red = spotOf(direct, isRed), green = spotOf(direct, isGreen);
		const Spot skyRed = spotOf(sky, isRed), skyGreen = spotOf(sky, isGreen);
		ASSERT_GT(red.Count, 300u) << "the red marker is not in view";
		ASSERT_GT(green.Count, 300u) << "the green marker is not in view";
		ASSERT_GT(skyRed.Count, 300u) << "the sky shows little or no red";
		ASSERT_GT(skyGreen.Count, 300u) << "the sky shows little or no green";

		const Spot expectRed = { red.Count, midX + (red.X - midX) * spread, midY + (red.Y - midY) * spread };
		const Spot expectGreen = { green.Count, midX + (green.X - midX) * spread, midY + (green.Y - midY) * spread };
		std::printf("%-18s red: in view (%4.0f,%4.0f), so in the sky (%4.0f,%4.0f), seen (%4.0f,%4.0f); "
			"green: in view (%4.0f,%4.0f), so in the sky (%4.0f,%4.0f), seen (%4.0f,%4.0f)\n", f.Name,
			red.X, red.Y, expectRed.X, expectRed.Y, skyRed.X, skyRed.Y,
			green.X, green.Y, expectGreen.X, expectGreen.Y, skyGreen.X, skyGreen.Y);

		// 10 pixels is a tenth of a marker in the sky; upside down or mirrored is hundreds
		EXPECT_NEAR(skyRed.X, expectRed.X, 10.0) << "red mirrored left to right";
		EXPECT_NEAR(skyRed.Y, expectRed.Y, 10.0) << "red upside down";
		EXPECT_NEAR(skyGreen.X, expectGreen.X, 10.0) << "green mirrored left to right";
		EXPECT_NEAR(skyGreen.Y, expectGreen.Y, 10.0) << "green upside down";
	}
}

// The first world forced into pieces draws what its one draw does, pixel for
// pixel: in the sky's six captures and in the frame, from the viewer's first
// place, from above the middle looking down, and along the ground from a
// corner, where culling leaves pieces out.
TEST_F(SkyGLTest, MapInPiecesDrawsThePictureOfItsOneDraw)
{
	struct View { const char* Name; core::vector3df Pos, Forward; };
	const View Views[] = {
		{ "first place", core::vector3df(0.f, 0.f, 0.f), core::vector3df(0.f, 0.f, 1.f) },
		{ "above the middle", core::vector3df(500.f, 900.f, -300.f), core::vector3df(0.f, -1.f, -0.6f) },
		{ "along the ground", core::vector3df(-50.f, 150.f, 50.f), core::vector3df(1.f, -0.2f, -1.f) },
	};
	const auto draw = [&](const View& v, std::vector<Picture>& sky) {
		capture(skyCapturePoint(*Map, v.Pos));
		sky.clear();
		for (u32 i = 0; i < 6; ++i)
			sky.push_back(readTexture(Map->SkyTextures[i]));
		return view(v.Pos, v.Forward, core::vector3df(0.f, 1.f, 0.f));
	};

	std::vector<Picture> oneSky[3], piecesSky[3];
	Picture one[3], pieces[3];
	ASSERT_TRUE(Map->World.Pieces.empty());
	for (u32 v = 0; v < 3; ++v)
		one[v] = draw(Views[v], oneSky[v]);

	Map->World.PieceSide = 16;
	Map->World.OneDrawVertices = 0;
	j = 0;
	Map->generateMap();
	ASSERT_EQ(Map->World.Pieces.size(), 49u);
	for (u32 v = 0; v < 3; ++v)
	{
		pieces[v] = draw(Views[v], piecesSky[v]);
		std::printf("%-17s the frame drew %u of %u pieces\n", Views[v].Name, Map->DrawnPieces, Map->World.Pieces.size());
	}

	for (u32 v = 0; v < 3; ++v)
	{
		SCOPED_TRACE(Views[v].Name);
		EXPECT_GT(countOf(one[v], [](const video::SColor& c) { return !isBlack(c); }), 10000u) << "little drawn";
		u32 differ = 0;
		for (u32 k = 0; k < one[v].Pixels.size(); ++k)
			differ += one[v].Pixels[k] != pieces[v].Pixels[k];
		EXPECT_EQ(differ, 0u) << "pixels of the frame differ";
		for (u32 i = 0; i < 6; ++i)
		{
			differ = 0;
			for (u32 k = 0; k < oneSky[v][i].Pixels.size(); ++k)
				differ += oneSky[v][i].Pixels[k] != piecesSky[v][i].Pixels[k];
			EXPECT_EQ(differ, 0u) << "pixels of sky texture " << i << " differ";
		}
	}
}

// A large world drawn with its far pieces from coarse levels, at the
// viewer's setting, looks like it drawn in full: over the middle looking
// along the ground, where most pieces are coarse, and looking down from
// high above. The bound: at most 1% of the frame's pixels differ by more
// than 48 in a channel (a coarse level shows each block in its tiles' mean
// colour, where the full mesh shows one texel of its tile), the mean
// difference stays under 5 a channel (2%: mostly the grain of the tiles'
// pictures, which a block 2 pixels wide samples), and no crack opens
// between levels: where the full mesh covers a pixel, so does the coarse
// one, but for at most 0.02% (the edge of a far hill).
TEST_F(SkyGLTest, FarPiecesFromCoarseLevelsLookLikeTheFullMesh)
{
	Map->World.Parameters.MapWidth = Map->World.Parameters.MapHeight = 320;
	Map->World.Parameters.SeedCount = 1300; // as much land as the first world has
	j = 0;
	Map->generateMap();
	ASSERT_EQ(Map->World.Pieces.size(), 100u);
	Map->SkyBox->setVisible(false); // the map alone, on black

	// the last two: the viewer's groups of pieces drawn as one where blocks
	// look a pixel wide or less, from far off through a narrow view, over
	// the default world's seeds (mostly sea, where a group's coarse grid lies close)
	// (and first along the ground, the pieces drawn on their own from their part of the groups' pictures)
	struct View { const char* Name; core::vector3df Pos, Forward; u32 Coarse; bool Near; bool Groups; bool Whole; };
	const View Views[] = {
		{ "along the ground", core::vector3df(1600.f, 300.f, -1600.f), core::vector3df(1.f, -0.3f, -1.f), 5, true, false, false },
		{ "from high above", core::vector3df(1600.f, 2600.f, -1600.f), core::vector3df(0.1f, -1.f, -0.1f), 50, false, false, false },
		{ "groups, along", core::vector3df(1600.f, 300.f, -1600.f), core::vector3df(1.f, -0.3f, -1.f), 5, true, true, false },
		{ "groups, high", core::vector3df(1600.f, 2600.f, -1600.f), core::vector3df(0.1f, -1.f, -0.1f), 50, false, true, false },
		{ "groups, aslant", core::vector3df(-10000.f, 10000.f, 10000.f), core::vector3df(11600.f, -10000.f, -11600.f), 90, false, true, true },
		{ "groups, above", core::vector3df(1600.f, 20000.f, -1600.f), core::vector3df(0.01f, -1.f, -0.01f), 90, false, true, true },
	};
	const f32 fov = Map->Camera->getFOV();
	for (const View& v : Views)
	{
		SCOPED_TRACE(v.Name);
		if (v.Whole && Map->World.Parameters.SeedCount != SWorldParameters().SeedCount)
		{
			Map->World.Parameters.SeedCount = SWorldParameters().SeedCount;
			j = 0;
			Map->generateMap();
		}
		Map->Camera->setFarValue(v.Whole ? 40000.f : 3000.f); // the whole map from afar, as the viewer sees it
		Map->Camera->setFOV(v.Whole ? 0.45f : fov);
		Map->CoarseBelowPixels = 0.f;
		Map->GroupBelowPixels = 0.f;
		const Picture full = view(v.Pos, v.Forward, core::vector3df(0.f, 1.f, 0.f));
		EXPECT_EQ(Map->DrawnCoarse, 0u);
		Map->CoarseBelowPixels = ViewerDetailPixels;
		Map->GroupBelowPixels = v.Groups ? ViewerGroupPixels : 0.f;
		const Picture coarse = view(v.Pos, v.Forward, core::vector3df(0.f, 1.f, 0.f));
		EXPECT_GE(Map->DrawnCoarse, v.Coarse) << "of " << Map->DrawnPieces << " pieces drawn";
		if (v.Whole)
		{
			EXPECT_GT(Map->DrawnGroups, 0u) << "no group drawn as one";
		}
		else
		{
			EXPECT_EQ(Map->DrawnGroups, 0u);
		}
		if (v.Near)
		{
			EXPECT_LT(Map->DrawnCoarse, Map->DrawnPieces) << "the pieces near the camera are drawn in full";
		}

		u32 far = 0, cracks = 0, covered = 0;
		f64 total = 0;
		for (u32 k = 0; k < full.Pixels.size(); ++k)
		{
			const video::SColor& a = full.Pixels[k];
			const video::SColor& b = coarse.Pixels[k];
			const int d[3] = { std::abs(static_cast<int>(a.getRed()) - static_cast<int>(b.getRed())),
				std::abs(static_cast<int>(a.getGreen()) - static_cast<int>(b.getGreen())),
				std::abs(static_cast<int>(a.getBlue()) - static_cast<int>(b.getBlue())) };
			far += std::max(d[0], std::max(d[1], d[2])) > 48;
			total += d[0] + d[1] + d[2];
			covered += !isBlack(a);
			cracks += !isBlack(a) && isBlack(b);
		}
		const f64 pixels = static_cast<f64>(full.Pixels.size());
		std::printf("%-17s %u of %u pieces coarse, %u groups as one; %.2f%% of pixels differ by more than 48, "
			"mean %.2f a channel; %u cracks\n", v.Name, Map->DrawnCoarse, Map->DrawnPieces, Map->DrawnGroups,
			100.0 * far / pixels, total / pixels / 3, cracks);
		EXPECT_GT(covered, full.Pixels.size() / (v.Whole ? 20 : 3)) << "little of the map in view";
		EXPECT_LE(far, 0.01 * pixels);
		EXPECT_LT(total / pixels / 3, 5.0);
		EXPECT_LE(cracks, 0.0002 * pixels);
	}
}

} // end anonymous namespace
