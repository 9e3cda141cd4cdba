// TerrainSurface: the surface the map mesh draws, sampled at any resolution.

#ifndef SELVARINTH_TERRAIN_SURFACE_H_INCLUDED
#define SELVARINTH_TERRAIN_SURFACE_H_INCLUDED

#include "export/WorldMesh.h"

#include <irrTypes.h>

#include <string>
#include <vector>

//! Where pixel i of n falls on an axis of B blocks: block Block, at Offset / Steps across it.
struct AxisSample
{
	irr::u32 Block = 0;
	irr::u64 Offset = 0; //!< from 0 (the block's first corner) to Steps (its second)
	irr::u64 Steps = 1;  //!< n - 1
	irr::f64 Fraction = 0.0; //!< Offset / Steps
};

//! Pixel i of n on an axis of blocks blocks: centres from the first corner to the last, edge to edge.
AxisSample axisSample(irr::u32 i, irr::u32 n, irr::u32 blocks);

//! The mesh's corner heights and triangles, read once, to sample heights and block types.
class WorldMap;

class TerrainSurface
{
public:
	//! Reads the drawn surface, or with seabed the ground under the sea too; "" when every block has two triangles that cover it, else what is wrong.
	std::string read(const WorldMesh& mesh, bool seabed);

	//! The same surface from the node's grid and splits alone, with no mesh built; "" or what is wrong.
	std::string read(const WorldMap& world, bool seabed);

	//! Columns and rows of blocks.
	irr::u32 blockColumns() const;
	irr::u32 blockRows() const;

	//! The lowest and highest corner, in mesh units: no sample lies outside them.
	irr::f32 lowest() const;
	irr::f32 highest() const;

	//! The height at a sample, in mesh units, on the triangle it falls in.
	irr::f32 height(const AxisSample& x, const AxisSample& y) const;

	//! The block type of that triangle, as its tile in the atlas says.
	irr::s32 type(const AxisSample& x, const AxisSample& y) const;

private:
	struct Block
	{
		bool CutFrom0To3 = false; //!< else cut from corner 1 to corner 2
		irr::s8 Types[2] = {-1, -1}; //!< the triangle holding corner 0 (cut 1-2) or 1 (cut 0-3), then the other
	};

	//! Which of the block's two triangles holds the sample: 0 or 1.
	static int half(const Block& block, const AxisSample& x, const AxisSample& y);
	irr::f32 corner(irr::u32 column, irr::u32 row) const;

	WorldMesh::CornerGrid Corners;
	std::vector<Block> Blocks;
};

#endif
