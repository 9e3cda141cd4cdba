// The world map: a grid of blocks generated from seeded heights, drawn as one
// textured triangle mesh, with a sky of six live render-target captures.

#ifndef SELVARINTH_C_WORLD_MAP_SCENE_NODE_H_INCLUDED
#define SELVARINTH_C_WORLD_MAP_SCENE_NODE_H_INCLUDED

#include <irrlicht.h>

#include <cmath>
#include <string>

namespace irr
{
namespace scene
{
	class CRTTSkyBoxSceneNode;
} // end namespace scene
} // end namespace irr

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

//! Process-wide generation counter: each generateMap adds 7 and seeds rand with it.
/** The seed is the counter's 32 bits taken unsigned, as srand takes them; the
step wraps modulo 2^32 (after seed 4294967295 comes 6), never overflowing. */
extern irr::s32 j;

//! Makes the next generation seed rand with seed, any value srand takes.
inline void startAtSeed(irr::u32 seed)
{
	j = static_cast<irr::s32>(seed - 7u); // generateMap adds the 7 back
}

//! Makes the next generation the k-th of a run (k from 1 to INT_MAX / 7).
/** A world depends on its seed alone: generation resets every height and
type, and the only splits that would read a diagonal left from the world
before, in the mirrored first row and column, can never be taken. So the k-th
world of a run is the one a node generates first from seed 7k. */
inline void startAtWorld(irr::s32 k)
{
	startAtSeed(7u * static_cast<irr::u32>(k));
}

//! Resolves a grid coordinate: |v| modulo size, the remainder taken first, so
//! coordinates past the far edge wrap around and negative ones mirror.
inline irr::s32 wrapMapCoordinate(irr::s32 v, irr::s32 size)
{
	if (static_cast<irr::u32>(v) < static_cast<irr::u32>(size))
		return v; // the common case, inside the grid
	const irr::s32 r = v % size;
	return r < 0 ? -r : r;
}

//! Truncates a float coordinate toward zero for the grid lookup. NaN, the
//! infinities and values outside the s32 range cannot be converted directly;
//! finite ones keep their exact remainder modulo size, the others go to 0.
inline irr::s32 truncateMapCoordinate(irr::f32 v, irr::s32 size)
{
	if (v > -2147483648.f && v < 2147483648.f)
		return static_cast<irr::s32>(v);
	if (!std::isfinite(v))
		return 0;
	return static_cast<irr::s32>(std::fmod(v, static_cast<irr::f32>(size)));
}

//! The scene node that owns the world map, its mesh, the sky textures and both cameras.
/** Registers in the automatic pass once the map is generated and draws the
whole map with one indexed triangle list. The grid and mesh members are public
so that tools and tests can read the generated world as it is. */
class CWorldMapSceneNode : public irr::scene::ISceneNode
{
public:

	//! Builds the whole scene: atlas, map, sky textures, skybox, cameras, one sky capture.
	CWorldMapSceneNode(irr::scene::ISceneManager* mgr);

	~CWorldMapSceneNode() override;

	//! Not copyable: the node owns its place in the scene and points to its sky and cameras.
	CWorldMapSceneNode(const CWorldMapSceneNode&) = delete;
	CWorldMapSceneNode& operator=(const CWorldMapSceneNode&) = delete;

	void OnRegisterSceneNode() override;

	void render() override;

	const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override;

	//! The block at any coordinates, wrapped and mirrored into the grid.
	MapBlock& getMapBlock(irr::s32 x, irr::s32 y);

	//! The block at float coordinates, truncated toward zero first.
	MapBlock& getMapBlock(irr::f32 x, irr::f32 y);

	//! Generates a whole world from the next seed and builds its mesh.
	void generateMap();

	//! One in-place pass of the box filter over all heights.
	void smooth();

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

	//! Builds Vertices, Indices, every block's diagonal and Box from the grid.
	void buildMesh();

	//! Renders the scene into the six sky textures from pos, the skybox hidden.
	void renderToSkybox(irr::core::vector3df pos);

	// the grid and its generation parameters
	irr::core::array<MapBlock> Blocks;
	irr::s32 MapWidth;
	irr::s32 MapHeight;
	irr::s32 SeedCount;
	irr::s32 SmoothPasses;
	irr::s32 SmoothRadius;
	irr::s32 ShoreRadius;

	// the sky and the cameras; none of these pointers holds a reference
	irr::core::array<irr::video::ITexture*> SkyTextures;
	irr::scene::ICameraSceneNode* SkyCamera;
	irr::scene::ICameraSceneNode* Camera;
	irr::scene::CRTTSkyBoxSceneNode* SkyBox;

	// the map mesh, in grid units
	irr::core::array<irr::video::S3DVertex> Vertices;
	irr::core::array<irr::u16> Indices;
	irr::core::aabbox3d<irr::f32> Box;
	irr::video::SMaterial Material;

	bool Generated;

	//! Why Material has no atlas texture, for a message; empty when it has one.
	std::string AtlasRefusal;

private:
	//! The constructor's steps after the base attached the node to the root.
	void build();
};

#endif
