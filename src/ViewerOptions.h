// The viewer's command line: the world options both programs share, and the
// window's own (frame cap, vertical sync, full screen, window size).

#ifndef SELVARINTH_VIEWER_OPTIONS_H_INCLUDED
#define SELVARINTH_VIEWER_OPTIONS_H_INCLUDED

#include "WorldOptions.h"

#include <irrlicht.h>

#include <string>

//! Largest --max-fps.
const unsigned long long MaxFrameCap = 1000;

//! Smallest and largest side --window takes, in pixels.
const irr::u32 MinWindowSide = 64;
const irr::u32 MaxWindowSide = 16384;

//! What the viewer was asked for.
struct ViewerOptions
{
	WorldChoice World;
	irr::u32 MaxFps = 0;     //!< 0: no cap
	bool Vsync = false;
	bool Fullscreen = false;
	bool WindowGiven = false;
	irr::core::dimension2d<irr::u32> Window = irr::core::dimension2d<irr::u32>(1024, 768);
};

//! The world steps worlds on from choice (back for a negative count): the
//! seed moves by 7 a step, as the generation counter does; a world's number
//! goes with it while it stays from 1 to MaxWorld, else the seed names it.
WorldChoice worldAfter(const WorldChoice& choice, irr::s32 steps);

//! The viewer's --help text.
std::string viewerUsage();

//! Reads argv into options. -1 when the viewer should open its window;
//! otherwise the exit code, with --help or --version answered on standard
//! output (0) or the misuse said on standard error (2).
int parseViewerOptions(int argc, char** argv, const char* version, ViewerOptions& options);

//! Reads "WxH" ("1280x720") into size; false when it is not that, or a side
//! lies outside MinWindowSide to MaxWindowSide.
bool parseWindowSize(const std::string& text, irr::core::dimension2d<irr::u32>& size);

#endif
