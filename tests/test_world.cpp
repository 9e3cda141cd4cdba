// The grid lookup and the generation of the world, on the null driver.

#include "WorldFixture.h"
#include "WorldRandom.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

using namespace irr;

using GridLookup = WorldFixture;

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
		EXPECT_EQ(indexOf(Node->getMapBlock(c.coordinate, 0)), c.column);
		EXPECT_EQ(indexOf(Node->getMapBlock(0, c.coordinate)), c.column * 100);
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
		EXPECT_EQ(indexOf(Node->getMapBlock(c.coordinate, 0.f)), c.column);
		EXPECT_EQ(indexOf(Node->getMapBlock(0.f, c.coordinate)), c.column * 100);
	}
}

TEST_F(GridLookup, WritesThroughOneCoordinateAreReadThroughItsAliases)
{
	Node->getMapBlock(105, 3).height = 42.5f;
	EXPECT_EQ(Node->getMapBlock(5, 3).height, 42.5f);
	EXPECT_EQ(Node->getMapBlock(-5, 3).height, 42.5f);
	EXPECT_EQ(Node->getMapBlock(5.7f, -3.2f).height, 42.5f);
	EXPECT_EQ(&Node->getMapBlock(-100, -100), &Node->getMapBlock(0, 0));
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

	Node->SmoothRadius = 0;
	j = 0;
	Node->generateMap();
	for (s32 i = 0; i < 10000; ++i)
		ASSERT_EQ(Node->Blocks[i].height, expected[i]) << "block " << i % 100 << "," << i / 100;
}

TEST_F(Generation, HeightsAreTypedWithStrictThresholds)
{
	const struct { f32 height; s32 type; } cases[] = {
		{ -10.f, EMBT_WATER }, { -0.0001f, EMBT_WATER }, { 0.f, EMBT_PLAIN }, { 4.f, EMBT_PLAIN },
		{ 4.0001f, EMBT_HILLS }, { 7.f, EMBT_HILLS }, { 7.0001f, EMBT_MOUNTAIN },
		{ 8.5f, EMBT_MOUNTAIN }, { 8.5001f, EMBT_ICE }, { 500.f, EMBT_ICE },
	};
	const s32 count = sizeof(cases) / sizeof(cases[0]);
	craft({ std::string(count, '3') });
	for (s32 x = 0; x < count; ++x)
		Node->getMapBlock(x, 0).height = cases[x].height;

	core::array<core::vector2df> ice;
	Node->classifyBlocks(ice);
	for (s32 x = 0; x < count; ++x)
		EXPECT_EQ(Node->getMapBlock(x, 0).type, cases[x].type) << "height " << cases[x].height;
	ASSERT_EQ(ice.size(), 2u);
	EXPECT_EQ(ice[0], core::vector2df(8.f, 0.f));
	EXPECT_EQ(ice[1], core::vector2df(9.f, 0.f));
}

TEST_F(Generation, ShoreIsPlainLandWithWaterInItsSquareAcrossTheMirroredAndWrappedEdges)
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
		Node->addShore();
		EXPECT_EQ(types(), c.after);
	}
}

TEST_F(Generation, ShoreRadiusWidensTheSquare)
{
	craft({ "2222222", "2220222", "2222222" });
	Node->ShoreRadius = 2;
	Node->addShore();
	EXPECT_EQ(types(), std::vector<std::string>({ "2111112", "2110112", "2111112" }));
}

// Rivers: heights given per cell, the walk carves water down to water.
class RiverWalk : public WorldFixture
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
				Node->getMapBlock(static_cast<s32>(x), static_cast<s32>(y)).height = h[y][x];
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
				Node->getMapBlock(static_cast<s32>(x), static_cast<s32>(y)).type = c.before[y][x] - '0';
		Node->addRiver(c.start);
		EXPECT_EQ(types(), c.after);
	}
}

// The position is never wrapped: past the last column it goes on at column 0,
// 1, 2 ... in its own coordinates.
TEST_F(RiverWalk, RunsPastTheFarEdgeAndOnThroughTheWrappedColumns)
{
	heights({ { 2, 1, 9, 9, 8, 7, 6, 5 } });
	Node->addRiver(core::vector2df(5, 0));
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
	// one per block; the number after them is the next one generation leaves.
	worldSrand(7);
	for (int band = 0; band < 6; ++band)
	{
		int v[6];
		for (int k = 0; k < 6; ++k)
			v[k] = worldRand();
		const int margin = band < 3 ? 15 : 14;
		const int x1 = v[2] % 69 + margin;
		int x2 = v[4] % 69 + margin;
		if (x2 == x1)
			x2 = x1 + 1;
		for (int x = x1; x <= x2; ++x)
			worldRand();
	}
	for (int i = 0; i < 10000; ++i)
		worldRand();
	const int expectedNext = worldRand();

	Node->SeedCount = 0;
	j = 0;
	testing::internal::CaptureStdout();
	Node->generateMap();
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "there are 0 ice blocks\n");
	EXPECT_EQ(worldRand(), expectedNext);
}

using Smoothing = WorldFixture;

