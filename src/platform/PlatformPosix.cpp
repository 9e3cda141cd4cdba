// The platform layer on POSIX systems (Linux, the BSDs).

#include "Platform.h"

#include "WindowFailure.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform
{

const char* const PathSeparators = "/"; // a backslash is part of a name here

namespace
{
const int InterruptSignals[] = { SIGINT, SIGTERM, SIGHUP };
} // end anonymous namespace

int openForReading(const char* path)
{
	return ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int openForWriting(const char* path)
{
	return ::open(path, O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
}

int openToFlush(const char* path)
{
	return ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW); // fsync needs no more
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
	for (const int signal : InterruptSignals)
	{
		struct sigaction old;
		// a signal ignored by whoever started us (nohup) stays ignored
		if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
			continue;
		struct sigaction action;
		std::memset(&action, 0, sizeof action);
		action.sa_handler = handler;
		// one handler at a time; the signal itself stays deliverable so that
		// raising it again ends the process at once
		sigemptyset(&action.sa_mask);
		for (const int other : InterruptSignals)
			if (other != signal)
				sigaddset(&action.sa_mask, other);
		action.sa_flags = SA_RESETHAND | SA_NODEFER;
		::sigaction(signal, &action, nullptr);
	}
}

void endByInterrupt(int reason)
{
	// the handler was reset to the default on entry and the signal is not
	// blocked, so this ends the process the way the sender meant
	::raise(reason);
	::_exit(128 + reason);
}

static_assert(sizeof(sigset_t) <= 128, "InterruptsHeld keeps a sigset_t");

InterruptsHeld::InterruptsHeld()
{
	sigset_t set;
	sigemptyset(&set);
	for (const int signal : InterruptSignals)
		sigaddset(&set, signal);
	::sigprocmask(SIG_BLOCK, &set, reinterpret_cast<sigset_t*>(Saved));
}

InterruptsHeld::~InterruptsHeld()
{
	::sigprocmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(Saved), nullptr);
}

int createTemporary(std::string& name, int suffixLength)
{
	const int fd = ::mkstemps(&name[0], suffixLength);
	// private and writable while it is written, even under umask 0222 (which
	// mkstemps' 0600 obeys)
	if (fd >= 0 && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
	{
		const int reason = errno;
		::close(fd);
		::unlink(name.c_str());
		errno = reason;
		return -1;
	}
	return fd;
}

bool setPermissions(int fd, unsigned mode)
{
	return ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
}

unsigned newFilePermissions()
{
	const mode_t mask = ::umask(0);
	::umask(mask);
	return 0666 & ~mask;
}

std::string resolvedPath(const std::string& path)
{
	char* real = ::realpath(path.c_str(), nullptr);
	if (!real)
		return "";
	const std::string resolved = real;
	std::free(real);
	return resolved;
}

bool isDanglingLink(const std::string& path)
{
	struct stat st;
	return ::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

void removeFile(const char* path)
{
	::unlink(path);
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
