// What the programs do differently on each platform: files, the console,
// the program's own path, the processors it is given and the GL library. One
// file per platform holds it (PlatformPosix.cpp, PlatformWindows.cpp) and the
// build picks one; callers never ask which platform they are on. POSIX here
// means Linux: the file uses /proc, O_PATH, Linux's signals and its cgroups.

#ifndef SELVARINTH_PLATFORM_H_INCLUDED
#define SELVARINTH_PLATFORM_H_INCLUDED

#ifdef _WIN32
#include "platform/windows/PlatformTypes.h"
#else
#include "platform/linux/PlatformTypes.h"
#endif

#include <cstddef>
#include <string>
#include <vector>

namespace platform
{

//! The characters that end a folder in a path: '/' everywhere, and on
//! Windows also '\\' and the ':' of a drive letter ("C:w.gltf").
extern const char* const PathSeparators;

//! How a temporary's name begins, its random part (the X's createTemporary
//! replaces) last; the extension follows: ".selvarinth-world-XXXXXX" on
//! Linux, the short "~swXXXX" on Windows.
extern const char* const TemporaryPattern;

//! Opens an existing file to read its bytes as they are (binary mode),
//! without waiting on a FIFO or taking a terminal. A descriptor, or -1 with
//! errno set.
int openForReading(const char* path);

//! What the system tells of a file, by its name or by a descriptor.
struct FileStatus
{
	bool Regular = false; //!< a plain file: no folder, device, pipe or socket
	bool Folder = false;
	unsigned long long Size = 0;
	unsigned Mode = 0;    //!< the permission bits, 07777 (Windows: the owner's read and write)
	unsigned long long Owner = 0, Group = 0; //!< the system's ids (0 on Windows)
};

//! The status of what path names, links followed. False with errno set.
bool statusOf(const std::string& path, FileStatus& status);

//! The status of the file open on fd. False with errno set.
bool statusOf(int fd, FileStatus& status);

//! Whether anything at all lies under path, links followed.
bool exists(const std::string& path);

//! Reads up to size bytes from fd, fewer only at the end of the file. The
//! count, or -1 with errno set.
long long readFully(int fd, void* buffer, std::size_t size);

//! Writes all of size bytes to fd. False with errno set (EIO for a write that
//! took nothing).
bool writeFully(int fd, const void* bytes, std::size_t size);

//! Moves fd's position to offset bytes from the start. False with errno set.
bool seekFile(int fd, long long offset);

//! Closes fd. False with errno set when the system reports a failure, which
//! may mean that what was written did not reach the file.
bool closeFile(int fd);

//! Whether standard output is a terminal.
bool standardOutputIsTerminal();

//! Whether the program was started with no standard output at all (closed,
//! as by ">&-"), which nothing printed can reach.
bool standardOutputIsClosed();

//! Whether standard error is a terminal (a progress line is for one).
bool standardErrorIsTerminal();

//! While it lives, what is printed to standard output goes to standard error
//! instead (nowhere when quiet, or when standard error is closed), so that a
//! library's chatter stays out of the program's own output.
class StandardOutputAside
{
public:
	explicit StandardOutputAside(bool quiet);
	~StandardOutputAside(); //!< standard output back as it was, its error state cleared
	StandardOutputAside(const StandardOutputAside&) = delete;
	StandardOutputAside& operator=(const StandardOutputAside&) = delete;
	//! False when standard output could not be put aside.
	bool ok() const { return Ok; }

private:
	int Saved = -1; //!< standard output's own descriptor, kept above 2
	bool Ok = true;
};

//! Opens an existing file to write bytes as they are (binary mode), emptied;
//! on POSIX systems not through a symbolic link in its last component. A
//! descriptor, or -1 with errno set.
int openForWriting(const char* path);

//! Creates path for writing, in binary mode, failing when anything is there
//! already, even a dangling link; mode as open takes it (Windows keeps only
//! whether the owner may write). A descriptor, or -1 with errno set.
int createExclusive(const char* path, int mode);

//! Writes what the system holds of fd's file through to the disk.
bool flushToDisk(int fd);

//! Renames from onto to in one step, replacing the file to names (the C
//! library's rename refuses that on Windows). False with errno set.
bool replaceFile(const char* from, const char* to);

//! Moves from onto to in one step only where nothing at all lies under to,
//! not even a link to nothing: never replacing a file, never writing
//! through a link. False with errno set, EEXIST when to is taken.
bool moveToNew(const char* from, const char* to);

//! Swaps the files a and b name, in one step. False with errno set: ENOTSUP
//! where the system or the file system cannot (rename instead).
bool exchangeFiles(const char* a, const char* b);

//! Whether a rename may put another file in path's place, as far as can be
//! told before trying: not a file of another user in a sticky folder (EPERM),
//! not a mount point (EBUSY). True for a path with nothing there; false with
//! errno set.
bool mayReplace(const std::string& path);

//! The absolute path of the running program; "" when the system does not say.
std::string executablePath();

//! Whether the last component of path names one of the system's devices
//! instead of a file: on Windows NUL, CON, PRN, AUX, COM1 to COM9 and LPT1
//! to LPT9, in any case and with any extension. Never on POSIX systems.
bool isReservedDeviceName(const std::string& path);

//! Why path cannot name a file on this system, in a few words, or "": on
//! Windows a name with one of < > " | ? * or a control character ("not a
//! valid file name on Windows"); never on Linux, where a name is any bytes
//! but '/' and NUL.
std::string fileNameRefusal(const std::string& path);

//! Opens the null device on each of the standard descriptors 0, 1 and 2
//! that is closed, before anything else opens a file or a connection: one
//! opened later would take the lowest free number and get what is printed
//! (the display's connection would get the ice line). Opened the other way
//! round, so that reading or writing the stream still fails with EBADF, as
//! on the closed descriptor. Called first in main.
void openClosedStandardStreams();

//! Standard output and error carry the bytes as written: on Windows no
//! carriage return is put before each line feed.
void useBinaryStandardStreams();

//! A write to a closed pipe fails with EPIPE instead of ending the program
//! (SIGPIPE ignored on POSIX systems; Windows has no such signal).
void surviveClosedPipes();

//! Gives the memory freed so far back to the system where the allocator
//! would keep it: after a world of gigabytes is freed, the process shrinks
//! to the world it keeps (glibc's malloc_trim; Windows' heap returns it itself).
void returnFreedMemory();

//! Calls handler when something from outside ends the program. On POSIX
//! systems: every signal whose default ends the process and that comes from
//! outside (HUP, INT, QUIT, TERM, USR1, USR2, ALRM, VTALRM, PROF, PIPE, XCPU,
//! the real-time ones and the like, not the faults of a crash), but those
//! that whoever started it ignores; SIGXFSZ is ignored, so that writing past
//! a file-size limit fails with EFBIG like any other write. On Windows: the
//! console's Ctrl+C, Ctrl+Break, close, log-off and shut-down events. The
//! handler runs with every other interruption held back, where only
//! async-signal-safe calls are allowed, and ends with endByInterrupt(reason).
void onInterrupt(void (*handler)(int reason));

//! Ends the process the way the interruption meant: by the signal itself on
//! POSIX systems, with Ctrl+C's exit status on Windows.
[[noreturn]] void endByInterrupt(int reason);

//! From now on Ctrl+C and SIGTERM (on Windows: the console's Ctrl+C and
//! Ctrl+Break) call handler with SIGINT or SIGTERM and the program goes on,
//! instead of ending it as onInterrupt's handler would; one that whoever
//! started the program ignores stays ignored. handler may only store a flag.
void stopOnInterrupt(void (*handler)(int signal));

//! Holds every interruption back while it lives, so that a handler never
//! sees a file half made or half removed, or a set half renamed.
class InterruptsHeld
{
public:
	InterruptsHeld();
	~InterruptsHeld();
	InterruptsHeld(const InterruptsHeld&) = delete;
	InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
	InterruptMask Saved; //!< what the platform puts back
};

//! Creates a new file from a name ending in TemporaryPattern's X's and then
//! suffixLength characters, replacing the X's, exclusively, readable and
//! writable by its owner alone. A descriptor, or -1 with errno set.
int createTemporary(std::string& name, int suffixLength);

//! Creates a file without a name in folder, for writing, readable and
//! writable by its owner alone, where the system can (Linux's O_TMPFILE):
//! nothing of it is left when the program dies, even by SIGKILL. A
//! descriptor, or -1 with errno set: ENOTSUP where there are no such files.
int createUnnamed(const std::string& folder);

//! Gives the unnamed file open on fd a name, from name ending in
//! TemporaryPattern's X's and then suffixLength characters, the X's replaced
//! as createTemporary does; the name must lie in the file's folder. False
//! with errno set.
bool nameUnnamed(int fd, std::string& name, int suffixLength);

//! Gives the file open on fd the owner and group of the file it replaces,
//! where this process may (root, or a group of the user's own); elsewhere it
//! keeps the writer's, as any file it makes. False only on a real failure.
//! Windows keeps no owner in these numbers: nothing to do there.
bool giveOwnerAndGroup(int fd, unsigned long long owner, unsigned long long group);

//! Gives the file open on fd the access list and the user's extended
//! attributes of the file at from, where the system has them; where the
//! list does not carry over, the owning group keeps no more than the list
//! gave it (the mode's group bits are the list's mask). True where there is
//! nothing to copy; false with errno set on a real failure.
bool copyAttributes(const std::string& from, int fd);

//! Gives the file open on fd the permission bits mode where the system has
//! them (Windows keeps none that matter here).
bool setPermissions(int fd, unsigned mode);

//! The permissions of an ordinary new file: 0666 less the umask.
unsigned newFilePermissions();

//! path with every link resolved and made absolute; "" with errno set.
std::string resolvedPath(const std::string& path);

//! Holds path's file open, reading nothing, until releaseFile, so that its
//! identity cannot pass to another file meanwhile, and fills what tells it
//! from every other file by any of its names: the device and inode on POSIX
//! systems, the volume and file index on Windows. A handle, or -1 with errno
//! set when the file cannot be opened.
long long holdFile(const std::string& path, unsigned long long& device, unsigned long long& index);

//! Lets go of a file holdFile held; -1 is none.
void releaseFile(long long held);

//! Whether the last component of path is a symbolic link (on Windows any
//! reparse point: a symbolic link or a junction).
bool isSymbolicLink(const std::string& path);

//! Whether path is a symbolic link that leads nowhere.
bool isDanglingLink(const std::string& path);

//! Removes the file path; safe in an interruption handler.
void removeFile(const char* path);

//! Locks on folders, so that writers of the same set of files there take
//! turns: held from lock() until the object goes. Only a process that may
//! write in a folder can hold its lock (on Linux a lock file of the writer's
//! own, removed as it is let go, also when an interruption ends the program).
//! A folder that cannot be locked (no file can be made there, or its file
//! system has no locks) is passed by unlocked.
class FolderLocks
{
public:
	FolderLocks() = default;
	~FolderLocks();
	FolderLocks(const FolderLocks&) = delete;
	FolderLocks& operator=(const FolderLocks&) = delete;

