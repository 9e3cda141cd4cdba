#include "platform/Window.h"
#include "platform/ProgramMessage.h"
#include "platform/WindowFailure.h"

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace
{

// Xlib from the library the engine already loaded, so that the viewer needs
// neither X headers nor a library of its own. These are Xlib's stable C
// interfaces: a Display is opaque, a Window and an Atom are XIDs (unsigned long).
typedef unsigned long XID;
typedef XID XAtom;
typedef XAtom (*InternAtom)(void* display, const char* name, int onlyIfExists);
typedef int (*ChangeProperty)(void* display, XID window, XAtom property, XAtom type,
	int format, int mode, const unsigned char* data, int elements);
typedef int (*Flush)(void* display);
typedef int (*GetWindowAttributes)(void* display, XID window, void* attributes);
typedef int (*IOErrorHandler)(void* display);
typedef IOErrorHandler (*SetIOErrorHandler)(IOErrorHandler handler);

// XErrorEvent as Xlib.h lays it out.
struct XErrorEvent
{
	int type;
	void* display;
	XID resourceid;
	unsigned long serial;
	unsigned char error_code;
	unsigned char request_code;
	unsigned char minor_code;
};
typedef int (*ErrorHandler)(void* display, XErrorEvent* error);
typedef ErrorHandler (*SetErrorHandler)(ErrorHandler handler);

const XAtom XA_CARDINAL = 6; // the predefined atoms of X11/Xatom.h
const XAtom XA_STRING = 31;
const int PropModeReplace = 0;
const unsigned char BadWindow = 3; // the error codes of X11/X.h
const unsigned char BadDrawable = 9;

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

// The watched window, and what Xlib did with errors before.
void* WatchedDisplay = 0;
XID WatchedWindow = 0;
ErrorHandler PreviousHandler = 0;
bool WindowErrorSeen = false;

// A window destroyed by another client fails every later request on it:
// drawing into it (X_ShmPutImage: BadDrawable) and asking about it
// (BadWindow). Those are noted for the frame loop; any other error goes
// to the handler before, Xlib's own, which prints it and ends the program.
int windowError(void* display, XErrorEvent* error)
{
	if (display == WatchedDisplay && error->resourceid == WatchedWindow
		&& (error->error_code == BadWindow || error->error_code == BadDrawable))
	{
		WindowErrorSeen = true;
		return 0;
	}
	return PreviousHandler ? PreviousHandler(display, error) : 0;
}

// While a window with vertical sync opens: the handler before, and whether
// the swap interval request was refused.
ErrorHandler BeforeVsync = 0;
bool VsyncErrorSeen = false;

// GLX's swap interval requests go as X_GLXVendorPrivate (16) or
// X_GLXVendorPrivateWithReply (17) of the GLX extension, whose major
// opcode is an extension's (128 and above).
int vsyncError(void* display, XErrorEvent* error)
{
	if (error->request_code >= 128 && (error->minor_code == 16 || error->minor_code == 17))
	{
		VsyncErrorSeen = true;
		return 0;
	}
	return BeforeVsync ? BeforeVsync(display, error) : 0;
}

} // end anonymous namespace

