// CGltfWorldWriter: glTF 2.0, binary (.glb, one file) or JSON (.gltf with a
// .bin and the atlas PNG beside it).

#ifndef SELVARINTH_C_GLTF_WORLD_WRITER_H_INCLUDED
#define SELVARINTH_C_GLTF_WORLD_WRITER_H_INCLUDED

#include "IWorldWriter.h"

//! One mesh of positions, normals, TEXCOORD_0, COLOR_0 and 16-bit indices (32
//! when 65535, which glTF reserves, is one of them);
//! one unlit, opaque material whose base colour is the atlas, sampled
//! linearly and clamped to the edge; one node named after the world.
class CGltfWorldWriter : public IWorldWriter
{
public:
	explicit CGltfWorldWriter(bool binary);

	bool writeWorld(const WorldMesh& world, const std::string& path,
		std::vector<ExportFile>& files) override;
	bool usesAtlas() const override { return true; }

private:
	bool Binary;
};

#endif
