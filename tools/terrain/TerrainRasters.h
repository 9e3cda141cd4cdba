// TerrainRasters: the pictures the terrain commands write (heights, block
// types, splat weights), sampled from the mesh's surface row by row, and the
// table of heightmap formats. A new heightmap format is one row and its writer.

#ifndef SELVARINTH_TERRAIN_RASTERS_H_INCLUDED
#define SELVARINTH_TERRAIN_RASTERS_H_INCLUDED

#include "terrain/TerrainSurface.h"

#include <IImage.h>
#include <IWriteFile.h>

#include <string>
#include <utility>
#include <vector>

//! A rectangle of a raster's pixels: one tile, or the whole raster.
struct RasterRegion
{
	irr::u32 X = 0, Y = 0;          //!< its first pixel in the whole raster
	irr::u32 Width = 0, Height = 0; //!< its size in pixels
};

//! The whole raster and the part of it one file holds.
struct RasterJob
{
	irr::u32 Width = 101, Height = 101; //!< pixels of the whole raster
	RasterRegion Region;                //!< the pixels this file holds
	std::vector<std::pair<std::string, std::string>> Text; //!< PNG text chunks
};

//! One heightmap format, picked by the file's extension.
struct HeightmapFormat
{
	const char* Extension; //!< with its dot, in lower case
	const char* Pixels;    //!< what a pixel holds, as the sidecar says it
	bool Levels;           //!< 16-bit levels from the lowest to the highest corner; else true heights
	//! Writes the region's heights; "" or the reason.
	std::string (*Write)(const TerrainSurface& surface, const RasterJob& job, irr::io::IWriteFile* out);
	//! Why this build cannot write it, "" when it can; null for a format every build writes.
	std::string (*Refusal)();
};

//! Every heightmap format, in the order messages list them.
const std::vector<HeightmapFormat>& heightmapFormats();

//! The format of path's extension (in any case), or null.
const HeightmapFormat* findHeightmapFormat(const std::string& path);

//! The extensions as a list for messages, with standard output: ".png, .r16, .raw, .exr or -".
std::string heightmapExtensions();

//! The 16-bit level of height z (mesh units) between the surface's lowest and highest corner.
irr::u16 heightLevel(const TerrainSurface& surface, irr::f32 z);

//! The region's heights as a 16-bit greyscale PNG.
std::string writeHeightPng(const TerrainSurface& surface, const RasterJob& job, irr::io::IWriteFile* out);
//! The region's heights as little-endian unsigned 16-bit rows, no header.
std::string writeHeightRaw(const TerrainSurface& surface, const RasterJob& job, irr::io::IWriteFile* out);
//! The region's heights in world units as a 32-bit float OpenEXR image.
std::string writeHeightExr(const TerrainSurface& surface, const RasterJob& job, irr::io::IWriteFile* out);
//! Why writeHeightExr cannot work in this build, or "".
std::string exrRefusal();

//! The mean colour of each of the atlas's eight tiles, as RGB triples, for the type map's palette.
std::vector<unsigned char> tilePalette(irr::video::IImage* atlas);

//! The region's block types as an 8-bit palette PNG, index = type.
std::string writeTypePng(const TerrainSurface& surface, const RasterJob& job,
	const std::vector<unsigned char>& palette, irr::io::IWriteFile* out);

//! Splat weights: for each pixel, eight weights summing to 255, one per block type.
class SplatWeights
{
public:
	//! blend: the half-width in blocks of the square whose types a pixel mixes; 0 for none.
	SplatWeights(const TerrainSurface& surface, irr::u32 blend);
	//! The same, counting at first only the sub-samples that pixels from left to right mix.
	SplatWeights(const TerrainSurface& surface, irr::u32 blend, const AxisSample& left, const AxisSample& right);
	//! The eight weights at a sample, in block type order; quickest for rows taken top to bottom.
	void at(const AxisSample& x, const AxisSample& y, irr::u8 weights[8]) const;

private:
	//! Makes the window the sub-sample rows first to last, counted over columns first to last.
	void moveWindow(irr::s64 first, irr::s64 last, irr::s64 firstColumn, irr::s64 lastColumn) const;
	//! Adds (step 1) or takes away (step -1) sub-sample row r's types in the window's counts.
	void countRow(irr::s64 r, int step) const;

	const TerrainSurface& Surface;
	irr::u32 Blend;
	irr::u32 Columns = 0, Rows = 0; //!< sub-samples across and down
	mutable irr::s64 First = 0, Last = -1;           //!< the window's rows; none when Last < First
	mutable irr::s64 FirstColumn = 0, LastColumn = -1; //!< the columns it counts
	mutable std::vector<irr::u32> Counts; //!< per type, per counted column: its sub-samples in the window
	mutable std::vector<irr::u32> Sums;   //!< per type, Counts summed from the first counted column
	mutable std::vector<irr::u8> Types;   //!< the window's rows' types, row r at r modulo RingRows
	irr::u32 RingRows = 0;                //!< the most rows a pixel mixes
};

//! Sub-samples a block is cut into, along each axis, to blend types.
const irr::u32 SplatSubsamples = 4;

//! One of the two RGBA PNGs of a splat map, blended over blend blocks: group 0 holds types 0 to 3, group 1 types 4 to 7.
std::string writeSplatPng(const TerrainSurface& surface, irr::u32 blend, const RasterJob& job, int group,
	irr::io::IWriteFile* out);

#endif