namespace platform
{

// A full-screen window opens at the screen's size, asked of the X server
// before the engine opens its own connection.
irr::core::dimension2d<irr::u32> desktopSize()
{
	typedef void* (*OpenDisplay)(const char* name);
	typedef int (*CloseDisplay)(void* display);
	typedef int (*DefaultScreen)(void* display);
	typedef int (*DisplaySide)(void* display, int screen);
	const OpenDisplay openDisplay = xlib<OpenDisplay>("XOpenDisplay");
	const CloseDisplay closeDisplay = xlib<CloseDisplay>("XCloseDisplay");
	const DefaultScreen defaultScreen = xlib<DefaultScreen>("XDefaultScreen");
	const DisplaySide width = xlib<DisplaySide>("XDisplayWidth");
	const DisplaySide height = xlib<DisplaySide>("XDisplayHeight");
	irr::core::dimension2d<irr::u32> size(0, 0);
	if (!openDisplay || !closeDisplay || !defaultScreen || !width || !height)
		return size;
	void* display = openDisplay(0);
	if (!display)
		return size;
	const int screen = defaultScreen(display);
	const int w = width(display, screen), h = height(display, screen);
	if (w > 0 && h > 0)
		size.set(static_cast<irr::u32>(w), static_cast<irr::u32>(h));
	closeDisplay(display);
	return size;
}

// The engine sizes a full-screen window to the screen but leaves it to the
// window manager, which frames it: _NET_WM_STATE_FULLSCREEN takes the frame off.
void askForFullScreen(const irr::video::SExposedVideoData& window)
{
	// XClientMessageEvent as Xlib.h lays it out, in an XEvent's room
	struct ClientMessage
	{
		int type;
		unsigned long serial;
		int send_event;
		void* display;
		XID window;
		XAtom message_type;
		int format;
		long data[5];
		long room[24]; // an XEvent is 24 longs; more does no harm
	};
	typedef int (*SendEvent)(void* display, XID window, int propagate, long mask, void* event);
	typedef XID (*DefaultRootWindow)(void* display);
	void* display = window.OpenGLLinux.X11Display;
	const InternAtom internAtom = xlib<InternAtom>("XInternAtom");
	const SendEvent sendEvent = xlib<SendEvent>("XSendEvent");
	const DefaultRootWindow rootWindow = xlib<DefaultRootWindow>("XDefaultRootWindow");
	const Flush flush = xlib<Flush>("XFlush");
	if (!display || !window.OpenGLLinux.X11Window || !internAtom || !sendEvent || !rootWindow || !flush)
		return;
	ClientMessage message = ClientMessage();
	message.type = 33; // ClientMessage
	message.send_event = 1;
	message.display = display;
	message.window = window.OpenGLLinux.X11Window;
	message.message_type = internAtom(display, "_NET_WM_STATE", 0);
	message.format = 32;
	message.data[0] = 1; // _NET_WM_STATE_ADD
	message.data[1] = static_cast<long>(internAtom(display, "_NET_WM_STATE_FULLSCREEN", 0));
	message.data[3] = 1; // from an application
	const long SubstructureNotifyAndRedirect = (1L << 19) | (1L << 20);
	sendEvent(display, rootWindow(display), 0, SubstructureNotifyAndRedirect, &message);
	flush(display);
}

void nameWindowForDesktop(const irr::video::SExposedVideoData& window)
{
	void* display = window.OpenGLLinux.X11Display;
	const XID id = window.OpenGLLinux.X11Window;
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
	LostMessage = programLine(displayLostMessage(display)); // written whole from the handler
	setHandler(displayLost);
}

// Xvfb's GLX answers the engine's swap interval request with
// GLXBadContextTag, which Xlib's default handler makes fatal before the
// window is even shown: the request is noted and the window opens without sync.
void guardVsyncRequest()
{
	const SetErrorHandler setHandler = xlib<SetErrorHandler>("XSetErrorHandler");
	if (setHandler)
		BeforeVsync = setHandler(vsyncError);
}

bool vsyncRefused(const irr::video::SExposedVideoData& window)
{
	typedef int (*Sync)(void* display, int discard);
	const Sync sync = xlib<Sync>("XSync");
	const SetErrorHandler setHandler = xlib<SetErrorHandler>("XSetErrorHandler");
	if (!setHandler)
		return false;
	if (sync && window.OpenGLLinux.X11Display)
		sync(window.OpenGLLinux.X11Display, 0); // every answer in, errors too
	setHandler(BeforeVsync);
	return VsyncErrorSeen;
}

// Another client may destroy the window (xdotool windowclose): the next
// request on it fails, which Xlib's default handler turns into its own text
// and exit 1 while drawing, and which nothing notices while unfocused.
void watchWindow(const irr::video::SExposedVideoData& window)
{
	const SetErrorHandler setHandler = xlib<SetErrorHandler>("XSetErrorHandler");
	if (!setHandler || !window.OpenGLLinux.X11Display || !window.OpenGLLinux.X11Window)
		return;
	WatchedDisplay = window.OpenGLLinux.X11Display;
	WatchedWindow = window.OpenGLLinux.X11Window;
	PreviousHandler = setHandler(windowError);
}

bool windowClosedByOther()
{
	static const GetWindowAttributes getAttributes = xlib<GetWindowAttributes>("XGetWindowAttributes");
	if (!WatchedDisplay || !getAttributes)
		return false;
	if (WindowErrorSeen)
		return true;
	// An unfocused viewer draws nothing, so nothing fails: ask the server,
	// which answers BadWindow for a window that is gone; five times a
	// second, so that the two round trips never weigh on a frame.
	static std::chrono::steady_clock::time_point lastAsked;
	const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
	if (now - lastAsked < std::chrono::milliseconds(200))
		return false;
	lastAsked = now;
	// room for XWindowAttributes, about 140 bytes on 64-bit systems
	alignas(16) unsigned char attributes[512];
	return getAttributes(WatchedDisplay, WatchedWindow, attributes) == 0 || WindowErrorSeen;
}

void* glFunction(const char* name)
{
	return dlsym(RTLD_DEFAULT, name);
}

// With the window gone, the libraries' own clean-up at exit would talk to
// it: the standard streams are flushed and the process ends there.
void endAtOnce(int status)
{
	std::fflush(stdout);
	std::fflush(stderr);
	_exit(status);
}

} // end namespace platform
