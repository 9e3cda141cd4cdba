// The rules of the viewer's frame loop that are worth testing alone: where
// the sky is captured from, what the window caption says, and the view's
// aspect ratio.

#ifndef SELVARINTH_FRAME_RULES_H_INCLUDED
#define SELVARINTH_FRAME_RULES_H_INCLUDED

#include <irrlicht.h>

#include <string>

#include "scene/CWorldMapSceneNode.h"

//! The viewer's window and driver: OpenGL, 1024 x 768, 16 bits, windowed, no
//! stencil buffer, no vertical sync, no event receiver yet (main sets its Esc
//! receiver on the device once there is one). What createDevice would fill in,
//! but with the engine's log kept off standard output, where the ice count is
//! the only line.
inline irr::SIrrlichtCreationParameters viewerDeviceParameters()
{
	irr::SIrrlichtCreationParameters params;
	params.DriverType = irr::video::EDT_OPENGL;
	params.WindowSize = irr::core::dimension2d<irr::u32>(1024, 768);
	params.Bits = 16;
	params.Fullscreen = false;
	params.Stencilbuffer = false;
	params.Vsync = false;
	params.EventReceiver = 0;
	params.LoggingLevel = irr::ELL_NONE;
	return params;
}

//! Widest on screen, in pixels, a piece's blocks look where the viewer draws it from a coarse level (CoarseBelowPixels).
const irr::f32 ViewerDetailPixels = 4.f;

//! Widest on screen, in pixels, the blocks of a group of pieces look where the viewer draws the group as one (GroupBelowPixels).
const irr::f32 ViewerGroupPixels = 1.f;

//! How long the frame loop sleeps between polls of an inactive window, in
//! milliseconds: short enough that drawing resumes at once on focus.
const irr::u32 IdleSleepMs = 20;

//! Lowest height the sky is captured from, in world units.
const irr::f32 MinCaptureHeight = 10.f;

//! Height of the sky capture above a block of the given height, in world units.
/** 20 world units per unit of block height, 10 above it, never below 10: over
water the sky is captured just above sea level. A NaN height also gives 10. */
inline irr::f32 captureHeight(irr::f32 blockHeight)
{
	const irr::f32 h = blockHeight * 20.f + 10.f;
	return h >= MinCaptureHeight ? h : MinCaptureHeight; // NaN fails the test too
}

//! Where the sky is captured from for a camera at cameraPos: its X and Z, at
//! the capture height of the block under it. The camera's own Y plays no part.
/** The map is scaled by 10, so the block is looked up at (X / 10, Z / 10);
negative Z reaches the right row through the lookup's mirror rule. */
inline irr::core::vector3df skyCapturePoint(CWorldMapSceneNode& map, const irr::core::vector3df& cameraPos)
{
	const MapBlock& below = map.getMapBlock(cameraPos.X / 10.f, cameraPos.Z / 10.f);
	return irr::core::vector3df(cameraPos.X, captureHeight(below.height), cameraPos.Z);
}

//! How far above the block under it the ground clamp keeps the camera, in world units.
const irr::f32 GroundClampMargin = 15.f;

//! Whether a camera at cameraPos is over the drawn map: block (x, y) is drawn
//! from grid x - 0.5 to x + 0.5 and y - 0.5 to y + 0.5, at 10 world units a
//! grid unit, rows along -Z. False for NaN.
inline bool overDrawnMap(const CWorldMapSceneNode& map, const irr::core::vector3df& cameraPos)
{
	const irr::f32 x = cameraPos.X / 10.f, y = -cameraPos.Z / 10.f;
	return x >= -0.5f && x <= static_cast<irr::f32>(map.World.Parameters.MapWidth) - 0.5f
		&& y >= -0.5f && y <= static_cast<irr::f32>(map.World.Parameters.MapHeight) - 0.5f;
}

//! The lowest height the ground clamp lets a camera at cameraPos take.
/** Over the drawn map, the block under it, looked up as skyCapturePoint does,
at 10 world units a unit of height and never below the water line, plus the
margin: the mesh's corners are the mean of four blocks, so a slope rises above
the block's own height by part of a block's step. Outside it, where the lookup
would wrap and mirror onto blocks that are not drawn, the water line plus the
margin. */
inline irr::f32 groundClampHeight(CWorldMapSceneNode& map, const irr::core::vector3df& cameraPos)
{
	if (!overDrawnMap(map, cameraPos))
		return GroundClampMargin;
	const irr::f32 height = map.getMapBlock(cameraPos.X / 10.f, cameraPos.Z / 10.f).height;
	return (height > 0.f ? height * 10.f : 0.f) + GroundClampMargin;
}

//! The user camera's aspect ratio for a screen of the given size: its width
//! over its height, as the engine's camera starts with, so that a window the
//! window manager resized shows the view unstretched. A screen without area
//! (a window shrunk to nothing) keeps current.
inline irr::f32 viewAspectRatio(const irr::core::dimension2d<irr::u32>& screen, irr::f32 current)
{
	if (screen.Width == 0 || screen.Height == 0)
		return current;
	return static_cast<irr::f32>(screen.Width) / static_cast<irr::f32>(screen.Height);
}

//! The window caption: "Selvarinth map [" + driver name + "] FPS:" + fps in
//! decimal + ", seed " + the world's seed.
inline irr::core::stringw windowCaption(const wchar_t* driverName, irr::s32 fps, irr::u32 seed)
{
	irr::core::stringw caption(L"Selvarinth map [");
	caption += driverName;
	caption += L"] FPS:";

	// the engine's own int-to-string negates the value, which overflows for the
	// most negative s32; count in unsigned instead
	irr::u32 magnitude = fps < 0 ? 0u - static_cast<irr::u32>(fps) : static_cast<irr::u32>(fps);
	wchar_t digits[12];
	irr::u32 at = sizeof(digits) / sizeof(digits[0]);
	digits[--at] = L'\0';
	do
	{
		digits[--at] = static_cast<wchar_t>(L'0' + magnitude % 10);
		magnitude /= 10;
	} while (magnitude != 0);
	if (fps < 0)
		digits[--at] = L'-';
	caption += &digits[at];
	caption += L", seed ";
	caption += irr::core::stringw(std::to_string(seed).c_str());
	return caption;
}

#endif
