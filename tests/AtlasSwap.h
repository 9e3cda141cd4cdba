// Files for racing the atlas check: a small PNG whose header claims a picture
// far larger than its data, and a loop that swaps two files in under one name.

#ifndef SELVARINTH_ATLAS_SWAP_H_INCLUDED
#define SELVARINTH_ATLAS_SWAP_H_INCLUDED

#include <zlib.h>

#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace testing_support
{

inline std::string bigEndian32(unsigned long v)
{
	return { static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
		static_cast<char>(v) };
}

//! One PNG chunk with its length and a true CRC, which the engine's decoder checks.
inline std::string pngChunk(const char* type, const std::string& data)
{
	const std::string body = std::string(type, 4) + data;
	const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
	return bigEndian32(data.size()) + body + bigEndian32(crc);
}

//! A sound 8-bit RGB PNG that claims width x height but holds only its
//! first rows, all black. With 65536 x 65536 and 100 rows it is some 19 KB,
//! and the engine's 32-bit image size of it wraps to 0.
inline std::string claimingPng(unsigned long width, unsigned long height, unsigned long rows)
{
	const std::string header = bigEndian32(width) + bigEndian32(height) + std::string("\x08\x02\0\0\0", 5);
	const std::vector<Bytef> raw(rows * (1 + width * 3), 0);
	uLongf size = compressBound(static_cast<uLong>(raw.size()));
	std::vector<Bytef> packed(size);
	compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
	return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
		+ pngChunk("IDAT", std::string(packed.begin(), packed.begin() + size)) + pngChunk("IEND", "");
}

//! Renames a fresh link to good, then one to bad, into target, over and over
//! for at most seconds: every open of target finds one whole file or the other.
inline void swapFiles(const std::string& good, const std::string& bad, const std::string& target,
	int seconds)
{
	const std::string link = target + ".swap";
	const time_t end = time(nullptr) + seconds;
	while (time(nullptr) < end)
		for (const std::string* from : { &good, &bad })
		{
			unlink(link.c_str());
			if (::link(from->c_str(), link.c_str()) != 0 || rename(link.c_str(), target.c_str()) != 0)
				return;
		}
}

} // end namespace testing_support

#endif
