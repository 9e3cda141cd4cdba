// CPlyWorldWriter: binary little-endian PLY, one file.

#ifndef SELVARINTH_C_PLY_WORLD_WRITER_H_INCLUDED
#define SELVARINTH_C_PLY_WORLD_WRITER_H_INCLUDED

#include "export/IWorldWriter.h"

//! Vertices with position, normal, shade and texture coordinates; faces of three indices.
class CPlyWorldWriter : public IWorldWriter
{
public:
	//! Appends the one PLY file to files.
	std::string writeWorld(const WorldMesh& world, const std::string& path,
		std::vector<ExportFile>& files) override;
};

#endif
