// ContactSheet: the gallery's picture of many worlds, each as the png
// command draws it from straight above (MapPicture), its seed written under
// it (SheetFont), in columns. The sheet streams out a row of worlds at a
// time, the worlds of a row generated and drawn side by side on the cores.

#ifndef SELVARINTH_CONTACT_SHEET_H_INCLUDED
#define SELVARINTH_CONTACT_SHEET_H_INCLUDED

#include "files/PngEncoder.h"
#include "world/SWorldParameters.h"

#include <irrlicht.h>

#include <functional>
#include <string>
#include <vector>

//! Pixels around the sheet and between its cells.
const irr::u32 SheetGap = 8;
//! Pixels between a picture and the top of its seed's line, and under that line.
const irr::u32 LabelGap = 4;
//! The sheet's background, and the colour of its text.
const irr::u8 SheetBackground[3] = {32, 32, 32};
const irr::u8 SheetText[3] = {255, 255, 255};

//! Where everything lies on a sheet.
struct SSheetLayout
{
	irr::u32 Count = 0;                    //!< worlds
	irr::u32 TileWidth = 0, TileHeight = 0; //!< one world's picture
	irr::u32 CellWidth = 0, CellHeight = 0; //!< a picture and its line
	irr::u32 Columns = 0, Rows = 0;
	unsigned long long Width = 0, Height = 0; //!< the sheet's pixels

	//! The left column and top row of world k's picture.
	irr::u32 tileX(irr::u32 k) const;
	irr::u32 tileY(irr::u32 k) const;
	//! Where the pen starts world k's text, on its baseline.
	irr::u32 textX(irr::u32 k, const std::string& text) const;
	irr::u32 textY(irr::u32 k) const;
};

//! The columns a sheet of count worlds takes when not told: the square root
//! of count rounded up, which makes a sheet of square worlds about square.
irr::u32 defaultColumns(irr::u32 count);

//! The sheet of the seeds' worlds of parameters at scale pixels a block, in
//! columns (0: defaultColumns; more than the seeds: as many as the seeds).
SSheetLayout sheetLayout(const std::vector<irr::u32>& seeds, const SWorldParameters& parameters,
	irr::u32 scale, irr::u32 columns);

//! The same for count worlds whose widest text is widest pixels wide (widestSeedText).
SSheetLayout sheetLayout(irr::u32 count, irr::u32 widest, const SWorldParameters& parameters,
	irr::u32 scale, irr::u32 columns);

//! How wide the widest of the seeds' texts is drawn, in pixels.
irr::u32 widestSeedText(const std::vector<irr::u32>& seeds);

//! A seed's text under its picture.
std::string seedText(irr::u32 seed);

//! Hands every row of the sheet of layout to take, from the top, 3 bytes (red, green,
//! blue) a pixel; "" or take's first reason, after which no row follows. May throw.
std::string eachSheetRow(const std::vector<irr::u32>& seeds, const SWorldParameters& parameters,
	irr::video::IImage* atlas, irr::u32 scale, const SSheetLayout& layout, irr::u32 threads,
	const std::function<std::string(const irr::u8* row)>& take);

//! The sheet of layout as a PNG of pictureLayout into sink, each seed's world generated
//! with parameters and drawn with atlas, on up to threads cores (0: all); "" or the reason. May throw.
std::string writeContactSheet(const std::vector<irr::u32>& seeds, const SWorldParameters& parameters,
	irr::video::IImage* atlas, irr::u32 scale, const SSheetLayout& layout, irr::u32 threads, PngSink sink);

#endif
