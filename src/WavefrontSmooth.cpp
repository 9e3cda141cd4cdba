#include "WavefrontSmooth.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace irr;

// The pass is in place: the box of a cell reads the cells before it in scan
// order already smoothed (the rows above, and its own row to its left) and
// the others as they were. Every sum adds its (2R + 1)^2 heights in the same
// order, rows from the top, each row from the left, rounded to f32 at each
// step, then divides once. Both passes below keep that order exactly; only
// when each cell is worked on differs.
//
// The wavefront. Cell x of row y may be worked on once row y - 1 has done
// its cells up to x + R (or all of them): that is all the box needs from
// above, and it leaves row y at least R + 1 cells behind row y - 1, so it
// never writes a cell that a row above still reads as it was, and never reads
// one of its own row's cells ahead of row y - 1. Threads take bands of 16
// rows (32 on wide grids) in order, each band waiting for the one above.
// Within a band the rows run R + 1 cells apart, all at once: row k of the
// band works on cell t - k (R + 1) in step t. Each sum is a chain of
// dependent additions, bound by their latency; sixteen or more independent
// ones keep the adders busy.
//
// The lanes. A band copies its rows and the R rows on either side into a
// skewed layout, lane row j shifted by j (R + 1) columns and the rows
// interleaved, so that the cells a step reads for one place of their
// boxes lie side by side: one step adds whole vectors, element by element,
// which rounds each element exactly as the scalar addition does.
//
// What each copy holds is what the scan-order pass would read there:
// - the band's own rows: their old heights at first, each new height as it
//   is worked out (in every place of the layout that shows that row: row 0
//   sees rows 1..R mirrored above it);
// - rows above the band: copied from the grid as the band above finishes
//   them, so new;
// - rows below the band: copied when the band begins, before any band below
//   has begun, so old; the band below writes into lines no other core reads.
// Columns past the edges are copies too: column -c is cell c (mirrored) and
// column W + c cell c (wrapped). The wrapped ones are the subtle ones: row y
// near its end reads cells 0..R-1 of the rows below, which the scan-order
// pass has not reached, though in the wavefront those rows began long ago.
// A row's own copy of them keeps the old heights until the row reaches cell
// W - R, when every row above is done, and only then takes the new ones.
// Rows past the bottom wrap to rows 0..R-1, done in both passes.
// This needs the box to fit inside the grid (2R + 1 cells each way), so that
// every column past an edge is one plain cell of its own row; otherwise, or
// for a radius whose layout would be too large, the scan-order pass runs.

namespace
{

// Rows a band works on at once: four SSE vectors, or eight on grids wide
// enough to keep every core busy with bands that far apart (a band starts
// some (R + 1) rows after the one above).
const s32 NarrowBandRows = 16, WideBandRows = 32;
const s32 WideBands = 2048; // grid width from which bands are wide

s32 bandRowsFor(s32 width)
{
	return width >= WideBands ? WideBandRows : NarrowBandRows;
}

// How far the band above must be past the cells a band reads of it: two
// cache lines of cells, so that no core reads a line that another still
// writes, which would pass it to and fro. And having waited, a band waits
// a little longer, so that it reads the other core's progress once in a
// while rather than at every step.
const s32 LineGap = 32;
const s32 AheadSlack = 16;

// Largest layout a band may take, in floats (16 MiB); only radii far
// above the default's reach it.
const s64 MaxLaneFloats = 4 * 1024 * 1024;

// A hint to the core that this thread only waits.
inline void relax()
{
#if defined(__SSE2__)
	_mm_pause();
#endif
}

// |v| modulo size, the remainder taken first: the lookup's rule, in 64 bits
// for the columns and rows a box reaches past the grid.
s64 wrapped(s64 v, s64 size)
{
	const s64 r = v % size;
	return r < 0 ? -r : r;
}

bool validPass(const f32* heights, s32 width, s32 height, s32 radius, size_t stride)
{
	return heights && width > 0 && height > 0 && radius >= 0 && radius <= MaxSmoothRadius &&
		stride >= sizeof(f32);
}

// Heights a stride of bytes apart: a plain array, or the height field of an
// array of records, read and written in place.
struct HeightGrid
{
	char* Base;
	size_t Stride;

