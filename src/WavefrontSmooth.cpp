#include "WavefrontSmooth.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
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
// one of its own row's cells ahead of row y - 1. Threads take bands of rows
// in order; within a band the rows run R + 1 cells apart, interleaved, so
// that one core keeps several independent sums going at once (each sum is a
// chain of dependent additions, bound by their latency, not by the adder).
//
// The edges. The box reaches past the grid through the lookup's rule:
// column -c is column c (mirrored), column W + c is column c (wrapped), rows
// alike. Rows are resolved by a table, columns past either side by two
// small copies per row, kept so that each holds what the scan-order pass
// would read there:
// - Left, columns -R..-1 (cells R..1): the old heights at first; a cell's new
//   height goes in as the cell is stored. Its own row then reads cell c new
//   exactly when c is left of it; rows below read it only once the row is
//   far past c; rows above read it only before the row has begun.
// - Right, columns W..W+R-1 (cells 0..R-1): the old heights until the row
//   reaches cell W - R, then its new ones. The row below reads these wrapped
//   cells of a row that the scan-order pass has not reached yet, although in
//   the wavefront that row has long begun, so they must stay old until every
//   row above is done; that holds by the time a row reaches W - R, for the
//   row above must then have done all of its cells.
// - Rows: rows 1..R mirrored above row 0 are rows of the grid like any other
//   (not yet begun where the box reaches, or the row itself); the rows past
//   the bottom wrap to rows 0..R-1, long done in both passes.
// This needs the box to fit inside the grid (2R + 1 cells each way) so that
// every column past an edge is one plain cell of its own row; otherwise the
// scan-order pass runs.

namespace
{

// Rows a thread interleaves. Eight sums in flight cover the latency of an
// f32 addition on two adders; more only spill registers.
const s32 BandRows = 8;

// How far the band above must be past the cells a band reads of it: two
// cache lines of cells, so that no core reads a line that another still
// writes, which would pass it to and fro. And having waited, a band waits
// a little longer, so that it reads the other core's progress once in a
// while rather than at every step.
const s32 LineGap = 32;
const s32 AheadSlack = 16;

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

bool validPass(const f32* heights, s32 width, s32 height, s32 radius)
{
	return heights && width > 0 && height > 0 && radius >= 0 && radius <= MaxSmoothRadius;
}

f32 boxCells(s32 radius)
{
	const s64 box = 2 * static_cast<s64>(radius) + 1;
	return static_cast<f32>(box * box);
}

// What the threads of one wavefront pass share.
struct Wavefront
{
	f32* Heights;
	s32 Width, Height, Radius, Box, Lag;
	f32 Cells;
	std::vector<size_t> RowStart; // row yy + R of a box, resolved: its first cell
	std::vector<f32> Left;        // R per row: columns -1, -2, ..., -R
	std::vector<f32> Right;       // R per row: columns W, W + 1, ..., W + R - 1
	s32 Bands;
	std::atomic<s32> NextBand;

	// cells done in the last row of each band, on a cache line of its own
	struct alignas(64) Progress
	{
		std::atomic<s32> Done;
	};
	std::vector<Progress> BandDone;

	// Cell (x, y), x from -R to W + R - 1: the row's own cell or its copy past an edge.
	f32 cell(size_t rowStart, s32 row, s32 x) const
	{
		if (x < 0)
			return Left[static_cast<size_t>(row) * Radius + (-x - 1)];
		if (x >= Width)
			return Right[static_cast<size_t>(row) * Radius + (x - Width)];
		return Heights[rowStart + x];
	}

	s32 rowOf(size_t rowStart) const { return static_cast<s32>(rowStart / Width); }
};

// The rows one band's boxes read, box row j being row y0 - R + j resolved:
// the grid's own rows, except those below the band, which it reads as they
// were before it began. Those are copied when it begins (no band below has
// begun then), so the band below writes into cache lines no other core reads.
struct BandView
{
	std::vector<const f32*> Rows; // first cell of box row j
	std::vector<s32> RowIndex;    // its row in the grid, for the copies past an edge
	std::vector<f32> Below;       // the rows below the band, R of them at most

