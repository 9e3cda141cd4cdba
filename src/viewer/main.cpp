// Selvarinth map: fly over a generated world under a sky of live captures.

#include <irrlicht.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <new>

#include "files/AtomicFiles.h"
#include "platform/Platform.h"
#include "platform/ProgramMessage.h"
#include "platform/Window.h"
#include "platform/WindowFailure.h"
#include "scene/AtlasFile.h"
#include "scene/CRTTSkyBoxSceneNode.h"
#include "scene/CWorldMapSceneNode.h"
#include "viewer/CFlightAnimator.h"
#include "viewer/CViewerControls.h"
#include "viewer/FrameRules.h"
#include "viewer/RendererCheck.h"
#include "viewer/Screenshot.h"
#include "viewer/SkyCapture.h"
#include "viewer/ViewerAtlas.h"
#include "viewer/ViewerOptions.h"
#include "viewer/ViewerOverlay.h"
#include "viewer/ViewerReadout.h"
#include "viewer/ViewerViews.h"
#include "viewer/WorldSwitch.h"
#include "world/ParallelChunks.h"

using namespace irr;

namespace
{

// The fly speed in steps of a factor of two either way from the camera's
// own 500 world units a second.
const s32 SlowestSpeedStep = -3;
const s32 FastestSpeedStep = 4;

// How long the first frame waits for the first world: a world of the default
// size is there in a few milliseconds and the first frames show it, as they
// always did; a slower one leaves the window drawing its progress.
const u32 FirstWorldWaitMs = 300;

// How long --capture-sky waits for the window to become active and draw a
// frame before it captures the sky without one.
const u32 CaptureWithoutFrameMs = 2000;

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

	// the node's worlds come from a worker, the first one too
	CWorldMapSceneNode* map = new CWorldMapSceneNode(smgr, options.Parameters, false); // kept for the whole run, never dropped
	map->setScale(core::vector3df(10.f, 10.f, 10.f));     // one grid cell, 10 world units
	map->setRotation(core::vector3df(-90.f, 0.f, 0.f));   // grid rows along -Z, heights up Y
	map->CoarseBelowPixels = ViewerDetailPixels;               // a world in pieces: far ones coarse
	map->GroupBelowPixels = ViewerGroupPixels;                 // and far groups of them as one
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
	if (options.ViewGiven)
		applyPose(*map->Camera, options.View);
	map->Material.FogEnable = options.Fog;
	if (options.PlainSky)
		map->SkyBox->setVisible(false); // the clear colour all around

	// with --seed-list, N and P go along the list and the overlay says where:
	// "seed 42, 3 of 41"; a world shown is at the place it was last asked at
	const std::vector<u32>& seedList = options.SeedList;
	std::size_t listPlace = options.ListPlace; // the target's
	std::map<u32, std::size_t> askedPlace = {{seedOf(options.World), listPlace}};
	auto named = [&](const WorldChoice& choice, std::size_t place) {
		return worldName(choice) + (seedList.empty() ? "" : ", " + listPlaceText(place, seedList.size()));
	};

	// the overlay: shown at the start, on F1 or H, and when a control changes
	SOverlayState overlay;
	overlay.World = named(options.World, listPlace);
	overlay.Parameters = parametersNamed(options.Parameters);
	overlay.SpeedPerSecond = baseSpeed * 1000.f;
	overlay.Intro = true;
	core::stringw overlayLines = overlayText(overlay);
	u32 overlayShown = timer->getRealTime();
	bool overlayHidden = false; // by F1 or H while it showed
	bool readout = true;        // R
	bool topShown = false;      // T: orthographic from above
	SViewPose beforeTop;        // the view T comes back to
	COverlayPicture overlayPicture;
	bool cursorWasVisible = device->getCursorControl()->isVisible();
	bool temporariesGuarded = false;
	auto guardTemporaries = [&] { // before the first file: an interrupted save leaves no temporary
		if (!temporariesGuarded)
			removeTemporariesOnSignal();
		temporariesGuarded = true;
	};
	f64 frameDue = -1.0; // when the frame cap lets the next frame start
	std::string captionGeneration; // the generation line the caption shows, "" for none
	video::ITexture* shotTarget = 0; // --screenshot-scale's picture, made on the first shot
	auto saveShots = [&](u32 count, bool withOverlay, u32 alpha) {
		guardTemporaries();
		const std::time_t now = std::time(0);
		saveScreenshots(driver, smgr, count, options.ScreenshotScale, seedOf(options.World), options.Parameters,
			*std::localtime(&now), shotTarget, [&](const core::position2d<s32>& at, const core::dimension2d<u32>& whole) {
				if (withOverlay)
					overlayPicture.draw(driver, alpha, at, whole);
			});
	};

