#include "platform/Window.h"

#include <windows.h>

#include <cstdio>
#include <stdlib.h>

// The engine's Win32 window ends its device itself when it is destroyed, by
// whichever program, and WM_CLASS and X errors have no counterpart here.

namespace platform
{

irr::core::dimension2d<irr::u32> desktopSize()
{
	const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
	if (w <= 0 || h <= 0)
		return irr::core::dimension2d<irr::u32>(0, 0);
	return irr::core::dimension2d<irr::u32>(static_cast<irr::u32>(w), static_cast<irr::u32>(h));
}

void askForFullScreen(const irr::video::SExposedVideoData&)
{
	// the engine's Win32 full-screen window is a popup of the screen's size already
}

void nameWindowForDesktop(const irr::video::SExposedVideoData&)
{
}

void exitWhenDisplayIsLost(const char*)
{
}

void guardVsyncRequest()
{
}

bool vsyncRefused(const irr::video::SExposedVideoData&)
{
	return false; // the engine's Win32 driver asks without failing
}

void watchWindow(const irr::video::SExposedVideoData&)
{
}

bool windowClosedByOther()
{
	return false;
}

void* glFunction(const char* name)
{
	// the engine's OpenGL driver loaded opengl32.dll; nothing is loaded here
	const HMODULE gl = GetModuleHandleA("opengl32.dll");
	return gl ? reinterpret_cast<void*>(GetProcAddress(gl, name)) : nullptr;
}

void endAtOnce(int status)
{
	std::fflush(stdout);
	std::fflush(stderr);
	_exit(status);
}

} // end namespace platform
