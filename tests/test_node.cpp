// The world map node in a scene on the null driver: when the scene manager
// draws it and its children, what its constructor leaves behind, and what one
// sky capture does to the cameras, the skybox and the render target.

#include "scene/CWorldMapSceneNode.h"
#include "scene/CRTTSkyBoxSceneNode.h"
#include "AtlasSwap.h"
#include "ForwardingDriver.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

using namespace irr;

namespace
{

// A copy would hold the original's children, sky and cameras without references of its own.
static_assert(!std::is_copy_constructible<CWorldMapSceneNode>::value, "the map node must not be copyable");
static_assert(!std::is_copy_assignable<CWorldMapSceneNode>::value, "the map node must not be assignable");

using testing_support::ForwardingDriver;

// Notes what the map node asks of the driver for its textures and render
// targets: the null driver makes no render targets and ignores switching.
class SkyDriver : public ForwardingDriver
{
public:
	using ForwardingDriver::ForwardingDriver;

	struct Load { std::string Name; bool MipMaps; bool ByName; };
	struct Switch { video::ITexture* Texture; bool ClearBack, ClearZ; u32 Colour; };

	std::vector<Load> Loads;
	std::vector<core::dimension2du> TargetSizes;
	std::vector<Switch> Switches;

	//! Hand out plain textures as render targets, so that each has its own pointer.
	bool StandInTargets = false;

	//! Where the driver runs out of memory, as the engine does: by std::bad_alloc.
	enum Step { NoFailure, AtlasLoad, TargetCreation, SkyCapture };
	Step OutOfMemoryIn = NoFailure;

	void failIf(Step step) const
	{
		if (OutOfMemoryIn == step)
			throw std::bad_alloc();
	}

	video::ITexture* getTexture(const io::path& name) override
	{
		Loads.push_back({ name.c_str(), getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS), true });
		return ForwardingDriver::getTexture(name);
	}

	video::ITexture* getTexture(io::IReadFile* file) override
	{
		Loads.push_back({ file->getFileName().c_str(), getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS), false });
		failIf(AtlasLoad);
		return ForwardingDriver::getTexture(file);
	}

	video::ITexture* addRenderTargetTexture(const core::dimension2d<u32>& size, const io::path& name, const video::ECOLOR_FORMAT f) override
	{
		TargetSizes.push_back(size);
		failIf(TargetCreation);
		if (StandInTargets)
			return N->addTexture(size, io::path("stand-in ") + io::path(static_cast<u32>(TargetSizes.size())));
		return ForwardingDriver::addRenderTargetTexture(size, name, f);
	}

	bool setRenderTarget(video::ITexture* t, bool back, bool z, video::SColor c) override
	{
		Switches.push_back({ t, back, z, c.color });
		failIf(SkyCapture);
		return ForwardingDriver::setRenderTarget(t, back, z, c);
	}
};

// Draws nothing; counts its registrations and, when it has a sky to watch,
// notes at each one what the scene is about to be drawn with.
class ProbeNode : public scene::ISceneNode
{
public:
	struct View { core::vector3df Position, Target; bool SkyShown; size_t SwitchesSoFar; };

	ProbeNode(scene::ISceneNode* parent, scene::ISceneManager* smgr) : ISceneNode(parent, smgr) {}
	~ProbeNode() override
	{
		if (Destroyed)
			*Destroyed = true;
	}

	void OnRegisterSceneNode() override
	{
		++Registrations;
		const scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
		if (Sky && camera)
			Views.push_back({ camera->getAbsolutePosition(), camera->getTarget(), Sky->isVisible(),
				Driver ? Driver->Switches.size() : 0 });
		ISceneNode::OnRegisterSceneNode();
	}

	void render() override {}
	const core::aabbox3d<f32>& getBoundingBox() const override { return Box; }

	int Registrations = 0;
	const scene::ISceneNode* Sky = 0;
	const SkyDriver* Driver = 0;
	std::vector<View> Views;
	bool* Destroyed = 0;

private:
	core::aabbox3d<f32> Box;
};

// The real map node, noting each draw the scene manager asks of it.
class SpyMapNode : public CWorldMapSceneNode
{
public:
	explicit SpyMapNode(scene::ISceneManager* smgr) : CWorldMapSceneNode(smgr) {}

	void render() override
	{
		++Renders;
		Pass = SceneManager->getSceneNodeRenderPass();
		CWorldMapSceneNode::render();
	}

	int Renders = 0;
	scene::E_SCENE_NODE_RENDER_PASS Pass = scene::ESNRP_NONE;
};

