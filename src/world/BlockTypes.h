// The block types as users see them: one row a type code, read by the
// classification, the mesh's tiles, the tool's text views and its maps.

#ifndef SELVARINTH_BLOCK_TYPES_H_INCLUDED
#define SELVARINTH_BLOCK_TYPES_H_INCLUDED

#include "world/MapBlock.h"

//! The atlas has 4 columns and 2 rows of tiles, a type's tile at its code.
const irr::s32 AtlasColumns = 4;
//! Rows of tiles in the atlas.
const irr::s32 AtlasRows = 2;

//! One block type.
struct SBlockType
{
	irr::s32 Code;      //!< its E_MAP_BLOCK_TYPE
	const char* Name;   //!< in summaries, legends and layers
	char Ascii;         //!< its character in the ascii view
	const char* Colour; //!< its terminal colour (SGR) in the ascii view
	irr::f32 Above;     //!< land higher than this is of the type (the highest match wins); 0 where height does not decide
	irr::s32 tileColumn() const { return Code % AtlasColumns; }
	irr::s32 tileRow() const { return Code / AtlasColumns; }
};

//! Types there are, codes 0 to BlockTypeCount - 1.
const irr::s32 BlockTypeCount = 8;

//! Every type by its code. Type 3 is the forest band, type 4 the steppe
//! band, as the atlas paints them. Water is what lies below 0, plain the
//! land no height threshold claims.
constexpr SBlockType BlockTypes[BlockTypeCount] = {
	{EMBT_WATER, "water", '~', "34", 0.f},
	{EMBT_SHORE, "shore", ':', "93", 0.f},
	{EMBT_PLAIN, "plain", '.', "32", 0.f},
	{EMBT_REGION3, "forest", '+', "36", 0.f},
	{EMBT_REGION4, "steppe", '*', "35", 0.f},
	{EMBT_HILLS, "hills", 'n', "33", 4.f},
	{EMBT_MOUNTAIN, "mountain", '^', "90", 7.f},
	{EMBT_ICE, "ice", '#', "97", 8.5f}};

//! The row of each code is at its index.
constexpr bool blockTypesInCodeOrder()
{
	for (irr::s32 t = 0; t < BlockTypeCount; ++t)
		if (BlockTypes[t].Code != t)
			return false;
	return true;
}
static_assert(blockTypesInCodeOrder(), "BlockTypes is indexed by code");

//! The type of a block at height h before shore, rivers and bands: water below
//! 0, else the land type of the highest threshold h exceeds, else plain.
inline irr::s32 typeByHeight(irr::f32 h)
{
	if (h < 0.f)
		return EMBT_WATER;
	irr::s32 type = EMBT_PLAIN;
	for (const SBlockType& t : BlockTypes)
		if (t.Above > 0.f && h > t.Above)
			type = t.Code;
	return type;
}

//! The height above which land is ice, which also starts the rivers.
constexpr irr::f32 IceAbove = BlockTypes[EMBT_ICE].Above;

#endif
