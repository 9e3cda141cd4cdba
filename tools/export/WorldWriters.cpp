#include "WorldWriters.h"

#include "CGltfWorldWriter.h"
#include "CObjWorldWriter.h"
#include "CPlyWorldWriter.h"
#include "CStlWorldWriter.h"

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
