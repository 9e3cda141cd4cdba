// CStlWorldWriter: binary STL, Z up, the bare surface or a closed solid.

#ifndef SELVARINTH_C_STL_WORLD_WRITER_H_INCLUDED
#define SELVARINTH_C_STL_WORLD_WRITER_H_INCLUDED

#include "export/IWorldWriter.h"

#include <cstdint>

//! The surface, Z up, each grid corner at one height; or a closed solid on a flat base.
class CStlWorldWriter : public IWorldWriter
{
public:
	//! A closed solid when solid, the bare surface otherwise.
	explicit CStlWorldWriter(bool solid);

	//! Appends the one STL file to files.
	std::string writeWorld(const WorldMesh& world, const std::string& path,
		std::vector<ExportFile>& files) override;
	//! A mesh of more triangles than STL's 32-bit count holds.
	std::string sizeRefusal(const WorldMesh& world) const override;

	//! The triangles of the file: the surface's, and with solid the walls and base around across x down blocks.
	static std::uint64_t fileTriangles(std::uint64_t surface, std::uint64_t across, std::uint64_t down,
		bool solid);
	//! Why an STL of triangles triangles cannot be written, or "".
	static std::string stlRefusal(std::uint64_t triangles);

private:
	bool Solid; //!< walls and a base under the surface
};

#endif
