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
	//! The material file and the atlas stand in OBJ and MTL statements as they
	//! are, the rest of the line: a name that would end the line, begin a
	//! comment, lose its first character or read as an option is refused.
	std::string nameRefusal(const std::string& path) const override;
};

#endif
