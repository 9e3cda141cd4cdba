#include "world/WorldMap.h"
#include "world/BlockTypes.h"
#include "world/ExactFraction.h"
#include "world/ParallelChunks.h"
#include "world/RiverWalk.h"
#include "world/WavefrontSmooth.h"

#include <algorithm>
#include <vector>

using namespace irr;

namespace
{

// random.next() % span for a span that a very small grid may shrink to nothing.
s32 randomBelow(WorldRandom& random, s32 span)
{
	const s32 r = random.next();
	return span > 0 ? r % span : 0;
}

// A set of block types, one bit each.
u32 typeBit(s32 type)
{
	return type >= 0 && type < 32 ? 1u << type : 0u;
}

// Whether any block in the square of half-width reach around (x, y) has one
// of the types; a pure test, so it stops at the first one found.
bool anyTypeNear(WorldMap& map, s32 x, s32 y, s32 reach, u32 types)
{
	for (s32 yy = y - reach; yy <= y + reach; ++yy)
		for (s32 xx = x - reach; xx <= x + reach; ++xx)
			if (typeBit(map.getMapBlock(xx, yy).type) & types)
				return true;
	return false;
}

// Seeds laid between two looks at the stop.
const s64 SeedChunk = 1 << 20;

} // end anonymous namespace

WorldMap::WorldMap(const SWorldParameters& parameters, WorldRandom* random)
	: Parameters(parameters), Seed(0), Box(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f), PieceSide(32),
	OneDrawVertices(65536), Watch(nullptr), Shared(random)
{
}

u64 WorldMap::generationUnits() const
{
	const s32 w = Parameters.MapWidth, h = Parameters.MapHeight;
	const u64 cells = w > 0 && h > 0 ? static_cast<u64>(w) * static_cast<u64>(h) : 0;
	const u64 seeds = static_cast<u64>(core::max_(Parameters.SeedCount, 0));
	return cells * (ResetUnits + ClassifyUnits + ShoreUnits + (Parameters.BuildVertexArrays ? MeshUnits : SplitUnits))
		+ (seeds + seeds / 10) * SeedUnits
		+ smoothingUnits(w, h, Parameters.SmoothRadius, Parameters.SmoothPasses, Parameters.ScanOrderSmoothing)
		+ smoothingUnits(w, h, Parameters.SmoothRadius, 2, Parameters.ScanOrderSmoothing);
}

MapBlock& WorldMap::getMapBlock(s32 x, s32 y)
{
	return Blocks[wrapMapCoordinate(x, Parameters.MapWidth) + wrapMapCoordinate(y, Parameters.MapHeight) * Parameters.MapWidth];
}

const MapBlock& WorldMap::getMapBlock(s32 x, s32 y) const
{
	return Blocks[wrapMapCoordinate(x, Parameters.MapWidth) + wrapMapCoordinate(y, Parameters.MapHeight) * Parameters.MapWidth];
}

MapBlock& WorldMap::getMapBlock(f32 x, f32 y)
{
	return getMapBlock(truncateMapCoordinate(x, Parameters.MapWidth), truncateMapCoordinate(y, Parameters.MapHeight));
}

void WorldMap::generate(u32 seed, const std::function<void(u32 iceBlocks)>& classified)
{
	generate(seed, EWS_ALL, classified);
}

void WorldMap::generate(u32 seed, u32 steps, const std::function<void(u32 iceBlocks)>& classified)
{
	seedHeights(seed);
	smooth(Parameters.SmoothPasses);
	seedAgain();
	smooth(2);
	finishWorld(steps, classified);
}

void WorldMap::startGrid(u32 seed)
{
	Seed = seed;
	random().seed(seed);
	if (Watch)
	{
		Watch->Done.store(0, std::memory_order_relaxed);
		Watch->Total.store(generationUnits(), std::memory_order_relaxed);
		Watch->step(0);
	}

	// new cells start with no diagonal; the ones already there keep theirs
	const u32 oldCount = Blocks.size();
	const u32 count = Parameters.MapWidth * Parameters.MapHeight;
	Blocks.set_used(count);
	for (u32 i = oldCount; i < count; ++i)
		Blocks[i].diagonal = 0;
}

