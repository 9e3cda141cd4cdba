// The generator every world draws from: glibc's rand, the same on every platform.

#ifndef SELVARINTH_WORLD_RANDOM_H_INCLUDED
#define SELVARINTH_WORLD_RANDOM_H_INCLUDED

#include <irrTypes.h>

//! glibc's additive generator (its TYPE_3 random), reproduced exactly.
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

	//! Moves on as n calls of next() would, in some thousand steps whatever n is.
	void skip(irr::u64 n);

private:
	static constexpr irr::u32 Degree = 31;    //!< words of state
	static constexpr irr::u32 Separation = 3; //!< how far Front runs ahead of Rear

	irr::u32 State[Degree]; //!< the 31 words of the additive sequence
	irr::u32 Front; //!< the word that takes the sum, Separation ahead of Rear
	irr::u32 Rear;  //!< the word added to it
};

//! Seeds the process-wide generator of the worlds, in place of srand.
void worldSrand(irr::u32 seed);

//! The next number of the process-wide generator, in place of rand.
irr::s32 worldRand();

//! The process-wide generator itself, for work that draws from copies of it skipped ahead.
WorldRandom& worldGenerator();

#endif
