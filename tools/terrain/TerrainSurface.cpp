#include "terrain/TerrainSurface.h"

#include "world/WorldMap.h"

#include <cmath>

using namespace irr;

AxisSample axisSample(u32 i, u32 n, u32 blocks)
{
	// Pixel i lies at i * blocks / (n - 1) corners from the first, exactly:
	// a whole number of blocks and a remainder over n - 1. The last pixel is
	// the far edge of the last block, not the near edge of one past it.
	AxisSample s;
	s.Steps = n - 1;
	const u64 at = static_cast<u64>(i) * blocks;
	s.Block = static_cast<u32>(at / s.Steps);
	s.Offset = at % s.Steps;
	if (s.Block >= blocks)
	{
		s.Block = blocks - 1;
		s.Offset = s.Steps;
	}
	s.Fraction = static_cast<f64>(s.Offset) / static_cast<f64>(s.Steps);
	return s;
}

namespace
{

// The atlas tile a texture coordinate lies in, as the block type it shows:
// column type % 4 and row type / 4 of a 4 x 2 grid.
s32 tileType(const core::vector2df& uv)
{
	const f32 column = std::floor(uv.X * 4.f);
	const f32 row = std::floor(uv.Y * 2.f);
	if (!(column >= 0.f && column < 4.f && row >= 0.f && row < 2.f))
		return -1;
	return static_cast<s32>(column) + 4 * static_cast<s32>(row);
}

} // end anonymous namespace

std::string TerrainSurface::read(const WorldMesh& mesh, bool seabed)
{
	Corners = seabed ? mesh.seabedCorners() : mesh.corners();
	const u32 columns = Corners.Columns - 1, rows = Corners.Rows - 1;
	Blocks.assign(static_cast<size_t>(columns) * rows, Block());
	std::vector<u8> triangles(Blocks.size(), 0);
	// Every triangle is read from the mesh as it is: its block is the one its
	// lowest corner starts, its cut the diagonal it spans, its type its tile.
	for (u32 k = 0; k < mesh.triangleCount(); ++k)
	{
		u32 v[3];
		mesh.triangle(k, v);
		u32 c[3], r[3];
		for (int m = 0; m < 3; ++m)
			mesh.cornerOf(v[m], c[m], r[m]);
		const u32 x = std::min(c[0], std::min(c[1], c[2]));
		const u32 y = std::min(r[0], std::min(r[1], r[2]));
		if (x >= columns || y >= rows)
			return "a triangle lies off the grid";
		bool has[4] = {false, false, false, false};
		for (int m = 0; m < 3; ++m)
		{
			if (c[m] > x + 1 || r[m] > y + 1)
				return "a triangle spans more than one block";
			has[(c[m] - x) + 2 * (r[m] - y)] = true;
		}
		Block& b = Blocks[x + static_cast<size_t>(y) * columns];
		b.CutFrom0To3 = has[0] && has[3];
		const int side = b.CutFrom0To3 ? (has[1] ? 0 : 1) : (has[0] ? 0 : 1);
		core::vector2df uv = mesh.texCoord(v[0]) + mesh.texCoord(v[1]) + mesh.texCoord(v[2]);
		b.Types[side] = static_cast<s8>(tileType(uv / 3.f));
		++triangles[x + static_cast<size_t>(y) * columns];
	}
	for (size_t i = 0; i < Blocks.size(); ++i)
		if (triangles[i] != 2 || Blocks[i].Types[0] < 0 || Blocks[i].Types[1] < 0)
			return "a block is not covered by two triangles with a tile each";
	return "";
}

