// CHeightmapWriter: the heights of the grid's corners as a 16-bit greyscale PNG.

#ifndef SELVARINTH_C_HEIGHTMAP_WRITER_H_INCLUDED
#define SELVARINTH_C_HEIGHTMAP_WRITER_H_INCLUDED

#include "IWorldWriter.h"

//! One pixel per mesh corner, (MapWidth + 1) x (MapHeight + 1), laid out as the
//! top-down picture is: mesh x to the right, row 0 at the top. 0 is the lowest
//! corner and 65535 the highest; both heights, in world units (10 a block),
//! go into the PNG's text as "Lowest height" and "Highest height".
class CHeightmapWriter : public IWorldWriter
{
public:
	bool writeWorld(const WorldMesh& world, const std::string& path,
		std::vector<ExportFile>& files) override;

	//! The heights that 0 and 65535 stand for, in world units, once written.
	float Lowest = 0.f;
	float Highest = 0.f;
};

#endif
