// Selvarinth map: fly over a generated world under a sky of live captures.

#include <irrlicht.h>

#include "CWorldMapSceneNode.h"
#include "FrameRules.h"

using namespace irr;

int main()
{
	// Initialisation
	//--------------------------------------------------------------------------
	IrrlichtDevice* device = createDevice(video::EDT_OPENGL,
		core::dimension2d<u32>(1024, 768), 16, false, false, false, 0);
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
		const core::vector3df pos = map->Camera->getPosition();
		const MapBlock& below = map->getMapBlock(pos.X / 10.f, pos.Z / 10.f);
		map->renderToSkybox(core::vector3df(pos.X, captureHeight(below.height), pos.Z));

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
