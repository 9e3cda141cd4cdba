// Builds without OpenEXR (the Windows cross build) write no .exr, and say so.

#include "terrain/TerrainRasters.h"

std::string exrRefusal()
{
	return "this build of selvarinth-world writes no .exr (it was built without OpenEXR); "
		"write .png, .r16 or .raw";
}

std::string writeHeightExr(const TerrainSurface&, const RasterJob&, irr::io::IWriteFile*)
{
	return exrRefusal();
}
