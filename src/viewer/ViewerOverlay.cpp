#include "viewer/ViewerOverlay.h"

#include "viewer/ViewerKeys.h"

#include "files/BakedFont.h"

#include <algorithm>
#include <cstdio>
#include <vector>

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

// Where the overlay's first line starts in the window, its outline
// included, in pixels at the font's size: on the rasteriser's 4 x 4 blocks.
const s32 OverlayMargin = 8;

// The rows the font's glyphs reach above and below the baseline: less than the font's own line.
struct SInk
{
	s32 Above = 0, Below = 0;
};

SInk fontInk()
{
	SInk ink;
	for (s32 c = 32; c < 127; ++c)
	{
		const SBakedGlyph& g = OverlayFont.Glyphs[c - 32];
		ink.Above = core::max_(ink.Above, static_cast<s32>(g.Top));
		ink.Below = core::max_(ink.Below, static_cast<s32>(g.Rows - g.Top));
	}
	return ink;
}

// What the font writes of a line: a character outside its range as '?'.
core::stringc fontLine(const core::stringw& text, s32 start, s32 end)
{
	core::stringc line;
	for (s32 i = start; i < end; ++i)
		line.append(text[i] >= 32 && text[i] < 127 ? static_cast<c8>(text[i]) : '?');
	return line;
}

} // end anonymous namespace

core::rect<s32> writeOverlayLine(u8* pixels, u32 pitch, s32 top, const core::stringc& line)
{
	const s32 width = static_cast<s32>(OverlayTextureSize.Width), rows = COverlayPicture::lineHeight();
	std::vector<u8> text(static_cast<size_t>(width * rows), 0), wide(text.size(), 0), outline(text.size(), 0);
	const std::string said = line.c_str();
	coverBakedText(OverlayFont, text.data(), width, rows, 1, 1 + fontInk().Above, said);
	// the outline: the text's coverage spread one pixel each way, along rows and then columns
	for (s32 y = 0; y < rows; ++y)
		for (s32 x = 0; x < width; ++x)
		{
			const u8* row = &text[static_cast<size_t>(y * width)];
			wide[static_cast<size_t>(y * width + x)] =
				std::max({row[x], x > 0 ? row[x - 1] : u8(0), x + 1 < width ? row[x + 1] : u8(0)});
		}
	for (s32 y = 0; y < rows; ++y)
		for (s32 x = 0; x < width; ++x)
		{
			const size_t at = static_cast<size_t>(y * width + x);
			outline[at] = std::max({wide[at], y > 0 ? wide[at - width] : u8(0), y + 1 < rows ? wide[at + width] : u8(0)});
		}
	s32 covered = 0;
	for (s32 y = 0; y < rows; ++y)
	{
		u32* out = reinterpret_cast<u32*>(pixels + static_cast<size_t>(top + y) * pitch);
		for (s32 x = 0; x < width; ++x)
		{
			// white of coverage c over black of coverage o: c + o (1 - c) covered, c of it white
			const u32 c = text[static_cast<size_t>(y * width + x)], o = outline[static_cast<size_t>(y * width + x)];
			const u32 a = c + (o * (255 - c) + 127) / 255;
			const u32 grey = a ? (c * 255 + a / 2) / a : 0;
			out[x] = video::SColor(a, grey, grey, grey).color;
			if (a)
				covered = core::max_(covered, x + 1);
		}
	}
	return core::rect<s32>(0, top, covered, covered ? top + rows : top);
}

namespace
{

void splitRuns(const core::array<core::rect<s32> >& lines, u32 first, u32 end, s32 left,
	core::array<core::rect<s32> >& quads);

// Lines first to end, each reaching at least four pixels past left: their
// common part right of left as one quad, up to a column on the rasteriser's
// blocks, and what each reaches past it split the same way.
void addBlock(const core::array<core::rect<s32> >& lines, u32 first, u32 end, s32 left,
	core::array<core::rect<s32> >& quads)
{
	s32 narrowest = lines[first].LowerRightCorner.X;
	for (u32 i = first + 1; i < end; ++i)
		narrowest = core::min_(narrowest, lines[i].LowerRightCorner.X);
	const s32 across = narrowest / 4 * 4;
	quads.push_back(core::rect<s32>(left, lines[first].UpperLeftCorner.Y, across, lines[end - 1].LowerRightCorner.Y));
	splitRuns(lines, first, end, across, quads);
}

// The parts of lines first to end right of column left (one of the
// rasteriser's blocks) as quads: a line reaching less than a block past it
// alone, each run of the others together.
void splitRuns(const core::array<core::rect<s32> >& lines, u32 first, u32 end, s32 left,
	core::array<core::rect<s32> >& quads)
{
	for (u32 i = first; i < end;)
	{
		if (lines[i].LowerRightCorner.X - left < 4)
		{
			if (lines[i].LowerRightCorner.X > left)
				quads.push_back(core::rect<s32>(left, lines[i].UpperLeftCorner.Y, lines[i].LowerRightCorner.X,
					lines[i].LowerRightCorner.Y));
			++i;
			continue;
		}
		u32 run = i;
		while (run < end && lines[run].LowerRightCorner.X - left >= 4)
			++run;
		addBlock(lines, i, run, left, quads);
		i = run;
	}
}

} // end anonymous namespace

core::array<core::rect<s32> > overlayQuads(const core::array<core::rect<s32> >& lines)
{
	// The lines stand on rows of the rasteriser's 4 x 4 blocks, left aligned
	// from one column: a quad's two triangles share a slanted edge, and each
	// block it crosses is shaded twice, so lines drawn together as few quads
	// as their widths allow cost less than a quad a line, or one over all.
	core::array<core::rect<s32> > quads;
	splitRuns(lines, 0, lines.size(), 0, quads);
	return quads;
}

