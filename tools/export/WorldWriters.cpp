#include "WorldWriters.h"

#include "CGltfWorldWriter.h"
#include "CObjWorldWriter.h"
#include "CPlyWorldWriter.h"
#include "CStlWorldWriter.h"

#include <cctype>

const char* const ExportFormats = ".glb, .gltf, .obj, .ply or .stl";

std::unique_ptr<IWorldWriter> createWorldWriter(const std::string& path, bool solid)
{
	const std::string extension = extensionOf(path);
	if (extension == ".glb")
		return std::unique_ptr<IWorldWriter>(new CGltfWorldWriter(true));
	if (extension == ".gltf")
		return std::unique_ptr<IWorldWriter>(new CGltfWorldWriter(false));
	if (extension == ".obj")
		return std::unique_ptr<IWorldWriter>(new CObjWorldWriter());
	if (extension == ".ply")
		return std::unique_ptr<IWorldWriter>(new CPlyWorldWriter());
	if (extension == ".stl")
		return std::unique_ptr<IWorldWriter>(new CStlWorldWriter(solid));
	return nullptr;
}

std::string extensionOf(const std::string& path)
{
	const std::string name = fileNameOf(path);
	const std::string::size_type dot = name.rfind('.');
	if (dot == std::string::npos || dot == 0)
		return ""; // ".profile" is a name, not an extension
	std::string extension = name.substr(dot);
	for (char& c : extension)
		c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
	return extension;
}

std::string companionOf(const std::string& path, const std::string& suffix)
{
	const std::string extension = extensionOf(path);
	return path.substr(0, path.size() - extension.size()) + suffix;
}

std::string fileNameOf(const std::string& path)
{
	const std::string::size_type slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}
