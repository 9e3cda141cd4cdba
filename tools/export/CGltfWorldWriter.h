// CGltfWorldWriter: glTF 2.0, binary (.glb) or JSON (.gltf with a .bin and the atlas PNG beside it).

#ifndef SELVARINTH_C_GLTF_WORLD_WRITER_H_INCLUDED
#define SELVARINTH_C_GLTF_WORLD_WRITER_H_INCLUDED

#include "IWorldWriter.h"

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

private:
	bool Binary; //!< .glb rather than .gltf
};

#endif
