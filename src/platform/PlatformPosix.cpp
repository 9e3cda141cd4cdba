// The platform layer on Linux: POSIX calls, and Linux's own where POSIX has
// none (/proc/self/exe, O_PATH, SIGPOLL and SIGSTKFLT).

#include "Platform.h"

#include "WindowFailure.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform
{

const char* const PathSeparators = "/"; // a backslash is part of a name here

namespace
{

// The signals whose default action ends the process and which come from
// outside: a kill, a terminal, a timer, a closed pipe, a CPU limit. The faults
// of a crash (SEGV, BUS, ILL, FPE, ABRT, TRAP, SYS) keep their default, so a
// core shows the process as the fault left it.
const int EndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
	SIGVTALRM, SIGPROF, SIGPIPE, SIGXCPU, SIGPOLL,
#ifdef SIGPWR
	SIGPWR,
#endif
#ifdef SIGSTKFLT
	SIGSTKFLT,
#endif
};

// An advisory lock (flock) on a folder, waiting up to patience seconds.
bool lockFolder(int fd, int patienceSeconds)
{
	struct timespec start, now;
	::clock_gettime(CLOCK_MONOTONIC, &start);
	long pause = 100000; // ns, doubled up to 50 ms
	while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
	{
		if (errno != EWOULDBLOCK && errno != EINTR)
			return true; // no locks here
		::clock_gettime(CLOCK_MONOTONIC, &now);
		if (now.tv_sec - start.tv_sec >= patienceSeconds)
			return false;
		const struct timespec wait = {0, pause};
		::nanosleep(&wait, nullptr);
		pause = std::min(pause * 2, 50000000L);
	}
	return true;
}

} // end anonymous namespace

