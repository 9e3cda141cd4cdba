// The grid lookup and the generation of the world, on the null driver.

#include "GridFixture.h"
#include "WorldFixture.h"
#include "world/WorldRandom.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <limits>

using namespace irr;

// On a 100 x 100 grid of its own.
class GridLookup : public GridFixture
{
protected:
	void SetUp() override { craft(std::vector<std::string>(100, std::string(100, '0'))); }
};

TEST_F(GridLookup, IntegerCoordinatesWrapPastTheFarEdgeAndMirrorBelowZero)
{
	const struct { s32 coordinate; s32 column; } cases[] = {
		{ 0, 0 }, { 99, 99 }, { 100, 0 }, { 105, 5 }, { 199, 99 }, { 250, 50 },
		{ -1, 1 }, { -2, 2 }, { -99, 99 }, { -100, 0 }, { -101, 1 },
		{ INT_MIN, 48 }, { INT_MAX, 47 },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.coordinate);
		EXPECT_EQ(indexOf(World.getMapBlock(c.coordinate, 0)), c.column);
		EXPECT_EQ(indexOf(World.getMapBlock(0, c.coordinate)), c.column * 100);
	}
}

TEST_F(GridLookup, FloatCoordinatesTruncateTowardZeroAndNeverLeaveTheGrid)
{
	const f32 inf = std::numeric_limits<f32>::infinity();
	const f32 nan = std::numeric_limits<f32>::quiet_NaN();
	const struct { f32 coordinate; s32 column; } cases[] = {
		{ 0.99f, 0 }, { -0.5f, 0 }, { -0.99f, 0 }, { -1.5f, 1 }, { 99.9f, 99 },
		{ 100.2f, 0 }, { 250.f, 50 }, { -101.f, 1 },
		// beyond the s32 range the exact remainder still decides
		{ -2147483648.f, 48 }, { 2147483648.f, 48 }, { 1e30f, 40 }, { -1e30f, 40 },
		{ 3e9f, 0 }, { -3.0000003e9f, 56 },
		// no remainder exists for these; any block will do, so the first
		{ inf, 0 }, { -inf, 0 }, { nan, 0 }, { -nan, 0 },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.coordinate);
		EXPECT_EQ(indexOf(World.getMapBlock(c.coordinate, 0.f)), c.column);
		EXPECT_EQ(indexOf(World.getMapBlock(0.f, c.coordinate)), c.column * 100);
	}
}

TEST_F(GridLookup, WritesThroughOneCoordinateAreReadThroughItsAliases)
{
	World.getMapBlock(105, 3).height = 42.5f;
	EXPECT_EQ(World.getMapBlock(5, 3).height, 42.5f);
	EXPECT_EQ(World.getMapBlock(-5, 3).height, 42.5f);
	EXPECT_EQ(World.getMapBlock(5.7f, -3.2f).height, 42.5f);
	EXPECT_EQ(&World.getMapBlock(-100, -100), &World.getMapBlock(0, 0));
}

using Generation = WorldFixture;

TEST_F(Generation, FirstWorldReportsFourteenIceBlocksOnce)
{
	j = 0;
	testing::internal::CaptureStdout();
	Node->generateMap();
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "there are 14 ice blocks\n");
	EXPECT_EQ(j, 7);
	EXPECT_TRUE(Node->Generated);
}

TEST_F(Generation, FurtherCallsMoveTheSeedOnAndBuildAnotherWorld)
{
	const std::vector<std::string> first = types();
	Node->generateMap();
	EXPECT_EQ(j, 14);
	EXPECT_NE(types(), first);

	j = 0;
	Node->generateMap();
	EXPECT_EQ(types(), first);
}

