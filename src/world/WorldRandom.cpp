#include "world/WorldRandom.h"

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

// The sums are linear modulo 2^32: with the 31 words oldest first as
// r[0..30], r[m] = r[m-31] + r[m-3] for every later m, so r[m] is a sum of
// c[i] r[i] whose weights are the remainder of x^m divided by
// x^31 - x^28 - 1. That remainder for m = n + i is found by squaring and
// multiplying polynomials, and the 31 words n on are worked out from it, so
// a copy of the generator can start anywhere ahead without drawing there.
namespace
{

typedef u32 Weights[31];

// a times b, reduced by x^31 = x^28 + 1; a and b may be out itself
void multiply(const Weights& a, const Weights& b, Weights& out)
{
	u32 product[61] = {};
	for (u32 i = 0; i < 31; ++i)
		for (u32 k = 0; k < 31; ++k)
			product[i + k] += a[i] * b[k];
	for (u32 d = 60; d >= 31; --d)
	{
		product[d - 3] += product[d];
		product[d - 31] += product[d];
	}
	for (u32 i = 0; i < 31; ++i)
		out[i] = product[i];
}

// w times x, reduced
void timesX(Weights& w)
{
	const u32 top = w[30];
	for (u32 i = 30; i > 0; --i)
		w[i] = w[i - 1];
	w[0] = top;
	w[28] += top;
}

} // end anonymous namespace

void WorldRandom::skip(u64 n)
{
	static_assert(Degree == 31 && Separation == 3, "the weights are of x^31 - x^28 - 1");
	if (n < 4 * Degree)
	{
		while (n-- > 0)
			next();
		return;
	}
	Weights step = {}; // x, then its powers of two
	step[1] = 1;
	Weights ahead = {}; // x^n
	ahead[0] = 1;
	for (u64 bits = n; bits; bits >>= 1)
	{
		if (bits & 1)
			multiply(ahead, step, ahead);
		multiply(step, step, step);
	}
	u32 words[Degree];
	for (u32 i = 0; i < Degree; ++i)
	{
		u32 sum = 0; // r[n + i], its weights x^(n + i)
		for (u32 k = 0; k < Degree; ++k)
			sum += ahead[k] * State[(Front + k) % Degree];
		words[i] = sum;
		timesX(ahead);
	}
	for (u32 i = 0; i < Degree; ++i)
		State[i] = words[i];
	Front = 0; // the oldest word first again
	Rear = Degree - Separation;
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

WorldRandom& worldGenerator()
{
	return processGenerator();
}
