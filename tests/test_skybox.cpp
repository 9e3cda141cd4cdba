// The render-target skybox on the null driver: its geometry and texture
// coordinates, its materials, what one render() issues, and when the scene
// manager draws it.

#include "scene/CRTTSkyBoxSceneNode.h"
#include "ForwardingDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace irr;

namespace
{

using scene::CRTTSkyBoxSceneNode;

// The null driver's textures all report 0 x 0; the inset needs real widths.
class SizedTexture : public video::ITexture
{
public:
	SizedTexture(u32 w, u32 h) : ITexture("sized"), Size(w, h) {}
	// There are no texels behind this texture, so locking it gives a null pointer. The tests that
	// use it read only its size and its address.
	void* lock(video::E_TEXTURE_LOCK_MODE, u32) override { return 0; }
	void unlock() override {}
	const core::dimension2d<u32>& getOriginalSize() const override { return Size; }
	const core::dimension2d<u32>& getSize() const override { return Size; }
	video::E_DRIVER_TYPE getDriverType() const override { return video::EDT_NULL; }
	video::ECOLOR_FORMAT getColorFormat() const override { return video::ECF_A8R8G8B8; }
	u32 getPitch() const override { return Size.Width * 4; }
	void regenerateMipMapLevels(void*) override {}

private:
	// Kept as a member because both size getters return a reference to it, which must stay good
	// for as long as the texture does.
	core::dimension2d<u32> Size;
};

// What the driver saw, in order.
struct DriverEvent
{
	// What decides which of the other fields carry data: Matrix for WorldTransform, Mat for
	// Material, and the rest for Draw. Events start from DriverEvent(), so pointers and counts
	// that do not apply stay zero.
	enum Kind { WorldTransform, Material, Draw } What;
	core::matrix4 Matrix;
	video::SMaterial Mat;
	// An address only, not a copy of the vertices. Tests compare it with the node's own array, so
	// the node must still be alive when they do.
	const void* VerticesAt;
	u32 VertexCount;
	const void* IndicesAt;
	u32 PrimitiveCount;
	video::E_VERTEX_TYPE VertexType;
	scene::E_PRIMITIVE_TYPE PrimitiveType;
	video::E_INDEX_TYPE IndexType;
	scene::E_SCENE_NODE_RENDER_PASS Pass;
};

// Logs the world transforms, materials and draws the skybox issues, in order.
class RecordingDriver : public testing_support::ForwardingDriver
{
public:
	explicit RecordingDriver(video::IVideoDriver* real) : ForwardingDriver(real) {}

	std::vector<DriverEvent> Events;
	scene::ISceneManager* PassOf = 0; // not owned; asked for the pass at each draw

	void setTransform(video::E_TRANSFORMATION_STATE state, const core::matrix4& mat) override
	{
		// View and projection matrices are passed on without being logged, so a camera's own
		// transforms do not shift the positions of the events that the tests index.
		if (state == video::ETS_WORLD)
		{
			DriverEvent e = DriverEvent();
			e.What = DriverEvent::WorldTransform;
			e.Matrix = mat;
			Events.push_back(e);
		}
		ForwardingDriver::setTransform(state, mat);
	}
	void setMaterial(const video::SMaterial& material) override
	{
		DriverEvent e = DriverEvent();
		e.What = DriverEvent::Material;
		e.Mat = material;
		Events.push_back(e);
		N->setMaterial(material);
	}
	void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indexList, u32 primCount,
		video::E_VERTEX_TYPE vType, scene::E_PRIMITIVE_TYPE pType, video::E_INDEX_TYPE iType) override
	{
		DriverEvent e = DriverEvent();
		e.What = DriverEvent::Draw;
		e.VerticesAt = vertices;
		e.VertexCount = vertexCount;
		e.IndicesAt = indexList;
		e.PrimitiveCount = primCount;
		e.VertexType = vType;
		e.PrimitiveType = pType;
		e.IndexType = iType;
		// Read at the moment of the draw, because the scene manager changes its current pass as
		// drawAll() proceeds and the value would be gone afterwards. ESNRP_NONE stands in while
		// PassOf is null.
		e.Pass = PassOf ? PassOf->getSceneNodeRenderPass() : scene::ESNRP_NONE;
		Events.push_back(e);
		N->drawVertexPrimitiveList(vertices, vertexCount, indexList, primCount, vType, pType, iType);
	}
};

