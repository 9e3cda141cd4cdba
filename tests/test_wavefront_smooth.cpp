// The smoothing pass on a wavefront of rows against the same pass in scan
// order: the very same bits at every size, radius, thread count, number of
// passes run at once and instruction set of the sums.

#include "world/ParallelChunks.h"
#include "world/WavefrontSmooth.h"
#include "WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace irr;

namespace
{

// Heights of every magnitude, so that any other order of the additions (or
// a wider sum) rounds differently; a few signed zeros and subnormals too.
std::vector<f32> randomHeights(s32 width, s32 height, u32 seed)
{
	std::mt19937 gen(seed);
	std::uniform_real_distribution<f32> unit(-1.f, 1.f);
	std::uniform_int_distribution<int> scale(-6, 9), special(0, 63);
	std::vector<f32> h(static_cast<size_t>(width) * height);
	for (f32& v : h)
	{
		v = unit(gen) * std::pow(10.f, static_cast<f32>(scale(gen)));
		switch (special(gen))
		{
		case 0: v = -0.f; break;
		case 1: v = std::numeric_limits<f32>::denorm_min() * 3.f; break;
		case 2: v = 500.f; break;
		default: break;
		}
	}
	return h;
}

bool sameBits(const std::vector<f32>& a, const std::vector<f32>& b)
{
	return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(f32)) == 0;
}

// Where two grids first differ, for the failure message.
std::string firstDifference(const std::vector<f32>& got, const std::vector<f32>& want, s32 width)
{
	for (size_t i = 0; i < got.size(); ++i)
		if (std::memcmp(&got[i], &want[i], sizeof(f32)) != 0)
			return "cell (" + std::to_string(i % width) + ", " + std::to_string(i / width) + "): " +
				std::to_string(got[i]) + " instead of " + std::to_string(want[i]);
	return "none";
}

struct Size
{
	s32 width, height;
};

const s32 ThreadCounts[] = { 1, 2, 3, 7, 16 };

// Every instruction set the sums have; the ones this processor lacks are
// left out (and named once, by the test below that lists them).
std::vector<E_SMOOTH_PATH> paths()
{
	std::vector<E_SMOOTH_PATH> all;
	for (E_SMOOTH_PATH p : { ESP_SCALAR, ESP_SSE2, ESP_AVX2, ESP_AVX512 })
		if (smoothPathAvailable(p))
			all.push_back(p);
	return all;
}

// The radii tried on a grid: 0 to 6, the largest whose box still fits (the
// wavefront's narrowest case) and the first that does not (scan order kept),
// and a wide one between, as long as the reference stays quick.
std::vector<s32> radiiFor(Size s)
{
	const s32 side = std::min(s.width, s.height);
	const s32 fits = (side - 1) / 2;
	std::vector<s32> radii;
	for (s32 r = 0; r <= 6; ++r)
		radii.push_back(r);
	for (s32 r : { fits / 2, fits - 1, fits, fits + 1 })
	{
		const s64 box = 2 * r + 1;
		if (r > 6 && static_cast<s64>(s.width) * s.height * box * box <= 40000000)
			radii.push_back(r);
	}
	return radii;
}

} // end anonymous namespace

class WavefrontSmoothing : public ::testing::TestWithParam<Size>
{
};

TEST_P(WavefrontSmoothing, GivesTheScanOrderBitsAtEveryRadiusThreadCountAndInstructionSet)
{
	const Size s = GetParam();
	for (s32 r : radiiFor(s))
	{
		const std::vector<f32> input = randomHeights(s.width, s.height, static_cast<u32>(s.width * 7919 + s.height * 31 + r));
		std::vector<f32> want = input;
		smoothInScanOrder(want.data(), s.width, s.height, r);
		if (r > 0 && s.width * s.height > 1)
		{
			ASSERT_FALSE(sameBits(want, input)) << "radius " << r << ": the pass changed nothing";
		}
		for (E_SMOOTH_PATH path : paths())
			for (s32 threads : ThreadCounts)
			{
				// the best path at every count, the others at a few (their
				// bands differ in rows, so in how the threads meet)
				if (path != bestSmoothPath() && threads != 1 && threads != 3 && threads != 16)
					continue;
				SCOPED_TRACE("radius " + std::to_string(r) + ", " + std::to_string(threads) + " threads, " +
					smoothPathName(path));
				std::vector<f32> got = input;
				smoothOnWavefront(got.data(), s.width, s.height, r, threads, sizeof(f32), 1, path);
				EXPECT_TRUE(sameBits(got, want)) << "first difference at " << firstDifference(got, want, s.width);
			}
	}
}

