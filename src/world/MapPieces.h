// The map mesh in pieces, for worlds whose mesh does not fit one draw's 16-bit
// indices, and one view of the mesh however the node keeps it.

#ifndef SELVARINTH_MAP_PIECES_H_INCLUDED
#define SELVARINTH_MAP_PIECES_H_INCLUDED

#include <irrlicht.h>

class WorldMap;

//! One square tile of blocks, drawn on its own: at most 65,536 vertices.
struct MapPiece
{
	irr::core::array<irr::video::S3DVertex> Vertices; //!< its blocks' vertices, in block order
	irr::core::array<irr::u16> Indices;  //!< two triangles a block, numbered within the piece
	irr::core::aabbox3d<irr::f32> Box;   //!< around its vertices, in grid units
	irr::s32 X = 0, Y = 0;               //!< its first block's column and row
	irr::s32 Width = 0, Height = 0;      //!< its blocks across and down
};

//! How a grid of blocks is cut into square tiles of pieces, row by row of tiles.
struct MapTiling
{
	//! Tiles of tileWidth x tileHeight blocks over a grid of width x height.
	MapTiling(irr::u32 tileWidth, irr::u32 tileHeight, irr::u32 width, irr::u32 height);
	//! The piece that holds block (x, y).
	irr::u32 pieceOf(irr::u32 x, irr::u32 y) const { return x / TileWidth + y / TileHeight * Across; }

	irr::u32 TileWidth, TileHeight; //!< blocks across and down a whole tile
	irr::u32 Across, Down;          //!< tiles across and down the grid
};

//! The active camera's view in a node's own space, to leave out the pieces it cannot see.
class MapPieceCulling
{
public:
	//! The view of camera (none: every piece is seen) through the node's transformation.
	MapPieceCulling(const irr::scene::ICameraSceneNode* camera, const irr::core::matrix4& transformation);
	//! Whether a box, in the node's space, lies wholly outside the view.
	bool outside(const irr::core::aabbox3d<irr::f32>& box) const;

private:
	irr::core::plane3df Planes[irr::scene::SViewFrustum::VF_PLANE_COUNT];
	irr::u32 PlaneCount;
};

//! The blocks of one row that lie in one piece: their vertices follow each other in both numberings.
struct MapRun
{
	irr::u32 First; //!< its first vertex in the whole mesh, numbered in block order
	irr::u32 Piece; //!< the piece that holds it
	irr::u32 Local; //!< its first vertex within the piece
};

//! A world's mesh as one list, one draw or in pieces: vertices numbered in block order.
class MapMeshView
{
public:
	//! Reads world's arrays; valid as long as its mesh is not rebuilt.
	explicit MapMeshView(const WorldMap& world);

	//! Every vertex of the mesh.
	irr::u32 vertexCount() const;
	//! Six indices a block, in block order.
	irr::u32 indexCount() const;
	//! Vertex i of the whole mesh.
	const irr::video::S3DVertex& vertex(irr::u32 i) const;
	//! Index m, a vertex of the whole mesh; past vertexCount when the piece's own index is.
	irr::u32 index(irr::u32 m) const;

private:
	const WorldMap& Node;
	irr::u32 Vertices;
	irr::u32 Indices;
};

#endif
