// CStlWorldWriter: binary STL, Z up, the bare surface or a closed solid.

#ifndef SELVARINTH_C_STL_WORLD_WRITER_H_INCLUDED
#define SELVARINTH_C_STL_WORLD_WRITER_H_INCLUDED

#include "IWorldWriter.h"

//! The surface, Z up, each grid corner at one height; or a closed solid on a flat base.
class CStlWorldWriter : public IWorldWriter
{
public:
	//! A closed solid when solid, the bare surface otherwise.
	explicit CStlWorldWriter(bool solid);

	//! Appends the one STL file to files.
	std::string writeWorld(const WorldMesh& world, const std::string& path,
		std::vector<ExportFile>& files) override;

private:
	bool Solid; //!< walls and a base under the surface
};

#endif
