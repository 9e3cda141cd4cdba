#include "AtlasFile.h"
#include "Platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{

// The signature, then the first chunk, which must be a 13-byte IHDR: its
// length, type, width, height, five one-byte fields, and its CRC.
const unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
const size_t HeaderSize = 8 + 4 + 4 + 13 + 4;

unsigned long bigEndian32(const unsigned char* p)
{
	return static_cast<unsigned long>(p[0]) << 24 | static_cast<unsigned long>(p[1]) << 16
		| static_cast<unsigned long>(p[2]) << 8 | static_cast<unsigned long>(p[3]);
}

// Reads up to size bytes; fewer only at the end of the file. -1 on error.
ssize_t readFully(int fd, unsigned char* buffer, size_t size)
{
	size_t got = 0;
	while (got < size)
	{
		const ssize_t n = ::read(fd, buffer + got, size - got);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			return -1;
		if (n == 0)
			break;
		got += static_cast<size_t>(n);
	}
	return static_cast<ssize_t>(got);
}

bool refuse(std::string& reason, const std::string& why)
{
	reason = why;
	return false;
}

} // end anonymous namespace

bool checkAtlasFile(const char* path, std::string& reason)
{
	// stat first, so that no device or FIFO is ever opened; the descriptor is
	// checked again in case the name changed in between
	struct stat st;
	if (::stat(path, &st) != 0)
		return refuse(reason, std::strerror(errno));
	if (!S_ISREG(st.st_mode))
		return refuse(reason, "not a regular file");
	const int fd = platform::openForReading(path);
	if (fd < 0)
		return refuse(reason, std::strerror(errno));
	unsigned char header[HeaderSize];
	ssize_t got = -1;
	int error = 0;
	if (::fstat(fd, &st) != 0)
		error = errno;
	else if (S_ISREG(st.st_mode))
	{
		got = readFully(fd, header, sizeof header);
		if (got < 0)
			error = errno;
	}
	::close(fd);
	if (error)
		return refuse(reason, std::strerror(error));
	if (got < 0)
		return refuse(reason, "not a regular file");

	const size_t n = static_cast<size_t>(got);
	if (n == 0)
		return refuse(reason, "an empty file");
	if (std::memcmp(header, Signature, n < sizeof Signature ? n : sizeof Signature) != 0)
		return refuse(reason, "not a PNG file");
	if (n < HeaderSize)
		return refuse(reason, "truncated PNG header");
	if (bigEndian32(header + 8) != 13 || std::memcmp(header + 12, "IHDR", 4) != 0)
		return refuse(reason, "no PNG header chunk where it belongs");

	const unsigned long width = bigEndian32(header + 16), height = bigEndian32(header + 20);
	if (width == 0 || height == 0)
		return refuse(reason, std::to_string(width) + " x " + std::to_string(height)
			+ " pixels, an empty picture");
	if (width > MaxAtlasSide || height > MaxAtlasSide)
		return refuse(reason, std::to_string(width) + " x " + std::to_string(height)
			+ " pixels, more than " + std::to_string(MaxAtlasSide) + " on a side");
	reason.clear();
	return true;
}

std::string atlasRefusal(const char* path)
{
	std::string reason;
	if (checkAtlasFile(path, reason))
		reason = "the engine cannot load it";
	return std::string(path) + ": " + reason;
}
