#include "viewer/ViewerOverlay.h"

#include "viewer/ViewerKeys.h"

#include <cstdio>

using namespace irr;

std::string speedText(f32 unitsPerSecond)
{
	// every speed is 500 times a power of two: a few digits say it exactly
	char speed[64];
	std::snprintf(speed, sizeof(speed), "%.9g", static_cast<double>(unitsPerSecond));
	return speed;
}

std::string overlayKeys()
{
	std::string keys;
	const std::vector<SViewerKeyRow>& rows = viewerKeys();
	for (u32 line = 0, last = 0; line <= last; ++line)
	{
		std::string said;
		for (const SViewerKeyRow& row : rows)
		{
			last = core::max_(last, row.OverlayLine);
			if (row.OverlayLine == line)
				said += (said.empty() ? "" : "   ") + std::string(row.OverlayLabel) + ": " + row.OverlayDoes;
		}
		keys += (line ? "\n" : "") + said;
	}
	return keys;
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
		+ "\n" + overlayKeys();
	return core::stringw(text.c_str());
}

u32 overlayAlpha(u32 shownMs, u32 nowMs)
{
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
	while (start <= static_cast<s32>(text.size()))
	{
		s32 end = text.findNext(L'\n', start);
		if (end < 0)
			end = text.size();
		const core::stringw line = text.subString(start, end - start);
		font->draw(line, core::rect<s32>(11, y + 1, 1024, y + 1 + lineHeight), video::SColor(alpha, 0, 0, 0));
		font->draw(line, core::rect<s32>(10, y, 1024, y + lineHeight), video::SColor(alpha, 255, 255, 255));
		y += lineHeight;
		start = end + 1;
	}
}
