// TerrainCommand: the terrain outputs of selvarinth-world (heightmap, typemap,
// splatmap) at any resolution, in tiles, with their sidecar, written as one
// set of files that appears complete or not at all.

#ifndef SELVARINTH_TERRAIN_COMMAND_H_INCLUDED
#define SELVARINTH_TERRAIN_COMMAND_H_INCLUDED

#include "world/WorldMap.h"

#include <irrlicht.h>

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

struct HeightmapFormat;
struct RasterJob;
struct TerrainOutput;
class TerrainSurface;

//! One terrain command as the command line gave it.
struct TerrainRequest
{
	const TerrainOutput* Output = nullptr; //!< what it writes, a row of terrainOutputs()
	std::string Path;               //!< FILE, or "-" for standard output
	irr::u32 Width = 101, Height = 101; //!< --resolution
	bool Seabed = false;            //!< --seabed
	irr::u32 TileColumns = 1, TileRows = 1; //!< --tiles
	irr::u32 Blend = 0;             //!< --blend, in blocks
	std::string World;              //!< the world in a sentence: "world 1 (seed 7)"
	irr::u32 Seed = 0;              //!< its seed
	SWorldParameters Parameters;    //!< what it was generated with
};

//! What a file of a terrain output is written from.
struct TerrainFile
{
	const TerrainSurface& Surface;
	const TerrainRequest& Request;
	const HeightmapFormat* Format;        //!< the heightmap's, by FILE's extension; else null
	const std::vector<unsigned char>& Palette; //!< the type map's colours, from the atlas
	int Group;                            //!< the splat map's four types, 0 or 1; else -1
};

//! What a terrain command writes: heights, block types or splat weights.
struct TerrainOutput
{
	const char* Name;          //!< the command, and the sidecar's "kind"
	const char* Extension;     //!< ".png"; null for the heightmap formats, picked by FILE's extension
	const char* StdoutRefusal; //!< why it cannot write standard output; null where it can
	int Groups;                //!< files a tile: the splat map writes two of four types each
	bool TellsHeights;         //!< the lowest and highest height go to standard output
	//! Writes one file of the set; "" or the reason.
	std::string (*Write)(const TerrainFile& file, RasterJob job, irr::io::IWriteFile* out);
	//! Adds its own fields to the sidecar, after those every output has.
	void (*Sidecar)(const TerrainFile& file, nlohmann::ordered_json& sidecar);
};

//! heightmap, typemap and splatmap, in the order of the commands.
const std::vector<TerrainOutput>& terrainOutputs();

//! The output of the command named name, or null.
const TerrainOutput* findTerrainOutput(const std::string& name);

//! The greatest side of --resolution; 2 is the least.
const irr::u32 MaxResolution = 8193;
//! The most tiles along a side of --tiles.
const irr::u32 MaxTiles = 16;
//! The greatest --blend, in blocks.
const irr::u32 MaxBlend = 16;

//! Reads "N" or "WxH" into width and height; "" or the misuse's reason.
std::string parseResolution(const std::string& text, irr::u32& width, irr::u32& height);
//! Reads "CxR" into columns and rows; "" or the misuse's reason.
std::string parseTiles(const std::string& text, irr::u32& columns, irr::u32& rows);

//! What is wrong with the request before any world is made (the file's name,
//! tiles that do not divide the resolution), or "".
std::string terrainMisuse(const TerrainRequest& request);

//! Writes the request's files of node's surface, titled title, or standard output for "-", and the heights of levels 0 and 65535; "" or the reason.
std::string writeTerrain(const WorldMap& world, const std::string& title, irr::video::IImage* atlas,
	const TerrainRequest& request, irr::f32& lowest, irr::f32& highest);

#endif
