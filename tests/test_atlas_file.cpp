// The atlas file check, over files crafted to break the engine's PNG loader or
// to hang whoever opens them: each is refused, with a reason, before a byte
// of it reaches the engine; sound atlases up to the bound pass.

#include "AtlasFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

std::string bigEndian(unsigned long v)
{
	return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
		static_cast<char>(v)};
}

// Signature and IHDR chunk of an 8-bit RGB picture; the CRC is left zero, which
// only the engine's decoder would look at.
std::string pngHeader(unsigned long width, unsigned long height)
{
	return std::string("\x89PNG\r\n\x1a\n", 8) + bigEndian(13) + "IHDR" + bigEndian(width)
		+ bigEndian(height) + std::string("\x08\x02\0\0\0", 5) + std::string(4, '\0');
}

class AtlasFileCheck : public testing::Test
{
protected:
	void SetUp() override
	{
		std::string name = (fs::temp_directory_path() / "test_atlas_file.XXXXXX").string();
		if (!mkdtemp(name.data()))
			throw std::runtime_error("cannot make a scratch directory");
		Dir = name;
	}
	void TearDown() override { fs::remove_all(Dir); }

	std::string write(const std::string& name, const std::string& bytes)
	{
		std::ofstream(Dir / name, std::ios::binary) << bytes;
		return (Dir / name).string();
	}

	fs::path Dir;
};

struct Crafted
{
	const char* Name;
	std::string Bytes;
	const char* Reason; // "" when the file is accepted
};

TEST_F(AtlasFileCheck, CraftedFilesAreRefusedWithTheirReasonAndSoundOnesAccepted)
{
	const std::string atlas = pngHeader(512, 256);
	const std::vector<Crafted> cases = {
		{ "a sound 512 x 256 atlas", atlas + "IDAT and the rest", "" },
		{ "the largest accepted, 8192 on each side", pngHeader(8192, 8192), "" },
		{ "a huge header, 60000 x 60000", pngHeader(60000, 60000),
		  "60000 x 60000 pixels, more than 8192 on a side" },
		{ "one pixel too wide", pngHeader(8193, 1), "8193 x 1 pixels, more than 8192 on a side" },
		{ "one pixel too tall", pngHeader(1, 8193), "1 x 8193 pixels, more than 8192 on a side" },
		{ "a width past 2^31", pngHeader(0x80000000ul, 256),
		  "2147483648 x 256 pixels, more than 8192 on a side" },
		{ "zero width", pngHeader(0, 256), "0 x 256 pixels, an empty picture" },
		{ "zero height", pngHeader(512, 0), "512 x 0 pixels, an empty picture" },
		{ "truncated in the size", atlas.substr(0, 20), "truncated PNG header" },
		{ "truncated in the signature", atlas.substr(0, 5), "truncated PNG header" },
		{ "truncated before the CRC", atlas.substr(0, 30), "truncated PNG header" },
		{ "empty", "", "an empty file" },
		{ "a JPEG named .png", std::string("\xff\xd8\xff\xe0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20)
		  + std::string(64, '\0'), "not a PNG file" },
		{ "text", "not a picture at all, but long enough to hold a header\n", "not a PNG file" },
		{ "a signature with its line endings translated", "\x89PNG\n\x1a\n" + atlas.substr(8),
		  "not a PNG file" },
		{ "another chunk first", atlas.substr(0, 12) + "IDAT" + atlas.substr(16),
		  "no PNG header chunk where it belongs" },
		{ "an IHDR of the wrong length", atlas.substr(0, 8) + bigEndian(14) + atlas.substr(12),
		  "no PNG header chunk where it belongs" },
	};
	for (const Crafted& c : cases)
	{
		SCOPED_TRACE(c.Name);
		const std::string path = write("background.png", c.Bytes);
		std::string reason = "left over";
		EXPECT_EQ(checkAtlasFile(path.c_str(), reason), !*c.Reason);
		EXPECT_EQ(reason, c.Reason);
	}
}

TEST_F(AtlasFileCheck, WhatIsNoRegularFileIsRefusedWithoutBlocking)
{
	const std::string atlas = write("atlas.png", pngHeader(512, 256));
	const std::string fifo = (Dir / "fifo.png").string();
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	const std::string link = (Dir / "link.png").string(), dangling = (Dir / "dangling.png").string();
	fs::create_symlink(atlas, link);
	fs::create_symlink(Dir / "nowhere.png", dangling);
	fs::create_directory(Dir / "folder.png");

	struct Case { const char* Name; std::string Path; const char* Reason; };
	const Case cases[] = {
		{ "a FIFO", fifo, "not a regular file" },
		{ "a directory", (Dir / "folder.png").string(), "not a regular file" },
		{ "a character device", "/dev/zero", "not a regular file" },
		{ "a missing file", (Dir / "missing.png").string(), "No such file or directory" },
		{ "a link to nothing", dangling, "No such file or directory" },
		{ "a path through a file", atlas + "/x.png", "Not a directory" },
		{ "a link to a sound atlas", link, "" },
	};
	alarm(20); // a check that blocks on the FIFO ends the test here, not never
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.Name);
		std::string reason = "left over";
		EXPECT_EQ(checkAtlasFile(c.Path.c_str(), reason), !*c.Reason);
		EXPECT_EQ(reason, c.Reason);
	}
	alarm(0);
}

TEST_F(AtlasFileCheck, TheRefusalNamesTheFileAndOwnsUpWhenOnlyTheEngineRefuses)
{
	const std::string broken = write("broken.png", "not a picture at all, but long enough to hold a header\n");
	EXPECT_EQ(atlasRefusal(broken.c_str()), broken + ": not a PNG file");
	const std::string sound = write("sound.png", pngHeader(512, 256));
	EXPECT_EQ(atlasRefusal(sound.c_str()), sound + ": the engine cannot load it");
}

TEST_F(AtlasFileCheck, TheCommittedAtlasPasses)
{
	std::string reason;
	EXPECT_TRUE(checkAtlasFile(SELVARINTH_MEDIA_DIR "/background.png", reason)) << reason;
}

} // end anonymous namespace