	// F11 and --capture-sky: the sky around the camera, from the live sky's
	// capture point, as files; "" for a set written, else why not
	auto saveSkyFiles = [&](const std::string& prefix) {
		guardTemporaries();
		SkyShot shot;
		shot.Point = skyCapturePoint(*map, map->Camera->getPosition());
		shot.View = poseOf(*map->Camera);
		shot.World = options.World;
		shot.Parameters = options.Parameters;
		shot.Size = options.SkySize;
		const std::time_t now = std::time(0);
		std::string path;
		const std::string failed = saveSky(driver, smgr, *map, shot, prefix, *std::localtime(&now), path);
		programMessage(failed.empty() ? skySavedLine(path) : failed);
		return failed;
	};
	u32 framesWithWorld = 0; // drawn since the first world showed
	u32 inactiveSince = 0;   // with the world shown, the window inactive since then; 0: not yet looked
	// the window closed before --capture-sky wrote anything: no set, so no success
	auto closedBeforeCapture = [&] {
		if (options.CaptureSky.empty())
			return 0;
		programMessage("the window was closed before the sky was captured: nothing written");
		return 1;
	};

	// Esc and the window's close button still end the program at once: the
	// worker is told to stop and waited for as this leaves main
	WorldSwitch worlds(*map);
	worlds.moveTo(options.World);
	for (const u32 waitFrom = timer->getRealTime(); !worlds.ended() && timer->getRealTime() - waitFrom < FirstWorldWaitMs;)
	{
		if (!device->run())
			return closedBeforeCapture();
		device->sleep(1);
	}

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
		bool changed = false;
		if (asked.ShowHelp)
		{
			// hidden at once while it shows, else shown again
			if (!overlayHidden && overlayAlpha(overlayShown, timer->getRealTime()) > 0)
				overlayHidden = true;
			else
				changed = true;
		}
		std::string notice; // said once, until the next change

		// a world the worker finished goes into the node; the camera keeps its place
		const bool hadWorld = worlds.hasShown();
		const SWorldSwitchStep step = worlds.update(*map);
		if (step.OutOfMemory)
		{
			if (!hadWorld)
			{
				programMessage(OutOfMemoryMessage);
				return 1; // no world to show
			}
			notice = "cannot generate " + worldName(step.Failed) + ": out of memory";
			programMessage(notice + "; " + worldName(options.World) + " stays");
			changed = true;
		}
		if (step.Shown)
		{
			printf("there are %d ice blocks\n", static_cast<int>(step.IceBlocks));
			fflush(stdout); // a pipe or a file would hold it until exit, and lose it to a kill
			options.World = step.World;
			const auto place = askedPlace.find(seedOf(options.World));
			overlay.World = named(options.World, place != askedPlace.end() ? place->second : listPlace);
			if (hadWorld)
			{
				liftAboveGround(*map, *map->Camera); // never inside the new world's ground
				programMessage(overlay.World);
				changed = true;
			}
			else
			{
				overlayLines = overlayText(overlay); // the first showing starts with the first world
				overlayShown = timer->getRealTime();
			}
		}
		if (asked.WorldSteps != 0)
		{
			// steps go on from the world asked for last, shown or still to come
			const WorldChoice from = worlds.target();
			WorldChoice next;
			if (seedList.empty())
			{
				notice = worldStepStop(from, asked.WorldSteps);
				next = worldAfter(from, asked.WorldSteps);
			}
			else
			{
				notice = listStepRound(listPlace, seedList.size(), asked.WorldSteps);
				listPlace = listPlaceAfter(listPlace, seedList.size(), asked.WorldSteps);
				next = from;
				next.Seed = seedList[listPlace];
				askedPlace[next.Seed] = listPlace;
				if (next.Seed == seedOf(options.World)) // the world shown, at another place of the list
					overlay.World = named(options.World, listPlace);
			}
			if (seedOf(next) != seedOf(from))
				worlds.moveTo(next);
			changed = true;
		}
		const std::string generation = worlds.busy() ? generationLine(worlds.generating(), worlds.progress()) : "";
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
		if (asked.ToggleReadout)
		{
			readout = !readout;
			changed = true;
		}
		if (asked.ToggleTopView)
		{
			// the view before is where T comes back to
			topShown = !topShown;
			if (topShown)
				beforeTop = poseOf(*map->Camera);
			applyPose(*map->Camera, topShown ? topView(*map) : beforeTop);
			if (!topShown) // perspective again, as the camera builds it
				map->Camera->setFOV(map->Camera->getFOV());
			map->Camera->setProjectionMatrix(map->Camera->getProjectionMatrix(), topShown);
		}
		if (asked.Home)
			applyPose(*map->Camera, homeView(*map, map->Camera->getFOV(),
				viewAspectRatio(driver->getScreenSize(), map->Camera->getAspectRatio())));
		if (asked.PrintView)
		{
			// one line, as the ice lines are, that --view takes back
			const SViewPose pose = poseOf(*map->Camera);
			std::printf("%s\n", viewOption(pose).c_str());
			std::fflush(stdout);
			if (worlds.hasShown()) // where that is, on stderr
				programMessage(readoutText(*map, pose, walk->getMoveSpeed() * 1000.f));
		}
		if (changed)
		{
			overlay.Intro = false;
			overlayHidden = false;
			overlay.Notice = notice;
			overlay.Generating = generation;
			overlayLines = overlayText(overlay);
			overlayShown = timer->getRealTime();
		}
		else if (generation != overlay.Generating)
		{
			overlay.Generating = generation;
			overlayLines = overlayText(overlay);
			if (generation.empty())
				overlayShown = timer->getRealTime(); // fades from the end of the generation
		}
		const u32 alpha = overlayHidden ? 0
			: generation.empty() ? overlayAlpha(overlayShown, timer->getRealTime()) : 255;
		if (alpha)
		{
			overlay.Readout = readout && worlds.hasShown()
				? readoutText(*map, poseOf(*map->Camera), walk->getMoveSpeed() * 1000.f) : "";
			overlayLines = overlayText(overlay);
		}

