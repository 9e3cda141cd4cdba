// The world map: a generated grid of blocks, drawn as one textured mesh under a live sky.

#ifndef SELVARINTH_C_WORLD_MAP_SCENE_NODE_H_INCLUDED
#define SELVARINTH_C_WORLD_MAP_SCENE_NODE_H_INCLUDED

#include <irrlicht.h>

#include "MapDetail.h"
#include "MapPieces.h"

#include <cmath>
#include <string>

namespace irr
{
namespace scene
{
	class CRTTSkyBoxSceneNode;
} // end namespace scene
} // end namespace irr

class WorldRandom;

//! Block type codes; the code also picks the block's tile in the atlas.
enum E_MAP_BLOCK_TYPE
{
	EMBT_WATER = 0,
	EMBT_SHORE = 1,
	EMBT_PLAIN = 2,
	EMBT_REGION3 = 3,
	EMBT_REGION4 = 4,
	EMBT_HILLS = 5,
	EMBT_MOUNTAIN = 6,
	EMBT_ICE = 7
};

//! One cell of the map grid.
struct MapBlock
{
	irr::f32 height;   //!< below 0 is under water
	irr::s32 type;     //!< an E_MAP_BLOCK_TYPE code
	irr::s32 diagonal; //!< 0 plain quad, 1 split from corner 1 to 2, 2 split from corner 0 to 3
};

//! What a world is generated with besides its seed; the defaults give the worlds of every earlier release.
struct SWorldParameters
{
	irr::s32 MapWidth = 100;    //!< columns of the grid
	irr::s32 MapHeight = 100;   //!< rows of the grid
	irr::s32 SeedCount = 130;   //!< height seeds of the first seeding; the second has a tenth
	irr::s32 SmoothPasses = 4;  //!< smoothing passes between the two seedings
	irr::s32 SmoothRadius = 4;  //!< half-width of the smoothing box
	irr::s32 ShoreRadius = 1;   //!< half-width of the square in which water makes plain land shore
	bool ScanOrderSmoothing = false; //!< smooth on one core in scan order, the reference the wavefront equals
	irr::u32 Threads = 0;       //!< cores the steps share, 0 for defaultWorkers(); 1 with scan order is the sequential reference
	bool Mesh = true;           //!< build the vertex arrays; without them every block's split is still decided
};

//! Process-wide generation counter: each generateMap adds 7 and seeds the world generator (WorldRandom.h) with it.
extern irr::s32 j;

//! Makes the next generation seed the world generator with seed, any value of 0 to 2^32 - 1.
void startAtSeed(irr::u32 seed);

//! Makes the next generation the k-th of a run (k from 1 to INT_MAX / 7).
void startAtWorld(irr::s32 k);

//! Resolves a grid coordinate: past the far edge it wraps around, below zero it mirrors.
inline irr::s32 wrapMapCoordinate(irr::s32 v, irr::s32 size)
{
	if (static_cast<irr::u32>(v) < static_cast<irr::u32>(size))
		return v; // the common case, inside the grid
	const irr::s32 r = v % size; // the remainder first, then its absolute value
	return r < 0 ? -r : r;
}

//! Truncates a float coordinate toward zero for the grid lookup, whatever its value.
inline irr::s32 truncateMapCoordinate(irr::f32 v, irr::s32 size)
{
	if (v > -2147483648.f && v < 2147483648.f)
		return static_cast<irr::s32>(v);
	// beyond the s32 range a finite value keeps its exact remainder; NaN and
	// the infinities have none, and any block will do
	if (!std::isfinite(v))
		return 0;
	return static_cast<irr::s32>(std::fmod(v, static_cast<irr::f32>(size)));
}

//! The scene node that owns the world map, its mesh, the sky textures and both cameras.
class CWorldMapSceneNode : public irr::scene::ISceneNode
{
public:

	//! Builds the whole scene: atlas, map generated with parameters, sky textures, skybox, cameras, one sky capture.
	explicit CWorldMapSceneNode(irr::scene::ISceneManager* mgr,
		const SWorldParameters& parameters = SWorldParameters());

	//! Releases nothing: the textures are the driver's, the cameras and the skybox the scene's.
	~CWorldMapSceneNode() override;

	//! Not copyable: the node owns its place in the scene and points to its sky and cameras.
	CWorldMapSceneNode(const CWorldMapSceneNode&) = delete;
	//! Not assignable, for the same reason.
	CWorldMapSceneNode& operator=(const CWorldMapSceneNode&) = delete;

	//! Registers the node in the automatic pass once the map is generated.
	void OnRegisterSceneNode() override;

	//! Draws the whole map with one indexed triangle list, or the pieces in the active camera's view, far ones coarse.
	void render() override;

