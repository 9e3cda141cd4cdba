// A whole world generated as the node does it, 256² to 4096²: every step on
// one core, smoothing in scan order (as every earlier release did), beside
// the default on every core, in the same run. The default rows print their
// speedup over one core at the same size, the cores the wavefront used, the
// speedup per core and the instruction set of its sums, and every row the
// time per million cells. Then each step of one 4096² generation on its own,
// on every core and on one.
//
//   build/bench/bench_generate_sizes 2>&1 >/dev/null
// Standard output takes the ice lines. Run the scan order first (the
// default order): the ratios need it.

#include "BenchmarkMain.h"
#include "scene/CWorldMapSceneNode.h"
#include "world/ExactFraction.h"
#include "world/WavefrontSmooth.h"
#include "world/WorldRandom.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

using namespace irr;

namespace
{

IrrlichtDevice* device()
{
	static IrrlichtDevice* d = [] {
		IrrlichtDevice* made = createDevice(video::EDT_NULL);
		made->getLogger()->setLogLevel(ELL_NONE);
		return made;
	}();
	return d;
}

// Seconds of one generation, by side and whether in scan order.
std::map<s32, double>& scanOrderSeconds()
{
	static std::map<s32, double> seconds;
	return seconds;
}

// One generation of the first world at side x side, the mesh built or not, timed whole.
double generate(s32 side, bool scanOrder, bool mesh)
{
	SWorldParameters p;
	p.MapWidth = p.MapHeight = side;
	p.ScanOrderSmoothing = scanOrder;
	p.Threads = scanOrder ? 1 : 0;
	p.BuildVertexArrays = mesh;
	startAtWorld(1);
	const auto start = std::chrono::steady_clock::now();
	CWorldMapSceneNode* node = new CWorldMapSceneNode(device()->getSceneManager(), p);
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	node->remove();
	node->drop();
	return seconds;
}

// The mean seconds of the state's generations at its side, with or without the mesh.
double generations(benchmark::State& state, bool scanOrder)
{
	const s32 side = static_cast<s32>(state.range(0));
	double seconds = 0.;
	for (auto _ : state)
	{
		const double s = generate(side, scanOrder, state.range(1) != 0);
		state.SetIterationTime(s);
		seconds += s;
	}
	seconds /= static_cast<double>(state.iterations());
	state.counters["ms_per_Mcell"] = seconds * 1e3 / (static_cast<double>(side) * side / 1e6);
	return seconds;
}

void BM_GenerateInScanOrder(benchmark::State& state)
{
	const s32 side = static_cast<s32>(state.range(0));
	scanOrderSeconds()[side * 2 + static_cast<s32>(state.range(1))] = generations(state, true);
}

void BM_GenerateOnWavefront(benchmark::State& state)
{
	const s32 side = static_cast<s32>(state.range(0));
	const double seconds = generations(state, false);
	const s32 cores = wavefrontThreads(side, side, 4);
	state.counters["cores"] = cores;
	state.SetLabel(std::string("sums: ") + smoothPathName(ESP_BEST));
	const auto scan = scanOrderSeconds().find(side * 2 + static_cast<s32>(state.range(1)));
	if (scan != scanOrderSeconds().end())
	{
		state.counters["speedup"] = scan->second / seconds;
		state.counters["speedup_per_core"] = scan->second / seconds / cores;
	}
}

// Each step of a 4096² generation, again on a world generated once, in
// milliseconds. Steps that change the grid (smoothing, rivers, bands) run
// on what the last one left, which times them as well.
void BM_Steps4096(benchmark::State& state)
{
	const s32 side = 4096;
	SWorldParameters p;
	p.MapWidth = p.MapHeight = side;
	p.BuildVertexArrays = false;
	p.Threads = static_cast<u32>(state.range(0));
	p.ScanOrderSmoothing = p.Threads == 1;
	startAtWorld(1);
	CWorldMapSceneNode* node = new CWorldMapSceneNode(device()->getSceneManager(), p);
	std::map<const char*, double> ms;
	const auto timed = [&ms](const char* name, auto step) {
		const auto start = std::chrono::steady_clock::now();
		step();
		ms[name] += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
	};
	for (auto _ : state)
	{
		worldSrand(7);
		timed("seeding_ms", [&] { node->addSeeds(node->World.Parameters.SeedCount, fractionOf(side, 0.7f), fractionOf(side, 0.15f),
			fractionOf(side, 0.7f), fractionOf(side, 0.15f)); });
		timed("smooth_pass_ms", [&] { node->smooth(); });
		core::array<core::vector2df> ice;
		timed("classify_ms", [&] { node->classifyBlocks(ice); });
		timed("shore_ms", [&] { node->addShore(); });
		timed("rivers_ms", [&] {
			for (u32 i = 0; i < 3 && ice.size() > 3; ++i)
				node->addRiver(ice[static_cast<u32>(worldRand()) % ice.size()]);
		});
		timed("bands_ms", [&] {
			for (s32 i = 0; i < 3; ++i)
				node->addRegion(EMBT_REGION4);
			for (s32 i = 0; i < 3; ++i)
				node->addRegion(EMBT_REGION3);
		});
		timed("splits_ms", [&] { node->decideSplits(); });
		timed("mesh_ms", [&] { node->buildMesh(); });
		node->World.Vertices.clear();
		node->World.Indices.clear();
	}
	for (const auto& m : ms)
		state.counters[m.first] = m.second / static_cast<double>(state.iterations());
	node->remove();
	node->drop();
}

} // end anonymous namespace

// side, and whether the mesh is built (1) or the grid alone (0); the
// smaller sides several times, 4096² once in scan order (some 10 s)
void smallArgs(benchmark::internal::Benchmark* b)
{
	for (s64 side : { 256, 1024 })
		for (s64 mesh : { 1, 0 })
			b->Args({ side, mesh });
}

void largeArgs(benchmark::internal::Benchmark* b)
{
	for (s64 mesh : { 1, 0 })
		b->Args({ 4096, mesh });
}

BENCHMARK(BM_GenerateInScanOrder)->Apply(smallArgs)->Unit(benchmark::kMillisecond)->UseManualTime()
	->Iterations(5);
BENCHMARK(BM_GenerateInScanOrder)->Apply(largeArgs)->Unit(benchmark::kMillisecond)->UseManualTime()
	->Iterations(1);
BENCHMARK(BM_GenerateOnWavefront)->Apply(smallArgs)->Unit(benchmark::kMillisecond)->UseManualTime()
	->Iterations(5);
BENCHMARK(BM_GenerateOnWavefront)->Apply(largeArgs)->Unit(benchmark::kMillisecond)->UseManualTime()
	->Iterations(3);
// 0: every core, 1: one core, smoothing in scan order
BENCHMARK(BM_Steps4096)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
	return runBenchmarks(argc, argv);
}
