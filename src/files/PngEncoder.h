// PngEncoder: PNG files through libpng, row by row into any sink or whole into
// bytes, 8 or 16 bits a channel.

#ifndef SELVARINTH_PNG_ENCODER_H_INCLUDED
#define SELVARINTH_PNG_ENCODER_H_INCLUDED

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace irr { namespace video { class IImage; } }

//! What a pixel of a PNG holds.
enum E_PNG_PIXELS
{
	EPP_GREY,    //!< one channel, 8 or 16 bits
	EPP_RGB,     //!< three channels, 8 or 16 bits
	EPP_RGBA,    //!< four channels, 8 or 16 bits
	EPP_PALETTE  //!< one 8-bit index into the palette
};

//! The shape of one PNG; text goes into tEXt chunks (Latin-1 keywords and values).
struct PngLayout
{
	unsigned Width = 0;
	unsigned Height = 0;
	E_PNG_PIXELS Pixels = EPP_GREY;
	int BitDepth = 8;    //!< 8 or 16; 8 for a palette
	int Compression = 1; //!< zlib's level, 0 to 9, or -1 for zlib's default
	std::vector<unsigned char> Palette; //!< RGB triples, 1 to 256 of them, for EPP_PALETTE
	std::vector<std::pair<std::string, std::string>> Text;
};

//! A layout with all its pixels, row by row from the top, samples big-endian as the format stores them.
struct PngImage : PngLayout
{
	std::vector<unsigned char> Samples;
};

//! Takes the next bytes of the file; false when they cannot be written. May throw std::bad_alloc.
using PngSink = std::function<bool(const unsigned char* data, size_t size)>;

//! One PNG written row by row: begin, one row per call from the top, then finish.
/** Every call returns "" or the reason (libpng's own words, or "a write failed"
 *  when the sink refused bytes); none prints anything. Throws std::bad_alloc when
 *  libpng, zlib or the sink runs out of memory. */
class PngWriter
{
public:
	PngWriter();
	~PngWriter();
	PngWriter(const PngWriter&) = delete;
	PngWriter& operator=(const PngWriter&) = delete;

	//! Writes the signature, the header, the palette and the text into sink.
	std::string begin(const PngLayout& layout, PngSink sink);
	//! Writes the next row: the layout's width of samples.
	std::string row(const unsigned char* samples);
	//! Writes what follows the last row.
	std::string finish();

private:
	std::string outcome(bool stepDone); // "" or, after libpng's jump, the reason; may throw

	struct State;
	State* S;
};

//! Encodes image as a whole PNG file into bytes; "" or why it cannot be encoded. Throws std::bad_alloc.
std::string encodePng(const PngImage& image, std::string& bytes);

//! The layout of a picture of the map: RGB, 8 bits, zlib's default level, no text.
PngLayout pictureLayout(unsigned width, unsigned height);

//! An engine picture as an RGB image of pictureLayout. Throws std::bad_alloc.
PngImage pictureImage(const irr::video::IImage& picture);

//! An engine picture as the PNG a picture of the map is saved as (pictureImage's); "" or the reason.
std::string encodePicturePng(const irr::video::IImage& picture, std::string& bytes);

#endif
