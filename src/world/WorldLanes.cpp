#include "world/WorldLanes.h"
#include "world/RiverWalk.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace irr;

namespace
{

// The most bytes of heights one WorldLanes keeps; past it, fewer vectors.
const size_t HeightBudget = 48u << 20;

// Vectors a cell holds for path: enough additions in flight to hide the
// latency of each world's chain of them, few enough bytes for a box of
// cells to stay in the first-level cache.
u32 groupsOf(E_SMOOTH_PATH path)
{
	return path == ESP_AVX512 ? 4 : 8;
}

// One in-place pass over cells of GROUPS vectors of worlds each, as
// smoothInScanOrder makes it for one world: box sums in row-major order of
// the box, starting from 0, then divided by the box's cells. The vectors'
// sums are GROUPS chains in flight, each kept in a register; a cell's box
// of them stays in the first-level cache as the box slides along a row.
#define SELVARINTH_LANE_PASS(NAME, TARGET, BYTES, GROUPS)                                                  \
	TARGET void NAME(f32* heights, const size_t* columns, const size_t* rows, s32 width, s32 height,    \
		s32 radius)                                                                                     \
	{                                                                                                   \
		typedef f32 Vector __attribute__((vector_size(BYTES), aligned(4)));                             \
		const size_t step = (BYTES) / sizeof(f32) * (GROUPS);                                           \
		const s64 r = radius, box = 2 * r + 1;                                                          \
		Vector divisor;                                                                                 \
		for (size_t l = 0; l < (BYTES) / sizeof(f32); ++l)                                              \
			divisor[l] = static_cast<f32>(box * box);                                                   \
		for (s64 y = 0; y < height; ++y)                                                                \
			for (s64 x = 0; x < width; ++x)                                                             \
			{                                                                                           \
				Vector sum[GROUPS];                                                                     \
				_Pragma("GCC unroll 16") for (int g = 0; g < (GROUPS); ++g)                             \
					sum[g] = divisor - divisor;                                                         \
				const bool inner = x >= r && x + r < width;                                             \
				for (s64 yy = y; yy < y + box; ++yy)                                                    \
				{                                                                                       \
					const size_t row = rows[yy];                                                        \
					if (inner)                                                                          \
					{                                                                                   \
						const Vector* p = reinterpret_cast<const Vector*>(heights + (row + static_cast<size_t>(x - r)) * step); \
						for (s64 j = 0; j < box; ++j, p += (GROUPS))                                    \
							_Pragma("GCC unroll 16") for (int g = 0; g < (GROUPS); ++g)                 \
								sum[g] = sum[g] + p[g];                                                 \
					}                                                                                   \
					else                                                                                \
						for (s64 xx = x; xx < x + box; ++xx)                                            \
						{                                                                               \
							const Vector* p = reinterpret_cast<const Vector*>(heights + (row + columns[xx]) * step); \
							_Pragma("GCC unroll 16") for (int g = 0; g < (GROUPS); ++g)                 \
								sum[g] = sum[g] + p[g];                                                 \
						}                                                                               \
				}                                                                                       \
				Vector* out = reinterpret_cast<Vector*>(heights + (rows[y + r] + static_cast<size_t>(x)) * step); \
				_Pragma("GCC unroll 16") for (int g = 0; g < (GROUPS); ++g)                             \
					out[g] = sum[g] / divisor;                                                          \
			}                                                                                           \
	}

// The classification's counts need only how many blocks lie below 0 and
// above each threshold: the highest threshold a height exceeds decides.
constexpr bool thresholdsAscend()
{
	return BlockTypes[EMBT_HILLS].Above > 0.f && BlockTypes[EMBT_HILLS].Above < BlockTypes[EMBT_MOUNTAIN].Above
		&& BlockTypes[EMBT_MOUNTAIN].Above < BlockTypes[EMBT_ICE].Above && BlockTypes[EMBT_WATER].Above == 0.f
		&& BlockTypes[EMBT_SHORE].Above == 0.f && BlockTypes[EMBT_PLAIN].Above == 0.f
		&& BlockTypes[EMBT_REGION3].Above == 0.f && BlockTypes[EMBT_REGION4].Above == 0.f;
}
static_assert(thresholdsAscend(), "the lanes count the types by ascending thresholds");

// What the lanes count, each a row of a lane's count per lane.
enum
{
	LC_WATER,
	LC_HILLS,    // above the hills' threshold
	LC_MOUNTAIN, // above the mountains'
	LC_ICE,      // above the ice line
	LC_COUNT
};

// The classification of every lane's grid at once: counts[LC_...][lane]
// below 0 and above each threshold, each row's ice so far (iceRows[row][lane]),
// and the extremes as measured in scan order, the first cell's to start.
#define SELVARINTH_LANE_COUNT(NAME, TARGET, BYTES, GROUPS)                                                 \
	TARGET void NAME(const f32* heights, size_t width, size_t height, u32* counts, u32* iceRows, f32* low,  \
		f32* high)                                                                                      \
	{                                                                                                   \
		typedef f32 Vector __attribute__((vector_size(BYTES)));                                         \
		typedef s32 Count __attribute__((vector_size(BYTES)));                                          \
		const size_t lanes = (BYTES) / sizeof(f32), step = lanes * (GROUPS);                            \
		const Vector* cell = reinterpret_cast<const Vector*>(heights);                                  \
		const Vector zero = Vector{}, hills = zero + BlockTypes[EMBT_HILLS].Above,                      \
			mountain = zero + BlockTypes[EMBT_MOUNTAIN].Above, ice = zero + BlockTypes[EMBT_ICE].Above; \
		Count n[LC_COUNT][GROUPS];                                                                      \
		Vector lo[GROUPS], hi[GROUPS];                                                                  \
		for (int g = 0; g < (GROUPS); ++g)                                                              \
		{                                                                                               \
			for (int k = 0; k < LC_COUNT; ++k)                                                          \
				n[k][g] = Count{} ;                                                                     \
			lo[g] = hi[g] = cell[g];                                                                    \
		}                                                                                               \
		for (size_t y = 0; y < height; ++y)                                                             \
		{                                                                                               \
			for (size_t x = 0; x < width; ++x, cell += (GROUPS))                                        \
				_Pragma("GCC unroll 16") for (int g = 0; g < (GROUPS); ++g)                             \
				{                                                                                       \
					const Vector v = cell[g];                                                           \
					n[LC_WATER][g] -= v < zero; /* a true comparison is -1 */                           \
					n[LC_HILLS][g] -= v > hills;                                                        \
					n[LC_MOUNTAIN][g] -= v > mountain;                                                  \
					n[LC_ICE][g] -= v > ice;                                                            \
					lo[g] = v < lo[g] ? v : lo[g];                                                      \
					hi[g] = v > hi[g] ? v : hi[g];                                                      \
				}                                                                                       \
			for (int g = 0; g < (GROUPS); ++g)                                                          \
				for (size_t l = 0; l < lanes; ++l)                                                      \
					iceRows[y * step + g * lanes + l] = static_cast<u32>(n[LC_ICE][g][l]);              \
		}                                                                                               \
		for (int g = 0; g < (GROUPS); ++g)                                                              \
			for (size_t l = 0; l < lanes; ++l)                                                          \
			{                                                                                           \
				for (int k = 0; k < LC_COUNT; ++k)                                                      \
					counts[k * step + g * lanes + l] = static_cast<u32>(n[k][g][l]);                    \
				low[g * lanes + l] = lo[g][l];                                                          \
				high[g * lanes + l] = hi[g][l];                                                         \
			}                                                                                           \
	}

#if defined(__x86_64__) || defined(__i386__)
#define SELVARINTH_LANES_X86 1
SELVARINTH_LANE_PASS(passSse2, __attribute__((target("sse2"))), 16, 8)
SELVARINTH_LANE_PASS(passAvx2, __attribute__((target("avx2,no-fma"))), 32, 8)
SELVARINTH_LANE_PASS(passAvx512, __attribute__((target("avx512f,no-fma"))), 64, 4)
SELVARINTH_LANE_COUNT(countSse2, __attribute__((target("sse2"))), 16, 8)
SELVARINTH_LANE_COUNT(countAvx2, __attribute__((target("avx2,no-fma"))), 32, 8)
SELVARINTH_LANE_COUNT(countAvx512, __attribute__((target("avx512f,no-fma"))), 64, 4)
#endif

} // end anonymous namespace

