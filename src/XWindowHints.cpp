#include "XWindowHints.h"
#include "WindowFailure.h"

#ifdef _IRR_COMPILE_WITH_X11_DEVICE_

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace
{

// Xlib from the library the engine already loaded, so that the viewer needs
// neither X headers nor a library of its own. These are Xlib's stable C
// interfaces: a Display is opaque, a Window and an Atom are XIDs (unsigned long).
typedef unsigned long XAtom;
typedef XAtom (*InternAtom)(void* display, const char* name, int onlyIfExists);
typedef int (*ChangeProperty)(void* display, unsigned long window, XAtom property, XAtom type,
	int format, int mode, const unsigned char* data, int elements);
typedef int (*Flush)(void* display);
typedef int (*IOErrorHandler)(void* display);
typedef IOErrorHandler (*SetIOErrorHandler)(IOErrorHandler handler);

const XAtom XA_CARDINAL = 6; // the predefined atoms of X11/Xatom.h
const XAtom XA_STRING = 31;
const int PropModeReplace = 0;

template <typename F>
F xlib(const char* name)
{
	return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// Set before the handler can run; the handler only writes it out.
std::string LostMessage;

int displayLost(void*)
{
	// Xlib is unusable from here on, and ending any other way would run
	// destructors that talk to it: write the line and leave at once.
	const ssize_t written = ::write(STDERR_FILENO, LostMessage.data(), LostMessage.size());
	(void)written; // nothing more to do if even this fails
	_exit(1);
}

} // end anonymous namespace

void nameWindowForDesktop(const irr::video::SExposedVideoData& window)
{
	void* display = window.OpenGLLinux.X11Display;
	const unsigned long id = window.OpenGLLinux.X11Window;
	const InternAtom internAtom = xlib<InternAtom>("XInternAtom");
	const ChangeProperty changeProperty = xlib<ChangeProperty>("XChangeProperty");
	const Flush flush = xlib<Flush>("XFlush");
	if (!display || !id || !internAtom || !changeProperty || !flush)
		return;

	// WM_CLASS is the instance name and the class name, each ended by a NUL,
	// which is what XSetClassHint writes
	const std::string names = std::string(WindowInstanceName) + '\0' + WindowClassName + '\0';
	changeProperty(display, id, internAtom(display, "WM_CLASS", 0), XA_STRING, 8,
		PropModeReplace, reinterpret_cast<const unsigned char*>(names.data()),
		static_cast<int>(names.size()));

	// format 32 properties are arrays of C long, whatever long's size
	const long pid = static_cast<long>(::getpid());
	changeProperty(display, id, internAtom(display, "_NET_WM_PID", 0), XA_CARDINAL, 32,
		PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
	flush(display);
}

void exitWhenDisplayIsLost(const char* display)
{
	const SetIOErrorHandler setHandler = xlib<SetIOErrorHandler>("XSetIOErrorHandler");
	if (!setHandler)
		return;
	LostMessage = displayLostMessage(display);
	setHandler(displayLost);
}

#else

void nameWindowForDesktop(const irr::video::SExposedVideoData&)
{
}

void exitWhenDisplayIsLost(const char*)
{
}

#endif
