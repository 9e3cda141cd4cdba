// Worlds generated on a worker: a watched generation is the world of its
// seed and reports all its work; a stop ends it at the next look, in the
// seeding, the smoothing on one core or many and the mesh; the switch hands
// the node the very world generateMap makes, moves its target while a
// generation runs, and keeps the node's world when one runs out of memory.

#include "Fingerprint.h"
#include "WorldBytes.h"
#include "world/MapPieces.h"
#include "world/WavefrontSmooth.h"
#include "options/WorldOptions.h"
#include "world/WorldRandom.h"
#include "viewer/WorldSwitch.h"
#include "world/WorldRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace irr;

namespace
{

SWorldParameters sized(s32 width, s32 height, s32 seeds, s32 radius = 4)
{
	SWorldParameters p;
	p.MapWidth = width;
	p.MapHeight = height;
	p.SeedCount = seeds;
	p.SmoothRadius = radius;
	return p;
}

WorldChoice worldNumber(long k)
{
	WorldChoice c;
	c.World = k;
	return c;
}

WorldChoice seedNumber(u32 seed)
{
	WorldChoice c;
	c.SeedGiven = true;
	c.Seed = seed;
	return c;
}

// The next numbers of a generator, which tell its state.
std::vector<s32> nextOf(WorldRandom random)
{
	std::vector<s32> numbers;
	for (int i = 0; i < 8; ++i)
		numbers.push_back(random.next());
	return numbers;
}

// Stops watch from another thread once it reports fraction of its work done.
class StopAt
{
public:
	StopAt(GenerationWatch& watch, float fraction)
		: Thread([&watch, fraction, this] {
			while (!Done.load() && watch.fraction() < fraction)
				std::this_thread::sleep_for(std::chrono::microseconds(200));
			watch.Stop.store(true);
		})
	{
	}
	~StopAt()
	{
		Done.store(true);
		Thread.join();
	}

private:
	std::atomic<bool> Done{ false };
	std::thread Thread;
};

struct WatchedCase
{
	const char* Name;
	SWorldParameters Parameters;
};

WatchedCase watchedCase(const char* name, SWorldParameters p)
{
	return WatchedCase{ name, p };
}

} // end anonymous namespace

// Watched, a world is the same world, and the work its steps report adds up
// to the total it announced: the fraction ends at 1 and never goes back.
TEST(GenerationWatching, AWatchedWorldIsTheSameAndItsWorkAddsUpToItsTotal)
{
	SWorldParameters scanOrder = sized(120, 90, 300, 6);
	scanOrder.ScanOrderSmoothing = true;
	SWorldParameters gridOnly = sized(150, 150, 500);
	gridOnly.BuildVertexArrays = false;
	const WatchedCase cases[] = {
		watchedCase("the default world", SWorldParameters()),
		watchedCase("in pieces, on the wavefront", sized(400, 300, 3000, 5)),
		watchedCase("a box wider than the grid: scan order", sized(64, 48, 200, 40)),
		watchedCase("scan order asked for", scanOrder),
		watchedCase("no vertex arrays", gridOnly),
		watchedCase("more than a chunk of seeds", sized(64, 64, 2500000)),
	};
	for (const WatchedCase& c : cases)
	{
		SCOPED_TRACE(c.Name);
		WorldMap plain(c.Parameters), watched(c.Parameters);
		plain.generate(14);
		GenerationWatch watch;
		watched.Watch = &watch;
		std::atomic<bool> done{ false };
		std::atomic<bool> backwards{ false };
		std::thread reader([&] {
			float last = 0.f;
			while (!done.load())
			{
				const float f = watch.fraction();
				if (f < last || f > 1.f)
					backwards.store(true);
				last = f;
			}
		});
		watched.generate(14);
		done.store(true);
		reader.join();
		EXPECT_FALSE(backwards.load()) << "the fraction went back or past 1";
		EXPECT_EQ(watch.Done.load(), watch.Total.load());
		EXPECT_EQ(watch.Total.load(), watched.generationUnits());
		EXPECT_GT(watch.Total.load(), 0u);
		EXPECT_EQ(watch.fraction(), 1.f);
		EXPECT_TRUE(bytesOf(plain) == bytesOf(watched)) << "the watched world differs";
	}
}