// Six textures in constructor order; any may be null.
struct SkyTextures
{
	video::ITexture* Top = 0;
	video::ITexture* Bottom = 0;
	video::ITexture* Left = 0;
	video::ITexture* Right = 0;
	video::ITexture* Front = 0;
	video::ITexture* Back = 0;

	// in face order: front, left, back, right, top, bottom
	video::ITexture* face(u32 f) const
	{
		// Face order differs from the constructor's: face 0 is Front, the fifth argument, and face
		// 4 is Top, the first. The index is not checked, so f must be 0 to 5.
		video::ITexture* const faces[6] = { Front, Left, Back, Right, Top, Bottom };
		return faces[f];
	}
};

class SkyBoxTest : public testing::Test
{
protected:
	void SetUp() override
	{
		Device = createDevice(video::EDT_NULL);
		// If this fails, googletest skips the test body but still calls TearDown(), which is why
		// Device is tested for null there.
		ASSERT_NE(Device, nullptr);
		Smgr = Device->getSceneManager();
		Driver = Device->getVideoDriver();
	}

	void TearDown() override
	{
		if (Device)
			Device->drop();
	}

	// As the world map node makes it: the root holds the only reference.
	CRTTSkyBoxSceneNode* addSkyBox(const SkyTextures& t, scene::ISceneManager* smgr)
	{
		CRTTSkyBoxSceneNode* node = new CRTTSkyBoxSceneNode(t.Top, t.Bottom, t.Left, t.Right,
			t.Front, t.Back, smgr->getRootSceneNode(), smgr, 0);
		// The node starts with one reference and its parent takes a second, so this drop leaves
		// just the parent's. The returned pointer is borrowed: it is good until the node is
		// removed or its scene manager is cleared or destroyed.
		node->drop();
		return node;
	}

	// Puts the box in the device's own scene manager, whose driver logs nothing. Tests that look
	// at Recorder->Events must pass Recorded to the other overload instead.
	CRTTSkyBoxSceneNode* addSkyBox(const SkyTextures& t) { return addSkyBox(t, Smgr); }

	IrrlichtDevice* Device = 0;
	scene::ISceneManager* Smgr = 0;
	video::IVideoDriver* Driver = 0;
};

// A scene manager whose driver logs what it is asked to do.
class RecordedSkyBoxTest : public SkyBoxTest
{
protected:
	void SetUp() override
	{
		// Runs first because the recorder wraps the driver, and the second scene manager uses the
		// file system, of the device created here.
		SkyBoxTest::SetUp();
		Recorder = new RecordingDriver(Driver);
		Recorded = scene::createSceneManager(Recorder, Device->getFileSystem(), 0, 0);
		ASSERT_NE(Recorded, nullptr);
		Recorder->PassOf = Recorded;
	}

	void TearDown() override
	{
		// Torn down in the reverse of the order built: the scene manager that draws through the
		// recorder, then the recorder, then the device that owns the wrapped driver. Recorded is
		// null here if SetUp() stopped at its assertion.
		if (Recorded)
			Recorded->drop();
		if (Recorder)
			Recorder->drop();
		SkyBoxTest::TearDown();
	}

	std::vector<DriverEvent> drawsOnly() const
	{
		std::vector<DriverEvent> draws;
		for (const DriverEvent& e : Recorder->Events)
			if (e.What == DriverEvent::Draw)
				draws.push_back(e);
		return draws;
	}

	RecordingDriver* Recorder = 0;
	scene::ISceneManager* Recorded = 0;
};