void countWorld(const WorldMap& world, SWorldCounts& counts)
{
	// as summary counts them: a block of each type, the dry land turned to
	// water, the heights' extremes and those above the ice line
	counts = SWorldCounts();
	u32 other = 0; // codes of no type
	const u32 blocks = world.Blocks.size();
	const MapBlock* const block = world.Blocks.const_pointer();
	for (u32 i = 0; i < blocks; ++i)
	{
		const MapBlock& b = block[i];
		const u32 t = static_cast<u32>(b.type);
		++(t < static_cast<u32>(BlockTypeCount) ? counts.Types[t] : other);
		counts.RiverCells += b.type == EMBT_WATER && b.height >= 0.f;
		counts.IceBeforeRivers += b.height > IceAbove;
		if (i == 0 || b.height < counts.Lowest)
			counts.Lowest = b.height;
		if (i == 0 || b.height > counts.Highest)
			counts.Highest = b.height;
	}
}

u32 lanesOf(E_SMOOTH_PATH path)
{
	switch (path)
	{
	case ESP_SSE2: return 4;
	case ESP_AVX2: return 8;
	case ESP_AVX512: return 16;
	default: return 1;
	}
}

WorldLanes::WorldLanes(const SWorldParameters& parameters, E_SMOOTH_PATH path)
	: Path(path == ESP_BEST ? bestSmoothPath() : path)
{
#if !SELVARINTH_LANES_X86
	Path = ESP_SCALAR;
#endif
	if (!smoothPathAvailable(Path))
		Path = ESP_SCALAR;
	SWorldParameters own = parameters;
	own.Threads = 1; // the caller runs one WorldLanes a core
	own.BuildVertexArrays = false;
	const size_t cells = static_cast<size_t>(std::max(own.MapWidth, 0)) * static_cast<size_t>(std::max(own.MapHeight, 0));
	Lanes = lanesOf(Path);
	Groups = groupsOf(Path);
	const size_t vectorBytes = cells * Lanes * sizeof(f32);
	if (Path == ESP_SCALAR || vectorBytes * Groups > HeightBudget || own.ScanOrderSmoothing)
	{
		Path = ESP_SCALAR;
		Lanes = 1;
	}
	const u32 together = Path == ESP_SCALAR ? 1 : Lanes * Groups;
	for (u32 i = 0; i < together; ++i)
		Worlds.emplace_back(new WorldMap(own));
	Counts.resize(together);
	if (Path == ESP_SCALAR)
		return;
	Carved.assign(cells, 0);
	IceRows.assign(static_cast<size_t>(std::max(own.MapHeight, 0)) * Lanes * Groups, 0);
	// a vector a cache line: loads that straddle two lines take twice the
	// first-level cache's bandwidth, which the pass is bound by
	const size_t line = 64 / sizeof(f32);
	Storage.assign(cells * Lanes * Groups + line, 0.f);
	Heights = Storage.data() + (line - reinterpret_cast<uintptr_t>(Storage.data()) / sizeof(f32) % line) % line;
	const s64 w = own.MapWidth, h = own.MapHeight, r = own.SmoothRadius;
	if (r < 0 || r > MaxSmoothRadius)
		return; // a pass that leaves the heights alone
	Columns.resize(static_cast<size_t>(w + 2 * r));
	for (s64 x = -r; x < w + r; ++x)
		Columns[static_cast<size_t>(x + r)] = static_cast<size_t>(wrapMapCoordinate(static_cast<s32>(x), static_cast<s32>(w)));
	Rows.resize(static_cast<size_t>(h + 2 * r));
	for (s64 y = -r; y < h + r; ++y)
		Rows[static_cast<size_t>(y + r)] = static_cast<size_t>(wrapMapCoordinate(static_cast<s32>(y), static_cast<s32>(h))) * static_cast<size_t>(w);
}