void WorldMap::seedHeights(u32 seed)
{
	startGrid(seed);
	const u32 count = Blocks.size();
	MapBlock* const blocks = Blocks.pointer();
	forEachChunk(count, CellChunk, Parameters.Threads, [blocks](u32 first, u32 end) {
		for (u32 i = first; i < end; ++i)
		{
			blocks[i].height = -10.f;
			blocks[i].type = EMBT_WATER;
		}
	});
	if (Watch)
		Watch->step(count * ResetUnits);

	const SSeeding s = seeding(false);
	addSeeds(s.Count, s.SpanX, s.MarginX, s.SpanY, s.MarginY);
}

void WorldMap::seedAgain()
{
	const SSeeding s = seeding(true);
	addSeeds(s.Count, s.SpanX, s.MarginX, s.SpanY, s.MarginY);
}

WorldMap::SSeeding WorldMap::seeding(bool again) const
{
	const s32 w = Parameters.MapWidth, h = Parameters.MapHeight;
	// the first seeding: the fractions of single-precision constants; the
	// second: of double-precision ones, and only two passes spread it
	if (!again)
		return SSeeding{Parameters.SeedCount, fractionOf(w, 0.7f), fractionOf(w, 0.15f), fractionOf(h, 0.7f), fractionOf(h, 0.15f)};
	return SSeeding{Parameters.SeedCount / 10, fractionOf(w, 0.7), fractionOf(w, 0.15), fractionOf(h, 0.7), fractionOf(h, 0.15)};
}

u32 WorldMap::drawSeedCell(s32 spanX, s32 marginX, s32 spanY, s32 marginY)
{
	const s32 x = randomBelow(random(), spanX) + marginX; // the column drawn before the row
	const s32 y = randomBelow(random(), spanY) + marginY;
	return static_cast<u32>(wrapMapCoordinate(x, Parameters.MapWidth) + wrapMapCoordinate(y, Parameters.MapHeight) * Parameters.MapWidth);
}

void WorldMap::finishWorld(u32 steps, const std::function<void(u32 iceBlocks)>& classified)
{
	// a step needs the ones it reads: the splits read the final types, the
	// bands the shore and the rivers
	if (steps & EWS_SPLITS)
		steps |= EWS_BANDS;
	if (steps & EWS_BANDS)
		steps |= EWS_SHORE | EWS_RIVERS;

	const u32 count = Parameters.MapWidth * Parameters.MapHeight;
	core::array<core::vector2df> ice;
	classifyBlocks(ice);
	if (Watch)
		Watch->step(count * ClassifyUnits);

	if (classified)
		classified(ice.size());

	// Rivers stop at water alone, and shore is never water: leaving the
	// shore out changes no river. Each step after draws from the generator
	// only after the ones before it.
	if (steps & EWS_SHORE)
		addShore();
	if (Watch)
		Watch->step(count * ShoreUnits);

	if ((steps & EWS_RIVERS) && ice.size() > 3)
	{
		for (s32 i = 0; i < 3; ++i)
			addRiver(ice[random().next() % ice.size()]);
	}

	if (!(steps & EWS_BANDS))
		return;
	for (s32 i = 0; i < 3; ++i)
		addRegion(EMBT_REGION4);
	for (s32 i = 0; i < 3; ++i)
		addRegion(EMBT_REGION3);

	if (!(steps & EWS_SPLITS))
		return;

	// Without vertex arrays the grid is still whole: every block's split is
	// decided as the mesh would decide it. Nothing draws after the mesh's
	// draws, so leaving them out changes no block.
	if (Parameters.BuildVertexArrays)
		buildMesh();
	else
	{
		decideSplits();
		if (Watch)
			Watch->step(count * SplitUnits);
	}
}


