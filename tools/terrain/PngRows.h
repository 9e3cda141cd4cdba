// PngRows: a PNG written row by row into an engine write file, so that a large
// picture never lies whole in memory.

#ifndef SELVARINTH_PNG_ROWS_H_INCLUDED
#define SELVARINTH_PNG_ROWS_H_INCLUDED

#include <IWriteFile.h>

#include <string>
#include <utility>
#include <vector>

//! The kinds of picture the terrain outputs are.
enum E_PNG_ROWS_KIND
{
	EPRK_GREY16,  //!< one 16-bit channel, big-endian as PNG stores it
	EPRK_PALETTE, //!< one 8-bit index into a palette of RGB colours
	EPRK_RGBA8    //!< four 8-bit channels
};

//! One PNG being written: begin, then one row per call from the top, then finish.
class PngRows
{
public:
	PngRows();
	~PngRows();
	PngRows(const PngRows&) = delete;
	PngRows& operator=(const PngRows&) = delete;

	//! Writes the header and text chunks; palette is RGB triples for EPRK_PALETTE. "" or the reason.
	std::string begin(irr::io::IWriteFile* out, unsigned width, unsigned height, E_PNG_ROWS_KIND kind,
		const std::vector<unsigned char>& palette,
		const std::vector<std::pair<std::string, std::string>>& text);
	//! Writes the next row, width samples of the kind's bytes. "" or the reason.
	std::string row(const unsigned char* samples);
	//! Writes what follows the last row. "" or the reason.
	std::string finish();

private:
	struct State;
	State* S;
};

#endif
