// SheetFont: the text the gallery writes under its pictures, in glyphs
// rasterised at build time from DejaVu Sans (tools/glyphs/bake-glyphs.cpp),
// their coverage the alpha, so that the text is antialiased and the same on
// every system.

#ifndef SELVARINTH_SHEET_FONT_H_INCLUDED
#define SELVARINTH_SHEET_FONT_H_INCLUDED

#include <irrTypes.h>

#include <string>

//! One glyph: its coverage box from the pen at the baseline, and the advance.
struct SSheetGlyph
{
	int Left;      //!< pixels from the pen to the box's left column
	int Top;       //!< pixels from the baseline up to the box's top row
	int Width, Rows;
	int Advance;   //!< pixels the pen moves on
	unsigned long Offset; //!< where its Width x Rows coverage bytes start in SheetCoverage
};

//! The font's size and lines.
struct SSheetFont
{
	int Pixels;  //!< the size it was rasterised at
	int Ascent;  //!< pixels above the baseline a line takes
	int Descent; //!< pixels below it
};

extern const SSheetFont SheetFont;
//! Characters 32 (space) to 126 ('~'), in order.
extern const SSheetGlyph SheetGlyphs[95];
extern const unsigned char SheetCoverage[];

//! The glyph of c; a character outside 32 to 126 is drawn as '?'.
const SSheetGlyph& sheetGlyph(char c);

//! How many pixels wide text is drawn: the pens' advances.
int sheetTextWidth(const std::string& text);

//! Draws text with its pen starting at x on the baseline y into an RGB
//! picture of width x height pixels (rows of 3 * width bytes), colour blended
//! over what is there by each pixel's coverage; clipped to the picture.
void drawSheetText(irr::u8* rgb, int width, int height, int x, int y, const std::string& text, const irr::u8 colour[3]);

#endif
