// A world switch as N or P makes it in the viewer: a further generateMap on
// the same node (grid, mesh, ice line), then the first frame of the new
// world, whose sky capture and view rebuild what the user sees. On the
// viewer's own OpenGL window, so the software renderer's share counts; the
// medians of repetitions are the figures to read (target: a switch under
// 30 ms at 100 x 100).
//
//   scripts/with-display build/bench/bench_switch >/dev/null
// Results go to standard error; standard output takes the ice lines.

#include "BenchmarkMain.h"
#include "scene/CWorldMapSceneNode.h"
#include "viewer/FrameRules.h"

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace irr;

namespace
{

struct Viewer
{
	IrrlichtDevice* Device = 0;
	CWorldMapSceneNode* Node = 0;
	u32 Seed = 7;

	Viewer()
	{
		Device = createDeviceEx(viewerDeviceParameters());
		if (!Device)
			return;
		Node = new CWorldMapSceneNode(Device->getSceneManager());
		Node->setScale(core::vector3df(10.f, 10.f, 10.f));
		Node->setRotation(core::vector3df(-90.f, 0.f, 0.f));
	}

	// One frame as the viewer's loop draws it.
	void frame()
	{
		video::IVideoDriver* driver = Device->getVideoDriver();
		Device->run();
		driver->beginScene(true, true, video::SColor(0, 0, 0, 255));
		Node->renderToSkybox(skyCapturePoint(*Node, Node->Camera->getPosition()));
		Device->getSceneManager()->drawAll();
		driver->endScene();
	}

	// The next world, as N makes it.
	void next()
	{
		Seed += 7;
		startAtSeed(Seed);
		Node->generateMap();
	}
};

// The one viewer of the run; null, with the benchmark skipped, without a window.
Viewer* viewer(benchmark::State& state)
{
	static Viewer v;
	if (!v.Node)
	{
		state.SkipWithError("no OpenGL window: run it under scripts/with-display");
		return 0;
	}
	return &v;
}

void BM_SwitchGeneration(benchmark::State& state)
{
	Viewer* v = viewer(state);
	if (!v)
		return;
	for (auto _ : state)
		v->next();
}
BENCHMARK(BM_SwitchGeneration)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_SwitchWithFirstFrame(benchmark::State& state)
{
	Viewer* v = viewer(state);
	if (!v)
		return;
	for (auto _ : state)
	{
		v->next();
		v->frame();
	}
}
BENCHMARK(BM_SwitchWithFirstFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// A frame with no switch, to read the switch's own share against.
void BM_FrameAlone(benchmark::State& state)
{
	Viewer* v = viewer(state);
	if (!v)
		return;
	for (auto _ : state)
		v->frame();
}
BENCHMARK(BM_FrameAlone)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // end anonymous namespace

int main(int argc, char** argv)
{
	return runBenchmarks(argc, argv);
}