// Makes six square textures of width w and hands them out in constructor order. The caller's list
// owns them and must be empty on entry, since entries 0 to 5 are read back as the new ones.
// Release them with dropAll().
SkyTextures sizedTextures(std::vector<SizedTexture*>& keep, u32 w)
{
	for (u32 i = 0; i < 6; ++i)
		keep.push_back(new SizedTexture(w, w));
	SkyTextures t;
	t.Top = keep[0];
	t.Bottom = keep[1];
	t.Left = keep[2];
	t.Right = keep[3];
	t.Front = keep[4];
	t.Back = keep[5];
	return t;
}

void dropAll(std::vector<SizedTexture*>& textures)
{
	// Gives up the reference each texture was created with, which destroys it. The skybox takes no
	// reference of its own, so a box built on these textures must not be drawn, nor its textures
	// used, after this.
	for (SizedTexture* t : textures)
		t->drop();
	textures.clear();
}

// The direction each face is seen in from the centre, in face order: front,
// left, back, right, top, bottom; the map node captures each texture toward it.
const core::vector3df FaceDirections[6] =
{
	core::vector3df(0, 0, -1), core::vector3df(1, 0, 0), core::vector3df(0, 0, 1),
	core::vector3df(-1, 0, 0), core::vector3df(0, 1, 0), core::vector3df(0, -1, 0)
};

// Every texture coordinate is one end of the inset range; a face spans it in u and in v.
void expectInsetRange(const CRTTSkyBoxSceneNode& node, f32 inset)
{
	// Compared exactly below, so the node has to reach the same rounded floats. An inset of 1/768
	// gives ends of about 0.0013 and 0.9987; an inset of 0 gives exactly 0 and 1.
	const f32 lo = inset, hi = 1.f - inset;
	for (u32 f = 0; f < 6; ++f)
	{
		int highU = 0, highV = 0;
		for (u32 k = 4 * f; k < 4 * f + 4; ++k)
		{
			const core::vector2df& t = node.Vertices[k].TCoords;
			// The side of 0.5 a coordinate falls on picks the end it must equal, so a value in the
			// middle fails whichever way it leans. Two high and two low corners on each axis then
			// show that the face is not collapsed or stretched over one edge.
			EXPECT_EQ(t.X, t.X > 0.5f ? hi : lo) << "vertex " << k;
			EXPECT_EQ(t.Y, t.Y > 0.5f ? hi : lo) << "vertex " << k;
			highU += t.X > 0.5f;
			highV += t.Y > 0.5f;
		}
		EXPECT_EQ(highU, 2) << "face " << f << " does not span its texture across";
		EXPECT_EQ(highV, 2) << "face " << f << " does not span its texture down";
	}
}

// The one axis on which all four corners of a face agree, pointing back to the centre.
core::vector3df inwardNormalOf(const CRTTSkyBoxSceneNode& node, u32 f)
{
	const core::vector3df& a = node.Vertices[4 * f].Pos;
	core::vector3df n;
	for (u32 k = 1; k < 4; ++k)
	{
		const core::vector3df& b = node.Vertices[4 * f + k].Pos;
		// Each component counts how many of the other three corners share that coordinate with the
		// first corner, so 3 means the whole face lies in one plane across that axis. A face at X
		// = 10 gives n.X == 3 and the normal (-1, 0, 0).
		n.X += (a.X == b.X);
		n.Y += (a.Y == b.Y);
		n.Z += (a.Z == b.Z);
	}
	if (n.X == 3) return core::vector3df(a.X > 0 ? -1.f : 1.f, 0, 0);
	if (n.Y == 3) return core::vector3df(0, a.Y > 0 ? -1.f : 1.f, 0);
	if (n.Z == 3) return core::vector3df(0, 0, a.Z > 0 ? -1.f : 1.f);
	return core::vector3df(); // not planar
}

