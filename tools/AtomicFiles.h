// AtomicFiles: output files that appear complete or not at all.

#ifndef SELVARINTH_ATOMIC_FILES_H
#define SELVARINTH_ATOMIC_FILES_H

#include <sys/types.h>

#include <string>
#include <vector>

//! Files written under temporary names beside their destinations and renamed
//! into place together, only once every one is complete.
class AtomicFiles
{
public:
	AtomicFiles();
	~AtomicFiles();                       //!< removes every temporary not yet committed
	AtomicFiles(const AtomicFiles&) = delete;
	AtomicFiles& operator=(const AtomicFiles&) = delete;
	//! Reserves a temporary file beside path (same directory, a name starting with
	//! ".selvarinth-world-" and ending in path's extension, in lower case, so
	//! writers that pick a format by name still work). Returns its name for any
	//! writer to fill, or "" on failure with error() set to a one-line reason
	//! naming path and strerror.
	std::string create(const std::string& path);
	//! Gives every temporary its final mode and renames it onto its destination.
	//! False on failure, with error() set; on failure no temporary is left behind.
	bool commit();
	const std::string& error() const;

private:
	struct Entry
	{
		std::string Path;      // as the caller named it, for messages
		std::string Target;    // what the rename replaces: path with links resolved
		std::string Temporary; // beside Target
		mode_t Mode = 0;       // given at commit, after the writing
		int Slot = -1;         // in the table the signal handler sees
	};

	void fail(const std::string& path, const std::string& reason);
	std::string refuse(const std::string& path, const std::string& reason); // fail, then ""
	void discard(Entry& entry);
	void discardAll();

	std::vector<Entry> Entries;
	std::string Error;
};

//! Removes pending temporaries when SIGINT, SIGTERM or SIGHUP arrives, then dies by that signal.
void removeTemporariesOnSignal();

#endif
