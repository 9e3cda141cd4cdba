// AtomicFiles: output files that appear complete or not at all.

#ifndef SELVARINTH_ATOMIC_FILES_H
#define SELVARINTH_ATOMIC_FILES_H

#include <functional>
#include <string>
#include <vector>

//! Files written under temporary names beside their destinations and renamed
//! into place together, only once every one is complete.
class AtomicFiles
{
public:
	//! oneFile: only one file is added, and its temporary has no name until
	//! the commit where the system allows (nothing left even by SIGKILL).
	explicit AtomicFiles(bool oneFile = false);
	~AtomicFiles();                       //!< removes every temporary not yet committed
	AtomicFiles(const AtomicFiles&) = delete;
	AtomicFiles& operator=(const AtomicFiles&) = delete;
	//! Writes bytes into a new temporary file beside path (same folder, a name
	//! of platform::TemporaryPattern ending in path's extension, in lower
	//! case). A path that is the same file as one added before (a link
	//! to it, another name for its folder) is refused. Returns "" or a
	//! one-line reason naming path; on failure nothing of it is left.
	//! A derived path, one the program made up rather than one the user
	//! typed (a companion, a tile, a sidecar), is refused where it is a
	//! symbolic link: such names are never written through one.
	std::string add(const std::string& path, const std::string& bytes, bool derived = false);
	//! As add, the temporary's contents written by fill into the open file fd
	//! through the platform layer, so that they never lie whole in memory;
	//! fill returns "" or its reason. Whatever fill throws, nothing of path is left.
	std::string add(const std::string& path, const std::function<std::string(int fd)>& fill,
		bool derived = false);
	//! The regular file path, if there is one, removed by the commit as one
	//! step with the renames, or kept when the set fails. A link, a folder or
	//! anything but a regular file, or a file of the set, is left alone.
	//! Returns "" or a one-line reason naming path.
	std::string remove(const std::string& path);
	//! Gives every temporary the owner, group and mode of the file it replaces
	//! (a new file's as any) and renames them all onto their destinations, as
	//! one step that no catchable signal splits and no other writer of the same
	//! files runs into. Returns "" or the reason; on failure no temporary is
	//! left behind.
	std::string commit();
	//! From now on nothing is replaced: add refuses a path where any entry
	//! lies (a file, a folder, a link, even one to nothing), and commit puts
	//! each file in place by a move that fails where an entry has appeared
	//! meanwhile, never following a link. Either refusal sets taken().
	void neverReplace() { NewOnly = true; }
	//! Whether the last add or commit failed for an entry under the name.
	bool taken() const { return Taken; }
private:
	struct Entry
	{
		std::string Path;      // as the caller named it, for messages
		std::string Target;    // what the rename replaces: path with links resolved
		std::string Temporary; // beside Target
		unsigned Mode = 0;     // given at commit, after the writing
		bool Replaces = false; // Target exists: its owner, group and identity follow
		unsigned long long Owner = 0, Group = 0;  // the system's ids, in a type every
		unsigned long long Device = 0, Inode = 0; // platform has
		int Slot = -1;         // in the table the signal handler sees
		long long Held = -1;   // the file replaced, held open until the commit
		int Fd = -1;           // the temporary, open until the commit
		bool Swapped = false;  // in place, the file replaced under Temporary
		bool Renamed = false;  // in place, nothing kept of what was there
		bool Unnamed = false;  // Temporary is only the pattern of its name so far
		bool Derived = false;  // a name the program made: never through a link
		bool Removes = false;  // Target goes: moved under Temporary, removed once all is in place
		bool Removed = false;  // in place: Target under Temporary
	};

	std::string create(Entry& entry); // the temporary made for entry.Path, or the reason
	std::string finish(Entry& entry); // owner, group and mode set, contents on the disk
	std::string renameAll();
	void release(Entry& entry); // lets go of the file replaced
	static int freeSlot(int slot); // the slot free again; -1
	void discard(Entry& entry);
	void discardAll();

	std::string name(Entry& entry, int fd); // the unnamed temporary on fd named, or the reason
	int takeSlot(const std::string& temporary); // in the signal table; -1 when full

	bool OneFile;
	bool NewOnly = false;
	bool Taken = false;
	std::vector<Entry> Entries;
};

//! Every signal whose default ends the process (HUP, INT, QUIT, TERM, USR1,
//! USR2, ALRM, VTALRM, PROF, PIPE, XCPU and the like, but not the faults of a
//! crash) removes the pending temporaries with every other signal held back,
//! then ends the process by that same signal. Signals ignored by whoever
//! started the process stay ignored; SIGXFSZ is ignored, so that writing past
//! a file-size limit fails with EFBIG like any other write.
void removeTemporariesOnSignal();

#endif
