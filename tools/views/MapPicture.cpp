#include "views/MapPicture.h"
#include "world/WorldMap.h"
#include "world/ParallelChunks.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

using namespace irr;

namespace
{

// A float pixel coordinate clamped into [low, high] before it becomes an int.
s32 clampToInt(f64 v, s32 low, s32 high)
{
	if (!(v > low)) // also NaN
		return low;
	if (v >= high)
		return high;
	return static_cast<s32>(v);
}

// One texel of the atlas at (u, v): u across the columns, v down the rows
// from the image's top row, nearest texel, clamped to the image.
video::SColor sampleAtlas(video::IImage* atlas, f64 u, f64 v)
{
	const core::dimension2d<u32> size = atlas->getDimension();
	const s32 w = static_cast<s32>(size.Width), h = static_cast<s32>(size.Height);
	return atlas->getPixel(clampToInt(std::floor(u * w), 0, w - 1),
		clampToInt(std::floor(v * h), 0, h - 1));
}

// Texel times vertex colour per channel, as the solid material does with
// lighting off.
u8 modulate(u32 texel, f64 colour)
{
	return static_cast<u8>(clampToInt(std::floor(texel * colour / 255.0 + 0.5), 0, 255));
}

// The rows [first, end) of a triangle whose corners lie at py, in a picture
// of height rows.
void rowsOf(const f64 py[3], s32 height, s32& first, s32& end)
{
	first = clampToInt(std::floor(std::fmin(py[0], std::fmin(py[1], py[2]))), 0, height);
	end = clampToInt(std::ceil(std::fmax(py[0], std::fmax(py[1], py[2]))), 0, height);
}

} // end anonymous namespace

// A pixel takes the colour of the last triangle, in the mesh's order, that
// covers its centre, and whether a triangle covers it depends on nothing
// but the two. A triangle reaches no row outside the box of its corners, so
// a band of rows drawn from just the triangles whose boxes reach it, in the
// mesh's order, is exactly that band of the picture drawn whole: the hair of
// tolerance that lets both triangles of an edge claim a pixel on it lets
// the neighbouring row of blocks claim the band's edge rows too, and it is
// among those drawn. The mesh goes in block order, so each row of blocks is
// one run of triangles, and the rows each run reaches are found once, with
// every triangle's check, before anything is drawn or written.
MapPicture::MapPicture(const WorldMap& node, video::IImage* atlas, s32 scale)
	: Mesh(node), Atlas(atlas), Scale(scale),
	Width(static_cast<u32>(node.Parameters.MapWidth) * static_cast<u32>(scale)),
	Height(static_cast<u32>(node.Parameters.MapHeight) * static_cast<u32>(scale)), Drawable(true)
{
	const u32 triangles = Mesh.indexCount() / 3;
	const u32 run = std::max<u32>(1, 2 * static_cast<u32>(std::max(node.Parameters.MapWidth, 1)));
	Groups.resize(triangles / run + (triangles % run != 0));
	std::vector<char> bad(Groups.size(), 0);
	forEachChunk(static_cast<u32>(Groups.size()), 16, node.Parameters.Threads, [&](u32 first, u32 end) {
		for (u32 g = first; g < end; ++g)
		{
			Group& group = Groups[g];
			group.Triangle = g * run;
			group.Triangles = std::min(run, triangles - g * run);
			group.First = static_cast<s32>(Height);
			group.End = 0;
			for (u32 k = group.Triangle; k < group.Triangle + group.Triangles; ++k)
			{
				const video::S3DVertex* v[3];
				f64 px[3], py[3];
				if (!corners(k, v, px, py))
				{
					bad[g] = 1;
					break;
				}
				s32 first = 0, end = 0;
				rowsOf(py, static_cast<s32>(Height), first, end);
				if (first < end)
				{
					group.First = std::min(group.First, first);
					group.End = std::max(group.End, end);
				}
			}
		}
	});
	Drawable = std::find(bad.begin(), bad.end(), 1) == bad.end();
}

bool MapPicture::corners(u32 k, const video::S3DVertex* v[3], f64 px[3], f64 py[3]) const
{
	for (u32 c = 0; c < 3; ++c)
	{
		const u32 index = Mesh.index(3 * k + c);
		if (index >= Mesh.vertexCount())
			return false;
		v[c] = &Mesh.vertex(index);
		px[c] = (static_cast<f64>(v[c]->Pos.X) + 0.5) * Scale;
		py[c] = (static_cast<f64>(v[c]->Pos.Y) + 0.5) * Scale;
		if (!std::isfinite(px[c]) || !std::isfinite(py[c]))
			return false;
	}
	return true;
}