s32 COverlayPicture::lineHeight()
{
	// lines on the rasteriser's 4 x 4 blocks: a block two lines share would be shaded twice
	const SInk ink = fontInk();
	return (ink.Above + ink.Below + 2 + 3) / 4 * 4;
}

void COverlayPicture::update(video::IVideoDriver* driver, const core::stringw& text)
{
	if (!TriedTexture)
	{
		TriedTexture = true;
		const bool mipMaps = driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
		driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
		Texture = driver->addTexture(OverlayTextureSize, "overlay", video::ECF_A8R8G8B8);
		driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
		if (Texture && Texture->getColorFormat() != video::ECF_A8R8G8B8)
			Texture = nullptr;
	}
	if (!Texture || text == Text)
		return;
	Text = text;
	core::array<core::stringc> lines;
	for (s32 start = 0; start <= static_cast<s32>(text.size());)
	{
		s32 end = text.findNext(L'\n', start);
		if (end < 0)
			end = text.size();
		if (lines.size() < OverlayTextureSize.Height / static_cast<u32>(lineHeight()))
			lines.push_back(fontLine(text, start, end));
		start = end + 1;
	}
	bool same = lines.size() == Lines.size();
	for (u32 i = 0; same && i < lines.size(); ++i)
		same = lines[i] == Lines[i];
	if (same)
		return;
	u8* const pixels = static_cast<u8*>(Texture->lock(video::ETLM_WRITE_ONLY));
	if (!pixels) // the null driver's texture: nothing to show it on
	{
		Texture = nullptr;
		return;
	}
	const u32 pitch = Texture->getPitch();
	Covered.set_used(lines.size());
	for (u32 i = 0; i < lines.size(); ++i)
		if (i >= Lines.size() || lines[i] != Lines[i])
			Covered[i] = writeOverlayLine(pixels, pitch, static_cast<s32>(i) * lineHeight(), lines[i]);
	Texture->unlock();
	Lines = lines;
	Quads = overlayQuads(Covered);
}

u32 COverlayPicture::scaleFor(const core::dimension2d<u32>& screen)
{
	return screen.Width >= 2 * 1024 && screen.Height >= 2 * 768 ? 2 : 1;
}

void COverlayPicture::draw(video::IVideoDriver* driver, u32 alpha) const
{
	draw(driver, alpha, core::position2d<s32>(0, 0), driver->getCurrentRenderTargetSize());
}

void COverlayPicture::draw(video::IVideoDriver* driver, u32 alpha, const core::position2d<s32>& at,
	const core::dimension2d<u32>& whole) const
{
	if (!Texture || alpha == 0)
		return;
	const s32 k = static_cast<s32>(scaleFor(whole));
	const core::position2d<s32> origin(k * OverlayMargin - at.X, k * OverlayMargin - at.Y);
	const f32 across = 1.f / static_cast<f32>(OverlayTextureSize.Width), down = 1.f / static_cast<f32>(OverlayTextureSize.Height);
	const video::SColor tint(alpha, 255, 255, 255);
	// the few quads over the lines' pixels, all in one draw: what lies
	// around the text is never filled, and the driver's work for a draw is
	// done once
	core::array<video::S3DVertex> corners;
	core::array<u16> triangles;
	for (u32 i = 0; i < Quads.size(); ++i)
	{
		const core::rect<s32>& part = Quads[i];
		const core::rect<s32> on(origin + part.UpperLeftCorner * k, origin + part.LowerRightCorner * k);
		const f32 x0 = static_cast<f32>(on.UpperLeftCorner.X), x1 = static_cast<f32>(on.LowerRightCorner.X);
		const f32 y0 = static_cast<f32>(on.UpperLeftCorner.Y), y1 = static_cast<f32>(on.LowerRightCorner.Y);
		const f32 u0 = static_cast<f32>(part.UpperLeftCorner.X) * across, u1 = static_cast<f32>(part.LowerRightCorner.X) * across;
		const f32 v0 = static_cast<f32>(part.UpperLeftCorner.Y) * down, v1 = static_cast<f32>(part.LowerRightCorner.Y) * down;
		const u16 first = static_cast<u16>(corners.size());
		corners.push_back(video::S3DVertex(x0, y0, 0, 0, 0, -1, tint, u0, v0));
		corners.push_back(video::S3DVertex(x1, y0, 0, 0, 0, -1, tint, u1, v0));
		corners.push_back(video::S3DVertex(x1, y1, 0, 0, 0, -1, tint, u1, v1));
		corners.push_back(video::S3DVertex(x0, y1, 0, 0, 0, -1, tint, u0, v1));
		for (const u16 corner : {0, 1, 2, 0, 2, 3})
			triangles.push_back(static_cast<u16>(first + corner));
	}
	if (triangles.empty())
		return;
	// the texture's alpha times the tint's (the fade), blended over the view;
	// the driver's 2D mode samples it unfiltered: pixels doubled, not blurred
	video::SMaterial shown;
	shown.MaterialType = video::EMT_ONETEXTURE_BLEND;
	shown.MaterialTypeParam = video::pack_textureBlendFunc(video::EBF_SRC_ALPHA, video::EBF_ONE_MINUS_SRC_ALPHA,
		video::EMFN_MODULATE_1X, video::EAS_VERTEX_COLOR | video::EAS_TEXTURE);
	shown.Lighting = false;
	shown.setTexture(0, Texture);
	driver->setMaterial(shown);
	driver->draw2DVertexPrimitiveList(corners.const_pointer(), corners.size(), triangles.const_pointer(),
		triangles.size() / 3, video::EVT_STANDARD, scene::EPT_TRIANGLES, video::EIT_16BIT);
}
