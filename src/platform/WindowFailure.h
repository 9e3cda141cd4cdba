// What the viewer says when its window cannot be opened, or its display goes:
// the texts programMessage (and programLine) give the program's name and
// make printable.

#ifndef SELVARINTH_WINDOW_FAILURE_H_INCLUDED
#define SELVARINTH_WINDOW_FAILURE_H_INCLUDED

#include <string>

//! Why the window did not open, for the X display in display (the value of
//! DISPLAY; null when it is not set).
/** The engine says nothing of why it failed, so this is the likely cause, not
a diagnosis: no display at all, or one that cannot be reached or has no OpenGL. */
inline std::string displayFailureMessage(const char* display)
{
	if (!display || !*display)
		return "cannot open the window: no display (DISPLAY is not set)";
	return "cannot open the window on display " + std::string(display)
		+ ": it cannot be reached, or it offers no OpenGL";
}

//! For an X display (DISPLAY's value, or null) whose connection broke while the window was open.
inline std::string displayLostMessage(const char* display)
{
	return "lost the connection to display " + std::string(display ? display : "") + "; the window is gone";
}

//! When the display refuses vertical sync.
const char* const VsyncRefusedMessage = "the display offers no vertical sync; the window opens without it";

//! When another program destroys the window.
const char* const WindowClosedByOtherMessage = "the window was closed by another program";

//! When the viewer's own code runs out of memory.
const char* const OutOfMemoryMessage = "out of memory";

#endif