void MapPicture::drawTriangle(u32 k, s32 first, s32 end, u8* rows) const
{
	const video::S3DVertex* v[3];
	f64 px[3], py[3];
	if (!corners(k, v, px, py))
		return; // never: the constructor checked every triangle
	const s32 width = static_cast<s32>(Width), height = static_cast<s32>(Height);

	const f64 area = (px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0]);
	if (area == 0.0)
		return; // covers no pixel
	// both triangles of a quad claim their shared edge; a hair of
	// tolerance keeps rounding from leaving a pixel to neither
	const f64 tolerance = -1e-9;

	const s32 x0 = clampToInt(std::floor(std::fmin(px[0], std::fmin(px[1], px[2]))), 0, width);
	const s32 x1 = clampToInt(std::ceil(std::fmax(px[0], std::fmax(px[1], px[2]))), 0, width);
	s32 y0 = 0, y1 = 0;
	rowsOf(py, height, y0, y1);
	y0 = std::max(y0, first);
	y1 = std::min(y1, end);

	const size_t rowBytes = 3 * static_cast<size_t>(Width);
	for (s32 y = y0; y < y1; ++y)
	{
		const f64 cy = y + 0.5;
		u8* const row = rows + static_cast<size_t>(y - first) * rowBytes;
		for (s32 x = x0; x < x1; ++x)
		{
			const f64 cx = x + 0.5;
			// barycentric weights from the edge opposite each vertex
			const f64 w0 = ((px[1] - cx) * (py[2] - cy) - (py[1] - cy) * (px[2] - cx)) / area;
			const f64 w1 = ((px[2] - cx) * (py[0] - cy) - (py[2] - cy) * (px[0] - cx)) / area;
			const f64 w2 = 1.0 - w0 - w1;
			if (w0 < tolerance || w1 < tolerance || w2 < tolerance)
				continue;

			const f64 u = w0 * v[0]->TCoords.X + w1 * v[1]->TCoords.X + w2 * v[2]->TCoords.X;
			const f64 t = w0 * v[0]->TCoords.Y + w1 * v[1]->TCoords.Y + w2 * v[2]->TCoords.Y;
			const video::SColor c0 = v[0]->Color, c1 = v[1]->Color, c2 = v[2]->Color;
			const f64 r = w0 * c0.getRed() + w1 * c1.getRed() + w2 * c2.getRed();
			const f64 g = w0 * c0.getGreen() + w1 * c1.getGreen() + w2 * c2.getGreen();
			const f64 b = w0 * c0.getBlue() + w1 * c1.getBlue() + w2 * c2.getBlue();
			const video::SColor texel = sampleAtlas(Atlas, u, t);
			u8* const pixel = row + 3 * static_cast<size_t>(x);
			pixel[0] = modulate(texel.getRed(), r);
			pixel[1] = modulate(texel.getGreen(), g);
			pixel[2] = modulate(texel.getBlue(), b);
		}
	}
}

void MapPicture::drawRows(u32 first, u32 end, u8* rows) const
{
	end = std::min(end, Height);
	if (!Drawable || first >= end)
		return;
	const s32 f = static_cast<s32>(first), e = static_cast<s32>(end);
	for (const Group& group : Groups)
		if (group.First < e && group.End > f)
			for (u32 k = group.Triangle; k < group.Triangle + group.Triangles; ++k)
				drawTriangle(k, f, e, rows);
}

// Each band is drawn by whichever core takes it, and handed on by that core
// once every band above it has been: the encoder sees the rows in order
// while the cores draw ahead, each holding one band at most. A band's
// buffer goes back to a pool for the next, rather than to the system.
std::string MapPicture::eachRow(u32 bandRows, u32 threads,
	const std::function<std::string(const u8* row)>& take) const
{
	if (!Drawable || Height == 0)
		return "";
	const size_t rowBytes = 3 * static_cast<size_t>(Width);
	if (bandRows == 0)
	{
		// a few megabytes a band, and some bands for each core
		const u32 cores = chunkThreads(Height, threads);
		const size_t bytes = size_t(8) << 20;
		bandRows = static_cast<u32>(std::min<size_t>((bytes + rowBytes - 1) / rowBytes,
			(Height + 4 * cores - 1) / (4 * cores)));
		bandRows = std::max<u32>(bandRows, std::min<u32>(Height, 2 * static_cast<u32>(Scale)));
	}
	const u32 bands = Height / bandRows + (Height % bandRows != 0);

	std::mutex lock;
	std::condition_variable turn;
	u32 next = 0; // the band whose rows go next
	bool stopped = false;
	std::string reason;
	std::vector<std::vector<u8>> pool;

	forEachChunk(bands, 1, threads, [&](u32 firstBand, u32 endBand) {
		for (u32 band = firstBand; band < endBand; ++band)
		{
			std::vector<u8> rows;
			try
			{
				{
					const std::lock_guard<std::mutex> hold(lock);
					if (stopped)
						return;
					if (!pool.empty())
					{
						rows.swap(pool.back());
						pool.pop_back();
					}
				}
				const u32 first = band * bandRows, end = std::min(first + bandRows, Height);
				rows.assign(static_cast<size_t>(end - first) * rowBytes, 0);
				drawRows(first, end, rows.data());

				std::unique_lock<std::mutex> hold(lock);
				turn.wait(hold, [&] { return next == band || stopped; });
				if (stopped)
					return;
				hold.unlock();
				// only this core may take rows now: the others wait for their turn
				std::string taken;
				for (u32 r = 0; r < end - first && taken.empty(); ++r)
					taken = take(rows.data() + r * rowBytes);
				hold.lock();
				if (!taken.empty())
				{
					reason = taken;
					stopped = true;
				}
				++next;
				pool.push_back(std::move(rows));
				turn.notify_all();
			}
			catch (...)
			{
				// no band after this one can be handed on: the waiting cores go
				const std::lock_guard<std::mutex> hold(lock);
				stopped = true;
				turn.notify_all();
				throw;
			}
		}
	});
	return reason;
}

std::string writeMapPng(const MapPicture& picture, u32 threads, PngSink sink)
{
	PngWriter png;
	std::string reason = png.begin(pictureLayout(picture.width(), picture.height()), std::move(sink));
	if (reason.empty())
		reason = picture.eachRow(0, threads, [&png](const u8* row) { return png.row(row); });
	return reason.empty() ? png.finish() : reason;
}
