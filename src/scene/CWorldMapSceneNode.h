// The world map: a generated grid of blocks, drawn as one textured mesh under a live sky.

#ifndef SELVARINTH_C_WORLD_MAP_SCENE_NODE_H_INCLUDED
#define SELVARINTH_C_WORLD_MAP_SCENE_NODE_H_INCLUDED

#include <irrlicht.h>

#include "scene/MapDetail.h"
#include "world/WorldMap.h"
#include "world/WorldRun.h"

#include <string>
#include <vector>

namespace irr
{
namespace scene
{
	class CRTTSkyBoxSceneNode;
} // end namespace scene
} // end namespace irr

//! The scene node that owns the world map, its mesh, the sky textures and both cameras.
class CWorldMapSceneNode : public irr::scene::ISceneNode
{
public:

	//! Builds the whole scene: atlas, map generated with parameters, sky textures, skybox, cameras, one sky capture.
	//! Without generate the map is left for takeWorld, and the node draws nothing until then.
	explicit CWorldMapSceneNode(irr::scene::ISceneManager* mgr,
		const SWorldParameters& parameters = SWorldParameters(), bool generate = true);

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

	//! The world's Box, in grid units: (0, 0, -10) to (MapWidth, MapHeight, 100).
	const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override;

	//! The block at any coordinates, wrapped and mirrored into the grid.
	MapBlock& getMapBlock(irr::s32 x, irr::s32 y);

	//! The block at float coordinates, truncated toward zero first.
	MapBlock& getMapBlock(irr::f32 x, irr::f32 y);

	//! Generates a whole world from the next seed of the counter j and builds its mesh.
	void generateMap();

	//! Takes world, generated elsewhere from the same parameters, as generateMap
	//! would have left the node: its grid, mesh and box swapped in, the counter j
	//! at its seed, the process-wide generator where world's own left off, the
	//! coarse levels to be built anew. world gets the node's old grid and mesh.
	void takeWorld(WorldMap& world);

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

	//! Builds the world's mesh from the grid, its coarse levels to be built anew when drawn.
	void buildMesh();

	//! Renders the scene into the six sky textures from pos, the skybox hidden.
	void renderToSkybox(irr::core::vector3df pos);

	// The world, the sky and the mesh's material are public so that tools
	// and tests read the generated world as it is. No pointer below holds a
	// reference.

	WorldMap World; //!< the grid and mesh, generated with the node's parameters

	irr::core::array<irr::video::ITexture*> SkyTextures; //!< the six render targets of the sky
	irr::scene::ICameraSceneNode* SkyCamera;  //!< the camera the sky is captured with
	irr::scene::ICameraSceneNode* Camera;     //!< the viewer's first-person camera
	irr::scene::CRTTSkyBoxSceneNode* SkyBox;  //!< the skybox that shows SkyTextures

	irr::video::SMaterial Material;     //!< unlit, with the atlas in layer 0

	bool Generated; //!< whether the map is generated and the node draws it

	//! Why Material has no atlas texture, for a message; empty when it has one.
	std::string AtlasRefusal;

	irr::u32 DrawnPieces;      //!< pieces the last render drew (1 for the one draw)
	irr::f32 CoarseBelowPixels;     //!< widest on screen, in pixels, a piece's blocks may look drawn from a coarse level; 0: none
	irr::u32 DrawnCoarse;      //!< of DrawnPieces, those the last render drew from a coarse level
	irr::f32 GroupBelowPixels; //!< widest on screen, in pixels, a group's blocks may look drawn as one; 0: never
	irr::u32 DrawnGroups;      //!< groups of pieces the last render drew as one (their pieces counted in DrawnCoarse)
	MapDetail Detail;          //!< the coarse levels of Pieces, built as views first need them

private:
	std::vector<unsigned char> WholeGroups; //!< per group, whether this render draws it as one

	//! The constructor's steps after the base attached the node to the root.
	void build(bool generate);
};

#endif
