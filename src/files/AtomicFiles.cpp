#include "files/AtomicFiles.h"
#include "files/FileNames.h"
#include "platform/Platform.h"

#include <atomic>
#include <cerrno>
#include <cstring>

namespace
{

// The names of the temporaries not yet renamed or removed, in a table that a
// signal handler can walk without allocating or locking: chunks of slots,
// each made whole before it is published and kept to the end, so that a set
// of any size the tool writes (a 16 x 16 splat map is 513 files) fits.
const int SlotsPerChunk = 32;
const int MaxChunks = 128;
const int SlotFree = 0, SlotLive = 1;

struct PendingSlot
{
	std::atomic<int> State{SlotFree};
	char Name[platform::MaxPathLength];
};

struct PendingChunk
{
	PendingSlot Slots[SlotsPerChunk];
};

// the first chunk from the start, so that the usual sets allocate nothing here
PendingChunk FirstChunk;
std::atomic<PendingChunk*> Chunks[MaxChunks] = {&FirstChunk};

static_assert(ATOMIC_INT_LOCK_FREE == 2, "the signal handler reads the table without locks");
static_assert(ATOMIC_POINTER_LOCK_FREE == 2, "the signal handler reads the table without locks");

PendingSlot& slotAt(int slot)
{
	return Chunks[slot / SlotsPerChunk].load()->Slots[slot % SlotsPerChunk];
}

void removePendingAndDie(int number)
{
	// Every interruption is held back while this runs, so a second one
	// cannot end the cleanup half-way.
	for (std::atomic<PendingChunk*>& chunk : Chunks)
	{
		PendingChunk* const slots = chunk.load();
		if (!slots)
			break;
		for (PendingSlot& slot : slots->Slots)
			if (slot.State.load() == SlotLive)
				platform::removeFile(slot.Name);
	}
	platform::endByInterrupt(number);
}

// The first free slot of the table, a new chunk's where all are taken, or -1
// when the table is full; called with interruptions held, before the file the
// slot is for exists. Throws std::bad_alloc when no memory is left for a chunk.
int slotFree()
{
	for (int c = 0; c < MaxChunks; ++c)
	{
		PendingChunk* slots = Chunks[c].load();
		if (!slots)
		{
			slots = new PendingChunk; // whole before the handler can see it
			Chunks[c].store(slots);
		}
		for (int i = 0; i < SlotsPerChunk; ++i)
			if (slots->Slots[i].State.load() == SlotFree)
				return c * SlotsPerChunk + i;
	}
	return -1;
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

// path with every link resolved and made absolute; where that leaves no room
// for a temporary of a file named in it (a folder deeper than PATH_MAX), path
// as it is when asIs allows, since the renames work as well relative to the
// working directory. "" with errno set.
std::string resolvedOr(const std::string& path, const std::string& file, bool asIs)
{
	const size_t room = std::strlen(platform::TemporaryPattern) + extensionOf(file).size() + 1;
	// the temporary lies in the folder: of path itself when path is the file
	const auto folderSize = [&](const std::string& name)
	{
		return path == file ? directoryOf(name).size() : name.size();
	};
	const std::string resolved = platform::resolvedPath(path);
	const bool tooLong = resolved.empty() ? errno == ENAMETOOLONG || errno == ERANGE
		: folderSize(resolved) + room >= platform::MaxPathLength;
	if (tooLong && asIs && folderSize(path) + room < platform::MaxPathLength)
		return path;
	if (tooLong && !resolved.empty())
		errno = ENAMETOOLONG;
	return tooLong ? "" : resolved;
}

} // end anonymous namespace

AtomicFiles::AtomicFiles(bool oneFile) : OneFile(oneFile) {}

AtomicFiles::~AtomicFiles()
{
	discardAll();
}

namespace
{

std::string cannotWrite(const std::string& path, const std::string& reason)
{
	return "cannot write " + path + ": " + reason;
}

} // end anonymous namespace

std::string AtomicFiles::add(const std::string& path, const std::string& bytes, bool derived)
{
	return add(path, [&bytes](int fd) -> std::string {
		return platform::writeFully(fd, bytes.data(), bytes.size()) ? "" : std::strerror(errno);
	}, derived);
}

std::string AtomicFiles::add(const std::string& path, const std::function<std::string(int fd)>& fill,
	bool derived)
{
	Taken = false;
	Entry entry;
	entry.Path = path;
	entry.Derived = derived;
	const std::string refused = create(entry);
	if (!refused.empty())
		return cannotWrite(path, refused);
	std::string reason;
	try
	{
		reason = fill(Entries.back().Fd);
	}
	catch (...)
	{
		discard(Entries.back());
		Entries.pop_back();
		throw;
	}
	if (!reason.empty())
	{
		discard(Entries.back());
		Entries.pop_back();
		return cannotWrite(path, reason);
	}
	// Complete: on the disk with its owner and mode now, its descriptor
	// closed, so that a set of hundreds of tiles holds no more open than one
	// per file it replaces. An unnamed file keeps its descriptor: it is named
	// at the commit.
	if (!Entries.back().Unnamed)
	{
		reason = finish(Entries.back());
		if (!reason.empty())
		{
			discard(Entries.back());
			Entries.pop_back();
			return reason;
		}
	}
	return "";
}

std::string AtomicFiles::remove(const std::string& path)
{
	// Only the entry itself is looked at, never what a link leads to.
	platform::FileStatus st;
	if (platform::isSymbolicLink(path) || !platform::statusOf(path, st) || !st.Regular)
		return "";
	Entry entry;
	entry.Path = path;
	entry.Removes = true;
	const std::string folder = resolvedOr(directoryOf(path), path, true);
	if (folder.empty())
		return cannotWrite(path, std::strerror(errno));
	entry.Target = inFolder(folder, fileNameOf(path));
	for (const Entry& other : Entries)
		if (other.Target == entry.Target)
			return ""; // replaced by the set: nothing to remove
	const std::string extension = extensionOf(entry.Target);
	entry.Temporary = inFolder(folder, platform::TemporaryPattern + extension);
	if (entry.Temporary.size() >= platform::MaxPathLength)
		return cannotWrite(path, std::strerror(ENAMETOOLONG));
	Entries.reserve(Entries.size() + 1);
	// a name of its own to be moved under, taken now: the renames cannot fail
	// for want of one, and an interruption before them removes it as any
	SignalsHeld held;
	if (slotFree() < 0)
		return cannotWrite(path, "too many files written at once");
	const int fd = platform::createTemporary(entry.Temporary, static_cast<int>(extension.size()));
	if (fd < 0)
		return cannotWrite(path, std::strerror(errno));
	platform::closeFile(fd);
	entry.Slot = takeSlot(entry.Temporary);
	Entries.push_back(std::move(entry));
	return "";
}

std::string AtomicFiles::create(Entry& entry)
{
	const std::string& path = entry.Path;
	const std::string invalid = platform::fileNameRefusal(path);
	if (!invalid.empty())
		return invalid; // before the system calls, which would say less
	if (NewOnly && (platform::isSymbolicLink(path) || platform::exists(path)))
	{
		Taken = true;
		return std::strerror(EEXIST);
	}
	// A name the user never typed may be predicted by another user, who
	// plants a link there to have a file of theirs choosing overwritten.
	if (entry.Derived && platform::isSymbolicLink(path))
		return "a symbolic link, which a name made from the one given is never written through";
	// Only a regular file can be replaced by a rename: a device, a pipe or a
	// dangling link would be swapped for a file. A link to a file is followed,
	// so the link stays and its target gets the content. The file is held
	// until the commit, so that its identity cannot pass to another file
	// meanwhile: equal identities below are one file.
	HeldFile replaced(platform::holdFile(path, entry.Device, entry.Inode));
	if (replaced.held() && NewOnly)
	{
		Taken = true; // made since the look above
		return std::strerror(EEXIST);
	}
	if (replaced.held())
	{
		platform::FileStatus st;
		if (!platform::statusOf(path, st))
			return std::strerror(errno);
		if (!st.Regular)
			return "not a regular file";
		if (entry.Derived)
		{
			// the entry in its folder, so that a link planted since the check
			// is what the rename replaces, not what it leads to
			const std::string folder = resolvedOr(directoryOf(path), path, true);
			entry.Target = folder.empty() ? "" : inFolder(folder, fileNameOf(path));
		}
		else
			entry.Target = resolvedOr(path, path, !platform::isSymbolicLink(path));
		if (entry.Target.empty())
			return std::strerror(errno);
		entry.Mode = st.Mode; // a replaced file keeps its permissions
		entry.Replaces = true;
		entry.Owner = st.Owner;
		entry.Group = st.Group;
	}
	else
	{
		const int reason = errno;
		if (platform::isDanglingLink(path))
			return "a link to nothing";
		if (reason != ENOENT)
			return std::strerror(reason);
		const std::string folder = resolvedOr(directoryOf(path), path, true);
		if (folder.empty())
			return std::strerror(errno);
		entry.Target = inFolder(folder, fileNameOf(path));
		entry.Mode = platform::newFilePermissions(); // an ordinary new file, not a private temporary
	}
	// Two names of one set for the same file would have one overwrite the other.
	for (const Entry& other : Entries)
		if (other.Target == entry.Target || (entry.Replaces && other.Replaces
			&& other.Device == entry.Device && other.Inode == entry.Inode))
			return "the same file as " + other.Path;

	const std::string extension = extensionOf(entry.Target);
	entry.Temporary = inFolder(directoryOf(entry.Target), platform::TemporaryPattern + extension);
	if (entry.Temporary.size() >= platform::MaxPathLength)
		return std::strerror(ENAMETOOLONG);
	Entries.reserve(Entries.size() + 1); // nothing below may throw once the file exists

	// A file with no name yet leaves nothing behind, whatever ends the
	// program; it is named just before the renames.
	if (OneFile && Entries.empty())
	{
		entry.Fd = platform::createUnnamed(directoryOf(entry.Target));
		if (entry.Fd < 0 && errno != ENOTSUP)
			return std::strerror(errno);
		entry.Unnamed = entry.Fd >= 0;
	}
	if (!entry.Unnamed)
	{
		SignalsHeld held;
		if (slotFree() < 0)
			return "too many files written at once";
		// private and writable while it is written; the final mode comes at commit
		entry.Fd = platform::createTemporary(entry.Temporary, static_cast<int>(extension.size()));
		if (entry.Fd < 0)
			return std::strerror(errno);
		entry.Slot = takeSlot(entry.Temporary);
	}
	entry.Held = replaced.release();
	Entries.push_back(std::move(entry));
	return "";
}

std::string AtomicFiles::commit()
{
	Taken = false;
	// Everything written reaches the disk and gets its owner and mode before
	// anything is renamed, so a failure here leaves every destination as it was.
	std::string reason;
	for (Entry& entry : Entries)
		if (reason.empty() && entry.Fd >= 0)
			reason = finish(entry);
	if (reason.empty())
		reason = renameAll();
	if (!reason.empty())
	{
		discardAll();
		return reason;
	}
	Entries.clear();
	return "";
}

std::string AtomicFiles::finish(Entry& entry)
{
	const int fd = entry.Fd;
	entry.Fd = -1;
	// The owner and group of the file replaced, where this process may give
	// them; before the mode, as a change of owner clears set-id bits.
	bool ok = !entry.Replaces || platform::giveOwnerAndGroup(fd, entry.Owner, entry.Group);
	ok = ok && platform::setPermissions(fd, entry.Mode);
	// after the mode, which an access list's mask then rewrites as it was
	ok = ok && (!entry.Replaces || platform::copyAttributes(entry.Target, fd));
	ok = ok && platform::flushToDisk(fd);
	std::string unnamed;
	if (ok && entry.Unnamed)
		unnamed = name(entry, fd);
	ok = ok && unnamed.empty();
	int reason = errno;
	if (!platform::closeFile(fd) && ok)
	{
		ok = false;
		reason = errno;
	}
	return ok ? "" : cannotWrite(entry.Path, unnamed.empty() ? std::strerror(reason) : unnamed);
}

std::string AtomicFiles::name(Entry& entry, int fd)
{
	const std::string extension = extensionOf(entry.Target);
	SignalsHeld held; // named and in the table at once
	if (slotFree() < 0)
		return "too many files written at once";
	if (!platform::nameUnnamed(fd, entry.Temporary, static_cast<int>(extension.size())))
		return std::strerror(errno);
	entry.Unnamed = false;
	entry.Slot = takeSlot(entry.Temporary);
	return "";
}

int AtomicFiles::takeSlot(const std::string& temporary)
{
	const int slot = slotFree();
	std::memcpy(slotAt(slot).Name, temporary.c_str(), temporary.size() + 1);
	slotAt(slot).State.store(SlotLive);
	return slot;
}

std::string AtomicFiles::renameAll()
{
	platform::FolderLocks locks;
	if (Entries.size() > 1)
	{
		std::vector<std::string> folders;
		for (const Entry& entry : Entries)
			folders.push_back(directoryOf(entry.Target));
		if (!locks.lock(folders, PatienceSeconds))
			return cannotWrite(Entries.front().Path, "another process has kept its folder locked for "
				+ std::to_string(PatienceSeconds) + " seconds");
	}
	// What can be told before the first rename is checked before it: a
	// destination that has become a folder since, another user's file in a
	// sticky folder, a mount point.
	for (const Entry& entry : Entries)
	{
		if (NewOnly)
			break; // nothing is replaced: the move itself refuses what is there
		platform::FileStatus st;
		if (platform::statusOf(entry.Target, st) && st.Folder)
			return cannotWrite(entry.Path, "not a regular file");
		if (!platform::mayReplace(entry.Target))
			return cannotWrite(entry.Path, std::strerror(errno));
	}
	// The files replaced are let go before they are: their identities have
	// done their work, and Windows renames nothing onto an open file.
	for (Entry& entry : Entries)
		release(entry);
	// One step for every signal: a set is renamed whole, or not at all when a
	// signal came before it.
	SignalsHeld held;
	std::string reason;
	size_t done = 0;
	for (; done < Entries.size() && reason.empty(); ++done)
	{
		Entry& entry = Entries[done];
		// a file removed goes under its temporary name, to come back if a
		// later rename fails
		if (entry.Removes)
		{
			if (platform::replaceFile(entry.Target.c_str(), entry.Temporary.c_str()))
				entry.Removed = true;
			else if (errno != ENOENT) // gone already: nothing to remove
				reason = cannotWrite(entry.Path, std::strerror(errno));
		}
		// a file replaced is swapped with its temporary, so that it stays
		// under the temporary's name until the whole set is in place
		else if (entry.Replaces && platform::exchangeFiles(entry.Temporary.c_str(), entry.Target.c_str()))
			entry.Swapped = true;
		else if (entry.Replaces && errno != ENOTSUP)
			reason = cannotWrite(entry.Path, std::strerror(errno));
		else if (!(NewOnly ? platform::moveToNew(entry.Temporary.c_str(), entry.Target.c_str())
			: platform::replaceFile(entry.Temporary.c_str(), entry.Target.c_str())))
		{
			Taken = NewOnly && errno == EEXIST;
			reason = cannotWrite(entry.Path, std::strerror(errno));
		}
		else
			entry.Renamed = true;
	}
	if (!reason.empty())
	{
		// every member back as it was, the new files under their temporary
		// names again for discardAll to remove
		for (size_t i = done - 1; i-- > 0;)
		{
			Entry& entry = Entries[i];
			if (entry.Removed)
				platform::replaceFile(entry.Temporary.c_str(), entry.Target.c_str());
			else if (entry.Swapped)
				platform::exchangeFiles(entry.Temporary.c_str(), entry.Target.c_str());
			else if (entry.Renamed && !entry.Replaces)
				platform::replaceFile(entry.Target.c_str(), entry.Temporary.c_str());
			else if (entry.Renamed)
				entry.Slot = freeSlot(entry.Slot); // its old file is gone: this one stays
		}
		return reason;
	}
	for (Entry& entry : Entries)
	{
		if (entry.Swapped || entry.Removes)
			platform::removeFile(entry.Temporary.c_str()); // the file replaced or removed
		entry.Slot = freeSlot(entry.Slot);
	}
	return "";
}

void AtomicFiles::release(Entry& entry)
{
	platform::releaseFile(entry.Held);
	entry.Held = -1;
}

int AtomicFiles::freeSlot(int slot)
{
	if (slot < 0)
		return -1;
	slotAt(slot).State.store(SlotFree);
	return -1;
}

void AtomicFiles::discard(Entry& entry)
{
	release(entry);
	if (entry.Fd >= 0)
	{
		platform::closeFile(entry.Fd);
		entry.Fd = -1;
	}
	if (entry.Slot < 0)
		return; // already renamed into place
	SignalsHeld held;
	platform::removeFile(entry.Temporary.c_str());
	slotAt(entry.Slot).State.store(SlotFree);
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
