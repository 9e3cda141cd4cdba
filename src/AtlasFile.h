// The atlas file's first check, made before the engine's image loader sees it:
// that loader trusts the size a PNG header claims, and opening a pipe blocks.

#ifndef SELVARINTH_ATLAS_FILE_H_INCLUDED
#define SELVARINTH_ATLAS_FILE_H_INCLUDED

#include <string>

//! The name the map's atlas is loaded by, from the working directory.
const char* const AtlasFileName = "background.png";

//! Largest width or height an atlas may claim; the committed one is 512 x 256.
const unsigned MaxAtlasSide = 8192;

//! Whether path is a regular file that starts with a sound PNG header of at
//! most MaxAtlasSide on a side. On refusal, reason says why in a few words
//! (the system's reason when the file cannot be opened), without the path.
/** Never blocks: a FIFO or a device is refused before anything is read. */
bool checkAtlasFile(const char* path, std::string& reason);

//! Why path gives no atlas, for a message: "path: " and the reason
//! checkAtlasFile gives, or the engine's refusal when the check passed.
std::string atlasRefusal(const char* path);

#endif
