// A 4097 x 4097 heightmap sampled from the first world's surface, read off its
// grid and splits as the tool reads it, and written as a 16-bit PNG, beside
// ImageMagick resizing the 101 x 101 corner heightmap to the same size: what a
// user would do without --resolution. Both write a file in the same scratch
// folder; the median of five runs of each.
//
//   build/bench/bench_terrain 2>&1
// Results go to standard error; standard output takes the ice line.

#include "BenchmarkMain.h"
#include "terrain/CStringWriteFile.h"
#include "scene/CWorldMapSceneNode.h"
#include "terrain/TerrainRasters.h"
#include "terrain/TerrainSurface.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace irr;

namespace
{

const u32 Size = 4097;

// A plain file through the C library, as the tool's own writer is unbuffered
// but large rows make that moot.
class CFileWriteFile : public io::IWriteFile
{
public:
	explicit CFileWriteFile(const char* path) : Name(path), File(std::fopen(path, "wb")) {}
	~CFileWriteFile() override
	{
		if (File)
			std::fclose(File);
	}
	s32 write(const void* buffer, u32 size) override
	{
		return File ? static_cast<s32>(std::fwrite(buffer, 1, size, File)) : 0;
	}
	bool seek(long pos, bool relative) override
	{
		return File && std::fseek(File, pos, relative ? SEEK_CUR : SEEK_SET) == 0;
	}
	long getPos() const override { return File ? std::ftell(File) : 0; }
	const io::path& getFileName() const override { return Name; }

private:
	io::path Name;
	FILE* File;
};

// The first world, made once and kept, as the viewer keeps it, until the process ends.
const CWorldMapSceneNode& firstWorld()
{
	static IrrlichtDevice* const device = [] {
		IrrlichtDevice* d = createDevice(video::EDT_NULL);
		d->getLogger()->setLogLevel(ELL_NONE);
		return d;
	}();
	static const CWorldMapSceneNode* const node = new CWorldMapSceneNode(device->getSceneManager());
	return *node;
}

std::string scratch(const char* name)
{
	const char* dir = std::getenv("TMPDIR");
	return std::string(dir && *dir ? dir : "/tmp") + "/selvarinth-bench-" + name;
}

void writeHeights(const TerrainSurface& surface, u32 size, const std::string& path)
{
	RasterJob job;
	job.Width = job.Region.Width = size;
	job.Height = job.Region.Height = size;
	CFileWriteFile out(path.c_str());
	if (!writeHeightPng(surface, job, &out).empty())
		std::fprintf(stderr, "the heightmap could not be written to %s\n", path.c_str());
}

void BM_Heightmap4097Sampled(benchmark::State& state)
{
	for (auto _ : state)
	{
		TerrainSurface surface;
		surface.read(firstWorld().World, false);
		writeHeights(surface, Size, scratch("sampled.png"));
	}
	std::remove(scratch("sampled.png").c_str());
}

// The heightmap heightmap FILE writes with no option, into memory.
void BM_Heightmap101(benchmark::State& state)
{
	for (auto _ : state)
	{
		TerrainSurface surface;
		surface.read(firstWorld().World, false);
		RasterJob job;
		job.Width = job.Region.Width = 101;
		job.Height = job.Region.Height = 101;
		std::string bytes;
		CStringWriteFile out("h.png", bytes);
		if (!writeHeightPng(surface, job, &out).empty())
			state.SkipWithError("the heightmap could not be written");
		benchmark::DoNotOptimize(bytes.data());
	}
}

void BM_ImageMagickResize101To4097(benchmark::State& state)
{
	TerrainSurface surface;
	surface.read(firstWorld().World, false);
	const std::string corners = scratch("corners.png"), resized = scratch("resized.png");
	writeHeights(surface, 101, corners);
	const std::string command = "convert '" + corners + "' -resize " + std::to_string(Size) + "x"
		+ std::to_string(Size) + "! '" + resized + "'";
	if (std::system("command -v convert > /dev/null") != 0)
	{
		state.SkipWithError("ImageMagick's convert is missing");
		return;
	}
	for (auto _ : state)
		if (std::system(command.c_str()) != 0)
		{
			state.SkipWithError("convert failed");
			break;
		}
	std::remove(corners.c_str());
	std::remove(resized.c_str());
}

} // end anonymous namespace

BENCHMARK(BM_Heightmap101)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_Heightmap4097Sampled)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
	->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_ImageMagickResize101To4097)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
	->ReportAggregatesOnly(true)->UseRealTime();

int main(int argc, char** argv)
{
	return runBenchmarks(argc, argv);
}