// Each world's heights from its lane; lanes of no world this time are left
// as they were, and no lane is read by another.
void WorldLanes::copyOut(u32 count)
{
	const size_t cells = Worlds[0]->Blocks.size(), step = static_cast<size_t>(Lanes) * Groups;
	// in runs of cells whose lanes stay in the cache while every world takes them
	const size_t run = 64;
	for (size_t c0 = 0; c0 < cells; c0 += run)
	{
		const size_t c1 = std::min(cells, c0 + run);
		for (u32 i = 0; i < count; ++i)
		{
			MapBlock* blocks = Worlds[i]->Blocks.pointer();
			for (size_t c = c0; c < c1; ++c)
				blocks[c].height = Heights[c * step + i];
		}
	}
}

void WorldLanes::passes(s32 passes)
{
	const SWorldParameters& p = Worlds[0]->Parameters;
	if (Rows.empty())
		return;
	for (s32 k = 0; k < passes; ++k)
	{
#if SELVARINTH_LANES_X86
		if (Path == ESP_AVX512)
			passAvx512(Heights, Columns.data(), Rows.data(), p.MapWidth, p.MapHeight, p.SmoothRadius);
		else if (Path == ESP_AVX2)
			passAvx2(Heights, Columns.data(), Rows.data(), p.MapWidth, p.MapHeight, p.SmoothRadius);
		else
			passSse2(Heights, Columns.data(), Rows.data(), p.MapWidth, p.MapHeight, p.SmoothRadius);
#endif
	}
}