	f32& operator[](size_t i) const { return *reinterpret_cast<f32*>(Base + i * Stride); }
};

f32 boxCells(s32 radius)
{
	const s64 box = 2 * static_cast<s64>(radius) + 1;
	return static_cast<f32>(box * box);
}

// Skewed columns of a band's layout: every column of every lane row, shifted.
s64 laneColumns(s32 width, s32 radius)
{
	const s64 r = radius;
	return width + 2 * r + (bandRowsFor(width) + 2 * r) * (r + 1) + 1;
}

s64 laneFloats(s32 width, s32 radius)
{
	return laneColumns(width, radius) * (bandRowsFor(width) + 2 * static_cast<s64>(radius));
}

// What the threads of one wavefront pass share.
struct Wavefront
{
	HeightGrid Heights;
	s32 Width, Height, Radius, Box, Lag, BandRows;
	f32 Cells;
	s32 Bands;
	std::atomic<s32> NextBand;

	// cells done in the last row of each band, on cache lines of its own
	struct alignas(128) Progress
	{
		std::atomic<s32> Done;
	};
	std::vector<Progress> BandDone;

	// The grid's cell for column c of row a, c from -R to W + R - 1.
	f32 cell(s32 a, s32 c) const
	{
		const s32 x = c < 0 ? -c : c >= Width ? c - Width : c;
		return Heights[static_cast<size_t>(a) * Width + x];
	}
};

// One thread's band: lane row j is grid row y0 - R + j resolved, and column c
// of it lies at (c + j Lag + R) Stride + j.
struct Lanes
{
	std::vector<f32> Cells;
	s32 Stride, Lag, Radius;
	std::vector<std::pair<s32, s32>> Above; // (lane row, grid row) copied as the band above finishes them
	std::vector<std::pair<s32, s32>> Own; // (lane row, band row) for each place a band row shows

