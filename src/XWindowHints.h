// The viewer's window as the X desktop sees it: named for its desktop entry,
// and a clean end when the X server goes away.

#ifndef SELVARINTH_X_WINDOW_HINTS_H_INCLUDED
#define SELVARINTH_X_WINDOW_HINTS_H_INCLUDED

#include <irrlicht.h>

//! WM_CLASS instance of the viewer's window, as the desktop entry's StartupWMClass expects it.
const char* const WindowInstanceName = "selvarinth";

//! WM_CLASS class of the viewer's window.
const char* const WindowClassName = "Selvarinth";

//! Sets WM_CLASS and _NET_WM_PID on the window the engine opened, so that
//! docks and task bars match it to its desktop entry. Does nothing when the
//! window is no X window.
void nameWindowForDesktop(const irr::video::SExposedVideoData& window);

//! From now on a broken connection to the X server prints one line (with
//! display, DISPLAY's value) on standard error and ends the process with
//! exit code 1, instead of Xlib's own text.
void exitWhenDisplayIsLost(const char* display);

#endif
