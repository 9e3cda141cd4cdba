#include "files/PngEncoder.h"

#include <irrlicht.h>
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

// What the callbacks learn while libpng runs, for the C++ side to act on once
// libpng's jump has brought control back. Nothing here allocates inside a
// callback: an exception must never cross libpng's C code.
struct Encoding
{
	PngSink Sink;
	bool OutOfMemory = false;
	bool WriteFailed = false;
	char Error[256] = ""; // libpng's own words, never printed by libpng itself
};

Encoding* encodingOf(png_structp png)
{
	return static_cast<Encoding*>(png_get_error_ptr(png));
}

void writeBytes(png_structp png, png_bytep data, png_size_t length)
{
	Encoding* encoding = encodingOf(png);
	bool written = false;
	try
	{
		written = encoding->Sink(data, length);
	}
	catch (const std::bad_alloc&)
	{
		encoding->OutOfMemory = true;
	}
	catch (...)
	{
	}
	if (!written)
	{
		encoding->WriteFailed = !encoding->OutOfMemory;
		png_error(png, "write failed"); // unwinds through libpng's own jump
	}
}

void flushNothing(png_structp) {}

// libpng's default handlers print to standard error; these keep the words
// for the caller, whose message is the one the user sees.
[[noreturn]] void keepError(png_structp png, png_const_charp message)
{
	Encoding* encoding = encodingOf(png);
	std::strncpy(encoding->Error, message ? message : "libpng failed", sizeof encoding->Error - 1);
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

int channelsOf(E_PNG_PIXELS pixels)
{
	return pixels == EPP_RGB ? 3 : pixels == EPP_RGBA ? 4 : 1;
}

// The bytes of one row, or 0 for a layout PNG cannot hold.
size_t rowBytesOf(const PngLayout& layout)
{
	const bool palette = layout.Pixels == EPP_PALETTE;
	if (layout.Width == 0 || layout.Height == 0 || (layout.BitDepth != 8 && layout.BitDepth != 16)
		|| (palette && (layout.BitDepth != 8 || layout.Palette.empty()
			|| layout.Palette.size() % 3 != 0 || layout.Palette.size() > 3 * 256)))
		return 0;
	return static_cast<size_t>(layout.Width) * channelsOf(layout.Pixels) * (layout.BitDepth / 8);
}

} // end anonymous namespace

struct PngWriter::State
{
	Encoding Callbacks;
	png_structp Png = nullptr;
	png_infop Info = nullptr;
	PngLayout Layout; // the text and palette libpng points into
	std::vector<png_text> Text;
	std::vector<png_color> Palette;
	std::string Failure; // once a step has failed, every later one says the same

	void destroy()
	{
		if (Png)
			png_destroy_write_struct(&Png, &Info);
		Png = nullptr;
		Info = nullptr;
	}
};

namespace
{

using Step = void (*)(png_structp png, png_infop info, const void* argument);

// One step under libpng's jump: nothing in this frame has a destructor to skip.
bool underJump(png_structp png, png_infop info, Step step, const void* argument)
{
	if (setjmp(png_jmpbuf(png)))
		return false;
	step(png, info, argument);
	return true;
}

struct Header
{
	const PngLayout* Layout;
	png_text* Text;
	png_color* Palette;
};

void writeHeader(png_structp png, png_infop info, const void* argument)
{
	const Header& header = *static_cast<const Header*>(argument);
	const PngLayout& layout = *header.Layout;
	// the same settings for every picture, so that a picture written whole
	// or row by row comes out as the same bytes
	png_set_write_fn(png, png_get_error_ptr(png), writeBytes, flushNothing);
	png_set_compression_level(png, layout.Compression);
	const int colour = layout.Pixels == EPP_GREY ? PNG_COLOR_TYPE_GRAY
		: layout.Pixels == EPP_RGB ? PNG_COLOR_TYPE_RGB
		: layout.Pixels == EPP_RGBA ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_PALETTE;
	png_set_IHDR(png, info, layout.Width, layout.Height, layout.BitDepth, colour, PNG_INTERLACE_NONE,
		PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	if (layout.Pixels == EPP_PALETTE)
		png_set_PLTE(png, info, header.Palette, static_cast<int>(layout.Palette.size() / 3));
	if (!layout.Text.empty())
		png_set_text(png, info, header.Text, static_cast<int>(layout.Text.size()));
	png_write_info(png, info);
}

void writeRow(png_structp png, png_infop, const void* argument)
{
	png_write_row(png, static_cast<png_const_bytep>(argument));
}

void writeEnd(png_structp png, png_infop info, const void*)
{
	png_write_end(png, info);
}

} // end anonymous namespace

PngWriter::PngWriter() : S(new State)
{
}

PngWriter::~PngWriter()
{
	S->destroy();
	delete S;
}

std::string PngWriter::begin(const PngLayout& layout, PngSink sink)
{
	if (S->Png || !S->Failure.empty())
		return "the PNG was begun already";
	if (rowBytesOf(layout) == 0)
		return "not a picture PNG holds";
	S->Layout = layout;
	S->Callbacks.Sink = std::move(sink);
	S->Text.assign(layout.Text.size(), png_text());
	for (size_t i = 0; i < S->Text.size(); ++i)
	{
		S->Text[i].compression = PNG_TEXT_COMPRESSION_NONE;
		S->Text[i].key = const_cast<char*>(S->Layout.Text[i].first.c_str());
		S->Text[i].text = const_cast<char*>(S->Layout.Text[i].second.c_str());
		S->Text[i].text_length = S->Layout.Text[i].second.size();
	}
	for (size_t i = 0; i + 2 < layout.Palette.size(); i += 3)
		S->Palette.push_back(png_color{layout.Palette[i], layout.Palette[i + 1], layout.Palette[i + 2]});

	Encoding* callbacks = &S->Callbacks;
	S->Png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, callbacks, keepError, ignoreWarning,
		callbacks, allocate, release);
	if (S->Png)
		S->Info = png_create_info_struct(S->Png);
	if (!S->Info)
	{
		// their only failure for a matching version
		S->destroy();
		throw std::bad_alloc();
	}
	const Header header = {&S->Layout, S->Text.data(), S->Palette.data()};
	return outcome(underJump(S->Png, S->Info, writeHeader, &header));
}