	f32& at(s32 j, s32 c)
	{
		const s64 column = static_cast<s64>(c) + static_cast<s64>(j) * Lag + Radius;
		return Cells[static_cast<size_t>(column) * Stride + j];
	}
};

// The sums of one step, BandRows of them, each in its own order, then the one division.
template <s32 BandRows>
void stepSums(const Wavefront& w, const Lanes& lanes, s32 t, f32* out)
{
	const size_t stride = static_cast<size_t>(lanes.Stride);
	const size_t rowStep = static_cast<size_t>(w.Lag) * stride + 1;
	const f32* first = lanes.Cells.data() + static_cast<size_t>(t) * stride;
#if defined(__SSE2__)
	const s32 Vectors = BandRows / 4;
	static_assert(BandRows % 4 == 0, "whole vectors of four");
	__m128 sum[Vectors];
#pragma GCC unroll 16
	for (s32 v = 0; v < Vectors; ++v)
		sum[v] = _mm_setzero_ps();
	for (s32 dy = 0; dy < w.Box; ++dy, first += rowStep)
	{
		const f32* p = first;
		for (s32 dx = 0; dx < w.Box; ++dx, p += stride)
		{
#pragma GCC unroll 16
			for (s32 v = 0; v < Vectors; ++v)
				sum[v] = _mm_add_ps(sum[v], _mm_loadu_ps(p + 4 * v));
		}
	}
	const __m128 cells = _mm_set1_ps(w.Cells);
#pragma GCC unroll 16
	for (s32 v = 0; v < Vectors; ++v)
		_mm_storeu_ps(out + 4 * v, _mm_div_ps(sum[v], cells));
#else
	f32 sum[BandRows];
	for (s32 k = 0; k < BandRows; ++k)
		sum[k] = 0.f;
	for (s32 dy = 0; dy < w.Box; ++dy, first += rowStep)
	{
		const f32* p = first;
		for (s32 dx = 0; dx < w.Box; ++dx, p += stride)
			for (s32 k = 0; k < BandRows; ++k)
				sum[k] = sum[k] + p[k];
	}
	for (s32 k = 0; k < BandRows; ++k)
		out[k] = sum[k] / w.Cells;
#endif
}

// Waits until the band above has done at least need cells of its last row.
s32 waitFor(const std::atomic<s32>& done, s32 need)
{
	s32 d = done.load(std::memory_order_acquire);
	for (s32 spins = 0; d < need; ++spins)
	{
		if (spins < 4096)
			relax();
		else
			std::this_thread::yield(); // the machine may have fewer cores free than threads
		d = done.load(std::memory_order_acquire);
	}
	return d;
}

// A thread's layout, made before the threads start: a thread that failed to
// allocate could not report it, so they allocate nothing.
void makeLanes(const Wavefront& w, Lanes& lanes)
{
	lanes.Stride = w.BandRows + 2 * w.Radius;
	lanes.Lag = w.Lag;
	lanes.Radius = w.Radius;
	lanes.Cells.resize(static_cast<size_t>(laneFloats(w.Width, w.Radius)));
	lanes.Above.reserve(static_cast<size_t>(lanes.Stride));
	lanes.Own.reserve(static_cast<size_t>(lanes.Stride));
}

// The layout for band rows y0..y0+rows-1: its own rows and the rows below
// copied now, the rows above left for later.
void beginLanes(const Wavefront& w, Lanes& lanes, s32 y0, s32 rows)
{
	const s32 r = w.Radius, width = w.Width;
	lanes.Above.clear();
	lanes.Own.clear();
	for (s32 j = 0; j < lanes.Stride; ++j)
	{
		const s32 a = static_cast<s32>(wrapped(static_cast<s64>(y0) - r + j, w.Height));
		if (a < y0)
		{
			lanes.Above.emplace_back(j, a);
			continue;
		}
		if (a < y0 + rows)
			lanes.Own.emplace_back(j, a - y0);
		const size_t row = static_cast<size_t>(a) * width;
		f32* to = &lanes.at(j, 0);
		const size_t stride = static_cast<size_t>(lanes.Stride);
		for (s32 c = 0; c < width; ++c)
			to[c * stride] = w.Heights[row + c];
		for (s32 c = 1; c <= r; ++c)
		{
			lanes.at(j, -c) = w.Heights[row + c];
			lanes.at(j, width + c - 1) = w.Heights[row + c - 1];
		}
	}
}

// One band: row k of the band at cell t - k * Lag in step t.
void runBand(Wavefront& w, Lanes& lanes, s32 band)
{
	const s32 y0 = band * w.BandRows;
	const s32 rows = std::min(w.BandRows, w.Height - y0);
	const s32 width = w.Width, r = w.Radius, lag = w.Lag;
	const s32 steps = width + (rows - 1) * lag;
	beginLanes(w, lanes, y0, rows);
	s32 above = band == 0 ? width : 0;
	s32 copied = -r; // next column of the rows above to copy
	f32 out[WideBandRows];

	for (s32 t = 0; t < steps; ++t)
	{
		if (t < width && above < std::min(t + r + 1 + LineGap, width))
			above = waitFor(w.BandDone[band - 1].Done, std::min(t + r + 1 + LineGap + AheadSlack, width));

		// the rows above, as far as row 0 of the band reads them this step
		for (const s32 last = std::min(t + r, width + r - 1); copied <= last; ++copied)
			for (const std::pair<s32, s32>& row : lanes.Above)
				lanes.at(row.first, copied) = w.cell(row.second, copied);

		// rows that reach cell W - R: every row above is done, so the
		// wrapped cells may turn new
		const s32 k = (t - (width - r)) / lag;
		if (r > 0 && t >= width - r && (t - (width - r)) % lag == 0 && k < rows)
			for (const std::pair<s32, s32>& own : lanes.Own)
				if (own.second == k)
					for (s32 c = 0; c < r; ++c)
						lanes.at(own.first, width + c) = w.cell(y0 + k, c);

		if (w.BandRows == WideBandRows)
			stepSums<WideBandRows>(w, lanes, t, out);
		else
			stepSums<NarrowBandRows>(w, lanes, t, out);

		const s32 first = t < width ? 0 : (t - width) / lag + 1;
		const s32 last = std::min(rows - 1, t / lag);
		for (s32 i = first; i <= last; ++i)
			w.Heights[static_cast<size_t>(y0 + i) * width + (t - i * lag)] = out[i];
		for (const std::pair<s32, s32>& own : lanes.Own)
		{
			const s32 i = own.second, x = t - i * lag;
			if (i < first || i > last)
				continue;
			lanes.at(own.first, x) = out[i];
			if (x >= 1 && x <= r)
				lanes.at(own.first, -x) = out[i];
		}

		const s32 lastDone = t - (rows - 1) * lag + 1;
		if (lastDone > 0)
			w.BandDone[band].Done.store(std::min(lastDone, width), std::memory_order_release);
	}
}

void runBands(Wavefront& w, Lanes& lanes)
{
	for (;;)
	{
		const s32 band = w.NextBand.fetch_add(1, std::memory_order_relaxed);
		if (band >= w.Bands)
			return;
		runBand(w, lanes, band);
	}
}

} // end anonymous namespace

