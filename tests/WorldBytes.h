// A world's grid, mesh and box as bytes, for tests that compare worlds made
// in different ways.

#ifndef SELVARINTH_TESTS_WORLD_BYTES_H_INCLUDED
#define SELVARINTH_TESTS_WORLD_BYTES_H_INCLUDED

#include "world/MapPieces.h"
#include "world/WorldMap.h"

#include <cstddef>
#include <vector>

// Lays a world out as one run of bytes, the block grid first, then the mesh's vertices and indices
// in the view's order, and the box last, so that two worlds can be compared as plain vectors.
inline std::vector<unsigned char> bytesOf(const WorldMap& world)
{
	std::vector<unsigned char> bytes;
	const auto append = [&bytes](const void* data, std::size_t size) {
		const unsigned char* p = static_cast<const unsigned char*>(data);
		bytes.insert(bytes.end(), p, p + size);
	};
	append(world.Blocks.const_pointer(), world.Blocks.size() * sizeof(MapBlock));
	const MapMeshView mesh(world);
	for (irr::u32 i = 0; i < mesh.vertexCount(); ++i)
		append(&mesh.vertex(i), sizeof(irr::video::S3DVertex));
	for (irr::u32 m = 0; m < mesh.indexCount(); ++m)
	{
		// The named copy gives append an address to read from and fixes each index at four bytes,
		// whatever integer type the view returns.
		const irr::u32 index = mesh.index(m);
		append(&index, sizeof index);
	}
	append(&world.Box, sizeof world.Box);
	return bytes;
}

#endif