// Seeds land where worldRand() % 69 + 15 (first seeding) and worldRand() % 69 + 14
// (second) put them: 0.7 and 0.15 as stored lie below their decimal values.
// With a box of one cell smoothing changes nothing, so every seed shows.
TEST_F(Generation, SeedsLandWhereTheExactFractionalSpansPutThem)
{
	std::vector<f32> expected(10000, -10.f);
	worldSrand(7);
	for (int i = 0; i < 130; ++i)
	{
		const int x = worldRand() % 69 + 15;
		const int y = worldRand() % 69 + 15;
		expected[x + y * 100] += 500.f;
	}
	for (int i = 0; i < 13; ++i)
	{
		const int x = worldRand() % 69 + 14;
		const int y = worldRand() % 69 + 14;
		expected[x + y * 100] += 500.f;
	}

	Node->World.Parameters.SmoothRadius = 0;
	j = 0;
	Node->generateMap();
	for (s32 i = 0; i < 10000; ++i)
		ASSERT_EQ(Node->World.Blocks[i].height, expected[i]) << "block " << i % 100 << "," << i / 100;
}

// The steps on grids laid by hand.
using GridSteps = GridFixture;

TEST_F(GridSteps, HeightsAreTypedWithStrictThresholds)
{
	const struct { f32 height; s32 type; } cases[] = {
		{ -10.f, EMBT_WATER }, { -0.0001f, EMBT_WATER }, { 0.f, EMBT_PLAIN }, { 4.f, EMBT_PLAIN },
		{ 4.0001f, EMBT_HILLS }, { 7.f, EMBT_HILLS }, { 7.0001f, EMBT_MOUNTAIN },
		{ 8.5f, EMBT_MOUNTAIN }, { 8.5001f, EMBT_ICE }, { 500.f, EMBT_ICE },
	};
	const s32 count = sizeof(cases) / sizeof(cases[0]);
	craft({ std::string(count, '3') });
	for (s32 x = 0; x < count; ++x)
		World.getMapBlock(x, 0).height = cases[x].height;

	core::array<core::vector2df> ice;
	World.classifyBlocks(ice);
	for (s32 x = 0; x < count; ++x)
		EXPECT_EQ(World.getMapBlock(x, 0).type, cases[x].type) << "height " << cases[x].height;
	ASSERT_EQ(ice.size(), 2u);
	EXPECT_EQ(ice[0], core::vector2df(8.f, 0.f));
	EXPECT_EQ(ice[1], core::vector2df(9.f, 0.f));
}

TEST_F(GridSteps, ShoreIsPlainLandWithWaterInItsSquareAcrossTheMirroredAndWrappedEdges)
{
	const struct { const char* name; std::vector<std::string> before, after; } cases[] = {
		{ "water beside and diagonal", { "22222", "22022", "22222", "22222", "22222" },
		                               { "21112", "21012", "21112", "22222", "22222" } },
		// column 0 sees column 1 on both sides, the last row sees row 0
		{ "mirror", { "20222", "22222" }, { "10122", "11122" } },
		{ "wrap", { "02222", "22222" }, { "01221", "11221" } },
		{ "only plain turns", { "50622", "75222" }, { "50622", "75122" } },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		craft(c.before);
		World.addShore();
		EXPECT_EQ(types(), c.after);
	}
}

TEST_F(GridSteps, ShoreRadiusWidensTheSquare)
{
	craft({ "2222222", "2220222", "2222222" });
	World.Parameters.ShoreRadius = 2;
	World.addShore();
	EXPECT_EQ(types(), std::vector<std::string>({ "2111112", "2110112", "2111112" }));
}

// Rivers: heights given per cell, the walk carves water down to water.
class RiverWalk : public GridFixture
{
protected:
	void heights(const std::vector<std::vector<f32>>& h)
	{
		std::vector<std::string> rows;
		for (const auto& r : h)
			rows.push_back(std::string(r.size(), '7'));
		craft(rows);
		for (size_t y = 0; y < h.size(); ++y)
			for (size_t x = 0; x < h[y].size(); ++x)
				World.getMapBlock(static_cast<s32>(x), static_cast<s32>(y)).height = h[y][x];
	}
};

