#include "MapPicture.h"
#include "CWorldMapSceneNode.h"

#include <cmath>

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
// lighting off; the picture is opaque like the drawn map.
video::SColor modulate(video::SColor texel, f64 r, f64 g, f64 b)
{
	const auto channel = [](u32 t, f64 c) {
		return static_cast<u32>(clampToInt(std::floor(t * c / 255.0 + 0.5), 0, 255));
	};
	return video::SColor(255, channel(texel.getRed(), r), channel(texel.getGreen(), g),
		channel(texel.getBlue(), b));
}

} // end anonymous namespace

bool drawMap(const CWorldMapSceneNode& node, video::IImage* atlas, video::IImage* picture,
	s32 scale)
{
	const core::dimension2d<u32> size = picture->getDimension();
	const s32 width = static_cast<s32>(size.Width), height = static_cast<s32>(size.Height);

	const MapMeshView mesh(node); // one draw or in pieces
	const u32 triangles = mesh.indexCount() / 3;
	for (u32 k = 0; k < triangles; ++k)
	{
		const video::S3DVertex* v[3];
		f64 px[3], py[3];
		for (u32 c = 0; c < 3; ++c)
		{
			const u32 index = mesh.index(3 * k + c);
			if (index >= mesh.vertexCount())
				return false;
			v[c] = &mesh.vertex(index);
			px[c] = (static_cast<f64>(v[c]->Pos.X) + 0.5) * scale;
			py[c] = (static_cast<f64>(v[c]->Pos.Y) + 0.5) * scale;
			if (!std::isfinite(px[c]) || !std::isfinite(py[c]))
				return false;
		}

		const f64 area = (px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0]);
		if (area == 0.0)
			continue; // covers no pixel
		// both triangles of a quad claim their shared edge; a hair of
		// tolerance keeps rounding from leaving a pixel to neither
		const f64 tolerance = -1e-9;

		const s32 x0 = clampToInt(std::floor(std::fmin(px[0], std::fmin(px[1], px[2]))), 0, width);
		const s32 x1 = clampToInt(std::ceil(std::fmax(px[0], std::fmax(px[1], px[2]))), 0, width);
		const s32 y0 = clampToInt(std::floor(std::fmin(py[0], std::fmin(py[1], py[2]))), 0, height);
		const s32 y1 = clampToInt(std::ceil(std::fmax(py[0], std::fmax(py[1], py[2]))), 0, height);

		for (s32 y = y0; y < y1; ++y)
		{
			const f64 cy = y + 0.5;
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
				picture->setPixel(x, y, modulate(sampleAtlas(atlas, u, t), r, g, b));
			}
		}
	}
	return true;
}
