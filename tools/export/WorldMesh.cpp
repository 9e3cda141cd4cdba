#include "WorldMesh.h"

#include "CWorldMapSceneNode.h"
#include "PngEncoder.h"

#include <cmath>

using namespace irr;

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

core::vector3df WorldMesh::toFileFrame(const core::vector3df& p)
{
	return core::vector3df(10.f * p.X, 10.f * p.Z, 10.f * p.Y);
}

core::vector3df WorldMesh::position(u32 i) const
{
	return toFileFrame(Node.Vertices[i].Pos);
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
	CornerGrid grid;
	grid.Columns = static_cast<u32>(Node.MapWidth) + 1;
	grid.Rows = static_cast<u32>(Node.MapHeight) + 1;
	grid.Heights.assign(grid.Columns * grid.Rows, 0.f);
	std::vector<bool> seen(grid.Heights.size(), false);
	bool first = true;
	for (u32 i = 0; i < Node.Vertices.size(); ++i)
	{
		u32 column, row;
		cornerOf(i, column, row);
		const u32 at = column + row * grid.Columns;
		if (seen[at])
			continue;
		seen[at] = true;
		const f32 z = Node.Vertices[i].Pos.Z;
		grid.Heights[at] = z;
		if (first || z < grid.Lowest)
			grid.Lowest = z;
		if (first || z > grid.Highest)
			grid.Highest = z;
		first = false;
	}
	return grid;
}

bool WorldMesh::atlasPng(std::string& bytes) const
{
	if (!Atlas)
		return false;
	const core::dimension2d<u32> size = Atlas->getDimension();
	PngImage image;
	image.Width = size.Width;
	image.Height = size.Height;
	image.Channels = 3;
	image.Samples.reserve(static_cast<size_t>(size.Width) * size.Height * 3);
	for (u32 y = 0; y < size.Height; ++y)
		for (u32 x = 0; x < size.Width; ++x)
		{
			const video::SColor c = Atlas->getPixel(x, y);
			image.Samples.push_back(static_cast<unsigned char>(c.getRed()));
			image.Samples.push_back(static_cast<unsigned char>(c.getGreen()));
			image.Samples.push_back(static_cast<unsigned char>(c.getBlue()));
		}
	image.Text.push_back({"Software", "selvarinth-world"});
	return encodePng(image, bytes).empty();
}
