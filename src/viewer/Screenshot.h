// F12: the window's picture as a PNG in the working directory, named after
// the world, its size and parameters, the time and the shot's count in that
// second; written as the tool writes its files, but only ever as a new file.

#ifndef SELVARINTH_SCREENSHOT_H_INCLUDED
#define SELVARINTH_SCREENSHOT_H_INCLUDED

#include "scene/CWorldMapSceneNode.h"

#include <irrlicht.h>

#include <ctime>
#include <functional>
#include <string>

//! "size-100x100", then each other parameter that differs from the defaults as
//! the overlay names it, made fit for a file name: "size-200x150-smooth-radius-8".
std::string parametersInName(const SWorldParameters& parameters);

//! "selvarinth-seed-7-size-100x100-20261225-153000-1.png" for the first shot
//! of seed 7's default world in that second of local time; count from 1.
std::string screenshotName(irr::u32 seed, const SWorldParameters& parameters, const std::tm& localTime,
	unsigned count);

//! Saves the frame being drawn (before the scene ends) as a PNG, whole or not
//! at all, under the first of screenshotName's counts where nothing is:
//! never over a file, never through a link. The name in path; "" or why not.
std::string saveScreenshot(irr::video::IVideoDriver* driver, irr::u32 seed,
	const SWorldParameters& parameters, const std::tm& localTime, std::string& path);

//! Saves count shots of the frame drawn so far, each its own file, saying each
//! through programMessage. At scale K > 1 the scene is drawn anew at K times
//! the window's size into target (made, or made again at a new size, here),
//! in tiles of the driver's largest picture where K times the window is
//! larger, each through its part of the camera's frustum; with drawOver(at,
//! whole) after each (the overlay, its tile at pixel at of a picture of
//! whole), and the window's frame left as it was.
void saveScreenshots(irr::video::IVideoDriver* driver, irr::scene::ISceneManager* smgr, irr::u32 count,
	irr::u32 scale, irr::u32 seed, const SWorldParameters& parameters, const std::tm& localTime,
	irr::video::ITexture*& target,
	const std::function<void(const irr::core::position2d<irr::s32>&, const irr::core::dimension2d<irr::u32>&)>& drawOver);

//! Largest --screenshot-scale.
const irr::u32 MaxScreenshotScale = 4;

//! For the tests alone: a side in pixels that caps the driver's largest picture, to draw shots in tiles.
const char* const TestLargestTargetVariable = "SELVARINTH_TEST_LARGEST_TARGET";

//! The largest picture --screenshot-scale draws into at once: the driver's, or the tests' cap.
irr::core::dimension2d<irr::u32> largestTarget(irr::video::IVideoDriver* driver);

#endif
