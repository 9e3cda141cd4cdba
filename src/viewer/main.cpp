// Selvarinth map: fly over a generated world under a sky of live captures.

#include <irrlicht.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>

#include "scene/AtlasFile.h"
#include "files/AtomicFiles.h"
#include "viewer/CFlightAnimator.h"
#include "viewer/CViewerControls.h"
#include "scene/CWorldMapSceneNode.h"
#include "viewer/FrameRules.h"
#include "world/ParallelChunks.h"
#include "platform/Platform.h"
#include "platform/ProgramMessage.h"
#include "viewer/RendererCheck.h"
#include "viewer/Screenshot.h"
#include "viewer/ViewerAtlas.h"
#include "viewer/ViewerOptions.h"
#include "viewer/ViewerOverlay.h"
#include "platform/Window.h"
#include "platform/WindowFailure.h"

using namespace irr;

namespace
{

// The fly speed in steps of a factor of two either way from the camera's
// own 500 world units a second.
const s32 SlowestSpeedStep = -3;
const s32 FastestSpeedStep = 4;

// The first-person animator the node's camera moves by.
scene::ISceneNodeAnimatorCameraFPS* walkOf(scene::ICameraSceneNode* camera)
{
	const core::list<scene::ISceneNodeAnimator*>& animators = camera->getAnimators();
	for (core::list<scene::ISceneNodeAnimator*>::ConstIterator it = animators.begin(); it != animators.end(); ++it)
		if ((*it)->getType() == scene::ESNAT_CAMERA_FPS)
			return static_cast<scene::ISceneNodeAnimatorCameraFPS*>(*it);
	return 0;
}

// The device's creation parameters for the options: the viewer's window,
// resized, full screen (at the desktop's size unless a size is given) or
// with vertical sync when asked.
SIrrlichtCreationParameters deviceParameters(const ViewerOptions& options)
{
	SIrrlichtCreationParameters params = viewerDeviceParameters();
	params.WindowSize = options.Window;
	params.Fullscreen = options.Fullscreen;
	params.Vsync = options.Vsync;
	if (options.Fullscreen && !options.WindowGiven)
	{
		const core::dimension2d<u32> desktop = platform::desktopSize();
		if (desktop.Width && desktop.Height)
			params.WindowSize = desktop;
	}
	return params;
}

} // end anonymous namespace

