/*
 * Walks text glyph by glyph and hands each coverage byte inside the picture to a callback, which
 * blends a colour into RGB or raises a mask. Measuring and drawing sum the same advances, so they
 * agree.
 */
#include "files/BakedFont.h"

#include <algorithm>

namespace
{

// Calls put(index of the pixel, coverage) for every pixel of text's glyphs
// inside a picture of width x height, the pen starting at x on the baseline y.
template <class Put>
void eachCoveredPixel(const SBakedFont& font, int width, int height, int x, int y, const std::string& text, Put put)
{
	for (const char c : text)
	{
		const SBakedGlyph& g = font.glyph(c);
		const int left = x + g.Left, top = y - g.Top;
		// Starting at -top skips rows above the picture: with top at -3, row 3 is read first.
		for (int row = std::max(0, -top); row < g.Rows && top + row < height; ++row)
			for (int column = std::max(0, -left); column < g.Width && left + column < width; ++column)
				put(static_cast<long>(top + row) * width + left + column,
					font.Coverage[g.Offset + static_cast<unsigned long>(row * g.Width + column)]);
		x += g.Advance;
	}
}

} // end anonymous namespace

const SBakedGlyph& SBakedFont::glyph(char c) const
{
	const int code = static_cast<unsigned char>(c);
	// The lookup is per byte, so a two-byte UTF-8 character becomes two '?' (entry 31).
	return Glyphs[code >= 32 && code < 127 ? code - 32 : '?' - 32];
}

int SBakedFont::textWidth(const std::string& text) const
{
	int width = 0;
	for (const char c : text)
		width += glyph(c).Advance;
	return width;
}

void drawBakedText(const SBakedFont& font, irr::u8* rgb, int width, int height, int x, int y,
	const std::string& text, const irr::u8 colour[3])
{
	eachCoveredPixel(font, width, height, x, y, text, [&](long at, unsigned a) {
		irr::u8* const pixel = rgb + 3 * at;
		// Adding 127 rounds to nearest: 100 under colour 200 at coverage 128 gives 38427 / 255 =
		// 150.
		for (int k = 0; k < 3; ++k)
			pixel[k] = static_cast<irr::u8>((pixel[k] * (255 - a) + colour[k] * a + 127) / 255);
	});
}

void coverBakedText(const SBakedFont& font, irr::u8* mask, int width, int height, int x, int y,
	const std::string& text)
{
	eachCoveredPixel(font, width, height, x, y, text, [&](long at, unsigned a) {
		// Overlapping coverages of 100 and 180 leave 180 in either order.
		mask[at] = std::max(mask[at], static_cast<irr::u8>(a));
	});
}
