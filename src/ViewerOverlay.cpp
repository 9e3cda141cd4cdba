/*
 * Builds the status and help text, works out its opacity from its age, and draws it. The steps
 * share no state, so the caller carries text and alpha from one to the next. Line breaks put in
 * while building are where drawing splits the text.
 */
#include "ViewerOverlay.h"

#include <cstdio>

using namespace irr;

std::string speedText(f32 unitsPerSecond)
{
	// every speed is 500 times a power of two: a few digits say it exactly
	char speed[64];
	std::snprintf(speed, sizeof(speed), "%.9g", static_cast<double>(unitsPerSecond));
	return speed;
}

core::stringw overlayText(const SOverlayState& state)
{
	std::string text = "Selvarinth map: " + state.World
		+ (state.Parameters.empty() ? "" : ", " + state.Parameters) + "\n";
	if (!state.Notice.empty())
		text += state.Notice + "\n";
	if (!state.Generating.empty())
		text += state.Generating + "\n";
	if (state.Intro)
		text += "The map lies behind you: turn around with the mouse.\n";
	text += "Fly speed " + speedText(state.SpeedPerSecond) + " units/s, ground clamp "
		+ (state.GroundClamp ? "on" : "off") + (state.PointerReleased ? ", pointer released" : "")
		+ "\n"
		"Mouse: look   Arrows or W A S D: move   Space / C: rise / sink\n"
		"+ / - or wheel: fly speed   G: keep above the ground   M: release the pointer\n"
		"N or Page Down: next world   P or Page Up: previous world\n"
		"F12: screenshot   F1 or H: this help   Esc: quit";
	return core::stringw(text.c_str());
}

u32 overlayAlpha(u32 shownMs, u32 nowMs)
{
	// Shown at 4294967290 and read at 10, the age comes out as 16.
	const u32 age = nowMs - shownMs; // unsigned: the timer may wrap
	if (age < OverlayShownMs)
		return 255;
	if (age >= OverlayShownMs + OverlayFadeMs)
		return 0;
	return 255 - (age - OverlayShownMs) * 255 / OverlayFadeMs;
}

void drawOverlay(gui::IGUIFont* font, const core::stringw& text, u32 alpha)
{
	if (!font || alpha == 0)
		return;
	// one line at a time: the engine's font draws no line breaks
	const s32 lineHeight = font->getDimension(L"Ag").Height + 2;
	s32 y = 10;
	s32 start = 0;
	// The last line leaves start at size + 1, which ends the loop; start equal to size is still
	// one empty line.
	while (start <= static_cast<s32>(text.size()))
	{
		s32 end = text.findNext(L'\n', start);
		if (end < 0)
			end = text.size();
		const core::stringw line = text.subString(start, end - start);
		// The black copy, one pixel right and down, goes first so that the white text lies over
		// its shadow.
		font->draw(line, core::rect<s32>(11, y + 1, 1024, y + 1 + lineHeight), video::SColor(alpha, 0, 0, 0));
		font->draw(line, core::rect<s32>(10, y, 1024, y + lineHeight), video::SColor(alpha, 255, 255, 255));
		y += lineHeight;
		start = end + 1;
	}
}
