// The finder's worlds: many generated side by side in vector lanes, each
// bit for bit the world generated alone; the steps a measure needs giving the
// measure the whole world gives; and the query's arithmetic and logic.

#include "find/FindMeasures.h"
#include "find/FindQuery.h"
#include "world/WorldLanes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace irr;

namespace
{

struct SGrid
{
	const char* Name;
	s32 Width, Height, Seeds, Passes, Radius, Shore;
};

// the default world, odd sizes, a box wider than the grid, no box, no passes
const SGrid Grids[] = {
	{"default", 100, 100, 130, 4, 4, 1},
	{"odd", 77, 30, 400, 4, 6, 3},
	{"box wider than the grid", 8, 11, 30, 3, 9, 1},
	{"no box", 20, 16, 60, 2, 0, 0},
	{"no first passes", 24, 24, 80, 0, 2, 2},
};

SWorldParameters parametersOf(const SGrid& g)
{
	SWorldParameters p;
	p.MapWidth = g.Width;
	p.MapHeight = g.Height;
	p.SeedCount = g.Seeds;
	p.SmoothPasses = g.Passes;
	p.SmoothRadius = g.Radius;
	p.ShoreRadius = g.Shore;
	p.Threads = 1;
	p.BuildVertexArrays = false;
	return p;
}

// "" or the first block where the two worlds differ, heights to the bit
std::string difference(const WorldMap& a, const WorldMap& b)
{
	if (a.Blocks.size() != b.Blocks.size())
		return "sizes differ";
	for (u32 i = 0; i < a.Blocks.size(); ++i)
	{
		const MapBlock &x = a.Blocks[i], &y = b.Blocks[i];
		if (std::memcmp(&x.height, &y.height, sizeof x.height) != 0 || x.type != y.type || x.diagonal != y.diagonal)
			return "block " + std::to_string(i) + ": " + std::to_string(x.height) + " type " + std::to_string(x.type)
				+ " against " + std::to_string(y.height) + " type " + std::to_string(y.type);
	}
	return "";
}

} // end anonymous namespace

// Every instruction set this processor runs, on a full set of worlds and
// a short one (lanes left over keep the last set's heights, which no world
// may read), seeds at both ends of the range.
TEST(WorldLanes, EveryLaneIsTheWorldGeneratedAlone)
{
	for (const SGrid& g : Grids)
		for (const E_SMOOTH_PATH path : {ESP_SCALAR, ESP_SSE2, ESP_AVX2, ESP_AVX512})
		{
			if (!smoothPathAvailable(path))
				continue;
			const SWorldParameters p = parametersOf(g);
			WorldLanes lanes(p, path);
			ASSERT_GE(lanes.capacity(), 1u);
			EXPECT_EQ(lanes.path() == ESP_SCALAR ? 1u : lanesOf(path) * (path == ESP_AVX512 ? 4u : 8u), lanes.capacity())
				<< g.Name;
			WorldMap alone(p);
			for (const u32 count : {lanes.capacity(), lanes.capacity() > 3 ? lanes.capacity() - 3 : 1u})
			{
				std::vector<u32> seeds;
				for (u32 i = 0; i < count; ++i)
					seeds.push_back(i % 2 ? 4294967295u - i * 977u : 12345u + i * 7u);
				lanes.generate(seeds.data(), count, EWS_ALL);
				for (u32 i = 0; i < count; ++i)
				{
					alone.generate(seeds[i]);
					ASSERT_EQ("", difference(lanes.world(i), alone))
						<< g.Name << ", " << smoothPathName(path) << ", seed " << seeds[i] << " in lane " << i;
				}
			}
		}
}

// The counts made in the lanes, with no grid filled, are those of each world
// generated alone with the same steps, rivers and all.
TEST(WorldLanes, CountsAreThoseOfTheWorldGeneratedAlone)
{
	for (const SGrid& g : Grids)
		for (const E_SMOOTH_PATH path : {ESP_SCALAR, ESP_SSE2, ESP_AVX2, ESP_AVX512})
		{
			if (!smoothPathAvailable(path))
				continue;
			const SWorldParameters p = parametersOf(g);
			WorldLanes lanes(p, path);
			WorldMap alone(p);
			for (const u32 steps : {0u, static_cast<u32>(EWS_RIVERS)})
				for (const u32 count : {lanes.capacity(), lanes.capacity() > 3 ? lanes.capacity() - 3 : 1u})
				{
					std::vector<u32> seeds;
					for (u32 i = 0; i < count; ++i)
						seeds.push_back(i % 2 ? 4294967295u - i * 977u - steps : 12345u + i * 7u + steps);
					lanes.count(seeds.data(), count, steps);
					for (u32 i = 0; i < count; ++i)
					{
						alone.generate(seeds[i], steps);
						SWorldCounts expected;
						countWorld(alone, expected);
						const SWorldCounts& got = lanes.counts(i);
						const std::string where = std::string(g.Name) + ", " + smoothPathName(path) + ", steps "
							+ std::to_string(steps) + ", seed " + std::to_string(seeds[i]) + " in lane " + std::to_string(i);
						for (s32 t = 0; t < BlockTypeCount; ++t)
							ASSERT_EQ(expected.Types[t], got.Types[t]) << where << ", type " << t;
						ASSERT_EQ(expected.IceBeforeRivers, got.IceBeforeRivers) << where;
						ASSERT_EQ(expected.RiverCells, got.RiverCells) << where;
						ASSERT_EQ(0, std::memcmp(&expected.Lowest, &got.Lowest, sizeof got.Lowest)) << where;
						ASSERT_EQ(0, std::memcmp(&expected.Highest, &got.Highest, sizeof got.Highest)) << where;
					}
				}
		}
}

