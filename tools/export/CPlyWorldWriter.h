// CPlyWorldWriter: binary little-endian PLY, one file.

#ifndef SELVARINTH_C_PLY_WORLD_WRITER_H_INCLUDED
#define SELVARINTH_C_PLY_WORLD_WRITER_H_INCLUDED

#include "IWorldWriter.h"

//! Vertices with position, normal, the shade as red, green and blue bytes and
//! texture coordinates (texture_u, texture_v) with v up from the image's bottom, as OBJ counts
//! it; faces as lists of three vertex indices.
class CPlyWorldWriter : public IWorldWriter
{
public:
	bool writeWorld(const WorldMesh& world, const std::string& path,
		std::vector<ExportFile>& files) override;
};

#endif
