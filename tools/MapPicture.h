// MapPicture: the world map as seen from straight above, for the tool's png
// command.

#ifndef SELVARINTH_MAP_PICTURE_H_INCLUDED
#define SELVARINTH_MAP_PICTURE_H_INCLUDED

#include <irrlicht.h>

class CWorldMapSceneNode;

//! Draws the node's mesh from straight above the viewer's world, scale
//! pixels a block: mesh x to the right, mesh y downwards, so grid row 0 is
//! the picture's top row and every tile stands upright. Each pixel is the
//! atlas texel times the vertex colour, as the solid material draws it with
//! lighting off. False on a mesh that cannot be drawn (an index or a
//! position out of range).
bool drawMap(const CWorldMapSceneNode& node, irr::video::IImage* atlas,
	irr::video::IImage* picture, irr::s32 scale);

#endif
