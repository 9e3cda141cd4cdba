// FileNames: the parts of a file name that the tool's writers work with.

#ifndef SELVARINTH_FILE_NAMES_H_INCLUDED
#define SELVARINTH_FILE_NAMES_H_INCLUDED

#include "platform/Platform.h"

#include <cctype>
#include <string>

//! The last component of path, as a file beside it refers to it.
inline std::string fileNameOf(const std::string& path)
{
	const std::string::size_type slash = path.find_last_of(platform::PathSeparators);
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

//! path's extension in lower case, with its dot: ".gltf" of "out/World.GLTF"; "" for none.
inline std::string extensionOf(const std::string& path)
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

//! A companion beside path: path without its extension, then suffix ("w.gltf", ".bin" -> "w.bin").
inline std::string companionOf(const std::string& path, const std::string& suffix)
{
	return path.substr(0, path.size() - extensionOf(path).size()) + suffix;
}

#endif
