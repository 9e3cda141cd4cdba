// Many worlds generated side by side: the seeding and the smoothing, which
// is nearly all of a world's grid, run for 4, 8 or 16 worlds in the lanes of
// one vector (SSE2, AVX2, AVX-512), several vectors at once. Each lane is
// one world's scan-order pass, the reference's very additions in its order,
// with no fused multiply-add and no lane reading another: every world is bit
// for bit the one WorldMap::generate makes alone. A caller that needs only
// counts has them counted in the lanes too, each world's rivers walked on
// its own lane, and no grid filled.

#ifndef SELVARINTH_WORLD_LANES_H_INCLUDED
#define SELVARINTH_WORLD_LANES_H_INCLUDED

#include "world/BlockTypes.h"
#include "world/WorldMap.h"
#include "world/WavefrontSmooth.h"

#include <memory>
#include <vector>

//! What a world's grid counts once classified and, with EWS_RIVERS, carved
//! by its rivers: all that is read off a world whose grid no one reads.
struct SWorldCounts
{
	irr::u32 Types[BlockTypeCount]; //!< blocks of each type code
	irr::u32 IceBeforeRivers;       //!< blocks above the ice line before the rivers run
	irr::u32 RiverCells;            //!< dry blocks the rivers turned to water
	irr::f32 Lowest, Highest;       //!< the smoothed heights' extremes, the first block's where all are NaN
};

//! The counts of a world generated with at most EWS_RIVERS, read off its grid.
void countWorld(const WorldMap& world, SWorldCounts& counts);

//! Up to capacity() worlds of one set of parameters, generated together.
class WorldLanes
{
public:
	//! Worlds of parameters in the lanes of path (ESP_BEST: the best here; ESP_SCALAR,
	//! or a grid too large to keep that many copies of: one world at a time).
	WorldLanes(const SWorldParameters& parameters, E_SMOOTH_PATH path);
	WorldLanes(const WorldLanes&) = delete; // Heights points into its own Storage
	WorldLanes& operator=(const WorldLanes&) = delete;

	//! How many worlds one generate makes at most.
	irr::u32 capacity() const { return static_cast<irr::u32>(Worlds.size()); }

	//! The lanes' instruction set, ESP_SCALAR for one world at a time.
	E_SMOOTH_PATH path() const { return Path; }

	//! Generates the worlds of seeds[0..count), count at most capacity(), with
	//! the steps (E_WORLD_STEP bits) after the classification.
	void generate(const irr::u32* seeds, irr::u32 count, irr::u32 steps);

	//! The i-th world of the last generate.
	const WorldMap& world(irr::u32 i) const { return *Worlds[i]; }

	//! Generates the worlds of seeds[0..count) with the steps 0 or EWS_RIVERS
	//! (any other bit is left out) and counts them as countWorld would,
	//! without filling any world's grid in the lanes: world(i) is left as it was.
	void count(const irr::u32* seeds, irr::u32 count, irr::u32 steps);

	//! The i-th world's counts of the last count.
	const SWorldCounts& counts(irr::u32 i) const { return Counts[i]; }

private:
	void copyOut(irr::u32 count);
	void passes(irr::s32 passes);
	void seedLanes(irr::u32 count, bool again);
	void countLanes(irr::u32 count);
	void carveRivers(irr::u32 i);

	E_SMOOTH_PATH Path;
	irr::u32 Lanes = 1;  //!< floats in one vector
	irr::u32 Groups = 1; //!< vectors a cell holds, worked on at once
	std::vector<std::unique_ptr<WorldMap>> Worlds;
	std::vector<irr::f32> Storage; //!< Heights and the slack that aligns them
	irr::f32* Heights = nullptr;   //!< cell by cell, each cell's Lanes x Groups worlds side by side, from a cache line
	std::vector<size_t> Columns, Rows; //!< where each box column and row lands, by the lookup's rule
	std::vector<SWorldCounts> Counts;  //!< each world's, of the last count
	std::vector<irr::u32> IceRows;     //!< each row's ice blocks, lane by lane, of the last count
	std::vector<irr::u32> LaneCounts;  //!< what the classification counts, lane by lane, of the last count
	std::vector<irr::f32> Lowest, Highest; //!< each lane's extremes, of the last count
	std::vector<irr::u32> Carved;      //!< a cell's stamp once a river of the world of that stamp carved it
	irr::u32 Stamp = 0;                //!< the stamp of the world carved last
};

//! Floats one vector of path holds: 4, 8 or 16; 1 for ESP_SCALAR.
irr::u32 lanesOf(E_SMOOTH_PATH path);

#endif
