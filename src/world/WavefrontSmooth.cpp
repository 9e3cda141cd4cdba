#include "world/WavefrontSmooth.h"

#include "world/GenerationWatch.h"
#include "world/ParallelChunks.h"
#include "world/SmoothKernels.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <thread>
#include <vector>

using namespace irr;

// The pass is in place: the box of a cell reads the cells before it in scan
// order already smoothed and the others as they were. Both passes add each
// box in the same order; only when each cell is worked on differs.

namespace
{

// How far the band above must be past the cells a band reads of it: two
// cache lines of cells, so that no core reads a line that another still
// writes, which would pass it to and fro. And having waited, a band waits
// a little longer, so that it reads the other core's progress once in a
// while rather than at every step.
const s32 LineGap = 32;
const s32 AheadSlack = 16;

// Passes run at once: a band of the next pass is taken once the bands of
// this one this many bands below it have been, so that the cores have bands
// of several passes to work on while a pass's own bands wait for one another.
const s32 PassLagBands = 8;

// Passes taken in one order at most: more would gain little, and each keeps
// a copy of R rows.
const s32 MostPassesAtOnce = 8;

// Bytes of the layout its first copy fills at a time: a good part of the
// second cache, so that the rows' cells it reads come in whole lines.
const s64 BlockBytes = 256 * 1024;

// Largest layout a band may take, in floats (16 MiB); only radii far
// above the default's reach it.
const s64 MaxLaneFloats = 4 * 1024 * 1024;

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

// A cell's work in a watch's units, about a nanosecond of one core each:
// the scan-order sums add one height after the other, the wavefront's many
// rows at once.
u64 scanOrderCellUnits(s32 radius)
{
	const u64 box = 2 * static_cast<u64>(radius) + 1;
	return box * box / 2 + 1;
}

u64 wavefrontCellUnits(s32 radius)
{
	const u64 box = 2 * static_cast<u64>(radius) + 1;
	return box * box / 16 + 1;
}

// Units a scan-order pass gathers before it adds them and looks at the stop.
const u64 FlushUnits = 64 * 1024;

// Skewed columns of a band's layout: every column of every lane row, shifted.
s64 laneColumns(s32 width, s32 radius, s32 bandRows)
{
	const s64 r = radius;
	return width + 2 * r + (bandRows + 2 * r) * (r + 1) + 1;
}

s64 laneFloats(s32 width, s32 radius, s32 bandRows)
{
	return laneColumns(width, radius, bandRows) * (bandRows + 2 * static_cast<s64>(radius));
}

// What the threads of one wavefront pass share. Cell x of row y may be
// worked on once row y - 1 has done its cells up to x + R: that is all its
// box needs from above, and it keeps row y R + 1 cells behind, so that no
// row writes a cell a row above still reads as it was. Threads take bands of
// rows in order, each band waiting for the one above.
struct Wavefront
{
	HeightGrid Heights;
	s32 Width, Height, Radius, Box, Lag, BandRows, Passes;
	f32 Cells;
	StepSums Sums;
	GenerationWatch* Watch = nullptr;
	s32 Bands;
	std::vector<std::pair<s32, s32>> Jobs; // (pass, band) in the order they are taken
	std::atomic<s32> NextJob;

	// for each pass and band: the cells done in the band's last row, and
	// whether it is done and has kept its part of the first rows; each on
	// cache lines of its own
	struct alignas(128) Progress
	{
		std::atomic<s32> Done;
		std::atomic<s32> Complete;
	};
	std::vector<Progress> BandDone;

	// each pass's rows 0..R-1 as it left them: its last rows read them
	// wrapped, after the next pass may have begun to change them
	std::vector<f32> TopRows;

	Progress& progress(s32 pass, s32 band) { return BandDone[static_cast<size_t>(pass) * Bands + band]; }

	const f32* topRow(s32 pass, s32 row) const
	{
		return TopRows.data() + (static_cast<size_t>(pass) * Radius + row) * Width;
	}