TEST_F(RiverWalk, FollowsTheLowestStrictlyLowerNeighbourUntilWater)
{
	const struct { const char* name; std::vector<std::vector<f32>> h; std::vector<std::string> before, after; core::vector2df start; } cases[] = {
		{ "down to the sea",
		  { { 9, 8, 7 }, { 9, 9, 6 }, { 9, 9, -1 } }, { "777", "777", "770" }, { "000", "770", "770" }, { 0, 0 } },
		{ "a one-cell lake where nothing is lower",
		  { { 5, 5, 5 }, { 5, 3, 5 }, { 5, 5, 5 } }, { "777", "777", "777" }, { "777", "707", "777" }, { 1, 1 } },
		// +x, -x, +y, -y: among equal lows the first in that order wins
		{ "ties go to +x first",
		  { { 9, 1, 9 }, { 1, 5, 1 }, { 9, 1, 9 } }, { "727", "272", "727" }, { "727", "200", "727" }, { 1, 1 } },
		{ "ties go to -x before +y",
		  { { 9, 1, 9 }, { 1, 5, 9 }, { 9, 1, 9 } }, { "727", "272", "727" }, { "727", "002", "727" }, { 1, 1 } },
		{ "ends on an earlier river without changing it",
		  { { 9, 8, 7, 9 } }, { "7707" }, { "0007" }, { 0, 0 } },
		{ "a start already water carves nothing",
		  { { 9, 8, -1 } }, { "070" }, { "070" }, { 0, 0 } },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		heights(c.h);
		for (size_t y = 0; y < c.before.size(); ++y)
			for (size_t x = 0; x < c.before[y].size(); ++x)
				World.getMapBlock(static_cast<s32>(x), static_cast<s32>(y)).type = c.before[y][x] - '0';
		World.addRiver(c.start);
		EXPECT_EQ(types(), c.after);
	}
}

// The position is never wrapped: past the last column it goes on at column 0,
// 1, 2 ... in its own coordinates.
TEST_F(RiverWalk, RunsPastTheFarEdgeAndOnThroughTheWrappedColumns)
{
	heights({ { 2, 1, 9, 9, 8, 7, 6, 5 } });
	World.addRiver(core::vector2df(5, 0));
	// 7, 6, 5 then x = 8 is column 0 (height 2), x = 9 column 1 (height 1)
	EXPECT_EQ(types(), std::vector<std::string>({ "00777000" }));
}

TEST_F(Generation, RiversRunFromIceToWaterAndOnlyAfterTheShore)
{
	// in the first world every water block of non-negative height was carved
	// by a river, and the banks of a river are never shore
	s32 carved = 0;
	for (s32 y = 0; y < 100; ++y)
		for (s32 x = 0; x < 100; ++x)
		{
			const MapBlock& b = Node->getMapBlock(x, y);
			if (b.type != EMBT_WATER || b.height < 0.f)
				continue;
			++carved;
			const s32 dx[4] = { 1, -1, 0, 0 }, dy[4] = { 0, 0, 1, -1 };
			for (int k = 0; k < 4; ++k)
			{
				const MapBlock& n = Node->getMapBlock(x + dx[k], y + dy[k]);
				if (n.type == EMBT_SHORE)
				{
					// a shore beside a river has sea in its own square
					bool sea = false;
					for (s32 yy = y + dy[k] - 1; yy <= y + dy[k] + 1; ++yy)
						for (s32 xx = x + dx[k] - 1; xx <= x + dx[k] + 1; ++xx)
							sea = sea || Node->getMapBlock(xx, yy).height < 0.f;
					EXPECT_TRUE(sea) << "shore at " << x + dx[k] << "," << y + dy[k];
				}
			}
		}
	EXPECT_GT(carved, 0);
}

