#include "CStlWorldWriter.h"

#include "CWorldMapSceneNode.h"
#include "LittleEndian.h"
#include "WorldMesh.h"

#include <cstring>

using namespace irr;

namespace
{

// Triangles in mesh space, counter-clockwise seen from outside, into STL
// records. Mesh space to STL is a mirror, so each is written in reverse.
class StlTriangles
{
public:
	explicit StlTriangles(std::string& out) : Out(out) {}

	void add(const core::vector3df& a, const core::vector3df& b, const core::vector3df& c)
	{
		const core::vector3df p[3] = {stl(a), stl(c), stl(b)};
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
	static core::vector3df stl(const core::vector3df& meshPoint)
	{
		return WorldMesh::zUp(WorldMesh::toFileFrame(meshPoint));
	}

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

bool CStlWorldWriter::writeWorld(const WorldMesh& world, const std::string& path,
	std::vector<ExportFile>& files)
{
	// an 80-byte header that must not begin with "solid", the mark of ASCII STL
	std::string stl = world.name() + (Solid ? ", closed solid" : ", surface")
		+ ", written by selvarinth-world: Z up, 10 units a block";
	stl.resize(80, '\0');
	stl.append(4, '\0'); // the count, once known
	StlTriangles triangles(stl);

	const CWorldMapSceneNode& node = world.Node;
	const WorldMesh::CornerGrid grid = world.corners();
	// a mesh vertex at its corner's one height: the blocks' copies of a corner
	// differ in their last bits, and readers that weld equal points would
	// see seams between the blocks
	const auto at = [&](u32 i) {
		core::vector3df p = node.Vertices[i].Pos;
		u32 column, row;
		world.cornerOf(i, column, row);
		p.Z = grid.Heights[column + row * grid.Columns];
		return p;
	};
	for (u32 k = 0; k < world.triangleCount(); ++k)
		triangles.add(at(node.Indices[3 * k]), at(node.Indices[3 * k + 1]),
			at(node.Indices[3 * k + 2]));

	if (Solid)
	{
		// Walk the grid's edge counter-clockwise from above; each step of it
		// becomes a wall down to the base and a slice of the base around its
		// centre, so every edge is shared by two faces.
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

		const auto top = [&](u32 corner) {
			return core::vector3df(static_cast<f32>(corner % columns) - 0.5f,
				static_cast<f32>(corner / columns) - 0.5f, grid.Heights[corner]);
		};
		const core::vector3df centre((columns - 2) * 0.5f, (rows - 2) * 0.5f, base);
		for (size_t e = 0; e < edge.size(); ++e)
		{
			const core::vector3df p = top(edge[e]), q = top(edge[(e + 1) % edge.size()]);
			const core::vector3df pb(p.X, p.Y, base), qb(q.X, q.Y, base);
			triangles.add(pb, qb, q);
			triangles.add(pb, q, p);
			triangles.add(centre, qb, pb);
		}
	}

	const u32 count = triangles.Count;
	std::memcpy(&stl[80], &count, sizeof count);
	files.push_back(ExportFile{path, std::move(stl)});
	return true;
}
