#include "export/CStlWorldWriter.h"

#include "export/LittleEndian.h"
#include "export/WorldMesh.h"

#include <cstring>

using namespace irr;

namespace
{

// Triangles of the files' frame, counter-clockwise seen from outside, into
// STL records turned Z up; the turn is a rotation, so the winding stays.
class StlTriangles
{
public:
	explicit StlTriangles(std::string& out) : Out(out) {}

	void add(const core::vector3df& a, const core::vector3df& b, const core::vector3df& c)
	{
		const core::vector3df p[3] = {WorldMesh::zUp(a), WorldMesh::zUp(b), WorldMesh::zUp(c)};
		core::vector3df normal = (p[1] - p[0]).crossProduct(p[2] - p[0]);
		normal.normalize();
		put(normal);
		for (const core::vector3df& v : p)
			put(v);
		appendLittleEndian(Out, static_cast<u16>(0)); // no attributes
		++Count;
	}

	u32 Count = 0;

private:
	void put(const core::vector3df& v)
	{
		appendLittleEndian(Out, v.X);
		appendLittleEndian(Out, v.Y);
		appendLittleEndian(Out, v.Z);
	}

	std::string& Out;
};

} // end anonymous namespace

CStlWorldWriter::CStlWorldWriter(bool solid) : Solid(solid)
{
}

// Three faces for each step along the grid's edge: two of wall, one of base.
std::uint64_t CStlWorldWriter::fileTriangles(std::uint64_t surface, std::uint64_t across,
	std::uint64_t down, bool solid)
{
	return surface + (solid ? 3 * 2 * (across + down) : 0);
}

// The count is 32 bits; each triangle takes 50 bytes after the 84 of the header.
std::string CStlWorldWriter::stlRefusal(std::uint64_t triangles)
{
	const std::uint64_t most = 0xffffffffull;
	if (triangles <= most)
		return "";
	return "an STL file holds at most " + std::to_string(most) + " triangles, and this world's would have "
		+ std::to_string(triangles) + " (" + std::to_string(84 + 50 * triangles) + " bytes)";
}

std::string CStlWorldWriter::sizeRefusal(const WorldMesh& world) const
{
	return stlRefusal(fileTriangles(world.triangleCount(), world.blocksAcross(), world.blocksDown(), Solid));
}

// STL is read Z up, so the files' Y-up frame is turned a quarter about X:
// mesh point (x, y, z) lands at (10x, -10y, 10z). Each grid corner is
// written at one height, so the surface is one piece open only at its edge.
// As a solid, walls run down from that edge to a flat base one block (10
// units) below its lowest corner, and every face points outwards.
std::string CStlWorldWriter::writeWorld(const WorldMesh& world, const std::string& path,
	std::vector<ExportFile>& files)
{
	const std::string tooBig = sizeRefusal(world);
	if (!tooBig.empty())
		return tooBig;
	// an 80-byte header that must not begin with "solid", the mark of ASCII STL
	std::string stl = world.name() + (Solid ? ", closed solid" : ", surface")
		+ ", written by selvarinth-world: Z up, 10 units a block";
	stl.resize(80, '\0');
	stl.append(4, '\0'); // the count, once known
	StlTriangles triangles(stl);

	// every vertex at its corner's one height, so the surface is one piece
	const WorldMesh::CornerGrid grid = world.corners();
	for (u32 k = 0; k < world.triangleCount(); ++k)
	{
		u32 corners[3];
		world.triangle(k, corners);
		triangles.add(world.position(corners[0], grid), world.position(corners[1], grid),
			world.position(corners[2], grid));
	}

	if (Solid)
	{
		// Walk the grid's edge, counter-clockwise from above in mesh space and
		// so clockwise in the files' mirrored frame; each step of it becomes
		// a wall down to the base and a slice of the base around its centre,
		// so every edge is shared by two faces.
		const f32 base = grid.Lowest - 1.f;
		const u32 columns = grid.Columns, rows = grid.Rows;
		std::vector<u32> edge; // corner numbers column + row * columns
		for (u32 c = 0; c + 1 < columns; ++c)
			edge.push_back(c);
		for (u32 r = 0; r + 1 < rows; ++r)
			edge.push_back(columns - 1 + r * columns);
		for (u32 c = columns - 1; c > 0; --c)
			edge.push_back(c + (rows - 1) * columns);
		for (u32 r = rows - 1; r > 0; --r)
			edge.push_back(r * columns);

		// grid corner number corner at height z, in the files' frame
		const auto top = [&](u32 corner, f32 z) {
			return WorldMesh::toFileFrame(core::vector3df(static_cast<f32>(corner % columns) - 0.5f,
				static_cast<f32>(corner / columns) - 0.5f, z));
		};
		const core::vector3df centre =
			WorldMesh::toFileFrame(core::vector3df((columns - 2) * 0.5f, (rows - 2) * 0.5f, base));
		for (size_t e = 0; e < edge.size(); ++e)
		{
			const u32 from = edge[e], to = edge[(e + 1) % edge.size()];
			const core::vector3df p = top(from, grid.Heights[from]), q = top(to, grid.Heights[to]);
			const core::vector3df pb = top(from, base), qb = top(to, base);
			triangles.add(pb, q, qb);
			triangles.add(pb, p, q);
			triangles.add(centre, pb, qb);
		}
	}

	const u32 count = triangles.Count;
	std::memcpy(&stl[80], &count, sizeof count);
	files.push_back(ExportFile{path, std::move(stl)});
	return "";
}