void WorldMap::addSeeds(s32 count, s32 spanX, s32 marginX, s32 spanY, s32 marginY)
{
	// seeds that land on one cell add up; a hundred million take seconds, so
	// they are laid in chunks, the stop looked at between them
	for (s64 first = 0; first < count; first += SeedChunk)
	{
		const s64 end = core::min_(static_cast<s64>(count), first + SeedChunk);
		for (s64 i = first; i < end; ++i)
			Blocks[drawSeedCell(spanX, marginX, spanY, marginY)].height += 500.f;
		if (Watch)
			Watch->step(static_cast<u64>(end - first) * SeedUnits);
	}
}

void WorldMap::smooth(s32 passes)
{
	// The passes work on the heights in place, on every core and several at
	// once (WavefrontSmooth.cpp).
	const u32 cells = Blocks.size();
	if (cells == 0 || static_cast<s64>(Parameters.MapWidth) * Parameters.MapHeight != cells)
		return; // not a grid the lookup could read either
	if (Parameters.ScanOrderSmoothing)
		for (s32 i = 0; i < passes; ++i)
			smoothInScanOrder(&Blocks[0].height, Parameters.MapWidth, Parameters.MapHeight, Parameters.SmoothRadius, sizeof(MapBlock),
				Watch);
	else
		smoothOnWavefront(&Blocks[0].height, Parameters.MapWidth, Parameters.MapHeight, Parameters.SmoothRadius, static_cast<s32>(Parameters.Threads),
			sizeof(MapBlock), passes, static_cast<E_SMOOTH_PATH>(Parameters.SmoothPath), Watch);
	if (Watch && Watch->stopped())
		throw GenerationStopped(); // the passes ended early
}

void WorldMap::classifyBlocks(core::array<core::vector2df>& ice)
{
	// Rows in chunks on every core, each chunk's ice kept apart and appended
	// in the chunks' order, which is scan order.
	const u32 rows = static_cast<u32>(core::max_(Parameters.MapHeight, 0)), chunk = rowsPerChunk(Parameters.MapWidth);
	std::vector<std::vector<core::vector2df>> found(rows / chunk + 1);
	forEachChunk(rows, chunk, Parameters.Threads, [this, chunk, &found](u32 first, u32 end) {
		std::vector<core::vector2df>& mine = found[first / chunk];
		for (s32 y = static_cast<s32>(first); y < static_cast<s32>(end); ++y)
		{
			MapBlock* const row = &Blocks[static_cast<u32>(y * Parameters.MapWidth)];
			for (s32 x = 0; x < Parameters.MapWidth; ++x)
			{
				MapBlock& b = row[x];
				b.type = typeByHeight(b.height);
				if (b.type == EMBT_ICE)
					mine.push_back(core::vector2df(static_cast<f32>(x), static_cast<f32>(y)));
			}
		}
	});
	size_t total = ice.size();
	for (const std::vector<core::vector2df>& f : found)
		total += f.size();
	ice.reallocate(static_cast<u32>(total));
	for (const std::vector<core::vector2df>& f : found)
		for (const core::vector2df& at : f)
			ice.push_back(at);
}