int main(int argc, char** argv)
try
{
	// Initialisation
	//--------------------------------------------------------------------------
	setProgramName("selvarinth");
	platform::openClosedStandardStreams(); // a closed stdout never becomes the display's connection
	platform::useBinaryStandardStreams(); // the ice line ends in a line feed alone
	platform::surviveClosedPipes(); // a closed stdout loses the ice line, not the window
	static ViewerOptions options;
	const int exitCode = parseViewerOptions(argc, argv, SELVARINTH_VERSION, options);
	if (exitCode >= 0)
		return exitCode; // --help, --version, or a misuse said
	const std::string workers = workersRefusal(std::getenv(WorkersVariable));
	if (!workers.empty())
	{
		programMessage(workers);
		return 2;
	}
	static IrrlichtDevice* device = 0; // static: never released, so reachable to the very end
	if (options.Vsync)
		platform::guardVsyncRequest();
	device = createDeviceEx(deviceParameters(options));
	if (!device)
	{
		programMessage(platform::windowFailureMessage());
		return 1; // no display, no OpenGL: nothing to show
	}
	if (options.Vsync && platform::vsyncRefused(device->getVideoDriver()->getExposedVideoData()))
		programMessage(VsyncRefusedMessage);
	platform::nameWindowForDesktop(device->getVideoDriver()->getExposedVideoData());
	platform::exitWhenDisplayIsLost(std::getenv("DISPLAY"));
	platform::watchWindow(device->getVideoDriver()->getExposedVideoData());
	if (options.Fullscreen)
		platform::askForFullScreen(device->getVideoDriver()->getExposedVideoData());
	static CViewerControls controls(device); // static: the device may call it to the very end
	device->setEventReceiver(&controls);      // Esc closes; the camera's keys and mouse look reach it
	warnAboutRenderer(); // before the first frame, where a crash would start

	video::IVideoDriver* driver = device->getVideoDriver();
	scene::ISceneManager* smgr = device->getSceneManager();
	ITimer* timer = device->getTimer();
	s32 lastFPS = -1; // so the first drawn frame sets the caption
	u32 captionSeed = seedOf(options.World);

	startChosenWorld(options.World);
	CWorldMapSceneNode* map = new CWorldMapSceneNode(smgr, options.Parameters); // kept for the whole run, never dropped
	map->setScale(core::vector3df(10.f, 10.f, 10.f));     // one grid cell, 10 world units
	map->setRotation(core::vector3df(-90.f, 0.f, 0.f));   // grid rows along -Z, heights up Y
	map->CoarseBelowPixels = ViewerDetailPixels;               // a world in pieces: far ones coarse
	const std::string noAtlas = findAtlas(*map, device->getFileSystem(),
		atlasPlacesBeyond(folderOf(platform::executablePath()), SELVARINTH_DATA_FROM_PROGRAM));
	if (!noAtlas.empty()) // on stderr: stdout carries the ice line alone
		programMessage(noAtlas + "; the map is drawn untextured");

	// the arrows and W, A, S, D move; Space and C rise and sink; G clamps
	scene::ISceneNodeAnimatorCameraFPS* walk = walkOf(map->Camera);
	const f32 baseSpeed = walk->getMoveSpeed();
	s32 speedStep = 0;
	walk->setKeyMap(viewerKeyMap());
	CFlightAnimator* flight = new CFlightAnimator(map, &controls, walk);
	map->Camera->addAnimator(flight);
	flight->drop(); // the camera keeps it

	// the overlay: shown at the start, on F1 or H, and when a control changes
	gui::IGUIFont* font = device->getGUIEnvironment()->getBuiltInFont();
	SOverlayState overlay;
	overlay.World = worldName(options.World);
	overlay.Parameters = parametersNamed(options.Parameters);
	overlay.SpeedPerSecond = baseSpeed * 1000.f;
	overlay.Intro = true;
	core::stringw overlayLines = overlayText(overlay);
	u32 overlayShown = timer->getRealTime();
	bool cursorWasVisible = device->getCursorControl()->isVisible();
	bool temporariesGuarded = false;
	f64 frameDue = -1.0; // when the frame cap lets the next frame start

	// Frame loop
	//--------------------------------------------------------------------------
	while (device->run())
	{
		if (platform::windowClosedByOther())
		{
			programMessage(WindowClosedByOtherMessage);
			platform::endAtOnce(0); // as a window closed by its user ends
		}

		const SViewerRequests asked = controls.takeRequests();
		bool changed = asked.ShowHelp;
		overlay.Notice.clear(); // said once, until the next change
		if (asked.WorldSteps != 0)
		{
			overlay.Notice = worldStepStop(options.World, asked.WorldSteps);
			const WorldChoice next = worldAfter(options.World, asked.WorldSteps);
			if (seedOf(next) != seedOf(options.World))
			{
				// a further generation on the same node; the camera keeps its place
				options.World = next;
				startChosenWorld(options.World);
				map->generateMap();
				overlay.World = worldName(options.World);
				programMessage(overlay.World);
			}
			changed = true;
		}
		if (asked.SpeedSteps != 0)
		{
			speedStep = core::clamp(speedStep + asked.SpeedSteps, SlowestSpeedStep, FastestSpeedStep);
			walk->setMoveSpeed(baseSpeed * std::ldexp(1.f, speedStep));
			overlay.SpeedPerSecond = walk->getMoveSpeed() * 1000.f;
			changed = true;
		}
		if (asked.ToggleGroundClamp)
		{
			flight->GroundClamp = !flight->GroundClamp;
			overlay.GroundClamp = flight->GroundClamp;
			changed = true;
		}
		if (asked.TogglePointer)
		{
			gui::ICursorControl* cursor = device->getCursorControl();
			const bool release = !controls.pointerReleased();
			if (release)
				cursorWasVisible = cursor->isVisible();
			else
				cursor->setPosition(0.5f, 0.5f); // taken back where the camera left it: no jump
			cursor->setVisible(release || cursorWasVisible);
			controls.setPointerReleased(release);
			overlay.PointerReleased = release;
			changed = true;
		}
		if (changed)
		{
			overlay.Intro = false;
			overlayLines = overlayText(overlay);
			overlayShown = timer->getRealTime();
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

		// Draw: the scene, then the overlay over it, never into the sky
		smgr->drawAll();
		drawOverlay(font, overlayLines, overlayAlpha(overlayShown, timer->getRealTime()));
		// the frame as it will be shown, overlay and all
		if (asked.Screenshots)
		{
			if (!temporariesGuarded)
				removeTemporariesOnSignal(); // an interrupted save leaves no temporary
			temporariesGuarded = true;
			const std::time_t now = std::time(0);
			const std::tm localTime = *std::localtime(&now);
			for (u32 shot = 0; shot < asked.Screenshots; ++shot) // each press its own file
			{
				std::string path;
				const std::string failed = saveScreenshot(driver, seedOf(options.World), options.Parameters,
					localTime, path);
				if (failed.empty())
					programMessage("screenshot saved as " + path);
				else
					programMessage(failed);
			}
		}
		driver->endScene();

		const s32 fps = driver->getFPS();
		if (fps != lastFPS || seedOf(options.World) != captionSeed)
		{
			captionSeed = seedOf(options.World);
			const core::stringw caption = windowCaption(driver->getName(), fps, captionSeed);
			device->setWindowCaption(caption.c_str());
			lastFPS = fps;
		}

		// the frame cap sleeps off what is left of the frame's share of a second
		if (options.MaxFps)
		{
			const f64 now = timer->getRealTime();
			frameDue = frameDue < 0.0 ? now : frameDue + 1000.0 / options.MaxFps;
			if (frameDue < now)
				frameDue = now; // behind: no burst of frames to catch up
			else if (frameDue - now >= 1.0)
				device->sleep(static_cast<u32>(frameDue - now));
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
	programMessage(OutOfMemoryMessage);
	return 1;
}