	// Column c of a row, c from -R to W + R - 1: mirrored past the start, wrapped past the end.
	s32 column(s32 c) const { return c < 0 ? -c : c >= Width ? c - Width : c; }

	f32 cell(s32 a, s32 c) const { return Heights[static_cast<size_t>(a) * Width + column(c)]; }
};

// One thread's band: lane row j is grid row y0 - R + j resolved, and column c
// of it lies at (c + j Lag + R) Stride + j. Within a band the rows run R + 1
// cells apart (row k at cell t - k (R + 1) in step t), and the skew puts the
// cells one step reads for one place of their boxes side by side: a step
// adds whole vectors, which round each element as the scalar addition does.
struct Lanes
{
	std::vector<f32> Cells;
	s32 Stride, Lag, Radius;
	std::vector<std::pair<s32, s32>> Above; // (lane row, grid row) copied as the band above finishes them
	std::vector<std::pair<s32, s32>> Wrapped; // (lane row, grid row < R) copied from the pass's first rows
	std::vector<std::pair<s32, s32>> Own; // (lane row, band row) for each place a band row shows past its own
	std::vector<std::pair<s32, s32>> Start; // (lane row, grid row) copied as the band begins

	f32& at(s32 j, s32 c)
	{
		const s64 column = static_cast<s64>(c) + static_cast<s64>(j) * Lag + Radius;
		return Cells[static_cast<size_t>(column) * Stride + j];
	}
};

// Waits until value is at least need, or until watch is told to stop;
// returns what it read.
s32 waitFor(const std::atomic<s32>& value, s32 need, const GenerationWatch* watch)
{
	s32 d = value.load(std::memory_order_acquire);
	for (s32 spins = 0; d < need; ++spins)
	{
		if (watch && watch->stopped())
			return d;
		if (spins < 4096)
			relaxWhileWaiting();
		else
			std::this_thread::yield(); // the machine may have fewer cores free than threads
		d = value.load(std::memory_order_acquire);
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
	lanes.Cells.resize(static_cast<size_t>(laneFloats(w.Width, w.Radius, w.BandRows)));
	lanes.Above.reserve(static_cast<size_t>(lanes.Stride));
	lanes.Wrapped.reserve(static_cast<size_t>(lanes.Stride));
	lanes.Own.reserve(static_cast<size_t>(lanes.Stride));
	lanes.Start.reserve(static_cast<size_t>(lanes.Stride));
}

// The layout for band rows y0..y0+rows-1, each copy what the scan-order pass
// would read there: its own rows and the rows below copied now, old (no band
// below has begun); the rows above left for later, to be copied new as the
// band above finishes them. Columns past the edges are copies too, mirrored
// before the start and wrapped past the end; rows past the bottom wrap to
// rows 0..R-1.
void beginLanes(const Wavefront& w, Lanes& lanes, s32 y0, s32 rows)
{
	const s32 r = w.Radius, width = w.Width;
	lanes.Above.clear();
	lanes.Wrapped.clear();
	lanes.Own.clear();
	lanes.Start.clear();
	// lane rows past the last band row's box are read by rows the band
	// does not have, whose sums are thrown away
	for (s32 j = 0; j < rows + 2 * r; ++j)
	{
		const s64 v = static_cast<s64>(y0) - r + j;
		const s32 a = static_cast<s32>(wrapped(v, w.Height));
		if (a < y0)
		{
			if (v >= w.Height)
				lanes.Wrapped.emplace_back(j, a);
			else
				lanes.Above.emplace_back(j, a);
			continue;
		}
		if (a < y0 + rows && j != r + a - y0)
			lanes.Own.emplace_back(j, a - y0);
		lanes.Start.emplace_back(j, a);
	}

	// Lane rows lie across each other: rather than write one lane row at a
	// time, a cache line for each cell, fill a block of columns of every lane
	// row, which stays in the second cache, then go on.
	const s64 Block = std::max<s64>(1, BlockBytes / (lanes.Stride * static_cast<s64>(sizeof(f32)))), lag = w.Lag;
	const s64 columns = laneColumns(width, r, w.BandRows);
	const size_t stride = static_cast<size_t>(lanes.Stride);
	for (s64 p0 = 0; p0 < columns; p0 += Block)
		for (const std::pair<s32, s32>& start : lanes.Start)
		{
			const s64 j = start.first, skew = j * lag;
			const s64 from = std::max(p0, skew), to = std::min(p0 + Block, skew + width + 2 * r);
			const size_t row = static_cast<size_t>(start.second) * width;
			f32* cells = lanes.Cells.data() + j;
			for (s64 p = from; p < to; ++p)
				cells[static_cast<size_t>(p) * stride] = w.Heights[row + w.column(static_cast<s32>(p - skew - r))];
		}
}

// The band holding grid row y.
s32 bandOf(const Wavefront& w, s32 y)
{
	return y / w.BandRows;
}

// One band of one pass: row k of the band at cell t - k * Lag in step t.
void runBand(Wavefront& w, Lanes& lanes, s32 pass, s32 band)
{
	const s32 y0 = band * w.BandRows;
	const s32 rows = std::min(w.BandRows, w.Height - y0);
	const s32 width = w.Width, r = w.Radius, lag = w.Lag;
	const s32 steps = width + (rows - 1) * lag;

	// The pass before must have finished every row this band reads below
	// it, and every band of it that reads this band's rows (those end no
	// further down); and this band of it must have kept its first rows, which
	// it copies after the band below may have finished.
	// A band told to stop leaves at its next look: the bands that wait for it
	// are told too, so no thread waits for ever.
	GenerationWatch* const watch = w.Watch;
	if (pass > 0)
	{
		waitFor(w.progress(pass - 1, bandOf(w, std::min(w.Height - 1, y0 + w.BandRows + r - 1))).Complete, 1, watch);
		waitFor(w.progress(pass - 1, band).Complete, 1, watch);
	}
	if (watch && watch->stopped())
		return;
	beginLanes(w, lanes, y0, rows);
	for (const std::pair<s32, s32>& row : lanes.Wrapped)
		waitFor(w.progress(pass, bandOf(w, row.second)).Complete, 1, watch); // a band above: it keeps its first rows

	const std::atomic<s32>* aboveDone = band > 0 ? &w.progress(pass, band - 1).Done : nullptr;
	std::atomic<s32>& done = w.progress(pass, band).Done;
	s32 above = band == 0 ? width : 0;
	s32 copied = -r; // next column of the rows above to copy
	const size_t newColumn = (static_cast<size_t>(r) * lag + r) * static_cast<size_t>(lanes.Stride) + r;
	// steps in which some band row still writes one of its first R cells, mirrored into column -x
	const s32 mirroredSteps = r + 1 + (rows - 1) * lag;
	f32 out[MostBandRows];

	for (s32 t = 0; t < steps; ++t)
	{
		if (watch && watch->stopped())
			return;
		if (t < width && above < std::min(t + r + 1 + LineGap, width))
		{
			above = waitFor(*aboveDone, std::min(t + r + 1 + LineGap + AheadSlack, width), watch);
			if (above < std::min(t + r + 1 + LineGap, width))
				return; // told to stop while waiting
		}

		// the rows above, as far as row 0 of the band reads them this step
		for (const s32 last = std::min(t + r, width + r - 1); copied <= last; ++copied)
		{
			for (const std::pair<s32, s32>& row : lanes.Above)
				lanes.at(row.first, copied) = w.cell(row.second, copied);
			for (const std::pair<s32, s32>& row : lanes.Wrapped)
				lanes.at(row.first, copied) = w.topRow(pass, row.second)[w.column(copied)];
		}

		// A row near its end reads cells 0..R-1 of the rows below it wrapped,
		// which the scan-order pass has not reached yet: its copy keeps them
		// old until it reaches cell W - R, when every row above is done, and
		// only then takes the new ones.
		const s32 k = (t - (width - r)) / lag;
		if (r > 0 && t >= width - r && (t - (width - r)) % lag == 0 && k < rows)
		{
			for (s32 c = 0; c < r; ++c)
				lanes.at(r + k, width + c) = w.cell(y0 + k, c);
			for (const std::pair<s32, s32>& own : lanes.Own)
				if (own.second == k)
					for (s32 c = 0; c < r; ++c)
						lanes.at(own.first, width + c) = w.cell(y0 + k, c);
		}

		w.Sums(lanes.Cells.data() + static_cast<size_t>(t) * lanes.Stride, static_cast<size_t>(lanes.Stride),
			static_cast<size_t>(lag) * lanes.Stride + 1, w.Box, w.Cells, out);

		// Each band row's new cell: into the grid, and into the lane row
		// that is the row itself, where every row's new cell of this step
		// lies side by side; then into every other place the row shows.
		const s32 first = t < width ? 0 : (t - width) / lag + 1;
		const s32 last = std::min(rows - 1, t / lag);
		f32* mine = lanes.Cells.data() + static_cast<size_t>(t) * lanes.Stride + newColumn;
		for (s32 i = first; i <= last; ++i)
			w.Heights[static_cast<size_t>(y0 + i) * width + (t - i * lag)] = out[i];
		std::memcpy(mine + first, out + first, static_cast<size_t>(last - first + 1) * sizeof(f32));
		if (t < mirroredSteps)
			for (s32 i = first; i <= last; ++i)
			{
				const s32 x = t - i * lag;
				if (x >= 1 && x <= r)
					lanes.at(r + i, -x) = out[i];
			}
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
			done.store(std::min(lastDone, width), std::memory_order_release);
	}

	// The first rows as this pass left them, for its last rows to read wrapped.
	for (s32 y = y0; y < std::min(y0 + rows, r); ++y)
		for (s32 c = 0; c < width; ++c)
			w.TopRows[(static_cast<size_t>(pass) * r + y) * width + c] = w.cell(y, c);
	w.progress(pass, band).Complete.store(1, std::memory_order_release);
}

void runBands(Wavefront& w, Lanes& lanes)
{
	for (;;)
	{
		const s32 job = w.NextJob.fetch_add(1, std::memory_order_relaxed);
		if (job >= static_cast<s32>(w.Jobs.size()) || (w.Watch && w.Watch->stopped()))
			return;
		runBand(w, lanes, w.Jobs[job].first, w.Jobs[job].second);
		if (w.Watch)
		{
			const s32 y0 = w.Jobs[job].second * w.BandRows;
			w.Watch->add(static_cast<u64>(std::min(w.BandRows, w.Height - y0)) * w.Width * wavefrontCellUnits(w.Radius));
		}
	}
}

} // end anonymous namespace

void smoothInScanOrder(f32* heights, s32 width, s32 height, s32 radius, size_t stride, GenerationWatch* watch)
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

