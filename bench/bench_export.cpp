// Each export format's writer on the first world, in memory: the bytes of
// every file it writes, without the disk. The floor beside them is one pass
// over the mesh that copies each vertex and index once, as every writer must.
//
//   build/bench/bench_export 2>&1
// Results go to standard error; standard output takes the ice line.

#include "BenchmarkMain.h"
#include "scene/CWorldMapSceneNode.h"
#include "export/WorldMesh.h"
#include "export/WorldWriters.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace irr;

namespace
{

struct World
{
	IrrlichtDevice* Device;
	CWorldMapSceneNode* Node;
	video::IImage* Atlas;

	World()
	{
		Device = createDevice(video::EDT_NULL);
		Device->getLogger()->setLogLevel(ELL_NONE);
		Node = new CWorldMapSceneNode(Device->getSceneManager());
		Atlas = Device->getVideoDriver()->createImageFromFile(SELVARINTH_MEDIA_DIR "/background.png");
	}
	~World()
	{
		if (Atlas)
			Atlas->drop();
		Node->drop();
		Device->drop();
	}
};

World& world()
{
	static World w;
	return w;
}

void writeOnce(benchmark::State& state, IWorldWriter& writer, const char* path)
{
	const WorldMesh mesh(world().Node->World, world().Atlas, 1);
	size_t bytes = 0;
	for (auto _ : state)
	{
		std::vector<ExportFile> files;
		if (!writer.writeWorld(mesh, path, files).empty())
			state.SkipWithError("the writer failed");
		bytes = 0;
		for (const ExportFile& f : files)
			bytes += f.Bytes.size();
		benchmark::DoNotOptimize(files.data());
	}
	state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_Export(benchmark::State& state, const char* path, bool solid)
{
	std::unique_ptr<IWorldWriter> writer = createWorldWriter(path, solid);
	writeOnce(state, *writer, path);
}

void BM_CopyFloor(benchmark::State& state)
{
	const CWorldMapSceneNode& node = *world().Node;
	for (auto _ : state)
	{
		std::string out;
		out.reserve(node.World.Vertices.size() * sizeof(video::S3DVertex) + node.World.Indices.size() * 2);
		out.append(reinterpret_cast<const char*>(node.World.Vertices.const_pointer()),
			node.World.Vertices.size() * sizeof(video::S3DVertex));
		out.append(reinterpret_cast<const char*>(node.World.Indices.const_pointer()), node.World.Indices.size() * 2);
		benchmark::DoNotOptimize(out.data());
	}
}

} // end anonymous namespace

BENCHMARK_CAPTURE(BM_Export, glb, "w.glb", false)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Export, gltf, "w.gltf", false)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Export, obj, "w.obj", false)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Export, ply, "w.ply", false)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Export, stl, "w.stl", false)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Export, stl_solid, "w.stl", true)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
	world(); // the ice line goes to standard output before any result
	return runBenchmarks(argc, argv);
}
