/*
 * Encodes a picture through libpng one row at a time, handing the compressed bytes to an engine
 * write file as they come. begin checks the size and palette and writes the header chunks, row
 * adds one line of samples, and finish closes the stream; they share one State, which must outlive
 * every libpng call. libpng reports errors by long jump, so each of the three sets its own landing
 * point and turns a jump into a reason string.
 */
#include "PngRows.h"

#include <png.h>

#include <csetjmp>

// The settings are the ones PngEncoder uses for whole pictures, so that the
// same picture comes out as the same bytes either way.

struct PngRows::State
{
	png_structp Png = nullptr;
	png_infop Info = nullptr;
	irr::io::IWriteFile* Out = nullptr;
	// Each entry holds raw pointers into TextStore, so those strings must stay put until
	// png_set_text has run.
	std::vector<png_text> Text;
	std::vector<std::pair<std::string, std::string>> TextStore;
	std::vector<png_color> Palette;
};

namespace
{

void writeBytes(png_structp png, png_bytep data, png_size_t length)
{
	// libpng was given the address of State's Out, not the file itself, hence the double pointer.
	irr::io::IWriteFile* const out = *static_cast<irr::io::IWriteFile**>(png_get_io_ptr(png));
	while (length > 0)
	{
		// Pieces of at most 2^30 bytes keep the count within the s32 that write returns.
		const irr::u32 chunk = length > (1u << 30) ? (1u << 30) : static_cast<irr::u32>(length);
		if (out->write(data, chunk) != static_cast<irr::s32>(chunk))
			png_error(png, "write failed"); // unwinds through libpng's own jump
		data += chunk;
		length -= chunk;
	}
}

void flushNothing(png_structp) {}

void ignoreWarning(png_structp, png_const_charp) {}

} // end anonymous namespace

PngRows::PngRows() : S(new State)
{
}

PngRows::~PngRows()
{
	if (S->Png)
		png_destroy_write_struct(&S->Png, &S->Info);
	delete S;
}

std::string PngRows::begin(irr::io::IWriteFile* out, unsigned width, unsigned height,
	E_PNG_ROWS_KIND kind, const std::vector<unsigned char>& palette,
	const std::vector<std::pair<std::string, std::string>>& text)
{
	if (width == 0 || height == 0 || (kind == EPRK_PALETTE
		&& (palette.empty() || palette.size() % 3 != 0 || palette.size() > 3 * 256)))
		return "the picture has no pixels or its palette no colours";
	S->Out = out;
	S->TextStore = text;
	S->Text.assign(text.size(), png_text());
	for (size_t i = 0; i < text.size(); ++i)
	{
		S->Text[i].compression = PNG_TEXT_COMPRESSION_NONE;
		S->Text[i].key = const_cast<char*>(S->TextStore[i].first.c_str());
		S->Text[i].text = const_cast<char*>(S->TextStore[i].second.c_str());
		S->Text[i].text_length = S->TextStore[i].second.size();
	}
	for (size_t i = 0; i + 2 < palette.size(); i += 3)
		S->Palette.push_back(png_color{palette[i], palette[i + 1], palette[i + 2]});

	S->Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
	if (!S->Png)
		return "libpng cannot start";
	S->Info = png_create_info_struct(S->Png);
	if (!S->Info)
		return "libpng cannot start";
	// Set afresh in each method, because a jump into a function that has already returned is
	// undefined.
	if (setjmp(png_jmpbuf(S->Png)))
		return "the PNG could not be written";
	png_set_write_fn(S->Png, &S->Out, writeBytes, flushNothing);
	png_set_compression_level(S->Png, 1);
	const int colour = kind == EPRK_GREY16 ? PNG_COLOR_TYPE_GRAY
		: kind == EPRK_PALETTE ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA;
	png_set_IHDR(S->Png, S->Info, width, height, kind == EPRK_GREY16 ? 16 : 8, colour,
		PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	if (kind == EPRK_PALETTE)
		png_set_PLTE(S->Png, S->Info, S->Palette.data(), static_cast<int>(S->Palette.size()));
	if (!S->Text.empty())
		png_set_text(S->Png, S->Info, S->Text.data(), static_cast<int>(S->Text.size()));
	// Header fields, palette and text must be set on Info before this call puts them out.
	png_write_info(S->Png, S->Info);
	return "";
}

std::string PngRows::row(const unsigned char* samples)
{
	if (!S->Png)
		return "the PNG was not begun";
	if (setjmp(png_jmpbuf(S->Png)))
		return "the PNG could not be written";
	png_write_row(S->Png, const_cast<png_bytep>(samples));
	return "";
}

std::string PngRows::finish()
{
	if (!S->Png)
		return "the PNG was not begun";
	if (setjmp(png_jmpbuf(S->Png)))
		return "the PNG could not be written";
	png_write_end(S->Png, S->Info);
	return "";
}
