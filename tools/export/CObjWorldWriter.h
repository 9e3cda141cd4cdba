// CObjWorldWriter: Wavefront OBJ, with its material file and the atlas PNG beside it.

#ifndef SELVARINTH_C_OBJ_WORLD_WRITER_H_INCLUDED
#define SELVARINTH_C_OBJ_WORLD_WRITER_H_INCLUDED

#include "IWorldWriter.h"

//! Vertices as "v x y z r g b" with the shade, texture coordinates with v up
//! from the image's bottom as OBJ counts it, one normal a vertex, and one
//! unlit material whose map_Kd is the atlas under a relative name.
class CObjWorldWriter : public IWorldWriter
{
public:
	bool writeWorld(const WorldMesh& world, const std::string& path,
		std::vector<ExportFile>& files) override;
	bool usesAtlas() const override { return true; }
};

#endif
