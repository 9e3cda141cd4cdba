// The floor under the viewer's frame rate: each frame the same draws as the
// viewer's -- six clears and captures into the sky textures, then the sky and
// the map through the user's camera -- issued straight to the driver, with no
// scene manager, camera, animator or scene node in the loop.
//
// What each of the viewer's seven scene draws contains, and with which
// matrices, is recorded from real viewer frames at start, so that both
// programs draw exactly the same triangles: the floor checks that its frame
// draws as many as the viewer's. The caption reads like the viewer's, so
// bench/frame-rate samples both the same way.
//
//   cd build && bench/frame_floor        (beside background.png)

#include "scene/CRTTSkyBoxSceneNode.h"
#include "scene/CWorldMapSceneNode.h"
#include "viewer/FrameRules.h"

#include <irrlicht.h>

#include <cstdio>

using namespace irr;

namespace
{

//! One scene draw of the viewer, as the driver received it.
struct SPass
{
	core::matrix4 Projection;
	core::matrix4 View;
	core::matrix4 SkyWorld; //!< the skybox's world transform, when it is drawn
	bool SkyDrawn;
	bool MapDrawn;          //!< false where the scene manager culls the map
};

//! Draws nothing: notes, for every drawAll, what the viewer draws in it.
/** Registers in the sky-box pass after the skybox node, so that its render
runs once the camera has set view and projection and the skybox its world
transform. Whether the map is drawn is the scene manager's own culling test. */
class CPassRecorder : public scene::ISceneNode
{
public:
	CPassRecorder(scene::ISceneManager* mgr, CWorldMapSceneNode* map)
		: ISceneNode(mgr->getRootSceneNode(), mgr, -1), Map(map)
	{
		setAutomaticCulling(scene::EAC_OFF);
	}

	void OnRegisterSceneNode() override
	{
		SPass pass;
		pass.SkyDrawn = Map->SkyBox->isVisible();
		pass.MapDrawn = Map->Generated && !SceneManager->isCulled(Map);
		Passes.push_back(pass);
		SceneManager->registerNodeForRendering(this, scene::ESNRP_SKY_BOX);
	}

	void render() override
	{
		const video::IVideoDriver* driver = SceneManager->getVideoDriver();
		SPass& pass = Passes.getLast();
		pass.Projection = driver->getTransform(video::ETS_PROJECTION);
		pass.View = driver->getTransform(video::ETS_VIEW);
		pass.SkyWorld = driver->getTransform(video::ETS_WORLD);
	}

	const core::aabbox3d<f32>& getBoundingBox() const override { return Box; }

	CWorldMapSceneNode* Map;
	core::aabbox3d<f32> Box;
	core::array<SPass> Passes;
};

bool samePasses(const core::array<SPass>& a, u32 at, const core::array<SPass>& b, u32 bt, u32 count)
{
	for (u32 i = 0; i < count; ++i)
	{
		const SPass& p = a[at + i];
		const SPass& q = b[bt + i];
		if (!(p.Projection == q.Projection) || !(p.View == q.View) || p.SkyDrawn != q.SkyDrawn
			|| p.MapDrawn != q.MapDrawn || (p.SkyDrawn && !(p.SkyWorld == q.SkyWorld)))
			return false;
	}
	return true;
}

//! One scene draw through the driver alone: the sky's six faces, then the map.
void drawPass(video::IVideoDriver* driver, const CWorldMapSceneNode& map, const SPass& pass)
{
	driver->setTransform(video::ETS_PROJECTION, pass.Projection);
	driver->setTransform(video::ETS_VIEW, pass.View);
	if (pass.SkyDrawn)
	{
		const scene::CRTTSkyBoxSceneNode& sky = *map.SkyBox;
		driver->setTransform(video::ETS_WORLD, pass.SkyWorld);
		for (u32 f = 0; f < 6; ++f)
		{
			driver->setMaterial(sky.Material[f]);
			driver->drawIndexedTriangleList(&sky.Vertices[4 * f], 4, sky.Indices, 2);
		}
	}
	if (pass.MapDrawn)
	{
		driver->setTransform(video::ETS_WORLD, map.getAbsoluteTransformation());
		driver->setMaterial(map.Material);
		driver->drawIndexedTriangleList(map.World.Vertices.const_pointer(), map.World.Vertices.size(),
			map.World.Indices.const_pointer(), map.World.Indices.size() / 3);
	}
}

} // end anonymous namespace

