/*
 * Writes a world to standard output in three forms: totals, a character map with its legend, and a
 * dump with one line for each block, vertex and triangle. The world is only read. The totals and
 * the map both take a water block at height 0 or above as river, while the dump gives its stored
 * type. Floats are printed with nine significant digits, enough to read the same 32-bit value
 * back.
 */
#include "views/WorldText.h"
#include "world/BlockTypes.h"
#include "world/WorldMap.h"

#include <algorithm>
#include <cstdio>
#include <string>

using namespace irr;

namespace
{

// a river's water lies on dry ground: its own character and colour
const char RiverChar = '=';
const char* const RiverColour = "94";

// Walks the whole grid on each call, so the summary makes one pass for each row of BlockTypes.
int counted(const WorldMap& world, s32 type)
{
	int n = 0;
	for (u32 i = 0; i < world.Blocks.size(); ++i)
		n += world.Blocks[i].type == type;
	return n;
}

// Heights are left alone after classification, so the blocks above the ice
// line are exactly the ones the world counted before the rivers ran.
int iceBeforeRivers(const WorldMap& world)
{
	int n = 0;
	for (u32 i = 0; i < world.Blocks.size(); ++i)
		n += world.Blocks[i].height > IceAbove;
	return n;
}

} // end anonymous namespace

void printSummary(const WorldMap& world, const WorldChoice& chosen, const SWorldParameters& given)
{
	std::printf("%s: %s\n", worldKind(chosen), worldNumber(chosen).c_str());
	const std::string parameters = parametersNamed(given);
	if (!parameters.empty()) // the defaults' summary stays as it was
		std::printf("generated with: %s\n", parameters.c_str());
	std::printf("size: %d x %d blocks\n", static_cast<int>(world.Parameters.MapWidth),
		static_cast<int>(world.Parameters.MapHeight));
	std::printf("ice before rivers: %d\n", iceBeforeRivers(world));

	// Blocks whose type matches no row of the table are found as the difference from the grid's
	// size. This relies on each Code standing in the table once, since a repeated one would be
	// counted twice.
	int known = 0;
	for (const SBlockType& type : BlockTypes)
	{
		const int n = counted(world, type.Code);
		known += n;
		std::printf("%s: %d\n", type.Name, n);
	}
	if (known != static_cast<int>(world.Blocks.size()))
		std::printf("other: %d\n", static_cast<int>(world.Blocks.size()) - known);

	// Indexed by the diagonal value itself, so slot 0 stays unused.
	int split[3] = {0, 0, 0};
	int rivers = 0;
	f32 low = 0.f, high = 0.f;
	for (u32 i = 0; i < world.Blocks.size(); ++i)
	{
		const MapBlock& b = world.Blocks[i];
		if (b.diagonal == 1 || b.diagonal == 2)
			++split[b.diagonal];
		if (b.type == EMBT_WATER && b.height >= 0.f)
			++rivers; // dry land turned to water: carved by a river
		// The first block sets both extremes; starting from 0 alone, a world wholly below zero
		// would report 0 as its highest. An empty grid leaves both at 0.
		if (i == 0 || b.height < low)
			low = b.height;
		if (i == 0 || b.height > high)
			high = b.height;
	}
	std::printf("split 1 blocks: %d\n", split[1]);
	std::printf("split 2 blocks: %d\n", split[2]);
	std::printf("lowest block height: %.9g\n", static_cast<double>(low));
	std::printf("highest block height: %.9g\n", static_cast<double>(high));
	std::printf("river cells: %d\n", rivers);
}

