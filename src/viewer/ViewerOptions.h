// The viewer's command line: the world options both programs share, and the
// window's own (frame cap, vertical sync, full screen, window size).

#ifndef SELVARINTH_VIEWER_OPTIONS_H_INCLUDED
#define SELVARINTH_VIEWER_OPTIONS_H_INCLUDED

#include "options/WorldOptions.h"
#include "viewer/ViewerViews.h"

#include <irrlicht.h>

#include <string>

//! Largest --max-fps.
const unsigned long long MaxFrameCap = 1000;

//! Smallest side --window takes, in pixels.
const irr::u32 MinWindowSide = 64;

//! Largest side --window takes, in pixels.
const irr::u32 MaxWindowSide = 16384;

//! Largest --view-distance, in world units.
const unsigned long long MaxViewDistance = 100000000;

//! What the viewer was asked for.
struct ViewerOptions
{
	WorldChoice World;
	SWorldParameters Parameters; //!< --size, --seeds and the smoothing and shore options
	irr::u32 MaxFps = 0;     //!< 0: no cap
	bool Vsync = false;
	bool Fullscreen = false;
	bool WindowGiven = false;
	irr::core::dimension2d<irr::u32> Window = irr::core::dimension2d<irr::u32>(1024, 768);
	irr::f32 ViewDistance = 0.f; //!< --view-distance; 0: the far plane follows the world
	bool Fog = false;            //!< --fog
	bool ViewGiven = false;      //!< --view
	SViewPose View;              //!< where --view starts the camera
	bool PlainSky = false;       //!< --sky plain: the clear colour, no captures
	irr::u32 ScreenshotScale = 1; //!< --screenshot-scale: shots at that many times the window's size
	std::string CaptureSky;      //!< --capture-sky PREFIX: the sky's files written, then the end; "" for none
	irr::u32 SkySize = 512;      //!< --sky-size: the side of the sky's faces F11 and --capture-sky write
};

//! The world steps worlds on from choice: a world by its number, from 1 to
//! MaxWorld and no further; a seed by 7 a step, around the 32-bit seeds.
WorldChoice worldAfter(const WorldChoice& choice, irr::s32 steps);

//! The overlay's line when steps from choice would pass world 1 or MaxWorld; "" when they stay within.
std::string worldStepStop(const WorldChoice& choice, irr::s32 steps);

//! The viewer's --help text.
std::string viewerUsage();

//! Reads argv into options; -1 to open the window, else the exit code of --help, --version (0) or a misuse (2).
int parseViewerOptions(int argc, char** argv, const char* version, ViewerOptions& options);

//! Reads "WxH" ("1280x720" or "1280X720"), each side from MinWindowSide to MaxWindowSide, into size; false when it is not that.
bool parseWindowSize(const std::string& text, irr::core::dimension2d<irr::u32>& size);

#endif
