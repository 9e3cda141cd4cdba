#include "Screenshot.h"

#include "AtomicFiles.h"
#include "CPosixWriteFile.h"
#include "PngEncoder.h"

#include <cstdio>
#include <cstring>

using namespace irr;

std::string screenshotName(u32 seed, const std::tm& t)
{
	char name[80];
	std::snprintf(name, sizeof(name), "selvarinth-seed-%u-%04d%02d%02d-%02d%02d%02d.png",
		static_cast<unsigned>(seed), t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
		t.tm_hour, t.tm_min, t.tm_sec);
	return name;
}

std::string saveScreenshot(video::IVideoDriver* driver, const std::string& path)
{
	video::IImage* shot = driver->createScreenShot();
	if (!shot)
		return "cannot save " + path + ": the driver gives no picture of the window";
	PngImage png;
	png.Width = shot->getDimension().Width;
	png.Height = shot->getDimension().Height;
	png.Channels = 3;
	png.BitDepth = 8;
	png.Samples.reserve(static_cast<size_t>(png.Width) * png.Height * 3);
	for (u32 y = 0; y < png.Height; ++y)
		for (u32 x = 0; x < png.Width; ++x)
		{
			const video::SColor c = shot->getPixel(x, y);
			png.Samples.push_back(static_cast<unsigned char>(c.getRed()));
			png.Samples.push_back(static_cast<unsigned char>(c.getGreen()));
			png.Samples.push_back(static_cast<unsigned char>(c.getBlue()));
		}
	shot->drop();

	std::string bytes;
	if (!encodePng(png, bytes))
		return "cannot save " + path + ": the picture does not encode as PNG";

	AtomicFiles files;
	const std::string temporary = files.create(path);
	if (temporary.empty())
		return files.error();
	CPosixWriteFile* out = new CPosixWriteFile(temporary.c_str());
	for (size_t done = 0; done < bytes.size() && out->good();)
		done += static_cast<size_t>(out->write(bytes.data() + done, static_cast<u32>(bytes.size() - done)));
	const bool closed = out->close();
	const int reason = out->reason();
	out->drop();
	if (!closed)
		return "cannot write " + path + ": " + std::strerror(reason);
	return files.commit() ? "" : files.error();
}
