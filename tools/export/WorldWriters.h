// WorldWriters: picks the export format by the file name's extension.

#ifndef SELVARINTH_WORLD_WRITERS_H_INCLUDED
#define SELVARINTH_WORLD_WRITERS_H_INCLUDED

#include "IWorldWriter.h"

#include <memory>
#include <string>

//! The extensions export writes, for messages: ".glb, .gltf, .obj, .ply or .stl".
extern const char* const ExportFormats;

//! The writer for path's extension (in any case), or null when no format has it.
/** solid asks the STL writer for a closed solid instead of the bare surface. */
std::unique_ptr<IWorldWriter> createWorldWriter(const std::string& path, bool solid);

//! path's extension in lower case, with its dot: ".gltf" of "out/World.GLTF"; "" for none.
std::string extensionOf(const std::string& path);

//! A companion beside path: path without its extension, then suffix ("w.gltf", ".bin" -> "w.bin").
std::string companionOf(const std::string& path, const std::string& suffix);

//! The last component of path, as a file beside it refers to it.
std::string fileNameOf(const std::string& path);

#endif