TEST_F(SkyBoxTest, VerticesAreTheCornersOfACubeTenUnitsEachWayInsetByTwoThirdsOfATexel)
{
	std::vector<SizedTexture*> keep;
	CRTTSkyBoxSceneNode* node = addSkyBox(sizedTextures(keep, 512));

	for (u32 f = 0; f < 6; ++f)
	{
		SCOPED_TRACE(testing::Message() << "face " << f);
		for (u32 k = 4 * f; k < 4 * f + 4; ++k)
		{
			const video::S3DVertex& v = node->Vertices[k];
			EXPECT_EQ(std::fabs(v.Pos.X), 10.f) << "vertex " << k;
			EXPECT_EQ(std::fabs(v.Pos.Y), 10.f) << "vertex " << k;
			EXPECT_EQ(std::fabs(v.Pos.Z), 10.f) << "vertex " << k;
			// The direction is a unit axis, so the product is the corner's coordinate along it: 10
			// on the right side of the cube, -10 on the opposite one. Only four cube corners give
			// 10, and since the four vertices must also differ, each corner is used once.
			EXPECT_EQ(v.Pos.dotProduct(FaceDirections[f]), 10.f) << "vertex " << k << " is not on its face's side";
			EXPECT_EQ(v.Color, video::SColor(255, 255, 255, 255));
			for (u32 other = k + 1; other < 4 * f + 4; ++other)
				EXPECT_NE(v.Pos, node->Vertices[other].Pos) << "vertices " << k << " and " << other;
		}
	}
	// Two thirds of a texel at width 512 is (2/3) / 512 = 1 / (512 * 1.5) = 1/768.
	expectInsetRange(*node, static_cast<f32>(1.0 / 768.0));
	dropAll(keep);
}

// Seen from the centre through the engine's own camera, looking toward a face
// as the capture camera looked for its texture, every face shows the capture
// as it was taken: u from the left edge to the right, v from the top row down
// (the driver flips v for render targets). A face mirrored, turned or on the
// wrong side shows here.
TEST_F(SkyBoxTest, SeenFromTheCentreEachFaceShowsItsCaptureUpright)
{
	std::vector<SizedTexture*> keep;
	CRTTSkyBoxSceneNode* node = addSkyBox(sizedTextures(keep, 512));
	scene::ICameraSceneNode* camera = Smgr->addCameraSceneNode(0, core::vector3df(0, 0, 0));

	for (u32 f = 0; f < 6; ++f)
	{
		SCOPED_TRACE(testing::Message() << "face " << f);
		camera->setTarget(FaceDirections[f] * 10.f);
		// The view is built from the absolute position and the target, so both are set before
		// render(). For the top and bottom faces the target lies along the camera's default up
		// vector; the engine then settles which way is up, and a hand-made view matrix could
		// settle it differently.
		camera->updateAbsolutePosition();
		camera->render(); // the engine builds its view here, as the capture camera's
		core::matrix4 viewProjection = camera->getProjectionMatrix();
		// The right-hand factor acts on a vector first, so a corner goes through the view and then
		// the projection.
		viewProjection *= camera->getViewMatrix();
		for (u32 k = 4 * f; k < 4 * f + 4; ++k)
		{
			f32 clip[4];
			viewProjection.transformVect(clip, node->Vertices[k].Pos);
			// With a positive w, dividing by it would not change the signs of x and y, so the
			// checks below use the undivided values. Corners may fall outside the screen; only the
			// side of the centre they are on matters.
			ASSERT_GT(clip[3], 0.f) << "vertex " << k << " is behind the viewer";
			const core::vector2df& t = node->Vertices[k].TCoords;
			EXPECT_EQ(t.X > 0.5f, clip[0] > 0.f) << "vertex " << k << ": u does not grow to the right";
			EXPECT_EQ(t.Y < 0.5f, clip[1] > 0.f) << "vertex " << k << ": v does not grow downwards";
		}
	}
	dropAll(keep);
}

