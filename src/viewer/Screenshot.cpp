#include "viewer/Screenshot.h"

#include "files/OutputFiles.h"
#include "files/PngEncoder.h"
#include "options/WorldOptions.h"
#include "platform/ProgramMessage.h"
#include "platform/Window.h"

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

namespace
{

std::string saveShot(const core::dimension2d<u32>& size, bool fromTarget, u32 seed,
	const SWorldParameters& parameters, const std::tm& localTime, std::string& path)
{
	path = screenshotName(seed, parameters, localTime, 1);
	PngImage png;
	png.Width = size.Width;
	png.Height = size.Height;
	png.Pixels = EPP_RGB;
	png.BitDepth = 8;
	if (!platform::readDrawnFrame(png.Width, png.Height, png.Samples, fromTarget))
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

} // end anonymous namespace

std::string saveScreenshot(video::IVideoDriver* driver, u32 seed, const SWorldParameters& parameters,
	const std::tm& localTime, std::string& path)
{
	return saveShot(driver->getScreenSize(), false, seed, parameters, localTime, path);
}

std::string saveTargetShot(const core::dimension2d<u32>& size, u32 seed,
	const SWorldParameters& parameters, const std::tm& localTime, std::string& path)
{
	return saveShot(size, true, seed, parameters, localTime, path);
}

void saveScreenshots(video::IVideoDriver* driver, scene::ISceneManager* smgr, u32 count, u32 scale, u32 seed,
	const SWorldParameters& parameters, const std::tm& localTime, video::ITexture*& target,
	const std::function<void()>& drawOver)
{
	const core::dimension2d<u32> size(driver->getScreenSize().Width * scale, driver->getScreenSize().Height * scale);
	const std::string named = std::to_string(size.Width) + "x" + std::to_string(size.Height);
	if (scale > 1)
	{
		const core::dimension2d<u32> most = driver->getMaxTextureSize();
		if (size.Width > most.Width || size.Height > most.Height)
		{
			programMessage("cannot save a screenshot of " + named + ": the driver draws pictures of at most "
				+ std::to_string(most.Width) + "x" + std::to_string(most.Height));
			return;
		}
		if (target && target->getSize() != size)
		{
			driver->removeTexture(target);
			target = nullptr;
		}
		if (!target)
			target = driver->addRenderTargetTexture(size, "screenshot", video::ECF_A8R8G8B8);
		if (!target || !driver->setRenderTarget(target, true, true, video::SColor(0, 0, 0, 255)))
		{
			programMessage("cannot save a screenshot of " + named + ": the driver has no picture that large to draw into");
			return;
		}
		smgr->drawAll();
		drawOver();
	}
	for (u32 shot = 0; shot < count; ++shot)
	{
		std::string path;
		const std::string failed = scale > 1 ? saveTargetShot(size, seed, parameters, localTime, path)
			: saveScreenshot(driver, seed, parameters, localTime, path);
		programMessage(failed.empty() ? "screenshot saved as " + path : failed);
	}
	if (scale > 1)
		driver->setRenderTarget(0, false, false); // the window's frame as it was
}
