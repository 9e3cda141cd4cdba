// One cell of the world's grid, its type codes, and the lookup's rule for
// coordinates outside the grid.

#ifndef SELVARINTH_MAP_BLOCK_H_INCLUDED
#define SELVARINTH_MAP_BLOCK_H_INCLUDED

#include <irrTypes.h>

#include <cmath>

//! Block type codes; the code also picks the block's tile in the atlas (world/BlockTypes.h).
enum E_MAP_BLOCK_TYPE
{
	EMBT_WATER = 0,
	EMBT_SHORE = 1,
	EMBT_PLAIN = 2,
	EMBT_REGION3 = 3,
	EMBT_REGION4 = 4,
	EMBT_HILLS = 5,
	EMBT_MOUNTAIN = 6,
	EMBT_ICE = 7
};

//! One cell of the map grid.
struct MapBlock
{
	irr::f32 height;   //!< below 0 is under water
	irr::s32 type;     //!< an E_MAP_BLOCK_TYPE code
	irr::s32 diagonal; //!< 0 plain quad, 1 split from corner 1 to 2, 2 split from corner 0 to 3
};

//! Resolves a grid coordinate: past the far edge it wraps around, below zero it mirrors.
inline irr::s32 wrapMapCoordinate(irr::s32 v, irr::s32 size)
{
	if (static_cast<irr::u32>(v) < static_cast<irr::u32>(size))
		return v; // the common case, inside the grid
	const irr::s32 r = v % size; // the remainder first, then its absolute value
	return r < 0 ? -r : r;
}

//! Truncates a float coordinate toward zero for the grid lookup, whatever its value.
inline irr::s32 truncateMapCoordinate(irr::f32 v, irr::s32 size)
{
	if (v > -2147483648.f && v < 2147483648.f)
		return static_cast<irr::s32>(v);
	// beyond the s32 range a finite value keeps its exact remainder; NaN and
	// the infinities have none, and any block will do
	if (!std::isfinite(v))
		return 0;
	return static_cast<irr::s32>(std::fmod(v, static_cast<irr::f32>(size)));
}

#endif
