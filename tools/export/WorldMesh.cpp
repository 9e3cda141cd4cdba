#include "export/WorldMesh.h"

#include "world/WorldMap.h"
#include "files/PngEncoder.h"

#include <cmath>

using namespace irr;

// The viewer shows mesh point (x, y, z) at (10x, 10z, -10y) in the engine's
// left-handed frame. Files use a right-handed frame, Y up, so the same point
// lands at (10x, 10z, 10y): one block is 10 units, as in the viewer. That
// turn of hand mirrors the mesh, so every triangle's winding is reversed
// (triangle) and the land's top faces stay front faces, counter-clockwise
// seen from above.

WorldMesh::WorldMesh(const WorldMap& node, video::IImage* atlas, long world)
	: WorldMesh(node, atlas, "Selvarinth world " + std::to_string(world))
{
}

WorldMesh::WorldMesh(const WorldMap& node, video::IImage* atlas, const std::string& name)
	: Node(node), Mesh(node), Atlas(atlas), Name(name)
{
}

bool WorldMesh::valid() const
{
	// Block k owns indices 6k to 6k + 5, and they name its own 4 or 6
	// vertices, which follow those of the blocks before it: an index that
	// wrapped around 16 bits names some other block's vertex.
	const s64 width = Node.Parameters.MapWidth, height = Node.Parameters.MapHeight;
	if (width <= 0 || height <= 0 || static_cast<s64>(Node.Blocks.size()) != width * height
		|| static_cast<s64>(Mesh.indexCount()) != 6 * width * height)
		return false;
	u32 n = 0;
	for (u32 k = 0; k < Node.Blocks.size(); ++k)
	{
		const u32 count = Node.Blocks[k].diagonal ? 6 : 4;
		if (Mesh.vertexCount() - n < count)
			return false;
		for (u32 m = 6 * k; m < 6 * k + 6; ++m)
			if (Mesh.index(m) - n >= count)
				return false;
		// each vertex on a corner of its block, at a height of a number
		const f32 x = static_cast<f32>(k % static_cast<u32>(width));
		const f32 y = static_cast<f32>(k / static_cast<u32>(width));
		for (u32 i = n; i < n + count; ++i)
		{
			const core::vector3df& p = Mesh.vertex(i).Pos;
			if (!std::isfinite(p.Z) || (p.X != x - 0.5f && p.X != x + 0.5f)
				|| (p.Y != y - 0.5f && p.Y != y + 0.5f))
				return false;
		}
		n += count;
	}
	return n == Mesh.vertexCount();
}

std::string WorldMesh::name() const
{
	return Name;
}

u32 WorldMesh::vertexCount() const
{
	return Mesh.vertexCount();
}

u32 WorldMesh::triangleCount() const
{
	return Mesh.indexCount() / 3;
}

u32 WorldMesh::blocksAcross() const
{
	return static_cast<u32>(Node.Parameters.MapWidth);
}

u32 WorldMesh::blocksDown() const
{
	return static_cast<u32>(Node.Parameters.MapHeight);
}

core::vector3df WorldMesh::toFileFrame(const core::vector3df& meshPoint)
{
	const core::vector3df& p = meshPoint;
	return core::vector3df(10.f * p.X, 10.f * p.Z, 10.f * p.Y);
}

core::vector3df WorldMesh::position(u32 i) const
{
	return toFileFrame(Mesh.vertex(i).Pos);
}

core::vector3df WorldMesh::position(u32 i, const CornerGrid& grid) const
{
	// Blocks sharing a corner average its four heights in their own order,
	// so their copies may differ in the last bit; readers that weld equal
	// points would see seams between the blocks.
	core::vector3df p = Mesh.vertex(i).Pos;
	u32 column, row;
	cornerOf(i, column, row);
	p.Z = grid.Heights[column + row * grid.Columns];
	return toFileFrame(p);
}

core::vector3df WorldMesh::normal(u32 i) const
{
	const core::vector3df& n = Mesh.vertex(i).Normal;
	return core::vector3df(n.X, n.Z, n.Y);
}

core::vector2df WorldMesh::texCoord(u32 i) const
{
	return Mesh.vertex(i).TCoords;
}

video::SColor WorldMesh::colour(u32 i) const
{
	video::SColor c = Mesh.vertex(i).Color;
	c.setAlpha(255);
	return c;
}

void WorldMesh::triangle(u32 k, u32 corners[3]) const
{
	corners[0] = Mesh.index(3 * k);
	corners[1] = Mesh.index(3 * k + 2);
	corners[2] = Mesh.index(3 * k + 1);
}

core::vector3df WorldMesh::zUp(const core::vector3df& p)
{
	// a quarter turn about X, not a mirror: windings stay as they are
	return core::vector3df(p.X, -p.Z, p.Y);
}

void WorldMesh::cornerOf(u32 i, u32& column, u32& row) const
{
	const core::vector3df& p = Mesh.vertex(i).Pos;
	column = static_cast<u32>(p.X + 0.5f);
	row = static_cast<u32>(p.Y + 0.5f);
}

WorldMesh::CornerGrid WorldMesh::corners() const
{
	return cornerHeights(false);
}

WorldMesh::CornerGrid WorldMesh::seabedCorners() const
{
	return cornerHeights(true);
}

WorldMesh::CornerGrid WorldMesh::cornerHeights(bool seabed) const
{
	// one value per corner closes the seams of the blocks' own copies of it
	CornerGrid grid;
	grid.Columns = static_cast<u32>(Node.Parameters.MapWidth) + 1;
	grid.Rows = static_cast<u32>(Node.Parameters.MapHeight) + 1;
	grid.Heights.assign(grid.Columns * grid.Rows, 0.f);
	std::vector<bool> seen(grid.Heights.size(), false);
	// Under the sea the vertex lies at 0; its block gives the height the mesh
	// laid there. Block k owns indices 6k to 6k + 5.
	std::vector<u32> blockOf;
	if (seabed)
	{
		blockOf.assign(Mesh.vertexCount(), 0);
		for (u32 k = 0; k < Mesh.indexCount(); ++k)
			blockOf[Mesh.index(k)] = k / 6;
	}
	bool first = true;
	for (u32 i = 0; i < Mesh.vertexCount(); ++i)
	{
		u32 column, row;
		cornerOf(i, column, row);
		const u32 at = column + row * grid.Columns;
		if (seen[at])
			continue;
		seen[at] = true;
		f32 z = Mesh.vertex(i).Pos.Z;
		if (seabed)
		{
			const s32 x = static_cast<s32>(blockOf[i] % static_cast<u32>(Node.Parameters.MapWidth));
			const s32 y = static_cast<s32>(blockOf[i] / static_cast<u32>(Node.Parameters.MapWidth));
			const u32 corner = (static_cast<s32>(column) > x ? 1u : 0u)
				+ (static_cast<s32>(row) > y ? 2u : 0u);
			z = Node.cornerMean(x, y, corner);
		}
		grid.Heights[at] = z;
		if (first || z < grid.Lowest)
			grid.Lowest = z;
		if (first || z > grid.Highest)
			grid.Highest = z;
		first = false;
	}
	return grid;
}

std::string WorldMesh::atlasPng(std::string& bytes) const
{
	// opaque, as the viewer draws it
	if (!Atlas)
		return "no atlas was read for a format that carries it";
	PngImage image = pictureImage(*Atlas);
	image.Compression = 1;
	image.Text.push_back({"Software", "selvarinth-world"});
	return encodePng(image, bytes).empty() ? "" : "the atlas does not encode as PNG";
}
