// The viewer's worlds generated on a worker thread while the frame loop
// keeps drawing: one generation at a time, into a world of its own with a
// generator of its own, handed to the node on the frame-loop thread. Keys
// pressed meanwhile move the target; the worker goes on to it once it is
// done. Out of memory, the node keeps the world it has.

#ifndef SELVARINTH_WORLD_SWITCH_H_INCLUDED
#define SELVARINTH_WORLD_SWITCH_H_INCLUDED

#include "options/WorldOptions.h"
#include "world/GenerationWatch.h"
#include "world/WorldMap.h"

#include <irrTypes.h>

#include <atomic>
#include <exception>
#include <functional>
#include <string>
#include <thread>

class CWorldMapSceneNode;

//! What a call of WorldSwitch::update found.
struct SWorldSwitchStep
{
	bool Shown = false;       //!< the node took a new world: World, with IceBlocks
	bool OutOfMemory = false; //!< the generation of Failed ran out of memory; the node keeps its world
	WorldChoice World;        //!< the world the node now shows, when Shown
	WorldChoice Failed;       //!< the world that could not be had, when OutOfMemory
	irr::u32 IceBlocks = 0;   //!< World's ice blocks counted before the rivers ran
};

//! Generations of the node's worlds on a worker, one at a time.
class WorldSwitch
{
public:
	//! How a world is generated from a seed; the default is WorldMap::generate, counting the ice.
	typedef std::function<void(WorldMap& world, irr::u32 seed, irr::u32& iceBlocks)> Generation;

	//! Generates worlds as the node's: its parameters, piece side and draw limit; generation for tests only.
	explicit WorldSwitch(const CWorldMapSceneNode& node, Generation generation = Generation());

	//! Stops the worker and waits for it.
	~WorldSwitch();

	WorldSwitch(const WorldSwitch&) = delete;
	WorldSwitch& operator=(const WorldSwitch&) = delete;

	//! Makes choice the target: generated now when nothing runs and the node shows
	//! another world (or none), else once the generation running has ended.
	void moveTo(const WorldChoice& choice);

	//! The world the frame loop asks for: the last moveTo's.
	const WorldChoice& target() const { return Target; }

	//! Whether the node has taken a world yet.
	bool hasShown() const { return HasShown; }

	//! Whether a generation runs (or has ended and waits for update).
	bool busy() const { return Running; }

	//! The world being generated, when busy.
	const WorldChoice& generating() const { return Generating; }

	//! How far the generation running is, from 0 to 1.
	float progress() const { return Watch.fraction(); }

	//! On the frame-loop thread: whether the generation running has ended.
	bool ended() const { return Running && Ended.load(std::memory_order_acquire); }

	//! On the frame-loop thread: if the generation has ended, hands its world to node
	//! (unless the target went back to the world shown), or keeps node's world when it
	//! ran out of memory; then goes on to the target if it is not the world shown.
	//! Rethrows what else a generation threw.
	SWorldSwitchStep update(CWorldMapSceneNode& node);

	//! Waits for the generation running to end, as update would find it; false if none runs.
	bool waitForEnd(irr::u32 timeoutMs);

	//! Tells the generation running to stop and waits for the worker; the node keeps its world.
	void stop();

private:
	//! Starts generating choice on the worker, or here when no thread can be had.
	void start(const WorldChoice& choice);
	//! The worker's whole work: one generation into Next.
	void run();

	const CWorldMapSceneNode& Node; //!< whose parameters, piece side and draw limit Next takes
	Generation Generate;
	WorldMap Next;          //!< the world the worker generates into, with its own generator
	GenerationWatch Watch;  //!< Next's progress and stop
	std::thread Worker;

	WorldChoice Target, Generating, ShownWorld;
	bool HasShown = false;
	bool Running = false;            //!< a generation was started and not yet taken by update
	std::atomic<bool> Ended{ false }; //!< the worker is done with Next

	// what the worker left, read once Ended
	enum E_RESULT { ER_MADE, ER_STOPPED, ER_OUT_OF_MEMORY, ER_FAILED } Result = ER_MADE;
	std::exception_ptr Failure;
	irr::u32 IceBlocks = 0;
};

//! The line the overlay and the caption show while world is generated: "generating world 2 (seed 14) ... 40%".
std::string generationLine(const WorldChoice& world, float progress);

#endif
