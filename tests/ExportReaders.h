// Small readers of the exported formats, written from the formats' own
// descriptions, so tests compare what a file holds with the node's mesh.

#ifndef SELVARINTH_EXPORT_READERS_H_INCLUDED
#define SELVARINTH_EXPORT_READERS_H_INCLUDED

#include <irrlicht.h>

#include <array>
#include <map>
#include <string>
#include <vector>

//! An indexed triangle mesh as a file stores it; empty members were not in the file.
struct ReadMesh
{
	std::vector<irr::core::vector3df> Positions;
	std::vector<irr::core::vector3df> Normals;
	std::vector<irr::core::vector2df> TexCoords;
	std::vector<std::array<float, 3>> Colours; //!< as stored: 0 to 1, or bytes for PLY
	std::vector<irr::u32> Indices;
	std::string Name;         //!< glTF: the node's name
	std::string TextureName;  //!< the image a .gltf, .mtl names
	std::string Error;        //!< what made the file unreadable, "" when it was read
};

//! The files of one export by name, as a reader finds its companions.
typedef std::map<std::string, std::string> FileSet;

//! A .glb's JSON and binary chunks, or a .gltf with its .bin from files.
ReadMesh readGltf(const std::string& bytes, const FileSet& files);
//! The glTF JSON of a .glb or .gltf, for the checks of the material and the sampler.
std::string gltfJson(const std::string& bytes);

//! An OBJ with "v x y z r g b", "vt", "vn" and triangles "f a/a/a b/b/b c/c/c";
//! the material's map_Kd from the .mtl in files.
ReadMesh readObj(const std::string& text, const FileSet& files);

//! A binary little-endian PLY with the properties in the order they are declared.
ReadMesh readPly(const std::string& bytes);

//! One STL triangle: the stored normal and three corners.
struct StlTriangle
{
	irr::core::vector3df Normal;
	irr::core::vector3df Corners[3];
};

//! A binary STL; Error set when its size does not match its triangle count.
std::vector<StlTriangle> readStl(const std::string& bytes, std::string& error);

//! A PNG read back through libpng, 16-bit grey samples and its text.
struct ReadPng
{
	unsigned Width = 0, Height = 0;
	int BitDepth = 0, ColourType = -1;
	std::vector<unsigned> Samples; //!< every channel of every pixel, row by row
	std::map<std::string, std::string> Text;
	bool Ok = false;
};
ReadPng readPng(const std::string& bytes);

#endif
