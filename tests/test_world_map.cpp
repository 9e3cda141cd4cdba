// The world library without an engine: worlds generated side by side, on
// threads of their own, each the world of its seed alone.

#include "WorldBytes.h"
#include "world/WorldMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using namespace irr;

namespace
{

struct WorldCase
{
	u32 Seed;
	s32 Width, Height, Seeds;
};

// the default world, odd shapes, one past a single draw (pieces), the last seed
const WorldCase Cases[] = {
	{7, 100, 100, 130}, {4294967295u, 100, 100, 130}, {99, 77, 130, 400}, {5, 300, 200, 2000}, {21, 8, 8, 3}};

SWorldParameters parametersOf(const WorldCase& c, u32 threads)
{
	SWorldParameters p;
	p.MapWidth = c.Width;
	p.MapHeight = c.Height;
	p.SeedCount = c.Seeds;
	p.Threads = threads;
	return p;
}

} // end anonymous namespace

// Generated at once on threads of their own, the worlds are those generated
// one after another: no world reads another's generator or grid.
TEST(WorldMapAlone, WorldsOnThreadsOfTheirOwnEqualWorldsOneAfterAnother)
{
	std::vector<std::vector<unsigned char>> alone;
	for (const WorldCase& c : Cases)
	{
		WorldMap world(parametersOf(c, 1)); // one core, as a one-processor machine builds it
		world.generate(c.Seed);
		EXPECT_EQ(world.Seed, c.Seed);
		alone.push_back(bytesOf(world));
	}

	std::vector<WorldMap> worlds;
	for (const WorldCase& c : Cases)
		worlds.emplace_back(parametersOf(c, 0));
	std::vector<std::thread> threads;
	for (size_t k = 0; k < worlds.size(); ++k)
		threads.emplace_back([&worlds, k] { worlds[k].generate(Cases[k].Seed); });
	for (std::thread& t : threads)
		t.join();
	for (size_t k = 0; k < worlds.size(); ++k)
		EXPECT_TRUE(bytesOf(worlds[k]) == alone[k]) << "seed " << Cases[k].Seed;
}

// A world of its own draws from its own generator: the process-wide one the
// scene node shares goes on untouched, and the same world comes again.
TEST(WorldMapAlone, AWorldLeavesTheProcessGeneratorAlone)
{
	worldSrand(12345);
	const s32 first = worldRand();
	worldSrand(12345);
	WorldMap world;
	world.generate(7);
	EXPECT_EQ(worldRand(), first);

	const std::vector<unsigned char> once = bytesOf(world);
	world.generate(8);
	world.generate(7);
	EXPECT_TRUE(bytesOf(world) == once);
}
