// The generator every world draws from: glibc's rand, the same on every platform.

#ifndef SELVARINTH_WORLD_RANDOM_H_INCLUDED
#define SELVARINTH_WORLD_RANDOM_H_INCLUDED

#include <irrTypes.h>

//! glibc's additive generator (its TYPE_3 random), reproduced exactly.
/** A world's number must mean the same world everywhere, so the worlds
cannot take their numbers from whatever rand the C library brings (another
one gives another world). This is the sequence of glibc's srand and rand:
31 words seeded by the 16807 multiplicative generator, r[i] = r[i-31] +
r[i-3] modulo 2^32, the first 310 sums dropped, each output the sum without
its lowest bit, so from 0 to 2^31 - 1. */
class WorldRandom
{
public:
	//! The largest value next() returns, glibc's RAND_MAX.
	static constexpr irr::s32 Max = 2147483647;

	//! Seeded with 1, as rand is before the first srand.
	WorldRandom();

	//! Starts the sequence srand(seed) starts; seed 0 gives the one of seed 1.
	void seed(irr::u32 seed);

	//! The next number of the sequence, as rand() would return it.
	irr::s32 next();

private:
	static constexpr irr::u32 Degree = 31;
	static constexpr irr::u32 Separation = 3;

	irr::u32 State[Degree];
	irr::u32 Front; //!< the word that takes the sum, Separation ahead of Rear
	irr::u32 Rear;
};

//! Seeds the process-wide generator of the worlds, in place of srand.
void worldSrand(irr::u32 seed);

//! The next number of the process-wide generator, in place of rand.
irr::s32 worldRand();

#endif
