#include "viewer/Screenshot.h"

#include "files/OutputFiles.h"
#include "files/PngEncoder.h"
#include "options/WorldOptions.h"
#include "platform/ProgramMessage.h"
#include "platform/Window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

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

// Encodes png and writes it under the first free name.
std::string writeShot(const PngImage& png, u32 seed, const SWorldParameters& parameters, const std::tm& localTime,
	std::string& path)
{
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

PngImage shotImage(const core::dimension2d<u32>& size)
{
	PngImage png;
	png.Width = size.Width;
	png.Height = size.Height;
	png.Pixels = EPP_RGB;
	png.BitDepth = 8;
	return png;
}

std::string saveShot(const core::dimension2d<u32>& size, bool fromTarget, u32 seed,
	const SWorldParameters& parameters, const std::tm& localTime, std::string& path)
{
	path = screenshotName(seed, parameters, localTime, 1);
	PngImage png = shotImage(size);
	if (!platform::readDrawnFrame(png.Width, png.Height, png.Samples, fromTarget))
		return "cannot save " + path + ": the graphics driver gives no picture of the window";
	return writeShot(png, seed, parameters, localTime, path);
}

// The projection that draws only the part of the picture from pixel
// (left, top), size pixels large, of a picture of whole pixels drawn
// through projection: its clip space scaled and moved, so that the
// part fills the viewport, perspective or orthographic alike.
core::matrix4 partOfView(const core::matrix4& projection, const core::dimension2d<u32>& whole,
	const core::position2d<s32>& at, const core::dimension2d<u32>& size)
{
	const f32 x0 = 2.f * at.X / whole.Width - 1.f, x1 = 2.f * (at.X + static_cast<f32>(size.Width)) / whole.Width - 1.f;
	const f32 y1 = 1.f - 2.f * at.Y / whole.Height, y0 = 1.f - 2.f * (at.Y + static_cast<f32>(size.Height)) / whole.Height;
	const f32 ax = 2.f / (x1 - x0), bx = -(x1 + x0) / (x1 - x0);
	const f32 ay = 2.f / (y1 - y0), by = -(y1 + y0) / (y1 - y0);
	core::matrix4 part(projection);
	for (u32 c = 0; c < 4; ++c) // clip x' = ax x + bx w, and y alike, in every column
	{
		part[c * 4 + 0] = ax * projection[c * 4 + 0] + bx * projection[c * 4 + 3];
		part[c * 4 + 1] = ay * projection[c * 4 + 1] + by * projection[c * 4 + 3];
	}
	return part;
}

} // end anonymous namespace

std::string saveScreenshot(video::IVideoDriver* driver, u32 seed, const SWorldParameters& parameters,
	const std::tm& localTime, std::string& path)
{
	return saveShot(driver->getScreenSize(), false, seed, parameters, localTime, path);
}

core::dimension2d<u32> largestTarget(video::IVideoDriver* driver)
{
	core::dimension2d<u32> most = driver->getMaxTextureSize();
	// for the tests alone: a driver with smaller pictures, to draw in tiles
	if (const char* cap = std::getenv(TestLargestTargetVariable))
	{
		const unsigned long n = std::strtoul(cap, nullptr, 10);
		if (n >= 16 && n < most.Width)
			most.Width = static_cast<u32>(n);
		if (n >= 16 && n < most.Height)
			most.Height = static_cast<u32>(n);
	}
	return most;
}

void saveScreenshots(video::IVideoDriver* driver, scene::ISceneManager* smgr, u32 count, u32 scale, u32 seed,
	const SWorldParameters& parameters, const std::tm& localTime, video::ITexture*& target,
	const std::function<void(const core::position2d<s32>&, const core::dimension2d<u32>&)>& drawOver)
{
	if (scale <= 1)
	{
		for (u32 shot = 0; shot < count; ++shot)
		{
			std::string path;
			const std::string failed = saveScreenshot(driver, seed, parameters, localTime, path);
			programMessage(failed.empty() ? "screenshot saved as " + path : failed);
		}
		return;
	}

	// K times the window, in as few tiles as the driver's largest picture
	// allows, each the same view through its part of the camera's frustum
	const core::dimension2d<u32> size(driver->getScreenSize().Width * scale, driver->getScreenSize().Height * scale);
	const std::string named = std::to_string(size.Width) + "x" + std::to_string(size.Height);
	const core::dimension2d<u32> most = largestTarget(driver);
	const u32 across = (size.Width + most.Width - 1) / most.Width, down = (size.Height + most.Height - 1) / most.Height;
	const core::dimension2d<u32> tile((size.Width + across - 1) / across, (size.Height + down - 1) / down);
	if (target && target->getSize() != tile)
	{
		driver->removeTexture(target);
		target = nullptr;
	}
	if (!target)
		target = driver->addRenderTargetTexture(tile, "screenshot", video::ECF_A8R8G8B8);
	std::string path = screenshotName(seed, parameters, localTime, 1);
	PngImage png = shotImage(size);
	std::string failed;
	try
	{
		png.Samples.resize(static_cast<size_t>(size.Width) * size.Height * 3);
	}
	catch (const std::bad_alloc&)
	{
		failed = "cannot save " + path + ": out of memory";
	}
	scene::ICameraSceneNode* camera = smgr->getActiveCamera();
	const core::matrix4 projection = camera ? camera->getProjectionMatrix() : core::matrix4();
	const bool orthogonal = camera && camera->isOrthogonal();
	std::vector<unsigned char> part;
	for (u32 t = 0; failed.empty() && t < across * down; ++t)
	{
		const core::position2d<s32> at(static_cast<s32>(t % across * tile.Width), static_cast<s32>(t / across * tile.Height));
		if (!target || !driver->setRenderTarget(target, true, true, video::SColor(0, 0, 0, 255)))
		{
			failed = "cannot save a screenshot of " + named + ": the driver has no picture that large to draw into";
			break;
		}
		if (camera && (across > 1 || down > 1))
			camera->setProjectionMatrix(partOfView(projection, size, at, tile), orthogonal);
		smgr->drawAll();
		drawOver(at, size);
		if (!platform::readDrawnFrame(tile.Width, tile.Height, part, true))
			failed = "cannot save " + path + ": the graphics driver gives no picture of the window";
		// the tile's rows into the picture, those past its edges left out
		const u32 wide = core::min_(tile.Width, size.Width - static_cast<u32>(at.X));
		const u32 high = core::min_(tile.Height, size.Height - static_cast<u32>(at.Y));
		for (u32 y = 0; failed.empty() && y < high; ++y)
			std::memcpy(&png.Samples[(static_cast<size_t>(at.Y + y) * size.Width + static_cast<u32>(at.X)) * 3],
				&part[static_cast<size_t>(y) * tile.Width * 3], static_cast<size_t>(wide) * 3);
	}
	if (camera && (across > 1 || down > 1))
		camera->setProjectionMatrix(projection, orthogonal);
	driver->setRenderTarget(0, false, false); // the window's frame as it was
	for (u32 shot = 0; shot < count; ++shot)
	{
		const std::string said = failed.empty() ? writeShot(png, seed, parameters, localTime, path) : failed;
		programMessage(said.empty() ? "screenshot saved as " + path : said);
	}
}