void printAscii(const WorldMap& world, bool color)
{
	for (s32 y = 0; y < world.Parameters.MapHeight; ++y)
	{
		// An escape is written only where the colour changes, so a run of ten equal blocks costs
		// one. -1 means the terminal's own colour.
		s32 shown = -1; // the colour in force on this line
		for (s32 x = 0; x < world.Parameters.MapWidth; ++x)
		{
			const MapBlock& b = world.getMapBlock(x, y);
			// rivers are shown apart from the sea, as type 8
			const s32 t = b.type == EMBT_WATER && b.height >= 0.f ? BlockTypeCount : b.type;
			// t is used as a position in BlockTypes, whereas the summary compares Code, so the
			// table must stay in code order from 0. BlockTypeCount stands for river and must be
			// tested before the table is indexed.
			const bool known = t >= 0 && t <= BlockTypeCount;
			if (color && known && t != shown)
			{
				std::printf("\033[%sm", t == BlockTypeCount ? RiverColour : BlockTypes[t].Colour);
				shown = t;
			}
			else if (color && !known && shown != -1)
			{
				// An unknown type's '?' goes out in the terminal's own colour, not in that of the
				// block before it.
				std::fputs("\033[0m", stdout);
				shown = -1;
			}
			std::putchar(!known ? '?' : t == BlockTypeCount ? RiverChar : BlockTypes[t].Ascii);
		}
		// Resetting before the newline keeps the colour off the next line, which starts again with
		// shown at -1.
		if (color && shown != -1)
			std::fputs("\033[0m", stdout);
		std::putchar('\n');
	}
	std::putchar('\n');
	// Runs one past the table so that the river gets the last legend line.
	for (s32 t = 0; t <= BlockTypeCount; ++t)
	{
		const bool river = t == BlockTypeCount;
		const char shownAs = river ? RiverChar : BlockTypes[t].Ascii;
		const char* const name = river ? "river" : BlockTypes[t].Name;
		if (color)
			std::printf("\033[%sm%c\033[0m %s\n", river ? RiverColour : BlockTypes[t].Colour, shownAs, name);
		else
			std::printf("%c %s\n", shownAs, name);
	}
}

void printDump(const WorldMap& world, const SWorldParameters& given)
{
	// the size is in the line already; the other parameters follow by name
	// where they differ from the defaults: "seeds 500 smooth-radius 2"
	std::string parameters;
	for (const SWorldParameterValue& p : changedParameters(given))
		if (std::string(p.Name) != "size")
		{
			std::string name = p.Name;
			// A space inside a name would split it in two for a reader that takes the line word by
			// word.
			std::replace(name.begin(), name.end(), ' ', '-');
			parameters += " " + name + " " + std::to_string(p.Values[0]);
		}
	std::printf("world %d %d %u%s\n", static_cast<int>(world.Parameters.MapWidth),
		static_cast<int>(world.Parameters.MapHeight), static_cast<unsigned>(world.Seed), parameters.c_str());
	std::printf("ice %d\n", iceBeforeRivers(world));

	for (s32 y = 0; y < world.Parameters.MapHeight; ++y)
		for (s32 x = 0; x < world.Parameters.MapWidth; ++x)
		{
			// Blocks are stored row by row: with a width of 10, x 3 and y 2 is block 23.
			const MapBlock& b = world.Blocks[x + y * world.Parameters.MapWidth];
			std::printf("block %d %d %.9g %d %d\n", static_cast<int>(x), static_cast<int>(y),
				static_cast<double>(b.height), static_cast<int>(b.type),
				static_cast<int>(b.diagonal));
		}

	const MapMeshView mesh(world); // one draw or in pieces, numbered alike
	for (u32 i = 0; i < mesh.vertexCount(); ++i)
	{
		const video::S3DVertex& v = mesh.vertex(i);
		// The colour goes out as one hexadecimal word, alpha first, then red, green and blue.
		std::printf("vertex %u %.9g %.9g %.9g %.9g %.9g %.9g 0x%08x %.9g %.9g\n", i,
			static_cast<double>(v.Pos.X), static_cast<double>(v.Pos.Y),
			static_cast<double>(v.Pos.Z), static_cast<double>(v.Normal.X),
			static_cast<double>(v.Normal.Y), static_cast<double>(v.Normal.Z),
			static_cast<unsigned>(v.Color.color), static_cast<double>(v.TCoords.X),
			static_cast<double>(v.TCoords.Y));
	}

	// Three indices make a triangle, so triangle 2 takes indices 6, 7 and 8.
	for (u32 k = 0; k < mesh.indexCount() / 3; ++k)
		std::printf("tri %u %u %u %u\n", k, static_cast<unsigned>(mesh.index(3 * k)),
			static_cast<unsigned>(mesh.index(3 * k + 1)),
			static_cast<unsigned>(mesh.index(3 * k + 2)));

	const core::aabbox3d<f32>& box = world.Box;
	std::printf("box %.9g %.9g %.9g %.9g %.9g %.9g\n", static_cast<double>(box.MinEdge.X),
		static_cast<double>(box.MinEdge.Y), static_cast<double>(box.MinEdge.Z),
		static_cast<double>(box.MaxEdge.X), static_cast<double>(box.MaxEdge.Y),
		static_cast<double>(box.MaxEdge.Z));
}

