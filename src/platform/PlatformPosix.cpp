// The platform layer on Linux: POSIX calls, and Linux's own where POSIX has
// none (/proc/self/exe, O_PATH, SIGPOLL and SIGSTKFLT).

#include "platform/Platform.h"

#include "platform/WindowFailure.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

namespace platform
{

const char* const PathSeparators = "/"; // a backslash is part of a name here

// hidden from a plain ls; six X's, as mkstemps takes
const char* const TemporaryPattern = ".selvarinth-world-XXXXXX";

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

// The lock file a writer of a set takes in each of its folders. Only a
// process that may create files there makes it, owner-only, and only its
// owner's own is trusted: no reader of the folder, and no other user, can
// hold a writer up.
const char* const LockName = ".selvarinth-world.lock";

// The lock files this process holds, by absolute name, in a table of fixed
// size that endByInterrupt can walk: an interrupted writer leaves none.
const int MaxLocks = 16;
struct HeldLock
{
	volatile sig_atomic_t Live;
	char Name[PATH_MAX];
};
HeldLock HeldLocks[MaxLocks];

// Whether patienceSeconds have passed since start on the monotonic clock, to
// the nanosecond: whole seconds alone would give up as much as one early.
bool waitedPast(const struct timespec& start, int patienceSeconds)
{
	struct timespec now;
	::clock_gettime(CLOCK_MONOTONIC, &now);
	const long long waited = (static_cast<long long>(now.tv_sec) - start.tv_sec) * 1000000000LL
		+ (now.tv_nsec - start.tv_nsec);
	return waited >= patienceSeconds * 1000000000LL;
}

// The lock file in the folder open on dir, locked (an open-file-description
// lock, which needs the file open for writing): its descriptor, -1 when the
// folder cannot be locked (no file can be made there, the one there is
// another user's, or its file system has no locks), or -2 when another writer
// held it for patienceSeconds.
int lockFolder(int dir, int patienceSeconds)
{
	struct timespec start;
	::clock_gettime(CLOCK_MONOTONIC, &start);
	long pause = 100000; // ns, doubled up to 50 ms
	for (;;)
	{
		const int fd = ::openat(dir, LockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
		struct stat st;
		if (fd < 0)
			return -1;
		if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
		{
			::close(fd);
			return -1;
		}
		struct flock lock = {};
		lock.l_type = F_WRLCK;
		lock.l_whence = SEEK_SET;
		while (::fcntl(fd, F_OFD_SETLK, &lock) != 0)
		{
			if (errno != EAGAIN && errno != EACCES && errno != EINTR)
			{
				::close(fd);
				return -1; // no locks here
			}
			if (waitedPast(start, patienceSeconds))
			{
				::close(fd);
				return -2;
			}
			const struct timespec wait = {0, pause};
			::nanosleep(&wait, nullptr);
			pause = std::min(pause * 2, 50000000L);
		}
		// the holder before us removes the file as it lets go: locked, the
		// name must still lead to this very file, or the lock is on nothing
		struct stat named;
		if (::fstatat(dir, LockName, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev
			&& named.st_ino == st.st_ino)
			return fd;
		::close(fd);
	}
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

bool seekFile(int fd, long long offset)
{
	return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(-1);
}

bool closeFile(int fd)
{
	return ::close(fd) == 0;
}

bool standardErrorIsTerminal()
{
	return ::isatty(STDERR_FILENO) == 1;
}

bool standardOutputIsTerminal()
{
	return ::isatty(STDOUT_FILENO) == 1;
}

bool standardOutputIsClosed()
{
	return ::fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF;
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

bool moveToNew(const char* from, const char* to)
{
	if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
		return true;
	if (errno != EINVAL && errno != ENOSYS)
		return false;
	// a file system without the flag: a link is made only where no entry is
	if (::link(from, to) != 0)
		return false;
	::unlink(from);
	return true;
}

bool exchangeFiles(const char* a, const char* b)
{
	if (::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) == 0)
		return true;
	if (errno == EINVAL || errno == ENOSYS)
		errno = ENOTSUP; // a kernel or file system without the exchange
	return false;
}

bool mayReplace(const std::string& path)
{
	struct stat st, folder;
	const std::string::size_type slash = path.find_last_of('/');
	const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
	if (::lstat(path.c_str(), &st) != 0)
		return errno == ENOENT; // nothing there to stand in the way
	if (::stat(parent.c_str(), &folder) != 0)
		return false;
	// a sticky folder lets only the file's owner, the folder's and root
	// rename over a file
	const uid_t me = ::geteuid();
	if ((folder.st_mode & S_ISVTX) && me != 0 && st.st_uid != me && folder.st_uid != me)
	{
		errno = EPERM;
		return false;
	}
	// a mount point cannot be renamed over, whether a file system or a file
	// bound there from the same one
	struct statx mount;
	const bool mountRoot = ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &mount) == 0
		&& (mount.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
		&& (mount.stx_attributes & STATX_ATTR_MOUNT_ROOT);
	if (st.st_dev != folder.st_dev || mountRoot)
	{
		errno = EBUSY;
		return false;
	}
	return true;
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

std::string fileNameRefusal(const std::string&)
{
	return ""; // any bytes but '/' and NUL
}

void openClosedStandardStreams()
{
	// In order, so that each open takes the number it stands in for. The
	// null device is opened the other way round (read-only for output, and
	// the other way for input), so that using the stream still fails with
	// EBADF, as on the closed descriptor: nothing written is lost in silence.
	for (int fd = 0; fd <= 2; ++fd)
	{
		if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
			continue;
		int held = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
		if (held < 0)
			held = ::open("/", O_PATH); // no /dev: this holds the number, and takes no reads or writes
		if (held >= 0 && held != fd)
		{
			::dup2(held, fd);
			::close(held);
		}
	}
}

void useBinaryStandardStreams()
{
	// a line feed is written as it is
}

void surviveClosedPipes()
{
	::signal(SIGPIPE, SIG_IGN);
}

void returnFreedMemory()
{
#ifdef __GLIBC__
	::malloc_trim(0); // every arena, the worker threads' too
#endif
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

void stopOnInterrupt(void (*handler)(int signal))
{
	for (const int s : {SIGINT, SIGTERM})
		if (std::signal(s, handler) == SIG_IGN)
			std::signal(s, SIG_IGN);
}

void endByInterrupt(int reason)
{
	for (const HeldLock& lock : HeldLocks)
		if (lock.Live)
			::unlink(lock.Name);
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

int createUnnamed(const std::string& folder)
{
	const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
	if (fd < 0)
	{
		if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
			errno = ENOTSUP; // a kernel or file system without unnamed files
		return -1;
	}
	if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) // as createTemporary's, whatever the umask
	{
		const int reason = errno;
		::close(fd);
		errno = reason;
		return -1;
	}
	return fd;
}

bool nameUnnamed(int fd, std::string& name, int suffixLength)
{
	const size_t x = name.size() - static_cast<size_t>(suffixLength) - 6;
	if (suffixLength < 0 || name.size() < static_cast<size_t>(suffixLength) + 6
		|| name.compare(x, 6, "XXXXXX") != 0)
	{
		errno = EINVAL;
		return false;
	}
	// the descriptor's own link: linkat from it needs no privilege, unlike
	// AT_EMPTY_PATH
	char self[32];
	std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
	static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
	unsigned long long state = 0;
	for (int attempt = 0; attempt < 100; ++attempt)
	{
		if (attempt == 0 || state == 0)
		{
			struct timespec now;
			::clock_gettime(CLOCK_REALTIME, &now);
			state ^= static_cast<unsigned long long>(now.tv_nsec) << 20 ^ static_cast<unsigned long long>(::getpid());
		}
		for (int k = 0; k < 6; ++k)
		{
			state = state * 6364136223846793005ull + 1442695040888963407ull;
			name[x + k] = Letters[(state >> 33) % 62];
		}
		if (::linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
			return true;
		if (errno != EEXIST)
			return false;
	}
	return false;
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

namespace
{

const char* const AccessList = "system.posix_acl_access";

// The permissions an access list in the kernel's xattr form grants the
// owning group, through its mask: never more than the group bits may show.
// -1 when the list cannot be read.
int groupOfAccessList(const std::vector<char>& list)
{
	const size_t header = 4, entry = 8;
	if (list.size() < header || (list.size() - header) % entry)
		return -1;
	int group = -1, mask = 7;
	for (size_t at = header; at < list.size(); at += entry)
	{
		const unsigned char* e = reinterpret_cast<const unsigned char*>(&list[at]);
		const unsigned tag = e[0] | e[1] << 8, permissions = (e[2] | e[3] << 8) & 7;
		if (tag == 0x04) // ACL_GROUP_OBJ
			group = static_cast<int>(permissions);
		else if (tag == 0x10) // ACL_MASK
			mask = static_cast<int>(permissions);
	}
	return group < 0 ? -1 : group & mask;
}

// The attribute name of path, or false when it has none (or the system no
// attributes) and with errno set on a real failure.
bool readAttribute(const std::string& path, const char* name, std::vector<char>& value)
{
	for (;;)
	{
		const ssize_t n = ::lgetxattr(path.c_str(), name, nullptr, 0);
		if (n < 0)
			return false;
		value.resize(static_cast<size_t>(n));
		const ssize_t got = ::lgetxattr(path.c_str(), name, value.data(), value.size());
		if (got >= 0)
		{
			value.resize(static_cast<size_t>(got));
			return true;
		}
		if (errno != ERANGE) // grown in between: asked again
			return false;
	}
}

} // end anonymous namespace

bool copyAttributes(const std::string& from, int to)
{
	std::vector<char> names;
	for (;;)
	{
		const ssize_t n = ::llistxattr(from.c_str(), nullptr, 0);
		if (n < 0)
			return errno == ENOTSUP || errno == ENOENT; // none here
		names.resize(static_cast<size_t>(n));
		const ssize_t got = ::llistxattr(from.c_str(), names.data(), names.size());
		if (got >= 0)
		{
			names.resize(static_cast<size_t>(got));
			break;
		}
		if (errno != ERANGE)
			return false;
	}
	std::vector<char> value;
	for (size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1)
	{
		const char* name = &names[at];
		const bool list = std::strcmp(name, AccessList) == 0;
		// the user's own attributes and the access list; the system's and
		// the security modules' belong to the file, not to its content
		if (!list && std::strncmp(name, "user.", 5) != 0)
			continue;
		if (!readAttribute(from, name, value))
			continue; // gone since it was listed
		if (::fsetxattr(to, name, value.data(), value.size(), 0) == 0)
			continue;
		if (!list)
			continue; // a user attribute the new file cannot take: kept nowhere, widens nothing
		// the list does not carry over: its mask, in the group bits, must
		// not become the owning group's permissions
		struct stat st;
		const int group = groupOfAccessList(value);
		if (::fstat(to, &st) != 0
			|| ::fchmod(to, (st.st_mode & 07707) | static_cast<mode_t>(group < 0 ? 0 : group) << 3) != 0)
			return false;
	}
	return true;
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

bool isSymbolicLink(const std::string& path)
{
	struct stat st;
	return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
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
	InterruptsHeld held; // the table and the files agree at every signal
	for (const Lock& lock : Held)
	{
		HeldLocks[lock.Slot].Live = 0;
		::unlink(HeldLocks[lock.Slot].Name); // before the close: still ours
		::close(static_cast<int>(lock.Fd));
	}
}

bool FolderLocks::lock(const std::vector<std::string>& folders, int patienceSeconds)
{
	// In the order of device and inode, each folder once: a second lock on it
	// through another descriptor would wait on the first.
	std::vector<std::pair<std::pair<dev_t, ino_t>, std::string>> found;
	for (const std::string& folder : folders)
	{
		struct stat st;
		if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
			found.push_back({{st.st_dev, st.st_ino}, folder});
	}
	std::sort(found.begin(), found.end());
	found.erase(std::unique(found.begin(), found.end(),
		[](const auto& a, const auto& b) { return a.first == b.first; }), found.end());
	for (const auto& folder : found)
	{
		const std::string name = folder.second + (folder.second.back() == '/' ? "" : "/") + LockName;
		const int dir = ::open(folder.second.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (dir < 0 || name.size() >= PATH_MAX)
		{
			if (dir >= 0)
				::close(dir);
			continue; // passed by unlocked
		}
		const int fd = lockFolder(dir, patienceSeconds);
		::close(dir);
		if (fd == -2)
			return false;
		if (fd < 0)
			continue;
		InterruptsHeld held;
		int slot = 0;
		while (slot < MaxLocks && HeldLocks[slot].Live)
			++slot;
		if (slot == MaxLocks)
		{
			::close(fd); // more folders than any set has: passed by
			continue;
		}
		std::memcpy(HeldLocks[slot].Name, name.c_str(), name.size() + 1);
		HeldLocks[slot].Live = 1;
		Held.push_back({fd, slot});
	}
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
	return ::displayFailureMessage(std::getenv("DISPLAY"));
}

} // end namespace platform
