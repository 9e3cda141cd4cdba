/*
 * Builds a binary PLY in one string, a text header followed by packed vertex and face records
 * pulled from the world mesh, and hands it over as a single file with no companions.
 */
#include "export/CPlyWorldWriter.h"

#include "export/LittleEndian.h"
#include "export/WorldMesh.h"

using namespace irr;

// Vertices with position, normal, the shade as red, green and blue bytes and
// texture coordinates (texture_u, texture_v) with v up from the image's
// bottom, as OBJ counts it; faces as lists of three vertex indices.
std::string CPlyWorldWriter::writeWorld(const WorldMesh& world, const std::string& path,
	std::vector<ExportFile>& files)
{
	const u32 n = world.vertexCount();
	const u32 triangles = world.triangleCount();
	// The property order and types here are the only description of the bytes that follow, so any
	// change must be matched in the loops below.
	std::string ply = "ply\n"
		"format binary_little_endian 1.0\n"
		"comment " + world.name() + ", written by selvarinth-world: Y up, 10 units a block\n"
		"element vertex " + std::to_string(n) + "\n"
		"property float x\nproperty float y\nproperty float z\n"
		"property float nx\nproperty float ny\nproperty float nz\n"
		"property uchar red\nproperty uchar green\nproperty uchar blue\n"
		"property float texture_u\nproperty float texture_v\n"
		"element face " + std::to_string(triangles) + "\n"
		"property list uchar uint vertex_indices\n"
		"end_header\n";
	// A vertex takes 8 floats and 3 colour bytes, 8 * 4 + 3 = 35; a face takes a count byte and
	// three 32-bit indices, 1 + 12 = 13.
	ply.reserve(ply.size() + n * 35 + triangles * 13);

	for (u32 i = 0; i < n; ++i)
	{
		const core::vector3df p = world.position(i);
		const core::vector3df v = world.normal(i);
		const video::SColor c = world.colour(i);
		const core::vector2df t = world.texCoord(i);
		appendLittleEndian(ply, p.X);
		appendLittleEndian(ply, p.Y);
		appendLittleEndian(ply, p.Z);
		appendLittleEndian(ply, v.X);
		appendLittleEndian(ply, v.Y);
		appendLittleEndian(ply, v.Z);
		appendLittleEndian(ply, static_cast<u8>(c.getRed()));
		appendLittleEndian(ply, static_cast<u8>(c.getGreen()));
		appendLittleEndian(ply, static_cast<u8>(c.getBlue()));
		appendLittleEndian(ply, t.X);
		// Flips v: 0.25 from the top becomes 0.75 from the bottom.
		appendLittleEndian(ply, 1.f - t.Y);
	}
	for (u32 k = 0; k < triangles; ++k)
	{
		u32 corners[3];
		world.triangle(k, corners);
		// The cast keeps the count to the one byte declared as uchar.
		appendLittleEndian(ply, static_cast<u8>(3));
		for (u32 c : corners)
			appendLittleEndian(ply, c);
	}
	files.push_back(ExportFile{path, std::move(ply)});
	return "";
}
