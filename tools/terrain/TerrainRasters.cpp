#include "terrain/TerrainRasters.h"

#include "world/BlockTypes.h"
#include "files/FileNames.h"
#include "files/PngEncoder.h"

#include <algorithm>
#include <cmath>

using namespace irr;

const std::vector<HeightmapFormat>& heightmapFormats()
{
	static const std::vector<HeightmapFormat> formats = {
		{".png", "16-bit greyscale PNG levels", true, writeHeightPng, nullptr},
		{".r16", "little-endian unsigned 16-bit levels, rows from the top, no header", true,
			writeHeightRaw, nullptr},
		{".raw", "little-endian unsigned 16-bit levels, rows from the top, no header", true,
			writeHeightRaw, nullptr},
		{".exr", "float, world units", false, writeHeightExr, exrRefusal},
	};
	return formats;
}

const HeightmapFormat* findHeightmapFormat(const std::string& path)
{
	const std::string extension = extensionOf(path);
	for (const HeightmapFormat& format : heightmapFormats())
		if (extension == format.Extension)
			return &format;
	return nullptr;
}

std::string heightmapExtensions()
{
	std::string list;
	for (const HeightmapFormat& format : heightmapFormats())
		list += (list.empty() ? "" : ", ") + std::string(format.Extension);
	return list + " or -";
}

u16 heightLevel(const TerrainSurface& surface, f32 z)
{
	// As the corner heightmap always did: the difference in f32, then the
	// scale in double; a flat world has no range to spread and is all 0.
	const f64 range = static_cast<f64>(surface.highest()) - surface.lowest();
	const f32 above = z - surface.lowest();
	const f64 level = range > 0 ? std::floor(above / range * 65535.0 + 0.5) : 0.0;
	return static_cast<u16>(std::min(65535.0, std::max(0.0, level)));
}

namespace
{

// The columns of a region, sampled once: every row reuses them.
std::vector<AxisSample> columnSamples(const TerrainSurface& surface, const RasterJob& job)
{
	std::vector<AxisSample> columns(job.Region.Width);
	for (u32 i = 0; i < job.Region.Width; ++i)
		columns[i] = axisSample(job.Region.X + i, job.Width, surface.blockColumns());
	return columns;
}

AxisSample rowSample(const TerrainSurface& surface, const RasterJob& job, u32 r)
{
	return axisSample(job.Region.Y + r, job.Height, surface.blockRows());
}

// size bytes into out, in pieces an s32 counts; false when a write falls short
bool writeFully(io::IWriteFile* out, const u8* data, size_t size)
{
	while (size > 0)
	{
		const u32 piece = size > (1u << 30) ? (1u << 30) : static_cast<u32>(size);
		if (out->write(data, piece) != static_cast<s32>(piece))
			return false;
		data += piece;
		size -= piece;
	}
	return true;
}

std::string writeAll(io::IWriteFile* out, const std::vector<u8>& bytes)
{
	return writeFully(out, bytes.data(), bytes.size()) ? "" : "a write failed";
}

// A PNG of the region's size and the job's text, begun into out; "" or the reason.
std::string beginPng(PngWriter& png, const RasterJob& job, E_PNG_PIXELS pixels, int bitDepth,
	const std::vector<unsigned char>& palette, io::IWriteFile* out)
{
	PngLayout layout;
	layout.Width = job.Region.Width;
	layout.Height = job.Region.Height;
	layout.Pixels = pixels;
	layout.BitDepth = bitDepth;
	layout.Palette = palette;
	layout.Text = job.Text;
	return png.begin(layout, [out](const unsigned char* data, size_t size) {
		return writeFully(out, data, size);
	});
}

} // end anonymous namespace

std::string writeHeightPng(const TerrainSurface& surface, const RasterJob& job, io::IWriteFile* out)
{
	const std::vector<AxisSample> columns = columnSamples(surface, job);
	PngWriter png;
	std::string reason = beginPng(png, job, EPP_GREY, 16, {}, out);
	std::vector<u8> row(2 * static_cast<size_t>(job.Region.Width));
	for (u32 r = 0; r < job.Region.Height && reason.empty(); ++r)
	{
		const AxisSample y = rowSample(surface, job, r);
		for (u32 i = 0; i < job.Region.Width; ++i)
		{
			const u16 level = heightLevel(surface, surface.height(columns[i], y));
			row[2 * i] = static_cast<u8>(level >> 8);
			row[2 * i + 1] = static_cast<u8>(level & 255);
		}
		reason = png.row(row.data());
	}
	return reason.empty() ? png.finish() : reason;
}

std::string writeHeightRaw(const TerrainSurface& surface, const RasterJob& job, io::IWriteFile* out)
{
	const std::vector<AxisSample> columns = columnSamples(surface, job);
	std::vector<u8> row(2 * static_cast<size_t>(job.Region.Width));
	for (u32 r = 0; r < job.Region.Height; ++r)
	{
		const AxisSample y = rowSample(surface, job, r);
		for (u32 i = 0; i < job.Region.Width; ++i)
		{
			const u16 level = heightLevel(surface, surface.height(columns[i], y));
			row[2 * i] = static_cast<u8>(level & 255);
			row[2 * i + 1] = static_cast<u8>(level >> 8);
		}
		const std::string reason = writeAll(out, row);
		if (!reason.empty())
			return reason;
	}
	return "";
}

