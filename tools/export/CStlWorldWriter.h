// CStlWorldWriter: binary STL, Z up, the bare surface or a closed solid.

#ifndef SELVARINTH_C_STL_WORLD_WRITER_H_INCLUDED
#define SELVARINTH_C_STL_WORLD_WRITER_H_INCLUDED

#include "IWorldWriter.h"

//! STL is read Z up, so the files' Y-up frame is turned a quarter about X:
//! mesh point (x, y, z) lands at (10x, -10y, 10z). Each grid corner is
//! written at one height, so the surface is one piece open only at its edge.
//! As a solid, walls run down from that edge to a flat base one block
//! (10 units) below its lowest corner, and every face points outwards.
class CStlWorldWriter : public IWorldWriter
{
public:
	explicit CStlWorldWriter(bool solid);

	bool writeWorld(const WorldMesh& world, const std::string& path,
		std::vector<ExportFile>& files) override;

private:
	bool Solid;
};

#endif
