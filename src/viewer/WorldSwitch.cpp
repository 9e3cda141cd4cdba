#include "viewer/WorldSwitch.h"

#include "scene/CWorldMapSceneNode.h"
#include "platform/Platform.h"

#include <chrono>
#include <cmath>
#include <new>
#include <system_error>

using namespace irr;

namespace
{

// Gives a world's memory back, to the system too: a world of 4096 x 4096
// holds gigabytes, which the allocator would otherwise keep for the process.
void release(WorldMap& world)
{
	if (world.Blocks.empty() && world.Vertices.empty() && world.Pieces.empty())
		return;
	world.Blocks.clear();
	world.Vertices.clear();
	world.Indices.clear();
	world.Pieces.clear();
	world.PieceRuns.clear();
	platform::returnFreedMemory();
}

// Frees world's grid and mesh on a thread of their own, which nothing waits
// for: a world of 4096 x 4096 takes half a second to free, a frame's hitch on
// the frame-loop thread and a wait at the end. world is left empty at once.
void releaseAside(WorldMap& world)
{
	if (world.Blocks.empty() && world.Vertices.empty() && world.Pieces.empty())
		return;
	WorldMap* old = nullptr;
	try
	{
		old = new WorldMap(world.Parameters);
	}
	catch (const std::bad_alloc&)
	{
		release(world);
		return;
	}
	old->Blocks.swap(world.Blocks);
	old->Vertices.swap(world.Vertices);
	old->Indices.swap(world.Indices);
	old->Pieces.swap(world.Pieces);
	old->PieceRuns.swap(world.PieceRuns);
	try
	{
		std::thread([old] {
			release(*old);
			delete old;
		}).detach();
	}
	catch (...) // no thread to be had
	{
		release(*old);
		delete old;
	}
}

// Whether two choices name the same world: worlds are their seeds.
bool sameWorld(const WorldChoice& a, const WorldChoice& b)
{
	return seedOf(a) == seedOf(b);
}

} // end anonymous namespace

// Next has a generator of its own, not the process-wide one the node's
// world draws from: the worker never races the frame loop for it. A world
// depends on its seed alone, so Next's is the node's world to the last
// shade; takeWorld then leaves the process-wide generator as a generation on
// the node would have.
WorldSwitch::WorldSwitch(const CWorldMapSceneNode& node, Generation generation)
	: Node(node), Generate(generation), Next(node.World.Parameters)
{
	Next.Watch = &Watch;
	if (!Generate)
		Generate = [](WorldMap& world, u32 seed, u32& iceBlocks) {
			world.generate(seed, [&iceBlocks](u32 ice) { iceBlocks = ice; });
		};
}

WorldSwitch::~WorldSwitch()
{
	stop();
}

void WorldSwitch::moveTo(const WorldChoice& choice)
{
	Target = choice;
	if (!Running && (!HasShown || !sameWorld(choice, ShownWorld)))
		start(choice);
}

void WorldSwitch::start(const WorldChoice& choice)
{
	Generating = choice;
	Next.Parameters = Node.World.Parameters;
	Next.PieceSide = Node.World.PieceSide;
	Next.OneDrawVertices = Node.World.OneDrawVertices;
	Watch.Stop.store(false);
	Watch.Done.store(0);
	Watch.Total.store(0);
	Ended.store(false);
	Failure = nullptr;
	Running = true;
	try
	{
		Worker = std::thread(&WorldSwitch::run, this);
	}
	catch (const std::system_error&)
	{
		run(); // no thread to be had: generated here, the window waiting, as it did before
	}
	catch (const std::bad_alloc&)
	{
		run();
	}
}

void WorldSwitch::run()
{
	try
	{
		u32 ice = 0;
		Generate(Next, seedOf(Generating), ice);
		IceBlocks = ice;
		Result = ER_MADE;
	}
	catch (const GenerationStopped&)
	{
		Result = ER_STOPPED;
	}
	catch (const std::bad_alloc&)
	{
		Result = ER_OUT_OF_MEMORY;
	}
	catch (...)
	{
		Result = ER_FAILED;
		Failure = std::current_exception();
	}
	if (Result != ER_MADE)
		releaseAside(Next); // part made: of no use, and in the way of what comes next
	Ended.store(true, std::memory_order_release);
}

SWorldSwitchStep WorldSwitch::update(CWorldMapSceneNode& node)
{
	SWorldSwitchStep step;
	if (!ended())
		return step;
	if (Worker.joinable())
		Worker.join();
	Running = false;
	switch (Result)
	{
	case ER_FAILED:
	{
		const std::exception_ptr failure = Failure;
		Failure = nullptr;
		std::rethrow_exception(failure);
	}
	case ER_OUT_OF_MEMORY:
		step.OutOfMemory = true;
		step.Failed = Generating;
		if (!HasShown)
			return step; // nothing to keep: the caller ends
		Target = ShownWorld; // not tried again until asked again
		break;
	case ER_STOPPED:
		break;
	case ER_MADE:
		if (HasShown && sameWorld(Target, ShownWorld))
		{
			releaseAside(Next); // asked for and then left: the node keeps the world it shows
			break;
		}
		node.takeWorld(Next); // Next now holds the old world
		HasShown = true;
		ShownWorld = Generating;
		step.Shown = true;
		step.World = Generating;
		step.IceBlocks = IceBlocks;
		break;
	}
	releaseAside(Next); // the old world
	if (!sameWorld(Target, ShownWorld))
		start(Target);
	return step;
}

bool WorldSwitch::waitForEnd(u32 timeoutMs)
{
	if (!Running)
		return false;
	const std::chrono::steady_clock::time_point until =
		std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	while (!Ended.load(std::memory_order_acquire))
	{
		if (std::chrono::steady_clock::now() >= until)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}

void WorldSwitch::stop()
{
	Watch.Stop.store(true);
	if (Worker.joinable())
		Worker.join();
	Running = false;
}

std::string generationLine(const WorldChoice& world, float progress)
{
	const int percent = static_cast<int>(std::floor(core::clamp(progress, 0.f, 1.f) * 100.f));
	return "generating " + worldName(world) + " ... " + std::to_string(percent) + "%";
}
