// make-atlas: paints the map's 4 x 2 texture atlas and writes it as a PNG.
//
// Usage: make-atlas OUTPUT.png
//
// The tile of block type t lies in column t % 4 and row t / 4 (row 0 at the
// top): water, sand, grass, forest, steppe, hills, rock, ice. Every tile wraps
// seamlessly onto itself. All randomness comes from an integer hash and the
// painting uses only +, -, *, /, sqrt, floor and fabs, which IEEE arithmetic
// rounds alike everywhere, so the pixels are the same bit for bit on every machine. The map multiplies the texture by a grey of about 150/255,
// so the pictures are kept bright.

#include "files/OutputFiles.h"
#include "files/PngEncoder.h"

#include <irrlicht.h>

#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

using namespace irr;

namespace
{

const int TileSize = 128; //!< pixels per tile side; the atlas is 4 x 2 tiles

// ---------------------------------------------------------------------------
// Deterministic randomness

//! A 32-bit integer mix with good avalanche (the "lowbias32" constants).
u32 mix(u32 x)
{
	x ^= x >> 16;
	x *= 0x7feb352dU;
	x ^= x >> 15;
	x *= 0x846ca68bU;
	x ^= x >> 16;
	return x;
}

u32 hash3(u32 a, u32 b, u32 c)
{
	return mix(a * 0x9e3779b9U ^ mix(b * 0x85ebca6bU ^ mix(c + 0x27d4eb2fU)));
}

//! A number in [0, 1) from three integers.
double unit(u32 a, u32 b, u32 c)
{
	return (hash3(a, b, c) >> 8) * (1.0 / 16777216.0);
}

int wrap(int v, int n)
{
	const int r = v % n;
	return r < 0 ? r + n : r;
}

double fract(double v)
{
	return v - std::floor(v);
}

double clamp01(double v)
{
	return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

double smooth(double t)
{
	return t * t * (3.0 - 2.0 * t);
}

double smoothstep(double a, double b, double v)
{
	return smooth(clamp01((v - a) / (b - a)));
}

//! Value noise on a lattice of cellsX x cellsY cells over the unit square,
//! periodic in both directions; u, v in tile units, result in [0, 1).
double valueNoise(double u, double v, int cellsX, int cellsY, u32 seed)
{
	const double x = fract(u) * cellsX;
	const double y = fract(v) * cellsY;
	const int x0 = static_cast<int>(std::floor(x));
	const int y0 = static_cast<int>(std::floor(y));
	const double fx = smooth(x - x0);
	const double fy = smooth(y - y0);
	const u32 ax = wrap(x0, cellsX), bx = wrap(x0 + 1, cellsX);
	const u32 ay = wrap(y0, cellsY), by = wrap(y0 + 1, cellsY);
	const double v00 = unit(ax, ay, seed), v10 = unit(bx, ay, seed);
	const double v01 = unit(ax, by, seed), v11 = unit(bx, by, seed);
	const double top = v00 + (v10 - v00) * fx;
	const double bottom = v01 + (v11 - v01) * fx;
	return top + (bottom - top) * fy;
}

//! Fractal sum of octaves, each with twice the cells and half the weight; in [0, 1).
double fbm(double u, double v, int cells, int octaves, u32 seed)
{
	double sum = 0.0, weight = 1.0, total = 0.0;
	for (int i = 0; i < octaves; ++i)
	{
		sum += valueNoise(u, v, cells, cells, seed + 101 * i) * weight;
		total += weight;
		weight *= 0.5;
		cells *= 2;
	}
	return sum / total;
}

//! Distances to the nearest and second nearest of one jittered point per cell
//! of a periodic cells x cells grid, in cell units, the nearest point's id and
//! the offset from that point.
struct Cells
{
	double F1, F2;
	u32 Id;
	double DX, DY;
};

Cells voronoi(double u, double v, int cells, u32 seed)
{
	const double x = fract(u) * cells;
	const double y = fract(v) * cells;
	const int cx = static_cast<int>(std::floor(x));
	const int cy = static_cast<int>(std::floor(y));
	Cells r = {1e9, 1e9, 0, 0.0, 0.0};
	for (int dy = -2; dy <= 2; ++dy)
		for (int dx = -2; dx <= 2; ++dx)
		{
			const u32 ix = wrap(cx + dx, cells), iy = wrap(cy + dy, cells);
			const double px = cx + dx + 0.1 + 0.8 * unit(ix, iy, seed);
			const double py = cy + dy + 0.1 + 0.8 * unit(ix, iy, seed + 1);
			const double d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
			if (d < r.F1)
			{
				r.F2 = r.F1;
				r.F1 = d;
				r.Id = iy * cells + ix;
				r.DX = x - px;
				r.DY = y - py;
			}
			else if (d < r.F2)
				r.F2 = d;
		}
	return r;
}

// ---------------------------------------------------------------------------
// Painting

struct Colour
{
	double R, G, B;
};

Colour rgb(double r, double g, double b)
{
	const Colour c = {r, g, b};
	return c;
}

Colour lerp(const Colour& a, const Colour& b, double t)
{
	return rgb(a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t);
}

Colour scale(const Colour& a, double k)
{
	return rgb(a.R * k, a.G * k, a.B * k);
}

//! One tile being painted, in colour channels of 0 to 255.
class Tile
{
public:
	explicit Tile(int size) : Size(size), Pixels(size * size, rgb(0, 0, 0)) {}

	Colour& at(int x, int y) { return Pixels[wrap(y, Size) * Size + wrap(x, Size)]; }

	//! Blends c over the pixel by alpha; coordinates wrap around the tile.
	void blend(int x, int y, const Colour& c, double alpha)
	{
		Colour& p = at(x, y);
		p = lerp(p, c, clamp01(alpha));
	}

	//! A soft line of the given width in pixels from (x0, y0) to (x1, y1), wrapping.
	void stroke(double x0, double y0, double x1, double y1, double width,
		const Colour& c, double alpha)
	{
		const double dx = x1 - x0, dy = y1 - y0;
		const double len2 = dx * dx + dy * dy;
		const double reach = width * 0.5 + 1.0;
		const int minX = static_cast<int>(std::floor((x0 < x1 ? x0 : x1) - reach));
		const int maxX = static_cast<int>(std::ceil((x0 > x1 ? x0 : x1) + reach));
		const int minY = static_cast<int>(std::floor((y0 < y1 ? y0 : y1) - reach));
		const int maxY = static_cast<int>(std::ceil((y0 > y1 ? y0 : y1) + reach));
		for (int y = minY; y <= maxY; ++y)
			for (int x = minX; x <= maxX; ++x)
			{
				const double px = x + 0.5 - x0, py = y + 0.5 - y0;
				double t = len2 > 0.0 ? (px * dx + py * dy) / len2 : 0.0;
				t = clamp01(t);
				const double ex = px - dx * t, ey = py - dy * t;
				const double d = std::sqrt(ex * ex + ey * ey);
				const double cover = clamp01(width * 0.5 + 0.5 - d);
				if (cover > 0.0)
					blend(x, y, c, alpha * cover);
			}
	}

	const int Size;
	std::vector<Colour> Pixels;
};

//! Fine per-pixel grain in [-1, 1).
double grain(int x, int y, u32 seed)
{
	return unit(x, y, seed) * 2.0 - 1.0;
}

void paintWater(Tile& t)
{
	const Colour deep = rgb(30, 94, 180), shallow = rgb(66, 142, 216);
	for (int y = 0; y < t.Size; ++y)
		for (int x = 0; x < t.Size; ++x)
		{
			const double u = (x + 0.5) / t.Size, v = (y + 0.5) / t.Size;
			const double swell = valueNoise(u, v + 0.05 * fbm(u, v, 3, 2, 12), 3, 10, 13);
			Colour c = lerp(deep, shallow, 0.6 * smoothstep(0.25, 0.8, fbm(u, v, 2, 4, 11)) + 0.4 * swell);
			t.at(x, y) = scale(c, 1.0 + 0.03 * grain(x, y, 15));
		}
	// wave streaks: gentle arcs, a bright crest over a dark trough
	const double k = t.Size / 128.0;
	const int waves = static_cast<int>(70 * k * k);
	for (int i = 0; i < waves; ++i)
	{
		const double x = unit(i, 0, 16) * t.Size, y = unit(i, 1, 16) * t.Size;
		const double half = (5.0 + 7.0 * unit(i, 2, 16)) * k;
		const double rise = (1.0 + 1.5 * unit(i, 3, 16)) * k;
		const double alpha = 0.35 + 0.4 * unit(i, 4, 16);
		const double xs[3] = {x - half, x, x + half};
		const double ys[3] = {y + rise, y, y + rise};
		for (int s = 0; s < 2; ++s)
		{
			t.stroke(xs[s], ys[s] + 1.2 * k, xs[s + 1], ys[s + 1] + 1.2 * k, 1.2 * k,
				rgb(20, 66, 140), 0.35 * alpha);
			t.stroke(xs[s], ys[s], xs[s + 1], ys[s + 1], 1.1 * k, rgb(200, 230, 252), alpha);
		}
	}
}

void paintSand(Tile& t)
{
	const Colour light = rgb(246, 228, 160), dark = rgb(228, 198, 128);
	for (int y = 0; y < t.Size; ++y)
		for (int x = 0; x < t.Size; ++x)
		{
			const double u = (x + 0.5) / t.Size, v = (y + 0.5) / t.Size;
			// low ripples drawn by the wind, bent by noise
			const double ripple = fract(v * 9.0 + 0.6 * fbm(u, v, 3, 3, 21));
			const double rip = smoothstep(0.0, 0.35, ripple) * smoothstep(1.0, 0.6, ripple);
			Colour c = lerp(dark, light, 0.35 + 0.45 * rip + 0.2 * fbm(u, v, 4, 3, 22));
			const double g = grain(x, y, 23);
			c = scale(c, 1.0 + 0.07 * g);
			if (unit(x, y, 24) < 0.025) // scattered darker grains
				c = lerp(c, rgb(170, 140, 95), 0.6);
			t.at(x, y) = c;
		}
}

void paintGrass(Tile& t)
{
	const Colour low = rgb(92, 160, 56), high = rgb(128, 192, 72);
	for (int y = 0; y < t.Size; ++y)
		for (int x = 0; x < t.Size; ++x)
		{
			const double u = (x + 0.5) / t.Size, v = (y + 0.5) / t.Size;
			Colour c = lerp(low, high, fbm(u, v, 3, 4, 31));
			t.at(x, y) = scale(c, 1.0 + 0.06 * grain(x, y, 32));
		}
	// blades: short strokes leaning a little, darker and lighter
	const double k = t.Size / 128.0;
	const int blades = static_cast<int>(1400 * k * k);
	for (int i = 0; i < blades; ++i)
	{
		const double x = unit(i, 0, 33) * t.Size, y = unit(i, 1, 33) * t.Size;
		const double lean = (unit(i, 2, 33) - 0.5) * 3.0 * k;
		const double len = (3.0 + 4.0 * unit(i, 3, 33)) * k;
		const bool light = unit(i, 4, 33) < 0.5;
		const Colour c = light ? rgb(160, 214, 92) : rgb(60, 118, 38);
		t.stroke(x, y, x + lean, y - len, 1.0 * k, c, 0.55);
	}
}

void paintForest(Tile& t)
{
	const Colour floor = rgb(34, 78, 34);
	for (int y = 0; y < t.Size; ++y)
		for (int x = 0; x < t.Size; ++x)
		{
			const double u = (x + 0.5) / t.Size, v = (y + 0.5) / t.Size;
			t.at(x, y) = scale(floor, 0.8 + 0.4 * fbm(u, v, 4, 3, 41));
		}
	// tree crowns: one jittered crown per cell of a grid, lit from the upper left,
	// drawn in an order that lets later crowns overlap earlier ones
	const int cells = 7;
	const double cell = static_cast<double>(t.Size) / cells;
	for (int pass = 0; pass < 2; ++pass)
		for (int cy = 0; cy < cells; ++cy)
			for (int cx = 0; cx < cells; ++cx)
			{
				const u32 id = (cy * cells + cx) * 2 + pass;
				const double ox = (cx + 0.5 * pass + unit(id, 0, 42)) * cell;
				const double oy = (cy + 0.5 * pass + unit(id, 1, 42)) * cell;
				const double r = cell * (0.45 + 0.25 * unit(id, 2, 42));
				const double hue = unit(id, 3, 42);
				const Colour base = lerp(rgb(52, 128, 46), rgb(88, 150, 52), hue);
				const int x0 = static_cast<int>(std::floor(ox - r - 2)), x1 = static_cast<int>(std::ceil(ox + r + 2));
				const int y0 = static_cast<int>(std::floor(oy - r - 2)), y1 = static_cast<int>(std::ceil(oy + r + 2));
				for (int y = y0; y <= y1; ++y)
					for (int x = x0; x <= x1; ++x)
					{
						const double dx = (x + 0.5 - ox) / r, dy = (y + 0.5 - oy) / r;
						// lumpy edge
						const double ang = valueNoise((x + 0.5) / t.Size, (y + 0.5) / t.Size, 32, 32, 43 + id);
						const double d2 = dx * dx + dy * dy;
						const double edge = 0.82 + 0.18 * ang;
						// shadow cast toward the lower right
						const double sx = dx - 0.28, sy = dy - 0.28;
						const double s2 = sx * sx + sy * sy;
						if (s2 < 1.0 && d2 >= edge * edge)
							t.blend(x, y, rgb(16, 40, 18), 0.45 * (1.0 - s2));
						if (d2 >= edge * edge)
							continue;
						const double nz = std::sqrt(1.0 - d2 / (edge * edge));
						const double light = clamp01(0.35 + 0.65 * (-0.45 * dx - 0.55 * dy + 0.7 * nz));
						Colour c = scale(base, 0.55 + 0.7 * light);
						c = scale(c, 1.0 + 0.10 * grain(x, y, 44));
						t.blend(x, y, c, clamp01((edge * edge - d2) * 12.0));
					}
			}
}

void paintSteppe(Tile& t)
{
	const Colour dry = rgb(218, 180, 92), olive = rgb(184, 164, 84);
	for (int y = 0; y < t.Size; ++y)
		for (int x = 0; x < t.Size; ++x)
		{
			const double u = (x + 0.5) / t.Size, v = (y + 0.5) / t.Size;
			Colour c = lerp(olive, dry, smoothstep(0.3, 0.7, fbm(u, v, 3, 4, 51)));
			t.at(x, y) = scale(c, 1.0 + 0.06 * grain(x, y, 52));
		}
	// dry grass: tufts of long thin blades fanning out, straw coloured or brown
	const double k = t.Size / 128.0;
	const int tufts = static_cast<int>(110 * k * k);
	for (int i = 0; i < tufts; ++i)
	{
		const double x = unit(i, 0, 53) * t.Size, y = unit(i, 1, 53) * t.Size;
		const bool pale = unit(i, 2, 53) < 0.6;
		const Colour c = pale ? rgb(246, 226, 150) : rgb(136, 104, 50);
		for (int s = 0; s < 7; ++s)
		{
			const double spread = (s - 3) / 3.0 + 0.3 * (unit(i, 10 + s, 53) - 0.5);
			const double len = (5.0 + 4.0 * unit(i, 20 + s, 53)) * k;
			t.stroke(x, y, x + spread * 0.7 * len, y - len * (1.0 - 0.4 * spread * spread),
				0.8 * k, c, 0.65);
		}
	}
	// a few dark shrubs
	const int shrubs = static_cast<int>(12 * k * k);
	for (int i = 0; i < shrubs; ++i)
	{
		const double ox = unit(i, 0, 54) * t.Size, oy = unit(i, 1, 54) * t.Size;
		const double r = (2.0 + 1.5 * unit(i, 2, 54)) * k;
		for (int y = static_cast<int>(oy - r - 1); y <= static_cast<int>(oy + r + 1); ++y)
			for (int x = static_cast<int>(ox - r - 1); x <= static_cast<int>(ox + r + 1); ++x)
			{
				const double dx = x + 0.5 - ox, dy = y + 0.5 - oy;
				const double d = std::sqrt(dx * dx + dy * dy);
				t.blend(x, y, rgb(100, 100, 46), clamp01(r - d + 0.5) * 0.85);
			}
	}
}

//! A periodic height field for the hills tile, in [0, 1).
double hillHeight(double u, double v)
{
	return fbm(u, v, 2, 4, 61);
}

void paintHills(Tile& t)
{
	const Colour valley = rgb(120, 138, 66), ridge = rgb(172, 146, 92);
	const double e = 1.0 / t.Size;
	for (int y = 0; y < t.Size; ++y)
		for (int x = 0; x < t.Size; ++x)
		{
			const double u = (x + 0.5) * e, v = (y + 0.5) * e;
			const double h = hillHeight(u, v);
			// light from the upper left on the height field's slope
			const double gx = (hillHeight(u + e, v) - hillHeight(u - e, v)) * t.Size;
			const double gy = (hillHeight(u, v + e) - hillHeight(u, v - e)) * t.Size;
			const double nx = -gx * 0.6, ny = -gy * 0.6;
			const double len = std::sqrt(nx * nx + ny * ny + 1.0);
			const double light = (-0.5 * nx - 0.5 * ny + 0.7) / len;
			Colour c = lerp(valley, ridge, smoothstep(0.3, 0.7, h));
			c = scale(c, 0.7 + 0.55 * light);
			// contour lines
			const double band = fract(h * 14.0);
			const double line = smoothstep(0.12, 0.0, band) + smoothstep(0.88, 1.0, band);
			c = lerp(c, rgb(92, 78, 48), 0.45 * clamp01(line));
			t.at(x, y) = scale(c, 1.0 + 0.05 * grain(x, y, 62));
		}
}

//! A rough periodic relief for the rock tile, in [0, 1).
double rockHeight(double u, double v)
{
	return fbm(u, v, 4, 4, 70);
}

void paintRock(Tile& t)
{
	const double e = 1.0 / t.Size;
	for (int y = 0; y < t.Size; ++y)
		for (int x = 0; x < t.Size; ++x)
		{
			const double u = (x + 0.5) * e, v = (y + 0.5) * e;
			// rough relief lit from the upper left
			const double gx = (rockHeight(u + e, v) - rockHeight(u - e, v)) * t.Size;
			const double gy = (rockHeight(u, v + e) - rockHeight(u, v - e)) * t.Size;
			const double light = clamp01(0.5 - 0.1 * gx - 0.1 * gy);
			// broken slabs: warped cells, each a little different in grey
			const double wu = u + 0.08 * (fbm(u, v, 3, 3, 71) - 0.5);
			const double wv = v + 0.08 * (fbm(u, v, 3, 3, 72) - 0.5);
			const Cells slab = voronoi(wu, wv, 4, 73);
			double g = 138.0 + 40.0 * unit(slab.Id, 0, 75) + 70.0 * (light - 0.5);
			g *= 1.0 + 0.07 * grain(x, y, 77);
			Colour c = rgb(g, g * 0.99, g * 1.02);
			// cracks: slab edges where a mask lets them through, and finer branches
			const double mask = smoothstep(0.35, 0.55, fbm(u, v, 3, 2, 76));
			const double crack = smoothstep(0.08, 0.0, slab.F2 - slab.F1) * (0.35 + 0.65 * mask);
			const Cells fine = voronoi(wu, wv, 9, 74);
			const double branch = smoothstep(0.05, 0.0, fine.F2 - fine.F1)
				* smoothstep(0.55, 0.7, fbm(u, v, 4, 2, 78));
			c = lerp(c, rgb(58, 56, 60), clamp01(crack + 0.7 * branch));
			// a light rim on the lit side of each crack
			const double rim = smoothstep(0.12, 0.06, slab.F2 - slab.F1) * mask;
			c = lerp(c, rgb(200, 200, 204), 0.25 * rim * light);
			t.at(x, y) = c;
		}
}

void paintIce(Tile& t)
{
	for (int y = 0; y < t.Size; ++y)
		for (int x = 0; x < t.Size; ++x)
		{
			const double u = (x + 0.5) / t.Size, v = (y + 0.5) / t.Size;
			// flat facets, each tilted its own way: a linear shade across every facet
			const double wu = u + 0.03 * (fbm(u, v, 4, 2, 85) - 0.5);
			const double wv = v + 0.03 * (fbm(u, v, 4, 2, 86) - 0.5);
			const int cells = 5;
			const Cells f = voronoi(wu, wv, cells, 81);
			const double ax = unit(f.Id, 0, 82) - 0.5, ay = unit(f.Id, 1, 82) - 0.5;
			const double tilt = 0.55 + 0.3 * (unit(f.Id, 2, 82) - 0.5)
				+ 0.8 * (ax * f.DX + ay * f.DY);
			Colour c = lerp(rgb(186, 220, 238), rgb(252, 254, 255), clamp01(tilt));
			// soft blown snow over the facets
			c = lerp(c, rgb(250, 252, 255), 0.45 * smoothstep(0.45, 0.75, fbm(u, v, 3, 4, 83)));
			// thin pale cyan seams between facets, with a bright edge beside them
			const double gap = f.F2 - f.F1;
			c = lerp(c, rgb(255, 255, 255), 0.5 * smoothstep(0.1, 0.04, gap));
			c = lerp(c, rgb(140, 198, 226), 0.75 * smoothstep(0.04, 0.0, gap));
			t.at(x, y) = scale(c, 1.0 + 0.02 * grain(x, y, 84));
		}
}

u32 channel(double v)
{
	const double c = v < 0.0 ? 0.0 : (v > 255.0 ? 255.0 : v);
	return static_cast<u32>(c + 0.5);
}

//! Swallows the engine's log so that nothing reaches standard output.
class QuietReceiver : public IEventReceiver
{
public:
	bool OnEvent(const SEvent& event) override
	{
		return event.EventType == EET_LOG_TEXT_EVENT;
	}
};

} // end namespace

int main(int argc, char* argv[])
{
	if (argc != 2 || argv[1][0] == '\0')
	{
		std::fprintf(stderr, "usage: make-atlas OUTPUT.png\n");
		return 2;
	}
	const std::string output = argv[1];

	QuietReceiver quiet;
	SIrrlichtCreationParameters params;
	params.DriverType = video::EDT_NULL;
	params.EventReceiver = &quiet; // in place before the device logs its version line
	IrrlichtDevice* device = createDeviceEx(params);
	if (!device)
	{
		std::fprintf(stderr, "make-atlas: cannot create the engine's null device\n");
		return 1;
	}
	video::IVideoDriver* driver = device->getVideoDriver();

	video::IImage* image = driver->createImage(video::ECF_R8G8B8,
		core::dimension2d<u32>(4 * TileSize, 2 * TileSize));
	void (*const painters[8])(Tile&) = {
		paintWater, paintSand, paintGrass, paintForest,
		paintSteppe, paintHills, paintRock, paintIce};
	for (int type = 0; type < 8; ++type)
	{
		Tile tile(TileSize);
		painters[type](tile);
		const int left = (type % 4) * TileSize, top = (type / 4) * TileSize;
		for (int y = 0; y < TileSize; ++y)
			for (int x = 0; x < TileSize; ++x)
			{
				const Colour& c = tile.at(x, y);
				image->setPixel(left + x, top + y,
					video::SColor(255, channel(c.R), channel(c.G), channel(c.B)));
			}
	}

	// encoded and written as the tool writes its pictures: the file appears
	// whole or not at all, and an old one stays when the write fails
	std::string bytes, reason;
	try
	{
		reason = encodePicturePng(*image, bytes);
		if (reason.empty())
			reason = writeOutput(output, bytes);
	}
	catch (const std::bad_alloc&)
	{
		reason = "out of memory";
	}
	image->drop();
	device->drop();
	if (!reason.empty())
	{
		std::fprintf(stderr, "make-atlas: %s\n", reason.c_str());
		return 1;
	}
	return 0;
}
