#include "WorldRandom.h"

using namespace irr;

// A world's number must mean the same world everywhere, so the worlds cannot
// take their numbers from whatever rand the C library brings (another one
// gives another world). This is the sequence of glibc's srand and rand: 31
// words seeded by the 16807 multiplicative generator, r[i] = r[i-31] +
// r[i-3] modulo 2^32, the first 310 sums dropped, each output the sum
// without its lowest bit, so from 0 to 2^31 - 1.

WorldRandom::WorldRandom()
{
	seed(1);
}

void WorldRandom::seed(u32 seed)
{
	if (seed == 0)
		seed = 1;
	// 16807 * word modulo 2^31 - 1 by Schrage's method, on the seed taken as
	// a signed 32-bit word: "negative" seeds divide toward zero, as in glibc
	s32 word = static_cast<s32>(seed);
	State[0] = seed;
	for (u32 i = 1; i < Degree; ++i)
	{
		const s64 hi = word / 127773;
		const s64 lo = word % 127773;
		s64 next = 16807 * lo - 2836 * hi;
		if (next < 0)
			next += 2147483647;
		word = static_cast<s32>(next);
		State[i] = static_cast<u32>(word);
	}
	Front = Separation;
	Rear = 0;
	for (u32 i = 0; i < 10 * Degree; ++i)
		next();
}

s32 WorldRandom::next()
{
	// the sum wraps modulo 2^32, as glibc's unsigned one does
	const u32 sum = State[Front] += State[Rear];
	Front = Front + 1 == Degree ? 0 : Front + 1;
	Rear = Rear + 1 == Degree ? 0 : Rear + 1;
	return static_cast<s32>(sum >> 1);
}

namespace
{
WorldRandom& processGenerator()
{
	static WorldRandom generator;
	return generator;
}
} // end namespace

void worldSrand(u32 seed)
{
	processGenerator().seed(seed);
}

s32 worldRand()
{
	return processGenerator().next();
}
