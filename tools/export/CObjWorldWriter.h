// CObjWorldWriter: Wavefront OBJ, with its material file and the atlas PNG beside it.

#ifndef SELVARINTH_C_OBJ_WORLD_WRITER_H_INCLUDED
#define SELVARINTH_C_OBJ_WORLD_WRITER_H_INCLUDED

#include "export/IWorldWriter.h"

//! Shaded vertices, texture coordinates and normals, with one unlit material whose map is the atlas.
class CObjWorldWriter : public IWorldWriter
{
public:
	//! Appends the OBJ, its material file and the atlas PNG to files.
	std::string writeWorld(const WorldMesh& world, const std::string& path,
		std::vector<ExportFile>& files) override;
	//! True: the material's map is the atlas.
	bool usesAtlas() const override { return true; }
	//! Why the material file or the atlas cannot be named in a statement, or "".
	std::string nameRefusal(const std::string& path) const override;
};

#endif