	void begin(const Wavefront& w, s32 y0, s32 rows)
	{
		const s32 r = w.Radius, width = w.Width;
		const s32 below = y0 + rows, belowEnd = std::min(below + r, w.Height);
		Below.resize(static_cast<size_t>(r) * width);
		for (s32 a = below; a < belowEnd; ++a)
			std::copy(w.Heights + static_cast<size_t>(a) * width, w.Heights + static_cast<size_t>(a + 1) * width,
				Below.begin() + static_cast<std::ptrdiff_t>(a - below) * width);
		Rows.resize(static_cast<size_t>(rows) + 2 * r);
		RowIndex.resize(Rows.size());
		for (size_t j = 0; j < Rows.size(); ++j)
		{
			const s32 a = w.rowOf(w.RowStart[y0 + j]);
			RowIndex[j] = a;
			Rows[j] = a >= below ? Below.data() + static_cast<size_t>(a - below) * width
				: w.Heights + static_cast<size_t>(a) * width;
		}
	}
};

// The new height of cell x of band row k, whose box reaches past the left or right edge.
f32 edgeCell(const Wavefront& w, const BandView& v, s32 k, s32 x)
{
	f32 sum = 0.f;
	for (s32 dy = 0; dy < w.Box; ++dy)
	{
		const f32* row = v.Rows[k + dy];
		const size_t pads = static_cast<size_t>(v.RowIndex[k + dy]) * w.Radius;
		for (s32 dx = 0; dx < w.Box; ++dx)
		{
			const s32 c = x - w.Radius + dx;
			sum = sum + (c < 0 ? w.Left[pads + (-c - 1)] : c >= w.Width ? w.Right[pads + (c - w.Width)] : row[c]);
		}
	}
	return sum / w.Cells;
}

// The new heights of N cells whose boxes lie inside the grid's columns: cell
// x of band row k, x - Lag of row k + 1, and so on. Their sums are
// independent, so their additions interleave; each sum still takes its own
// in order.
template <s32 N>
void innerCells(const Wavefront& w, const BandView& v, s32 k, s32 x, f32* out)
{
	f32 sum[N];
	for (s32 i = 0; i < N; ++i)
		sum[i] = 0.f;
	for (s32 dy = 0; dy < w.Box; ++dy)
	{
		const f32* p[N];
#pragma GCC unroll 16
		for (s32 i = 0; i < N; ++i)
			p[i] = v.Rows[k + i + dy] + (x - i * w.Lag - w.Radius);
		for (s32 dx = 0; dx < w.Box; ++dx)
		{
#pragma GCC unroll 16
			for (s32 i = 0; i < N; ++i)
				sum[i] = sum[i] + p[i][dx];
		}
	}
	for (s32 i = 0; i < N; ++i)
		out[i] = sum[i] / w.Cells;
}

// Eight at a time at most: more sums than that only spill registers.
void innerCellsOf(s32 n, const Wavefront& w, const BandView& v, s32 k, s32 x, f32* out)
{
	for (; n > 8; n -= 8, k += 8, x -= 8 * w.Lag, out += 8)
		innerCells<8>(w, v, k, x, out);
	switch (n)
	{
	case 1: innerCells<1>(w, v, k, x, out); break;
	case 2: innerCells<2>(w, v, k, x, out); break;
	case 3: innerCells<3>(w, v, k, x, out); break;
	case 4: innerCells<4>(w, v, k, x, out); break;
	case 5: innerCells<5>(w, v, k, x, out); break;
	case 6: innerCells<6>(w, v, k, x, out); break;
	case 7: innerCells<7>(w, v, k, x, out); break;
	default: innerCells<8>(w, v, k, x, out); break;
	}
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

// One band: its rows interleaved, row k of the band at cell t - k * Lag in step t.
void runBand(Wavefront& w, BandView& v, s32 band)
{
	const s32 y0 = band * BandRows;
	const s32 rows = std::min(BandRows, w.Height - y0);
	const s32 width = w.Width, r = w.Radius, lag = w.Lag;
	const s32 steps = width + (rows - 1) * lag;
	s32 above = band == 0 ? width : 0;
	f32 out[BandRows];
	v.begin(w, y0, rows);

	for (s32 t = 0; t < steps; ++t)
	{
		if (t < width && above < std::min(t + r + 1 + LineGap, width))
			above = waitFor(w.BandDone[band - 1].Done, std::min(t + r + 1 + LineGap + AheadSlack, width));

		// rows working: k from first to last, at cells from high to low
		const s32 first = t < width ? 0 : (t - width) / lag + 1;
		const s32 last = std::min(rows - 1, t / lag);

		for (s32 k = first; k <= last; ++k)
		{
			if (t - k * lag == width - r && r > 0)
			{
				// every row above is done: the wrapped cells may turn new
				const size_t start = w.RowStart[y0 + k + r];
				std::copy(w.Heights + start, w.Heights + start + r,
					w.Right.begin() + static_cast<std::ptrdiff_t>(y0 + k) * r);
			}
		}

		// the rows whose boxes reach past no edge, k from innerFirst to innerLast
		s32 innerFirst = first, innerLast = last;
		while (innerFirst <= innerLast && t - innerFirst * lag > width - 1 - r)
			++innerFirst;
		while (innerLast >= innerFirst && t - innerLast * lag < r)
			--innerLast;
		for (s32 k = first; k <= last; ++k)
		{
			if (k < innerFirst || k > innerLast)
				out[k] = edgeCell(w, v, k, t - k * lag);
		}
		if (innerFirst <= innerLast)
			innerCellsOf(innerLast - innerFirst + 1, w, v, innerFirst, t - innerFirst * lag,
				out + innerFirst);

		for (s32 k = first; k <= last; ++k)
		{
			const s32 y = y0 + k, x = t - k * lag;
			w.Heights[w.RowStart[y + r] + x] = out[k];
			if (x >= 1 && x <= r)
				w.Left[static_cast<size_t>(y) * r + (x - 1)] = out[k];
		}

		const s32 lastDone = t - (rows - 1) * lag + 1;
		if (lastDone > 0)
			w.BandDone[band].Done.store(std::min(lastDone, width), std::memory_order_release);
	}
}

void runBands(Wavefront& w)
{
	BandView v;
	for (;;)
	{
		const s32 band = w.NextBand.fetch_add(1, std::memory_order_relaxed);
		if (band >= w.Bands)
			return;
		runBand(w, v, band);
	}
}

} // end anonymous namespace

void smoothInScanOrder(f32* heights, s32 width, s32 height, s32 radius)
{
	if (!validPass(heights, width, height, radius))
		return;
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
				const f32* row = heights + rows[yy];
				for (s64 xx = x; xx < x + box; ++xx)
					sum = sum + row[columns[xx]];
			}
			heights[rows[y + r] + x] = sum / cells;
		}
	}
}