void WorldLanes::generate(const u32* seeds, u32 count, u32 steps)
{
	count = std::min(count, capacity());
	if (Path == ESP_SCALAR)
	{
		for (u32 i = 0; i < count; ++i)
			Worlds[i]->generate(seeds[i], steps);
		return;
	}
	// seeded, smoothed and counted in the lanes; only the heights come out
	for (u32 i = 0; i < count; ++i)
		Worlds[i]->startGrid(seeds[i]);
	seedLanes(count, false);
	passes(Worlds[0]->Parameters.SmoothPasses);
	seedLanes(count, true);
	passes(2);
	copyOut(count);
	for (u32 i = 0; i < count; ++i)
		Worlds[i]->finishWorld(steps);
}

// A seeding laid straight into the lanes: each world's seeds drawn as its
// own grid draws them, each adding 500 to its cell in the same order.
void WorldLanes::seedLanes(u32 count, bool again)
{
	const SWorldParameters& p = Worlds[0]->Parameters;
	const size_t step = static_cast<size_t>(Lanes) * Groups;
	if (!again)
	{
		// a cache line at a time, which the compiler makes a few vector stores
		f32 line[16];
		std::fill(line, line + 16, -10.f);
		const size_t floats = static_cast<size_t>(p.MapWidth) * static_cast<size_t>(p.MapHeight) * step;
		size_t k = 0;
		for (; k + 16 <= floats; k += 16)
			std::memcpy(Heights + k, line, sizeof line);
		std::fill(Heights + k, Heights + floats, -10.f);
	}
	for (u32 i = 0; i < count; ++i)
	{
		WorldMap& world = *Worlds[i];
		const WorldMap::SSeeding s = world.seeding(again);
		for (s32 k = 0; k < s.Count; ++k)
			Heights[world.drawSeedCell(s.SpanX, s.MarginX, s.SpanY, s.MarginY) * step + i] += 500.f;
	}
}

