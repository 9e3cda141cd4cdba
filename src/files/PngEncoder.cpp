#include "PngEncoder.h"

#include <png.h>

#include <csetjmp>
#include <new>

namespace
{

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
	std::string* out = static_cast<std::string*>(png_get_io_ptr(png));
	try
	{
		out->append(reinterpret_cast<const char*>(data), length);
	}
	catch (const std::bad_alloc&)
	{
		png_error(png, "out of memory"); // unwinds through libpng's own jump
	}
}

void flushNothing(png_structp) {}

// Quiet: a failure shows as the encoder's false, not as libpng's text.
void ignoreWarning(png_structp, png_const_charp) {}

// The part under libpng's jump: nothing here has a destructor to skip.
bool encodeRows(const PngImage& image, png_text* text, int textCount, png_bytep* rows,
	std::string* out)
{
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
	if (!png)
		return false;
	png_infop info = png_create_info_struct(png);
	if (!info || setjmp(png_jmpbuf(png)))
	{
		png_destroy_write_struct(&png, &info);
		return false;
	}
	png_set_write_fn(png, out, appendBytes, flushNothing);
	png_set_compression_level(png, 1); // a third of the time of the default, hardly larger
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

bool encodePng(const PngImage& image, std::string& bytes)
{
	const size_t rowBytes = static_cast<size_t>(image.Width) * image.Channels * (image.BitDepth / 8);
	if (image.Width == 0 || image.Height == 0 || (image.Channels != 1 && image.Channels != 3)
		|| (image.BitDepth != 8 && image.BitDepth != 16)
		|| image.Samples.size() != rowBytes * image.Height)
		return false;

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
	if (!encodeRows(image, text.data(), static_cast<int>(text.size()), rows.data(), &out))
		return false;
	bytes.swap(out);
	return true;
}
