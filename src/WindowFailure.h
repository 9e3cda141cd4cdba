// What the viewer says when its window cannot be opened, or its display goes.

#ifndef SELVARINTH_WINDOW_FAILURE_H_INCLUDED
#define SELVARINTH_WINDOW_FAILURE_H_INCLUDED

#include <string>

#include "Printable.h"

//! One line, newline included, naming the likely cause for the X display in
//! display (the value of DISPLAY; null when it is not set).
/** The engine says nothing of why it failed, so this is the likely cause, not
a diagnosis: no display at all, or one that cannot be reached or has no OpenGL. */
inline std::string displayFailureMessage(const char* display)
{
	if (!display || !*display)
		return "selvarinth: cannot open the window: no display (DISPLAY is not set)\n";
	return "selvarinth: cannot open the window on display " + printable(display)
		+ ": it cannot be reached, or it offers no OpenGL\n";
}

//! One line, newline included, for an X display (DISPLAY's value, or null)
//! whose connection broke while the window was open.
inline std::string displayLostMessage(const char* display)
{
	return "selvarinth: lost the connection to display " + printable(display ? display : "")
		+ "; the window is gone\n";
}

//! The one line, newline included, when the display refuses vertical sync.
const char* const VsyncRefusedMessage = "selvarinth: the display offers no vertical sync; the window opens without it\n";

//! The one line, newline included, when another program destroys the window.
const char* const WindowClosedByOtherMessage = "selvarinth: the window was closed by another program\n";

//! The one line, newline included, when the viewer's own code runs out of memory.
const char* const OutOfMemoryMessage = "selvarinth: out of memory\n";

#endif