// A stop asked while a long step runs ends the generation there, far short
// of its end: in the seeding, in the smoothing in scan order and on the
// wavefront on one thread or several (no band left waiting for another),
// and in the mesh.
TEST(GenerationWatching, AStopEndsTheGenerationWithinItsLongSteps)
{
	struct StopCase
	{
		const char* Name;
		SWorldParameters Parameters;
		float StopAt;
	};
	SWorldParameters wavefront1 = sized(512, 512, 800, 60), wavefront3 = wavefront1;
	wavefront1.Threads = 1;
	wavefront3.Threads = 3;
	SWorldParameters mesh = sized(768, 768, 1000, 1);
	mesh.Threads = 1;
	const StopCase cases[] = {
		{ "seeding", sized(128, 128, 40000000), 0.02f },
		{ "smoothing in scan order", sized(200, 200, 520, 256), 0.002f },
		{ "smoothing on the wavefront, one thread", wavefront1, 0.02f },
		{ "smoothing on the wavefront, three threads", wavefront3, 0.02f },
		{ "smoothing on the wavefront, every core", sized(512, 512, 800, 60), 0.02f },
		{ "the mesh", mesh, 0.5f },
	};
	for (const StopCase& c : cases)
	{
		SCOPED_TRACE(c.Name);
		WorldMap world(c.Parameters);
		GenerationWatch watch;
		world.Watch = &watch;
		bool stopped = false;
		{
			StopAt stop(watch, c.StopAt);
			try
			{
				world.generate(7);
			}
			catch (const GenerationStopped&)
			{
				stopped = true;
			}
		}
		EXPECT_TRUE(stopped) << "the generation ran to its end";
		EXPECT_LT(watch.fraction(), 0.9f) << "it stopped only near its end";
	}

	// told before it begins, it does nothing at all
	WorldMap world(SWorldParameters{});
	GenerationWatch watch;
	watch.Stop.store(true);
	world.Watch = &watch;
	EXPECT_THROW(world.generate(7), GenerationStopped);
	EXPECT_EQ(world.Blocks.size(), 0u);
}

// The smoothing alone: with a watch it gives the same bits and reports the
// units smoothingUnits says; stopped, every thread leaves.
TEST(GenerationWatching, TheSmoothingReportsItsUnitsAndLeavesWhenStopped)
{
	struct SmoothCase
	{
		s32 Width, Height, Radius, Threads;
	};
	const SmoothCase cases[] = { { 300, 200, 4, 2 }, { 300, 200, 4, 5 }, { 50, 40, 30, 2 }, { 130, 70, 30, 3 } };
	for (const SmoothCase& c : cases)
	{
		SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height) + " radius " + std::to_string(c.Radius)
			+ " on " + std::to_string(c.Threads));
		std::vector<f32> plain(static_cast<size_t>(c.Width) * c.Height);
		for (size_t i = 0; i < plain.size(); ++i)
			plain[i] = static_cast<f32>((i * 7919) % 1000) - 500.f;
		std::vector<f32> watched = plain;
		smoothOnWavefront(plain.data(), c.Width, c.Height, c.Radius, c.Threads, sizeof(f32), 3);
		GenerationWatch watch;
		smoothOnWavefront(watched.data(), c.Width, c.Height, c.Radius, c.Threads, sizeof(f32), 3, ESP_BEST, &watch);
		EXPECT_TRUE(plain == watched);
		EXPECT_EQ(watch.Done.load(), smoothingUnits(c.Width, c.Height, c.Radius, 3, false));

		GenerationWatch stopped;
		stopped.Stop.store(true);
		smoothOnWavefront(watched.data(), c.Width, c.Height, c.Radius, c.Threads, sizeof(f32), 3, ESP_BEST, &stopped);
		EXPECT_EQ(stopped.Done.load(), 0u) << "a stopped pass still worked";
	}
}

namespace
{

// A node on the null driver that has not generated, and a switch for it.
class SwitchFixture : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = createDevice(video::EDT_NULL);
		ASSERT_NE(Device, nullptr);
		Device->getLogger()->setLogLevel(ELL_NONE);
	}

	void TearDown() override
	{
		for (CWorldMapSceneNode* node : Nodes)
			node->drop();
		Device->drop();
	}

	CWorldMapSceneNode* node(const SWorldParameters& parameters, bool generate)
	{
		CWorldMapSceneNode* n = new CWorldMapSceneNode(Device->getSceneManager(), parameters, generate);
		Nodes.push_back(n);
		return n;
	}

	// Waits for the generation running and lets the switch take it.
	static SWorldSwitchStep settle(WorldSwitch& worlds, CWorldMapSceneNode& node)
	{
		EXPECT_TRUE(worlds.waitForEnd(60000));
		return worlds.update(node);
	}

	IrrlichtDevice* Device = nullptr;
	std::vector<CWorldMapSceneNode*> Nodes;
};

// A generation held until the test lets it go, noting each seed it is asked for.
struct Gate
{
	std::mutex Lock;
	std::condition_variable Changed;
	u32 Open = 0;
	std::vector<u32> Seeds;

