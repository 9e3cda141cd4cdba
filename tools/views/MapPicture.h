// MapPicture: the world map as seen from straight above, for the tool's png
// command, drawn in bands of rows on every core and streamed out in order.

#ifndef SELVARINTH_MAP_PICTURE_H_INCLUDED
#define SELVARINTH_MAP_PICTURE_H_INCLUDED

#include <irrlicht.h>

#include "world/MapPieces.h"
#include "files/PngEncoder.h"

#include <functional>
#include <string>
#include <vector>

class WorldMap;

//! The node's mesh from straight above the viewer's world, scale pixels a
//! block: mesh x to the right, mesh y downwards, so grid row 0 is the
//! picture's top row and every tile stands upright. Each pixel is the atlas
//! texel times the vertex colour, as the solid material draws it with
//! lighting off; pixels no triangle covers are black.
class MapPicture
{
public:
	//! Reads node's mesh (which must outlive the picture, unrebuilt) and checks every triangle.
	MapPicture(const WorldMap& node, irr::video::IImage* atlas, irr::s32 scale);

	//! False on a mesh that cannot be drawn (an index or a position out of range).
	bool drawable() const { return Drawable; }
	//! Pixels across.
	irr::u32 width() const { return Width; }
	//! Pixels down.
	irr::u32 height() const { return Height; }

	//! Draws rows [first, end) into rows, 3 bytes (red, green, blue) a pixel, which the caller has made black.
	void drawRows(irr::u32 first, irr::u32 end, irr::u8* rows) const;

	//! Hands every row to take, from the top, drawn in bands of bandRows (0: chosen) on up to threads cores (0: all).
	/** Returns "" or take's first reason, after which no row follows. Rethrows
	 *  what drawing or take throws. */
	std::string eachRow(irr::u32 bandRows, irr::u32 threads,
		const std::function<std::string(const irr::u8* row)>& take) const;

private:
	// One run of consecutive triangles (a row of blocks) and the picture rows
	// [First, End) their boxes reach.
	struct Group
	{
		irr::u32 Triangle, Triangles;
		irr::s32 First, End;
	};

	// The triangle's corners in pixels; false where an index or position is out of range.
	bool corners(irr::u32 k, const irr::video::S3DVertex* v[3], irr::f64 px[3], irr::f64 py[3]) const;
	void drawTriangle(irr::u32 k, irr::s32 first, irr::s32 end, irr::u8* rows) const;

	MapMeshView Mesh;
	irr::video::IImage* Atlas;
	irr::s32 Scale;
	irr::u32 Width, Height;
	std::vector<Group> Groups;
	bool Drawable;
};

//! The picture as a PNG of pictureLayout, into sink, drawn on up to threads cores; "" or the reason. May throw.
std::string writeMapPng(const MapPicture& picture, irr::u32 threads, PngSink sink);

#endif
