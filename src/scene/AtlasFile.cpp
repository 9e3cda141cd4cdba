#include "scene/AtlasFile.h"
#include "platform/Platform.h"
#include "platform/Printable.h"

#include <cerrno>
#include <cstring>
#include <memory>

using namespace irr;

namespace
{

// The signature, then the first chunk, which must be a 13-byte IHDR: its
// length, type, width, height, five one-byte fields, and its CRC.
const unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
const size_t HeaderSize = 8 + 4 + 4 + 13 + 4;

const char* const EngineRefusal = "the engine cannot load it";

unsigned long bigEndian32(const unsigned char* p)
{
	return static_cast<unsigned long>(p[0]) << 24 | static_cast<unsigned long>(p[1]) << 16
		| static_cast<unsigned long>(p[2]) << 8 | static_cast<unsigned long>(p[3]);
}

bool refuse(std::string& reason, const std::string& why)
{
	reason = why;
	return false;
}

// Why the first n bytes of a file are no atlas header; empty when they are one.
std::string headerRefusal(const unsigned char* header, size_t n)
{
	if (n == 0)
		return "an empty file";
	if (std::memcmp(header, Signature, n < sizeof Signature ? n : sizeof Signature) != 0)
		return "not a PNG file";
	if (n < HeaderSize)
		return "truncated PNG header";
	if (bigEndian32(header + 8) != 13 || std::memcmp(header + 12, "IHDR", 4) != 0)
		return "no PNG header chunk where it belongs";

	const unsigned long width = bigEndian32(header + 16), height = bigEndian32(header + 20);
	const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
	if (width == 0 || height == 0)
		return size + ", an empty picture";
	if (width > MaxAtlasSide || height > MaxAtlasSide)
		return size + ", more than " + std::to_string(MaxAtlasSide) + " on a side";
	return "";
}

// The atlas at path opened once and checked through its descriptor: a
// regular file of a size an atlas can have, whose header is sound. On
// success the descriptor is left open at the end of the header, which is in
// header, and st describes the file; on refusal it is closed.
class CheckedAtlas
{
public:
	CheckedAtlas(const char* path, std::string& reason)
	{
		// stat first, so that no device or FIFO named is ever opened; then the
		// descriptor itself decides, in case the name changed in between
		platform::FileStatus named;
		if (!platform::statusOf(path, named))
		{
			refuse(reason, std::strerror(errno));
			return;
		}
		if (!named.Regular)
		{
			refuse(reason, "not a regular file");
			return;
		}
		Fd = platform::openForReading(path);
		if (Fd < 0)
		{
			refuse(reason, std::strerror(errno));
			return;
		}
		if (!platform::statusOf(Fd, Stat))
			fail(reason, std::strerror(errno));
		else if (!Stat.Regular)
			fail(reason, "not a regular file");
		else if (Stat.Size > MaxAtlasFileBytes)
			fail(reason, std::to_string(Stat.Size) + " bytes, more than any atlas of at most "
				+ std::to_string(MaxAtlasSide) + " x " + std::to_string(MaxAtlasSide)
				+ " pixels needs");
		else
		{
			const long long got = platform::readFully(Fd, Header, sizeof Header);
			if (got < 0)
				fail(reason, std::strerror(errno));
			else
			{
				HeaderBytes = static_cast<size_t>(got);
				const std::string why = headerRefusal(Header, HeaderBytes);
				if (!why.empty())
					fail(reason, why);
				else
					reason.clear();
			}
		}
	}

	~CheckedAtlas()
	{
		if (Fd >= 0)
			platform::closeFile(Fd);
	}

	CheckedAtlas(const CheckedAtlas&) = delete;
	CheckedAtlas& operator=(const CheckedAtlas&) = delete;

	bool ok() const { return Fd >= 0; }

	int Fd = -1;
	platform::FileStatus Stat;
	unsigned char Header[HeaderSize];
	size_t HeaderBytes = 0;

private:
	void fail(std::string& reason, const std::string& why)
	{
		refuse(reason, why);
		platform::closeFile(Fd);
		Fd = -1;
	}
};

} // end anonymous namespace

