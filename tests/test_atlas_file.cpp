// The atlas file check, over files crafted to break the engine's PNG loader or
// to hang whoever opens them: each is refused, with a reason, before a byte
// of it reaches the engine; sound atlases up to the bound pass. Then the
// loads, which hand the engine the very bytes checked.

#include "scene/AtlasFile.h"
#include "AtlasSwap.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

using testing_support::bigEndian32;

// Signature and IHDR chunk of an 8-bit RGB picture; the CRC is left zero, which
// only the engine's decoder would look at.
std::string pngHeader(unsigned long width, unsigned long height)
{
	return std::string("\x89PNG\r\n\x1a\n", 8) + bigEndian32(13) + "IHDR" + bigEndian32(width)
		+ bigEndian32(height) + std::string("\x08\x02\0\0\0", 5) + std::string(4, '\0');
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
		{ "an IHDR of the wrong length", atlas.substr(0, 8) + bigEndian32(14) + atlas.substr(12),
		  "no PNG header chunk where it belongs" },
	};
	for (const Crafted& c : cases)
	{
		SCOPED_TRACE(c.Name);
		const std::string path = write("background.png", c.Bytes);
		EXPECT_EQ(atlasFileRefusal(path.c_str()), c.Reason);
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
		EXPECT_EQ(atlasFileRefusal(c.Path.c_str()), c.Reason);
	}
	alarm(0);
}

TEST_F(AtlasFileCheck, AFileLargerThanAnyAtlasNeedsIsRefusedByItsSizeUnread)
{
	// sparse: a sound header, then nothing but a hole up to the size
	struct Case { const char* Name; unsigned long long Size; std::string Reason; };
	const Case cases[] = {
		{ "as large as an atlas may be", MaxAtlasFileBytes, "" },
		{ "one byte more", MaxAtlasFileBytes + 1, std::to_string(MaxAtlasFileBytes + 1)
		  + " bytes, more than any atlas of at most 8192 x 8192 pixels needs" },
		{ "4 GiB", 4ull << 30, "4294967296 bytes, more than any atlas of at most 8192 x 8192 pixels needs" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.Name);
		const std::string path = write("background.png", pngHeader(512, 256));
		ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(c.Size)), 0);
		EXPECT_EQ(atlasFileRefusal(path.c_str()), c.Reason);
	}
	// the bound holds the largest picture the header check lets through
	EXPECT_GE(MaxAtlasFileBytes, 8192ull * (1 + 8192ull * 8));
	EXPECT_LT(MaxAtlasFileBytes, 1ull << 31); // what the engine's memory file can hold
}

TEST_F(AtlasFileCheck, TheRefusalNamesTheFilePrintably)
{
	EXPECT_EQ(atlasRefusal("dir/background.png", "not a PNG file"), "dir/background.png: not a PNG file");
	EXPECT_EQ(atlasRefusal("x\x1b]0;OWNED\a\nsecond.png", "No such file or directory"),
		"x\\x1b]0;OWNED\\x07\\x0asecond.png: No such file or directory");
}

// The loads through the engine, on its null driver.
class AtlasLoad : public AtlasFileCheck
{
protected:
	void SetUp() override
	{
		AtlasFileCheck::SetUp();
		Device = irr::createDevice(irr::video::EDT_NULL);
		ASSERT_NE(Device, nullptr);
		Device->getLogger()->setLogLevel(irr::ELL_NONE);
		Driver = Device->getVideoDriver();
		Files = Device->getFileSystem();
		std::ifstream in(SELVARINTH_MEDIA_DIR "/background.png", std::ios::binary);
		Atlas.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
		ASSERT_FALSE(Atlas.empty());
	}
	void TearDown() override
	{
		if (Device)
			Device->drop();
		AtlasFileCheck::TearDown();
	}

	irr::IrrlichtDevice* Device = nullptr;
	irr::video::IVideoDriver* Driver = nullptr;
	irr::io::IFileSystem* Files = nullptr;
	std::string Atlas;
};

