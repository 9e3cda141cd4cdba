// A world: the grid of blocks generated from a seed and SWorldParameters,
// and its mesh in one array or in pieces. It needs no engine device and no
// scene: the scene node owns one and draws it, the tools read it, and any
// number of them may be generated side by side.

#ifndef SELVARINTH_WORLD_MAP_H_INCLUDED
#define SELVARINTH_WORLD_MAP_H_INCLUDED

#include "world/GenerationWatch.h"
#include "world/MapBlock.h"
#include "world/SWorldParameters.h"
#include "world/MapPieces.h"
#include "world/WorldRandom.h"

#include <irrArray.h>
#include <aabbox3d.h>
#include <S3DVertex.h>
#include <vector2d.h>

#include <functional>

//! The steps of a generation after the classification that a caller may leave
//! out when it reads nothing they decide; each implies the ones it reads.
enum E_WORLD_STEP
{
	EWS_SHORE = 1,  //!< plain next to water turns to shore
	EWS_RIVERS = 2, //!< rivers carve water down from the ice; they read no shore
	EWS_BANDS = 4,  //!< the forest and steppe bands over the plains, after shore and rivers
	EWS_SPLITS = 8, //!< every block's diagonal (or the mesh), from the final types
	EWS_ALL = 15    //!< the whole world, as generate(seed) makes it
};

//! The grid and mesh of one world.
class WorldMap
{
public:
	//! An empty world that generates with parameters, drawing from random (none: a generator of its own).
	explicit WorldMap(const SWorldParameters& parameters = SWorldParameters(), WorldRandom* random = nullptr);

	//! Generates the whole world from seed, as srand takes it: the grid, every
	//! step in order, then the mesh (or with Parameters.BuildVertexArrays off, every split);
	//! classified, if given, hears the ice blocks counted before the rivers run.
	//! With a Watch, throws GenerationStopped once it is told to stop, the world part made.
	void generate(irr::u32 seed, const std::function<void(irr::u32 iceBlocks)>& classified = nullptr);
	//! The same with only the steps (E_WORLD_STEP bits, with those they read)
	//! after the classification: the heights and the blocks the steps decide
	//! are those of the whole world; the rest is left as it stood before them.
	void generate(irr::u32 seed, irr::u32 steps, const std::function<void(irr::u32 iceBlocks)>& classified = nullptr);

	// generate's phases, for a caller that smooths the heights itself (several
	// worlds at once): seedHeights, SmoothPasses passes, seedAgain, 2 passes, finishWorld.
	//! Seeds the generator, resets every block and lays the first seeding.
	void seedHeights(irr::u32 seed);
	//! seedHeights' start alone, for a caller that lays the heights itself:
	//! seeds the generator and sizes the grid, new blocks with no diagonal.
	void startGrid(irr::u32 seed);
	//! Lays the second seeding, a tenth as many.
	void seedAgain();
	//! Classifies the smoothed heights and runs the steps (E_WORLD_STEP bits, with those they read).
	void finishWorld(irr::u32 steps, const std::function<void(irr::u32 iceBlocks)>& classified = nullptr);

	//! The units of work (GenerationWatch) generate takes with these parameters.
	irr::u64 generationUnits() const;

	//! The block at any coordinates, wrapped and mirrored into the grid.
	MapBlock& getMapBlock(irr::s32 x, irr::s32 y);
	//! The same, read only.
	const MapBlock& getMapBlock(irr::s32 x, irr::s32 y) const;
	//! The block at float coordinates, truncated toward zero first.
	MapBlock& getMapBlock(irr::f32 x, irr::f32 y);

