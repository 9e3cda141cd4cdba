// What the viewer says when its window cannot be opened.

#ifndef SELVARINTH_WINDOW_FAILURE_H_INCLUDED
#define SELVARINTH_WINDOW_FAILURE_H_INCLUDED

#include <string>

//! One line, newline included, naming the likely cause for the X display in
//! display (the value of DISPLAY; null when it is not set).
/** The engine says nothing of why it failed, so this is the likely cause, not
a diagnosis: no display at all, or one that cannot be reached or has no OpenGL. */
inline std::string windowFailureMessage(const char* display)
{
	if (!display || !*display)
		return "selvarinth: cannot open the window: no display (DISPLAY is not set)\n";
	return std::string("selvarinth: cannot open the window on display ") + display
		+ ": it cannot be reached, or it offers no OpenGL\n";
}

#endif
