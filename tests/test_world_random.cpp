// The worlds' own generator: glibc's rand on every platform.

#include "WorldFixture.h"
#include "world/WorldRandom.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace irr;

namespace
{

// Seeds as srand takes them: 0 (which glibc turns into 1), small ones, the
// largest signed one (whose 16807 sequence falls to 0 at once) and ones that
// are negative as a signed word, where the seeding divides toward zero.
const u32 Seeds[] = { 0u, 1u, 7u, 12345u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xDEADBEEFu };

// glibc's first three numbers and its millionth after srand(seed), written
// down so that a build on any C library checks the same sequence.
const struct
{
	u32 seed;
	s32 first[3];
	s32 millionth;
} GlibcSequences[] = {
	{ 0x00000000u, { 1804289383, 846930886, 1681692777 }, 429357853 },
	{ 0x00000001u, { 1804289383, 846930886, 1681692777 }, 429357853 },
	{ 0x00000007u, { 1045618677, 1863967299, 1272579899 }, 185062269 },
	{ 0x00003039u, { 383100999, 858300821, 357768173 }, 1485618129 },
	{ 0x7FFFFFFFu, { 1065668062, 2142264300, 1066566375 }, 2070068422 },
	{ 0x80000000u, { 1336741213, 1210407648, 1447044896 }, 1026566857 },
	{ 0xFFFFFFFFu, { 254925627, 1205188300, 366127624 }, 949151631 },
	{ 0xDEADBEEFu, { 352217057, 918588210, 499345174 }, 1404821069 },
};

} // end namespace

TEST(WorldRandom, GivesGlibcsNumbersForEverySeed)
{
	for (const auto& expected : GlibcSequences)
	{
		WorldRandom r;
		r.seed(expected.seed);
		for (s32 k = 0; k < 3; ++k)
			EXPECT_EQ(r.next(), expected.first[k]) << "seed " << expected.seed << ", number " << k;
		for (s32 k = 3; k < 999999; ++k)
			r.next();
		EXPECT_EQ(r.next(), expected.millionth) << "seed " << expected.seed;
	}
}

TEST(WorldRandom, StartsAsIfSeededWithOne)
{
	WorldRandom fresh, seeded;
	seeded.seed(1);
	for (s32 k = 0; k < 1000; ++k)
		ASSERT_EQ(fresh.next(), seeded.next()) << "number " << k;
}

TEST(WorldRandom, MatchesTheCLibrarysRandOverMillionsOfDraws)
{
#ifndef __GLIBC__
	GTEST_SKIP() << "this C library's rand is another generator; the pinned glibc numbers check the sequence";
#else
	for (const u32 seed : Seeds)
	{
		WorldRandom r;
		r.seed(seed);
		srand(seed);
		for (s32 k = 0; k < 3000000; ++k)
		{
			const s32 ours = r.next();
			const int theirs = rand();
			if (ours != theirs)
				FAIL() << "seed " << seed << ", number " << k << ": " << ours << " instead of " << theirs;
		}
	}
	// the numbers stay in rand's range, as the worlds' reductions expect
	EXPECT_EQ(WorldRandom::Max, RAND_MAX);
#endif
}

// A copy skipped ahead draws what the original draws after as many calls:
// short skips drawn one by one, and long ones across the 31 words' turns,
// after a start anywhere in the sequence, and skips that follow skips.
TEST(WorldRandom, SkippingAheadDrawsWhatDrawingThereWould)
{
	const u64 Skips[] = { 0, 1, 3, 30, 31, 32, 123, 124, 125, 1000, 65537, 4096ull * 4096ull + 5 };
	for (const u32 seed : { 1u, 0xDEADBEEFu })
		for (const u32 before : { 0u, 17u })
			for (const u64 n : Skips)
			{
				WorldRandom drawn, skipped;
				drawn.seed(seed);
				for (u32 k = 0; k < before; ++k)
					drawn.next();
				skipped = drawn;
				for (u64 k = 0; k < n; ++k)
					drawn.next();
				skipped.skip(n);
				for (s32 k = 0; k < 100; ++k)
					ASSERT_EQ(skipped.next(), drawn.next())
						<< "seed " << seed << ", " << before << " drawn, skip " << n << ", number " << k;
			}

	WorldRandom once, twice;
	once.skip(5000);
	twice.skip(2000);
	twice.skip(3000);
	for (s32 k = 0; k < 100; ++k)
		ASSERT_EQ(once.next(), twice.next()) << "number " << k;
}

TEST(WorldRandom, TheProcessGeneratorIsReseededLikeSrand)
{
	worldSrand(7);
	const s32 a = worldRand(), b = worldRand();
	worldSrand(7);
	EXPECT_EQ(worldRand(), a);
	EXPECT_EQ(worldRand(), b);
	EXPECT_EQ(a, 1045618677);
}

// A world draws from its own generator alone: whatever the C library's rand
// does, or whoever else uses it, leaves the world as it is.
using WorldFromItsOwnGenerator = WorldFixture;

TEST_F(WorldFromItsOwnGenerator, GenerationLeavesTheCLibrarysRandAlone)
{
	srand(99);
	const int untouched = rand();
	srand(99);
	j = 0;
	testing::internal::CaptureStdout();
	Node->generateMap();
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(rand(), untouched);
}
