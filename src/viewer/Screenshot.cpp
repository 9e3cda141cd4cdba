#include "viewer/Screenshot.h"

#include "files/OutputFiles.h"
#include "files/PngEncoder.h"
#include "platform/Window.h"
#include "options/WorldOptions.h"

#include <cstdio>
#include <new>

using namespace irr;

std::string parametersInName(const SWorldParameters& parameters)
{
	std::vector<SWorldParameterValue> named = changedParameters(parameters);
	if (named.empty() || std::string(named.front().Name) != "size") // the size always
		named.insert(named.begin(), {"size", {parameters.MapWidth, parameters.MapHeight}});
	std::string text;
	for (const SWorldParameterValue& p : named)
	{
		text += text.empty() ? "" : "-";
		for (const char* c = p.Name; *c; ++c)
			text += *c == ' ' ? '-' : *c;
		for (size_t i = 0; i < p.Values.size(); ++i)
			text += (i ? "x" : "-") + std::to_string(p.Values[i]);
	}
	return text;
}

std::string screenshotName(u32 seed, const SWorldParameters& parameters, const std::tm& t, unsigned count)
{
	char stamp[48];
	std::snprintf(stamp, sizeof(stamp), "%04d%02d%02d-%02d%02d%02d-%u",
		t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, count);
	return "selvarinth-seed-" + std::to_string(seed) + "-" + parametersInName(parameters) + "-" + stamp + ".png";
}

std::string saveScreenshot(video::IVideoDriver* driver, u32 seed, const SWorldParameters& parameters,
	const std::tm& localTime, std::string& path)
{
	path = screenshotName(seed, parameters, localTime, 1);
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
		const std::string refused = encodePng(png, bytes);
		if (!refused.empty())
			return "cannot save " + path + ": " + refused;
		// the name is foreseeable: taken by anyone, even as a link, it is passed over
		return writeNewOutput([&](unsigned count) {
			return screenshotName(seed, parameters, localTime, count);
		}, bytes, path);
	}
	catch (const std::bad_alloc&)
	{
		return "cannot save " + path + ": out of memory";
	}
}
