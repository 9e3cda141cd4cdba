#include "MapPicture.h"
#include "CPosixWriteFile.h"
#include "CStringWriteFile.h"
#include "CWorldMapSceneNode.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

using namespace irr;

namespace
{

// A float pixel coordinate clamped into [low, high] before it becomes an int.
s32 clampToInt(f64 v, s32 low, s32 high)
{
	if (!(v > low)) // also NaN
		return low;
	if (v >= high)
		return high;
	return static_cast<s32>(v);
}

// One texel of the atlas at (u, v): u across the columns, v down the rows
// from the image's top row, nearest texel, clamped to the image.
video::SColor sampleAtlas(video::IImage* atlas, f64 u, f64 v)
{
	const core::dimension2d<u32> size = atlas->getDimension();
	const s32 w = static_cast<s32>(size.Width), h = static_cast<s32>(size.Height);
	return atlas->getPixel(clampToInt(std::floor(u * w), 0, w - 1),
		clampToInt(std::floor(v * h), 0, h - 1));
}

// Texel times vertex colour per channel, as the solid material does with
// lighting off; the picture is opaque like the drawn map.
video::SColor modulate(video::SColor texel, f64 r, f64 g, f64 b)
{
	const auto channel = [](u32 t, f64 c) {
		return static_cast<u32>(clampToInt(std::floor(t * c / 255.0 + 0.5), 0, 255));
	};
	return video::SColor(255, channel(texel.getRed(), r), channel(texel.getGreen(), g),
		channel(texel.getBlue(), b));
}

// Encodes picture as a PNG into out with the engine's writer. Returns null
// when done, otherwise the reason.
const char* encodePng(video::IVideoDriver* driver, video::IImage* picture, io::IWriteFile* out)
{
	for (u32 i = 0; i < driver->getImageWriterCount(); ++i)
		if (driver->getImageWriter(i)->isAWriteableFileExtension("picture.png"))
			return driver->getImageWriter(i)->writeImage(out, picture) ? nullptr : "the PNG writer failed";
	return "the engine has no PNG writer";
}

// The engine's writers report no failure of their own, so what they wrote
// must read back as a picture of its size; check is what was read, or null.
std::string readBack(video::IImage* check, const video::IImage* picture)
{
	const bool same = check && check->getDimension() == picture->getDimension();
	if (check)
		check->drop();
	return same ? "" : "the written picture does not read back";
}

} // end anonymous namespace

bool drawMap(const CWorldMapSceneNode& node, video::IImage* atlas, video::IImage* picture,
	s32 scale)
{
	const core::dimension2d<u32> size = picture->getDimension();
	const s32 width = static_cast<s32>(size.Width), height = static_cast<s32>(size.Height);

	const u32 triangles = node.Indices.size() / 3;
	for (u32 k = 0; k < triangles; ++k)
	{
		const video::S3DVertex* v[3];
		f64 px[3], py[3];
		for (u32 c = 0; c < 3; ++c)
		{
			const u32 index = node.Indices[3 * k + c];
			if (index >= node.Vertices.size())
				return false;
			v[c] = &node.Vertices[index];
			px[c] = (static_cast<f64>(v[c]->Pos.X) + 0.5) * scale;
			py[c] = (static_cast<f64>(v[c]->Pos.Y) + 0.5) * scale;
			if (!std::isfinite(px[c]) || !std::isfinite(py[c]))
				return false;
		}

		const f64 area = (px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0]);
		if (area == 0.0)
			continue; // covers no pixel
		// both triangles of a quad claim their shared edge; a hair of
		// tolerance keeps rounding from leaving a pixel to neither
		const f64 tolerance = -1e-9;

		const s32 x0 = clampToInt(std::floor(std::fmin(px[0], std::fmin(px[1], px[2]))), 0, width);
		const s32 x1 = clampToInt(std::ceil(std::fmax(px[0], std::fmax(px[1], px[2]))), 0, width);
		const s32 y0 = clampToInt(std::floor(std::fmin(py[0], std::fmin(py[1], py[2]))), 0, height);
		const s32 y1 = clampToInt(std::ceil(std::fmax(py[0], std::fmax(py[1], py[2]))), 0, height);

		for (s32 y = y0; y < y1; ++y)
		{
			const f64 cy = y + 0.5;
			for (s32 x = x0; x < x1; ++x)
			{
				const f64 cx = x + 0.5;
				// barycentric weights from the edge opposite each vertex
				const f64 w0 = ((px[1] - cx) * (py[2] - cy) - (py[1] - cy) * (px[2] - cx)) / area;
				const f64 w1 = ((px[2] - cx) * (py[0] - cy) - (py[2] - cy) * (px[0] - cx)) / area;
				const f64 w2 = 1.0 - w0 - w1;
				if (w0 < tolerance || w1 < tolerance || w2 < tolerance)
					continue;

				const f64 u = w0 * v[0]->TCoords.X + w1 * v[1]->TCoords.X + w2 * v[2]->TCoords.X;
				const f64 t = w0 * v[0]->TCoords.Y + w1 * v[1]->TCoords.Y + w2 * v[2]->TCoords.Y;
				const video::SColor c0 = v[0]->Color, c1 = v[1]->Color, c2 = v[2]->Color;
				const f64 r = w0 * c0.getRed() + w1 * c1.getRed() + w2 * c2.getRed();
				const f64 g = w0 * c0.getGreen() + w1 * c1.getGreen() + w2 * c2.getGreen();
				const f64 b = w0 * c0.getBlue() + w1 * c1.getBlue() + w2 * c2.getBlue();
				picture->setPixel(x, y, modulate(sampleAtlas(atlas, u, t), r, g, b));
			}
		}
	}
	return true;
}

std::string writePng(video::IVideoDriver* driver, video::IImage* picture, const std::string& file)
{
	CPosixWriteFile* out = new CPosixWriteFile(file.c_str());
	errno = 0;
	const char* failed = out->good() ? encodePng(driver, picture, out) : nullptr;
	const bool encoderMemory = failed && errno == ENOMEM; // libpng's malloc says only this
	const bool closed = out->close();
	const int reason = out->reason();
	out->drop();
	if (!closed)
		return std::strerror(reason);
	if (encoderMemory)
		throw std::bad_alloc(); // out of memory, as everywhere else
	if (failed)
		return failed;
	errno = 0;
	video::IImage* check = driver->createImageFromFile(file.c_str());
	if (!check && errno == ENOMEM)
		throw std::bad_alloc();
	return readBack(check, picture);
}

std::string pngBytes(IrrlichtDevice* device, video::IImage* picture, std::string& bytes)
{
	CStringWriteFile* out = new CStringWriteFile("picture.png", bytes);
	errno = 0;
	const char* failed = encodePng(device->getVideoDriver(), picture, out);
	const bool outOfMemory = out->outOfMemory();
	out->drop();
	if (failed && (outOfMemory || errno == ENOMEM)) // libpng's malloc says only ENOMEM
		throw std::bad_alloc();
	if (failed)
		return failed;
	if (bytes.size() > INT_MAX)
		return "the picture is too large for the engine to read back";
	io::IReadFile* in = device->getFileSystem()->createMemoryReadFile(&bytes[0],
		static_cast<s32>(bytes.size()), "picture.png");
	errno = 0;
	video::IImage* check = in ? device->getVideoDriver()->createImageFromFile(in) : nullptr;
	if (in)
		in->drop();
	if (!check && errno == ENOMEM)
		throw std::bad_alloc();
	return readBack(check, picture);
}
