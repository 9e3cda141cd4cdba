// generateMap on the default grid, beside its floor: the same number of
// dependent f32 additions as its smoothing and corner sums, in the same
// order of dependence, over a plain padded grid with no lookups at all.
//
//   build/bench/bench_generate 2>&1
// Results go to standard error; standard output takes the ice lines.

#include "BenchmarkMain.h"
#include "scene/CWorldMapSceneNode.h"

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
// mesh corner adds four (the first onto nothing); the seeds add one each.
s64 dependentAdditions(const CWorldMapSceneNode& n)
{
	const s64 blocks = static_cast<s64>(n.World.Parameters.MapWidth) * n.World.Parameters.MapHeight;
	const s64 box = (2 * n.World.Parameters.SmoothRadius + 1) * (2 * n.World.Parameters.SmoothRadius + 1);
	return (n.World.Parameters.SmoothPasses + 2) * blocks * box + blocks * 4 * 3 + n.World.Parameters.SeedCount + n.World.Parameters.SeedCount / 10;
}

void BM_GenerateMap(benchmark::State& state)
{
	CWorldMapSceneNode* node = world().Node;
	for (auto _ : state)
	{
		// the first world from fresh cells each time
		state.PauseTiming();
		j = 0;
		node->World.Blocks.set_used(0);
		state.ResumeTiming();
		node->generateMap();
		benchmark::DoNotOptimize(node->World.Vertices.const_pointer());
	}
	state.counters["additions"] = static_cast<double>(dependentAdditions(*node));
}

void BM_DependentAdditionsFloor(benchmark::State& state)
{
	// The smoothing passes without the lookup: an in-place box filter over a
	// grid padded by the radius, read directly, so each box still waits for
	// the heights smoothed just before it. Then the corner sums, four a chain.
	const CWorldMapSceneNode& node = *world().Node;
	const s32 r = node.World.Parameters.SmoothRadius, box = 2 * r + 1;
	const s32 w = node.World.Parameters.MapWidth, h = node.World.Parameters.MapHeight, stride = w + 2 * r;
	std::vector<f32> heights(static_cast<size_t>(stride) * (h + 2 * r), 0.5f);
	std::vector<f32> corners(static_cast<size_t>(w) * h * 4);
	for (auto _ : state)
	{
		for (s32 pass = 0; pass < node.World.Parameters.SmoothPasses + 2; ++pass)
			for (s32 y = 0; y < h; ++y)
				for (s32 x = 0; x < w; ++x)
				{
					f32 sum = 0.f;
					for (s32 yy = 0; yy < box; ++yy)
					{
						const f32* row = &heights[static_cast<size_t>(y + yy) * stride + x];
						for (s32 xx = 0; xx < box; ++xx)
							sum = sum + row[xx];
					}
					heights[static_cast<size_t>(y + r) * stride + x + r] = sum / static_cast<f32>(box * box);
				}
		for (size_t c = 0; c < corners.size(); ++c)
		{
			const f32* p = &heights[c % heights.size()];
			f32 z = p[0];
			z = z + p[1];
			z = z + p[2];
			z = z + p[3];
			corners[c] = z * 0.25f;
		}
		benchmark::DoNotOptimize(heights.data());
		benchmark::DoNotOptimize(corners.data());
	}
	state.counters["additions"] = static_cast<double>(dependentAdditions(node));
}

} // end anonymous namespace

BENCHMARK(BM_GenerateMap)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_DependentAdditionsFloor)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
	return runBenchmarks(argc, argv);
}