TEST_F(SkyBoxTest, EveryFaceFacesAndWindsTowardTheCentre)
{
	CRTTSkyBoxSceneNode* node = addSkyBox(SkyTextures());
	// Two triangles sharing the diagonal from corner 0 to corner 2. The same six indices serve
	// each face, counted from that face's first vertex at 4 * f.
	const u16 expectedIndices[6] = { 0, 1, 2, 0, 2, 3 };
	for (u32 i = 0; i < 6; ++i)
		EXPECT_EQ(node->Indices[i], expectedIndices[i]);

	for (u32 f = 0; f < 6; ++f)
	{
		SCOPED_TRACE(testing::Message() << "face " << f);
		const core::vector3df inward = inwardNormalOf(*node, f);
		// A face that is not planar yields the zero vector, whose length of 0 stops the test here
		// before the comparisons that need a real normal.
		ASSERT_EQ(inward.getLength(), 1.f) << "face is not one axis plane";

		for (u32 k = 4 * f; k < 4 * f + 4; ++k)
			EXPECT_EQ(node->Vertices[k].Normal, inward) << "vertex " << k;

		for (u32 t = 0; t < 2; ++t)
		{
			const core::vector3df& a = node->Vertices[4 * f + node->Indices[3 * t]].Pos;
			const core::vector3df& b = node->Vertices[4 * f + node->Indices[3 * t + 1]].Pos;
			const core::vector3df& c = node->Vertices[4 * f + node->Indices[3 * t + 2]].Pos;
			const core::vector3df cross = (b - a).crossProduct(c - a);
			// The cross product's length is twice the triangle's area. Half of a 20 by 20 face is
			// 200, hence 400. Its direction shows the winding: a triangle wound the other way
			// would point outward, and back-face culling would drop it for a viewer inside the
			// box.
			EXPECT_EQ(cross.getLength(), 400.f) << "triangle " << t << " is not half a face";
			EXPECT_EQ(core::vector3df(cross).normalize(), inward) << "triangle " << t;
		}
	}
}

// Width of each constructor texture: top, bottom, left, right, front, back.
const s32 NoTexture = -1;

struct InsetCase
{
	const char* Name;
	// In constructor order. NoTexture passes a null pointer, while 0 passes a real texture that
	// has no width; the two are different cases.
	s32 Width[6];
	f32 Inset;
};

// The search runs front, left, back, right, top, bottom and stops at the first texture that is not
// null. In the second row front is null, so left decides: 256 * 1.5 = 384, giving 1/384. In the
// last row front exists with width 0, so it still decides, and the inset is 0 even though left is
// 256 wide.
const InsetCase InsetCases[] =
{
	{ "six 512 textures", { 512, 512, 512, 512, 512, 512 }, static_cast<f32>(1.0 / 768.0) },
	{ "front null, left 256 decides", { 64, 2048, 256, 1024, NoTexture, 128 }, static_cast<f32>(1.0 / 384.0) },
	{ "only bottom, last in face order", { NoTexture, 100, NoTexture, NoTexture, NoTexture, NoTexture }, static_cast<f32>(1.0 / 150.0) },
	{ "all null", { NoTexture, NoTexture, NoTexture, NoTexture, NoTexture, NoTexture }, 0.f },
	{ "front without width, as the null driver makes them", { 512, 512, 256, 512, 0, 512 }, 0.f },
};

TEST_F(SkyBoxTest, InsetComesFromTheFirstTextureInFaceOrder)
{
	for (const InsetCase& c : InsetCases)
	{
		SCOPED_TRACE(c.Name);
		std::vector<SizedTexture*> keep;
		video::ITexture* t[6];
		for (u32 i = 0; i < 6; ++i)
		{
			t[i] = 0;
			if (c.Width[i] != NoTexture)
			{
				// taller than wide, so an inset from the height shows
				keep.push_back(new SizedTexture(c.Width[i], 3 * c.Width[i] + 1));
				t[i] = keep.back();
			}
		}
		CRTTSkyBoxSceneNode* node = new CRTTSkyBoxSceneNode(t[0], t[1], t[2], t[3], t[4], t[5],
			Smgr->getRootSceneNode(), Smgr, 0);
		node->drop();

		expectInsetRange(*node, c.Inset);
		// The root held the last reference, so this destroys the node before its textures go, and
		// the next case starts with an empty scene.
		node->remove();
		dropAll(keep);
	}
}