// A measure read off a world made with only the steps it needs is the
// measure of the whole world, on worlds with rivers, bands and lakes.
TEST(FindMeasures, TheStepsEachNeedsGiveTheWholeWorldsValue)
{
	for (const SGrid& g : Grids)
	{
		WorldMap whole(parametersOf(g)), part(parametersOf(g));
		for (u32 seed = 0; seed < 12; ++seed)
		{
			whole.generate(seed * 101u);
			std::vector<SColumn> all;
			for (size_t m = 0; m < measures().size(); ++m)
			{
				SColumn c;
				c.Measure = static_cast<int>(m);
				all.push_back(c);
			}
			std::vector<double> expected, got;
			measureWorld(whole, all, expected);
			for (const SColumn& c : all)
			{
				const std::vector<SColumn> one = {c};
				part.generate(seed * 101u, stepsFor(one));
				measureWorld(part, one, got);
				EXPECT_EQ(expected[static_cast<size_t>(c.Measure)], got[static_cast<size_t>(c.Measure)])
					<< g.Name << ", seed " << seed * 101u << ": " << c.name() << " with steps " << stepsFor(one);
			}
		}
	}
}

// Islands and lakes on a drawn grid: '~' water, anything else land; no
// wrap across the edges, water on an edge no lake.
TEST(FindMeasures, IslandsAndLakesOfADrawnGrid)
{
	const struct
	{
		const char* Name;
		std::vector<std::string> Rows;
		double Islands, Largest, Lakes;
	} cases[] = {
		{"all water", {"~~~~", "~~~~", "~~~~"}, 0, 0, 0},
		{"all land", {"....", "....", "...."}, 1, 12, 0},
		{"diagonal land is two islands", {".~~~", "~.~~", "~~~~"}, 2, 1, 0},
		{"no wrap across the edges", {".~~.", "~~~~", ".~~."}, 4, 1, 0},
		{"a lake in an island", {".....", ".~~..", "....."}, 1, 13, 1},
		{"water on the edge is no lake", {"..~..", ".~~..", "....."}, 1, 12, 0},
		{"two lakes, one island", {".......", ".~.~...", "......."}, 1, 19, 2},
	};
	for (const auto& c : cases)
	{
		SWorldParameters p;
		p.MapWidth = static_cast<s32>(c.Rows[0].size());
		p.MapHeight = static_cast<s32>(c.Rows.size());
		WorldMap world(p);
		world.Blocks.set_used(static_cast<u32>(p.MapWidth * p.MapHeight));
		for (s32 y = 0; y < p.MapHeight; ++y)
			for (s32 x = 0; x < p.MapWidth; ++x)
			{
				MapBlock& b = world.Blocks[static_cast<u32>(x + y * p.MapWidth)];
				b.type = c.Rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '~' ? EMBT_WATER : EMBT_PLAIN;
				b.height = b.type == EMBT_WATER ? -1.f : 1.f;
				b.diagonal = 0;
			}
		bool percent = false;
		std::vector<SColumn> columns(3);
		columns[0].Measure = findMeasure("islands", percent);
		columns[1].Measure = findMeasure("largest_island", percent);
		columns[2].Measure = findMeasure("lakes", percent);
		std::vector<double> values;
		measureWorld(world, columns, values);
		EXPECT_EQ(c.Islands, values[static_cast<size_t>(columns[0].Measure)]) << c.Name;
		EXPECT_EQ(c.Largest, values[static_cast<size_t>(columns[1].Measure)]) << c.Name;
		EXPECT_EQ(c.Lakes, values[static_cast<size_t>(columns[2].Measure)]) << c.Name;
	}
}

// Precedence, associativity and the keywords, on values set by hand.
TEST(FindQuery, ArithmeticAndLogicAsWritten)
{
	bool percent = false;
	std::vector<double> values(measures().size(), 0.0);
	values[static_cast<size_t>(findMeasure("ice", percent))] = 30;
	values[static_cast<size_t>(findMeasure("water", percent))] = 7000;
	values[static_cast<size_t>(findMeasure("lowest", percent))] = -9.5;
	const struct
	{
		const char* Query;
		bool Expected;
	} cases[] = {
		{"", true},
		{"ice >= 30", true},
		{"ice > 30", false},
		{"ice% == 0.3", true},
		{"water - ice - 6970 == 0", true},  // left to right
		{"2 + ice * 2 == 62", true},        // * before +
		{"-ice * -1 == 30", true},
		{"--ice == 30", true},
		{"ice == 30 || ice == 31 && water == 0", true}, // && before ||
		{"(ice == 30 || ice == 31) && water == 0", false},
		{"!ice == 30 || true_is_no_word == 1", false},
		{"not ice < 30 and water > 6999.5", true},
		{"not not ice == 30", true},
		{"lowest < -9.25 && lowest > -9.75", true},
		{"ice != 30 or water != 7000", false},
		{".5 * 2 == 1", true},
	};
	for (const auto& c : cases)
	{
		FindQuery q;
		const std::string reason = q.parse(c.Query);
		if (std::string(c.Query).find("true_is_no_word") != std::string::npos)
		{
			EXPECT_EQ("unknown measure 'true_is_no_word' at column 15", reason);
			continue;
		}
		ASSERT_EQ("", reason) << c.Query;
		EXPECT_EQ(c.Expected, q.matches(values, 10000)) << c.Query;
	}
}