TEST_P(WavefrontSmoothing, PassesInARowStayTheSame)
{
	// each pass starts from the last one's heights, as generation chains
	// them: one call a pass, or all of them in one call, where a pass's
	// bands begin while the pass before is still at work further down
	const Size s = GetParam();
	const s32 fits = (std::min(s.width, s.height) - 1) / 2;
	std::vector<s32> radii = { std::min(4, fits), std::min(1, fits) };
	if (fits > 4 && static_cast<s64>(s.width) * s.height * (2 * fits + 1) <= 500000)
		radii.push_back(fits);
	for (s32 r : radii)
	{
		const std::vector<f32> input = randomHeights(s.width, s.height, 99 + static_cast<u32>(r));
		std::vector<std::vector<f32>> want(1, input); // want[n]: after n passes
		for (s32 pass = 0; pass < 6; ++pass)
		{
			want.push_back(want.back());
			smoothInScanOrder(want.back().data(), s.width, s.height, r);
		}
		std::vector<f32> oneByOne = input;
		for (s32 pass = 0; pass < 6; ++pass)
			smoothOnWavefront(oneByOne.data(), s.width, s.height, r, 3);
		EXPECT_TRUE(sameBits(oneByOne, want[6])) << "radius " << r << ", one call a pass: first difference at "
			<< firstDifference(oneByOne, want[6], s.width);
		for (E_SMOOTH_PATH path : paths())
			for (s32 passes : { 2, 6 })
				for (s32 threads : { 1, 16 })
				{
					SCOPED_TRACE("radius " + std::to_string(r) + ", " + std::to_string(passes) + " passes at once, " +
						std::to_string(threads) + " threads, " + smoothPathName(path));
					std::vector<f32> got = input;
					smoothOnWavefront(got.data(), s.width, s.height, r, threads, sizeof(f32), passes, path);
					EXPECT_TRUE(sameBits(got, want[passes]))
						<< "first difference at " << firstDifference(got, want[passes], s.width);
				}
	}
}

INSTANTIATE_TEST_SUITE_P(Sizes, WavefrontSmoothing,
	::testing::Values(Size{ 8, 8 }, Size{ 9, 13 }, Size{ 13, 9 }, Size{ 17, 17 }, Size{ 100, 100 },
		Size{ 101, 37 }, Size{ 257, 129 }, Size{ 1000, 3 }, Size{ 3, 1000 }, Size{ 1, 1 },
		Size{ 2, 50 }, Size{ 64, 5 }, Size{ 41, 200 }, Size{ 200, 41 },
		// wide enough for the wide bands; a last band of a few rows, or of one
		Size{ 2048, 33 }, Size{ 2100, 70 }, Size{ 2049, 129 }, Size{ 2050, 65 }),
	[](const ::testing::TestParamInfo<Size>& info) {
		return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
	});

TEST(WavefrontSmoothingDefaults, SmallOrNarrowGridsTakeOneThreadAndNoneTakesMoreThanTheProcessGets)
{
	const s32 cores = static_cast<s32>(defaultWorkers());
	const struct { s32 width, height, radius, most; } cases[] = {
		{ 100, 100, 4, 1 },  // the default world: no threads at all
		{ 3, 100000, 1, 1 }, // many cells, but no room for a second band beside the first
		{ 1024, 1024, 4, cores },
		{ 4096, 4096, 4, cores },
		{ 4096, 4096, -1, 1 },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " radius " + std::to_string(c.radius));
		const s32 threads = wavefrontThreads(c.width, c.height, c.radius);
		EXPECT_GE(threads, 1);
		EXPECT_LE(threads, c.most);
	}
}

TEST(WavefrontSmoothingDefaults, EveryInstructionSetIsNamedAndTheBestIsOneThisProcessorRuns)
{
	EXPECT_TRUE(smoothPathAvailable(ESP_SCALAR));
	EXPECT_TRUE(smoothPathAvailable(bestSmoothPath()));
	EXPECT_NE(bestSmoothPath(), ESP_BEST);
	EXPECT_STREQ(smoothPathName(ESP_BEST), smoothPathName(bestSmoothPath()));
#if defined(__x86_64__)
	EXPECT_TRUE(smoothPathAvailable(ESP_SSE2)); // in every 64-bit x86 processor
#endif
	std::string names;
	for (E_SMOOTH_PATH p : { ESP_SCALAR, ESP_SSE2, ESP_AVX2, ESP_AVX512 })
	{
		names += std::string(" ") + smoothPathName(p) + (smoothPathAvailable(p) ? "" : " (not here: untried)");
		EXPECT_STRNE(smoothPathName(p), "unknown");
	}
	RecordProperty("instruction_sets", names);
	std::cout << "instruction sets:" << names << ", best " << smoothPathName(ESP_BEST) << std::endl;
	EXPECT_FALSE(smoothPathAvailable(static_cast<E_SMOOTH_PATH>(99)));
}

