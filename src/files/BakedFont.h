// BakedFont: text in glyphs rasterised at build time from DejaVu Sans
// (tools/glyphs/bake-glyphs.cpp), their coverage the alpha, so that text is
// antialiased and the same on every system with neither font file nor font
// library at run time. The gallery labels its pictures in one size, the
// viewer's overlay is written in another.

#ifndef SELVARINTH_BAKED_FONT_H_INCLUDED
#define SELVARINTH_BAKED_FONT_H_INCLUDED

#include <irrTypes.h>

#include <string>

//! One glyph: its coverage box from the pen at the baseline, and the advance.
struct SBakedGlyph
{
	int Left;      //!< pixels from the pen to the box's left column
	int Top;       //!< pixels from the baseline up to the box's top row
	int Width, Rows;
	int Advance;   //!< pixels the pen moves on
	unsigned long Offset; //!< where its Width x Rows coverage bytes start in the font's Coverage
};

//! A font at one size: its lines and the glyphs of characters 32 (space) to 126 ('~').
struct SBakedFont
{
	int Pixels;  //!< the size it was rasterised at
	int Ascent;  //!< pixels above the baseline a line takes
	int Descent; //!< pixels below it
	const SBakedGlyph* Glyphs;     //!< 95 of them, in order
	const unsigned char* Coverage; //!< each glyph's rows, 0 to 255

	//! The glyph of c; a character outside 32 to 126 is drawn as '?'.
	const SBakedGlyph& glyph(char c) const;

	//! How many pixels wide text is drawn: the pens' advances.
	int textWidth(const std::string& text) const;
};

//! The gallery's labels: 16 pixels.
extern const SBakedFont SheetFont;

//! The viewer's overlay: 12 pixels.
extern const SBakedFont OverlayFont;

//! Draws text with its pen starting at x on the baseline y into an RGB
//! picture of width x height pixels (rows of 3 * width bytes), colour blended
//! over what is there by each pixel's coverage; clipped to the picture.
void drawBakedText(const SBakedFont& font, irr::u8* rgb, int width, int height, int x, int y,
	const std::string& text, const irr::u8 colour[3]);

//! As drawBakedText, into a mask of width x height coverage bytes, each the
//! larger of what is there and the glyph's, where glyphs meet as where they do not.
void coverBakedText(const SBakedFont& font, irr::u8* mask, int width, int height, int x, int y,
	const std::string& text);

#endif
