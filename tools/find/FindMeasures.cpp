/*
 * Turns one world into a vector of numbers, one slot per measure, which query and output columns
 * read by index. A name resolves to an index in one fixed table, and the same index serves for the
 * table's row, the enum below and the slot in the values. The needs kept in the table decide which
 * generation steps are asked for and whether a world's counts are enough. The grid itself is
 * walked for diagonals or connected components only when a column reads them.
 */
#include "find/FindMeasures.h"
#include "world/BlockTypes.h"
#include "world/WorldLanes.h"
#include "world/WorldMap.h"

#include <algorithm>
#include <cstdio>

using namespace irr;

namespace
{

// the measures after the block types, in the columns' order
enum
{
	// The block types take the slots below this one; were there 10 of them, this would be 10 and
	// M_RIVER_CELLS 11.
	M_ICE_BEFORE_RIVERS = BlockTypeCount,
	M_RIVER_CELLS,
	M_SPLIT1,
	M_SPLIT2,
	M_LOWEST,
	M_HIGHEST,
	M_LAND,
	M_ISLANDS,
	M_LARGEST_ISLAND,
	M_LAKES,
	M_COUNT
};

// What the count of each block type needs: water and the heights' types
// change only by the rivers, shore by the rivers too, plain and the bands'
// types only once the bands are laid.
E_MEASURE_NEED typeNeed(s32 code)
{
	switch (code)
	{
	case EMBT_SHORE:
		return EMN_SHORE;
	case EMBT_PLAIN:
	case EMBT_REGION3:
	case EMBT_REGION4:
		return EMN_BANDS;
	default:
		return EMN_RIVERS;
	}
}

std::vector<SMeasure> makeMeasures()
{
	std::vector<SMeasure> all;
	// measureCounts fills slot t from Types[t], so BlockTypes has to list its types in code order.
	// The rows pushed after them follow the enum entry by entry, and a new measure needs the same
	// place in both.
	for (const SBlockType& type : BlockTypes)
		all.push_back({type.Name, typeNeed(type.Code), true, false});
	all.push_back({"ice_before_rivers", EMN_HEIGHTS, true, false});
	all.push_back({"river_cells", EMN_RIVERS, true, false});
	all.push_back({"split1", EMN_SPLITS, true, false});
	all.push_back({"split2", EMN_SPLITS, true, false});
	all.push_back({"lowest", EMN_HEIGHTS, false, true});
	all.push_back({"highest", EMN_HEIGHTS, false, true});
	all.push_back({"land", EMN_RIVERS, true, false});
	all.push_back({"islands", EMN_ISLANDS, false, false});
	all.push_back({"largest_island", EMN_ISLANDS, true, false});
	all.push_back({"lakes", EMN_ISLANDS, false, false});
	return all;
}

// The 4-connected components of land (islands: their count and the largest)
// and of water that touches no edge (lakes), with no wrap across the edges.
void countComponents(const WorldMap& world, double& islands, double& largest, double& lakes)
{
	const s32 w = world.Parameters.MapWidth, h = world.Parameters.MapHeight;
	const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
	// the world's own buffers: small beside its generation, and no
	// thread-local objects, whose ends some threading libraries get wrong
	std::vector<u8> seen(cells, 0);
	std::vector<u32> stack;
	islands = largest = lakes = 0;
	// Each cell not yet seen starts a new component, which the loop below floods completely before
	// the scan goes on.
	for (size_t start = 0; start < cells; ++start)
	{
		if (seen[start])
			continue;
		const bool land = world.Blocks[static_cast<u32>(start)].type != EMBT_WATER;
		seen[start] = 1;
		stack.assign(1, static_cast<u32>(start));
		size_t size = 0;
		bool edge = false;
		while (!stack.empty())
		{
			const u32 at = stack.back();
			stack.pop_back();
			++size;
			const s32 x = static_cast<s32>(at % static_cast<u32>(w)), y = static_cast<s32>(at / static_cast<u32>(w));
			// One cell on the border marks the whole component, which keeps that water from
			// counting as a lake; land is counted either way.
			edge |= x == 0 || y == 0 || x + 1 == w || y + 1 == h;
			const auto visit = [&](s32 nx, s32 ny) {
				// Without this test a step right from x = 9, y = 2 on a map 10 wide would give
				// index 30, the first cell of row 3, and join opposite edges.
				if (nx < 0 || ny < 0 || nx >= w || ny >= h)
					return;
				const u32 next = static_cast<u32>(nx + ny * w);
				if (!seen[next] && (world.Blocks[next].type != EMBT_WATER) == land)
				{
					// Marked when pushed, not when popped, so a cell with several neighbours in
					// the component is stacked and counted once.
					seen[next] = 1;
					stack.push_back(next);
				}
			};
			visit(x + 1, y);
			visit(x - 1, y);
			visit(x, y + 1);
			visit(x, y - 1);
		}
		if (land)
		{
			++islands;
			largest = std::max(largest, static_cast<double>(size));
		}
		else if (!edge)
			++lakes;
	}
}

} // end anonymous namespace