	// a box of the greatest radius takes a good part of a second: the stop
	// is looked at between boxes
	const u64 cellUnits = scanOrderCellUnits(radius);
	u64 pending = 0;
	for (s64 y = 0; y < height; ++y)
	{
		for (s64 x = 0; x < width; ++x)
		{
			if (watch && (pending += cellUnits) >= FlushUnits)
			{
				watch->add(pending);
				pending = 0;
				if (watch->stopped())
					return;
			}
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
	if (watch)
		watch->add(pending);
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
	const s64 rows = bandSumsFor(width, bestSmoothPath()).Rows, lag = static_cast<s64>(radius) + 1;
	const s64 behind = rows * lag + lag + LineGap + AheadSlack;
	const s64 atOnce = (width + (rows - 1) * lag) / behind;
	if (atOnce < 3)
		return 1; // measured: two bands side by side wait more than they gain
	return static_cast<s32>(std::min<s64>(std::min<s64>(atOnce, defaultWorkers()), 1024));
}

// Whether the wavefront takes a pass of path: the box fits inside the grid,
// so that every column past an edge is one plain cell of its own row, and
// the layout is not too large; else the scan-order pass runs.
bool wavefrontTakes(s32 width, s32 height, s32 radius, E_SMOOTH_PATH path)
{
	return 2 * static_cast<s64>(radius) + 1 <= std::min(width, height) &&
		laneFloats(width, radius, bandSumsFor(width, path).Rows) <= MaxLaneFloats;
}

u64 smoothingUnits(s32 width, s32 height, s32 radius, s32 passes, bool scanOrder)
{
	if (width <= 0 || height <= 0 || radius < 0 || radius > MaxSmoothRadius || passes <= 0)
		return 0;
	const bool wavefront = !scanOrder && wavefrontTakes(width, height, radius, bestSmoothPath());
	return static_cast<u64>(passes) * static_cast<u64>(width) * static_cast<u64>(height) *
		(wavefront ? wavefrontCellUnits(radius) : scanOrderCellUnits(radius));
}

void smoothOnWavefront(f32* heights, s32 width, s32 height, s32 radius, s32 threads, size_t stride, s32 passes,
	E_SMOOTH_PATH path, GenerationWatch* watch)
{
	if (!validPass(heights, width, height, radius, stride) || passes <= 0)
		return;
	if (path == ESP_BEST || !smoothPathAvailable(path))
		path = bestSmoothPath();
	for (; passes > MostPassesAtOnce; passes -= MostPassesAtOnce)
		smoothOnWavefront(heights, width, height, radius, threads, stride, MostPassesAtOnce, path, watch);
	if (watch && watch->stopped())
		return;
	const BandSums sums = bandSumsFor(width, path);
	const s32 bandRows = sums.Rows;
	if (!wavefrontTakes(width, height, radius, path))
	{
		for (s32 i = 0; i < passes && !(watch && watch->stopped()); ++i)
			smoothInScanOrder(heights, width, height, radius, stride, watch);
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
	w.BandRows = bandRows;
	w.Passes = passes;
	w.Sums = sums.Sums;
	w.Watch = watch;
	w.Bands = (height + bandRows - 1) / bandRows;
	w.BandDone = std::vector<Wavefront::Progress>(static_cast<size_t>(w.Bands) * passes);
	for (Wavefront::Progress& p : w.BandDone)
	{
		p.Done.store(0);
		p.Complete.store(0);
	}
	w.TopRows.resize(static_cast<size_t>(passes) * radius * width);

	// Passes at once: a pass waited for whole would leave the cores idle at
	// its start and end, and a band held up would stall every band below it.
	// So the bands of several passes are taken in one order, a pass some
	// bands behind the one before, each waiting only for bands taken
	// before it: the band above in its pass, and in the pass before the band
	// holding the last row it reads, at most 1 + (R - 1) / rows bands further
	// down; a pass trails the one before by at least one band more than that.
	const s32 passLag = std::max(PassLagBands, 2 + std::max(0, radius - 1) / bandRows);
	w.Jobs.reserve(static_cast<size_t>(w.Bands) * passes);
	for (s32 p = 0; p < passes; ++p)
		for (s32 b = 0; b < w.Bands; ++b)
			w.Jobs.emplace_back(p, b);
	std::stable_sort(w.Jobs.begin(), w.Jobs.end(), [passLag](const std::pair<s32, s32>& a, const std::pair<s32, s32>& b) {
		return static_cast<s64>(a.second) + static_cast<s64>(a.first) * passLag <
			static_cast<s64>(b.second) + static_cast<s64>(b.first) * passLag;
	});
	w.NextJob.store(0);

	// More threads than bands would only wait.
	if (threads <= 0)
		threads = wavefrontThreads(width, height, radius);
	threads = std::max(1, std::min(threads, static_cast<s32>(w.Jobs.size())));
	const u32 workers = chunkThreads(static_cast<u32>(threads), static_cast<u32>(threads));
	std::vector<Lanes> lanes(workers);
	for (Lanes& l : lanes)
		makeLanes(w, l);

	// One chunk a worker, each with its layout. A worker the system refuses
	// leaves its chunk to one that runs: every band waits only for bands
	// taken before it, so any number of workers finishes them.
	forEachChunk(workers, 1, workers, [&w, &lanes](u32 first, u32) { runBands(w, lanes[first]); });
}