// Switches the process into a fresh empty directory, and back and away again.
class ScratchDirectory
{
public:
	ScratchDirectory() : Previous(std::filesystem::current_path())
	{
		std::string name = (std::filesystem::temp_directory_path() / "test_node.XXXXXX").string();
		if (!mkdtemp(name.data()))
			throw std::runtime_error("cannot make a scratch directory");
		Path = name;
		std::filesystem::current_path(Path);
	}
	~ScratchDirectory()
	{
		std::filesystem::current_path(Previous);
		std::filesystem::remove_all(Path);
	}

	std::filesystem::path Path;

private:
	std::filesystem::path Previous;
};

// A scene on the null driver, seen through SkyDriver, in which each test
// builds its map node when it has set the scene up.
class MapNodeScene : public testing::Test
{
protected:
	void SetUp() override
	{
		Device = createDevice(video::EDT_NULL);
		ASSERT_NE(Device, nullptr);
		Device->getLogger()->setLogLevel(ELL_NONE);
		Driver = Device->getVideoDriver();
		Recorder = new SkyDriver(Driver);
		Smgr = scene::createSceneManager(Recorder, Device->getFileSystem(),
			Device->getCursorControl(), Device->getGUIEnvironment());
		ASSERT_NE(Smgr, nullptr);
		j = 0;
	}

	void TearDown() override
	{
		if (Node)
			Node->drop(); // the root still holds it until the scene goes
		if (Smgr)
			Smgr->drop();
		if (Recorder)
			Recorder->drop();
		if (Device)
			Device->drop();
	}

	//! A map node in an otherwise empty scene, as the viewer makes it.
	SpyMapNode* build()
	{
		if (Node)
		{
			Smgr->clear();
			Node->drop();
		}
		Node = new SpyMapNode(Smgr);
		return Node;
	}

	ProbeNode* addProbe(scene::ISceneNode* parent)
	{
		ProbeNode* probe = new ProbeNode(parent, Smgr);
		probe->drop(); // the parent keeps it
		return probe;
	}

	//! Makes active a camera that has the whole unscaled map in view.
	void lookAtTheMap()
	{
		Smgr->addCameraSceneNode(0, core::vector3df(50, 50, -300), core::vector3df(50, 50, 50));
	}

	//! Triangles drawn in one frame of the whole scene.
	u32 drawFrame()
	{
		Driver->beginScene();
		Smgr->drawAll();
		Driver->endScene();
		return Driver->getPrimitiveCountDrawn();
	}

	IrrlichtDevice* Device = 0;
	video::IVideoDriver* Driver = 0;
	SkyDriver* Recorder = 0;
	scene::ISceneManager* Smgr = 0;
	SpyMapNode* Node = 0;
};

TEST_F(MapNodeScene, DrawnWhenGeneratedWhateverItsVisibilityChildrenVisitedOnlyWhenVisible)
{
	build();
	ProbeNode* child = addProbe(Node);
	lookAtTheMap();

	struct Case { bool Generated, Visible; int Renders, ChildVisits; };
	const Case cases[] = {
		{ false, true, 0, 1 },
		{ false, false, 0, 0 },
		{ true, false, 1, 0 },
		{ true, true, 1, 1 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "generated " << c.Generated << ", visible " << c.Visible);
		Node->Generated = c.Generated;
		Node->setVisible(c.Visible);
		Node->Renders = 0;
		child->Registrations = 0;

		Smgr->drawAll();

		EXPECT_EQ(Node->Renders, c.Renders);
		EXPECT_EQ(child->Registrations, c.ChildVisits);
		if (c.Renders)
		{
			EXPECT_EQ(Node->Pass, scene::ESNRP_SOLID) << "an ordinary node, after the sky";
		}
	}
}

