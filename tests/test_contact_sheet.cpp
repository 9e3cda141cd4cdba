// The gallery's sheet: where its pictures and texts lie for a few counts and
// columns, and every pixel of a sheet against one put together here from
// the pictures drawn whole and the seeds' texts drawn in the baked glyphs,
// whatever the cores.

#include "views/ContactSheet.h"
#include "views/MapPicture.h"
#include "files/BakedFont.h"
#include "world/WorldMap.h"

#include <gtest/gtest.h>

#include <irrlicht.h>

#include <algorithm>
#include <cstring>
#include <set>

using namespace irr;

namespace
{

// The strip under each picture holds one line of text with LabelGap above and below. It is summed
// here from the font, so the layout's cell height is checked against a second calculation.
const u32 LabelHeight = 2 * LabelGap + static_cast<u32>(SheetFont.Ascent + SheetFont.Descent);

// Both ends are included: range(0, 8) gives nine seeds.
std::vector<u32> range(u32 from, u32 to)
{
	std::vector<u32> seeds;
	for (u32 s = from; s <= to; ++s)
		seeds.push_back(s);
	return seeds;
}

SWorldParameters sized(s32 width, s32 height)
{
	SWorldParameters p;
	p.MapWidth = width;
	p.MapHeight = height;
	return p;
}

TEST(ContactSheet, LaysOutColumnsRowsAndCells)
{
	// The inputs come first, then the layout expected of them. A ColumnsAsked of 0 leaves the
	// choice of columns to the layout.
	struct Case
	{
		const char* Name;
		std::vector<u32> Seeds;
		SWorldParameters Parameters;
		u32 Scale, ColumnsAsked;
		u32 Columns, Rows, CellWidth;
	};
	// The largest u32 has ten digits. Beside a picture only 8 pixels wide, this text sets the
	// cell's width instead of the picture.
	const u32 tenDigits = static_cast<u32>(SheetFont.textWidth("4294967295"));
	// Traced for ten seeds: 100 blocks at scale 2 make a picture 200 pixels wide, and 3 x 3 holds
	// only nine, so there are 4 columns and 3 rows. Nine columns asked for three seeds shrink to
	// 3, so no column stays empty.
	const std::vector<Case> cases = {
		{"nine, about square", range(0, 8), sized(100, 100), 2, 0, 3, 3, 200},
		{"ten: four columns", range(0, 9), sized(100, 100), 2, 0, 4, 3, 200},
		{"one", {7}, sized(100, 100), 1, 0, 1, 1, 100},
		{"two columns asked", range(0, 4), sized(100, 100), 1, 2, 2, 3, 100},
		{"more columns than seeds", range(0, 2), sized(100, 100), 1, 9, 3, 1, 100},
		{"one column", range(0, 2), sized(60, 30), 3, 1, 1, 3, 180},
		{"text wider than the picture", {4294967295u, 1}, sized(8, 8), 1, 0, 2, 1, tenDigits},
	};
	for (const Case& c : cases)
	{
		const SSheetLayout l = sheetLayout(c.Seeds, c.Parameters, c.Scale, c.ColumnsAsked);
		EXPECT_EQ(l.Columns, c.Columns) << c.Name;
		EXPECT_EQ(l.Rows, c.Rows) << c.Name;
		EXPECT_EQ(l.CellWidth, c.CellWidth) << c.Name;
		const u32 tileWidth = static_cast<u32>(c.Parameters.MapWidth) * c.Scale;
		const u32 tileHeight = static_cast<u32>(c.Parameters.MapHeight) * c.Scale;
		EXPECT_EQ(l.CellHeight, tileHeight + LabelHeight) << c.Name;
		// Gaps lie between the cells and along both outer edges, one more than there are cells:
		// three columns of 200 come to 600 + 4 * SheetGap.
		EXPECT_EQ(l.Width, SheetGap + c.Columns * (c.CellWidth + SheetGap)) << c.Name;
		EXPECT_EQ(l.Height, SheetGap + c.Rows * (tileHeight + LabelHeight + SheetGap)) << c.Name;
		// the last world: in its row and column, the picture in the middle of its cell
		const u32 k = l.Count - 1;
		// For ten seeds k is 9, which lies in column 9 % 4 = 1 and row 9 / 4 = 2. The division
		// rounds down, so an odd spare pixel falls to the right of the picture.
		EXPECT_EQ(l.tileX(k), SheetGap + (k % c.Columns) * (c.CellWidth + SheetGap) + (c.CellWidth - tileWidth) / 2) << c.Name;
		EXPECT_EQ(l.tileY(k), SheetGap + (k / c.Columns) * (tileHeight + LabelHeight + SheetGap)) << c.Name;
		// textY is the baseline, not the top of the letters, hence the ascent on top of the gap.
		EXPECT_EQ(l.textY(k), l.tileY(k) + tileHeight + LabelGap + static_cast<u32>(SheetFont.Ascent)) << c.Name;
	}
	// The expected number is the smallest whose square holds all the worlds: 5 needs 3, and 1000
	// needs 32, as 31 * 31 is only 961.
	for (const auto& columns : std::vector<std::pair<u32, u32>>{{1, 1}, {2, 2}, {4, 2}, {5, 3}, {16, 4}, {17, 5}, {1000, 32}})
		EXPECT_EQ(defaultColumns(columns.first), columns.second) << columns.first << " worlds";
}

// The atlas is read through a null driver, so no window is needed. expected() builds the sheet the
// plain way, rows() gathers what eachSheetRow hands out, and the test compares the two byte for
// byte.
class Sheet : public ::testing::Test
{
protected:
	void SetUp() override
	{
		SIrrlichtCreationParameters params;
		params.DriverType = video::EDT_NULL;
		params.LoggingLevel = ELL_NONE;
		Device = createDeviceEx(params);
		ASSERT_NE(Device, nullptr);
		Atlas = Device->getVideoDriver()->createImageFromFile(SELVARINTH_MEDIA_DIR "/background.png");
		ASSERT_NE(Atlas, nullptr);
	}

