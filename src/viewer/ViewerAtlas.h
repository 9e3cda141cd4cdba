// Where the viewer finds its atlas: the working directory first, as it
// always did, then beside the program (a build tree, an unpacked zip), then
// the installed data folder.

#ifndef SELVARINTH_VIEWER_ATLAS_H_INCLUDED
#define SELVARINTH_VIEWER_ATLAS_H_INCLUDED

#include "scene/AtlasFile.h"

#include <irrlicht.h>

#include <string>
#include <vector>

class CWorldMapSceneNode;

//! Gives map the first atlas of places when the working directory's would not do; "" or every place tried and why.
std::string findAtlas(CWorldMapSceneNode& map, irr::io::IFileSystem* fileSystem,
	const std::vector<std::string>& places);

#endif
