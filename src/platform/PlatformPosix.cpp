// The platform layer on POSIX systems (Linux, the BSDs).

#include "Platform.h"

#include "WindowFailure.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace platform
{

const char* const PathSeparators = "/"; // a backslash is part of a name here

int openForReading(const char* path)
{
	return ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int openForWriting(const char* path)
{
	return ::open(path, O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
}

int createExclusive(const char* path, int mode)
{
	return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
}

bool flushToDisk(int fd)
{
	return ::fsync(fd) == 0;
}

bool replaceFile(const char* from, const char* to)
{
	return ::rename(from, to) == 0; // replaces to in one step
}

std::string executablePath()
{
	char exe[PATH_MAX];
	const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe);
	if (n <= 0 || n >= static_cast<ssize_t>(sizeof exe))
		return "";
	return std::string(exe, static_cast<size_t>(n));
}

bool isReservedDeviceName(const std::string&)
{
	return false; // devices live under /dev, by path, not by name
}

void useBinaryStandardStreams()
{
	// a line feed is written as it is
}

int duplicateAboveStandard(int fd)
{
	return ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

const char* nullDevice()
{
	return "/dev/null";
}

void onInterrupt(void (*handler)(int reason))
{
	struct sigaction action = {};
	action.sa_handler = handler;
	sigemptyset(&action.sa_mask);
	for (const int signal : { SIGINT, SIGTERM, SIGHUP })
		sigaddset(&action.sa_mask, signal); // one handler at a time
	for (const int signal : { SIGINT, SIGTERM, SIGHUP })
		::sigaction(signal, &action, nullptr);
}

const char* glRenderer()
{
	// from the GL library the engine already loaded, so that the viewer
	// needs no GL headers or library of its own
	typedef const unsigned char* (*GetString)(unsigned int);
	const GetString getString = reinterpret_cast<GetString>(dlsym(RTLD_DEFAULT, "glGetString"));
	const unsigned int GL_RENDERER_NAME = 0x1F01; // GL_RENDERER
	return getString ? reinterpret_cast<const char*>(getString(GL_RENDERER_NAME)) : nullptr;
}

std::string windowFailureMessage()
{
	return ::windowFailureMessage(std::getenv("DISPLAY"));
}

} // end namespace platform