std::vector<unsigned char> tilePalette(video::IImage* atlas)
{
	// the mean of each tile's texels, as a picture of the tile at one pixel
	std::vector<unsigned char> palette(3 * BlockTypeCount, 0);
	if (!atlas)
		return palette;
	const core::dimension2d<u32> size = atlas->getDimension();
	const u32 w = size.Width / AtlasColumns, h = size.Height / AtlasRows;
	if (w == 0 || h == 0)
		return palette;
	for (u32 t = 0; t < BlockTypeCount; ++t)
	{
		const u32 column = static_cast<u32>(BlockTypes[t].tileColumn()), row = static_cast<u32>(BlockTypes[t].tileRow());
		u64 sum[3] = {0, 0, 0};
		for (u32 y = row * h; y < (row + 1) * h; ++y)
			for (u32 x = column * w; x < (column + 1) * w; ++x)
			{
				const video::SColor c = atlas->getPixel(x, y);
				sum[0] += c.getRed();
				sum[1] += c.getGreen();
				sum[2] += c.getBlue();
			}
		const u64 n = static_cast<u64>(w) * h;
		for (int k = 0; k < 3; ++k)
			palette[3 * t + k] = static_cast<unsigned char>((sum[k] + n / 2) / n);
	}
	return palette;
}

std::string writeTypePng(const TerrainSurface& surface, const RasterJob& job,
	const std::vector<unsigned char>& palette, io::IWriteFile* out)
{
	const std::vector<AxisSample> columns = columnSamples(surface, job);
	PngWriter png;
	std::string reason = beginPng(png, job, EPP_PALETTE, 8, palette, out);
	std::vector<u8> row(job.Region.Width);
	for (u32 r = 0; r < job.Region.Height && reason.empty(); ++r)
	{
		const AxisSample y = rowSample(surface, job, r);
		for (u32 i = 0; i < job.Region.Width; ++i)
			row[i] = static_cast<u8>(surface.type(columns[i], y));
		reason = png.row(row.data());
	}
	return reason.empty() ? png.finish() : reason;
}

namespace
{

// The centre of sub-sample i along an axis: block i / S, at (2 (i % S) + 1) / 2S across it.
AxisSample subsample(u32 i)
{
	AxisSample s;
	s.Block = i / SplatSubsamples;
	s.Steps = 2 * SplatSubsamples;
	s.Offset = 2 * (i % SplatSubsamples) + 1;
	s.Fraction = static_cast<f64>(s.Offset) / static_cast<f64>(s.Steps);
	return s;
}

} // end anonymous namespace

namespace
{

// floor(a / b) and ceil(a / b) for b > 0, in whole numbers.
s64 floorDiv(s64 a, s64 b)
{
	return a >= 0 ? a / b : -((-a + b - 1) / b);
}

s64 ceilDiv(s64 a, s64 b)
{
	return -floorDiv(-a, b);
}

// The sub-samples whose centres lie within blend blocks of the sample, as
// the first and last index on one axis, clamped to the map.
void subsampleSpan(const AxisSample& s, u32 blend, u32 count, s64& first, s64& last)
{
	// centre of sub-sample j at (j + 0.5) / S corners; the sample at
	// (Block + Offset / Steps); all times 2 S Steps to stay whole
	const s64 S = SplatSubsamples, steps = static_cast<s64>(s.Steps);
	const s64 at = 2 * S * (static_cast<s64>(s.Block) * steps + static_cast<s64>(s.Offset));
	const s64 reach = 2 * S * static_cast<s64>(blend) * steps;
	first = std::max<s64>(0, ceilDiv(at - reach - steps, 2 * steps));
	last = std::min<s64>(static_cast<s64>(count) - 1, floorDiv(at + reach - steps, 2 * steps));
}

} // end anonymous namespace

SplatWeights::SplatWeights(const TerrainSurface& surface, u32 blend)
	: Surface(surface), Blend(blend)
{
	if (Blend == 0)
		return;
	// The types on a grid of sub-samples, SplatSubsamples a block, each at
	// the centre of its cell. A pixel mixes those within Blend blocks: the
	// rows of a window, counted per type and column, and those counts summed
	// along the row, so that any square's mix is two look-ups a type. Pixel
	// rows move the window down the map; the whole grid is never held. The
	// window is a cache of the queries, so at() stays const.
	Columns = surface.blockColumns() * SplatSubsamples;
	Rows = surface.blockRows() * SplatSubsamples;
	RingRows = 2 * SplatSubsamples * Blend + 1;
	LastColumn = static_cast<s64>(Columns) - 1;
}