TEST(WavefrontSmoothingDefaults, NoPassesManyPassesOrAnUnknownInstructionSetStillGiveTheScanOrderBits)
{
	// more passes than one call takes at once, in turns of calls
	const s32 w = 300, h = 77;
	const std::vector<f32> input = randomHeights(w, h, 8);
	std::vector<f32> none = input;
	smoothOnWavefront(none.data(), w, h, 4, 4, sizeof(f32), 0);
	EXPECT_TRUE(sameBits(none, input));
	smoothOnWavefront(none.data(), w, h, 4, 4, sizeof(f32), -3);
	EXPECT_TRUE(sameBits(none, input));
	std::vector<f32> want = input, got = input;
	smoothInScanOrder(want.data(), w, h, 4);
	smoothInScanOrder(want.data(), w, h, 4);
	smoothOnWavefront(got.data(), w, h, 4, 4, sizeof(f32), 2, static_cast<E_SMOOTH_PATH>(99));
	EXPECT_TRUE(sameBits(got, want)) << "first difference at " << firstDifference(got, want, w);
	for (s32 pass = 2; pass < 19; ++pass)
		smoothInScanOrder(want.data(), w, h, 4);
	smoothOnWavefront(got.data(), w, h, 4, 5, sizeof(f32), 17);
	EXPECT_TRUE(sameBits(got, want)) << "19 passes: first difference at " << firstDifference(got, want, w);
}

TEST(WavefrontSmoothingDefaults, TheDefaultThreadCountGivesTheScanOrderBits)
{
	// wide enough for several threads, not a multiple of the band height
	const s32 w = 700, h = 299;
	ASSERT_GT(wavefrontThreads(w, h, 4), 1);
	const std::vector<f32> input = randomHeights(w, h, 5);
	std::vector<f32> want = input, got = input;
	smoothInScanOrder(want.data(), w, h, 4);
	smoothOnWavefront(got.data(), w, h, 4);
	EXPECT_TRUE(sameBits(got, want)) << "first difference at " << firstDifference(got, want, w);
}

TEST(WavefrontSmoothingDefaults, ARadiusOutOfRangeOrNoGridLeavesTheHeightsAlone)
{
	const std::vector<f32> input = randomHeights(20, 20, 1);
	const struct { s32 width, height, radius; } cases[] = {
		{ 20, 20, -1 }, { 20, 20, std::numeric_limits<s32>::min() },
		{ 20, 20, MaxSmoothRadius + 1 }, { 20, 20, std::numeric_limits<s32>::max() },
		{ 0, 20, 1 }, { 20, 0, 1 }, { -20, -20, 1 },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " radius " + std::to_string(c.radius));
		std::vector<f32> a = input, b = input;
		smoothInScanOrder(a.data(), c.width, c.height, c.radius);
		smoothOnWavefront(b.data(), c.width, c.height, c.radius, 4);
		EXPECT_TRUE(sameBits(a, input));
		EXPECT_TRUE(sameBits(b, input));
	}
	smoothInScanOrder(nullptr, 20, 20, 1);
	smoothOnWavefront(nullptr, 20, 20, 1, 4);
}

TEST(WavefrontSmoothingDefaults, HeightsInRecordsAreSmoothedInPlaceAndNothingElseIsTouched)
{
	struct Record
	{
		f32 Height;
		s32 A, B;
	};
	const struct { s32 width, height, radius; } cases[] = { { 257, 129, 4 }, { 2100, 70, 3 }, { 8, 8, 4 } };
	for (const auto& c : cases)
	{
		SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
		std::vector<f32> want = randomHeights(c.width, c.height, 3);
		std::vector<Record> records(want.size());
		for (size_t i = 0; i < want.size(); ++i)
			records[i] = Record{ want[i], static_cast<s32>(i), -static_cast<s32>(i) };
		smoothInScanOrder(want.data(), c.width, c.height, c.radius);
		smoothInScanOrder(want.data(), c.width, c.height, c.radius);
		smoothOnWavefront(&records[0].Height, c.width, c.height, c.radius, 3, sizeof(Record), 2);
		std::vector<f32> got(want.size());
		bool othersKept = true;
		for (size_t i = 0; i < records.size(); ++i)
		{
			got[i] = records[i].Height;
			othersKept = othersKept && records[i].A == static_cast<s32>(i) && records[i].B == -static_cast<s32>(i);
		}
		EXPECT_TRUE(sameBits(got, want)) << "first difference at " << firstDifference(got, want, c.width);
		EXPECT_TRUE(othersKept);
	}
}

using NodeSmoothing = WorldFixture;

TEST_F(NodeSmoothing, TheNodesPassIsTheScanOrderPassOnItsHeights)
{
	// the first world's heights after generation, smoothed three times more each way
	std::vector<f32> want(Node->World.Blocks.size());
	for (u32 i = 0; i < Node->World.Blocks.size(); ++i)
		want[i] = Node->World.Blocks[i].height;
	for (s32 pass = 0; pass < 3; ++pass)
		smoothInScanOrder(want.data(), Node->World.Parameters.MapWidth, Node->World.Parameters.MapHeight, Node->World.Parameters.SmoothRadius);
	Node->smooth(3);
	std::vector<f32> got(Node->World.Blocks.size());
	for (u32 i = 0; i < Node->World.Blocks.size(); ++i)
		got[i] = Node->World.Blocks[i].height;
	EXPECT_TRUE(sameBits(got, want)) << "first difference at " << firstDifference(got, want, Node->World.Parameters.MapWidth);
}
