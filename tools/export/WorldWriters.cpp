/*
 * Holds one table row for each export format and looks writers up in it. A path's extension picks
 * the row in findExportFormat, and createWorldWriter calls that row's Create to make a writer that
 * the caller owns. exportExtensions walks the same rows, so messages and lookup cannot disagree.
 * The create functions share one signature so that the table can hold plain function pointers;
 * createStl alone makes use of solid.
 */
#include "export/WorldWriters.h"

#include "export/CGltfWorldWriter.h"
#include "export/CObjWorldWriter.h"
#include "export/CPlyWorldWriter.h"
#include "export/CStlWorldWriter.h"
#include "options/OptionTable.h"

namespace
{

std::unique_ptr<IWorldWriter> createGlb(bool) { return std::unique_ptr<IWorldWriter>(new CGltfWorldWriter(true)); }
std::unique_ptr<IWorldWriter> createGltf(bool) { return std::unique_ptr<IWorldWriter>(new CGltfWorldWriter(false)); }
std::unique_ptr<IWorldWriter> createObj(bool) { return std::unique_ptr<IWorldWriter>(new CObjWorldWriter()); }
std::unique_ptr<IWorldWriter> createPly(bool) { return std::unique_ptr<IWorldWriter>(new CPlyWorldWriter()); }
std::unique_ptr<IWorldWriter> createStl(bool solid) { return std::unique_ptr<IWorldWriter>(new CStlWorldWriter(solid)); }

} // end anonymous namespace

const std::vector<ExportFormat>& exportFormats()
{
	// Built on the first call and constant from then on, so the row pointers findExportFormat
	// hands out stay valid.
	static const std::vector<ExportFormat> formats = {
		// extension, single file, to stdout, textured, --solid, writer
		{".glb", true, true, true, false, createGlb},
		{".gltf", false, false, true, false, createGltf}, // NAME.bin, NAME-atlas.png
		{".obj", false, false, true, false, createObj},   // NAME.mtl, NAME-atlas.png
		{".ply", true, true, false, false, createPly},
		{".stl", true, true, false, true, createStl}};
	return formats;
}

const ExportFormat* findExportFormat(const std::string& path)
{
	const std::string extension = extensionOf(path);
	for (const ExportFormat& format : exportFormats())
		if (extension == format.Extension)
			return &format;
	return nullptr;
}

std::string exportExtensions(bool ExportFormat::*field, bool bare)
{
	std::vector<std::string> extensions;
	// Adding 1 to Extension steps past its dot: ".stl" is listed as "stl" when bare.
	for (const ExportFormat& format : exportFormats())
		if (!field || format.*field)
			extensions.push_back(format.Extension + (bare ? 1 : 0));
	return listed(extensions, "or");
}

std::unique_ptr<IWorldWriter> createWorldWriter(const std::string& path, bool solid)
{
	const ExportFormat* format = findExportFormat(path);
	return format ? format->Create(solid) : nullptr;
}
