#include "PngEncoder.h"

#include <irrlicht.h>
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <new>

namespace
{

// What the callbacks learn while libpng runs, for the C++ side to act on
// once libpng's jump has brought control back.
struct Encoding
{
	std::string* Out = nullptr;
	bool OutOfMemory = false;
	std::string Error; // libpng's own words, never printed by libpng itself
};

Encoding* encodingOf(png_structp png)
{
	return static_cast<Encoding*>(png_get_error_ptr(png));
}

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
	Encoding* encoding = encodingOf(png);
	try
	{
		encoding->Out->append(reinterpret_cast<const char*>(data), length);
	}
	catch (const std::bad_alloc&)
	{
		encoding->OutOfMemory = true;
		png_error(png, "out of memory"); // unwinds through libpng's own jump
	}
}

void flushNothing(png_structp) {}

// libpng's default handlers print to standard error; these keep the words
// for the caller, whose message is the one the user sees.
[[noreturn]] void keepError(png_structp png, png_const_charp message)
{
	encodingOf(png)->Error = message ? message : "libpng failed";
	png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Every allocation of libpng and of zlib under it comes here, so that a
// failed one is known as such whatever message libpng makes of it.
png_voidp allocate(png_structp png, png_alloc_size_t size)
{
	png_voidp p = std::malloc(size);
	if (!p)
		encodingOf(png)->OutOfMemory = true;
	return p;
}

void release(png_structp, png_voidp p)
{
	std::free(p);
}

// The part under libpng's jump: nothing here has a destructor to skip.
bool encodeRows(const PngImage& image, png_text* text, int textCount, png_bytep* rows,
	Encoding* encoding)
{
	png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, encoding, keepError,
		ignoreWarning, encoding, allocate, release);
	if (!png)
	{
		encoding->OutOfMemory = true; // its only failure for a matching version
		return false;
	}
	png_infop info = png_create_info_struct(png);
	if (!info || setjmp(png_jmpbuf(png)))
	{
		png_destroy_write_struct(&png, &info);
		return false;
	}
	png_set_write_fn(png, encoding, appendBytes, flushNothing);
	png_set_compression_level(png, image.Compression);
	png_set_IHDR(png, info, image.Width, image.Height, image.BitDepth,
		image.Channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
		PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	if (textCount > 0)
		png_set_text(png, info, text, textCount);
	png_set_rows(png, info, rows);
	png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
	png_destroy_write_struct(&png, &info);
	return true;
}

} // end anonymous namespace

std::string encodePng(const PngImage& image, std::string& bytes)
{
	const size_t rowBytes = static_cast<size_t>(image.Width) * image.Channels * (image.BitDepth / 8);
	if (image.Width == 0 || image.Height == 0 || (image.Channels != 1 && image.Channels != 3)
		|| (image.BitDepth != 8 && image.BitDepth != 16)
		|| image.Samples.size() != rowBytes * image.Height)
		return "not a picture PNG holds";

	std::vector<png_text> text(image.Text.size());
	for (size_t i = 0; i < text.size(); ++i)
	{
		text[i] = png_text();
		text[i].compression = PNG_TEXT_COMPRESSION_NONE;
		text[i].key = const_cast<char*>(image.Text[i].first.c_str());
		text[i].text = const_cast<char*>(image.Text[i].second.c_str());
		text[i].text_length = image.Text[i].second.size();
	}
	std::vector<png_bytep> rows(image.Height);
	for (unsigned y = 0; y < image.Height; ++y)
		rows[y] = const_cast<png_bytep>(&image.Samples[y * rowBytes]);
	std::string out;
	Encoding encoding;
	encoding.Out = &out;
	const bool encoded = encodeRows(image, text.data(), static_cast<int>(text.size()), rows.data(),
		&encoding);
	if (encoding.OutOfMemory)
		throw std::bad_alloc(); // said as "out of memory", as everywhere else
	if (!encoded)
		return encoding.Error.empty() ? "libpng failed" : encoding.Error;
	bytes.swap(out);
	return "";
}

std::string encodePicturePng(const irr::video::IImage& picture, std::string& bytes)
{
	const irr::video::IImage& image = picture;
	PngImage png;
	png.Width = image.getDimension().Width;
	png.Height = image.getDimension().Height;
	png.Channels = 3;
	png.Compression = -1; // Z_DEFAULT_COMPRESSION: the bytes pictures have always had
	png.Samples.reserve(static_cast<size_t>(png.Width) * png.Height * 3);
	for (unsigned y = 0; y < png.Height; ++y)
		for (unsigned x = 0; x < png.Width; ++x)
		{
			const irr::video::SColor c = image.getPixel(x, y);
			png.Samples.push_back(static_cast<unsigned char>(c.getRed()));
			png.Samples.push_back(static_cast<unsigned char>(c.getGreen()));
			png.Samples.push_back(static_cast<unsigned char>(c.getBlue()));
		}
	return encodePng(png, bytes);
}
