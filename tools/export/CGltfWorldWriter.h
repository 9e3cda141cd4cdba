// CGltfWorldWriter: glTF 2.0, binary (.glb) or JSON (.gltf with a .bin and the atlas PNG beside it).

#ifndef SELVARINTH_C_GLTF_WORLD_WRITER_H_INCLUDED
#define SELVARINTH_C_GLTF_WORLD_WRITER_H_INCLUDED

#include "export/IWorldWriter.h"

#include <cstdint>

//! One textured, vertex-coloured mesh with one unlit material, in one node named after the world.
class CGltfWorldWriter : public IWorldWriter
{
public:
	//! A .glb when binary, a .gltf with its companions otherwise.
	explicit CGltfWorldWriter(bool binary);

	//! Appends the model, and for a .gltf its buffer and atlas, to files.
	std::string writeWorld(const WorldMesh& world, const std::string& path,
		std::vector<ExportFile>& files) override;
	//! True: the material's base colour is the atlas.
	bool usesAtlas() const override { return true; }
	//! A .glb past 4 GiB, which its 32-bit lengths cannot hold.
	std::string sizeRefusal(const WorldMesh& world) const override;

	//! The bytes of a .glb's binary chunk for a mesh of these sizes and an atlas PNG of atlasBytes.
	static std::uint64_t binaryChunkBytes(std::uint64_t vertices, std::uint64_t triangles,
		std::uint64_t atlasBytes);
	//! Why a .glb whose binary chunk has chunkBytes cannot be written, or "".
	static std::string glbRefusal(std::uint64_t chunkBytes);

private:
	bool Binary; //!< .glb rather than .gltf
};

#endif
