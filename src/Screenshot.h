// F12: the window's picture as a PNG in the working directory, named after
// the world and the time, written as the tool writes its files.

#ifndef SELVARINTH_SCREENSHOT_H_INCLUDED
#define SELVARINTH_SCREENSHOT_H_INCLUDED

#include <irrlicht.h>

#include <ctime>
#include <string>

//! "selvarinth-seed-7-20261225-153000.png" for seed 7 at that local time.
std::string screenshotName(irr::u32 seed, const std::tm& localTime);

//! Saves the frame being drawn (before the scene ends) as a PNG at path, whole or not at all; "" or why not.
std::string saveScreenshot(irr::video::IVideoDriver* driver, const std::string& path);

#endif
