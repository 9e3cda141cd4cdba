#include "CObjWorldWriter.h"

#include "WorldMesh.h"
#include "WorldWriters.h"

#include <cstdio>

using namespace irr;

namespace
{

// printf of numbers into a string; %.9g gives back every float exactly.
template <typename... Args>
void appendf(std::string& out, const char* format, Args... args)
{
	char line[160];
	const int n = std::snprintf(line, sizeof line, format, args...);
	if (n > 0)
		out.append(line, static_cast<size_t>(n) < sizeof line ? n : sizeof line - 1);
}

} // end anonymous namespace

bool CObjWorldWriter::writeWorld(const WorldMesh& world, const std::string& path,
	std::vector<ExportFile>& files)
{
	std::string atlas;
	if (!world.atlasPng(atlas))
		return false;
	const std::string mtlPath = companionOf(path, ".mtl");
	const std::string pngPath = companionOf(path, "-atlas.png");

	std::string obj;
	const u32 n = world.vertexCount();
	obj.reserve(n * 120 + world.triangleCount() * 40);
	obj += "# " + world.name() + ", written by selvarinth-world: Y up, 10 units a block\n";
	obj += "mtllib " + fileNameOf(mtlPath) + "\n";
	obj += "o " + world.name() + "\n";
	obj += "usemtl atlas\n"; // before the vertices, so readers make one part of it all
	for (u32 i = 0; i < n; ++i)
	{
		const core::vector3df p = world.position(i);
		const video::SColor c = world.colour(i);
		appendf(obj, "v %.9g %.9g %.9g %.9g %.9g %.9g\n", p.X, p.Y, p.Z,
			c.getRed() / 255.0, c.getGreen() / 255.0, c.getBlue() / 255.0);
	}
	for (u32 i = 0; i < n; ++i)
	{
		const core::vector2df t = world.texCoord(i);
		appendf(obj, "vt %.9g %.9g\n", t.X, 1.f - t.Y);
	}
	for (u32 i = 0; i < n; ++i)
	{
		const core::vector3df v = world.normal(i);
		appendf(obj, "vn %.9g %.9g %.9g\n", v.X, v.Y, v.Z);
	}
	for (u32 k = 0; k < world.triangleCount(); ++k)
	{
		u32 c[3];
		world.triangle(k, c);
		// OBJ counts from 1
		appendf(obj, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", c[0] + 1, c[0] + 1, c[0] + 1,
			c[1] + 1, c[1] + 1, c[1] + 1, c[2] + 1, c[2] + 1, c[2] + 1);
	}

	// illum 0: the colour as it is, no lighting, as the viewer draws the map
	std::string mtl = "# " + world.name() + ", written by selvarinth-world\n";
	mtl += "newmtl atlas\nKa 1 1 1\nKd 1 1 1\nKs 0 0 0\nd 1\nillum 0\n";
	mtl += "map_Kd " + fileNameOf(pngPath) + "\n";

	files.push_back(ExportFile{path, std::move(obj)});
	files.push_back(ExportFile{mtlPath, std::move(mtl)});
	files.push_back(ExportFile{pngPath, std::move(atlas)});
	return true;
}