void WorldLanes::countLanes(u32 count)
{
	const SWorldParameters& p = Worlds[0]->Parameters;
	const size_t step = static_cast<size_t>(Lanes) * Groups, w = static_cast<size_t>(std::max(p.MapWidth, 0)),
		h = static_cast<size_t>(std::max(p.MapHeight, 0));
	// each batch's counts in the lanes' own buffers
	std::vector<u32>& counts = LaneCounts;
	std::vector<f32>& low = Lowest;
	std::vector<f32>& high = Highest;
	low.assign(step, 0.f);
	high.assign(step, 0.f);
	counts.assign(LC_COUNT * step, 0);
#if SELVARINTH_LANES_X86
	if (w * h == 0)
	{
		std::fill(Counts.begin(), Counts.begin() + count, SWorldCounts()); // no block, nor a first one's extremes
		return;
	}
	if (Path == ESP_AVX512)
		countAvx512(Heights, w, h, counts.data(), IceRows.data(), low.data(), high.data());
	else if (Path == ESP_AVX2)
		countAvx2(Heights, w, h, counts.data(), IceRows.data(), low.data(), high.data());
	else
		countSse2(Heights, w, h, counts.data(), IceRows.data(), low.data(), high.data());
#endif
	for (u32 i = 0; i < count; ++i)
	{
		SWorldCounts& c = Counts[i];
		c = SWorldCounts();
		const u32 water = counts[LC_WATER * step + i], hills = counts[LC_HILLS * step + i],
			mountain = counts[LC_MOUNTAIN * step + i], ice = counts[LC_ICE * step + i];
		c.Types[EMBT_WATER] = water;
		c.Types[EMBT_PLAIN] = static_cast<u32>(w * h) - water - hills;
		c.Types[EMBT_HILLS] = hills - mountain;
		c.Types[EMBT_MOUNTAIN] = mountain - ice;
		c.Types[EMBT_ICE] = ice;
		c.IceBeforeRivers = ice;
		c.Lowest = low[i];
		c.Highest = high[i];
	}
}

// One world's rivers on its lane: a cell is water below 0 or once carved;
// each carved cell moves one block of its type to water.
void WorldLanes::carveRivers(u32 i)
{
	SWorldCounts& counts = Counts[i];
	const u32 ice = counts.IceBeforeRivers;
	if (ice <= 3)
		return;
	if (++Stamp == 0)
	{
		std::fill(Carved.begin(), Carved.end(), 0u);
		Stamp = 1;
	}
	const SWorldParameters& p = Worlds[i]->Parameters;
	const size_t step = static_cast<size_t>(Lanes) * Groups;
	struct Lane
	{
		const f32* Heights;
		size_t Step;
		s32 Width, Height;
		u32* Carved;
		u32 Stamp;
		SWorldCounts& Counts;
		u32 cell(f32 x, f32 y) const
		{
			return static_cast<u32>(wrapMapCoordinate(truncateMapCoordinate(x, Width), Width)
				+ wrapMapCoordinate(truncateMapCoordinate(y, Height), Height) * Width);
		}
		f32 height(u32 at) const { return Heights[at * Step]; }
		bool water(u32 at) const { return Carved[at] == Stamp || typeByHeight(height(at)) == EMBT_WATER; }
		void carve(u32 at)
		{
			const f32 h = height(at);
			--Counts.Types[typeByHeight(h)];
			++Counts.Types[EMBT_WATER];
			Counts.RiverCells += h >= 0.f;
			Carved[at] = Stamp;
		}
	} lane{Heights + i, step, p.MapWidth, p.MapHeight, Carved.data(), Stamp, counts};
	for (s32 r = 0; r < 3; ++r)
	{
		// the k-th ice block in scan order: its row by the rows' counts, then along the row
		const u32 k = static_cast<u32>(Worlds[i]->random().next()) % ice;
		size_t y = 0;
		while (IceRows[y * step + i] <= k)
			++y;
		u32 before = y ? IceRows[(y - 1) * step + i] : 0;
		size_t x = 0;
		for (;; ++x)
			if (lane.height(static_cast<u32>(y * static_cast<size_t>(p.MapWidth) + x)) > IceAbove && before++ == k)
				break;
		walkRiver(lane, core::vector2df(static_cast<f32>(x), static_cast<f32>(y)));
	}
}

void WorldLanes::count(const u32* seeds, u32 count, u32 steps)
{
	count = std::min(count, capacity());
	if (Path == ESP_SCALAR)
	{
		for (u32 i = 0; i < count; ++i)
		{
			Worlds[i]->generate(seeds[i], steps & EWS_RIVERS);
			countWorld(*Worlds[i], Counts[i]);
		}
		return;
	}
	for (u32 i = 0; i < count; ++i)
	{
		Worlds[i]->Seed = seeds[i];
		Worlds[i]->random().seed(seeds[i]); // its grid left as it was
	}
	seedLanes(count, false);
	passes(Worlds[0]->Parameters.SmoothPasses);
	seedLanes(count, true);
	passes(2);
	countLanes(count);
	if (steps & EWS_RIVERS)
		for (u32 i = 0; i < count; ++i)
			carveRivers(i);
}
