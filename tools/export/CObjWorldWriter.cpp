#include "export/CObjWorldWriter.h"

#include "platform/Printable.h"
#include "export/WorldMesh.h"
#include "export/WorldWriters.h"

#include <charconv>
#include <initializer_list>

using namespace irr;

namespace
{

// Numbers after a key, each the shortest text that reads back as the same float.
void appendLine(std::string& out, const char* key, std::initializer_list<f32> values)
{
	out += key;
	for (f32 v : values)
	{
		char text[32];
		text[0] = ' ';
		const std::to_chars_result r = std::to_chars(text + 1, text + sizeof text, v);
		out.append(text, r.ptr);
	}
	out += '\n';
}

// One face corner: vertex, texture coordinate and normal share its number, from 1.
void appendCorner(std::string& out, u32 index)
{
	char text[16];
	const std::to_chars_result r = std::to_chars(text, text + sizeof text, index + 1);
	out += ' ';
	for (int i = 0; i < 3; ++i)
	{
		if (i)
			out += '/';
		out.append(text, r.ptr);
	}
}

// Why name cannot be the rest of an OBJ or MTL statement ("mtllib NAME",
// "map_Kd NAME"), or "". Readers (assimp, Blender) take the whole rest of the
// line as the name, so spaces inside it are fine.
std::string statementRefusal(const std::string& name)
{
	if (printable(name) != name)
		return "it holds a control character, such as a newline, or a byte that is not UTF-8";
	if (name[0] == ' ')
		return "readers drop the space it begins with";
	if (name[0] == '-')
		return "map_Kd reads a name that begins with '-' as an option";
	if (name.find('#') != std::string::npos)
		return "readers take '#' for the start of a comment";
	if (name.find('\\') != std::string::npos)
		return "readers take '\\' for a folder separator or a line's continuation";
	return "";
}

std::string mtlPathOf(const std::string& path)
{
	return companionOf(path, ".mtl");
}

std::string pngPathOf(const std::string& path)
{
	return companionOf(path, "-atlas.png");
}

} // end anonymous namespace

// The material file and the atlas stand in OBJ and MTL statements as they
// are, the rest of the line: a name that would end the line, begin a
// comment, lose its first character or read as an option is refused.
std::string CObjWorldWriter::nameRefusal(const std::string& path) const
{
	for (const std::string& named : {mtlPathOf(path), pngPathOf(path)})
	{
		const std::string name = fileNameOf(named);
		const std::string reason = statementRefusal(name);
		if (!reason.empty())
			return "'" + name + "' cannot be named in an OBJ file: " + reason;
	}
	return "";
}

// Vertices as "v x y z r g b" with the shade, texture coordinates with v up
// from the image's bottom as OBJ counts it, one normal a vertex, and one
// unlit material whose map_Kd is the atlas under a relative name.
std::string CObjWorldWriter::writeWorld(const WorldMesh& world, const std::string& path,
	std::vector<ExportFile>& files)
{
	const std::string refusal = nameRefusal(path);
	if (!refusal.empty())
		return refusal;
	std::string atlas;
	const std::string unencoded = world.atlasPng(atlas);
	if (!unencoded.empty())
		return unencoded;
	std::string mtlPath = mtlPathOf(path); // not const: moved into files at the end
	std::string pngPath = pngPathOf(path);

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
		appendLine(obj, "v", {p.X, p.Y, p.Z, c.getRed() / 255.f, c.getGreen() / 255.f, c.getBlue() / 255.f});
	}
	for (u32 i = 0; i < n; ++i)
	{
		const core::vector2df t = world.texCoord(i);
		appendLine(obj, "vt", {t.X, 1.f - t.Y});
	}
	for (u32 i = 0; i < n; ++i)
	{
		const core::vector3df v = world.normal(i);
		appendLine(obj, "vn", {v.X, v.Y, v.Z});
	}
	for (u32 k = 0; k < world.triangleCount(); ++k)
	{
		u32 c[3];
		world.triangle(k, c);
		obj += 'f';
		for (u32 corner : c)
			appendCorner(obj, corner);
		obj += '\n';
	}

	// illum 0: the colour as it is, no lighting, as the viewer draws the map
	std::string mtl = "# " + world.name() + ", written by selvarinth-world\n";
	mtl += "newmtl atlas\nKa 1 1 1\nKd 1 1 1\nKs 0 0 0\nd 1\nillum 0\n";
	mtl += "map_Kd " + fileNameOf(pngPath) + "\n";

	files.push_back(ExportFile{path, std::move(obj)});
	files.push_back(ExportFile{std::move(mtlPath), std::move(mtl)});
	files.push_back(ExportFile{std::move(pngPath), std::move(atlas)});
	return "";
}
