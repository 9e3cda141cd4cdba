// Readers of the sky's panoramas written from their formats' documents, not
// from the writer: a Radiance parser, linear colours and their distance,
// and a panorama looked up by direction by the equirectangular rule.

#ifndef SELVARINTH_SKY_READERS_H_INCLUDED
#define SELVARINTH_SKY_READERS_H_INCLUDED

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace sky_readers
{

const double Pi = 3.14159265358979323846;

struct V3
{
	double X, Y, Z;
	V3 operator+(const V3& o) const { return {X + o.X, Y + o.Y, Z + o.Z}; }
	V3 operator*(double k) const { return {X * k, Y * k, Z * k}; }
	double dot(const V3& o) const { return X * o.X + Y * o.Y + Z * o.Z; }
};

struct Linear
{
	double R, G, B;
};

inline double linearOf(double c)
{
	c /= 255.0;
	return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double distance(const Linear& a, const Linear& b)
{
	return std::max(std::fabs(a.R - b.R), std::max(std::fabs(a.G - b.G), std::fabs(a.B - b.B)));
}

//! A panorama in linear float RGB, row 0 at the top.
struct Panorama
{
	unsigned Width = 0, Height = 0;
	std::vector<float> Pixels;

	Linear at(unsigned x, unsigned y) const
	{
		const float* p = &Pixels[(static_cast<size_t>(y) * Width + x) * 3];
		return {p[0], p[1], p[2]};
	}

	// the pixel a direction falls in: +X at the centre, +Z a quarter to the
	// right (a picture seen from inside, in a right-handed frame), +Y at the top
	Linear along(const V3& d) const
	{
		const double length = std::sqrt(d.dot(d));
		const double longitude = std::atan2(d.Z, d.X), latitude = std::asin(d.Y / length);
		const double x = (longitude / (2 * Pi) + 0.5) * Width;
		const double y = (0.5 - latitude / Pi) * Height;
		const unsigned px = static_cast<unsigned>(std::min<double>(Width - 1, std::max(0.0, std::floor(x))));
		const unsigned py = static_cast<unsigned>(std::min<double>(Height - 1, std::max(0.0, std::floor(y))));
		return at(px, py);
	}
};

// A Radiance file, as its format is documented: text header to an empty
// line, the resolution line, then scanlines flat or run-length encoded.
inline bool readRadiance(const std::string& path, Panorama& p, std::string& why)
{
	std::ifstream in(path, std::ios::binary);
	std::string line;
	std::getline(in, line);
	if (line != "#?RADIANCE")
	{
		why = "no #?RADIANCE signature";
		return false;
	}
	bool format = false;
	while (std::getline(in, line) && !line.empty())
		format |= line == "FORMAT=32-bit_rle_rgbe";
	if (!format)
	{
		why = "no FORMAT=32-bit_rle_rgbe line";
		return false;
	}
	std::getline(in, line);
	char y[3] = {}, x[3] = {};
	if (std::sscanf(line.c_str(), "%2s %u %2s %u", y, &p.Height, x, &p.Width) != 4
		|| std::string(y) != "-Y" || std::string(x) != "+X")
	{
		why = "resolution line '" + line + "'";
		return false;
	}
	p.Pixels.resize(static_cast<size_t>(p.Width) * p.Height * 3);
	std::vector<unsigned char> scan(p.Width * 4);
	for (unsigned row = 0; row < p.Height; ++row)
	{
		unsigned char head[4];
		in.read(reinterpret_cast<char*>(head), 4);
		if (head[0] == 2 && head[1] == 2 && static_cast<unsigned>((head[2] << 8) | head[3]) == p.Width)
			for (unsigned k = 0; k < 4; ++k)
				for (unsigned i = 0; i < p.Width;)
				{
					const int count = in.get();
					if (count > 128)
					{
						const int value = in.get();
						for (int n = 0; n < count - 128 && i < p.Width; ++n)
							scan[4 * i++ + k] = static_cast<unsigned char>(value);
					}
					else
						for (int n = 0; n < count && i < p.Width; ++n)
							scan[4 * i++ + k] = static_cast<unsigned char>(in.get());
					if (!in || count == 0)
					{
						why = "a broken run in row " + std::to_string(row);
						return false;
					}
				}
		else
		{
			std::copy(head, head + 4, scan.begin());
			in.read(reinterpret_cast<char*>(&scan[4]), (p.Width - 1) * 4);
		}
		if (!in)
		{
			why = "short at row " + std::to_string(row);
			return false;
		}
		for (unsigned i = 0; i < p.Width; ++i)
		{
			const unsigned char* e = &scan[4 * i];
			const double f = e[3] ? std::ldexp(1.0, e[3] - 136) : 0.0;
			for (unsigned k = 0; k < 3; ++k)
				p.Pixels[(static_cast<size_t>(row) * p.Width + i) * 3 + k] = static_cast<float>(e[3] ? (e[k] + 0.5) * f : 0.0);
		}
	}
	if (in.get() != EOF)
	{
		why = "bytes after the last row";
		return false;
	}
	return true;
}

} // end namespace sky_readers

#endif
