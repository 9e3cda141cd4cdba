// The finder's worlds a second on 'ice >= 30', grid only and with only the
// steps the query needs: one world at a time (the wavefront's own vector
// sums, and scalar sums), the worlds side by side in the lanes of each
// instruction set this processor runs (counted there, as find counts a
// query of counts, with no world's grid filled), and on 1 to every core;
// the default world and --size 256 with its default seeds. Medians of five
// runs, then the ratios the finder is held to.
//
//   build/bench/bench_find 2>&1

#include "BenchmarkMain.h"
#include "find/FindMeasures.h"
#include "find/FindQuery.h"
#include "world/ParallelChunks.h"
#include "options/WorldOptions.h"
#include "world/WorldLanes.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace irr;

namespace
{

SWorldParameters parametersOf(s32 side)
{
	SWorldParameters p;
	p.MapWidth = p.MapHeight = side;
	p.SeedCount = seedCountForGrid(side, side);
	return p;
}

struct Query
{
	FindQuery Parsed;
	std::vector<SColumn> Columns;
	u32 Steps;
	Query()
	{
		Parsed.parse("ice >= 30");
		Columns = Parsed.columns();
		Steps = stepsFor(Columns);
	}
};

const Query& query()
{
	static const Query q;
	return q;
}

// seeds from first to last through lanes, each measured and tested; the hits
u64 search(WorldLanes& lanes, u32 first, u32 count, std::vector<double>& values)
{
	const double blocks = static_cast<double>(lanes.world(0).Parameters.MapWidth) * lanes.world(0).Parameters.MapHeight;
	std::vector<u32> seeds;
	u64 hits = 0;
	for (u32 done = 0; done < count; done += lanes.capacity())
	{
		seeds.clear();
		for (u32 i = 0; i < lanes.capacity() && done + i < count; ++i)
			seeds.push_back(first + done + i);
		lanes.count(seeds.data(), static_cast<u32>(seeds.size()), query().Steps);
		for (u32 i = 0; i < seeds.size(); ++i)
		{
			measureCounts(lanes.counts(i), lanes.world(0).Parameters.MapWidth * lanes.world(0).Parameters.MapHeight, values);
			hits += query().Parsed.matches(values, blocks);
		}
	}
	return hits;
}

// One world at a time, its smoothing's sums those of path within the world.
void BM_OneWorldAtATime(benchmark::State& state)
{
	SWorldParameters p = parametersOf(static_cast<s32>(state.range(0)));
	p.Threads = 1;
	p.BuildVertexArrays = false;
	p.SmoothPath = static_cast<s32>(state.range(1));
	WorldMap world(p);
	std::vector<double> values;
	u32 seed = 0;
	for (auto _ : state)
	{
		world.generate(seed++, query().Steps);
		measureWorld(world, query().Columns, values);
		benchmark::DoNotOptimize(query().Parsed.matches(values, 1.0));
	}
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
	state.SetLabel(std::string(smoothPathName(static_cast<E_SMOOTH_PATH>(state.range(1)))) + " sums in one world");
}

// The worlds of one set of lanes a batch, on one core.
void BM_Lanes(benchmark::State& state)
{
	const E_SMOOTH_PATH path = static_cast<E_SMOOTH_PATH>(state.range(1));
	if (!smoothPathAvailable(path))
	{
		state.SkipWithError("this processor cannot run it");
		return;
	}
	SWorldParameters p = parametersOf(static_cast<s32>(state.range(0)));
	p.SmoothPath = path; // one world at a time: its sums, as --isa gives them
	WorldLanes lanes(p, path);
	std::vector<double> values;
	u32 seed = 0;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(search(lanes, seed, lanes.capacity(), values));
		seed += lanes.capacity();
	}
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lanes.capacity()));
	state.SetLabel(std::string(smoothPathName(lanes.path())) + ", " + std::to_string(lanes.capacity()) + " worlds at once");
}

