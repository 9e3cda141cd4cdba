// world_from_seed SEED [WIDTH HEIGHT SEEDS]: builds a world through the world
// library alone, no engine device linked, and prints its grid and mesh as
// the tool's dump prints them (the block lines, then the mesh's size), so
// that a test compares them with the scene node's.

#include "world/WorldMap.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
	if (argc != 2 && argc != 5)
	{
		std::fprintf(stderr, "usage: world_from_seed SEED [WIDTH HEIGHT SEEDS]\n");
		return 2;
	}
	SWorldParameters parameters;
	if (argc == 5)
	{
		parameters.MapWidth = std::atoi(argv[2]);
		parameters.MapHeight = std::atoi(argv[3]);
		parameters.SeedCount = std::atoi(argv[4]);
	}
	// two worlds at once, each on its own generator: neither disturbs the other
	WorldMap world(parameters), other(parameters);
	const irr::u32 seed = static_cast<irr::u32>(std::strtoul(argv[1], nullptr, 10));
	other.generate(seed + 1);
	world.generate(seed, [&other](irr::u32) { other.generate(other.Seed); });
	for (irr::s32 y = 0; y < parameters.MapHeight; ++y)
		for (irr::s32 x = 0; x < parameters.MapWidth; ++x)
		{
			const MapBlock& b = world.getMapBlock(x, y);
			std::printf("block %d %d %.9g %d %d\n", static_cast<int>(x), static_cast<int>(y),
				static_cast<double>(b.height), static_cast<int>(b.type), static_cast<int>(b.diagonal));
		}
	const MapMeshView mesh(world);
	std::printf("mesh %u vertices %u indices\n", mesh.vertexCount(), mesh.indexCount());
	return 0;
}
