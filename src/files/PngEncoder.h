// PngEncoder: PNG files in memory through libpng, 8 or 16 bits a channel.

#ifndef SELVARINTH_PNG_ENCODER_H_INCLUDED
#define SELVARINTH_PNG_ENCODER_H_INCLUDED

#include <string>
#include <utility>
#include <vector>

namespace irr { namespace video { class IImage; } }

//! Pixels for one PNG, row by row from the top, samples big-endian as the
//! format stores them; text goes into tEXt chunks (Latin-1 keywords and values).
struct PngImage
{
	unsigned Width = 0;
	unsigned Height = 0;
	int Channels = 1;  //!< 1 grey, 3 RGB
	int BitDepth = 8;  //!< 8 or 16
	int Compression = 1; //!< zlib's level, 0 to 9, or -1 for zlib's default
	std::vector<unsigned char> Samples;
	std::vector<std::pair<std::string, std::string>> Text;
};

//! Encodes image as a whole PNG file into bytes; "" or why it cannot be encoded.
/** Throws std::bad_alloc when libpng or zlib runs out of memory. */
std::string encodePng(const PngImage& image, std::string& bytes);

//! An engine picture as the PNG a picture of the map is saved as: RGB, 8 bits,
//! zlib's default level, no text; "" or the reason. Throws std::bad_alloc.
std::string encodePicturePng(const irr::video::IImage& picture, std::string& bytes);

#endif
