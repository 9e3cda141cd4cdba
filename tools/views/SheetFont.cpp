/*
 * Each character leads to a glyph record, whose offset finds its coverage bytes; measuring adds up
 * the advances, and drawing blends those bytes into the picture as the pen moves right.
 */
#include "views/SheetFont.h"

#include <algorithm>

const SSheetGlyph& sheetGlyph(char c)
{
	// Without the cast a byte above 127 could be negative where char is signed.
	const int code = static_cast<unsigned char>(c);
	return SheetGlyphs[code >= 32 && code < 127 ? code - 32 : '?' - 32];
}

int sheetTextWidth(const std::string& text)
{
	int width = 0;
	for (const char c : text)
		width += sheetGlyph(c).Advance;
	return width;
}

void drawSheetText(irr::u8* rgb, int width, int height, int x, int y, const std::string& text, const irr::u8 colour[3])
{
	for (const char c : text)
	{
		const SSheetGlyph& g = sheetGlyph(c);
		const int left = x + g.Left, top = y - g.Top;
		// Starting at -top skips the rows above the picture: top -3 begins at row 3.
		for (int row = std::max(0, -top); row < g.Rows && top + row < height; ++row)
			for (int column = std::max(0, -left); column < g.Width && left + column < width; ++column)
			{
				const unsigned a = SheetCoverage[g.Offset + static_cast<unsigned long>(row * g.Width + column)];
				irr::u8* const pixel = rgb + 3 * (static_cast<long>(top + row) * width + left + column);
				// The 127 rounds to nearest: colour 10 over 0 at coverage 150 gives 1627 / 255 =
				// 6, not 5.
				for (int k = 0; k < 3; ++k)
					pixel[k] = static_cast<irr::u8>((pixel[k] * (255 - a) + colour[k] * a + 127) / 255);
			}
		x += g.Advance;
	}
}