	// A failed assertion in SetUp skips the test but still runs this, so either pointer may be
	// null here.
	void TearDown() override
	{
		if (Atlas)
			Atlas->drop();
		if (Device)
			Device->drop();
	}

	// The sheet put together from its parts: the background, each world's
	// picture drawn whole at its place, each seed's text in the glyphs.
	std::vector<u8> expected(const std::vector<u32>& seeds, const SWorldParameters& parameters, u32 scale,
		const SSheetLayout& l) const
	{
		const size_t width = static_cast<size_t>(l.Width);
		// Three bytes a pixel, rows packed without padding. The background goes in first because
		// pictures and texts cover only part of it.
		std::vector<u8> sheet(3 * width * static_cast<size_t>(l.Height));
		for (size_t p = 0; p < sheet.size(); p += 3)
			std::memcpy(&sheet[p], SheetBackground, 3);
		for (u32 k = 0; k < seeds.size(); ++k)
		{
			WorldMap world(parameters);
			world.generate(seeds[k]);
			const MapPicture picture(world, Atlas, static_cast<s32>(scale));
			// The picture is drawn into a buffer of its own width, then copied row by row, since a
			// row of the sheet is longer than a row of the picture.
			std::vector<u8> tile(3 * size_t(picture.width()) * picture.height(), 0);
			picture.drawRows(0, picture.height(), tile.data());
			for (u32 y = 0; y < picture.height(); ++y)
				std::memcpy(&sheet[3 * ((l.tileY(k) + y) * width + l.tileX(k))], &tile[3 * size_t(y) * picture.width()],
					3 * size_t(picture.width()));
			const std::string text = std::to_string(seeds[k]);
			drawBakedText(SheetFont, sheet.data(), static_cast<int>(width), static_cast<int>(l.Height),
				static_cast<int>(l.textX(k, text)), static_cast<int>(l.textY(k)), text, SheetText);
		}
		return sheet;
	}

	// Rows are appended in the order they arrive, so a row handed out early, late or twice shows
	// up as a difference from expected(). An empty reason means success.
	static std::vector<u8> rows(const std::vector<u32>& seeds, const SWorldParameters& parameters,
		video::IImage* atlas, u32 scale, const SSheetLayout& l, u32 threads)
	{
		std::vector<u8> sheet;
		const size_t rowBytes = 3 * static_cast<size_t>(l.Width);
		const std::string reason = eachSheetRow(seeds, parameters, atlas, scale, l, threads, [&](const u8* row) {
			sheet.insert(sheet.end(), row, row + rowBytes);
			return std::string();
		});
		EXPECT_EQ(reason, "");
		return sheet;
	}

