// The platform layer on Windows.

#include "platform/Platform.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform
{

namespace
{

// The C library's errno for what a Win32 call left in GetLastError.
int errnoOf(DWORD error)
{
	switch (error)
	{
	case ERROR_FILE_NOT_FOUND:
	case ERROR_PATH_NOT_FOUND:
	case ERROR_INVALID_DRIVE:
		return ENOENT;
	case ERROR_ACCESS_DENIED:
	case ERROR_SHARING_VIOLATION:
	case ERROR_LOCK_VIOLATION:
		return EACCES;
	case ERROR_ALREADY_EXISTS:
	case ERROR_FILE_EXISTS:
		return EEXIST;
	case ERROR_DISK_FULL:
	case ERROR_HANDLE_DISK_FULL:
		return ENOSPC;
	case ERROR_NOT_SAME_DEVICE:
		return EXDEV;
	case ERROR_WRITE_PROTECT:
		return EROFS;
	case ERROR_FILENAME_EXCED_RANGE:
		return ENAMETOOLONG;
	case ERROR_DIRECTORY:
		return ENOTDIR;
	case ERROR_NOT_ENOUGH_MEMORY:
	case ERROR_OUTOFMEMORY:
		return ENOMEM;
	default:
		return EIO;
	}
}

// A path in the code page the C library takes narrow names in, widened.
std::wstring widened(const char* path)
{
	const int n = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
	if (n <= 0)
		return std::wstring();
	std::wstring wide(static_cast<size_t>(n), L'\0');
	MultiByteToWideChar(CP_ACP, 0, path, -1, &wide[0], n);
	wide.resize(static_cast<size_t>(n - 1));
	return wide;
}

// A path for the wide file calls: as it is when short, and an absolute one
// that is long (a temporary beside a destination of 238 characters or more
// no longer fits MAX_PATH) made full and given the \\?\ prefix that lifts
// the limit. A path that has the prefix already passes as it is.
std::wstring systemPath(const char* path)
{
	std::wstring wide = widened(path);
	if (wide.compare(0, 4, L"\\\\?\\") == 0)
	{
		// the prefix turns off the system's own clean-up: a name joined with
		// '/' would be a name with a '/' in it
		std::replace(wide.begin(), wide.end(), L'/', L'\\');
		return wide;
	}
	if (wide.size() < MAX_PATH - 12)
		return wide;
	const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
	if (n == 0)
		return wide;
	std::wstring full(n, L'\0');
	const DWORD got = GetFullPathNameW(wide.c_str(), n, &full[0], nullptr);
	if (got == 0 || got >= n)
		return wide;
	full.resize(got);
	if (full.compare(0, 2, L"\\\\") == 0)
		return L"\\\\?\\UNC\\" + full.substr(2); // \\server\share
	return L"\\\\?\\" + full;
}

void (*InterruptHandler)(int) = nullptr;

// Held by the thread a console event comes in and by InterruptsHeld; a
// critical section, so that a thread may hold it more than once.
CRITICAL_SECTION& interruptLock()
{
	static struct Lock
	{
		Lock() { InitializeCriticalSection(&Section); }
		CRITICAL_SECTION Section;
	} lock;
	return lock.Section;
}

BOOL WINAPI onConsoleEvent(DWORD event)
{
	switch (event)
	{
	case CTRL_C_EVENT:
	case CTRL_BREAK_EVENT:
	case CTRL_CLOSE_EVENT:
	case CTRL_LOGOFF_EVENT:
	case CTRL_SHUTDOWN_EVENT:
	{
		InterruptsHeld held; // not while a temporary comes or goes
		InterruptHandler(static_cast<int>(event)); // ends the process
		return TRUE;
	}
	default:
		return FALSE;
	}
}

} // end anonymous namespace

const char* const PathSeparators = "/\\:";

// Short, so that a temporary's path is seldom longer than its destination's
// (past MAX_PATH only the \\?\ form of a path reaches it); four letters or
// digits make 1.7 million names, and one taken already is passed by for
// another. '~' marks a temporary file here.
const char* const TemporaryPattern = "~swXXXX";

int openForReading(const char* path)
{
	// binary: text mode would turn CR LF into LF and stop at a Ctrl+Z
	return ::_wopen(systemPath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

namespace
{

// An existing file opened to write, shared for deletion so that an
// interruption can remove it while it is open.
// path opened for writing, shared for deletion (a temporary is written
// through it), as a C runtime descriptor; -1 with errno set.
int openForWritingAs(const char* path, DWORD disposition, DWORD attributes)
{
	const HANDLE file = CreateFileW(systemPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
		nullptr, disposition, attributes, nullptr);
	if (file == INVALID_HANDLE_VALUE)
	{
		errno = errnoOf(GetLastError());
		return -1;
	}
	// binary: text mode writes a CR before every LF (a .glb grows by kilobytes)
	const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
	if (fd < 0)
		CloseHandle(file);
	return fd;
}

} // end anonymous namespace

int openForWriting(const char* path)
{
	return openForWritingAs(path, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL);
}

int createExclusive(const char* path, int mode)
{
	// the only permission Windows keeps is whether the owner may write
	return openForWritingAs(path, CREATE_NEW, mode & 0200 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY);
}

namespace
{

template <typename Stat>
void describe(const Stat& st, FileStatus& status)
{
	status.Regular = (st.st_mode & _S_IFMT) == _S_IFREG;
	status.Folder = (st.st_mode & _S_IFMT) == _S_IFDIR;
	status.Size = static_cast<unsigned long long>(st.st_size);
	status.Mode = st.st_mode & 0777;
	status.Owner = status.Group = 0;
}

} // end anonymous namespace

bool statusOf(const std::string& path, FileStatus& status)
{
	// through a handle: the C library's stat takes neither long paths nor
	// the \\?\ prefix, whose '?' it reads as a wildcard
	const HANDLE file = CreateFileW(systemPath(path.c_str()).c_str(), 0,
		FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
		FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	if (file == INVALID_HANDLE_VALUE)
	{
		errno = errnoOf(GetLastError());
		return false;
	}
	BY_HANDLE_FILE_INFORMATION information;
	const bool known = GetFileInformationByHandle(file, &information) != 0;
	const DWORD type = GetFileType(file);
	if (!known)
		errno = errnoOf(GetLastError());
	CloseHandle(file);
	if (!known)
		return false;
	status.Folder = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
	status.Regular = !status.Folder && type == FILE_TYPE_DISK;
	status.Size = static_cast<unsigned long long>(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
	status.Mode = information.dwFileAttributes & FILE_ATTRIBUTE_READONLY ? 0444 : 0666;
	status.Owner = status.Group = 0;
	return true;
}

bool statusOf(int fd, FileStatus& status)
{
	struct _stat64 st;
	if (::_fstat64(fd, &st) != 0)
		return false;
	describe(st, status);
	return true;
}

bool exists(const std::string& path)
{
	return GetFileAttributesW(systemPath(path.c_str()).c_str()) != INVALID_FILE_ATTRIBUTES;
}

long long readFully(int fd, void* buffer, size_t size)
{
	unsigned char* p = static_cast<unsigned char*>(buffer);
	size_t got = 0;
	while (got < size)
	{
		const int n = ::_read(fd, p + got, static_cast<unsigned>(std::min<size_t>(size - got, 1u << 30)));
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
		const int n = ::_write(fd, p, static_cast<unsigned>(std::min<size_t>(size, 1u << 30)));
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
	return ::_lseeki64(fd, offset, SEEK_SET) != -1;
}

bool closeFile(int fd)
{
	return ::_close(fd) == 0;
}

bool standardErrorIsTerminal()
{
	return ::_isatty(2) != 0;
}

bool standardOutputIsTerminal()
{
	return ::_isatty(1) != 0;
}

bool standardOutputIsClosed()
{
	const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
	return out == nullptr || out == INVALID_HANDLE_VALUE;
}

namespace
{

// A copy of fd numbered above 2: with one of the standard three closed, a
// plain _dup would become it.
int duplicateAboveStandard(int fd)
{
	const int copy = ::_dup(fd);
	if (copy < 0 || copy > 2)
		return copy;
	const int higher = duplicateAboveStandard(fd);
	::_close(copy);
	return higher;
}

} // end anonymous namespace

StandardOutputAside::StandardOutputAside(bool quiet)
{
	std::fflush(stdout);
	Saved = duplicateAboveStandard(1);
	if (Saved < 0)
	{
		Ok = errno == EBADF; // a closed standard output has nothing to keep clean
		return;
	}
	if (quiet || ::_dup2(2, 1) < 0)
	{
		// asked for silence, or no standard error to send it to: dropped instead
		const int null = ::_open("NUL", _O_WRONLY | _O_BINARY | _O_NOINHERIT);
		if (null < 0 || ::_dup2(null, 1) < 0)
			Ok = false;
		if (null >= 0)
			::_close(null);
	}
}

StandardOutputAside::~StandardOutputAside()
{
	std::fflush(stdout);
	std::clearerr(stdout); // what was printed meanwhile is not the program's to report
	if (Saved >= 0)
	{
		::_dup2(Saved, 1);
		::_close(Saved);
	}
}

bool flushToDisk(int fd)
{
	return ::_commit(fd) == 0;
}

bool replaceFile(const char* from, const char* to)
{
	// rename refuses an existing destination here; this replaces it, and
	// returns only once the move is on the disk
	const std::wstring source = systemPath(from), target = systemPath(to);
	if (source.empty() || target.empty())
	{
		errno = ENOENT;
		return false;
	}
	if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
		return true;
	errno = errnoOf(GetLastError());
	return false;
}

bool moveToNew(const char* from, const char* to)
{
	// without MOVEFILE_REPLACE_EXISTING the move fails on any entry there
	const std::wstring source = systemPath(from), target = systemPath(to);
	if (source.empty() || target.empty())
	{
		errno = ENOENT;
		return false;
	}
	if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
		return true;
	errno = errnoOf(GetLastError());
	return false;
}

namespace
{

bool moveFile(const std::wstring& from, const std::wstring& to)
{
	return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

} // end anonymous namespace

bool exchangeFiles(const char* a, const char* b)
{
	// no swap in one call here: three moves, each undone when a later one
	// fails, so that a failure leaves both as they were (a file another
	// program holds open without delete sharing fails the first)
	const std::wstring first = systemPath(a), second = systemPath(b), aside = first + L"~";
	if (first.empty() || second.empty())
	{
		errno = ENOENT;
		return false;
	}
	if (!moveFile(second, aside))
	{
		errno = errnoOf(GetLastError());
		return false;
	}
	if (!moveFile(first, second))
	{
		errno = errnoOf(GetLastError());
		moveFile(aside, second);
		return false;
	}
	if (!moveFile(aside, first))
	{
		errno = errnoOf(GetLastError());
		moveFile(second, first);
		moveFile(aside, second);
		return false;
	}
	return true;
}

bool mayReplace(const std::string&)
{
	return true; // what stands in the way here shows only when the move is tried
}

std::string executablePath()
{
	std::string path(MAX_PATH, '\0');
	for (;;)
	{
		const DWORD n = GetModuleFileNameA(nullptr, &path[0], static_cast<DWORD>(path.size()));
		if (n == 0)
			return "";
		if (n < path.size())
		{
			path.resize(n);
			return path;
		}
		if (path.size() >= 32768)
			return ""; // longer than any Windows path
		path.resize(path.size() * 2);
	}
}

bool isReservedDeviceName(const std::string& path)
{
	// the name up to its first dot, without the spaces Windows drops at its end
	const std::string::size_type start = path.find_last_of(PathSeparators);
	std::string name = path.substr(start == std::string::npos ? 0 : start + 1);
	name = name.substr(0, name.find('.'));
	while (!name.empty() && name.back() == ' ')
		name.pop_back();
	for (char& c : name)
		c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
	if (name == "NUL" || name == "CON" || name == "PRN" || name == "AUX"
		|| name == "CONIN$" || name == "CONOUT$")
		return true;
	return name.size() == 4 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "LPT") == 0)
		&& name[3] >= '1' && name[3] <= '9';
}

std::string fileNameRefusal(const std::string& path)
{
	// the system's own prefixes for long and device paths hold a '?' or a '.'
	std::string::size_type start = 0;
	if (path.compare(0, 4, "\\\\?\\") == 0 || path.compare(0, 4, "\\\\.\\") == 0)
		start = 4;
	for (std::string::size_type i = start; i < path.size(); ++i)
	{
		const unsigned char c = static_cast<unsigned char>(path[i]);
		if (c < 32 || std::strchr("<>\"|?*", c))
			return "not a valid file name on Windows";
	}
	return "";
}

void openClosedStandardStreams()
{
	// A program started without a console or with a stream closed has no
	// handle behind that descriptor, and the C runtime's next _open would
	// take its number; NUL holds it instead, opened the other way round, so
	// that using the stream still fails with EBADF. In order, so that each
	// open takes the number it stands in for.
	for (int fd = 0; fd <= 2; ++fd)
	{
		const int copy = ::_dup(fd);
		if (copy >= 0)
		{
			::_close(copy);
			continue;
		}
		const int null = ::_open("NUL", (fd == 0 ? _O_WRONLY : _O_RDONLY) | _O_BINARY);
		if (null >= 0 && null != fd)
		{
			::_dup2(null, fd);
			::_close(null);
		}
	}
}

void useBinaryStandardStreams()
{
	std::fflush(stdout);
	std::fflush(stderr);
	::_setmode(::_fileno(stdout), _O_BINARY); // no CR before each LF
	::_setmode(::_fileno(stderr), _O_BINARY);
}

void surviveClosedPipes()
{
	// a write to a closed pipe already fails with EPIPE here
}

void returnFreedMemory()
{
	// the heap gives large blocks back as they are freed
}

void onInterrupt(void (*handler)(int reason))
{
	// a console program gets console events, not signals; each comes in a
	// thread of its own, so holding them back is a lock
	InterruptHandler = handler;
	SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

namespace
{

void (*StopHandler)(int) = nullptr;

// Registered after onConsoleEvent, so asked first: Ctrl+C and Ctrl+Break
// stop, and onConsoleEvent (or the C library's SIGINT) never hears of them.
BOOL WINAPI onStopEvent(DWORD event)
{
	if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
		return FALSE; // closing the console, logging off: as before
	StopHandler(SIGINT);
	return TRUE;
}

} // end anonymous namespace

void stopOnInterrupt(void (*handler)(int signal))
{
	StopHandler = handler;
	if (std::signal(SIGTERM, handler) == SIG_IGN)
		std::signal(SIGTERM, SIG_IGN);
	SetConsoleCtrlHandler(onStopEvent, TRUE);
}

void endByInterrupt(int)
{
	ExitProcess(STATUS_CONTROL_C_EXIT); // what Windows reports for a program ended by Ctrl+C
}

InterruptsHeld::InterruptsHeld()
{
	EnterCriticalSection(&interruptLock());
}

InterruptsHeld::~InterruptsHeld()
{
	LeaveCriticalSection(&interruptLock());
}

int createTemporary(std::string& name, int suffixLength)
{
	// the X's: the run of them just before the suffix
	const std::string::size_type end = suffixLength < 0 || name.size() < static_cast<std::string::size_type>(suffixLength)
		? std::string::npos : name.size() - static_cast<std::string::size_type>(suffixLength);
	std::string::size_type x = end;
	while (x != std::string::npos && x > 0 && name[x - 1] == 'X')
		--x;
	if (x == std::string::npos || x == end)
	{
		errno = EINVAL;
		return -1;
	}
	static const char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789"; // one case, as names here are told apart by none
	// each call starts elsewhere, so that the files of one set made in the
	// same moment do not walk the same names
	static std::atomic<unsigned long long> calls(0);
	LARGE_INTEGER now;
	QueryPerformanceCounter(&now);
	unsigned long long state = static_cast<unsigned long long>(now.QuadPart)
		^ (static_cast<unsigned long long>(GetCurrentProcessId()) << 32)
		^ (calls.fetch_add(1) * 0x9E3779B97F4A7C15ull);
	for (int attempt = 0; attempt < 1000; ++attempt)
	{
		for (std::string::size_type k = x; k < end; ++k)
		{
			state = state * 6364136223846793005ull + 1442695040888963407ull;
			name[k] = Letters[(state >> 33) % 36];
		}
		// the name taken only if nothing is there yet, as mkstemps does
		const int fd = createExclusive(name.c_str(), 0600);
		if (fd >= 0 || errno != EEXIST)
			return fd;
	}
	errno = EEXIST;
	return -1;
}

int createUnnamed(const std::string&)
{
	errno = ENOTSUP; // every file has a name here
	return -1;
}

bool nameUnnamed(int, std::string&, int)
{
	errno = ENOTSUP;
	return false;
}

bool giveOwnerAndGroup(int, unsigned long long, unsigned long long)
{
	return true; // the new file takes the folder's access list, as the old one did
}

bool copyAttributes(const std::string&, int)
{
	return true; // the new file takes the folder's access list, as the old one did
}

bool setPermissions(int, unsigned)
{
	return true; // no permission bits: the folder's access list decides
}

unsigned newFilePermissions()
{
	return 0666;
}

std::string resolvedPath(const std::string& path)
{
	// the wide call, unlike _fullpath, takes paths past MAX_PATH and keeps
	// the \\?\ prefix of one that has it
	const std::wstring wide = widened(path.c_str());
	const DWORD n = wide.empty() ? 0 : GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
	std::wstring full(n, L'\0');
	const DWORD got = n ? GetFullPathNameW(wide.c_str(), n, &full[0], nullptr) : 0;
	if (got == 0 || got >= n)
	{
		errno = wide.empty() ? ENOENT : errnoOf(GetLastError());
		return "";
	}
	const int bytes = WideCharToMultiByte(CP_ACP, 0, full.c_str(), static_cast<int>(got), nullptr, 0, nullptr, nullptr);
	std::string resolved(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
	if (bytes <= 0 || WideCharToMultiByte(CP_ACP, 0, full.c_str(), static_cast<int>(got), &resolved[0], bytes,
		nullptr, nullptr) != bytes)
	{
		errno = ENOENT;
		return "";
	}
	return resolved;
}

long long holdFile(const std::string& path, unsigned long long& device, unsigned long long& index)
{
	// no access asked and every sharing allowed: the holder stands in no
	// one's way; the C library's stat gives every file inode 0 here
	const HANDLE file = CreateFileW(systemPath(path.c_str()).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
		nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	if (file == INVALID_HANDLE_VALUE)
	{
		errno = errnoOf(GetLastError());
		return -1;
	}
	BY_HANDLE_FILE_INFORMATION information;
	if (!GetFileInformationByHandle(file, &information))
	{
		errno = errnoOf(GetLastError());
		CloseHandle(file);
		return -1;
	}
	device = information.dwVolumeSerialNumber;
	index = static_cast<unsigned long long>(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
	return reinterpret_cast<long long>(file);
}

void releaseFile(long long held)
{
	if (held != -1)
		CloseHandle(reinterpret_cast<HANDLE>(held));
}

namespace
{

// The name the system gives the file or folder at wide once every link on
// the way is followed, with no separator at its end; "" when it cannot say.
std::wstring finalPathOf(const std::wstring& wide)
{
	const HANDLE file = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
		nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	if (file == INVALID_HANDLE_VALUE)
		return L"";
	std::wstring name(32768, L'\0');
	const DWORD n = GetFinalPathNameByHandleW(file, &name[0], static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
	CloseHandle(file);
	if (n == 0 || n >= name.size())
		return L"";
	name.resize(n);
	while (!name.empty() && (name.back() == L'\\' || name.back() == L'/'))
		name.pop_back();
	return name;
}

} // end anonymous namespace

bool isSymbolicLink(const std::string& path)
{
	// a symbolic link, a junction or any other reparse point: the entry's own
	// attributes, not its target's
	const std::wstring wide = systemPath(path.c_str());
	const DWORD attributes = GetFileAttributesW(wide.c_str());
	if (attributes == INVALID_FILE_ATTRIBUTES)
		return false;
	if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
		return true;
	// Wine shows a Unix link as what it leads to, no reparse point: the file's
	// final name then lies elsewhere than in its folder under its own name
	const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
	std::wstring full(n, L'\0');
	const DWORD got = n ? GetFullPathNameW(wide.c_str(), n, &full[0], nullptr) : 0;
	if (got == 0 || got >= n)
		return false;
	full.resize(got);
	const std::wstring::size_type slash = full.find_last_of(L"\\/");
	if (slash == std::wstring::npos || slash + 1 == full.size())
		return false;
	const std::wstring file = finalPathOf(full), folder = finalPathOf(full.substr(0, slash + 1));
	const std::wstring::size_type fileSlash = file.find_last_of(L"\\/");
	if (file.empty() || folder.empty() || fileSlash == std::wstring::npos)
		return false; // nothing to tell by
	return _wcsicmp(file.substr(0, fileSlash).c_str(), folder.c_str()) != 0
		|| _wcsicmp(file.substr(fileSlash + 1).c_str(), full.substr(slash + 1).c_str()) != 0;
}

bool isDanglingLink(const std::string&)
{
	return false; // the C library follows no links here: a missing file is missing
}

void removeFile(const char* path)
{
	DeleteFileW(systemPath(path).c_str());
}

FolderLocks::~FolderLocks()
{
	for (const Lock& lock : Held)
	{
		ReleaseMutex(reinterpret_cast<HANDLE>(lock.Fd));
		CloseHandle(reinterpret_cast<HANDLE>(lock.Fd));
	}
}

bool FolderLocks::lock(const std::vector<std::string>& folders, int patienceSeconds)
{
	// A folder cannot be locked here as POSIX systems lock one; a named mutex
	// per folder, named after its full path in one case, is the same promise
	// between writers on this machine.
	std::vector<std::string> names;
	for (const std::string& folder : folders)
	{
		std::string full = resolvedPath(folder);
		if (full.empty())
			continue;
		std::replace(full.begin(), full.end(), '/', '\\');
		while (full.size() > 3 && full.back() == '\\')
			full.pop_back();
		unsigned long long hash = 14695981039346656037ull; // FNV-1a of the folder in upper case
		for (const char c : full)
			hash = (hash ^ static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)))) * 1099511628211ull;
		char name[64];
		std::snprintf(name, sizeof name, "Local\\selvarinth-folder-%016llx", hash);
		names.push_back(name);
	}
	std::sort(names.begin(), names.end());
	names.erase(std::unique(names.begin(), names.end()), names.end());
	for (const std::string& name : names)
	{
		const HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
		if (!mutex)
			continue; // no lock to be had: passed by
		const DWORD waited = WaitForSingleObject(mutex, static_cast<DWORD>(patienceSeconds) * 1000);
		if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) // abandoned: its holder died
		{
			CloseHandle(mutex);
			return false;
		}
		Held.push_back({reinterpret_cast<long long>(mutex), -1});
	}
	return true;
}

const char* glRenderer()
{
	// the engine's OpenGL driver loaded opengl32.dll; nothing is loaded here
	const HMODULE gl = GetModuleHandleA("opengl32.dll");
	if (!gl)
		return nullptr;
	typedef const unsigned char*(WINAPI * GetString)(unsigned int);
	const GetString getString = reinterpret_cast<GetString>(
		reinterpret_cast<void*>(GetProcAddress(gl, "glGetString")));
	const unsigned int GL_RENDERER_NAME = 0x1F01; // GL_RENDERER
	return getString ? reinterpret_cast<const char*>(getString(GL_RENDERER_NAME)) : nullptr;
}

std::string windowFailureMessage()
{
	return "cannot open the window: the graphics driver offers no OpenGL";
}

} // end namespace platform
