#include "views/ContactSheet.h"

#include "views/MapPicture.h"
#include "files/BakedFont.h"
#include "world/ParallelChunks.h"
#include "world/WorldMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

using namespace irr;

namespace
{

// How many bytes of generated worlds may be held at once: a world of the
// default size is some 2 MB, every core takes one; a 4096 x 4096 world is
// generated alone, on every core.
const unsigned long long WorldBudget = 1ull << 30;
// Bytes a block's world holds while its picture is drawn: its block, four
// vertices and six indices of the mesh, the picture's pixels aside.
const unsigned long long BlockBytes = 200;
// The most bytes a band of the sheet's rows held at once should take, unless
// one row of worlds needs more.
const unsigned long long BandBudget = 256ull << 20;

// The line a seed's text takes under its picture.
u32 labelHeight()
{
	return LabelGap + static_cast<u32>(SheetFont.Ascent + SheetFont.Descent) + LabelGap;
}

void fill(u8* rgb, size_t pixels)
{
	for (size_t p = 0; p < pixels; ++p)
		std::memcpy(rgb + 3 * p, SheetBackground, 3);
}

} // end anonymous namespace

u32 SSheetLayout::tileX(u32 k) const
{
	return SheetGap + (k % Columns) * (CellWidth + SheetGap) + (CellWidth - TileWidth) / 2;
}

u32 SSheetLayout::tileY(u32 k) const
{
	return SheetGap + (k / Columns) * (CellHeight + SheetGap);
}

u32 SSheetLayout::textX(u32 k, const std::string& text) const
{
	const u32 width = static_cast<u32>(SheetFont.textWidth(text));
	return SheetGap + (k % Columns) * (CellWidth + SheetGap) + (CellWidth - std::min(width, CellWidth)) / 2;
}

u32 SSheetLayout::textY(u32 k) const
{
	return tileY(k) + TileHeight + LabelGap + static_cast<u32>(SheetFont.Ascent);
}

u32 defaultColumns(u32 count)
{
	u32 columns = static_cast<u32>(std::sqrt(static_cast<double>(count)));
	while (static_cast<unsigned long long>(columns) * columns < count)
		++columns;
	return std::max<u32>(columns, 1);
}

std::string seedText(u32 seed)
{
	return std::to_string(seed);
}

u32 widestSeedText(const std::vector<u32>& seeds)
{
	u32 widest = 0;
	for (const u32 seed : seeds)
		widest = std::max(widest, static_cast<u32>(SheetFont.textWidth(seedText(seed))));
	return widest;
}

SSheetLayout sheetLayout(const std::vector<u32>& seeds, const SWorldParameters& parameters, u32 scale, u32 columns)
{
	return sheetLayout(static_cast<u32>(seeds.size()), widestSeedText(seeds), parameters, scale, columns);
}

SSheetLayout sheetLayout(u32 count, u32 widest, const SWorldParameters& parameters, u32 scale, u32 columns)
{
	SSheetLayout layout;
	layout.Count = count;
	layout.TileWidth = static_cast<u32>(parameters.MapWidth) * scale;
	layout.TileHeight = static_cast<u32>(parameters.MapHeight) * scale;
	layout.CellWidth = std::max(layout.TileWidth, widest);
	layout.CellHeight = layout.TileHeight + labelHeight();
	layout.Columns = std::max<u32>(1, std::min(columns ? columns : defaultColumns(layout.Count), layout.Count));
	layout.Rows = (layout.Count + layout.Columns - 1) / layout.Columns;
	layout.Width = SheetGap + static_cast<unsigned long long>(layout.Columns) * (layout.CellWidth + SheetGap);
	layout.Height = SheetGap + static_cast<unsigned long long>(layout.Rows) * (layout.CellHeight + SheetGap);
	return layout;
}

