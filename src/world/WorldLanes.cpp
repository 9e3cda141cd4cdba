#include "world/WorldLanes.h"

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

#if defined(__x86_64__) || defined(__i386__)
#define SELVARINTH_LANES_X86 1
SELVARINTH_LANE_PASS(passSse2, __attribute__((target("sse2"))), 16, 8)
SELVARINTH_LANE_PASS(passAvx2, __attribute__((target("avx2,no-fma"))), 32, 8)
SELVARINTH_LANE_PASS(passAvx512, __attribute__((target("avx512f,no-fma"))), 64, 4)
#endif

} // end anonymous namespace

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
	if (Path == ESP_SCALAR)
		return;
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

void WorldLanes::smooth(u32 count, s32 passes)
{
	const SWorldParameters& p = Worlds[0]->Parameters;
	if (passes <= 0 || Rows.empty())
		return;
	const size_t cells = Worlds[0]->Blocks.size(), step = static_cast<size_t>(Lanes) * Groups;
	// lanes of no world this time keep what they held: no lane reads another
	// in runs of cells whose lanes stay in the cache while every world fills them
	const size_t run = 64;
	for (size_t c0 = 0; c0 < cells; c0 += run)
	{
		const size_t c1 = std::min(cells, c0 + run);
		for (u32 i = 0; i < count; ++i)
		{
			const MapBlock* blocks = Worlds[i]->Blocks.const_pointer();
			for (size_t c = c0; c < c1; ++c)
				Heights[c * step + i] = blocks[c].height;
		}
	}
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

void WorldLanes::generate(const u32* seeds, u32 count, u32 steps)
{
	count = std::min(count, capacity());
	if (Path == ESP_SCALAR)
	{
		for (u32 i = 0; i < count; ++i)
			Worlds[i]->generate(seeds[i], steps);
		return;
	}
	for (u32 i = 0; i < count; ++i)
		Worlds[i]->seedHeights(seeds[i]);
	smooth(count, Worlds[0]->Parameters.SmoothPasses);
	for (u32 i = 0; i < count; ++i)
		Worlds[i]->seedAgain();
	smooth(count, 2);
	for (u32 i = 0; i < count; ++i)
		Worlds[i]->finishWorld(steps);
}
