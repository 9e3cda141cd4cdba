// SkyForms: six cube faces of the sky in the forms engines import as a
// skybox: the faces as PNGs, a 6 x 1 strip, an equirectangular panorama as
// Radiance HDR and OpenEXR, and a JSON sidecar, written as one set.

#ifndef SELVARINTH_SKY_FORMS_H_INCLUDED
#define SELVARINTH_SKY_FORMS_H_INCLUDED

#include <string>
#include <vector>

//! The faces' order in every form: +X, -X, +Y, -Y, +Z, -Z of the files' axes.
enum E_SKY_FACE
{
	ESF_PX, ESF_NX, ESF_PY, ESF_NY, ESF_PZ, ESF_NZ, ESF_COUNT
};

//! The faces' suffixes in that order: "px", "nx", ...
extern const char* const SkyFaceSuffixes[ESF_COUNT];

//! Six square faces, 8-bit sRGB RGB, row 0 at the top, each oriented as a
//! KTX or Direct3D cube map's face is (SkyForms.cpp has the table).
struct SkyFaces
{
	unsigned Size = 0;
	std::vector<unsigned char> Rgb[ESF_COUNT]; //!< Size * Size * 3 bytes each
};

//! A direction of the files' axes (right-handed, Y up).
struct SkyDirection
{
	double X, Y, Z;
};

//! The panorama's size for faces of side size: 4 size x 2 size.
inline unsigned skyPanoramaWidth(unsigned size) { return 4 * size; }
inline unsigned skyPanoramaHeight(unsigned size) { return 2 * size; }

//! The panorama's direction at the centre of pixel (x, y) of a width x height
//! picture: +X at the centre, +Y at the top, +Z a quarter to the right.
SkyDirection skyPanoramaDirection(double x, double y, unsigned width, unsigned height);

//! The faces' colour along direction, linear RGB decoded from sRGB, filtered
//! bilinearly across face edges: a face's edge texel has its neighbour on the next face.
void sampleSky(const SkyFaces& faces, const SkyDirection& direction, float rgb[3]);

//! Row y of the panorama, width x height, as linear float RGB into rgb (width * 3).
void skyPanoramaRow(const SkyFaces& faces, unsigned width, unsigned height, unsigned y, float* rgb);

//! Appends one scanline of Radiance RGBE for width linear RGB pixels to bytes:
//! run-length encoded for widths from 8 to 32767, flat otherwise.
void appendRadianceRow(const float* rgb, unsigned width, std::string& bytes);

//! The Radiance header for a width x height picture.
std::string radianceHeader(unsigned width, unsigned height);

//! Whether this build writes OpenEXR (the Windows build does not).
bool skyWritesExr();

//! The panorama as OpenEXR (float R, G, B, linear, ZIP) into the open file fd; "" or the reason.
std::string writeSkyExr(const SkyFaces& faces, int fd);

//! The files of a set for prefix, in the order written: the six faces, the
//! strip, the EXR (where this build writes it), the HDR, the sidecar.
std::vector<std::string> skyFileNames(const std::string& prefix);

//! Writes the set for prefix (faces, strip, panoramas, sidecar with the text
//! sidecar) as one: all of them or none. newOnly: no name of the set may be
//! taken (then taken is set and nothing written); else files of an old set are
//! replaced, and an old set's .exr that this build cannot write is removed.
//! "" or a one-line reason. May throw std::bad_alloc.
std::string writeSkyFiles(const SkyFaces& faces, const std::string& prefix, const std::string& sidecar,
	bool newOnly, bool& taken);

#endif