TEST_F(Smoothing, ResetHeightsStayExactlyWhereTheyAre)
{
	for (u32 i = 0; i < Node->Blocks.size(); ++i)
		Node->Blocks[i].height = -10.f;
	Node->smooth();
	for (u32 i = 0; i < Node->Blocks.size(); ++i)
		ASSERT_EQ(Node->Blocks[i].height, -10.f) << i;
}

TEST_F(Smoothing, WorksInPlaceInScanOrderThroughTheMirror)
{
	// one row, box of 3 x 3: the rows all read row 0, columns mirror and wrap
	craft({ "000" });
	Node->SmoothRadius = 1;
	Node->getMapBlock(0, 0).height = 9.f;
	Node->getMapBlock(1, 0).height = 0.f;
	Node->getMapBlock(2, 0).height = 0.f;
	Node->smooth();
	// column 0 reads 1, 0, 1; column 1 reads the new 0; column 2 reads 1, 2, 0
	EXPECT_EQ(Node->getMapBlock(0, 0).height, 3.f);
	EXPECT_EQ(Node->getMapBlock(1, 0).height, 1.f);
	EXPECT_EQ(Node->getMapBlock(2, 0).height, 12.f / 9.f);
}

TEST_F(Smoothing, EveryAdditionIsRoundedToSinglePrecision)
{
	// column 0 reads 3, 1e8, 3 in each of its three rows; in f32 each 3 is
	// lost against 1e8, a wider sum would keep them and round to 33333336
	craft({ "000" });
	Node->SmoothRadius = 1;
	Node->getMapBlock(0, 0).height = 1e8f;
	Node->getMapBlock(1, 0).height = 3.f;
	Node->getMapBlock(2, 0).height = 0.f;
	Node->smooth();
	EXPECT_EQ(Node->getMapBlock(0, 0).height, 33333334.f);
}

// Region bands on hand-made land. Expected bands are laid from the drawn
// numbers with the sizes written out: worldRand() % 69 + 15 and worldRand() % 50 + 50
// for the first kind, worldRand() % 69 + 14 and worldRand() % 59 for the second.
class RegionBands : public WorldFixture
{
protected:
	struct Band { int t1, t2, x1, y1, x2, y2; std::vector<int> halfWidths; int draws; };

	static Band draw(unsigned seed, bool first)
	{
		worldSrand(seed);
		Band b;
		b.t1 = worldRand() % 8 + 2;
		b.t2 = worldRand() % 8 + 2;
		b.x1 = worldRand() % 69 + (first ? 15 : 14);
		b.y1 = first ? worldRand() % 50 + 50 : worldRand() % 59;
		b.x2 = worldRand() % 69 + (first ? 15 : 14);
		b.y2 = first ? worldRand() % 50 + 50 : worldRand() % 59;
		b.draws = 6;
		if (b.x2 == b.x1)
			b.x2 = b.x1 + 1;
		if (b.y2 == b.y1)
			b.y2 = b.y1 + 1;
		for (int x = b.x1; x <= b.x2; ++x, ++b.draws)
			b.halfWidths.push_back(worldRand() % 3);
		return b;
	}

	//! The cells a band covers on land where nothing stops it.
	std::vector<std::string> covered(const Band& b, char paint)
	{
		std::vector<std::string> rows(100, std::string(100, '2'));
		if (b.x1 > b.x2)
			return rows;
		const int step = (b.y2 - b.y1) / (b.x2 - b.x1); // C truncates toward zero
		const int widening = (b.t2 - b.t1) / (b.x2 - b.x1);
		int y = b.y1;
		for (int x = b.x1; x <= b.x2; ++x, y += step)
		{
			const int h = b.t1 + widening + b.halfWidths[x - b.x1];
			for (int yy = y - h; yy <= y + h; ++yy)
				for (int xx = x - h; xx <= x + h; ++xx)
					rows[std::abs(yy % 100)][std::abs(xx % 100)] = paint;
		}
		return rows;
	}
};

TEST_F(RegionBands, OnOpenPlainsABandIsItsSquaresColumnByColumn)
{
	int reversed = 0, steep = 0;
	for (unsigned seed = 1; seed <= 40; ++seed)
		for (const bool first : { true, false })
		{
			SCOPED_TRACE(testing::Message() << "seed " << seed << (first ? " first kind" : " second kind"));
			const Band b = draw(seed, first);
			reversed += b.x1 > b.x2;
			steep += b.x1 <= b.x2 && std::abs(b.y2 - b.y1) >= b.x2 - b.x1;
			const int next = worldRand();

			craft(std::vector<std::string>(100, std::string(100, '2')));
			worldSrand(seed);
			Node->addRegion(first ? EMBT_REGION4 : EMBT_REGION3);
			EXPECT_EQ(worldRand(), next) << "draws: " << (b.x1 > b.x2 ? 6 : b.draws);
			EXPECT_EQ(types(), covered(b, first ? '4' : '3'));
		}
	// the seeds reach both the empty band and the staircase
	EXPECT_GT(reversed, 0);
	EXPECT_GT(steep, 0);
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
			Node->addRegion(EMBT_REGION4);
		for (int k = 0; k < 3; ++k)
			Node->addRegion(EMBT_REGION3);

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