const std::vector<SMeasure>& measures()
{
	static const std::vector<SMeasure> all = makeMeasures();
	return all;
}

// percent reports the trailing '%' even when the result is -1, which lets the query reader tell a
// measure without a percentage from an unknown name.
int findMeasure(const std::string& name, bool& percent)
{
	percent = !name.empty() && name.back() == '%';
	const std::string base = percent ? name.substr(0, name.size() - 1) : name;
	const std::vector<SMeasure>& all = measures();
	for (size_t k = 0; k < all.size(); ++k)
		if (base == all[k].Name)
			return percent && !all[k].Blocks ? -1 : static_cast<int>(k);
	return -1;
}

std::string SColumn::name() const
{
	return std::string(measures()[static_cast<size_t>(Measure)].Name) + (Percent ? "%" : "");
}

u32 stepsFor(const std::vector<SColumn>& columns)
{
	u32 steps = 0;
	for (const SColumn& c : columns)
		switch (measures()[static_cast<size_t>(c.Measure)].Need)
		{
		// Heights add no bit, so a search on lowest alone yields 0.
		case EMN_HEIGHTS:
			break;
		case EMN_RIVERS:
		case EMN_ISLANDS:
			steps |= EWS_RIVERS;
			break;
		case EMN_SHORE:
			steps |= EWS_SHORE | EWS_RIVERS;
			break;
		case EMN_BANDS:
			steps |= EWS_BANDS;
			break;
		case EMN_SPLITS:
			steps |= EWS_SPLITS;
			break;
		}
	return steps;
}

bool countsSuffice(const std::vector<SColumn>& columns)
{
	for (const SColumn& c : columns)
	{
		const E_MEASURE_NEED need = measures()[static_cast<size_t>(c.Measure)].Need;
		if (need != EMN_HEIGHTS && need != EMN_RIVERS)
			return false;
	}
	return true;
}

void measureCounts(const SWorldCounts& counts, u32 blocks, std::vector<double>& values)
{
	// Also clears what the previous world left in a reused vector.
	values.assign(M_COUNT, 0.0);
	for (s32 t = 0; t < BlockTypeCount; ++t)
		values[static_cast<size_t>(t)] = counts.Types[t];
	values[M_ICE_BEFORE_RIVERS] = counts.IceBeforeRivers;
	values[M_RIVER_CELLS] = counts.RiverCells;
	values[M_LOWEST] = counts.Lowest;
	values[M_HIGHEST] = counts.Highest;
	values[M_LAND] = blocks - counts.Types[EMBT_WATER];
}

void measureWorld(const WorldMap& world, const std::vector<SColumn>& columns, std::vector<double>& values)
{
	SWorldCounts counts;
	countWorld(world, counts);
	measureCounts(counts, world.Blocks.size(), values);
	// the splits and the components only when asked for
	bool components = false, splits = false;
	for (const SColumn& c : columns)
	{
		const int m = c.Measure;
		components |= measures()[static_cast<size_t>(m)].Need == EMN_ISLANDS;
		splits |= m == M_SPLIT1 || m == M_SPLIT2;
	}
	if (splits)
	{
		u32 split[3] = {0, 0, 0};
		for (u32 i = 0; i < world.Blocks.size(); ++i)
		{
			const s32 d = world.Blocks[i].diagonal;
			// Slot 0 takes every diagonal other than 1 and 2 and is not reported.
			split[d == 1 ? 1 : d == 2 ? 2 : 0] += 1;
		}
		values[M_SPLIT1] = split[1];
		values[M_SPLIT2] = split[2];
	}
	if (components)
		countComponents(world, values[M_ISLANDS], values[M_LARGEST_ISLAND], values[M_LAKES]);
}

double columnValue(const SColumn& column, const std::vector<double>& values, double blocks)
{
	const double v = values[static_cast<size_t>(column.Measure)];
	// 250 blocks of 1000 give 25; blocks must not be 0.
	return column.Percent ? 100.0 * v / blocks : v;
}

std::string formatValue(const SColumn& column, double value)
{
	char text[64];
	// Whole counts take the other format because %.9g would turn 1234567890 into 1.23456789e+09.
	if (column.Percent || measures()[static_cast<size_t>(column.Measure)].Decimal)
		std::snprintf(text, sizeof text, "%.9g", value);
	else
		std::snprintf(text, sizeof text, "%.0f", value);
	return text;
}
