// The tool's top-down picture drawn in bands of rows on several cores: every
// band, however it is cut, equals those rows of the picture drawn whole, in
// one draw or in pieces, and the PNG streamed row by row is the one encoded
// whole.

#include "Fingerprint.h"
#include "views/MapPicture.h"
#include "WorldFixture.h"

#include <limits>
#include <new>

using namespace irr;

namespace
{

class Picture : public WorldFixture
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
		Atlas->drop();
		WorldFixture::TearDown();
	}

	//! The first world again at width x height, in pieces of side blocks past oneDraw vertices.
	void regenerate(s32 width, s32 height, s32 side = 104, u32 oneDraw = 65536)
	{
		regenerateInPieces(width, height, side, oneDraw);
	}

	//! Every row of the picture, drawn as one band.
	static std::vector<u8> whole(const MapPicture& picture)
	{
		std::vector<u8> rows(3 * size_t(picture.width()) * picture.height(), 0);
		picture.drawRows(0, picture.height(), rows.data());
		return rows;
	}

	//! Every row as eachRow hands them on, in bands of bandRows on threads cores.
	static std::vector<u8> streamed(const MapPicture& picture, u32 bandRows, u32 threads)
	{
		std::vector<u8> rows;
		const size_t rowBytes = 3 * size_t(picture.width());
		const std::string reason = picture.eachRow(bandRows, threads, [&](const u8* row) {
			rows.insert(rows.end(), row, row + rowBytes);
			return std::string();
		});
		EXPECT_EQ(reason, "");
		return rows;
	}

	video::IImage* Atlas = nullptr;
};

} // end anonymous namespace

// Bands of one row, of a block's height and one off it, of odd heights that
// cut blocks anywhere, and the chosen ones, on one core and on several: the
// same rows as the whole picture, at odd sizes and scales where block edges
// fall on pixel centres, in one draw and in pieces (past 65,536 vertices, and
// forced into small tiles).
TEST_F(Picture, BandsOfAnyHeightOnAnyCoresEqualThePictureDrawnWhole)
{
	const struct { s32 Width, Height, Scale, Side; u32 OneDraw; bool Pieces; } Cases[] = {
		{23, 17, 3, 104, 65536, false}, {9, 13, 8, 104, 65536, false}, {12, 11, 32, 104, 65536, false},
		{37, 29, 5, 7, 1000, true}, {140, 140, 1, 104, 65536, true}, {141, 120, 2, 13, 65536, true},
	};
	for (const auto& c : Cases)
	{
		regenerate(c.Width, c.Height, c.Side, c.OneDraw);
		ASSERT_EQ(Node->World.Pieces.empty(), !c.Pieces);
		SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height) + " scale "
			+ std::to_string(c.Scale) + (Node->World.Pieces.empty() ? " one draw" : " in pieces"));
		const MapPicture picture(Node->World, Atlas, c.Scale);
		ASSERT_TRUE(picture.drawable());
		ASSERT_EQ(picture.height(), u32(c.Height * c.Scale));
		const std::vector<u8> reference = whole(picture);
		const u32 s = static_cast<u32>(c.Scale);
		for (u32 band : {1u, 2u, 7u, s > 1 ? s - 1 : 3u, s, s + 1, 3 * s + 2, picture.height() - 1, 0u})
			for (u32 threads : {1u, 4u})
				EXPECT_TRUE(streamed(picture, band, threads) == reference)
					<< "bands of " << band << " rows on " << threads << " cores";
	}
}

// The same world cut into pieces draws the picture its one draw does.
TEST_F(Picture, PiecesDrawThePictureOfTheOneDraw)
{
	regenerate(61, 43);
	ASSERT_TRUE(Node->World.Pieces.empty());
	const std::vector<u8> oneDraw = whole(MapPicture(Node->World, Atlas, 3));
	regenerate(61, 43, 9, 2000);
	ASSERT_FALSE(Node->World.Pieces.empty());
	EXPECT_TRUE(streamed(MapPicture(Node->World, Atlas, 3), 5, 4) == oneDraw);
}

// Pixels pinned from the picture as it was drawn whole into one image, before
// bands: the tool's first world at 140 x 140 (in pieces) at scale 3.
TEST_F(Picture, PixelsAsTheWholeImageDrewThem)
{
	regenerate(140, 140);
	ASSERT_FALSE(Node->World.Pieces.empty());
	const std::vector<u8> rows = streamed(MapPicture(Node->World, Atlas, 3), 0, 0);
	EXPECT_EQ(fnv(FnvStart, rows.data(), rows.size()), 0xdc31a87a5c42c91dull);
}

// A mesh that cannot be drawn is refused before any row goes out.
TEST_F(Picture, AMeshOutOfRangeIsRefusedBeforeAnyRow)
{
	for (int fault = 0; fault < 2; ++fault)
	{
		regenerate(30, 20);
		const u32 last = Node->World.Indices.size() - 1;
		if (fault == 0)
			Node->World.Indices[last] = static_cast<u16>(Node->World.Vertices.size());
		else
			Node->World.Vertices[Node->World.Indices[last]].Pos.Y = std::numeric_limits<f32>::infinity();
		const MapPicture picture(Node->World, Atlas, 2);
		EXPECT_FALSE(picture.drawable());
		u32 taken = 0;
		EXPECT_EQ(picture.eachRow(0, 4, [&](const u8*) { ++taken; return std::string(); }), "");
		EXPECT_EQ(taken, 0u);
	}
}

// A row refused or thrown stops every core: no row after it, no hang, the
// reason or the exception out of eachRow.
TEST_F(Picture, ARefusedOrThrowingRowStopsEveryCore)
{
	regenerate(50, 40);
	const MapPicture picture(Node->World, Atlas, 4);
	for (u32 stop : {0u, 9u, 77u, picture.height() - 1})
	{
		u32 taken = 0;
		EXPECT_EQ(picture.eachRow(3, 4, [&](const u8*) {
			return taken++ == stop ? std::string("disk full") : std::string();
		}), "disk full");
		EXPECT_EQ(taken, stop + 1);
		taken = 0;
		EXPECT_THROW(picture.eachRow(3, 4, [&](const u8*) {
			if (taken++ == stop)
				throw std::bad_alloc();
			return std::string();
		}), std::bad_alloc);
		EXPECT_EQ(taken, stop + 1);
	}
}

// The PNG streamed as the bands are drawn is byte for byte the one encoded
// from the whole picture.
TEST_F(Picture, TheStreamedPngIsThePngEncodedWhole)
{
	regenerate(47, 31);
	const MapPicture picture(Node->World, Atlas, 5);
	PngImage image;
	static_cast<PngLayout&>(image) = pictureLayout(picture.width(), picture.height());
	image.Samples = whole(picture);
	std::string encoded;
	ASSERT_EQ(encodePng(image, encoded), "");
	std::string streamedPng;
	ASSERT_EQ(writeMapPng(picture, 4, [&](const unsigned char* data, size_t size) {
		streamedPng.append(reinterpret_cast<const char*>(data), size);
		return true;
	}), "");
	EXPECT_TRUE(streamedPng == encoded);
}
