// The viewer's window as the desktop sees it: named for its desktop entry, a
// clean end when the display goes away or another program closes the window,
// full screen and vertical sync where the display allows, and the frame
// drawn read back. One file per windowing system (WindowX11.cpp,
// WindowWindows.cpp), GL's part in GLFrame.cpp.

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

//! Asks the window manager to show window unframed over the whole screen.
void askForFullScreen(const irr::video::SExposedVideoData& window);

//! Until vsyncRefused, a display's refusal of vertical sync is noted, not fatal.
void guardVsyncRequest();

//! Ends guardVsyncRequest once window's display has answered; whether sync was refused.
bool vsyncRefused(const irr::video::SExposedVideoData& window);

//! Sets WM_CLASS and _NET_WM_PID on window, so that docks match it to its desktop entry.
void nameWindowForDesktop(const irr::video::SExposedVideoData& window);

//! A broken connection to the display (DISPLAY's value) then ends the process with one line and 1.
void exitWhenDisplayIsLost(const char* display);

//! From now on errors about window are noted for windowClosedByOther, not fatal.
void watchWindow(const irr::video::SExposedVideoData& window);

//! Whether another program destroyed the watched window.
bool windowClosedByOther();

//! The frame being drawn (GL's back buffer, or with fromTarget the render
//! target bound) as 8-bit RGB rows from the top; false when GL cannot.
bool readDrawnFrame(irr::u32 width, irr::u32 height, std::vector<unsigned char>& rgb, bool fromTarget = false);

//! The function name of the GL library the engine loaded; null when none is.
void* glFunction(const char* name);

//! Ends the process with status at once, with no destructor or exit handler run.
[[noreturn]] void endAtOnce(int status);

} // end namespace platform

#endif