std::string atlasFileRefusal(const char* path)
{
	std::string reason;
	CheckedAtlas checked(path, reason);
	return reason;
}

io::IReadFile* readAtlasFile(io::IFileSystem* fileSystem, const char* path, std::string& reason)
{
	CheckedAtlas atlas(path, reason);
	if (!atlas.ok())
		return 0;

	// the size the descriptor had when checked; bytes added after it are not
	// the checked file's, and a file cut short gives what it still holds
	const size_t size = static_cast<size_t>(atlas.Stat.Size) > atlas.HeaderBytes
		? static_cast<size_t>(atlas.Stat.Size) : atlas.HeaderBytes;
	std::unique_ptr<c8[]> bytes(new c8[size]);
	std::memcpy(bytes.get(), atlas.Header, atlas.HeaderBytes);
	const long long rest = platform::readFully(atlas.Fd,
		reinterpret_cast<unsigned char*>(bytes.get()) + atlas.HeaderBytes, size - atlas.HeaderBytes);
	if (rest < 0)
	{
		refuse(reason, std::strerror(errno));
		return 0;
	}

	// the engine names a file it opens by its absolute path; so does this one,
	// and the memory file frees the bytes when the last user drops it
	io::IReadFile* file = fileSystem->createMemoryReadFile(bytes.get(),
		static_cast<s32>(atlas.HeaderBytes + static_cast<size_t>(rest)),
		fileSystem->getAbsolutePath(path), true);
	bytes.release();
	return file;
}

namespace
{

// Drops an engine object when the scope ends, thrown out of or not.
struct Dropper
{
	IReferenceCounted* Object;
	~Dropper() { Object->drop(); }
};

// What decode makes of the atlas at path read into memory; null with the
// check's reason, or with the engine's refusal when decode gives nothing.
template <typename Decode>
auto decodeAtlas(io::IFileSystem* fileSystem, const char* path, std::string& reason, Decode decode)
	-> decltype(decode(static_cast<io::IReadFile*>(0)))
{
	io::IReadFile* file = readAtlasFile(fileSystem, path, reason);
	if (!file)
		return 0;
	const Dropper dropFile = { file };
	const auto decoded = decode(file);
	if (!decoded)
		reason = EngineRefusal;
	return decoded;
}

} // end anonymous namespace

video::ITexture* loadAtlasTexture(video::IVideoDriver* driver, io::IFileSystem* fileSystem,
	const char* path, std::string& reason)
{
	return decodeAtlas(fileSystem, path, reason,
		[driver](io::IReadFile* file) { return driver->getTexture(file); });
}

video::IImage* loadAtlasImage(video::IVideoDriver* driver, io::IFileSystem* fileSystem,
	const char* path, std::string& reason)
{
	return decodeAtlas(fileSystem, path, reason, [driver](io::IReadFile* file)
	{
		video::IImage* image = driver->createImageFromFile(file);
		if (image && (image->getDimension().Width == 0 || image->getDimension().Height == 0))
		{
			image->drop(); // no picture to draw with
			image = 0;
		}
		return image;
	});
}

std::string atlasRefusal(const char* path, const std::string& reason)
{
	return printable(path) + ": " + reason;
}

std::string folderOf(const std::string& path)
{
	const std::string::size_type end = path.find_last_of(platform::PathSeparators);
	return end == std::string::npos ? "" : path.substr(0, end + 1);
}

// programFolder ends in its separator ("" when the system does not say);
// the Windows zip keeps its data beside the program, which is listed once.
// The viewer looks in the working directory before these places, the tool
// after them.
std::vector<std::string> atlasPlacesBeyond(const std::string& programFolder, const char* dataFromProgram)
{
	std::vector<std::string> places;
	if (programFolder.empty())
		return places;
	places.push_back(programFolder + AtlasFileName);
	const std::string installed = programFolder + dataFromProgram + "/" + AtlasFileName;
	if (std::string(dataFromProgram) != ".")
		places.push_back(installed);
	return places;
}
