// MapPicture: the world map as seen from straight above, and that picture as
// a PNG file or PNG bytes, for the tool's png command.

#ifndef SELVARINTH_MAP_PICTURE_H_INCLUDED
#define SELVARINTH_MAP_PICTURE_H_INCLUDED

#include <irrlicht.h>

#include <string>

class CWorldMapSceneNode;

//! Draws the node's mesh from straight above the viewer's world, scale
//! pixels a block: mesh x to the right, mesh y downwards, so grid row 0 is
//! the picture's top row and every tile stands upright. Each pixel is the
//! atlas texel times the vertex colour, as the solid material draws it with
//! lighting off. False on a mesh that cannot be drawn (an index or a
//! position out of range).
bool drawMap(const CWorldMapSceneNode& node, irr::video::IImage* atlas,
	irr::video::IImage* picture, irr::s32 scale);

//! The picture encoded by the engine's PNG writer into file, whatever that is
//! called, then read back to be sure it holds it. Returns "" or the reason it
//! failed; throws std::bad_alloc when memory runs out.
std::string writePng(irr::video::IVideoDriver* driver, irr::video::IImage* picture,
	const std::string& file);

//! The picture as the PNG bytes writePng puts in a file, read back from
//! memory, for standard output. Returns "" or the reason it failed; throws
//! std::bad_alloc when memory runs out.
std::string pngBytes(irr::IrrlichtDevice* device, irr::video::IImage* picture, std::string& bytes);

#endif
