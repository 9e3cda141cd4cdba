// The sky around the camera as files an engine takes for a skybox: six cube
// faces drawn from the live sky's capture point with a camera of a quarter
// turn, written as faces, a strip, panoramas and a sidecar (files/SkyForms.h).
// F11 writes them beside the screenshots; --capture-sky PREFIX writes them
// and ends the viewer.

#ifndef SELVARINTH_SKY_CAPTURE_H_INCLUDED
#define SELVARINTH_SKY_CAPTURE_H_INCLUDED

#include "files/SkyForms.h"
#include "options/WorldOptions.h"
#include "viewer/ViewerViews.h"

#include <irrlicht.h>

#include <ctime>
#include <string>

class CWorldMapSceneNode;

//! The sky's faces by default: the live sky's render targets' side.
const irr::u32 DefaultSkySize = 512;

//! The smallest and largest --sky-size the option takes; the driver may draw less.
const irr::u32 MinSkySize = 16;
const irr::u32 MaxSkySize = 16384;

//! The files' axes (right-handed, Y up, as selvarinth-world's exports) of a
//! direction or point of the viewer's world (the engine's left-handed frame):
//! (X, Y, Z) is (X, Y, -Z).
inline irr::core::vector3df filesAxesOf(const irr::core::vector3df& v)
{
	return irr::core::vector3df(v.X, v.Y, -v.Z);
}

//! Draws the scene from point (viewer's axes) into six faces of size x size,
//! with hidden (the skybox) out of the pictures and the planes nearPlane and
//! farPlane, and reads them back as SkyForms lays them out. The active camera,
//! hidden's visibility and the frame buffer as render target are as they were
//! afterwards. "" or why not (a size the driver cannot draw, no picture).
std::string captureSkyFaces(irr::video::IVideoDriver* driver, irr::scene::ISceneManager* smgr,
	const irr::core::vector3df& point, irr::u32 size, irr::scene::ISceneNode* hidden,
	irr::f32 nearPlane, irr::f32 farPlane, SkyFaces& faces);

//! Where and of what a capture was taken, for its sidecar.
struct SkyShot
{
	irr::core::vector3df Point;  //!< the capture point, viewer's axes
	SViewPose View;              //!< the camera's view when it was taken
	WorldChoice World;
	SWorldParameters Parameters;
	irr::u32 Size = DefaultSkySize;
};

//! The sidecar PREFIX.json of the set at prefix: where, the view, the world,
//! the files, the face order and orientation, the size and colour spaces.
std::string skySidecar(const SkyShot& shot, const std::string& prefix);

//! "selvarinth-sky-seed-7-size-100x100-20261225-153000-1", the prefix F11
//! gives the set, named as screenshotName names a screenshot; count from 1.
std::string skyCaptureName(irr::u32 seed, const SWorldParameters& parameters, const std::tm& localTime,
	unsigned count);

//! Captures the sky around map's camera and writes its set under prefix (an
//! old one replaced), or with an empty prefix under the first of
//! skyCaptureName's where no file of the set lies; path: the prefix used.
//! "" or a one-line reason.
std::string saveSky(irr::video::IVideoDriver* driver, irr::scene::ISceneManager* smgr,
	CWorldMapSceneNode& map, const SkyShot& shot, const std::string& prefix, const std::tm& localTime,
	std::string& path);

//! The line that says where a set went: "sky saved as P-px.png to -nz.png, ... and .json".
std::string skySavedLine(const std::string& prefix);

#endif
