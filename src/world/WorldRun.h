// The run of worlds a program goes through: the counter the scene node's
// generateMap steps by 7 and seeds its world with, and where it starts.

#ifndef SELVARINTH_WORLD_RUN_H_INCLUDED
#define SELVARINTH_WORLD_RUN_H_INCLUDED

#include <irrTypes.h>

//! Process-wide generation counter: each generateMap adds 7 and seeds the world generator (WorldRandom.h) with it.
extern irr::s32 j;

//! Makes the next generation seed the world generator with seed, any value of 0 to 2^32 - 1.
void startAtSeed(irr::u32 seed);

//! Makes the next generation the k-th of a run (k from 1 to INT_MAX / 7).
void startAtWorld(irr::s32 k);

#endif