TEST_F(Generation, WithThreeIceBlocksOrFewerNoRiverDrawsANumber)
{
	// No seeds, no land: no ice, no river, and the six bands paint nothing.
	// The bands then take the draws the rivers would have had, and the mesh
	// one per block. The same six bands laid by hand on a sea of the same
	// size, from the same seed, say where the draws must stand afterwards.
	craft(std::vector<std::string>(100, std::string(100, '0')), -10.f);
	worldSrand(7);
	for (const s32 type : { EMBT_REGION4, EMBT_REGION4, EMBT_REGION4, EMBT_REGION3, EMBT_REGION3, EMBT_REGION3 })
		Node->addRegion(type);
	for (int i = 0; i < 10000; ++i)
		worldRand();
	const int expectedNext = worldRand();

	Node->World.Parameters.SeedCount = 0;
	j = 0;
	testing::internal::CaptureStdout();
	Node->generateMap();
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "there are 0 ice blocks\n");
	EXPECT_EQ(worldRand(), expectedNext);
}

using Smoothing = GridFixture;

TEST_F(Smoothing, ResetHeightsStayExactlyWhereTheyAre)
{
	craft(std::vector<std::string>(100, std::string(100, '0')));
	for (u32 i = 0; i < World.Blocks.size(); ++i)
		World.Blocks[i].height = -10.f;
	World.smooth();
	for (u32 i = 0; i < World.Blocks.size(); ++i)
		ASSERT_EQ(World.Blocks[i].height, -10.f) << i;
}

TEST_F(Smoothing, WorksInPlaceInScanOrderThroughTheMirror)
{
	// one row, box of 3 x 3: the rows all read row 0, columns mirror and wrap
	craft({ "000" });
	World.Parameters.SmoothRadius = 1;
	World.getMapBlock(0, 0).height = 9.f;
	World.getMapBlock(1, 0).height = 0.f;
	World.getMapBlock(2, 0).height = 0.f;
	World.smooth();
	// column 0 reads 1, 0, 1; column 1 reads the new 0; column 2 reads 1, 2, 0
	EXPECT_EQ(World.getMapBlock(0, 0).height, 3.f);
	EXPECT_EQ(World.getMapBlock(1, 0).height, 1.f);
	EXPECT_EQ(World.getMapBlock(2, 0).height, 12.f / 9.f);
}

TEST_F(Smoothing, EveryAdditionIsRoundedToSinglePrecision)
{
	// column 0 reads 3, 1e8, 3 in each of its three rows; in f32 each 3 is
	// lost against 1e8, a wider sum would keep them and round to 33333336
	craft({ "000" });
	World.Parameters.SmoothRadius = 1;
	World.getMapBlock(0, 0).height = 1e8f;
	World.getMapBlock(1, 0).height = 3.f;
	World.getMapBlock(2, 0).height = 0.f;
	World.smooth();
	EXPECT_EQ(World.getMapBlock(0, 0).height, 33333334.f);
}

// Region bands on hand-made land, laid by the node from a seeded generator.
class RegionBands : public GridFixture
{
protected:
	//! What one call left behind: the numbers it drew and the cells it painted.
	struct Laid
	{
		int Draws;
		int Painted;
		std::uint32_t Fingerprint; //!< FNV-1a of the grid's type digits, row 0 first
	};

	//! One band of the first kind (4) or the second (3) on open plains, from seed.
	Laid lay(unsigned seed, bool first)
	{
		worldSrand(seed);
		std::vector<int> sequence;
		for (int i = 0; i < 200; ++i)
			sequence.push_back(worldRand());

		craft(std::vector<std::string>(100, std::string(100, '2')));
		worldSrand(seed);
		World.addRegion(first ? EMBT_REGION4 : EMBT_REGION3);
		const int next = worldRand();

		Laid laid{ -1, 0, 2166136261u };
		for (int i = 0; i < 200 && laid.Draws < 0; ++i)
			if (sequence[i] == next)
				laid.Draws = i;
		for (const std::string& row : types())
			for (const char c : row)
			{
				laid.Painted += c != '2';
				laid.Fingerprint = (laid.Fingerprint ^ static_cast<unsigned char>(c)) * 16777619u;
			}
		return laid;
	}
};

