// The viewer's window as the desktop sees it: named for its desktop entry, a
// clean end when the display goes away, and notice when another program
// closes it. One file per windowing system (WindowX11.cpp, WindowWindows.cpp).

#ifndef SELVARINTH_WINDOW_H_INCLUDED
#define SELVARINTH_WINDOW_H_INCLUDED

#include <irrlicht.h>

#include <vector>

namespace platform
{

//! WM_CLASS instance of the viewer's window, as the desktop entry's StartupWMClass expects it.
const char* const WindowInstanceName = "selvarinth";

//! WM_CLASS class of the viewer's window.
const char* const WindowClassName = "Selvarinth";

//! The size of the screen a window would open on; 0 x 0 when there is none.
irr::core::dimension2d<irr::u32> desktopSize();

//! Asks the window manager to show window over the whole screen, without
//! a frame (the engine sizes a full-screen window but leaves it framed).
void askForFullScreen(const irr::video::SExposedVideoData& window);

//! From now until vsyncRefused, an error the X server answers a GL swap
//! interval request with (a GLX vendor request, which Xvfb's GLX refuses)
//! is noted instead of ending the process: the window opens without sync.
void guardVsyncRequest();

//! Ends guardVsyncRequest, after the requests sent on window's display are
//! answered; whether vertical sync was refused.
bool vsyncRefused(const irr::video::SExposedVideoData& window);

//! Sets WM_CLASS and _NET_WM_PID on the window the engine opened, so that
//! docks and task bars match it to its desktop entry; nothing elsewhere.
void nameWindowForDesktop(const irr::video::SExposedVideoData& window);

//! From now on a broken connection to the X server prints one line (with
//! display, DISPLAY's value) on standard error and ends the process with
//! exit code 1, instead of Xlib's own text; nothing elsewhere.
void exitWhenDisplayIsLost(const char* display);

//! From now on errors about window, the one the engine opened, are noted
//! instead of ending the process, for windowClosedByOther to read.
void watchWindow(const irr::video::SExposedVideoData& window);

//! Whether the watched window no longer exists: another program destroyed it.
bool windowClosedByOther();

//! The frame being drawn, the GL back buffer before it is shown, as 8-bit
//! RGB samples row by row from the top; false when GL cannot give it. (The
//! engine's screenshot reads the front buffer, which a software renderer
//! may leave empty.)
bool readDrawnFrame(irr::u32 width, irr::u32 height, std::vector<unsigned char>& rgb);

//! The function name of the GL library the engine loaded; null when none is.
void* glFunction(const char* name);

//! Ends the process with status at once, running no destructor and no exit
//! handler: with its window gone, the libraries' own clean-up would fail.
[[noreturn]] void endAtOnce(int status);

} // end namespace platform

#endif
