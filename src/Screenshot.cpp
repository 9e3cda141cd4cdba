#include "Screenshot.h"

#include "AtomicFiles.h"
#include "CPosixWriteFile.h"
#include "PngEncoder.h"
#include "Window.h"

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
	PngImage png;
	png.Width = driver->getScreenSize().Width;
	png.Height = driver->getScreenSize().Height;
	png.Channels = 3;
	png.BitDepth = 8;
	if (!platform::readDrawnFrame(png.Width, png.Height, png.Samples))
		return "cannot save " + path + ": the graphics driver gives no picture of the window";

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
