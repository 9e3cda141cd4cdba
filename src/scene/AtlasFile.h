// The atlas file, checked and read through one descriptor before the engine's
// image loader sees it: that loader trusts the size a PNG header claims, and
// opening a pipe blocks. The engine then decodes the very bytes checked, from
// memory, so a file swapped under the name in between never reaches it.

#ifndef SELVARINTH_ATLAS_FILE_H_INCLUDED
#define SELVARINTH_ATLAS_FILE_H_INCLUDED

#include <irrlicht.h>

#include <string>
#include <vector>

//! The name the map's atlas is loaded by, from the working directory.
const char* const AtlasFileName = "background.png";

//! Largest width or height an atlas may claim; the committed one is 512 x 256.
const unsigned MaxAtlasSide = 8192;

//! Largest atlas file read, in bytes. The biggest picture the check accepts,
//! MaxAtlasSide on each side at 8 bytes a pixel (16-bit RGBA, the widest PNG
//! pixel), is 8192 rows of a filter byte and 65536 bytes: 536,879,104 bytes,
//! which deflate cannot make larger than by its 5 bytes in 65535 of stored
//! blocks. A 64th on top covers those, Adam7's extra filter bytes and chunk
//! framing for IDAT chunks of 1 KiB or more; 16 MiB more leaves room for
//! ancillary chunks (ICC profiles, text). Anything larger is no atlas, and
//! is refused before a byte of its body is read.
const unsigned long long MaxAtlasFileBytes = 8192ull * (1 + 8192ull * 8)
	+ 8192ull * (1 + 8192ull * 8) / 64 + (16ull << 20);

//! "" when path is a regular file of at most MaxAtlasFileBytes that starts
//! with a sound PNG header of at most MaxAtlasSide on a side; otherwise why
//! not in a few words (the system's reason when the file cannot be opened),
//! without the path.
/** Never blocks: a FIFO or a device is refused before anything is read. */
std::string atlasFileRefusal(const char* path);

//! The file at path, checked as atlasFileRefusal does and read whole through
//! the same descriptor, as an engine memory file named as the engine would
//! name the file itself (its absolute path); null on refusal, with reason.
/** Throws std::bad_alloc when the bytes do not fit in memory. */
irr::io::IReadFile* readAtlasFile(irr::io::IFileSystem* fileSystem, const char* path,
	std::string& reason);

//! The atlas texture from path, a driver texture of that name made under the
//! driver's texture-creation flags as they are; null on refusal, with reason:
//! the check's, or that the engine cannot decode the checked bytes.
irr::video::ITexture* loadAtlasTexture(irr::video::IVideoDriver* driver,
	irr::io::IFileSystem* fileSystem, const char* path, std::string& reason);

//! The atlas picture from path, as loadAtlasTexture but as an image the
//! caller drops; null on refusal (an empty picture too), with reason.
irr::video::IImage* loadAtlasImage(irr::video::IVideoDriver* driver,
	irr::io::IFileSystem* fileSystem, const char* path, std::string& reason);

//! Why path gives no atlas, for a one-line message: the path made printable,
//! ": " and the reason a load gave.
std::string atlasRefusal(const char* path, const std::string& reason);

//! The folder of path, with its separator; "" for "".
std::string folderOf(const std::string& path);

//! The atlas paths beside the program, then in its data folder; both programs search them.
std::vector<std::string> atlasPlacesBeyond(const std::string& programFolder, const char* dataFromProgram);

#endif