	//! Box, in grid units: (0, 0, -10) to (MapWidth, MapHeight, 100).
	const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override;

	//! The block at any coordinates, wrapped and mirrored into the grid.
	MapBlock& getMapBlock(irr::s32 x, irr::s32 y);

	//! The block at float coordinates, truncated toward zero first.
	MapBlock& getMapBlock(irr::f32 x, irr::f32 y);

	//! Generates a whole world from the next seed and builds its mesh.
	void generateMap();

	//! Raises count cells by 500, each at worldRand() % span + margin, the column drawn first.
	void addSeeds(irr::s32 count, irr::s32 spanX, irr::s32 marginX, irr::s32 spanY, irr::s32 marginY);

	//! passes in-place passes of the box filter over all heights, one after the other.
	void smooth(irr::s32 passes = 1);

	//! Lays one band of EMBT_REGION4 (type 4) or EMBT_REGION3 (any other) over the plains.
	void addRegion(irr::s32 type);

	//! Types every block by its height; appends the ice blocks, in scan order, to ice.
	void classifyBlocks(irr::core::array<irr::core::vector2df>& ice);

	//! Turns plain blocks with water in the square of ShoreRadius around them into shore.
	void addShore();

	//! Carves a river from start down to water, always to the lowest lower neighbour.
	void addRiver(irr::core::vector2df start);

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

	//! Renders the scene into the six sky textures from pos, the skybox hidden.
	void renderToSkybox(irr::core::vector3df pos);

	// The grid, its generation parameters, the sky and the mesh are public so
	// that tools and tests read the generated world as it is. No pointer
	// below holds a reference.

	irr::core::array<MapBlock> Blocks; //!< MapWidth x MapHeight blocks, row by row
	irr::s32 MapWidth;     //!< columns of the grid
	irr::s32 MapHeight;    //!< rows of the grid
	irr::s32 SeedCount;    //!< height seeds of the first seeding; the second has a tenth
	irr::s32 SmoothPasses; //!< smoothing passes between the two seedings
	irr::s32 SmoothRadius; //!< half-width of the smoothing box
	irr::s32 ShoreRadius;  //!< half-width of the square in which water makes plain land shore
	bool ScanOrderSmoothing; //!< smooth() in scan order on one core instead of on the wavefront
	irr::u32 Threads;        //!< cores the steps share, 0 for defaultWorkers()
	bool Mesh;               //!< whether generation builds Vertices and Indices, or decides the splits only

	irr::core::array<irr::video::ITexture*> SkyTextures; //!< the six render targets of the sky
	irr::scene::ICameraSceneNode* SkyCamera;  //!< the camera the sky is captured with
	irr::scene::ICameraSceneNode* Camera;     //!< the viewer's first-person camera
	irr::scene::CRTTSkyBoxSceneNode* SkyBox;  //!< the skybox that shows SkyTextures

	irr::core::array<irr::video::S3DVertex> Vertices; //!< the map mesh's vertices, in grid units
	irr::core::array<irr::u16> Indices; //!< two triangles a block, in block order
	irr::core::aabbox3d<irr::f32> Box;  //!< what getBoundingBox returns
	irr::video::SMaterial Material;     //!< unlit, with the atlas in layer 0

	bool Generated; //!< whether the map is generated and the node draws it

	//! Why Material has no atlas texture, for a message; empty when it has one.
	std::string AtlasRefusal;

	irr::core::array<MapPiece> Pieces; //!< the mesh in tiles when it exceeds OneDrawVertices; else empty
	irr::core::array<MapRun> PieceRuns; //!< each row's runs through the pieces, row by row
	irr::s32 PieceSide;        //!< blocks along a piece's side, 1 to 104, for the next build
	irr::u32 OneDrawVertices;  //!< the most vertices drawn in one call, at most 65,536, for the next build
	irr::u32 DrawnPieces;      //!< pieces the last render drew (1 for the one draw)
	irr::f32 DetailPixels;     //!< widest on screen, in pixels, a piece's blocks may look drawn from a coarse level; 0: none
	irr::u32 DrawnCoarse;      //!< of DrawnPieces, those the last render drew from a coarse level
	MapDetail Detail;          //!< the coarse levels of Pieces, built as views first need them

private:
	//! Writes block (x, y)'s vertices at v and its indices, from vertex n, at i; draws its shade from random.
	void buildBlock(irr::s32 x, irr::s32 y, irr::video::S3DVertex* v, irr::u16* i, irr::u32 n, WorldRandom& random);
	//! buildMesh for a mesh that exceeds one draw, once every split is decided.
	void buildPieces();

	//! The constructor's steps after the base attached the node to the root.
	void build();
};

#endif