TEST_F(SkyBoxTest, EachFaceShowsItsTextureWithTheSkyMaterial)
{
	std::vector<SizedTexture*> keep;
	const SkyTextures t = sizedTextures(keep, 512);
	CRTTSkyBoxSceneNode* node = addSkyBox(t);

	// Two faces are pinned by name, so a slip in SkyTextures::face() that happened to match the
	// node's own order would still show.
	EXPECT_EQ(node->getMaterial(0).getTexture(0), t.Front);
	EXPECT_EQ(node->getMaterial(4).getTexture(0), t.Top);

	for (u32 f = 0; f < 6; ++f)
	{
		SCOPED_TRACE(testing::Message() << "face " << f);
		video::SMaterial expected; // 1.8's defaults: solid, white, Gouraud, back faces culled
		expected.Lighting = false;
		// ECFN_NEVER switches the depth test off in this engine rather than rejecting every pixel.
		expected.ZBuffer = video::ECFN_NEVER;
		expected.ZWriteEnable = false;
		expected.TextureLayer[0].BilinearFilter = true;
		expected.setTexture(0, t.face(f));

		const video::SMaterial& m = node->getMaterial(f);
		// getMaterial() must return the node's own entry and not a copy, so that changes made
		// through it reach what is drawn.
		EXPECT_EQ(&m, &node->Material[f]);
		EXPECT_EQ(m.getTexture(0), t.face(f));
		EXPECT_EQ(m.getTexture(1), nullptr);
		EXPECT_FALSE(m.Lighting);
		EXPECT_EQ(m.ZBuffer, video::ECFN_NEVER);
		EXPECT_FALSE(m.ZWriteEnable);
		EXPECT_TRUE(m == expected) << "some other setting differs";
	}
	dropAll(keep);
}

TEST_F(SkyBoxTest, BoxCountCullingAndOutOfRangeMaterials)
{
	CRTTSkyBoxSceneNode* node = addSkyBox(SkyTextures());

	// The box is far smaller than the cube of corners at 10 units. That does no harm to drawing
	// because culling is off, as checked below; with culling on, this box would decide whether the
	// sky appears.
	EXPECT_EQ(node->getBoundingBox().MinEdge, core::vector3df(-1, -1, -1));
	EXPECT_EQ(node->getBoundingBox().MaxEdge, core::vector3df(1, 1, 1));
	EXPECT_EQ(node->getMaterialCount(), 6u);
	EXPECT_EQ(node->getAutomaticCulling(), scene::EAC_OFF);

	// an index past the faces must not reach into, or alter, any face
	const video::SMaterial before = node->Material[5];
	// The first index past the end, the one after it, and -1 as an unsigned value, which a check
	// that adds to the index could let wrap around.
	for (u32 i : { 6u, 7u, 0xffffffffu })
	{
		video::SMaterial& m = node->getMaterial(i);
		EXPECT_TRUE(&m < &node->Material[0] || &m > &node->Material[5]) << "index " << i;
	}
	EXPECT_TRUE(node->Material[5] == before);
}

TEST_F(SkyBoxTest, TexturesAreNeitherGrabbedNorDropped)
{
	SkyTextures t;
	video::ITexture** slots[6] = { &t.Top, &t.Bottom, &t.Left, &t.Right, &t.Front, &t.Back };
	s32 before[6];
	for (u32 i = 0; i < 6; ++i)
	{
		*slots[i] = Driver->addTexture(core::dimension2d<u32>(64, 64), io::path("sky") + io::path(i));
		ASSERT_NE(*slots[i], nullptr);
		(*slots[i])->grab(); // keeps the texture alive if the node wrongly drops it
		// Counted after the test's own grab, so the figure already includes it, and any difference
		// later comes from the node.
		before[i] = (*slots[i])->getReferenceCount();
	}

	CRTTSkyBoxSceneNode* node = addSkyBox(t);
	EXPECT_EQ(node->getReferenceCount(), 1) << "the root must hold the only reference";
	EXPECT_EQ(node->getParent(), Smgr->getRootSceneNode());
	for (u32 i = 0; i < 6; ++i)
		EXPECT_EQ((*slots[i])->getReferenceCount(), before[i]) << "built, texture " << i;

	node->remove(); // the last reference: destroys the node
	for (u32 i = 0; i < 6; ++i)
	{
		EXPECT_EQ((*slots[i])->getReferenceCount(), before[i]) << "destroyed, texture " << i;
		(*slots[i])->drop();
	}
}