// Whether a plain block has water in its square is whether the square's
// count of water lookups is above 0. Where plains are many and squares
// large, the counts slide: along each row the square's width of blocks
// (through the lookup's wrap and mirror), then down each column the
// square's height of those row counts, so a block costs a few additions
// whatever the radius, not (2r + 1)^2 lookups. Counts are whole numbers,
// exact in any order. Only water counts and only plain turns to shore, so
// the water is read once before any block changes.
void WorldMap::addShore()
{
	const s64 w = Parameters.MapWidth, h = Parameters.MapHeight;
	if (Parameters.ShoreRadius < 0 || w <= 0 || h <= 0 || static_cast<s64>(Blocks.size()) != w * h)
		return; // an empty square finds no water
	// a square as wide as the grid already reaches every block
	const s64 r = std::min<s64>(Parameters.ShoreRadius, std::max(w, h) - 1);

	// Few plain blocks, or a small square: asking each plain block's square,
	// which stops at the first water, costs at most a lookup a block.
	// Rows go to every core. A block that turns to shore is read by its
	// neighbours' squares, so what turns is noted apart and changed after.
	const u32 rows = static_cast<u32>(h), rowChunk = rowsPerChunk(Parameters.MapWidth);
	MapBlock* const blocks = Blocks.pointer();
	std::vector<s64> chunkPlains(rows / rowChunk + 1, 0);
	forEachChunk(rows, rowChunk, Parameters.Threads, [&](u32 first, u32 end) {
		s64 n = 0;
		for (s64 i = first * w; i < end * w; ++i)
			n += blocks[i].type == EMBT_PLAIN;
		chunkPlains[first / rowChunk] = n;
	});
	s64 plains = 0;
	for (const s64 n : chunkPlains)
		plains += n;
	if (plains * (2 * r + 1) * (2 * r + 1) <= w * h)
	{
		std::vector<u8> turns(static_cast<size_t>(w * h), 0);
		forEachChunk(rows, rowChunk, Parameters.Threads, [&](u32 first, u32 end) {
			for (s32 y = static_cast<s32>(first); y < static_cast<s32>(end); ++y)
				for (s32 x = 0; x < Parameters.MapWidth; ++x)
					if (blocks[x + y * w].type == EMBT_PLAIN
						&& anyTypeNear(*this, x, y, static_cast<s32>(r), typeBit(EMBT_WATER)))
						turns[static_cast<size_t>(x + y * w)] = 1;
		});
		forEachChunk(rows, rowChunk, Parameters.Threads, [&](u32 first, u32 end) {
			for (s64 i = first * w; i < end * w; ++i)
				if (turns[static_cast<size_t>(i)])
					blocks[i].type = EMBT_SHORE;
		});
		return;
	}
	// where each coordinate from -r - 1 to size + r lands, by the lookup's rule
	const auto landing = [r](s64 size) {
		std::vector<s64> at(static_cast<size_t>(size + 2 * r + 2));
		for (s64 v = -r - 1; v <= size + r; ++v)
			at[static_cast<size_t>(v + r + 1)] = wrapMapCoordinate(static_cast<s32>(v), static_cast<s32>(size));
		return at;
	};
	const std::vector<s64> columnAt = landing(w), rowAt = landing(h);
	const s64* const column = &columnAt[static_cast<size_t>(r + 1)]; // column[v] for v from -r - 1
	const s64* const rowOf = &rowAt[static_cast<size_t>(r + 1)];

	std::vector<u8> water(static_cast<size_t>(w * h));
	forEachChunk(rows, rowChunk, Parameters.Threads, [&](u32 first, u32 end) {
		for (s64 i = first * w; i < end * w; ++i)
			water[static_cast<size_t>(i)] = blocks[i].type == EMBT_WATER;
	});

	// across[x + y w]: water in columns x - r to x + r of row y
	std::vector<s32> across(static_cast<size_t>(w * h));
	forEachChunk(rows, rowChunk, Parameters.Threads, [&](u32 first, u32 end) {
		for (s64 y = first; y < end; ++y)
		{
			const u8* row = &water[static_cast<size_t>(y * w)];
			s32* counts = &across[static_cast<size_t>(y * w)];
			s32 sum = 0;
			for (s64 xx = -r; xx <= r; ++xx)
				sum += row[column[xx]];
			counts[0] = sum;
			for (s64 x = 1; x < w; ++x)
			{
				sum += row[column[x + r]] - row[column[x - 1 - r]];
				counts[x] = sum;
			}
		}
	});

	// down each column: water in rows y - r to y + r of those counts; the
	// columns in chunks of whole cache lines of blocks on every core
	const u32 columnChunk = core::max_(64u, static_cast<u32>(CellChunk / h));
	forEachChunk(static_cast<u32>(w), columnChunk, Parameters.Threads, [&](u32 first, u32 end) {
		std::vector<s64> square(end - first, 0);
		for (s64 yy = -r; yy <= r; ++yy)
		{
			const s32* counts = &across[static_cast<size_t>(rowOf[yy] * w)];
			for (u32 x = first; x < end; ++x)
				square[x - first] += counts[x];
		}
		for (s64 y = 0; y < h; ++y)
		{
			MapBlock* const row = blocks + y * w;
			for (u32 x = first; x < end; ++x)
				if (row[x].type == EMBT_PLAIN && square[x - first] > 0)
					row[x].type = EMBT_SHORE;
			if (y + 1 == h)
				break;
			const s32* entering = &across[static_cast<size_t>(rowOf[y + 1 + r] * w)];
			const s32* leaving = &across[static_cast<size_t>(rowOf[y - r] * w)];
			for (u32 x = first; x < end; ++x)
				square[x - first] += entering[x] - leaving[x];
		}
	});
}

