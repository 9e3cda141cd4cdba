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
		+ "\n" + (state.Readout.empty() ? "" : state.Readout + "\n") + overlayKeys();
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

namespace
{

// The texture's size: wide and high enough for the overlay's lines.
const core::dimension2d<u32> OverlayTextureSize(1024, 256);

// Draws text line by line at (x, y), in black around and white inside.
core::dimension2d<u32> drawOutlined(gui::IGUIFont* font, const core::stringw& text, s32 x, s32 y, u32 alpha)
{
	static const s32 around[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
	const s32 lineHeight = font->getDimension(L"Ag").Height + 2;
	u32 width = 0, lines = 0;
	for (s32 start = 0; start <= static_cast<s32>(text.size()); ++lines)
	{
		s32 end = text.findNext(L'\n', start);
		if (end < 0)
			end = text.size();
		const core::stringw line = text.subString(start, end - start);
		width = core::max_(width, font->getDimension(line.c_str()).Width);
		const s32 top = y + static_cast<s32>(lines) * lineHeight;
		for (const s32* d : around)
			font->draw(line, core::rect<s32>(x + d[0], top + d[1], x + d[0] + 2048, top + d[1] + lineHeight),
				video::SColor(alpha, 0, 0, 0));
		font->draw(line, core::rect<s32>(x, top, x + 2048, top + lineHeight), video::SColor(alpha, 255, 255, 255));
		start = end + 1;
	}
	return core::dimension2d<u32>(width, lines * lineHeight);
}

} // end anonymous namespace

void COverlayPicture::update(video::IVideoDriver* driver, gui::IGUIFont* font, const core::stringw& text)
{
	Font = font;
	if (!font || (text == Drawn && TextSize.Width))
		return;
	Drawn = text;
	if (!TriedTexture && driver->queryFeature(video::EVDF_RENDER_TO_TARGET))
	{
		const bool mipMaps = driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
		driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
		Texture = driver->addRenderTargetTexture(OverlayTextureSize, "overlay", video::ECF_A8R8G8B8);
		driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
	}
	TriedTexture = true;
	if (!Texture || !driver->setRenderTarget(Texture, true, true, video::SColor(0, 0, 0, 0)))
	{
		Texture = nullptr;
		TextSize = core::dimension2d<u32>(1, 1); // drawn straight each frame
		return;
	}
	const core::dimension2d<u32> size = drawOutlined(font, text, OverlayPadding, OverlayPadding, 255);
	TextSize = core::dimension2d<u32>(core::min_(size.Width + 2 * OverlayPadding, OverlayTextureSize.Width),
		core::min_(size.Height + 2 * OverlayPadding, OverlayTextureSize.Height));
	driver->setRenderTarget(0, false, false);
}

u32 COverlayPicture::scaleFor(const core::dimension2d<u32>& screen) const
{
	return TextSize.Width * 2 + 20 <= screen.Width && TextSize.Height * 2 + 20 <= screen.Height ? 2 : 1;
}

void COverlayPicture::draw(video::IVideoDriver* driver, u32 alpha) const
{
	draw(driver, alpha, core::position2d<s32>(0, 0), driver->getCurrentRenderTargetSize());
}

void COverlayPicture::draw(video::IVideoDriver* driver, u32 alpha, const core::position2d<s32>& at,
	const core::dimension2d<u32>& whole) const
{
	if (!Font || alpha == 0)
		return;
	const s32 left = 10 - OverlayPadding - at.X, top = 10 - OverlayPadding - at.Y;
	if (!Texture)
	{
		drawOutlined(Font, Drawn, 10 - at.X, 10 - at.Y, alpha);
		return;
	}
	const s32 k = static_cast<s32>(scaleFor(whole));
	const core::rect<s32> shown(left, top, left + k * static_cast<s32>(TextSize.Width),
		top + k * static_cast<s32>(TextSize.Height));
	const video::SColor tint(alpha, 255, 255, 255);
	const video::SColor corners[4] = {tint, tint, tint, tint};
	// pixels doubled, not blurred
	video::SMaterial& flat = driver->getMaterial2D();
	const bool bilinear = flat.TextureLayer[0].BilinearFilter;
	flat.TextureLayer[0].BilinearFilter = false;
	driver->enableMaterial2D(true);
	driver->draw2DImage(Texture, shown,
		core::rect<s32>(0, 0, static_cast<s32>(TextSize.Width), static_cast<s32>(TextSize.Height)), 0, corners, true);
	driver->enableMaterial2D(false);
	flat.TextureLayer[0].BilinearFilter = bilinear;
}