TEST_F(RecordedSkyBoxTest, RenderDrawsSixFacesAroundTheCamerasAbsolutePosition)
{
	// relative and absolute position differ, so reading the wrong one shows
	scene::ISceneNode* rig = Recorded->addEmptySceneNode();
	rig->setPosition(core::vector3df(60, 0, 0));
	// Updated before the camera is added, because the camera's absolute position builds on its
	// parent's: 60 + 40 = 100 along X.
	rig->updateAbsolutePosition();
	scene::ICameraSceneNode* camera = Recorded->addCameraSceneNode(rig, core::vector3df(40, 20, -5));
	ASSERT_EQ(camera->getAbsolutePosition(), core::vector3df(100, 20, -5));

	CRTTSkyBoxSceneNode* node = addSkyBox(SkyTextures(), Recorded);
	// The node gets a position, rotation and scale of its own, none of which may appear in the
	// matrix it sends: the expected one holds the camera's position alone.
	node->setPosition(core::vector3df(7, 8, 9));
	node->setRotation(core::vector3df(30, 45, 60));
	node->setScale(core::vector3df(2, 3, 4));
	node->updateAbsolutePosition();

	Recorder->Events.clear();
	node->render();

	const std::vector<DriverEvent>& ev = Recorder->Events;
	ASSERT_EQ(ev.size(), 13u) << "one transform, then a material and a draw per face";

	ASSERT_EQ(ev[0].What, DriverEvent::WorldTransform);
	core::matrix4 expected;
	expected.setTranslation(core::vector3df(100, 20, -5));
	EXPECT_EQ(ev[0].Matrix, expected);
	EXPECT_EQ(Recorder->getTransform(video::ETS_WORLD), expected) << "left as set";

	// transformVect() overwrites its argument, so copies are used. Vertex 0 at (-10, -10, -10)
	// moves by (100, 20, -5) to (90, 10, -15), and vertex 6, the opposite corner, to (110, 30, 5).
	core::vector3df drawn0 = node->Vertices[0].Pos;
	core::vector3df drawn6 = node->Vertices[6].Pos;
	ev[0].Matrix.transformVect(drawn0);
	ev[0].Matrix.transformVect(drawn6);
	EXPECT_EQ(drawn0, core::vector3df(90, 10, -15));
	EXPECT_EQ(drawn6, core::vector3df(110, 30, 5));

	for (u32 f = 0; f < 6; ++f)
	{
		SCOPED_TRACE(testing::Message() << "face " << f);
		// Event 0 is the transform, so face f has its material at 1 + 2f and its draw at 2 + 2f;
		// face 5 uses events 11 and 12.
		const DriverEvent& m = ev[1 + 2 * f];
		const DriverEvent& d = ev[2 + 2 * f];
		ASSERT_EQ(m.What, DriverEvent::Material);
		EXPECT_TRUE(m.Mat == node->Material[f]);
		ASSERT_EQ(d.What, DriverEvent::Draw);
		// Each draw starts at its face's first vertex, which is what lets the shared indices 0 to
		// 3 and a vertex count of 4 fit each face.
		EXPECT_EQ(d.VerticesAt, &node->Vertices[4 * f]);
		EXPECT_EQ(d.VertexCount, 4u);
		EXPECT_EQ(d.IndicesAt, node->Indices);
		EXPECT_EQ(d.PrimitiveCount, 2u);
		EXPECT_EQ(d.VertexType, video::EVT_STANDARD);
		EXPECT_EQ(d.PrimitiveType, scene::EPT_TRIANGLES);
		EXPECT_EQ(d.IndexType, video::EIT_16BIT);
	}
}

