#include "AtomicFiles.h"
#include "FileNames.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{

const char* const Prefix = ".selvarinth-world-";

// The names of the temporaries not yet renamed or removed, in a table of fixed
// size that a signal handler can walk without allocating or locking.
const int MaxPending = 32;
const int SlotFree = 0, SlotLive = 1;

struct PendingSlot
{
	std::atomic<int> State;
	char Name[PATH_MAX];
};

PendingSlot Pending[MaxPending];

static_assert(ATOMIC_INT_LOCK_FREE == 2, "the signal handler reads the table without locks");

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

void removePendingAndDie(int number)
{
	// Every signal is held back while this runs (the handler's mask), so a
	// second one cannot end the cleanup half-way.
	for (PendingSlot& slot : Pending)
		if (slot.State.load() == SlotLive)
			::unlink(slot.Name);
	struct sigaction action = {};
	action.sa_handler = SIG_DFL;
	::sigaction(number, &action, nullptr);
	// pending while blocked; let through alone, it ends the process the way
	// the sender meant, with the signal in the exit status
	::raise(number);
	sigset_t only;
	sigemptyset(&only);
	sigaddset(&only, number);
	::sigprocmask(SIG_UNBLOCK, &only, nullptr);
	::_exit(128 + number); // not reached
}

// Holds every signal back while a temporary comes into being or goes away,
// and across the renames of a commit: the table always names exactly the
// files on disk, and a set is renamed whole or not at all.
class SignalsHeld
{
public:
	SignalsHeld()
	{
		sigset_t all;
		sigfillset(&all);
		::sigprocmask(SIG_BLOCK, &all, &Saved);
	}
	~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &Saved, nullptr); }
	SignalsHeld(const SignalsHeld&) = delete;
	SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
	sigset_t Saved;
};

// An advisory lock (flock) on every folder that a set is renamed into, held
// from the first rename to the last, so that writers of the same set take
// turns and never leave one's file beside another's. The folder is the one
// object that stays the same across the renames and that every name of a
// file in it, through links or another path, leads to; locking it leaves no
// lock file behind. A folder that cannot be opened or a file system without
// locks is passed by: there the set is renamed as before, unlocked.
class FolderLocks
{
public:
	// A writer holds a lock only for a few renames; one held this long is
	// someone else's, kept on purpose.
	static const int PatienceSeconds = 10;

	~FolderLocks()
	{
		for (int fd : Fds)
			::close(fd);
	}

	// Locks each folder of paths once, in the order of device and inode, so
	// that two writers cannot each wait on the other. False when one stays
	// locked by another process past the patience.
	bool lock(const std::vector<std::string>& folders)
	{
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
			// a second lock on the same folder through another descriptor would wait on the first
			if (i > 0 && found[i].first == found[i - 1].first)
				::close(found[i].second);
			else
				Fds.push_back(found[i].second);
		}
		for (int fd : Fds)
			if (!lockOne(fd))
				return false;
		return true;
	}

private:
	static bool lockOne(int fd)
	{
		struct timespec start, now;
		::clock_gettime(CLOCK_MONOTONIC, &start);
		long pause = 100000; // ns, doubled up to 50 ms
		while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
		{
			if (errno != EWOULDBLOCK && errno != EINTR)
				return true; // no locks here
			::clock_gettime(CLOCK_MONOTONIC, &now);
			if (now.tv_sec - start.tv_sec >= PatienceSeconds)
				return false;
			const struct timespec wait = {0, pause};
			::nanosleep(&wait, nullptr);
			pause = std::min(pause * 2, 50000000L);
		}
		return true;
	}

	std::vector<int> Fds;
};

std::string directoryOf(const std::string& path)
{
	const std::string::size_type slash = path.rfind('/');
	if (slash == std::string::npos)
		return ".";
	if (slash == 0)
		return "/";
	return path.substr(0, slash);
}

// path with every link resolved, "" with errno set when that fails
std::string resolved(const std::string& path)
{
	char* real = ::realpath(path.c_str(), nullptr);
	if (!real)
		return "";
	std::string result = real;
	std::free(real);
	return result;
}

mode_t currentUmask()
{
	const mode_t mask = ::umask(0);
	::umask(mask);
	return mask;
}

} // end anonymous namespace

AtomicFiles::AtomicFiles() = default;

AtomicFiles::~AtomicFiles()
{
	discardAll();
}

