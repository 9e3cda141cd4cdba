// WorldWriters: picks the export format by the file name's extension.

#ifndef SELVARINTH_WORLD_WRITERS_H_INCLUDED
#define SELVARINTH_WORLD_WRITERS_H_INCLUDED

#include "FileNames.h"
#include "IWorldWriter.h"

#include <memory>
#include <string>

//! The extensions export writes, for messages: ".glb, .gltf, .obj, .ply or .stl".
extern const char* const ExportFormats;

//! The writer for path's extension (in any case), or null when no format has it.
/** solid asks the STL writer for a closed solid instead of the bare surface. */
std::unique_ptr<IWorldWriter> createWorldWriter(const std::string& path, bool solid);

#endif