	WorldSwitch::Generation generation()
	{
		return [this](WorldMap& world, u32 seed, u32& ice) {
			std::unique_lock<std::mutex> lock(Lock);
			Seeds.push_back(seed);
			Changed.notify_all();
			while (Open == 0)
			{
				if (world.Watch->stopped())
					throw GenerationStopped();
				Changed.wait_for(lock, std::chrono::milliseconds(5));
			}
			--Open;
			lock.unlock();
			world.generate(seed, [&ice](u32 n) { ice = n; });
		};
	}

	// Lets one generation go once it has begun.
	void release(size_t begun)
	{
		std::unique_lock<std::mutex> lock(Lock);
		Changed.wait_for(lock, std::chrono::seconds(60), [&] { return Seeds.size() >= begun; });
		++Open;
		Changed.notify_all();
	}

	std::vector<u32> seeds()
	{
		std::lock_guard<std::mutex> lock(Lock);
		return Seeds;
	}
};

} // end anonymous namespace

// The world the switch hands over is the world generateMap makes on the node,
// shades and all; the counter and the process-wide generator are left as it
// leaves them, whatever they were before.
TEST_F(SwitchFixture, TheWorkersWorldIsTheOneGenerateMapMakes)
{
	struct HandCase
	{
		const char* Name;
		SWorldParameters Parameters;
		WorldChoice World;
	};
	const HandCase cases[] = {
		{ "the first world", SWorldParameters(), worldNumber(1) },
		{ "world 3 in pieces", sized(300, 200, 1500), worldNumber(3) },
		{ "the last seed", sized(90, 110, 200), seedNumber(4294967295u) },
	};
	for (const HandCase& c : cases)
	{
		SCOPED_TRACE(c.Name);
		startChosenWorld(c.World);
		CWorldMapSceneNode* reference = node(c.Parameters, true);
		const std::vector<unsigned char> expected = bytesOf(reference->World);
		const s32 expectedJ = j;
		const std::vector<s32> expectedNext = nextOf(worldGenerator());
		u32 expectedIce = 0;
		WorldMap(c.Parameters).generate(seedOf(c.World), [&expectedIce](u32 n) { expectedIce = n; });

		worldSrand(12345); // whatever ran before
		j = 1000;
		CWorldMapSceneNode* shown = node(c.Parameters, false);
		EXPECT_FALSE(shown->Generated);
		WorldSwitch worlds(*shown);
		worlds.moveTo(c.World);
		EXPECT_TRUE(worlds.busy());
		const SWorldSwitchStep step = settle(worlds, *shown);
		ASSERT_TRUE(step.Shown);
		EXPECT_FALSE(step.OutOfMemory);
		EXPECT_EQ(seedOf(step.World), seedOf(c.World));
		EXPECT_EQ(step.IceBlocks, expectedIce);
		EXPECT_TRUE(shown->Generated);
		EXPECT_FALSE(worlds.busy());
		EXPECT_TRUE(bytesOf(shown->World) == expected) << "the world handed over is not generateMap's";
		EXPECT_EQ(j, expectedJ);
		EXPECT_EQ(nextOf(worldGenerator()), expectedNext);
		EXPECT_EQ(shown->getBoundingBox(), reference->getBoundingBox());
	}
}

// Worlds asked for while one is generated move the target; each generation
// runs alone, and the next one is the target's.
TEST_F(SwitchFixture, WorldsAskedForMeanwhileMoveTheTarget)
{
	struct CoalesceCase
	{
		const char* Name;
		std::vector<long> Asked;     // worlds asked for while world 2 is generated
		std::vector<u32> Generated;  // seeds generated after world 1's
		std::vector<u32> Shown;      // seeds the node took, in order, after world 1's
	};
	const CoalesceCase cases[] = {
		{ "three presses: world 2 shown, then the last", { 3, 4, 5 }, { 14, 35 }, { 14, 35 } },
		{ "back to the world shown: nothing more", { 1 }, { 14 }, {} },
		{ "there and back and on", { 1, 3 }, { 14, 21 }, { 14, 21 } },
		{ "the world being generated: nothing more", { 3, 2 }, { 14 }, { 14 } },
	};
	for (const CoalesceCase& c : cases)
	{
		SCOPED_TRACE(c.Name);
		CWorldMapSceneNode* shown = node(sized(24, 24, 40), false);
		Gate gate;
		WorldSwitch worlds(*shown, gate.generation());
		worlds.moveTo(worldNumber(1));
		gate.release(1);
		ASSERT_TRUE(settle(worlds, *shown).Shown);
		const std::vector<unsigned char> first = bytesOf(shown->World);

		worlds.moveTo(worldNumber(2));
		for (long k : c.Asked)
		{
			EXPECT_TRUE(worlds.busy());
			EXPECT_EQ(seedOf(worlds.generating()), 14u);
			worlds.moveTo(worldNumber(k));
			EXPECT_EQ(worlds.update(*shown).Shown, false) << "a world taken before it was done";
		}
		std::vector<u32> shownSeeds;
		for (size_t begun = 2; worlds.busy(); ++begun)
		{
			gate.release(begun);
			const SWorldSwitchStep step = settle(worlds, *shown);
			if (step.Shown)
				shownSeeds.push_back(seedOf(step.World));
		}
		std::vector<u32> generated = gate.seeds();
		generated.erase(generated.begin());
		EXPECT_EQ(generated, c.Generated);
		EXPECT_EQ(shownSeeds, c.Shown);
		EXPECT_EQ(shown->World.Seed, c.Shown.empty() ? 7u : c.Shown.back());
		if (c.Shown.empty())
		{
			EXPECT_TRUE(bytesOf(shown->World) == first) << "the world shown changed";
		}
	}
}

