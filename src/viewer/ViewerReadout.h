// The overlay's line on where the camera is: its place in blocks, the block
// under it with its type and height, its heading and the fly speed.

#ifndef SELVARINTH_VIEWER_READOUT_H_INCLUDED
#define SELVARINTH_VIEWER_READOUT_H_INCLUDED

#include <irrlicht.h>

#include <string>

class CWorldMapSceneNode;
struct SViewPose;

//! The block a camera at position is over, as the map draws it: (x, y) of
//! the grid; false off the drawn map (and for NaN).
bool blockUnder(const CWorldMapSceneNode& map, const irr::core::vector3df& position, irr::s32& x, irr::s32& y);

//! "Over block 12, 40: mountain, height 7.52   at 12.3, 40.1, 35.0 up   heading 135   500 units/s".
std::string readoutText(CWorldMapSceneNode& map, const SViewPose& pose, irr::f32 speedPerSecond);

#endif