		// --capture-sky: after the first frame with the world, or, where the
		// window is not made active for a while (no window manager), without one
		if (!options.CaptureSky.empty() && worlds.hasShown())
		{
			if (!inactiveSince || device->isWindowActive())
				inactiveSince = timer->getRealTime() | 1u;
			if (framesWithWorld || timer->getRealTime() - inactiveSince >= CaptureWithoutFrameMs)
				return saveSkyFiles(options.CaptureSky).empty() ? 0 : 1;
		}

		if (!device->isWindowActive())
		{
			device->sleep(IdleSleepMs); // nothing to draw: give the core back
			continue;
		}

		driver->beginScene(true, true, video::SColor(0, 0, 0, 255));

		if (alpha)
			overlayPicture.update(driver, overlayLines);
		if (worlds.hasShown()) // before the first world, the sky's plain blue
		{
			// the view keeps the window's shape when the window manager resizes it
			map->Camera->setAspectRatio(viewAspectRatio(driver->getScreenSize(), map->Camera->getAspectRatio()));
			placeViewPlanes(*map, driver, options.ViewDistance, options.Fog, topShown);

			// Update: the sky is captured above the block under the camera
			if (!options.PlainSky)
				map->renderToSkybox(skyCapturePoint(*map, map->Camera->getPosition()));

			// Draw: the scene, then the overlay over it, never into the sky
			smgr->drawAll();
			if (overlay.Intro && inView(*map->Camera, mapCentre(*map)))
				overlay.Intro = false; // the map is in view: no more "behind you"
		}
		const u32 plainShots = asked.CleanScreenshots;
		if (plainShots) // the view alone
			saveShots(plainShots, false, 0);
		overlayPicture.draw(driver, alpha);
		// the frame as it will be shown, overlay and all
		if (asked.Screenshots)
			saveShots(asked.Screenshots, true, alpha);
		driver->endScene();
		if (worlds.hasShown())
			++framesWithWorld;
		for (u32 sky = 0; sky < asked.SkyCaptures && worlds.hasShown(); ++sky)
			saveSkyFiles("");

		const s32 fps = driver->getFPS();
		if (fps != lastFPS || seedOf(options.World) != captionSeed || generation != captionGeneration)
		{
			captionSeed = seedOf(options.World);
			captionGeneration = generation;
			core::stringw caption;
			if (worlds.hasShown())
				caption = windowCaption(driver->getName(), fps, captionSeed);
			else
				caption = (core::stringw(L"Selvarinth map [") + driver->getName()) + L"]";
			if (!generation.empty())
				caption += (core::stringw(L", ") + core::stringw(generation.c_str()));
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
	return closedBeforeCapture();
}
catch (const std::bad_alloc&)
{
	// leave as the normal end does, the scene left standing: a node that
	// failed to build has already left it
	programMessage(OutOfMemoryMessage);
	return 1;
}
