// WorldMesh: the map node's own mesh as every export format sees it.

#ifndef SELVARINTH_WORLD_MESH_H_INCLUDED
#define SELVARINTH_WORLD_MESH_H_INCLUDED

#include <irrlicht.h>

#include "world/MapPieces.h"

#include <string>
#include <vector>

class WorldMap;

//! The node's vertices and triangles in the files' frame: right-handed, Y up, 10 units a block.
class WorldMesh
{
public:
	//! Heights at the corners of the grid, one per mesh corner, in mesh units.
	struct CornerGrid
	{
		irr::u32 Columns = 0; //!< MapWidth + 1
		irr::u32 Rows = 0;    //!< MapHeight + 1
		std::vector<irr::f32> Heights; //!< row by row, row 0 first
		irr::f32 Lowest = 0.f;
		irr::f32 Highest = 0.f;
	};

	//! atlas may be null for the formats that carry no texture; named after world.
	WorldMesh(const WorldMap& node, irr::video::IImage* atlas, long world);
	//! The same with a name of its own, for a world given by its seed.
	WorldMesh(const WorldMap& node, irr::video::IImage* atlas, const std::string& name);

	//! False when a block's indices leave its own vertices or a vertex is off its block's corners.
	bool valid() const;

	//! "Selvarinth world K", or the name given.
	std::string name() const;

	//! The number of vertices, as the node has them.
	irr::u32 vertexCount() const;
	//! The number of triangles, two a block.
	irr::u32 triangleCount() const;
	//! The grid's columns of blocks.
	irr::u32 blocksAcross() const;
	//! The grid's rows of blocks.
	irr::u32 blocksDown() const;

	//! Vertex i in the files' frame: mesh (x, y, z) -> (10x, 10z, 10y).
	irr::core::vector3df position(irr::u32 i) const;
	//! Vertex i in the files' frame at its grid corner's one height from grid.
	irr::core::vector3df position(irr::u32 i, const CornerGrid& grid) const;
	//! The vertex normal turned the same way.
	irr::core::vector3df normal(irr::u32 i) const;
	//! The engine's texture coordinates: u across, v down from the image's top row.
	irr::core::vector2df texCoord(irr::u32 i) const;
	//! The vertex's shade, opaque: the viewer draws the mesh without blending.
	irr::video::SColor colour(irr::u32 i) const;
	//! The vertices of triangle k, counter-clockwise seen from above in the files' frame.
	void triangle(irr::u32 k, irr::u32 corners[3]) const;

	//! A point of the files' frame turned to Z up: (X, Y, Z) -> (X, -Z, Y), a rotation.
	static irr::core::vector3df zUp(const irr::core::vector3df& p);

	//! Mesh point (x, y, z) in the files' frame.
	static irr::core::vector3df toFileFrame(const irr::core::vector3df& meshPoint);

	//! The height of every grid corner, taken from the first vertex that lies on it.
	CornerGrid corners() const;

	//! The same corners before the mesh lays negative heights at 0: the ground under the sea.
	CornerGrid seabedCorners() const;

	//! Grid corner of vertex i: column and row of (x + 0.5, y + 0.5).
	void cornerOf(irr::u32 i, irr::u32& column, irr::u32& row) const;

	//! The atlas as an 8-bit RGB PNG into bytes; the reason it cannot be, or "".
	std::string atlasPng(std::string& bytes) const;

private:
	//! corners() or, for seabed, seabedCorners().
	CornerGrid cornerHeights(bool seabed) const;

	const WorldMap& Node;
	MapMeshView Mesh;
	irr::video::IImage* Atlas;
	std::string Name;
};

#endif