TEST_F(AtlasLoad, TheMemoryFileHoldsTheFilesBytesUnderItsAbsoluteName)
{
	const std::string path = write("background.png", Atlas);
	std::string reason = "left over";
	irr::io::IReadFile* file = readAtlasFile(Files, path.c_str(), reason);
	ASSERT_NE(file, nullptr) << reason;
	EXPECT_EQ(reason, "");
	EXPECT_EQ(std::string(file->getFileName().c_str()), fs::canonical(path).string());
	ASSERT_EQ(file->getSize(), static_cast<long>(Atlas.size()));
	std::string bytes(Atlas.size(), '\0');
	EXPECT_EQ(file->read(&bytes[0], static_cast<irr::u32>(bytes.size())), static_cast<irr::s32>(Atlas.size()));
	EXPECT_TRUE(bytes == Atlas);
	file->drop();

	reason.clear();
	EXPECT_EQ(readAtlasFile(Files, (Dir / "missing.png").c_str(), reason), nullptr);
	EXPECT_EQ(reason, "No such file or directory");
}

TEST_F(AtlasLoad, EachRefusalGivesItsOneReasonAndASoundAtlasLoads)
{
	const std::string atlas = pngHeader(512, 256);
	// sound headers whose bodies the engine cannot decode
	std::string badCrc = Atlas;
	badCrc[29] = static_cast<char>(badCrc[29] ^ 1); // the IHDR's CRC
	struct Case { const char* Name; std::string Bytes; const char* Reason; };
	const Case cases[] = {
		{ "the committed atlas", Atlas, "" },
		{ "a header and nothing more", atlas, "the engine cannot load it" },
		{ "the header's CRC wrong", badCrc, "the engine cannot load it" },
		{ "the committed atlas cut short", Atlas.substr(0, Atlas.size() / 2), "the engine cannot load it" },
		{ "a header claiming 65536 x 65536", testing_support::claimingPng(65536, 65536, 100),
		  "65536 x 65536 pixels, more than 8192 on a side" },
		{ "not a PNG", "not a picture at all, but long enough to hold a header\n", "not a PNG file" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.Name);
		const std::string path = write("background.png", c.Bytes);
		for (const bool asTexture : { false, true })
		{
			SCOPED_TRACE(asTexture ? "a texture" : "an image");
			std::string reason = "left over";
			// the null driver's textures have no size: the image shows the picture
			irr::core::dimension2du size(512, 256);
			if (asTexture)
			{
				Driver->removeAllTextures(); // the driver would hand out the one it has
				irr::video::ITexture* texture = loadAtlasTexture(Driver, Files, path.c_str(), reason);
				if (!texture)
					size = irr::core::dimension2du(0, 0);
				else
					EXPECT_EQ(texture, Driver->findTexture(fs::canonical(path).c_str()));
			}
			else
			{
				irr::video::IImage* image = loadAtlasImage(Driver, Files, path.c_str(), reason);
				size = image ? image->getDimension() : irr::core::dimension2du(0, 0);
				if (image)
					image->drop();
			}
			EXPECT_EQ(reason, c.Reason);
			EXPECT_EQ(size, *c.Reason ? irr::core::dimension2du(0, 0) : irr::core::dimension2du(512, 256));
		}
	}
}

// The engine decodes the bytes checked, not whatever lies under the name when
// it looks: with a helper process swapping a sound atlas and one whose header
// claims 65536 x 65536 into the name, every load is the atlas or the refusal.
TEST_F(AtlasLoad, ASwapUnderTheNameNeverReachesTheEngine)
{
	const std::string good = write("good.png", Atlas);
	const std::string bad = write("bad.png", testing_support::claimingPng(65536, 65536, 100));
	const std::string target = write("background.png", Atlas);
	const pid_t swapper = fork();
	ASSERT_GE(swapper, 0);
	if (swapper == 0)
	{
		testing_support::swapFiles(good, bad, target, 60);
		_exit(0);
	}
	int loaded = 0, refused = 0;
	for (int i = 0; i < 300; ++i)
	{
		std::string reason;
		irr::video::IImage* image = loadAtlasImage(Driver, Files, target.c_str(), reason);
		if (image)
		{
			EXPECT_EQ(image->getDimension(), irr::core::dimension2du(512, 256));
			image->drop();
			++loaded;
		}
		else
		{
			EXPECT_EQ(reason, "65536 x 65536 pixels, more than 8192 on a side");
			++refused;
		}
	}
	EXPECT_EQ(waitpid(swapper, nullptr, WNOHANG), 0) << "the swapper stopped early";
	kill(swapper, SIGKILL);
	waitpid(swapper, nullptr, 0);
	// both files were met, or there was no race
	EXPECT_GT(loaded, 0);
	EXPECT_GT(refused, 0);
}

TEST_F(AtlasFileCheck, TheCommittedAtlasPasses)
{
	EXPECT_EQ(atlasFileRefusal(SELVARINTH_MEDIA_DIR "/background.png"), "");
}

} // end anonymous namespace