int openForReading(const char* path)
{
	return ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int openForWriting(const char* path)
{
	return ::open(path, O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
}

namespace
{

void describe(const struct stat& st, FileStatus& status)
{
	status.Regular = S_ISREG(st.st_mode);
	status.Folder = S_ISDIR(st.st_mode);
	status.Size = static_cast<unsigned long long>(st.st_size);
	status.Mode = st.st_mode & 07777;
	status.Owner = st.st_uid;
	status.Group = st.st_gid;
}

// A copy of descriptor fd numbered above 2 and not inherited by children:
// with one of the standard three closed, a plain dup would become it.
int duplicateAboveStandard(int fd)
{
	return ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

} // end anonymous namespace

bool statusOf(const std::string& path, FileStatus& status)
{
	struct stat st;
	if (::stat(path.c_str(), &st) != 0)
		return false;
	describe(st, status);
	return true;
}

bool statusOf(int fd, FileStatus& status)
{
	struct stat st;
	if (::fstat(fd, &st) != 0)
		return false;
	describe(st, status);
	return true;
}

bool exists(const std::string& path)
{
	struct stat st;
	return ::stat(path.c_str(), &st) == 0;
}

long long readFully(int fd, void* buffer, size_t size)
{
	unsigned char* p = static_cast<unsigned char*>(buffer);
	size_t got = 0;
	while (got < size)
	{
		const ssize_t n = ::read(fd, p + got, size - got);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			return -1;
		if (n == 0)
			break;
		got += static_cast<size_t>(n);
	}
	return static_cast<long long>(got);
}

bool writeFully(int fd, const void* bytes, size_t size)
{
	const unsigned char* p = static_cast<const unsigned char*>(bytes);
	while (size > 0)
	{
		// a gigabyte at most: some systems take no more in one write
		const ssize_t n = ::write(fd, p, std::min<size_t>(size, 1u << 30));
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
		{
			if (n == 0)
				errno = EIO;
			return false;
		}
		p += n;
		size -= static_cast<size_t>(n);
	}
	return true;
}

bool closeFile(int fd)
{
	return ::close(fd) == 0;
}

bool standardOutputIsTerminal()
{
	return ::isatty(STDOUT_FILENO) == 1;
}

StandardOutputAside::StandardOutputAside(bool quiet)
{
	std::fflush(stdout);
	Saved = duplicateAboveStandard(STDOUT_FILENO);
	if (Saved < 0)
	{
		Ok = errno == EBADF; // a closed standard output has nothing to keep clean
		return;
	}
	if (quiet || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
	{
		// asked for silence, or no standard error to send it to: dropped instead
		const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
		if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0)
			Ok = false;
		if (null >= 0)
			::close(null);
	}
}

StandardOutputAside::~StandardOutputAside()
{
	std::fflush(stdout);
	std::clearerr(stdout); // what was printed meanwhile is not the program's to report
	if (Saved >= 0)
	{
		::dup2(Saved, STDOUT_FILENO);
		::close(Saved);
	}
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

void surviveClosedPipes()
{
	::signal(SIGPIPE, SIG_IGN);
}

void onInterrupt(void (*handler)(int reason))
{
	::signal(SIGXFSZ, SIG_IGN);

	std::vector<int> signals(std::begin(EndingSignals), std::end(EndingSignals));
	for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
		signals.push_back(s);
	for (int s : signals)
	{
		struct sigaction old;
		// a signal ignored by whoever started us (nohup, a background job) stays ignored
		if (::sigaction(s, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
			continue;
		struct sigaction action = {};
		action.sa_handler = handler;
		sigfillset(&action.sa_mask); // one cleanup, uncut
		::sigaction(s, &action, nullptr);
	}
}

void endByInterrupt(int reason)
{
	struct sigaction action = {};
	action.sa_handler = SIG_DFL;
	::sigaction(reason, &action, nullptr);
	// pending while blocked; let through alone, it ends the process the way
	// the sender meant, with the signal in the exit status
	::raise(reason);
	sigset_t only;
	sigemptyset(&only);
	sigaddset(&only, reason);
	::sigprocmask(SIG_UNBLOCK, &only, nullptr);
	::_exit(128 + reason); // not reached
}

InterruptsHeld::InterruptsHeld()
{
	sigset_t all;
	sigfillset(&all);
	::sigprocmask(SIG_BLOCK, &all, &Saved);
}

InterruptsHeld::~InterruptsHeld()
{
	::sigprocmask(SIG_SETMASK, &Saved, nullptr);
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

bool giveOwnerAndGroup(int fd, unsigned long long owner, unsigned long long group)
{
	// Before the mode: a change of owner clears set-id bits.
	if (::fchown(fd, static_cast<uid_t>(owner), static_cast<gid_t>(group)) == 0)
		return true;
	if (errno != EPERM && errno != EINVAL) // not ours to give, or not known in this namespace
		return false;
	if (::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(group)) == 0)
		return true;
	return errno == EPERM || errno == EINVAL;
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

long long holdFile(const std::string& path, unsigned long long& device, unsigned long long& index)
{
	// O_PATH opens nothing for reading: no FIFO waits, no device wakes
	const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
	struct stat st;
	if (fd < 0)
		return -1;
	if (::fstat(fd, &st) != 0)
	{
		const int reason = errno;
		::close(fd);
		errno = reason;
		return -1;
	}
	device = st.st_dev;
	index = st.st_ino;
	return fd;
}

void releaseFile(long long held)
{
	if (held >= 0)
		::close(static_cast<int>(held));
}

bool isDanglingLink(const std::string& path)
{
	struct stat st;
	return !exists(path) && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

void removeFile(const char* path)
{
	::unlink(path);
}

FolderLocks::~FolderLocks()
{
	for (const long long fd : Held)
		::close(static_cast<int>(fd));
}

bool FolderLocks::lock(const std::vector<std::string>& folders, int patienceSeconds)
{
	// The folder is the one object that stays the same across the renames and
	// that every name of a file in it leads to; locking it leaves no lock file.
	// In the order of device and inode, each folder once: a second lock on it
	// through another descriptor would wait on the first.
	std::vector<std::pair<std::pair<dev_t, ino_t>, int>> found;
	for (const std::string& folder : folders)
	{
		const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		struct stat st;
		if (fd < 0)
			continue;
		if (::fstat(fd, &st) != 0)
		{
			::close(fd);
			continue;
		}
		found.push_back({{st.st_dev, st.st_ino}, fd});
	}
	std::sort(found.begin(), found.end());
	for (size_t i = 0; i < found.size(); ++i)
	{
		if (i > 0 && found[i].first == found[i - 1].first)
			::close(found[i].second);
		else
			Held.push_back(found[i].second);
	}
	for (const long long fd : Held)
		if (!lockFolder(static_cast<int>(fd), patienceSeconds))
			return false;
	return true;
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