	//! Locks each of folders once, in an order every writer shares, so that
	//! two cannot each wait on the other. False when one stays locked by
	//! another process for patienceSeconds.
	bool lock(const std::vector<std::string>& folders, int patienceSeconds);

private:
	struct Lock
	{
		long long Fd;  //!< a descriptor or a handle
		int Slot;      //!< in the table an interruption sees, or -1
	};
	std::vector<Lock> Held;
};

//! Processors this process may run on: those in its affinity mask
//! (sched_getaffinity on Linux, the process affinity mask on Windows, within
//! its processor group); 0 when the system does not say.
unsigned affinityProcessors();

//! Whole processors a CPU quota lets this process use, quota over period
//! rounded up: on Linux the least cpu.max of its cgroup v2 and the cgroups
//! above it, as far as the mount shows them; 0 where none is set, and on
//! Windows. The files are read under root: "" for the system's own, a folder
//! laid out like it (proc/self/mountinfo, proc/self/cgroup, the mount) for a
//! test.
unsigned quotaProcessors(const std::string& root = "");

//! glGetString(GL_RENDERER) of the GL library the engine loaded; null when
//! none is loaded or it names no renderer.
const char* glRenderer();

//! What the viewer says (through programMessage) when it cannot open its
//! window, naming the likely cause on this platform.
std::string windowFailureMessage();

} // end namespace platform

#endif
