#include "AtomicFiles.h"
#include "FileNames.h"
#include "Platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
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

void removePendingAndDie(int number)
{
	// Every interruption is held back while this runs, so a second one
	// cannot end the cleanup half-way.
	for (PendingSlot& slot : Pending)
		if (slot.State.load() == SlotLive)
			platform::removeFile(slot.Name);
	platform::endByInterrupt(number);
}

// Holds every interruption back while a temporary comes into being or goes
// away, and across the renames of a commit: the table always names exactly
// the files on disk, and a set is renamed whole or not at all.
using SignalsHeld = platform::InterruptsHeld;

// A writer holds the locks on the folders of a set (platform::FolderLocks)
// only for a few renames; one held this long is someone else's, kept on
// purpose.
const int PatienceSeconds = 10;

// A file holdFile holds, let go at the end of its scope unless released.
class HeldFile
{
public:
	explicit HeldFile(long long held) : Held(held) {}
	~HeldFile() { platform::releaseFile(Held); }
	HeldFile(const HeldFile&) = delete;
	HeldFile& operator=(const HeldFile&) = delete;
	bool held() const { return Held != -1; }
	long long release()
	{
		const long long held = Held;
		Held = -1;
		return held;
	}

private:
	long long Held;
};

// The folder of path: "." for a bare name, and the root or a drive's root
// with its separator ("/", "C:\\").
std::string directoryOf(const std::string& path)
{
	const std::string::size_type slash = path.find_last_of(platform::PathSeparators);
	if (slash == std::string::npos)
		return ".";
	if (slash == 0 || path[slash - 1] == ':' || path[slash] == ':')
		return path.substr(0, slash + 1);
	return path.substr(0, slash);
}

// name in folder, with a separator between them unless folder ends in one
std::string inFolder(const std::string& folder, const std::string& name)
{
	if (folder.find_last_of(platform::PathSeparators) == folder.size() - 1)
		return folder + name;
	return folder + "/" + name;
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
	// so the link stays and its target gets the content. The file is held
	// until the commit, so that its identity cannot pass to another file
	// meanwhile: equal identities below are one file.
	HeldFile replaced(platform::holdFile(path, entry.Device, entry.Inode));
	struct stat st;
	if (replaced.held())
	{
		if (::stat(path.c_str(), &st) != 0)
			return refuse(path, std::strerror(errno));
		if (!S_ISREG(st.st_mode))
			return refuse(path, "not a regular file");
		entry.Target = platform::resolvedPath(path);
		if (entry.Target.empty())
			return refuse(path, std::strerror(errno));
		entry.Mode = st.st_mode & 07777; // a replaced file keeps its permissions
		entry.Replaces = true;
		entry.Owner = st.st_uid;
		entry.Group = st.st_gid;
	}
	else
	{
		const int reason = errno;
		if (platform::isDanglingLink(path))
			return refuse(path, "a link to nothing");
		if (reason != ENOENT)
			return refuse(path, std::strerror(reason));
		const std::string folder = platform::resolvedPath(directoryOf(path));
		if (folder.empty())
			return refuse(path, std::strerror(errno));
		entry.Target = inFolder(folder, fileNameOf(path));
		entry.Mode = platform::newFilePermissions(); // an ordinary new file, not a private temporary
	}
	// Two names of one set for the same file would have one overwrite the other.
	for (const Entry& other : Entries)
		if (other.Target == entry.Target || (entry.Replaces && other.Replaces
			&& other.Device == entry.Device && other.Inode == entry.Inode))
			return refuse(path, "the same file as " + other.Path);

	const std::string extension = extensionOf(entry.Target);
	entry.Temporary = inFolder(directoryOf(entry.Target), Prefix + std::string("XXXXXX") + extension);
	if (entry.Temporary.size() >= PATH_MAX)
		return refuse(path, std::strerror(ENAMETOOLONG));
	Entries.reserve(Entries.size() + 1); // nothing below may throw once the file exists

	SignalsHeld held;
	int slot = 0;
	while (slot < MaxPending && Pending[slot].State.load() != SlotFree)
		++slot;
	if (slot == MaxPending)
		return refuse(path, "too many files written at once");

	// private and writable while it is written; the final mode comes at commit
	const int fd = platform::createTemporary(entry.Temporary, static_cast<int>(extension.size()));
	if (fd < 0)
		return refuse(path, std::strerror(errno));
	::close(fd);
	std::memcpy(Pending[slot].Name, entry.Temporary.c_str(), entry.Temporary.size() + 1);
	Pending[slot].State.store(SlotLive);
	entry.Slot = slot;
	entry.Held = replaced.release();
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
	const int fd = platform::openToFlush(entry.Temporary.c_str());
	bool ok = fd >= 0;
	// The owner and group of the file replaced, where this process may give
	// them; before the mode, as a change of owner clears set-id bits.
	if (ok && entry.Replaces)
		ok = platform::giveOwnerAndGroup(fd, entry.Owner, entry.Group);
	ok = ok && platform::setPermissions(fd, entry.Mode) && platform::flushToDisk(fd);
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
	platform::FolderLocks locks;
	if (Entries.size() > 1)
	{
		std::vector<std::string> folders;
		for (const Entry& entry : Entries)
			folders.push_back(directoryOf(entry.Target));
		if (!locks.lock(folders, PatienceSeconds))
		{
			fail(Entries.front().Path, "another process has kept its folder locked for "
				+ std::to_string(PatienceSeconds) + " seconds");
			return false;
		}
	}
	// A destination that has become a folder since would stop the renames
	// half-way: found before the first, it leaves the set as it was.
	for (const Entry& entry : Entries)
	{
		struct stat st;
		if (::stat(entry.Target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
		{
			fail(entry.Path, "not a regular file");
			return false;
		}
	}
	// The files replaced are let go before they are: their identities have
	// done their work, and Windows renames nothing onto an open file.
	for (Entry& entry : Entries)
		release(entry);
	// One step for every signal: a set is renamed whole, or not at all when a
	// signal came before it.
	SignalsHeld held;
	for (Entry& entry : Entries)
	{
		if (!platform::replaceFile(entry.Temporary.c_str(), entry.Target.c_str()))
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

void AtomicFiles::release(Entry& entry)
{
	platform::releaseFile(entry.Held);
	entry.Held = -1;
}

void AtomicFiles::discard(Entry& entry)
{
	release(entry);
	if (entry.Slot < 0)
		return; // already renamed into place
	SignalsHeld held;
	platform::removeFile(entry.Temporary.c_str());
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
	platform::onInterrupt(removePendingAndDie);
}
