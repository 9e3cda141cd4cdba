// Selvarinth map: fly over a generated world under a sky of live captures.

#include <irrlicht.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "AtlasFile.h"
#include "CEscapeReceiver.h"
#include "CWorldMapSceneNode.h"
#include "FrameRules.h"
#include "Platform.h"
#include "RendererCheck.h"
#include "Window.h"
#include "WindowFailure.h"

using namespace irr;

int main()
try
{
	// Initialisation
	//--------------------------------------------------------------------------
	platform::useBinaryStandardStreams(); // the ice line ends in a line feed alone
	platform::surviveClosedPipes(); // a closed stdout loses the ice line, not the window
	static IrrlichtDevice* device = 0; // static: never released, so reachable to the very end
	device = createDeviceEx(viewerDeviceParameters());
	if (!device)
	{
		std::fputs(platform::windowFailureMessage().c_str(), stderr);
		return 1; // no display, no OpenGL: nothing to show
	}
	platform::nameWindowForDesktop(device->getVideoDriver()->getExposedVideoData());
	platform::exitWhenDisplayIsLost(std::getenv("DISPLAY"));
	platform::watchWindow(device->getVideoDriver()->getExposedVideoData());
	static CEscapeReceiver escape(device); // static: the device may call it to the very end
	device->setEventReceiver(&escape);      // Esc closes; every other event reaches the camera
	warnAboutRenderer(); // before the first frame, where a crash would start

	video::IVideoDriver* driver = device->getVideoDriver();
	scene::ISceneManager* smgr = device->getSceneManager();
	s32 lastFPS = -1; // so the first drawn frame sets the caption

	CWorldMapSceneNode* map = new CWorldMapSceneNode(smgr); // kept for the whole run, never dropped
	map->setScale(core::vector3df(10.f, 10.f, 10.f));     // one grid cell, 10 world units
	map->setRotation(core::vector3df(-90.f, 0.f, 0.f));   // grid rows along -Z, heights up Y
	if (!map->Material.getTexture(0)) // on stderr: stdout carries the ice line alone
		std::fprintf(stderr, "selvarinth: %s; the map is drawn untextured\n",
			atlasRefusal(AtlasFileName, map->AtlasRefusal).c_str());

	// Frame loop
	//--------------------------------------------------------------------------
	while (device->run())
	{
		if (platform::windowClosedByOther())
		{
			std::fputs(WindowClosedByOtherMessage, stderr);
			platform::endAtOnce(0); // as a window closed by its user ends
		}
		if (!device->isWindowActive())
		{
			device->sleep(IdleSleepMs); // nothing to draw: give the core back
			continue;
		}

		driver->beginScene(true, true, video::SColor(0, 0, 0, 255));

		// the view keeps the window's shape when the window manager resizes it
		map->Camera->setAspectRatio(viewAspectRatio(driver->getScreenSize(), map->Camera->getAspectRatio()));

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
catch (const std::bad_alloc&)
{
	// leave as the normal end does, the scene left standing: a node that
	// failed to build has already left it
	std::fputs(OutOfMemoryMessage, stderr);
	return 1;
}