SplatWeights::SplatWeights(const TerrainSurface& surface, u32 blend, const AxisSample& left,
	const AxisSample& right)
	: SplatWeights(surface, blend)
{
	// a tile's pixels mix the columns near it only
	if (Blend == 0)
		return;
	s64 unused;
	subsampleSpan(left, Blend, Columns, FirstColumn, unused);
	subsampleSpan(right, Blend, Columns, unused, LastColumn);
}

void SplatWeights::countRow(s64 r, int step) const
{
	const size_t width = static_cast<size_t>(LastColumn - FirstColumn + 1);
	u8* types = &Types[static_cast<size_t>(r % RingRows) * width];
	if (step > 0)
	{
		const AxisSample y = subsample(static_cast<u32>(r));
		for (size_t c = 0; c < width; ++c)
			types[c] = static_cast<u8>(Surface.type(subsample(static_cast<u32>(FirstColumn + c)), y));
	}
	for (size_t c = 0; c < width; ++c)
		if (types[c] < 8)
		{
			u32& count = Counts[types[c] * width + c];
			count = step > 0 ? count + 1 : count - 1;
		}
}

void SplatWeights::moveWindow(s64 first, s64 last, s64 firstColumn, s64 lastColumn) const
{
	// Rows leave the window before others enter it, so it never holds more
	// than RingRows: a pixel's span is at most 2 S Blend + 1 sub-samples.
	const size_t width = static_cast<size_t>(lastColumn - firstColumn + 1);
	if (firstColumn != FirstColumn || lastColumn != LastColumn || Counts.empty()
		|| first < First || last < Last || first > Last)
	{
		FirstColumn = firstColumn;
		LastColumn = lastColumn;
		Counts.assign(8 * width, 0);
		Sums.assign(8 * (width + 1), 0);
		Types.resize(RingRows * width);
		First = first;
		Last = first - 1;
	}
	else if (first == First && last == Last)
		return;
	while (First < first)
		countRow(First++, -1);
	while (Last < last)
		countRow(++Last, 1);
	for (size_t k = 0; k < 8; ++k)
	{
		const u32* counts = &Counts[k * width];
		u32* sums = &Sums[k * (width + 1)];
		for (size_t c = 0; c < width; ++c)
			sums[c + 1] = sums[c] + counts[c];
	}
}

void SplatWeights::at(const AxisSample& x, const AxisSample& y, u8 weights[8]) const
{
	std::fill(weights, weights + 8, 0);
	if (Blend == 0)
	{
		const s32 t = Surface.type(x, y);
		if (t >= 0 && t < 8)
			weights[t] = 255;
		return;
	}
	s64 x0, x1, y0, y1;
	subsampleSpan(x, Blend, Columns, x0, x1);
	subsampleSpan(y, Blend, Rows, y0, y1);
	// a pixel beyond the columns counted so far has them all counted
	if (x0 < FirstColumn || x1 > LastColumn)
		moveWindow(y0, y1, 0, static_cast<s64>(Columns) - 1);
	else
		moveWindow(y0, y1, FirstColumn, LastColumn);
	const size_t stride = static_cast<size_t>(LastColumn - FirstColumn + 2);
	u64 counts[8], total = 0;
	for (size_t k = 0; k < 8; ++k)
	{
		const u32* s = &Sums[k * stride];
		counts[k] = s[x1 - FirstColumn + 1] - s[x0 - FirstColumn];
		total += counts[k];
	}
	// Shares of 255 rounded down, then the units left over to the largest
	// remainders (the lower type first on a tie): they always sum to 255.
	u64 remainders[8];
	u32 given = 0;
	for (int k = 0; k < 8; ++k)
	{
		weights[k] = static_cast<u8>(255 * counts[k] / total);
		remainders[k] = 255 * counts[k] % total;
		given += weights[k];
	}
	while (given < 255)
	{
		int best = 0;
		for (int k = 1; k < 8; ++k)
			if (remainders[k] > remainders[best])
				best = k;
		++weights[best];
		remainders[best] = 0;
		++given;
	}
}

std::string writeSplatPng(const TerrainSurface& surface, u32 blend, const RasterJob& job, int group,
	io::IWriteFile* out)
{
	const std::vector<AxisSample> columns = columnSamples(surface, job);
	const SplatWeights weights(surface, blend, columns.front(), columns.back());
	PngWriter png;
	std::string reason = beginPng(png, job, EPP_RGBA, 8, {}, out);
	std::vector<u8> row(4 * static_cast<size_t>(job.Region.Width));
	u8 w[8];
	for (u32 r = 0; r < job.Region.Height && reason.empty(); ++r)
	{
		const AxisSample y = rowSample(surface, job, r);
		for (u32 i = 0; i < job.Region.Width; ++i)
		{
			weights.at(columns[i], y, w);
			std::copy(w + 4 * group, w + 4 * group + 4, &row[4 * static_cast<size_t>(i)]);
		}
		reason = png.row(row.data());
	}
	return reason.empty() ? png.finish() : reason;
}
