// PngEncoder: PNG files in memory through libpng, 8 or 16 bits a channel.

#ifndef SELVARINTH_PNG_ENCODER_H_INCLUDED
#define SELVARINTH_PNG_ENCODER_H_INCLUDED

#include <string>
#include <utility>
#include <vector>

//! Pixels for one PNG, row by row from the top, samples big-endian as the
//! format stores them; text goes into tEXt chunks (Latin-1 keywords and values).
struct PngImage
{
	unsigned Width = 0;
	unsigned Height = 0;
	int Channels = 1;  //!< 1 grey, 3 RGB
	int BitDepth = 8;  //!< 8 or 16
	std::vector<unsigned char> Samples;
	std::vector<std::pair<std::string, std::string>> Text;
};

//! Encodes image as a whole PNG file into bytes; false when libpng refuses it.
bool encodePng(const PngImage& image, std::string& bytes);

#endif
