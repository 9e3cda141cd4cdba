// The export formats' rows against their writers: what a row says of its
// format (one file or a set, textured, --solid) is what the writer does.

#include "WorldFixture.h"

#include "WorldMesh.h"
#include "WorldWriters.h"

#include <cctype>

namespace
{

// Each test gets the seeded world from WorldFixture plus the atlas image, and written() turns both
// into a mesh and collects the files a writer makes of it. The test walks the format table and
// holds each row's flags against that output, once plain and once solid.
class ExportFormats : public WorldFixture
{
protected:
	void SetUp() override
	{
		WorldFixture::SetUp();
		Atlas = Driver->createImageFromFile(SELVARINTH_MEDIA_DIR "/background.png");
		ASSERT_NE(Atlas, nullptr);
	}

	void TearDown() override
	{
		// TearDown runs even after the assertion in SetUp fails, so Atlas may still be null here.
		if (Atlas)
			Atlas->drop();
		WorldFixture::TearDown();
	}

	// Uses EXPECT because ASSERT needs a function returning void; callers check the list before
	// indexing it.
	std::vector<ExportFile> written(const std::string& path, bool solid)
	{
		std::vector<ExportFile> files;
		EXPECT_TRUE(createWorldWriter(path, solid)->writeWorld(WorldMesh(*Node, Atlas, 1), path, files))
			<< path;
		return files;
	}

	irr::video::IImage* Atlas = nullptr;
};

TEST_F(ExportFormats, EachRowSaysWhatItsWriterDoes)
{
	for (const ExportFormat& format : exportFormats())
	{
		const std::string path = std::string("out/w") + format.Extension;
		SCOPED_TRACE(path);
		std::string upper = path;
		for (char& c : upper)
			c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
		// Compares addresses: the lookup must return the table's own row, not an equal copy.
		EXPECT_EQ(findExportFormat(path), &format);
		EXPECT_EQ(findExportFormat(upper), &format) << "the extension in any case";

		std::unique_ptr<IWorldWriter> writer = createWorldWriter(path, false);
		ASSERT_TRUE(writer);
		EXPECT_EQ(writer->usesAtlas(), format.Textured);

		const std::vector<ExportFile> files = written(path, false);
		ASSERT_FALSE(files.empty());
		EXPECT_EQ(files[0].Path, path);
		EXPECT_EQ(files.size() == 1, format.SingleFile) << files.size() << " files";
		EXPECT_TRUE(format.SingleFile || !format.ToStdout) << "a set cannot go to one stream";

		const std::vector<ExportFile> solid = written(path, true);
		ASSERT_EQ(solid.size(), files.size());
		// Only the first file's bytes count: a row with Solid set needs them to differ, one
		// without needs them identical.
		EXPECT_EQ(solid[0].Bytes != files[0].Bytes, format.Solid) << "--solid changes nothing or not";
	}
	EXPECT_EQ(findExportFormat("w.png"), nullptr);
	EXPECT_EQ(findExportFormat("glb"), nullptr);
	EXPECT_EQ(findExportFormat(".glb"), nullptr) << "a name, not an extension";
}

} // end anonymous namespace
