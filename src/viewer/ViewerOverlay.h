// The text over the view: the keys, the world, the fly speed, and at the
// start where the map is. Drawn after the scene, so never into the sky
// captures; it shows for a few seconds and fades.

#ifndef SELVARINTH_VIEWER_OVERLAY_H_INCLUDED
#define SELVARINTH_VIEWER_OVERLAY_H_INCLUDED

#include <irrlicht.h>

#include <string>

//! How long the overlay stays whole after it is shown, in milliseconds.
const irr::u32 OverlayShownMs = 8000;

//! How long it then takes to fade out, in milliseconds.
const irr::u32 OverlayFadeMs = 2000;

//! What the overlay says about the viewer's state.
struct SOverlayState
{
	std::string World;          //!< "world 1, seed 7" or "seed 5"
	std::string Parameters;     //!< those that differ from the defaults, "size 200x150"; "" for none
	std::string Notice;         //!< a line under the first, "World 1 is the first: ..."; "" for none
	std::string Generating;     //!< a line under those while a world is generated (generationLine); "" for none
	irr::f32 SpeedPerSecond = 0; //!< fly speed in world units a second
	bool GroundClamp = false;
	bool PointerReleased = false;
	bool Intro = false;         //!< the first showing, with the line on where the map is
	std::string Readout;        //!< the line on where the camera is (ViewerReadout.h); "" for none
};

//! The fly speed as the overlay says it, exact: "62.5", "500", "8000".
std::string speedText(irr::f32 unitsPerSecond);

//! The keys' lines of the overlay, from the key table.
std::string overlayKeys();

//! The overlay's lines, one per line feed.
irr::core::stringw overlayText(const SOverlayState& state);

//! The overlay's opacity, 0 to 255, at nowMs for one shown at shownMs.
irr::u32 overlayAlpha(irr::u32 shownMs, irr::u32 nowMs);

//! Writes one line of the overlay into rows of a texture 1024 pixels wide
//! (A8R8G8B8, pitch bytes a row) from top, COverlayPicture::lineHeight of
//! them: white text in a black outline one pixel wide, on nothing. Returns
//! those rows as far as the text reaches, the outline included; none for a
//! line of spaces.
irr::core::rect<irr::s32> writeOverlayLine(irr::u8* pixels, irr::u32 pitch, irr::s32 top,
	const irr::core::stringc& line);

//! The quads that show lines (left aligned from column 0, one under the
//! other, as writeOverlayLine returns them): every pixel of a line in one
//! of them, nothing else, and where two meet, a column on whole blocks of 4.
irr::core::array<irr::core::rect<irr::s32> > overlayQuads(const irr::core::array<irr::core::rect<irr::s32> >& lines);

//! The overlay as a picture: its text written once into a texture in the
//! overlay's font (files/BakedFont.h), white outlined in black so that it
//! reads on any ground, a line again only when it changes, and shown in one
//! draw as the few quads that cover its lines (overlayQuads): a frame fills
//! little more than the lines' pixels. In a window four or more times the
//! size of 1024 x 768 it shows at twice the size, pixels doubled.
class COverlayPicture
{
public:

	//! Writes the lines of text that differ from the last into the texture;
	//! call it before the scene. Without a texture the driver can write
	//! into (the null driver's), the overlay is not shown.
	void update(irr::video::IVideoDriver* driver, const irr::core::stringw& text);

	//! Shows the picture at the window's top left at alpha.
	void draw(irr::video::IVideoDriver* driver, irr::u32 alpha) const;

	//! As draw, into the part from pixel at of a picture whole pixels large
	//! that the driver draws into now (a tile of a larger screenshot).
	void draw(irr::video::IVideoDriver* driver, irr::u32 alpha, const irr::core::position2d<irr::s32>& at,
		const irr::core::dimension2d<irr::u32>& whole) const;

	//! How many times the font's size the overlay shows at in a picture of that size, 1 or 2.
	static irr::u32 scaleFor(const irr::core::dimension2d<irr::u32>& screen);

	//! Pixels from one line's top to the next's, in the texture and at the
	//! font's size in the window: the rows the font's glyphs reach and the
	//! outline above and below them, on whole blocks of 4.
	static irr::s32 lineHeight();

private:

	irr::video::ITexture* Texture = nullptr; //!< the driver's, made on first use
	bool TriedTexture = false;
	irr::core::stringw Text;                    //!< the text the texture was last written for
	irr::core::array<irr::core::stringc> Lines; //!< as written in the texture, one a band of lineHeight rows
	irr::core::array<irr::core::rect<irr::s32> > Covered; //!< each line's pixels in the texture, its outline included
	irr::core::array<irr::core::rect<irr::s32> > Quads;   //!< the parts of the texture shown, as few as cover the lines
};

#endif
