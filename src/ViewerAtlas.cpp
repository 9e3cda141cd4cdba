#include "ViewerAtlas.h"

#include "AtlasFile.h"
#include "CWorldMapSceneNode.h"
#include "Platform.h"
#include "Printable.h"

using namespace irr;

std::string folderOf(const std::string& path)
{
	const std::string::size_type end = path.find_last_of(platform::PathSeparators);
	return end == std::string::npos ? "" : path.substr(0, end + 1);
}

std::vector<std::string> atlasPlacesBeyond(const std::string& programFolder, const char* dataFromProgram)
{
	std::vector<std::string> places;
	if (programFolder.empty())
		return places;
	places.push_back(programFolder + AtlasFileName);
	const std::string installed = programFolder + dataFromProgram + "/" + AtlasFileName;
	if (std::string(dataFromProgram) != ".")
		places.push_back(installed);
	return places;
}

std::string findAtlas(CWorldMapSceneNode& map, io::IFileSystem* fileSystem,
	const std::vector<std::string>& places)
{
	if (map.Material.getTexture(0))
		return "";
	// something under the name in the working directory is the atlas the
	// user gave, and what is wrong with it is what they need to hear
	if (fileSystem->existFile(AtlasFileName))
		return atlasRefusal(AtlasFileName, map.AtlasRefusal);

	video::IVideoDriver* driver = map.getSceneManager()->getVideoDriver();
	std::string tried = "in the working directory";
	for (size_t i = 0; i < places.size(); ++i)
	{
		const std::string& path = places[i];
		if (!fileSystem->existFile(path.c_str()))
		{
			tried += (i + 1 == places.size() ? " or " : ", ") + printable(path);
			continue;
		}
		// as the node loads it: no mip-maps, the flag put back for later textures
		const bool mipMaps = driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
		driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
		map.Material.setTexture(0, loadAtlasTexture(driver, fileSystem, path.c_str(), map.AtlasRefusal));
		driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
		return map.Material.getTexture(0) ? "" : atlasRefusal(path.c_str(), map.AtlasRefusal);
	}
	return std::string("no ") + AtlasFileName + " " + tried;
}