void smoothInScanOrder(f32* heights, s32 width, s32 height, s32 radius, size_t stride)
{
	if (!validPass(heights, width, height, radius, stride))
		return;
	const HeightGrid grid = { reinterpret_cast<char*>(heights), stride };
	const s64 r = radius;
	const s64 box = 2 * r + 1;
	const f32 cells = boxCells(radius);

	// The box is read through the lookup's wrap-and-mirror rule; resolving
	// each column and row once per pass keeps the modulo out of the sums.
	std::vector<size_t> columns(static_cast<size_t>(width + 2 * r));
	for (s64 x = -r; x < width + r; ++x)
		columns[x + r] = static_cast<size_t>(wrapped(x, width));
	std::vector<size_t> rows(static_cast<size_t>(height + 2 * r));
	for (s64 y = -r; y < height + r; ++y)
		rows[y + r] = static_cast<size_t>(wrapped(y, height)) * width;

	for (s64 y = 0; y < height; ++y)
	{
		for (s64 x = 0; x < width; ++x)
		{
			// in place: later boxes see the heights already smoothed before them
			f32 sum = 0.f;
			for (s64 yy = y; yy < y + box; ++yy)
			{
				const size_t row = rows[yy];
				for (s64 xx = x; xx < x + box; ++xx)
					sum = sum + grid[row + columns[xx]];
			}
			grid[rows[y + r] + x] = sum / cells;
		}
	}
}

s32 wavefrontThreads(s32 width, s32 height, s32 radius)
{
	// Below this many cells starting threads costs more than it saves.
	const s64 threadedCells = 64 * 1024;
	if (static_cast<s64>(width) * height < threadedCells || radius < 0 || radius > MaxSmoothRadius)
		return 1;
	// A band starts once the one above is a band's rows of lag, and the gaps
	// between cores, ahead of it; as many bands as fit in one band's time
	// can work at once, and more threads would only wait.
	const s64 rows = bandRowsFor(width), lag = static_cast<s64>(radius) + 1;
	const s64 behind = rows * lag + lag + LineGap + AheadSlack;
	const s64 atOnce = (width + (rows - 1) * lag) / behind;
	if (atOnce < 3)
		return 1; // measured: two bands side by side wait more than they gain
	const unsigned cores = std::thread::hardware_concurrency();
	return static_cast<s32>(std::min<s64>(std::min<s64>(atOnce, cores > 0 ? cores : 1), 1024));
}

void smoothOnWavefront(f32* heights, s32 width, s32 height, s32 radius, s32 threads, size_t stride)
{
	if (!validPass(heights, width, height, radius, stride))
		return;
	if (2 * static_cast<s64>(radius) + 1 > std::min(width, height) || laneFloats(width, radius) > MaxLaneFloats)
	{
		smoothInScanOrder(heights, width, height, radius, stride);
		return;
	}

	Wavefront w;
	w.Heights = HeightGrid{ reinterpret_cast<char*>(heights), stride };
	w.Width = width;
	w.Height = height;
	w.Radius = radius;
	w.Box = 2 * radius + 1;
	w.Lag = radius + 1;
	w.Cells = boxCells(radius);
	w.BandRows = bandRowsFor(width);
	w.Bands = (height + w.BandRows - 1) / w.BandRows;
	w.NextBand.store(0);
	w.BandDone = std::vector<Wavefront::Progress>(static_cast<size_t>(w.Bands));
	for (Wavefront::Progress& p : w.BandDone)
		p.Done.store(0);

	// More threads than bands would only wait. The calling thread takes bands
	// too, so a thread the system refuses leaves fewer workers, not a hole:
	// bands are taken in order and each waits only for the one before it.
	if (threads <= 0)
		threads = wavefrontThreads(width, height, radius);
	threads = std::min(threads, w.Bands);
	std::vector<Lanes> lanes(static_cast<size_t>(threads));
	for (Lanes& l : lanes)
		makeLanes(w, l);
	std::vector<std::thread> workers;
	workers.reserve(static_cast<size_t>(threads));
	for (s32 i = 1; i < threads; ++i)
	{
		try
		{
			workers.emplace_back(runBands, std::ref(w), std::ref(lanes[i]));
		}
		catch (const std::system_error&)
		{
			break;
		}
		catch (const std::bad_alloc&)
		{
			break;
		}
	}
	runBands(w, lanes[0]);
	for (std::thread& t : workers)
		t.join();
}