// Pinned bands: a change to a band's end points, squares, step, widening or
// wrap over the grid's edge shows in its fingerprint, one to the numbers it
// draws in its count. Six draws and nothing painted is a band whose x1 came
// out past its x2; otherwise it draws once a column.
TEST_F(RegionBands, OnOpenPlainsEachSeedLaysItsGoldenBand)
{
	const struct { unsigned seed; Laid first, second; } golden[] = {
		{  1, { 30, 1002, 0x70ae0ce5u }, { 30, 1002, 0x21db4821u } },
		{  2, {  6,    0, 0xfae07cc5u }, {  6,    0, 0xfae07cc5u } },
		{  3, {  6,    0, 0xfae07cc5u }, {  6,    0, 0xfae07cc5u } },
		{  4, {  6,    0, 0xfae07cc5u }, {  6,    0, 0xfae07cc5u } },
		{  5, {  6,    0, 0xfae07cc5u }, {  6,    0, 0xfae07cc5u } },
		{  6, { 11,  594, 0xf7fadd95u }, { 11,  454, 0x5b82a517u } },
		{  7, {  6,    0, 0xfae07cc5u }, {  6,    0, 0xfae07cc5u } },
		{  8, { 22,  196, 0x7b4a14d5u }, { 22,  443, 0xfa3b9688u } },
		{  9, {  6,    0, 0xfae07cc5u }, {  6,    0, 0xfae07cc5u } },
		{ 10, {  6,    0, 0xfae07cc5u }, {  6,    0, 0xfae07cc5u } },
		{ 11, {  8,  398, 0x3980f5b5u }, {  8,  722, 0x2765b247u } },
		{ 12, { 18,  171, 0x90a37cf3u }, { 18,  258, 0x973ac9d5u } },
		{ 13, {  6,    0, 0xfae07cc5u }, {  6,    0, 0xfae07cc5u } },
		{ 14, { 20,  568, 0x38f80e15u }, { 20,  724, 0x694a3a61u } },
		{ 15, { 24,  617, 0xe3839df3u }, { 24,  617, 0xf55c07ccu } },
		{ 16, { 22,  527, 0x0e505a93u }, { 22,  527, 0x7646da50u } },
		{ 17, {  6,    0, 0xfae07cc5u }, {  6,    0, 0xfae07cc5u } },
		{ 18, { 34,  943, 0x0e35f7f3u }, { 34, 1757, 0xfd367978u } },
		{ 19, {  6,    0, 0xfae07cc5u }, {  6,    0, 0xfae07cc5u } },
		{ 20, { 34, 1127, 0x2ab932a3u }, { 34, 1127, 0x3b80d5eeu } },
		{ 21, {  6,    0, 0xfae07cc5u }, {  6,    0, 0xfae07cc5u } },
		{ 22, {  6,    0, 0xfae07cc5u }, {  6,    0, 0xfae07cc5u } },
		{ 23, {  6,    0, 0xfae07cc5u }, {  6,    0, 0xfae07cc5u } },
		{ 24, {  6,    0, 0xfae07cc5u }, {  6,    0, 0xfae07cc5u } },
		{ 25, { 23,  886, 0x385d9835u }, { 23,  886, 0x8d20442fu } },
		{ 26, { 47, 1062, 0x8d425985u }, { 47, 1062, 0xb1f3732du } },
		{ 27, {  6,    0, 0xfae07cc5u }, {  6,    0, 0xfae07cc5u } },
		{ 28, { 24,  465, 0xb7452c63u }, { 24,  465, 0x5da0c73eu } },
		{ 29, {  6,    0, 0xfae07cc5u }, {  6,    0, 0xfae07cc5u } },
		{ 30, {  6,    0, 0xfae07cc5u }, {  6,    0, 0xfae07cc5u } },
		{ 31, { 14,  200, 0x63515075u }, { 14,  156, 0x61d117abu } },
		{ 32, {  6,    0, 0xfae07cc5u }, {  6,    0, 0xfae07cc5u } },
		{ 33, { 20,  996, 0x3bd88eb5u }, { 20, 1322, 0xa25428efu } },
		{ 34, { 22,  889, 0xd14607a3u }, { 22,  889, 0x7702d396u } },
		{ 35, { 54,  483, 0x63b7a5f3u }, { 54,  269, 0xbbd9a844u } },
		{ 36, {  6,    0, 0xfae07cc5u }, {  6,    0, 0xfae07cc5u } },
		{ 37, { 50, 1518, 0xf435e275u }, { 50, 1518, 0x9654a567u } },
		{ 38, { 26,  223, 0x785a2d03u }, { 26,  223, 0x07359ac2u } },
		{ 39, {  6,    0, 0xfae07cc5u }, {  6,    0, 0xfae07cc5u } },
		{ 40, { 32,  475, 0xf5471663u }, { 32,  475, 0x1a06821eu } },
	};
	int empty = 0;
	for (const auto& g : golden)
	{
		for (const bool first : { true, false })
		{
			SCOPED_TRACE(testing::Message() << "seed " << g.seed << (first ? ", first kind" : ", second kind"));
			const Laid expected = first ? g.first : g.second;
			const Laid laid = lay(g.seed, first);
			EXPECT_EQ(laid.Draws, expected.Draws);
			EXPECT_EQ(laid.Painted, expected.Painted);
			EXPECT_EQ(laid.Fingerprint, expected.Fingerprint) << std::hex << laid.Fingerprint;

			// what any band is: nothing, or one square of half-width 2 or
			// more for each column drawn, so at least 5 rows and 4 columns
			// more than it has columns
			ASSERT_GE(laid.Draws, 6);
			EXPECT_EQ(laid.Draws == 6, laid.Painted == 0);
			const int columns = laid.Draws - 6;
			if (columns)
			{
				EXPECT_GE(laid.Painted, 5 * std::min(columns + 4, 100));
			}
			empty += laid.Painted == 0;
		}
	}
	EXPECT_GT(empty, 0) << "the seeds reach no band whose x1 lies past its x2";
}

