// generateMap on the default grid, beside the floor it cannot beat: the same
// number of dependent f32 additions as its smoothing and corner sums, over
// plain sequential memory with no grid lookups.
//
//   build/bench/bench_generate 2>&1
// Results go to standard error; standard output takes the ice lines.

#include "CWorldMapSceneNode.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <vector>

using namespace irr;

namespace
{

struct World
{
	IrrlichtDevice* Device;
	CWorldMapSceneNode* Node;

	World()
	{
		Device = createDevice(video::EDT_NULL);
		Device->getLogger()->setLogLevel(ELL_NONE);
		Node = new CWorldMapSceneNode(Device->getSceneManager());
	}
	~World()
	{
		Node->drop();
		Device->drop();
	}
};

World& world()
{
	static World w;
	return w;
}

// Smoothing adds (2R + 1)^2 heights per block in each of its passes, every
// mesh corner adds four; the seeds add one each.
s64 dependentAdditions(const CWorldMapSceneNode& n)
{
	const s64 blocks = static_cast<s64>(n.MapWidth) * n.MapHeight;
	const s64 box = (2 * n.SmoothRadius + 1) * (2 * n.SmoothRadius + 1);
	return (n.SmoothPasses + 2) * blocks * box + blocks * 4 * 4 + n.SeedCount + n.SeedCount / 10;
}

void BM_GenerateMap(benchmark::State& state)
{
	CWorldMapSceneNode* node = world().Node;
	for (auto _ : state)
	{
		// the first world from fresh cells each time
		state.PauseTiming();
		j = 0;
		node->Blocks.set_used(0);
		state.ResumeTiming();
		node->generateMap();
		benchmark::DoNotOptimize(node->Vertices.const_pointer());
	}
	state.counters["additions"] = static_cast<double>(dependentAdditions(*node));
}

void BM_DependentAdditionsFloor(benchmark::State& state)
{
	const CWorldMapSceneNode& node = *world().Node;
	const s64 additions = dependentAdditions(node);
	const s64 box = (2 * node.SmoothRadius + 1) * (2 * node.SmoothRadius + 1);
	std::vector<f32> heights(static_cast<size_t>(node.MapWidth) * node.MapHeight + box, 0.5f);
	for (auto _ : state)
	{
		// one chain of box additions per stored result, as smoothing does
		s64 done = 0;
		size_t cell = 0;
		while (done < additions)
		{
			f32 sum = 0.f;
			const f32* p = heights.data() + cell;
			for (s64 k = 0; k < box; ++k)
				sum = sum + p[k];
			heights[cell] = sum / static_cast<f32>(box);
			done += box;
			if (++cell == heights.size() - box)
				cell = 0;
		}
		benchmark::DoNotOptimize(heights.data());
	}
	state.counters["additions"] = static_cast<double>(additions);
}

} // end anonymous namespace

BENCHMARK(BM_GenerateMap)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_DependentAdditionsFloor)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::ConsoleReporter reporter;
	reporter.SetOutputStream(&std::cerr);
	reporter.SetErrorStream(&std::cerr);
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return 0;
}
