// A river's way down, on any grid that can say where a position lands, what
// lies there and whether it is water: the world's blocks, or one world's
// lane of heights with the cells its rivers carved noted apart.

#ifndef SELVARINTH_RIVER_WALK_H_INCLUDED
#define SELVARINTH_RIVER_WALK_H_INCLUDED

#include <vector2d.h>

//! Carves a river from start down to water, always to the lowest lower
//! neighbour. Grid has u32 cell(f32 x, f32 y) (the lookup's rule), f32
//! height(u32), bool water(u32) and void carve(u32), which makes it water.
template <class Grid>
void walkRiver(Grid& grid, irr::core::vector2df start)
{
	irr::core::vector2df p = start;
	// Heights fall strictly along the way, so no cell is entered twice. The
	// position is never wrapped: a river may walk past the grid's edge.
	for (irr::u32 at = grid.cell(p.X, p.Y); !grid.water(at); at = grid.cell(p.X, p.Y))
	{
		grid.carve(at);

		irr::f32 best = grid.height(at);
		irr::core::vector2df next = p;
		const irr::core::vector2df candidates[4] = {
			irr::core::vector2df(p.X + 1.f, p.Y), irr::core::vector2df(p.X - 1.f, p.Y),
			irr::core::vector2df(p.X, p.Y + 1.f), irr::core::vector2df(p.X, p.Y - 1.f) };
		for (irr::u32 i = 0; i < 4; ++i)
		{
			const irr::f32 h = grid.height(grid.cell(candidates[i].X, candidates[i].Y));
			if (best > h)
			{
				best = h;
				next = candidates[i];
			}
		}
		p = next;
	}
}

#endif
