// The text over the view: the keys, the world, the fly speed, and at the
// start where the map is. Drawn with the engine's GUI font after the scene,
// so never into the sky captures; it shows for a few seconds and fades.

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

//! Pixels around the overlay's text in its picture: room for the outline.
const irr::s32 OverlayPadding = 4;

//! The overlay as a picture: its text drawn once into a texture, outlined in
//! black so that it reads on any ground, whenever it changes, and shown as
//! one quad, twice the font's size where the window has room for it.
class COverlayPicture
{
public:

	//! Draws text into the texture when it differs from the last; call it
	//! before the scene, where the driver may change its render target.
	void update(irr::video::IVideoDriver* driver, irr::gui::IGUIFont* font, const irr::core::stringw& text);

	//! Shows the picture at the window's top left at alpha; the text straight
	//! in the font where the driver has no render target for it.
	void draw(irr::video::IVideoDriver* driver, irr::u32 alpha) const;

	//! As draw, into the part from pixel at of a picture whole pixels large
	//! that the driver draws into now (a tile of a larger screenshot).
	void draw(irr::video::IVideoDriver* driver, irr::u32 alpha, const irr::core::position2d<irr::s32>& at,
		const irr::core::dimension2d<irr::u32>& whole) const;

	//! How many times the font's size the picture shows at in a window of that size, 1 or 2.
	irr::u32 scaleFor(const irr::core::dimension2d<irr::u32>& screen) const;

private:

	irr::video::ITexture* Texture = nullptr; //!< the driver's, made on first use
	bool TriedTexture = false;
	irr::gui::IGUIFont* Font = nullptr;
	irr::core::stringw Drawn;
	irr::core::dimension2d<irr::u32> TextSize; //!< the text's pixels in the texture, padding included
};

#endif