s32 wavefrontThreads(s32 width, s32 height)
{
	// Below this many cells starting threads costs more than it saves.
	const s64 threadedCells = 64 * 1024;
	if (static_cast<s64>(width) * height < threadedCells)
		return 1;
	const unsigned cores = std::thread::hardware_concurrency();
	return cores > 0 ? static_cast<s32>(std::min(cores, 1024u)) : 1;
}

void smoothOnWavefront(f32* heights, s32 width, s32 height, s32 radius, s32 threads)
{
	if (!validPass(heights, width, height, radius))
		return;
	if (2 * static_cast<s64>(radius) + 1 > std::min(width, height))
	{
		smoothInScanOrder(heights, width, height, radius);
		return;
	}

	Wavefront w;
	w.Heights = heights;
	w.Width = width;
	w.Height = height;
	w.Radius = radius;
	w.Box = 2 * radius + 1;
	w.Lag = radius + 1;
	w.Cells = boxCells(radius);
	w.RowStart.resize(static_cast<size_t>(height) + 2 * radius);
	for (s32 y = -radius; y < height + radius; ++y)
		w.RowStart[y + radius] = static_cast<size_t>(wrapped(y, height)) * width;
	w.Left.resize(static_cast<size_t>(height) * radius);
	w.Right.resize(static_cast<size_t>(height) * radius);
	for (s32 y = 0; y < height; ++y)
	{
		const f32* row = heights + static_cast<size_t>(y) * width;
		for (s32 c = 0; c < radius; ++c)
		{
			w.Left[static_cast<size_t>(y) * radius + c] = row[c + 1];
			w.Right[static_cast<size_t>(y) * radius + c] = row[c];
		}
	}
	w.Bands = (height + BandRows - 1) / BandRows;
	w.NextBand.store(0);
	w.BandDone = std::vector<Wavefront::Progress>(static_cast<size_t>(w.Bands));
	for (Wavefront::Progress& p : w.BandDone)
		p.Done.store(0);

	// More threads than bands would only wait. The calling thread takes bands
	// too, so a thread the system refuses leaves fewer workers, not a hole:
	// bands are taken in order and each waits only for the one before it.
	if (threads <= 0)
		threads = wavefrontThreads(width, height);
	threads = std::min(threads, w.Bands);
	std::vector<std::thread> workers;
	workers.reserve(static_cast<size_t>(threads));
	for (s32 i = 1; i < threads; ++i)
	{
		try
		{
			workers.emplace_back(runBands, std::ref(w));
		}
		catch (const std::system_error&)
		{
			break;
		}
	}
	runBands(w);
	for (std::thread& t : workers)
		t.join();
}