void WorldMap::addRiver(core::vector2df start)
{
	struct BlockGrid
	{
		WorldMap& Map;
		u32 cell(f32 x, f32 y) const
		{
			const SWorldParameters& p = Map.Parameters;
			return static_cast<u32>(wrapMapCoordinate(truncateMapCoordinate(x, p.MapWidth), p.MapWidth)
				+ wrapMapCoordinate(truncateMapCoordinate(y, p.MapHeight), p.MapHeight) * p.MapWidth);
		}
		f32 height(u32 at) const { return Map.Blocks[at].height; }
		bool water(u32 at) const { return Map.Blocks[at].type == EMBT_WATER; }
		void carve(u32 at) { Map.Blocks[at].type = EMBT_WATER; }
	} grid{*this};
	walkRiver(grid, start);
}

void WorldMap::addRegion(s32 type)
{
	const bool first = type == EMBT_REGION4;

	const s32 t1 = random().next() % 8 + 2;
	const s32 t2 = random().next() % 8 + 2;

	const s32 spanX = fractionOf(Parameters.MapWidth, 0.7);
	const s32 marginX = first ? fractionOf(Parameters.MapWidth, 0.15f) : fractionOf(Parameters.MapWidth, 0.15);
	const s32 spanY = first ? fractionOf(Parameters.MapHeight, 0.5) : fractionOf(Parameters.MapHeight, 0.6);
	const s32 marginY = first ? fractionOf(Parameters.MapHeight, 0.5f) : 0;

	const s32 x1 = randomBelow(random(), spanX) + marginX;
	const s32 y1 = randomBelow(random(), spanY) + marginY;
	s32 x2 = randomBelow(random(), spanX) + marginX;
	s32 y2 = randomBelow(random(), spanY) + marginY;

	if (x2 == x1)
		x2 = x1 + 1;
	if (y2 == y1)
		y2 = y1 + 1;

	const s32 step = static_cast<s32>(static_cast<f32>(y2 - y1) / static_cast<f32>(x2 - x1));
	if (x1 > x2)
		return;

	const s32 widening = (t2 - t1) / (x2 - x1);
	// the first kind keeps 3 cells from water, hills and the other kind;
	// the second kind keeps 2 cells from the first
	const s32 reach = first ? 3 : 2;
	const u32 keepAway = first
		? typeBit(EMBT_WATER) | typeBit(EMBT_REGION3) | typeBit(EMBT_HILLS)
		: typeBit(EMBT_REGION4);
	const s32 paint = first ? EMBT_REGION4 : EMBT_REGION3;

	s32 y = y1;
	for (s32 x = x1; x <= x2; ++x)
	{
		const s32 h = t1 + widening + random().next() % 3;
		for (s32 yy = y - h; yy <= y + h; ++yy)
		{
			for (s32 xx = x - h; xx <= x + h; ++xx)
			{
				MapBlock& b = getMapBlock(xx, yy);
				if (b.type != EMBT_PLAIN)
					continue;

				if (!anyTypeNear(*this, xx, yy, reach, keepAway))
					b.type = paint;
			}
		}
		y += step;
	}
}