int main()
{
	// Initialisation: the viewer's device and scene, as the viewer sets them up
	//--------------------------------------------------------------------------
	IrrlichtDevice* device = createDeviceEx(viewerDeviceParameters());
	if (!device)
	{
		std::fprintf(stderr, "frame_floor: no OpenGL device\n");
		return 1;
	}
	video::IVideoDriver* driver = device->getVideoDriver();
	scene::ISceneManager* smgr = device->getSceneManager();
	const video::SColor blue(0, 0, 0, 255);

	CWorldMapSceneNode* map = new CWorldMapSceneNode(smgr);
	map->setScale(core::vector3df(10.f, 10.f, 10.f));
	map->setRotation(core::vector3df(-90.f, 0.f, 0.f));

	// Three of the viewer's own frames, the last two recorded: with no input
	// they must be the same, or the floor would not know which one to draw.
	CPassRecorder* recorder = new CPassRecorder(smgr, map);
	u32 viewerTriangles = 0;
	for (u32 frame = 0; frame < 3; ++frame)
	{
		if (frame == 1)
			recorder->Passes.set_used(0);
		driver->beginScene(true, true, blue);
		map->renderToSkybox(skyCapturePoint(*map, map->Camera->getPosition()));
		smgr->drawAll();
		driver->endScene();
		viewerTriangles = driver->getPrimitiveCountDrawn(0);
	}
	recorder->remove(); // the scene is not drawn again
	const core::array<SPass> recorded = recorder->Passes;
	recorder->drop();

	if (recorded.size() != 14 || !samePasses(recorded, 0, recorded, 7, 7))
	{
		std::fprintf(stderr, "frame_floor: the viewer's frames differ without input (%u draws in two frames)\n",
			recorded.size());
		return 2;
	}
	std::printf("frame_floor: the viewer's frame draws %u triangles; the map is drawn in captures", viewerTriangles);
	for (u32 i = 0; i < 6; ++i)
		if (recorded[i].MapDrawn)
			std::printf(" %u", i);
	std::printf(" and %s the view\n", recorded[6].MapDrawn ? "in" : "not in");
	std::fflush(stdout);

	// Frame loop: the viewer's draws, through the driver alone
	//--------------------------------------------------------------------------
	s32 lastFPS = -1;
	bool checked = false;
	while (device->run())
	{
		if (!device->isWindowActive())
			continue;

		driver->beginScene(true, true, blue);
		for (u32 i = 0; i < 6; ++i)
		{
			driver->setRenderTarget(map->SkyTextures[i], true, true, blue);
			drawPass(driver, *map, recorded[i]);
		}
		driver->setRenderTarget(0, true, true, video::SColor(0));
		drawPass(driver, *map, recorded[6]);
		driver->endScene();

		if (!checked)
		{
			const u32 floorTriangles = driver->getPrimitiveCountDrawn(0);
			if (floorTriangles != viewerTriangles)
			{
				std::fprintf(stderr, "frame_floor: draws %u triangles a frame, the viewer %u\n",
					floorTriangles, viewerTriangles);
				return 2;
			}
			checked = true;
		}

		const s32 fps = driver->getFPS();
		if (fps != lastFPS)
		{
			core::stringw caption(L"Selvarinth frame floor [");
			caption += driver->getName();
			caption += L"] FPS:";
			caption += fps;
			device->setWindowCaption(caption.c_str());
			lastFPS = fps;
		}
	}

	// End: left to the process, as in the viewer
	//--------------------------------------------------------------------------
	return 0;
}
