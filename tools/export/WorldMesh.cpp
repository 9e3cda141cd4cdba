#include "WorldMesh.h"

#include "CWorldMapSceneNode.h"
#include "PngEncoder.h"

#include <cmath>

using namespace irr;

// The viewer shows mesh point (x, y, z) at (10x, 10z, -10y) in the engine's
// left-handed frame. Files use a right-handed frame, Y up, so the same point
// lands at (10x, 10z, 10y): one block is 10 units, as in the viewer. That
// turn of hand mirrors the mesh, so every triangle's winding is reversed
// (triangle) and the land's top faces stay front faces, counter-clockwise
// seen from above.

WorldMesh::WorldMesh(const CWorldMapSceneNode& node, video::IImage* atlas, long world)
	: WorldMesh(node, atlas, "Selvarinth world " + std::to_string(world))
{
}

WorldMesh::WorldMesh(const CWorldMapSceneNode& node, video::IImage* atlas, const std::string& name)
	: Node(node), Atlas(atlas), Name(name)
{
}

bool WorldMesh::valid() const
{
	if (Node.MapWidth <= 0 || Node.MapHeight <= 0 || Node.Indices.size() % 3 != 0)
		return false;
	for (u32 k = 0; k < Node.Indices.size(); ++k)
		if (Node.Indices[k] >= Node.Vertices.size())
			return false;
	// every vertex sits on a corner of the grid: x and y are whole numbers less a half
	for (u32 i = 0; i < Node.Vertices.size(); ++i)
	{
		const core::vector3df& p = Node.Vertices[i].Pos;
		if (!std::isfinite(p.Z) || p.X + 0.5f != std::floor(p.X + 0.5f)
			|| p.Y + 0.5f != std::floor(p.Y + 0.5f) || p.X < -0.5f || p.Y < -0.5f
			|| p.X > Node.MapWidth - 0.5f || p.Y > Node.MapHeight - 0.5f)
			return false;
	}
	return true;
}

std::string WorldMesh::name() const
{
	return Name;
}

u32 WorldMesh::vertexCount() const
{
	return Node.Vertices.size();
}

u32 WorldMesh::triangleCount() const
{
	return Node.Indices.size() / 3;
}

core::vector3df WorldMesh::toFileFrame(const core::vector3df& meshPoint)
{
	const core::vector3df& p = meshPoint;
	return core::vector3df(10.f * p.X, 10.f * p.Z, 10.f * p.Y);
}

core::vector3df WorldMesh::position(u32 i) const
{
	return toFileFrame(Node.Vertices[i].Pos);
}

core::vector3df WorldMesh::position(u32 i, const CornerGrid& grid) const
{
	// Blocks sharing a corner average its four heights in their own order,
	// so their copies may differ in the last bit; readers that weld equal
	// points would see seams between the blocks.
	core::vector3df p = Node.Vertices[i].Pos;
	u32 column, row;
	cornerOf(i, column, row);
	p.Z = grid.Heights[column + row * grid.Columns];
	return toFileFrame(p);
}

core::vector3df WorldMesh::normal(u32 i) const
{
	const core::vector3df& n = Node.Vertices[i].Normal;
	return core::vector3df(n.X, n.Z, n.Y);
}

core::vector2df WorldMesh::texCoord(u32 i) const
{
	return Node.Vertices[i].TCoords;
}

video::SColor WorldMesh::colour(u32 i) const
{
	video::SColor c = Node.Vertices[i].Color;
	c.setAlpha(255);
	return c;
}

void WorldMesh::triangle(u32 k, u32 corners[3]) const
{
	corners[0] = Node.Indices[3 * k];
	corners[1] = Node.Indices[3 * k + 2];
	corners[2] = Node.Indices[3 * k + 1];
}

core::vector3df WorldMesh::zUp(const core::vector3df& p)
{
	// a quarter turn about X, not a mirror: windings stay as they are
	return core::vector3df(p.X, -p.Z, p.Y);
}

void WorldMesh::cornerOf(u32 i, u32& column, u32& row) const
{
	const core::vector3df& p = Node.Vertices[i].Pos;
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
	grid.Columns = static_cast<u32>(Node.MapWidth) + 1;
	grid.Rows = static_cast<u32>(Node.MapHeight) + 1;
	grid.Heights.assign(grid.Columns * grid.Rows, 0.f);
	std::vector<bool> seen(grid.Heights.size(), false);
	// Under the sea the vertex lies at 0; its block gives the height the mesh
	// laid there. Block k owns indices 6k to 6k + 5.
	std::vector<u32> blockOf;
	if (seabed)
	{
		blockOf.assign(Node.Vertices.size(), 0);
		for (u32 k = 0; k < Node.Indices.size(); ++k)
			blockOf[Node.Indices[k]] = k / 6;
	}
	bool first = true;
	for (u32 i = 0; i < Node.Vertices.size(); ++i)
	{
		u32 column, row;
		cornerOf(i, column, row);
		const u32 at = column + row * grid.Columns;
		if (seen[at])
			continue;
		seen[at] = true;
		f32 z = Node.Vertices[i].Pos.Z;
		if (seabed)
		{
			const s32 x = static_cast<s32>(blockOf[i] % static_cast<u32>(Node.MapWidth));
			const s32 y = static_cast<s32>(blockOf[i] / static_cast<u32>(Node.MapWidth));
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
