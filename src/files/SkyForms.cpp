#include "files/SkyForms.h"

#include "files/AtomicFiles.h"
#include "files/PngEncoder.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

const char* const SkyFaceSuffixes[ESF_COUNT] = {"px", "nx", "py", "ny", "pz", "nz"};

namespace
{

const double Pi = 3.14159265358979323846;

// Each face as a KTX, Direct3D or OpenGL cube map lays it out, in the files'
// axes (right-handed, Y up): the direction it looks along, and the directions
// its columns grow toward (right) and its rows shrink toward (up, row 0 at
// the top). Looking along +Z, -X is to the left; the rule belongs to a
// left-handed frame, so in this right-handed one every face is the mirror
// image of a photograph taken along its direction.
//
//   face  forward  right  up
//   +X    +X       -Z     +Y
//   -X    -X       +Z     +Y
//   +Y    +Y       +X     -Z
//   -Y    -Y       +X     +Z
//   +Z    +Z       +X     +Y
//   -Z    -Z       -X     +Y
struct FaceBasis
{
	SkyDirection Forward, Right, Up;
};

const FaceBasis Bases[ESF_COUNT] = {
	{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
	{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
	{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
	{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
	{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
	{{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};

double dot(const SkyDirection& a, const SkyDirection& b)
{
	return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

// The face a direction meets, by its largest component.
unsigned faceOf(const SkyDirection& d)
{
	const double x = std::fabs(d.X), y = std::fabs(d.Y), z = std::fabs(d.Z);
	if (x >= y && x >= z)
		return d.X >= 0 ? ESF_PX : ESF_NX;
	if (y >= z)
		return d.Y >= 0 ? ESF_PY : ESF_NY;
	return d.Z >= 0 ? ESF_PZ : ESF_NZ;
}

// Where a direction meets its face, in texels: column and row, texel
// centres at whole numbers.
void texelOf(const SkyDirection& d, unsigned size, unsigned& face, double& column, double& row)
{
	face = faceOf(d);
	const FaceBasis& b = Bases[face];
	const double along = dot(d, b.Forward);
	column = (dot(d, b.Right) / along + 1.0) * 0.5 * size - 0.5;
	row = (1.0 - dot(d, b.Up) / along) * 0.5 * size - 0.5;
}

// sRGB's decoding to linear light, for every 8-bit value.
const float* linearOfSrgb()
{
	static float table[256];
	static const bool filled = [] {
		for (int i = 0; i < 256; ++i)
		{
			const double c = i / 255.0;
			table[i] = static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
		}
		return true;
	}();
	(void)filled;
	return table;
}

// Texel (column, row) of face in linear light; a texel one past an edge is
// the texel of the next face that its centre's direction meets.
void texel(const SkyFaces& faces, unsigned face, int column, int row, float rgb[3])
{
	const int n = static_cast<int>(faces.Size);
	if (column < 0 || row < 0 || column >= n || row >= n)
	{
		const FaceBasis& b = Bases[face];
		const double s = (column + 0.5) * 2.0 / n - 1.0, t = 1.0 - (row + 0.5) * 2.0 / n;
		const SkyDirection d = {b.Forward.X + s * b.Right.X + t * b.Up.X,
			b.Forward.Y + s * b.Right.Y + t * b.Up.Y, b.Forward.Z + s * b.Right.Z + t * b.Up.Z};
		double c, r;
		texelOf(d, faces.Size, face, c, r);
		column = std::min(n - 1, std::max(0, static_cast<int>(std::lround(c))));
		row = std::min(n - 1, std::max(0, static_cast<int>(std::lround(r))));
	}
	const float* linear = linearOfSrgb();
	const unsigned char* p = &faces.Rgb[face][(static_cast<size_t>(row) * faces.Size + column) * 3];
	rgb[0] = linear[p[0]];
	rgb[1] = linear[p[1]];
	rgb[2] = linear[p[2]];
}

// A file of the set written by fill straight into its temporary.
std::string addFile(AtomicFiles& set, const std::string& path, const std::function<std::string(int fd)>& fill)
{
	return set.add(path, fill, true); // every name is made from PREFIX: never through a link
}

std::string writeBytes(int fd, const std::string& bytes)
{
	return platform::writeFully(fd, bytes.data(), bytes.size()) ? "" : std::strerror(errno);
}

PngImage faceImage(unsigned width, unsigned height)
{
	PngImage png;
	static_cast<PngLayout&>(png) = pictureLayout(width, height);
	png.Samples.resize(static_cast<size_t>(width) * height * 3);
	return png;
}

} // end anonymous namespace

SkyDirection skyPanoramaDirection(double x, double y, unsigned width, unsigned height)
{
	const double longitude = ((x + 0.5) / width - 0.5) * 2.0 * Pi;
	const double latitude = (0.5 - (y + 0.5) / height) * Pi;
	return {std::cos(latitude) * std::cos(longitude), std::sin(latitude), std::cos(latitude) * std::sin(longitude)};
}

void sampleSky(const SkyFaces& faces, const SkyDirection& direction, float rgb[3])
{
	unsigned face;
	double column, row;
	texelOf(direction, faces.Size, face, column, row);
	const double c0 = std::floor(column), r0 = std::floor(row);
	const float fc = static_cast<float>(column - c0), fr = static_cast<float>(row - r0);
	const int c = static_cast<int>(c0), r = static_cast<int>(r0);
	float a[3], b[3], d[3], e[3];
	texel(faces, face, c, r, a);
	texel(faces, face, c + 1, r, b);
	texel(faces, face, c, r + 1, d);
	texel(faces, face, c + 1, r + 1, e);
	for (int k = 0; k < 3; ++k)
		rgb[k] = (a[k] * (1 - fc) + b[k] * fc) * (1 - fr) + (d[k] * (1 - fc) + e[k] * fc) * fr;
}

void skyPanoramaRow(const SkyFaces& faces, unsigned width, unsigned height, unsigned y, float* rgb)
{
	for (unsigned x = 0; x < width; ++x)
		sampleSky(faces, skyPanoramaDirection(x, y, width, height), rgb + 3 * x);
}

std::string radianceHeader(unsigned width, unsigned height)
{
	return "#?RADIANCE\n# the sky around selvarinth's camera: linear RGB, +X at the centre, +Y at the top\n"
		"FORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " + std::to_string(width) + "\n";
}

void appendRadianceRow(const float* rgb, unsigned width, std::string& bytes)
{
	std::vector<unsigned char> rgbe(static_cast<size_t>(width) * 4);
	for (unsigned x = 0; x < width; ++x)
	{
		const float r = std::max(0.f, rgb[3 * x]), g = std::max(0.f, rgb[3 * x + 1]), b = std::max(0.f, rgb[3 * x + 2]);
		const float v = std::max(r, std::max(g, b));
		unsigned char* p = &rgbe[4 * x];
		if (v < 1e-32f)
		{
			p[0] = p[1] = p[2] = p[3] = 0;
			continue;
		}
		int exponent;
		const float scale = std::frexp(v, &exponent) * 256.f / v;
		p[0] = static_cast<unsigned char>(std::min(255.f, r * scale));
		p[1] = static_cast<unsigned char>(std::min(255.f, g * scale));
		p[2] = static_cast<unsigned char>(std::min(255.f, b * scale));
		p[3] = static_cast<unsigned char>(exponent + 128);
	}
	if (width < 8 || width > 32767) // outside what the run-length scanline can say
	{
		bytes.append(reinterpret_cast<const char*>(rgbe.data()), rgbe.size());
		return;
	}
	bytes += '\x02';
	bytes += '\x02';
	bytes += static_cast<char>(width >> 8);
	bytes += static_cast<char>(width & 0xff);
	// each channel on its own: runs of 3 to 127 equal bytes, the rest as literals of up to 128
	for (unsigned k = 0; k < 4; ++k)
	{
		unsigned x = 0;
		while (x < width)
		{
			unsigned run = 1;
			while (x + run < width && run < 127 && rgbe[4 * (x + run) + k] == rgbe[4 * x + k])
				++run;
			if (run >= 3)
			{
				bytes += static_cast<char>(128 + run);
				bytes += static_cast<char>(rgbe[4 * x + k]);
				x += run;
				continue;
			}
			// literals up to the next run of three or 128 of them
			unsigned count = 0;
			while (x + count < width && count < 128)
			{
				const unsigned i = x + count;
				if (i + 2 < width && rgbe[4 * i + k] == rgbe[4 * (i + 1) + k] && rgbe[4 * i + k] == rgbe[4 * (i + 2) + k])
					break;
				++count;
			}
			bytes += static_cast<char>(count);
			for (unsigned i = 0; i < count; ++i)
				bytes += static_cast<char>(rgbe[4 * (x + i) + k]);
			x += count;
		}
	}
}

std::vector<std::string> skyFileNames(const std::string& prefix)
{
	std::vector<std::string> names;
	for (const char* suffix : SkyFaceSuffixes)
		names.push_back(prefix + "-" + suffix + ".png");
	names.push_back(prefix + "-strip.png");
	if (skyWritesExr())
		names.push_back(prefix + ".exr");
	names.push_back(prefix + ".hdr");
	names.push_back(prefix + ".json");
	return names;
}

std::string writeSkyFiles(const SkyFaces& faces, const std::string& prefix, const std::string& sidecar,
	bool newOnly, bool& taken)
{
	taken = false;
	const std::vector<std::string> names = skyFileNames(prefix);
	if (newOnly)
		for (const std::string& name : names)
			if (platform::isSymbolicLink(name) || platform::exists(name))
			{
				taken = true;
				return "cannot write " + name + ": " + std::strerror(EEXIST);
			}

	AtomicFiles set;
	if (newOnly)
		set.neverReplace();
	const unsigned n = faces.Size;
	size_t file = 0;
	std::string reason;
	for (unsigned f = 0; f < ESF_COUNT && reason.empty(); ++f)
	{
		PngImage png = faceImage(n, n);
		png.Samples = faces.Rgb[f];
		std::string bytes;
		reason = encodePng(png, bytes);
		reason = reason.empty() ? addFile(set, names[file], [&](int fd) { return writeBytes(fd, bytes); })
			: "cannot write " + names[file] + ": " + reason;
		++file;
	}
	if (reason.empty())
	{
		PngImage strip = faceImage(n * ESF_COUNT, n);
		const size_t row = static_cast<size_t>(n) * 3;
		for (unsigned y = 0; y < n; ++y)
			for (unsigned f = 0; f < ESF_COUNT; ++f)
				std::memcpy(&strip.Samples[(y * ESF_COUNT + f) * row], &faces.Rgb[f][y * row], row);
		std::string bytes;
		reason = encodePng(strip, bytes);
		strip.Samples.clear();
		reason = reason.empty() ? addFile(set, names[file], [&](int fd) { return writeBytes(fd, bytes); })
			: "cannot write " + names[file] + ": " + reason;
		++file;
	}
	const unsigned width = skyPanoramaWidth(n), height = skyPanoramaHeight(n);
	if (reason.empty() && skyWritesExr())
		reason = addFile(set, names[file++], [&](int fd) { return writeSkyExr(faces, fd); });
	else if (reason.empty() && !newOnly)
		reason = set.remove(prefix + ".exr"); // an old set's panorama, which this set has not
	if (reason.empty())
		reason = addFile(set, names[file++], [&](int fd) {
			std::string bytes = radianceHeader(width, height);
			std::vector<float> rgb(static_cast<size_t>(width) * 3);
			for (unsigned y = 0; y < height; ++y)
			{
				skyPanoramaRow(faces, width, height, y, rgb.data());
				appendRadianceRow(rgb.data(), width, bytes);
				if (bytes.size() >= (1u << 20) || y + 1 == height)
				{
					const std::string failed = writeBytes(fd, bytes);
					if (!failed.empty())
						return failed;
					bytes.clear();
				}
			}
			return std::string();
		});
	if (reason.empty())
		reason = addFile(set, names[file++], [&](int fd) { return writeBytes(fd, sidecar); });
	if (reason.empty())
		reason = set.commit();
	taken = set.taken();
	return reason;
}
