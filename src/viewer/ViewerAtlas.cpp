#include "viewer/ViewerAtlas.h"

#include "scene/AtlasFile.h"
#include "scene/CWorldMapSceneNode.h"
#include "options/OptionTable.h"
#include "platform/Printable.h"

using namespace irr;

std::string findAtlas(CWorldMapSceneNode& map, io::IFileSystem* fileSystem,
	const std::vector<std::string>& places)
{
	if (map.Material.getTexture(0))
		return "";
	// The node tried the working directory. A file there that is no atlas
	// (a picture of the user's own, a FIFO) does not keep the installed one
	// away; each place tried is named, with what is wrong with it.
	std::vector<std::string> tried;
	tried.push_back(fileSystem->existFile(AtlasFileName)
		? printable(AtlasFileName) + " (" + map.AtlasRefusal + ")" : printable(AtlasFileName));
	video::IVideoDriver* driver = map.getSceneManager()->getVideoDriver();
	for (const std::string& path : places)
	{
		if (!fileSystem->existFile(path.c_str()))
		{
			tried.push_back(printable(path));
			continue;
		}
		// as the node loads it: no mip-maps, the flag put back for later textures
		std::string refusal;
		const bool mipMaps = driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
		driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
		video::ITexture* atlas = loadAtlasTexture(driver, fileSystem, path.c_str(), refusal);
		driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
		if (atlas)
		{
			map.Material.setTexture(0, atlas);
			map.AtlasRefusal.clear();
			return "";
		}
		tried.push_back(printable(path) + " (" + refusal + ")");
	}
	return "no usable atlas: " + listed(tried, "or");
}