TEST_F(MapNodeScene, ConstructorLeavesSixSkyTexturesAndTheViewersCameraActive)
{
	build();

	ASSERT_EQ(Node->SkyTextures.size(), 6u);
	ASSERT_EQ(Recorder->TargetSizes.size(), 6u);
	for (u32 i = 0; i < 6; ++i)
	{
		EXPECT_EQ(Node->SkyTextures[i], nullptr) << "what the null driver gave, kept as it is; " << i;
		EXPECT_EQ(Recorder->TargetSizes[i], core::dimension2du(512, 512)) << i;
	}

	ASSERT_NE(Node->Camera, nullptr);
	ASSERT_NE(Node->SkyCamera, nullptr);
	EXPECT_NE(Node->Camera, Node->SkyCamera);
	EXPECT_EQ(Smgr->getActiveCamera(), Node->Camera);

	EXPECT_FLOAT_EQ(Node->SkyCamera->getAspectRatio(), 1.f);
	EXPECT_FLOAT_EQ(Node->SkyCamera->getFOV(), 0.93f);
	const scene::ICameraSceneNode* plain = Smgr->addCameraSceneNode(0, core::vector3df(), core::vector3df(), -1, false);
	EXPECT_EQ(Node->SkyCamera->getNearValue(), plain->getNearValue());
	EXPECT_EQ(Node->SkyCamera->getFarValue(), plain->getFarValue());
	EXPECT_EQ(Node->SkyCamera->getUpVector(), plain->getUpVector());

	// the capture the constructor makes
	EXPECT_EQ(Node->SkyCamera->getPosition(), core::vector3df(1000, 1000, 1000));
	EXPECT_EQ(Node->SkyCamera->getTarget(), core::vector3df(1000, 1000, 1010));
	EXPECT_EQ(Recorder->Switches.size(), 7u) << "six faces, then the frame buffer";

	// the user's camera flies at the engine's speeds per millisecond
	const scene::ISceneNodeAnimatorList& animators = Node->Camera->getAnimators();
	ASSERT_EQ(animators.size(), 1u);
	ASSERT_EQ((*animators.begin())->getType(), scene::ESNAT_CAMERA_FPS);
	const scene::ISceneNodeAnimatorCameraFPS* fps =
		static_cast<scene::ISceneNodeAnimatorCameraFPS*>(*animators.begin());
	EXPECT_FLOAT_EQ(fps->getRotateSpeed(), 100.f);
	EXPECT_FLOAT_EQ(fps->getMoveSpeed(), 0.5f);
}

TEST_F(MapNodeScene, AnUnlitChildOfTheRootWithNoMaterialsOfItsOwn)
{
	build();
	EXPECT_EQ(Node->getID(), -1);
	EXPECT_EQ(Node->getParent(), Smgr->getRootSceneNode());
	EXPECT_EQ(Node->getMaterialCount(), 0u);
	EXPECT_FALSE(Node->Material.Lighting);
}

TEST_F(MapNodeScene, AtlasIsLoadedWithoutMipMapsAndTheFlagPutBack)
{
	ScratchDirectory dir;
	std::filesystem::copy_file(SELVARINTH_MEDIA_DIR "/background.png", dir.Path / "background.png");
	for (const bool before : { true, false })
	{
		SCOPED_TRACE(before ? "mip-maps on before" : "mip-maps off before");
		Driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, before);
		Recorder->Loads.clear();

		build();

		// the engine decodes the bytes checked, which it is handed under the
		// name it would have given the file itself
		ASSERT_EQ(Recorder->Loads.size(), 1u);
		EXPECT_EQ(Recorder->Loads[0].Name, std::filesystem::canonical(dir.Path / "background.png").string());
		EXPECT_FALSE(Recorder->Loads[0].ByName) << "the engine opened the atlas by its name";
		EXPECT_FALSE(Recorder->Loads[0].MipMaps);
		EXPECT_EQ(Driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS), before);
	}
}

TEST_F(MapNodeScene, AtlasComesFromTheWorkingDirectoryAndTheMapIsDrawnWithoutIt)
{
	// A PNG header claiming 60000 x 60000 pixels, whose buffer size the
	// engine's loader computes in 32 bits: with enough data it writes past it.
	const std::string huge = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xea\x60\0\0\xea\x60"
		"\x08\x02\0\0\0\xd5\x4c\x2c\x34", 33) + std::string(4096, '\0');

	// the refused ones first: the driver keeps what it once loaded
	enum Atlas { Missing, NotAPicture, Huge, Pipe, Directory, Present };
	const char* const names[] = { "atlas missing", "atlas not a PNG", "atlas 60000 x 60000",
		"atlas a FIFO", "atlas a directory", "atlas present" };
	const char* const reasons[] = { "No such file or directory", "not a PNG file",
		"60000 x 60000 pixels, more than 8192 on a side", "not a regular file", "not a regular file", "" };
	alarm(60); // a constructor that waits on the FIFO ends the test here, not never
	for (const Atlas atlasFile : { Missing, NotAPicture, Huge, Pipe, Directory, Present })
	{
		const bool present = atlasFile == Present;
		SCOPED_TRACE(names[atlasFile]);
		ScratchDirectory dir;
		const std::filesystem::path file = dir.Path / "background.png";
		if (present)
			std::filesystem::copy_file(SELVARINTH_MEDIA_DIR "/background.png", file);
		if (atlasFile == NotAPicture)
			std::ofstream(file) << "\x89PNG but nothing more";
		if (atlasFile == Huge)
			std::ofstream(file, std::ios::binary) << huge;
		if (atlasFile == Pipe)
		{
			ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
		}
		if (atlasFile == Directory)
			std::filesystem::create_directory(file);
		Recorder->Loads.clear();

		build();

		video::ITexture* atlas = Node->Material.getTexture(0);
		if (present)
		{
			ASSERT_EQ(Recorder->Loads.size(), 1u);
			ASSERT_NE(atlas, nullptr);
			EXPECT_EQ(atlas, Driver->findTexture(file.c_str()));
			EXPECT_EQ(Node->AtlasRefusal, "");
		}
		else
		{
			EXPECT_TRUE(Recorder->Loads.empty()) << "the engine was handed a file refused before";
			EXPECT_EQ(atlas, nullptr);
			EXPECT_EQ(Node->AtlasRefusal, reasons[atlasFile]);
		}

		EXPECT_TRUE(Node->Generated);
		lookAtTheMap();
		Node->SkyBox->setVisible(false); // only the map's triangles
		EXPECT_EQ(drawFrame(), static_cast<u32>(Node->World.Parameters.MapWidth * Node->World.Parameters.MapHeight * 2));
	}
	alarm(0);
}

