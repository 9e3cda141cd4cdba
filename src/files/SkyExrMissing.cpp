// Builds without OpenEXR (the Windows cross build) write the sky's panorama
// as Radiance HDR alone.

#include "files/SkyForms.h"

bool skyWritesExr()
{
	return false;
}

std::string writeSkyExr(const SkyFaces&, int)
{
	return "this build writes no .exr (it was built without OpenEXR)";
}
