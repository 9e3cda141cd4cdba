#include "Window.h"

#include <cstdio>
#include <stdlib.h>

// The engine's Win32 window ends its device itself when it is destroyed, by
// whichever program, and WM_CLASS and X errors have no counterpart here.

namespace platform
{

void nameWindowForDesktop(const irr::video::SExposedVideoData&)
{
}

void exitWhenDisplayIsLost(const char*)
{
}

void watchWindow(const irr::video::SExposedVideoData&)
{
}

bool windowClosedByOther()
{
	return false;
}

void endAtOnce(int status)
{
	std::fflush(stdout);
	std::fflush(stderr);
	_exit(status);
}

} // end namespace platform
