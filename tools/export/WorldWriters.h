// WorldWriters: the export formats, one row each, and the writer that a file
// name's extension picks. A new format is one row here, its writer's files
// and their line in the build.

#ifndef SELVARINTH_WORLD_WRITERS_H_INCLUDED
#define SELVARINTH_WORLD_WRITERS_H_INCLUDED

#include "files/FileNames.h"
#include "export/IWorldWriter.h"

#include <memory>
#include <string>
#include <vector>

//! What the tool and its messages know of one export format.
struct ExportFormat
{
	const char* Extension; //!< with its dot, in lower case: ".glb"
	bool SingleFile;       //!< one file, no companions beside it
	bool ToStdout;         //!< may go to standard output (FILE -, named by --format)
	bool Textured;         //!< carries the atlas, which must be read first
	bool Solid;            //!< takes --solid
	std::unique_ptr<IWorldWriter> (*Create)(bool solid); //!< its writer; solid as --solid asks
};

//! Every format export writes, in the order messages list them.
const std::vector<ExportFormat>& exportFormats();

//! The format of path's extension (in any case), or null when no format has it.
const ExportFormat* findExportFormat(const std::string& path);

//! The extensions of the formats that have field set (every format for null),
//! as a list for messages: ".glb, .gltf, .obj, .ply or .stl"; without the dots when bare.
std::string exportExtensions(bool ExportFormat::*field, bool bare = false);

//! The writer for path's extension (in any case), or null when no format has it.
/** solid asks the STL writer for a closed solid instead of the bare surface. */
std::unique_ptr<IWorldWriter> createWorldWriter(const std::string& path, bool solid);

#endif