// A row of worlds at a time, or a few where the cores would otherwise wait:
// its worlds are generated side by side (as many at once as the budget
// holds, each on its share of the cores), drawn into the band, their seeds
// written under them, and the band's rows handed to the encoder. The worlds
// are the png command's own: the same generation and the same picture.
std::string eachSheetRow(const std::vector<u32>& seeds, const SWorldParameters& parameters,
	video::IImage* atlas, u32 scale, const SSheetLayout& layout, u32 threads,
	const std::function<std::string(const u8* row)>& take)
{
	std::string reason;
	const u32 width = static_cast<u32>(layout.Width);
	const size_t rowBytes = 3 * static_cast<size_t>(width);
	std::vector<u8> band(rowBytes * SheetGap);
	fill(band.data(), band.size() / 3);
	for (u32 r = 0; r < SheetGap && reason.empty(); ++r)
		reason = take(band.data() + r * rowBytes);

	const u32 cores = threads ? threads : defaultWorkers();
	const unsigned long long worldBytes = std::max<unsigned long long>(1,
		BlockBytes * static_cast<unsigned long long>(parameters.MapWidth) * static_cast<unsigned long long>(parameters.MapHeight)
		+ 3ull * layout.TileWidth * layout.TileHeight);
	const u32 atOnce = static_cast<u32>(std::max<unsigned long long>(1, std::min<unsigned long long>(cores, WorldBudget / worldBytes)));
	const u32 bandHeight = layout.CellHeight + SheetGap;
	const unsigned long long rowOfWorlds = static_cast<unsigned long long>(bandHeight) * rowBytes;
	const u32 rowsAtOnce = static_cast<u32>(std::max<unsigned long long>(1, std::min<unsigned long long>(
		(2 * atOnce + layout.Columns - 1) / layout.Columns, BandBudget / std::max<unsigned long long>(1, rowOfWorlds))));

	for (u32 first = 0; first < layout.Rows && reason.empty(); first += rowsAtOnce)
	{
		const u32 rows = std::min(rowsAtOnce, layout.Rows - first);
		band.assign(static_cast<size_t>(rows) * bandHeight * rowBytes, 0);
		fill(band.data(), band.size() / 3);
		const u32 k0 = first * layout.Columns, k1 = std::min(layout.Count, (first + rows) * layout.Columns);
		const u32 top = layout.tileY(k0);
		SWorldParameters each = parameters;
		each.BuildVertexArrays = true;
		each.Threads = std::max<u32>(1, cores / std::min(atOnce, k1 - k0));
		forEachChunk(k1 - k0, 1, std::min(atOnce, k1 - k0), [&](u32 firstWorld, u32 endWorld) {
			for (u32 k = k0 + firstWorld; k < k0 + endWorld; ++k)
			{
				WorldMap world(each);
				world.generate(seeds[k]);
				const MapPicture picture(world, atlas, static_cast<s32>(scale));
				if (!picture.drawable())
					throw std::runtime_error("the map mesh has a vertex index or position out of range");
				// the picture's rows straight into the band, drawn on the world's share of the cores
				const size_t tileBytes = 3 * static_cast<size_t>(picture.width());
				u8* row = band.data() + (layout.tileY(k) - top) * rowBytes + 3 * static_cast<size_t>(layout.tileX(k));
				picture.eachRow(0, each.Threads, [&](const u8* drawn) {
					std::memcpy(row, drawn, tileBytes);
					row += rowBytes;
					return std::string();
				});
			}
		});
		for (u32 k = k0; k < k1; ++k)
		{
			const std::string text = seedText(seeds[k]);
			drawBakedText(SheetFont, band.data(), static_cast<int>(width), static_cast<int>(rows * bandHeight),
				static_cast<int>(layout.textX(k, text)), static_cast<int>(layout.textY(k) - top), text, SheetText);
		}
		for (u32 r = 0; r < rows * bandHeight && reason.empty(); ++r)
			reason = take(band.data() + r * rowBytes);
	}
	return reason;
}

std::string writeContactSheet(const std::vector<u32>& seeds, const SWorldParameters& parameters,
	video::IImage* atlas, u32 scale, const SSheetLayout& layout, u32 threads, PngSink sink)
{
	PngWriter png;
	std::string reason = png.begin(pictureLayout(static_cast<u32>(layout.Width), static_cast<u32>(layout.Height)), std::move(sink));
	if (reason.empty())
		reason = eachSheetRow(seeds, parameters, atlas, scale, layout, threads, [&png](const u8* row) { return png.row(row); });
	return reason.empty() ? png.finish() : reason;
}
