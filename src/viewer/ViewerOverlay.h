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
};

//! The fly speed as the overlay says it, exact: "62.5", "500", "8000".
std::string speedText(irr::f32 unitsPerSecond);

//! The keys' lines of the overlay, from the key table.
std::string overlayKeys();

//! The overlay's lines, one per line feed.
irr::core::stringw overlayText(const SOverlayState& state);

//! The overlay's opacity, 0 to 255, at nowMs for one shown at shownMs.
irr::u32 overlayAlpha(irr::u32 shownMs, irr::u32 nowMs);

//! Draws text at the window's top left in the font, white on a shadow, at alpha.
void drawOverlay(irr::gui::IGUIFont* font, const irr::core::stringw& text, irr::u32 alpha);

#endif