std::string TerrainSurface::read(const WorldMap& node, bool seabed)
{
	const s64 width = node.Parameters.MapWidth, height = node.Parameters.MapHeight;
	if (width <= 0 || height <= 0 || static_cast<s64>(node.Blocks.size()) != width * height)
		return "the grid is not its width times its height of blocks";
	const u32 columns = static_cast<u32>(width), rows = static_cast<u32>(height);
	Corners = WorldMesh::CornerGrid();
	Corners.Columns = columns + 1;
	Corners.Rows = rows + 1;
	Corners.Heights.assign(static_cast<size_t>(Corners.Columns) * Corners.Rows, 0.f);
	Blocks.assign(static_cast<size_t>(columns) * rows, Block());
	// Blocks sharing a corner may differ in its last bit, so each corner
	// takes the height of the first vertex on it in block order, as the
	// mesh's corner grid does: its block is the one before it along both
	// axes, or the first column's or row's own. The lowest and highest are
	// met in that order too.
	bool first = true;
	for (u32 y = 0; y < rows; ++y)
		for (u32 x = 0; x < columns; ++x)
		{
			const s32 bx = static_cast<s32>(x), by = static_cast<s32>(y);
			const s32 diagonal = node.Blocks[x + static_cast<size_t>(y) * columns].diagonal;
			if (diagonal < 0 || diagonal > 2)
				return "a block has a split the mesh does not make";
			s32 types[2];
			node.tileTypes(bx, by, types);
			if (types[0] < 0 || types[0] > 7 || types[1] < 0 || types[1] > 7)
				return "a block's type has no tile in the atlas";
			Block& b = Blocks[x + static_cast<size_t>(y) * columns];
			b.CutFrom0To3 = diagonal == 2;
			b.Types[0] = static_cast<s8>(types[0]);
			b.Types[1] = static_cast<s8>(types[1]);
			for (u32 c = 0; c < 4; ++c)
			{
				if (!((c & 1) || x == 0) || !((c & 2) || y == 0))
					continue; // a block before this one laid it
				const f32 z = seabed ? node.cornerMean(bx, by, c) : node.drawnCornerHeight(bx, by, c);
				Corners.Heights[(x + (c & 1)) + static_cast<size_t>(y + (c >> 1)) * Corners.Columns] = z;
				if (first || z < Corners.Lowest)
					Corners.Lowest = z;
				if (first || z > Corners.Highest)
					Corners.Highest = z;
				first = false;
			}
		}
	return "";
}

u32 TerrainSurface::blockColumns() const
{
	return Corners.Columns - 1;
}

u32 TerrainSurface::blockRows() const
{
	return Corners.Rows - 1;
}

f32 TerrainSurface::lowest() const
{
	return Corners.Lowest;
}

f32 TerrainSurface::highest() const
{
	return Corners.Highest;
}

f32 TerrainSurface::corner(u32 column, u32 row) const
{
	return Corners.Heights[column + static_cast<size_t>(row) * Corners.Columns];
}

int TerrainSurface::half(const Block& block, const AxisSample& x, const AxisSample& y)
{
	// In whole numbers, so that a sample on the cut always falls on the first
	// triangle: fx = x.Offset / x.Steps, fy = y.Offset / y.Steps.
	const u64 fx = x.Offset * y.Steps, fy = y.Offset * x.Steps, one = x.Steps * y.Steps;
	if (block.CutFrom0To3)
		return fx >= fy ? 0 : 1; // corners 0-1-3, else 0-3-2
	return fx + fy <= one ? 0 : 1; // corners 0-1-2, else 1-3-2
}

f32 TerrainSurface::height(const AxisSample& x, const AxisSample& y) const
{
	const Block& b = Blocks[x.Block + static_cast<size_t>(y.Block) * blockColumns()];
	const f64 fx = x.Fraction, fy = y.Fraction;
	const f64 h0 = corner(x.Block, y.Block), h1 = corner(x.Block + 1, y.Block);
	const f64 h2 = corner(x.Block, y.Block + 1), h3 = corner(x.Block + 1, y.Block + 1);
	// Barycentric weights: a sample on a corner has weight 1 there and 0
	// elsewhere, so it is that corner's height exactly.
	f64 z;
	if (b.CutFrom0To3)
		z = half(b, x, y) == 0 ? (1.0 - fx) * h0 + (fx - fy) * h1 + fy * h3
			: (1.0 - fy) * h0 + fx * h3 + (fy - fx) * h2;
	else
		z = half(b, x, y) == 0 ? (1.0 - fx - fy) * h0 + fx * h1 + fy * h2
			: (1.0 - fy) * h1 + (fx + fy - 1.0) * h3 + (1.0 - fx) * h2;
	return static_cast<f32>(z);
}

s32 TerrainSurface::type(const AxisSample& x, const AxisSample& y) const
{
	const Block& b = Blocks[x.Block + static_cast<size_t>(y.Block) * blockColumns()];
	return b.Types[half(b, x, y)];
}
