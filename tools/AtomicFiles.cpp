#include "AtomicFiles.h"
#include "FileNames.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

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

const int CleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

void removePendingAndDie(int number)
{
	for (PendingSlot& slot : Pending)
		if (slot.State.load() == SlotLive)
			::unlink(slot.Name);
	// the handler was reset to the default on entry and the signal is not
	// blocked, so this ends the process the way the sender meant
	::raise(number);
}

// Holds the cleanup signals back while a temporary comes into being or goes
// away, so the table always names exactly the files on disk.
class SignalsHeld
{
public:
	SignalsHeld()
	{
		sigset_t set;
		sigemptyset(&set);
		for (int s : CleanupSignals)
			sigaddset(&set, s);
		::sigprocmask(SIG_BLOCK, &set, &Saved);
	}
	~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &Saved, nullptr); }
	SignalsHeld(const SignalsHeld&) = delete;
	SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
	sigset_t Saved;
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
	entry.Target = path;

	// Only a regular file can be replaced by a rename: a device, a pipe or a
	// dangling link would be swapped for a file. A link to a file is followed,
	// so the link stays and its target gets the content.
	struct stat st;
	if (::stat(path.c_str(), &st) == 0)
	{
		if (!S_ISREG(st.st_mode))
			return refuse(path, "not a regular file");
		char* real = ::realpath(path.c_str(), nullptr);
		if (!real)
			return refuse(path, std::strerror(errno));
		entry.Target = real;
		std::free(real);
		entry.Mode = st.st_mode & 07777; // a replaced file keeps its permissions
	}
	else
	{
		const int reason = errno;
		if (::lstat(path.c_str(), &st) == 0)
			return refuse(path, S_ISLNK(st.st_mode) ? "a link to nothing" : std::strerror(reason));
		if (reason != ENOENT)
			return refuse(path, std::strerror(reason));
		entry.Mode = 0666 & ~currentUmask(); // an ordinary new file, not mkstemps' private one
	}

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
	// Everything written reaches the disk and gets its mode before anything
	// is renamed, so a failure here leaves every destination as it was.
	for (Entry& entry : Entries)
	{
		const int fd = ::open(entry.Temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
		bool ok = fd >= 0 && ::fchmod(fd, entry.Mode) == 0 && ::fsync(fd) == 0;
		int reason = errno;
		if (fd >= 0 && ::close(fd) != 0 && ok)
		{
			ok = false;
			reason = errno;
		}
		if (!ok)
		{
			fail(entry.Path, std::strerror(reason));
			discardAll();
			return false;
		}
	}
	for (Entry& entry : Entries)
	{
		SignalsHeld held;
		if (::rename(entry.Temporary.c_str(), entry.Target.c_str()) != 0)
		{
			fail(entry.Path, std::strerror(errno));
			discardAll();
			return false;
		}
		Pending[entry.Slot].State.store(SlotFree);
		entry.Slot = -1;
	}
	Entries.clear();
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
	for (int s : CleanupSignals)
	{
		struct sigaction old;
		// a signal ignored by whoever started us (nohup) stays ignored
		if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
			continue;
		struct sigaction action;
		std::memset(&action, 0, sizeof action);
		action.sa_handler = removePendingAndDie;
		// one cleanup at a time; the signal itself stays deliverable so that
		// the handler's raise ends the process at once
		sigemptyset(&action.sa_mask);
		for (int other : CleanupSignals)
			if (other != s)
				sigaddset(&action.sa_mask, other);
		action.sa_flags = SA_RESETHAND | SA_NODEFER;
		::sigaction(s, &action, nullptr);
	}
}