// Every core on batches of its own, handed out one set of lanes at a time as
// find hands them out (a core held up by other work takes fewer); seeds a
// second in all.
void BM_Cores(benchmark::State& state)
{
	const u32 threads = static_cast<u32>(state.range(0));
	const SWorldParameters p = parametersOf(100);
	const u32 perCore = 2048;
	std::vector<std::unique_ptr<WorldLanes>> lanes;
	for (u32 t = 0; t < threads; ++t)
		lanes.emplace_back(new WorldLanes(p, ESP_BEST));
	const u32 batch = lanes[0]->capacity(), batches = (threads * perCore + batch - 1) / batch;
	u32 seed = 0;
	for (auto _ : state)
	{
		std::atomic<u32> next(0);
		std::vector<std::thread> workers;
		for (u32 t = 0; t < threads; ++t)
			workers.emplace_back([&, t] {
				std::vector<double> values;
				for (u32 k; (k = next.fetch_add(1, std::memory_order_relaxed)) < batches;)
					benchmark::DoNotOptimize(search(*lanes[t], seed + k * batch, batch, values));
			});
		for (std::thread& w : workers)
			w.join();
		seed += batches * batch;
	}
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * batches * batch));
}

void sizesAndPaths(benchmark::internal::Benchmark* b)
{
	for (const int side : {100, 256})
		for (const int path : {ESP_SCALAR, ESP_SSE2, ESP_AVX2, ESP_AVX512, ESP_BEST})
			b->Args({side, path});
}

BENCHMARK(BM_OneWorldAtATime)->Apply(sizesAndPaths)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.3);
BENCHMARK(BM_Lanes)->Apply(sizesAndPaths)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.3);

void coreCounts(benchmark::internal::Benchmark* b)
{
	const int most = static_cast<int>(defaultWorkers());
	for (int t = 1; t < most; t *= 2)
		b->Arg(t);
	b->Arg(most);
}
BENCHMARK(BM_Cores)->Apply(coreCounts)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->MinTime(0.5);

// The console's report, keeping each median's rate for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
	void ReportRuns(const std::vector<Run>& runs) override
	{
		ConsoleReporter::ReportRuns(runs);
		for (const Run& r : runs)
			if (r.aggregate_name == "median" && r.counters.count("items_per_second"))
				Rates[r.run_name.function_name + "/" + r.run_name.args] = r.counters.at("items_per_second");
	}
	std::map<std::string, double> Rates;
};

} // end anonymous namespace

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	RatioReporter reporter;
	reporter.SetOutputStream(&std::cerr);
	reporter.SetErrorStream(&std::cerr);
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();

	const auto rate = [&](const std::string& name) {
		const auto found = reporter.Rates.find(name);
		return found == reporter.Rates.end() ? 0.0 : found->second;
	};
	std::fprintf(stderr, "\nmedians, seeds a second on one core for 'ice >= 30' (ratio to one world at a time, %s sums):\n",
		smoothPathName(ESP_BEST));
	for (const int side : {100, 256})
	{
		const double one = rate("BM_OneWorldAtATime/" + std::to_string(side) + "/" + std::to_string(ESP_BEST));
		for (const int path : {ESP_SCALAR, ESP_SSE2, ESP_AVX2, ESP_AVX512, ESP_BEST})
		{
			const double lanes = rate("BM_Lanes/" + std::to_string(side) + "/" + std::to_string(path));
			if (lanes > 0 && one > 0)
				std::fprintf(stderr, "  %dx%d %-7s %10.0f seeds/s  %.2fx\n", side, side,
					path == ESP_BEST ? "best" : smoothPathName(static_cast<E_SMOOTH_PATH>(path)), lanes, lanes / one);
		}
	}
	const double singleAlt = rate("BM_Cores/1");
	for (const auto& r : reporter.Rates)
		if (r.first.rfind("BM_Cores/", 0) == 0 && singleAlt > 0)
		{
			const int cores = std::atoi(r.first.c_str() + 9);
			std::fprintf(stderr, "  %2d cores: %10.0f seeds/s, %.2f x one core's, %.2f a core\n", cores, r.second,
				r.second / singleAlt, r.second / singleAlt / cores);
		}
	return 0;
}
