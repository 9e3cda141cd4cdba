// hold_file PATH SECONDS: holds PATH open for reading, sharing it for
// reading only, as an editor or a viewer that keeps a file open does on
// Windows: meanwhile no other program may rename, replace or delete it.
// Prints "held" once it holds the file, then sleeps SECONDS and lets go.
// Exit 1 with one line when the file cannot be opened, 2 on misuse.

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
	char* end = nullptr;
	const long seconds = argc == 3 ? std::strtol(argv[2], &end, 10) : -1;
	if (argc != 3 || *end != '\0' || seconds < 0 || seconds > 3600)
	{
		std::fprintf(stderr, "usage: hold_file PATH SECONDS (0 to 3600)\n");
		return 2;
	}
	const int n = MultiByteToWideChar(CP_ACP, 0, argv[1], -1, nullptr, 0);
	std::wstring path(static_cast<size_t>(n > 0 ? n : 1), L'\0');
	MultiByteToWideChar(CP_ACP, 0, argv[1], -1, &path[0], n);
	// no FILE_SHARE_DELETE: a rename or delete of it fails while it is open
	const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
		FILE_ATTRIBUTE_NORMAL, nullptr);
	if (file == INVALID_HANDLE_VALUE)
	{
		std::fprintf(stderr, "hold_file: cannot open %s: error %lu\n", argv[1], GetLastError());
		return 1;
	}
	::_setmode(::_fileno(stdout), _O_BINARY); // "held", no carriage return
	std::printf("held\n");
	std::fflush(stdout);
	Sleep(static_cast<DWORD>(seconds) * 1000);
	CloseHandle(file);
	return 0;
}