TEST_F(RegionBands, BandsKeepTheirDistanceAndPaintOnlyPlains)
{
	// plains scattered with water, hills, shore and ice
	std::vector<std::string> land(100, std::string(100, '2'));
	for (int y = 0; y < 100; ++y)
		for (int x = 0; x < 100; ++x)
			if ((x * 7 + y * 13) % 41 == 0)
				land[y][x] = "0517"[(x + y) % 4];

	int painted[2] = { 0, 0 };
	for (unsigned seed = 1; seed <= 20; ++seed)
	{
		SCOPED_TRACE(seed);
		craft(land);
		worldSrand(seed);
		for (int k = 0; k < 3; ++k)
			World.addRegion(EMBT_REGION4);
		for (int k = 0; k < 3; ++k)
			World.addRegion(EMBT_REGION3);

		const std::vector<std::string> after = types();
		for (int y = 0; y < 100; ++y)
			for (int x = 0; x < 100; ++x)
			{
				const char t = after[y][x];
				if (land[y][x] != '2')
				{
					ASSERT_EQ(t, land[y][x]) << "painted over " << x << "," << y;
					continue;
				}
				painted[0] += t == '4';
				painted[1] += t == '3';
				const int reach = t == '4' ? 3 : t == '3' ? 2 : 0;
				for (int yy = y - reach; yy <= y + reach && reach; ++yy)
					for (int xx = x - reach; xx <= x + reach; ++xx)
					{
						const char n = after[std::abs(yy % 100)][std::abs(xx % 100)];
						// the later second kind may come as near as 3 to the first
						if (t == '4')
							ASSERT_TRUE(n != '0' && n != '5') << x << "," << y << " near " << n;
						else
							ASSERT_NE(n, '4') << x << "," << y;
					}
			}
	}
	EXPECT_GT(painted[0], 0);
	EXPECT_GT(painted[1], 0);
}
