#include "world/WorldRun.h"

using namespace irr;

// The seed is the counter's 32 bits taken unsigned, as srand takes them; the
// step wraps modulo 2^32 (after seed 4294967295 comes 6), never overflowing.
s32 j = 0;

void startAtSeed(u32 seed)
{
	j = static_cast<s32>(seed - 7u); // generateMap adds the 7 back
}

// A world depends on its seed alone: generation resets every height and
// type, and the only splits that would read a diagonal left from the world
// before, in the mirrored first row and column, can never be taken. So the
// k-th world of a run is the one a node generates first from seed 7k.
void startAtWorld(s32 k)
{
	startAtSeed(7u * static_cast<u32>(k));
}
