// The smoothing of a generation (radius 4: four passes, a second seeding, two
// more) in scan order and on the wavefront with 1, 4, 8 threads and its
// default count, on grids of 100², 256², 512², 1024² and 4096², measured in the
// same run. Each wavefront row prints its speedup over the scan order of the
// same size, the threads it used, the speedup per thread, and every row the
// time per million cells and per pass. The label names the instruction set
// of the sums and whether the passes between seedings ran at once (as the
// node runs them) or one by one; at 4096² every set runs both ways.
//
//   build/bench/bench_smooth 2>&1
// Run the scan order before the wavefront (the default order): the ratio
// needs it. --benchmark_filter=Wavefront prints no ratios.

#include "BenchmarkMain.h"
#include "world/WavefrontSmooth.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace irr;

namespace
{

const s32 Radius = 4;

// Seeds of 500 on a sea of -10, as generation drops them: one in about 77
// cells, then a tenth as many between the passes.
struct Grid
{
	std::vector<f32> Heights;
	std::vector<size_t> SecondSeeds;
};

const Grid& gridOf(s32 side)
{
	static std::map<s32, Grid> grids;
	Grid& g = grids[side];
	if (g.Heights.empty())
	{
		const size_t cells = static_cast<size_t>(side) * side;
		g.Heights.assign(cells, -10.f);
		std::mt19937 gen(static_cast<u32>(side));
		std::uniform_int_distribution<size_t> cell(0, cells - 1);
		for (size_t i = 0; i < cells * 130 / 10000 + 1; ++i)
			g.Heights[cell(gen)] += 500.f;
		for (size_t i = 0; i < cells * 13 / 10000 + 1; ++i)
			g.SecondSeeds.push_back(cell(gen));
	}
	return g;
}

// Seconds per generation's smoothing in scan order, by grid side.
std::map<s32, double>& scanOrderSeconds()
{
	static std::map<s32, double> seconds;
	return seconds;
}

// pass(heights, stride, n) runs n passes on heights stride bytes apart:
// packed, or the first field of 12-byte records as the node keeps them.
template <typename Pass>
double smoothLikeGeneration(benchmark::State& state, s32 side, bool records, Pass pass)
{
	const Grid& grid = gridOf(side);
	const size_t spread = records ? 3 : 1;
	std::vector<f32> heights(grid.Heights.size() * spread);
	double seconds = 0.;
	for (auto _ : state)
	{
		state.PauseTiming();
		for (size_t i = 0; i < grid.Heights.size(); ++i)
			heights[i * spread] = grid.Heights[i];
		state.ResumeTiming();
		const auto start = std::chrono::steady_clock::now();
		pass(heights.data(), spread * sizeof(f32), 4);
		for (size_t c : grid.SecondSeeds)
			heights[c * spread] += 500.f;
		pass(heights.data(), spread * sizeof(f32), 2);
		seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		benchmark::DoNotOptimize(heights.data());
	}
	const double perIteration = seconds / static_cast<double>(state.iterations());
	const double megaCells = static_cast<double>(side) * side / 1e6;
	state.counters["ms_per_Mcell"] = perIteration * 1e3 / megaCells;
	state.counters["ms_per_pass"] = perIteration * 1e3 / 6;
	return perIteration;
}

void BM_SmoothScanOrder(benchmark::State& state)
{
	const s32 side = static_cast<s32>(state.range(0));
	scanOrderSeconds()[side] = smoothLikeGeneration(state, side, false,
		[side](f32* h, size_t stride, s32 passes) {
			for (s32 i = 0; i < passes; ++i)
				smoothInScanOrder(h, side, side, Radius, stride);
		});
}

void BM_SmoothWavefront(benchmark::State& state)
{
	const s32 side = static_cast<s32>(state.range(0));
	s32 threads = static_cast<s32>(state.range(1));
	if (threads == 0)
		threads = wavefrontThreads(side, side, Radius);
	const E_SMOOTH_PATH path = static_cast<E_SMOOTH_PATH>(state.range(2));
	const bool atOnce = state.range(3) != 0, records = state.range(4) != 0;
	if (!smoothPathAvailable(path))
	{
		state.SkipWithError("this processor lacks the instruction set");
		return;
	}
	state.SetLabel(std::string(smoothPathName(path)) + (atOnce ? ", passes at once" : ", pass by pass") +
		(records ? ", in records" : ""));
	const double seconds = smoothLikeGeneration(state, side, records,
		[side, threads, path, atOnce](f32* h, size_t stride, s32 passes) {
			if (atOnce)
				smoothOnWavefront(h, side, side, Radius, threads, stride, passes, path);
			else
				for (s32 i = 0; i < passes; ++i)
					smoothOnWavefront(h, side, side, Radius, threads, stride, 1, path);
		});
	state.counters["threads"] = threads;
	const auto scan = scanOrderSeconds().find(side);
	if (scan != scanOrderSeconds().end())
	{
		const double speedup = scan->second / seconds;
		state.counters["speedup"] = speedup;
		state.counters["speedup_per_thread"] = speedup / threads;
	}
}

} // end anonymous namespace

// side; for the wavefront also the threads (0: its default for the size),
// the instruction set (ESP_BEST: the fastest here), whether the passes run
// at once, and whether the heights lie in 12-byte records (as in the node)
void wavefrontArgs(benchmark::internal::Benchmark* b)
{
	b->Args({ 100, 0, ESP_BEST, 1, 0 });
	for (s64 side : { 256, 512, 1024 })
		for (s64 threads : { 1, 4, 8, 0 })
			b->Args({ side, threads, ESP_BEST, 1, 0 });
	for (s64 path : { ESP_SSE2, ESP_AVX2, ESP_AVX512 })
		for (s64 atOnce : { 0, 1 })
			for (s64 threads : { 1, 4, 8, 15, 0 })
				b->Args({ 4096, threads, path, atOnce, 0 });
	for (s64 atOnce : { 0, 1 })
		for (s64 threads : { 1, 4, 8, 15, 0 })
			b->Args({ 4096, threads, ESP_BEST, atOnce, 1 });
}

BENCHMARK(BM_SmoothScanOrder)->Arg(100)->Arg(256)->Arg(512)->Arg(1024)->Arg(4096)
	->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmoothWavefront)->Apply(wavefrontArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
	return runBenchmarks(argc, argv);
}