std::string AtomicFiles::create(const std::string& path)
{
	Error.clear();
	Entry entry;
	entry.Path = path;

	// Only a regular file can be replaced by a rename: a device, a pipe or a
	// dangling link would be swapped for a file. A link to a file is followed,
	// so the link stays and its target gets the content.
	struct stat st;
	if (::stat(path.c_str(), &st) == 0)
	{
		if (!S_ISREG(st.st_mode))
			return refuse(path, "not a regular file");
		entry.Target = resolved(path);
		if (entry.Target.empty())
			return refuse(path, std::strerror(errno));
		entry.Mode = st.st_mode & 07777; // a replaced file keeps its permissions
		entry.Replaces = true;
		entry.Owner = st.st_uid;
		entry.Group = st.st_gid;
		entry.Device = st.st_dev;
		entry.Inode = st.st_ino;
	}
	else
	{
		const int reason = errno;
		if (::lstat(path.c_str(), &st) == 0)
			return refuse(path, S_ISLNK(st.st_mode) ? "a link to nothing" : std::strerror(reason));
		if (reason != ENOENT)
			return refuse(path, std::strerror(reason));
		const std::string folder = resolved(directoryOf(path));
		if (folder.empty())
			return refuse(path, std::strerror(errno));
		entry.Target = (folder == "/" ? "" : folder) + "/" + fileNameOf(path);
		entry.Mode = 0666 & ~currentUmask(); // an ordinary new file, not mkstemps' private one
	}
	// Two names of one set for the same file would have one overwrite the other.
	for (const Entry& other : Entries)
		if (other.Target == entry.Target || (entry.Replaces && other.Replaces
			&& other.Device == entry.Device && other.Inode == entry.Inode))
			return refuse(path, "the same file as " + other.Path);

	const std::string extension = extensionOf(entry.Target);
	entry.Temporary = directoryOf(entry.Target) + "/" + Prefix + "XXXXXX" + extension;
	if (entry.Temporary.size() >= PATH_MAX)
		return refuse(path, std::strerror(ENAMETOOLONG));
	Entries.reserve(Entries.size() + 1); // nothing below may throw once the file exists

	SignalsHeld held;
	int slot = 0;
	while (slot < MaxPending && Pending[slot].State.load() != SlotFree)
		++slot;
	if (slot == MaxPending)
		return refuse(path, "too many files written at once");

	const int fd = ::mkstemps(&entry.Temporary[0], static_cast<int>(extension.size()));
	if (fd < 0)
		return refuse(path, std::strerror(errno));
	// Private and writable while it is written, even under umask 0222 (which
	// mkstemps' 0600 obeys); the final mode comes at commit.
	const bool writable = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
	const int reason = errno;
	::close(fd);
	if (!writable)
	{
		::unlink(entry.Temporary.c_str());
		return refuse(path, std::strerror(reason));
	}
	std::memcpy(Pending[slot].Name, entry.Temporary.c_str(), entry.Temporary.size() + 1);
	Pending[slot].State.store(SlotLive);
	entry.Slot = slot;
	Entries.push_back(std::move(entry));
	return Entries.back().Temporary;
}

bool AtomicFiles::commit()
{
	Error.clear();
	// Everything written reaches the disk and gets its owner and mode before
	// anything is renamed, so a failure here leaves every destination as it was.
	for (Entry& entry : Entries)
		if (!finish(entry))
		{
			discardAll();
			return false;
		}
	if (!renameAll())
	{
		discardAll();
		return false;
	}
	Entries.clear();
	return true;
}

bool AtomicFiles::finish(Entry& entry)
{
	const int fd = ::open(entry.Temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
	bool ok = fd >= 0;
	// The owner and group of the file replaced, where this process may give
	// them (root, or a group of the user's own); elsewhere the writer's, as
	// for any file it makes. Before the mode: a change of owner clears set-id bits.
	if (ok && entry.Replaces && ::fchown(fd, entry.Owner, entry.Group) != 0)
	{
		ok = errno == EPERM || errno == EINVAL; // not ours to give, or not known in this namespace
		if (ok && ::fchown(fd, static_cast<uid_t>(-1), entry.Group) != 0)
			ok = errno == EPERM || errno == EINVAL;
	}
	ok = ok && ::fchmod(fd, entry.Mode) == 0 && ::fsync(fd) == 0;
	int reason = errno;
	if (fd >= 0 && ::close(fd) != 0 && ok)
	{
		ok = false;
		reason = errno;
	}
	if (!ok)
		fail(entry.Path, std::strerror(reason));
	return ok;
}

bool AtomicFiles::renameAll()
{
	FolderLocks locks;
	if (Entries.size() > 1)
	{
		std::vector<std::string> folders;
		for (const Entry& entry : Entries)
			folders.push_back(directoryOf(entry.Target));
		if (!locks.lock(folders))
		{
			fail(Entries.front().Path, "another process has kept its folder locked for "
				+ std::to_string(FolderLocks::PatienceSeconds) + " seconds");
			return false;
		}
	}
	// One step for every signal: a set is renamed whole, or not at all when a
	// signal came before it.
	SignalsHeld held;
	for (Entry& entry : Entries)
	{
		if (::rename(entry.Temporary.c_str(), entry.Target.c_str()) != 0)
		{
			fail(entry.Path, std::strerror(errno));
			return false;
		}
		Pending[entry.Slot].State.store(SlotFree);
		entry.Slot = -1;
	}
	return true;
}

const std::string& AtomicFiles::error() const
{
	return Error;
}

void AtomicFiles::fail(const std::string& path, const std::string& reason)
{
	Error = "cannot write " + path + ": " + reason;
}

std::string AtomicFiles::refuse(const std::string& path, const std::string& reason)
{
	fail(path, reason);
	return "";
}

void AtomicFiles::discard(Entry& entry)
{
	if (entry.Slot < 0)
		return; // already renamed into place
	SignalsHeld held;
	::unlink(entry.Temporary.c_str());
	Pending[entry.Slot].State.store(SlotFree);
	entry.Slot = -1;
}

void AtomicFiles::discardAll()
{
	for (Entry& entry : Entries)
		discard(entry);
	Entries.clear();
}

void removeTemporariesOnSignal()
{
	// Past a file-size limit the write fails with EFBIG and its message, and
	// the temporaries go as after any failed write.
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
		action.sa_handler = removePendingAndDie;
		sigfillset(&action.sa_mask); // one cleanup, uncut
		::sigaction(s, &action, nullptr);
	}
}