TEST_F(RecordedSkyBoxTest, ANearPlanePastTheFacesGrowsTheBoxWithIt)
{
	scene::ICameraSceneNode* camera = Recorded->addCameraSceneNode(0, core::vector3df(5, 6, 7));
	camera->updateAbsolutePosition();
	CRTTSkyBoxSceneNode* node = addSkyBox(SkyTextures(), Recorded);
	const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
	// A near plane at 20 lies beyond even the corners of the plain box, about 17.3 units away, so
	// the box must grow: vertex 0 lands at 5 - 10 * 20 = -195 along X. A smaller near value must
	// not shrink it, and NaN or infinity must not get into the matrix.
	const struct { f32 Near, Scale; } cases[] = { { 1.f, 1.f }, { 0.5f, 1.f }, { 20.f, 20.f }, { nan, 1.f }, { inf, 1.f } };
	for (const auto& c : cases)
	{
		camera->setNearValue(c.Near);
		Recorder->Events.clear();
		node->render();
		ASSERT_FALSE(Recorder->Events.empty());
		core::vector3df corner = node->Vertices[0].Pos;
		Recorder->Events[0].Matrix.transformVect(corner);
		EXPECT_EQ(corner, core::vector3df(5, 6, 7) + node->Vertices[0].Pos * c.Scale) << "near " << c.Near;
	}
}

TEST_F(RecordedSkyBoxTest, RenderWithoutCameraOrDriverTouchesNothing)
{
	CRTTSkyBoxSceneNode* node = addSkyBox(SkyTextures(), Recorded);
	ASSERT_EQ(Recorded->getActiveCamera(), nullptr);

	core::matrix4 sentinel;
	sentinel.setTranslation(core::vector3df(1, 2, 3));
	sentinel.setScale(core::vector3df(4, 5, 6));
	// The recorder logs this call too, so the events are cleared after it and before render(). The
	// matrix is not the identity, so a reset to identity would be noticed as well.
	Recorder->setTransform(video::ETS_WORLD, sentinel);
	Recorder->Events.clear();

	node->render();
	EXPECT_TRUE(Recorder->Events.empty()) << "no camera";
	EXPECT_EQ(Recorder->getTransform(video::ETS_WORLD), sentinel);

	// a camera but no driver
	scene::ISceneManager* driverless = scene::createSceneManager(0, Device->getFileSystem(), 0, 0);
	ASSERT_NE(driverless, nullptr);
	driverless->addCameraSceneNode();
	CRTTSkyBoxSceneNode* orphan = addSkyBox(SkyTextures(), driverless);
	orphan->render();
	orphan->OnRegisterSceneNode();
	// Destroys the orphan along with its scene manager, whose root held the only reference to it.
	driverless->drop();

	// no scene manager at all
	CRTTSkyBoxSceneNode* bare = new CRTTSkyBoxSceneNode(0, 0, 0, 0, 0, 0, 0, 0, 0);
	bare->OnRegisterSceneNode();
	bare->render();
	// With no parent the node keeps only the reference from its creation, so the test has to
	// release it. Getting this far without a crash is the check.
	bare->drop();
}

TEST_F(RecordedSkyBoxTest, DrawnInTheSkyBoxPassOnlyWhenVisible)
{
	struct Case { bool Visible; size_t Draws; u32 Primitives; };
	for (const Case& c : { Case{ true, 6, 12 }, Case{ false, 0, 0 } })
	{
		SCOPED_TRACE(c.Visible ? "visible" : "hidden");
		// Removes the previous case's skybox and camera. Otherwise the visible box would still be
		// drawn during the hidden case and its count would not be 0.
		Recorded->clear();
		Recorded->addCameraSceneNode(0, core::vector3df(0, 50, 0), core::vector3df(0, 0, 0));
		CRTTSkyBoxSceneNode* node = addSkyBox(SkyTextures(), Recorded);
		node->setVisible(c.Visible);

		Recorder->Events.clear();
		// the recorder passes each draw on, so the null driver counts them
		Driver->beginScene();
		Recorded->drawAll();
		// The null driver publishes a frame's primitive count when the scene ends, so the count
		// below is read after this: six faces of two triangles make 12.
		Driver->endScene();

		const std::vector<DriverEvent> draws = drawsOnly();
		EXPECT_EQ(draws.size(), c.Draws);
		for (const DriverEvent& d : draws)
			EXPECT_EQ(d.Pass, scene::ESNRP_SKY_BOX);
		EXPECT_EQ(Driver->getPrimitiveCountDrawn(), c.Primitives);
	}
}

} // end anonymous namespace