	IrrlichtDevice* Device = nullptr;
	video::IImage* Atlas = nullptr;
};

TEST_F(Sheet, IsThePicturesAndTheSeedsTextOnAnyCores)
{
	// Five seeds in two columns leave the last cell empty, which must stay background. 4000000000
	// does not fit a signed 32-bit number, and seed 3 comes twice for the count of strips below.
	const std::vector<u32> seeds = {3, 4000000000u, 17, 3, 250};
	const SWorldParameters parameters = sized(40, 24);
	const u32 scale = 3;
	const SSheetLayout l = sheetLayout(seeds, parameters, scale, 2);
	ASSERT_EQ(l.Rows, 3u);
	const std::vector<u8> want = expected(seeds, parameters, scale, l);
	// One expected sheet serves each thread count, so the result cannot depend on it. Comparing
	// inside EXPECT_TRUE keeps a failure from printing whole sheets.
	for (const u32 threads : {1u, 2u, 0u})
		EXPECT_TRUE(rows(seeds, parameters, Atlas, scale, l, threads) == want) << threads << " threads";

	// each seed's text is there, antialiased, and another seed's is another picture
	const size_t width = static_cast<size_t>(l.Width);
	// Cuts out the label rows below picture k, from TileHeight to CellHeight and only as wide as
	// the picture. The second pointer is one past the last byte taken.
	auto strip = [&](u32 k) {
		std::vector<u8> line;
		for (u32 y = l.tileY(k) + l.TileHeight; y < l.tileY(k) + l.CellHeight; ++y)
			line.insert(line.end(), &want[3 * (y * width + l.tileX(k))], &want[3 * (y * width + l.tileX(k) + l.TileWidth)]);
		return line;
	};
	std::set<std::vector<u8>> strips;
	for (u32 k = 0; k < seeds.size(); ++k)
	{
		const std::vector<u8> s = strip(k);
		EXPECT_TRUE(std::any_of(s.begin(), s.end(), [](u8 v) { return v == 255; })) << "seed " << seeds[k];
		EXPECT_TRUE(std::any_of(s.begin(), s.end(), [](u8 v) { return v > SheetBackground[0] && v < 255; }))
			<< "seed " << seeds[k] << ": no antialiased pixel";
		strips.insert(s);
	}
	EXPECT_EQ(strips.size(), 4u); // seed 3 twice, the same text
}

TEST(BakedFont, MeasuresAndClipsText)
{
	int advances = 0;
	// The glyph table starts at the space, character 32, so '4' (52) is entry 20.
	for (const char c : std::string("4294967295"))
		advances += SheetFont.Glyphs[c - 32].Advance;
	EXPECT_EQ(SheetFont.textWidth("4294967295"), advances);
	EXPECT_EQ(&SheetFont.glyph('\x01'), &SheetFont.glyph('?'));
	// white on black, a glyph is its coverage in every channel
	for (const char c : std::string("0123456789"))
	{
		const SBakedGlyph& g = SheetFont.glyph(c);
		ASSERT_GT(g.Width * g.Rows, 0) << c;
		std::vector<u8> drawn(3 * size_t(g.Width) * g.Rows, 0);
		// Starting at -Left with the baseline at Top puts the glyph's box exactly on the buffer's
		// first pixel.
		drawBakedText(SheetFont, drawn.data(), g.Width, g.Rows, -g.Left, g.Top, std::string(1, c), SheetText);
		// Three channels share one coverage byte, hence p / 3.
		for (size_t p = 0; p < drawn.size(); ++p)
			ASSERT_EQ(drawn[p], SheetFont.Coverage[g.Offset + p / 3]) << c << " at " << p / 3;
	}
	// Where char is signed this one is negative, so it must not reach the table as an index.
	EXPECT_EQ(&SheetFont.glyph('\xe9'), &SheetFont.glyph('?'));
	// drawn past every edge of a small picture: clipped, nothing written beyond it (ASan)
	std::vector<u8> picture(3 * 6 * 5, 0);
	for (const int x : {-30, -3, 2, 5})
		for (const int y : {-10, 2, 9, 30})
			drawBakedText(SheetFont, picture.data(), 6, 5, x, y, "8888", SheetText);
	// Without this check, drawing nothing at all would pass as clipping.
	EXPECT_TRUE(std::any_of(picture.begin(), picture.end(), [](u8 v) { return v != 0; }));
}

} // end anonymous namespace