std::string PngWriter::row(const unsigned char* samples)
{
	if (!S->Failure.empty())
		return S->Failure;
	if (!S->Png)
		return "the PNG was not begun";
	return outcome(underJump(S->Png, S->Info, writeRow, samples));
}

std::string PngWriter::finish()
{
	if (!S->Failure.empty())
		return S->Failure;
	if (!S->Png)
		return "the PNG was not begun";
	const std::string reason = outcome(underJump(S->Png, S->Info, writeEnd, nullptr));
	S->destroy();
	return reason;
}

std::string PngWriter::outcome(bool stepDone)
{
	if (stepDone)
		return "";
	// libpng's state after its jump is good for nothing but destruction
	S->destroy();
	if (S->Callbacks.OutOfMemory)
		throw std::bad_alloc(); // said as "out of memory", as everywhere else
	S->Failure = S->Callbacks.WriteFailed ? "a write failed"
		: S->Callbacks.Error[0] ? S->Callbacks.Error : "libpng failed";
	return S->Failure;
}

std::string encodePng(const PngImage& image, std::string& bytes)
{
	const size_t rowBytes = rowBytesOf(image);
	if (rowBytes == 0 || image.Samples.size() != rowBytes * image.Height)
		return "not a picture PNG holds";
	std::string out;
	PngWriter writer;
	std::string reason = writer.begin(image, [&out](const unsigned char* data, size_t size) {
		out.append(reinterpret_cast<const char*>(data), size);
		return true;
	});
	for (unsigned y = 0; y < image.Height && reason.empty(); ++y)
		reason = writer.row(&image.Samples[y * rowBytes]);
	if (reason.empty())
		reason = writer.finish();
	if (reason.empty())
		bytes.swap(out);
	return reason;
}

PngLayout pictureLayout(unsigned width, unsigned height)
{
	PngLayout layout;
	layout.Width = width;
	layout.Height = height;
	layout.Pixels = EPP_RGB;
	layout.Compression = -1; // Z_DEFAULT_COMPRESSION: the bytes pictures have always had
	return layout;
}

PngImage pictureImage(const irr::video::IImage& picture)
{
	PngImage png;
	static_cast<PngLayout&>(png) = pictureLayout(picture.getDimension().Width, picture.getDimension().Height);
	png.Samples.reserve(static_cast<size_t>(png.Width) * png.Height * 3);
	for (unsigned y = 0; y < png.Height; ++y)
		for (unsigned x = 0; x < png.Width; ++x)
		{
			const irr::video::SColor c = picture.getPixel(x, y);
			png.Samples.push_back(static_cast<unsigned char>(c.getRed()));
			png.Samples.push_back(static_cast<unsigned char>(c.getGreen()));
			png.Samples.push_back(static_cast<unsigned char>(c.getBlue()));
		}
	return png;
}

std::string encodePicturePng(const irr::video::IImage& picture, std::string& bytes)
{
	return encodePng(pictureImage(picture), bytes);
}
