/*
 * Builds a file name from a seed and a local time, and turns the frame being drawn into PNG bytes
 * written to a path; failures come back as text.
 */
#include "Screenshot.h"

#include "OutputFiles.h"
#include "PngEncoder.h"
#include "Window.h"

#include <cstdio>
#include <new>

using namespace irr;

std::string screenshotName(u32 seed, const std::tm& t)
{
	char name[80];
	// std::tm counts years from 1900 and months from 0, so tm_year 126 and tm_mon 11 print as
	// 202612.
	std::snprintf(name, sizeof(name), "selvarinth-seed-%u-%04d%02d%02d-%02d%02d%02d.png",
		static_cast<unsigned>(seed), t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
		t.tm_hour, t.tm_min, t.tm_sec);
	return name;
}

std::string saveScreenshot(video::IVideoDriver* driver, const std::string& path)
{
	PngImage png;
	png.Width = driver->getScreenSize().Width;
	png.Height = driver->getScreenSize().Height;
	png.Pixels = EPP_RGB;
	png.BitDepth = 8;
	if (!platform::readDrawnFrame(png.Width, png.Height, png.Samples))
		return "cannot save " + path + ": the graphics driver gives no picture of the window";

	// a picture too large for the memory left costs the picture, not the viewer
	try
	{
		std::string bytes;
		// Encoding goes to memory first, so a refused picture never reaches writeOutput.
		const std::string refused = encodePng(png, bytes);
		if (!refused.empty())
			return "cannot save " + path + ": " + refused;
		return writeOutput(path, bytes);
	}
	catch (const std::bad_alloc&)
	{
		return "cannot save " + path + ": out of memory";
	}
}