// Out of memory part way through, the node leaves the root before C++ frees
// it: the scene draws and goes without touching freed memory (which the
// sanitizer build would report), and what the node made so far stays sound.
TEST_F(MapNodeScene, OutOfMemoryInTheConstructorLeavesNoFreedNodeInTheScene)
{
	ScratchDirectory dir;
	std::filesystem::copy_file(SELVARINTH_MEDIA_DIR "/background.png", dir.Path / "background.png");
	struct Case { const char* Name; SkyDriver::Step Step; size_t ChildrenLeft; };
	const Case cases[] = {
		{ "loading the atlas", SkyDriver::AtlasLoad, 0 },
		{ "making the sky textures", SkyDriver::TargetCreation, 0 },
		{ "capturing the sky", SkyDriver::SkyCapture, 3 }, // the skybox and both cameras
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.Name);
		Smgr->clear();
		Recorder->OutOfMemoryIn = c.Step;
		EXPECT_THROW(new SpyMapNode(Smgr), std::bad_alloc);
		Recorder->OutOfMemoryIn = SkyDriver::NoFailure;

		const core::list<scene::ISceneNode*>& children = Smgr->getRootSceneNode()->getChildren();
		EXPECT_EQ(children.size(), c.ChildrenLeft);
		for (scene::ISceneNode* child : children)
			EXPECT_TRUE(dynamic_cast<scene::CRTTSkyBoxSceneNode*>(child)
				|| dynamic_cast<scene::ICameraSceneNode*>(child)) << "a map node is still in the scene";
		lookAtTheMap();
		drawFrame();
	}
	Smgr->clear();
}

// The sky's textures and the atlas: a helper process swaps a sound atlas and
// one whose header claims 65536 x 65536 into the name while the viewer's
// node loads it; each node has the atlas or none, with the header's refusal.
TEST_F(MapNodeScene, AnAtlasSwappedUnderItsNameNeverReachesTheEngine)
{
	ScratchDirectory dir;
	const std::filesystem::path good = dir.Path / "good.png", bad = dir.Path / "bad.png";
	std::filesystem::copy_file(SELVARINTH_MEDIA_DIR "/background.png", good);
	std::ofstream(bad, std::ios::binary) << testing_support::claimingPng(65536, 65536, 100);
	std::filesystem::copy_file(good, dir.Path / "background.png");
	const pid_t swapper = fork();
	ASSERT_GE(swapper, 0);
	if (swapper == 0)
	{
		testing_support::swapFiles(good, bad, (dir.Path / "background.png").string(), 120);
		_exit(0);
	}
	int textured = 0, untextured = 0;
	for (int i = 0; i < 300; ++i)
	{
		if (Node)
		{
			Smgr->clear();
			Node->drop();
			Node = 0;
		}
		Driver->removeAllTextures(); // or the driver hands out the one it loaded before
		build();
		if (Node->Material.getTexture(0))
			++textured;
		else
		{
			EXPECT_EQ(Node->AtlasRefusal, "65536 x 65536 pixels, more than 8192 on a side");
			++untextured;
		}
	}
	EXPECT_EQ(waitpid(swapper, nullptr, WNOHANG), 0) << "the swapper stopped early";
	kill(swapper, SIGKILL);
	waitpid(swapper, nullptr, 0);
	EXPECT_GT(textured, 0); // both files were met, or there was no race
	EXPECT_GT(untextured, 0);
}