// Out of memory on the worker, the node keeps the world it shows and the
// switch goes back to it; asked again, it tries again. Without a world yet,
// the caller hears of it and has nothing to keep.
TEST_F(SwitchFixture, OutOfMemoryKeepsTheWorldShown)
{
	CWorldMapSceneNode* shown = node(sized(32, 32, 60), false);
	std::atomic<int> failing{ 0 };
	WorldSwitch worlds(*shown, [&failing](WorldMap& world, u32 seed, u32& ice) {
		if (failing.load() > 0)
		{
			--failing;
			world.Blocks.set_used(world.Parameters.MapWidth * world.Parameters.MapHeight); // part made
			throw std::bad_alloc();
		}
		world.generate(seed, [&ice](u32 n) { ice = n; });
	});

	failing = 1;
	worlds.moveTo(worldNumber(1));
	SWorldSwitchStep step = settle(worlds, *shown);
	EXPECT_TRUE(step.OutOfMemory);
	EXPECT_FALSE(step.Shown);
	EXPECT_FALSE(worlds.hasShown());
	EXPECT_FALSE(shown->Generated);

	worlds.moveTo(worldNumber(1));
	ASSERT_TRUE(settle(worlds, *shown).Shown);
	const std::vector<unsigned char> first = bytesOf(shown->World);

	failing = 1;
	worlds.moveTo(worldNumber(2));
	step = settle(worlds, *shown);
	EXPECT_TRUE(step.OutOfMemory);
	EXPECT_FALSE(step.Shown);
	EXPECT_EQ(seedOf(step.Failed), 14u);
	EXPECT_EQ(seedOf(worlds.target()), 7u);
	EXPECT_FALSE(worlds.busy());
	EXPECT_TRUE(bytesOf(shown->World) == first) << "the world shown changed";
	EXPECT_EQ(shown->World.Seed, 7u);

	worlds.moveTo(worldNumber(2)); // memory to be had again
	step = settle(worlds, *shown);
	EXPECT_TRUE(step.Shown);
	EXPECT_EQ(shown->World.Seed, 14u);
}

// A slow world stopped by the switch: the worker leaves at once, and the
// node keeps what it showed; a switch dropped while it generates waits for
// its worker, and a failure of another kind reaches the frame-loop thread.
TEST_F(SwitchFixture, StoppedOrFailedTheNodeKeepsItsWorld)
{
	CWorldMapSceneNode* shown = node(sized(200, 200, 520, 256), false);
	{
		WorldSwitch worlds(*shown);
		worlds.moveTo(worldNumber(1));
		while (worlds.progress() < 0.001f)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		worlds.stop();
		EXPECT_FALSE(worlds.busy());
		EXPECT_FALSE(shown->Generated);
		EXPECT_LT(worlds.progress(), 0.5f);
	}
	{
		WorldSwitch worlds(*shown);
		worlds.moveTo(worldNumber(2));
	} // dropped while it runs

	WorldSwitch worlds(*shown, [](WorldMap&, u32, u32&) { throw std::runtime_error("no such world"); });
	worlds.moveTo(worldNumber(1));
	ASSERT_TRUE(worlds.waitForEnd(60000));
	EXPECT_THROW(worlds.update(*shown), std::runtime_error);
	EXPECT_FALSE(worlds.busy());
}

// What the caption and overlay say while a world is generated.
TEST(GenerationLine, NamesTheWorldAndTheShareDone)
{
	EXPECT_EQ(generationLine(worldNumber(2), 0.f), "generating world 2 (seed 14) ... 0%");
	EXPECT_EQ(generationLine(worldNumber(1), 0.409f), "generating world 1 (seed 7) ... 40%");
	EXPECT_EQ(generationLine(seedNumber(5), 1.f), "generating seed 5 ... 100%");
	EXPECT_EQ(generationLine(seedNumber(5), 7.f), "generating seed 5 ... 100%");
}
