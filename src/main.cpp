// Selvarinth map: fly over a generated world under a sky of live captures.

#include <irrlicht.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "CWorldMapSceneNode.h"
#include "FrameRules.h"

using namespace irr;

int main()
{
	// Initialisation
	//--------------------------------------------------------------------------
#ifdef __GLIBC__
	// Fixed allocator thresholds: the sliding ones move the GL driver's large
	// per-frame buffers into the heap, which then grows in steps for minutes.
	mallopt(M_MMAP_THRESHOLD, 128 * 1024);
	mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
	static IrrlichtDevice* device = 0; // static: never released, so reachable to the very end
	device = createDeviceEx(viewerDeviceParameters());
	if (!device)
		return 1; // no display, no OpenGL: nothing to show

	video::IVideoDriver* driver = device->getVideoDriver();
	scene::ISceneManager* smgr = device->getSceneManager();
	s32 lastFPS = -1; // so the first drawn frame sets the caption

	CWorldMapSceneNode* map = new CWorldMapSceneNode(smgr); // kept for the whole run, never dropped
	map->setScale(core::vector3df(10.f, 10.f, 10.f));     // one grid cell, 10 world units
	map->setRotation(core::vector3df(-90.f, 0.f, 0.f));   // grid rows along -Z, heights up Y

	// Frame loop
	//--------------------------------------------------------------------------
	while (device->run())
	{
		if (!device->isWindowActive())
			continue;

		driver->beginScene(true, true, video::SColor(0, 0, 0, 255));

		// Update: the sky is captured above the block under the camera
		map->renderToSkybox(skyCapturePoint(*map, map->Camera->getPosition()));

		// Draw
		smgr->drawAll();
		driver->endScene();

		const s32 fps = driver->getFPS();
		if (fps != lastFPS)
		{
			const core::stringw caption = windowCaption(driver->getName(), fps);
			device->setWindowCaption(caption.c_str());
			lastFPS = fps;
		}
	}

	// End: the device, the scene and the textures live until the process ends
	//--------------------------------------------------------------------------
	return 0;
}