TEST_F(MapNodeScene, SkyBoxIsHeldByTheRootAlone)
{
	build();
	scene::ISceneNode* sky = Node->SkyBox;
	ASSERT_NE(sky, nullptr);
	EXPECT_EQ(sky->getParent(), Smgr->getRootSceneNode());
	EXPECT_EQ(sky->getID(), 0);
	EXPECT_EQ(sky->getReferenceCount(), 1);

	// a child that only the skybox holds goes when the skybox goes
	bool gone = false;
	addProbe(sky)->Destroyed = &gone;
	sky->remove();
	Node->SkyBox = 0;
	EXPECT_TRUE(gone) << "removing the skybox from the root left it alive";
}

TEST_F(MapNodeScene, EachSkyFaceShowsTheCaptureTakenTowardIt)
{
	Recorder->StandInTargets = true;
	build();

	// face order front (-z), left (+x), back (+z), right (-x), top (+y), bottom (-y)
	const u32 captureOfFace[6] = { 4, 2, 5, 3, 0, 1 };
	for (u32 f = 0; f < 6; ++f)
	{
		ASSERT_NE(Node->SkyTextures[captureOfFace[f]], nullptr);
		EXPECT_EQ(Node->SkyBox->getMaterial(f).getTexture(0), Node->SkyTextures[captureOfFace[f]]) << "face " << f;
	}
}

TEST_F(MapNodeScene, CapturesEachFaceIntoItsTextureWithTheSkyBoxHidden)
{
	Recorder->StandInTargets = true;
	build();
	ProbeNode* probe = addProbe(Smgr->getRootSceneNode());
	probe->Sky = Node->SkyBox;
	probe->Driver = Recorder;

	struct Case { core::vector3df Pos; core::vector3df LookAt[6]; };
	const Case cases[] = {
		{ { 0, 0, 0 }, { { 0, 10, 0 }, { 0, -10, 0 }, { 10, 0, 0 }, { -10, 0, 0 }, { 0, 0, -10 }, { 0, 0, 10 } } },
		{ { 1000, 250, -30 }, { { 1000, 260, -30 }, { 1000, 240, -30 }, { 1010, 250, -30 },
			{ 990, 250, -30 }, { 1000, 250, -40 }, { 1000, 250, -20 } } },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "from " << testing::PrintToString(c.Pos));
		probe->Views.clear();
		Recorder->Switches.clear();

		Node->renderToSkybox(c.Pos);

		ASSERT_EQ(probe->Views.size(), 6u) << "one whole scene draw per face";
		ASSERT_EQ(Recorder->Switches.size(), 7u);
		for (u32 i = 0; i < 6; ++i)
		{
			SCOPED_TRACE(testing::Message() << "face " << i);
			const ProbeNode::View& v = probe->Views[i];
			EXPECT_EQ(v.Position, c.Pos);
			EXPECT_EQ(v.Target, c.LookAt[i]);
			EXPECT_FALSE(v.SkyShown) << "the sky would be drawn into itself";

			EXPECT_EQ(v.SwitchesSoFar, i + 1) << "drawn into the target set just before";
			const SkyDriver::Switch& s = Recorder->Switches[i];
			EXPECT_EQ(s.Texture, Node->SkyTextures[i]);
			EXPECT_TRUE(s.ClearBack);
			EXPECT_TRUE(s.ClearZ);
			EXPECT_EQ(s.Colour, video::SColor(0, 0, 0, 255).color) << "blue, alpha 0";
		}
		const SkyDriver::Switch& back = Recorder->Switches[6];
		EXPECT_EQ(back.Texture, nullptr) << "back to the frame buffer";
		EXPECT_TRUE(back.ClearBack);
		EXPECT_TRUE(back.ClearZ);
		EXPECT_EQ(back.Colour, 0u);
	}
}

TEST_F(MapNodeScene, CaptureLeavesTheViewersCameraActiveAndTheSkyShown)
{
	build();
	Smgr->addCameraSceneNode(); // someone else's camera, made active
	Node->SkyBox->setVisible(false);
	const core::vector3df pos(-70, 35, 400);

	Node->renderToSkybox(pos);

	EXPECT_EQ(Smgr->getActiveCamera(), Node->Camera);
	EXPECT_TRUE(Node->SkyBox->isVisible());
	EXPECT_EQ(Node->SkyCamera->getPosition(), pos);
	EXPECT_EQ(Node->SkyCamera->getTarget(), pos + core::vector3df(0, 0, 10)) << "aimed along the last face";
}

} // end anonymous namespace