	//! Raises count cells by 500, each at worldRand() % span + margin, the column drawn first.
	void addSeeds(irr::s32 count, irr::s32 spanX, irr::s32 marginX, irr::s32 spanY, irr::s32 marginY);
	//! Where a seeding lays its seeds: how many, the spans and margins of columns and rows.
	struct SSeeding
	{
		irr::s32 Count, SpanX, MarginX, SpanY, MarginY;
	};
	//! seedHeights' seeding, or (again) seedAgain's.
	SSeeding seeding(bool again) const;
	//! Draws the cell, an index into Blocks, the next seed of a seeding raises, as addSeeds draws it.
	irr::u32 drawSeedCell(irr::s32 spanX, irr::s32 marginX, irr::s32 spanY, irr::s32 marginY);
	//! passes in-place passes of the box filter over all heights, one after the other.
	void smooth(irr::s32 passes = 1);
	//! Types every block by its height; appends the ice blocks, in scan order, to ice.
	void classifyBlocks(irr::core::array<irr::core::vector2df>& ice);
	//! Turns plain blocks with water in the square of ShoreRadius around them into shore.
	void addShore();
	//! Carves a river from start down to water, always to the lowest lower neighbour.
	void addRiver(irr::core::vector2df start);
	//! Lays one band of EMBT_REGION4 (type 4) or EMBT_REGION3 (any other) over the plains.
	void addRegion(irr::s32 type);

	//! The mean height of the four blocks at corner 0 to 3 of block (x, y), before the mesh lays it at 0.
	irr::f32 cornerMean(irr::s32 x, irr::s32 y, irr::u32 corner) const;
	//! The height the mesh lays corner 0 to 3 of block (x, y) at: cornerMean, nothing below 0.
	irr::f32 drawnCornerHeight(irr::s32 x, irr::s32 y, irr::u32 corner) const;
	//! The block types block (x, y)'s two tiles show under its diagonal: tile A's, then B's.
	void tileTypes(irr::s32 x, irr::s32 y, irr::s32 types[2]) const;
	//! Decides every block's diagonal, in block order; returns how many blocks are split.
	irr::u32 decideSplits();
	//! Builds Vertices and Indices, or Pieces, every block's diagonal and Box from the grid.
	void buildMesh();

	//! The generator the steps draw from.
	WorldRandom& random() { return Shared ? *Shared : Own; }

	SWorldParameters Parameters; //!< what it generates with; nothing else keeps a copy
	irr::u32 Seed;               //!< the seed it was last generated from

	irr::core::array<MapBlock> Blocks; //!< MapWidth x MapHeight blocks, row by row

	irr::core::array<irr::video::S3DVertex> Vertices; //!< the mesh's vertices, in grid units
	irr::core::array<irr::u16> Indices; //!< two triangles a block, in block order
	irr::core::aabbox3d<irr::f32> Box;  //!< (0, 0, -10) to (MapWidth, MapHeight, 100) once built

	irr::core::array<MapPiece> Pieces;  //!< the mesh in tiles when it exceeds OneDrawVertices; else empty
	irr::core::array<MapRun> PieceRuns; //!< each row's runs through the pieces, row by row
	irr::s32 PieceSide;       //!< blocks along a piece's side, 1 to 104, for the next build
	irr::u32 OneDrawVertices; //!< the most vertices drawn in one call, at most 65,536, for the next build

	//! Told of the work done and heeded to stop, by generate, its seeding, smoothing and mesh; none by default.
	GenerationWatch* Watch;

private:
	// What a step costs in a watch's units, about a nanosecond of one core
	// each, as measured on a 4096 x 4096 grid; smoothing counts its own.
	static constexpr irr::u64 ResetUnits = 5;    //!< a cell made water at -10
	static constexpr irr::u64 SeedUnits = 36;    //!< a seed: two draws and a lookup
	static constexpr irr::u64 ClassifyUnits = 6; //!< a block typed by its height
	static constexpr irr::u64 ShoreUnits = 2;    //!< a block's square searched for water
	static constexpr irr::u64 SplitUnits = 15;   //!< a block's diagonal decided
	static constexpr irr::u64 MeshUnits = 90;    //!< a block's quad built, shade and all

	//! Writes block (x, y)'s vertices at v and its indices, from vertex n, at i; draws its shade from random.
	void buildBlock(irr::s32 x, irr::s32 y, irr::video::S3DVertex* v, irr::u16* i, irr::u32 n, WorldRandom& random);
	//! buildMesh for a mesh that exceeds one draw, once every split is decided.
	void buildPieces();

	WorldRandom Own;      //!< the generator of a world that has none given
	WorldRandom* Shared;  //!< the one given, or none
};

#endif
