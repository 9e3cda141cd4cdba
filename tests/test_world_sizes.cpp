// Worlds of other sizes and generation parameters, pinned: each generated on
// every core, again on one in scan order, and again without its vertex arrays
// gives the same grid (splits included), and that grid's
// fingerprint is the one computed once and committed here. Square, narrow,
// odd, threaded and box-wider-than-the-grid cases; the mesh is not part of it.

#include "scene/CWorldMapSceneNode.h"
#include "Fingerprint.h"
#include "WorldFixture.h"
#include "options/WorldOptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <string>
#include <vector>

using namespace irr;

namespace
{

// Every height, type and diagonal of the first world generated with parameters.
std::uint64_t gridFingerprint(scene::ISceneManager* smgr, const SWorldParameters& parameters)
{
	j = 0; // the first world, seed 7
	testing::internal::CaptureStdout(); // the ice line
	CWorldMapSceneNode* node = new CWorldMapSceneNode(smgr, parameters);
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(node->World.Blocks.size(), static_cast<u32>(parameters.MapWidth * parameters.MapHeight));
	const std::uint64_t h = blocksFingerprint(FnvStart, *node);
	// a mesh past 16-bit indices lies in pieces, with no one array
	EXPECT_EQ(node->World.Vertices.empty() && node->World.Pieces.empty(), !parameters.BuildVertexArrays);
	node->remove();
	node->drop();
	return h;
}

SWorldParameters sized(s32 width, s32 height)
{
	SWorldParameters p;
	p.MapWidth = width;
	p.MapHeight = height;
	return p;
}

SWorldParameters generatedWith(s32 width, s32 height, s32 seeds, s32 passes, s32 radius, s32 shore)
{
	SWorldParameters p = sized(width, height);
	p.SeedCount = seeds;
	p.SmoothPasses = passes;
	p.SmoothRadius = radius;
	p.ShoreRadius = shore;
	return p;
}

TEST(WorldSizes, EachSizeAndParameterSetGivesItsGoldenGridOnTheWavefrontAndInScanOrder)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	ASSERT_NE(device, nullptr);
	device->getLogger()->setLogLevel(ELL_NONE);
	scene::ISceneManager* smgr = device->getSceneManager();

	const struct { const char* Name; SWorldParameters Parameters; std::uint64_t Golden; } cases[] = {
		{ "defaults", SWorldParameters(), 0xf560cb8126b008ebull },
		{ "8x8, the least", sized(8, 8), 0x10e6fdf9709d4fb8ull },
		{ "9x13", sized(9, 13), 0xb87f9097b02b7e14ull },
		{ "37x101", sized(37, 101), 0xcbc8bbbba15a2cull },
		{ "128x64", sized(128, 64), 0x67ae08077815d5dbull },
		{ "300x17", sized(300, 17), 0xd5120eda18c936a8ull },
		{ "400x300, on several threads", sized(400, 300), 0x11a7d7153e4acf88ull },
		{ "100x100 seeds 500, 2 passes, radius 7, shore 3", generatedWith(100, 100, 500, 2, 7, 3), 0x309c0aac6730834cull },
		{ "64x48 unsmoothed, no shore", generatedWith(64, 48, 130, 0, 0, 0), 0xa2d4b6faad146299ull },
		{ "61x40 one seed", generatedWith(61, 40, 1, 4, 4, 1), 0x535640ce7c49d18bull },
		{ "50x50 box wider than the grid", generatedWith(50, 50, 130, 4, 30, 1), 0x761173b8310cf646ull },
		{ "1000x700, rows and columns in chunks on every core", sized(1000, 700), 0xfec10a502b22b2bcull },
		{ "900x650 seeds 20000, shore 5", generatedWith(900, 650, 20000, 4, 4, 5), 0x7daffc8a89e6bf9eull },
		{ "800x500 seeds 40, shore 2, few plains", generatedWith(800, 500, 40, 4, 4, 2), 0xd0a2e42eae6a7313ull },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.Name);
		const std::uint64_t wavefront = gridFingerprint(smgr, c.Parameters);
		SWorldParameters reference = c.Parameters;
		reference.ScanOrderSmoothing = true;
		reference.Threads = 1;
		EXPECT_EQ(gridFingerprint(smgr, reference), wavefront) << "every core's grid differs from one core's";
		SWorldParameters gridAlone = c.Parameters;
		gridAlone.BuildVertexArrays = false;
		EXPECT_EQ(gridFingerprint(smgr, gridAlone), wavefront) << "the grid without its mesh differs";
		EXPECT_EQ(wavefront, c.Golden) << std::hex << "0x" << wavefront << "ull";
	}
	device->drop();
}

using ShoreCounts = WorldFixture;

// The shore's sliding counts against the rule read literally, lookup by
// lookup, on grids of water and plain at random: odd and one-block-wide
// shapes, every radius up to past the grid's size, where the square wraps
// and mirrors onto itself several times; and a grid that the cores share
// in chunks of rows and of columns, at a few radii.
TEST_F(ShoreCounts, AreTheSquareOfLookupsAtEveryRadiusAndShape)
{
	std::mt19937 random(20);
	const struct { int Width, Height, Radii; } shapes[] = {
		{ 1, 1, 25 }, { 1, 5, 25 }, { 6, 1, 25 }, { 13, 7, 25 }, { 7, 13, 25 }, { 20, 3, 25 }, { 700, 300, 2 } };
	for (const auto& shape : shapes)
		for (s32 radius = 0; radius <= shape.Radii; ++radius)
			// water one block in so many, plain one dry block in so many: few
			// plains ask their squares one by one, many take the sliding counts
			for (const auto& odds : { std::make_pair(2u, 1u), std::make_pair(9u, 1u), std::make_pair(3u, 30u) })
			{
				std::vector<std::string> rows(static_cast<size_t>(shape.Height));
				for (std::string& row : rows)
					for (int x = 0; x < shape.Width; ++x)
						row += random() % odds.first == 0 ? '0' : random() % odds.second == 0 ? '2' : '5';
				craft(rows);
				Node->World.Parameters.ShoreRadius = radius;
				std::vector<std::string> expected = rows;
				for (s32 y = 0; y < shape.Height; ++y)
					for (s32 x = 0; x < shape.Width; ++x)
					{
						bool near = false;
						for (s32 yy = y - radius; yy <= y + radius; ++yy)
							for (s32 xx = x - radius; xx <= x + radius; ++xx)
								near |= Node->getMapBlock(xx, yy).type == EMBT_WATER;
						if (rows[y][x] == '2' && near)
							expected[y][x] = '1';
					}
				Node->addShore();
				ASSERT_EQ(types(), expected) << shape.Width << " x " << shape.Height << ", radius " << radius;
			}
}

// What the options take and refuse, as both programs read them.
TEST(WorldSizes, TheOptionsTakeEverySideFrom8To4096AndNameWhatDiffers)
{
	const struct { const char* Text; s32 Width, Height; } sizes[] = {
		{ "8", 8, 8 }, { "9x13", 9, 13 }, { "37x101", 37, 101 }, { "100x100", 100, 100 },
		{ "128x64", 128, 64 }, { "300x17", 300, 17 }, { "4096", 4096, 4096 }, { "8x4096", 8, 4096 },
		// read as every size and number of the programs is: x or X, leading zeros taken
		{ "100X100", 100, 100 }, { "00008x9", 8, 9 }, { "0000000000000000000100", 100, 100 },
	};
	for (const auto& s : sizes)
	{
		s32 w = 0, h = 0;
		EXPECT_EQ(parseMapSize(s.Text, w, h), "") << s.Text;
		EXPECT_EQ(w, s.Width) << s.Text;
		EXPECT_EQ(h, s.Height) << s.Text;
	}
	for (const char* bad : { "7", "4097", "0", "8x7", "7x8", "100x", "x100", "100x100x3", "1e3", "-8", "+8",
		 "8 x 8", "", "12345", "08x", "8xX8", "8x 8", "0x100",
		 "184467440737095516160x8" })
	{
		s32 w = 1, h = 1;
		EXPECT_EQ(parseMapSize(bad, w, h),
			"--size takes W or WxH, each from 8 to 4096 blocks, not '" + std::string(bad) + "'");
		EXPECT_EQ(w, 1) << bad;
	}

	// a grid below the options' least side leaves some range of nothing
	for (s32 side = 1; side <= 4096; ++side)
		EXPECT_EQ(gridRefusal(side, side).empty(), side >= 7) << side;
	EXPECT_EQ(gridRefusal(6, 100), "a grid of 6 x 100 blocks leaves a seeding or band range of no columns;"
		" take at least 8 a side");
	EXPECT_EQ(gridRefusal(100, 1), "a grid of 100 x 1 blocks leaves a seeding or band range of no rows;"
		" take at least 8 a side");

	EXPECT_EQ(parametersNamed(SWorldParameters()), "");
	EXPECT_EQ(parametersNamed(generatedWith(100, 100, 130, 4, 4, 1)), "");
	EXPECT_EQ(parametersNamed(sized(100, 99)), "size 100x99");
	EXPECT_EQ(parametersNamed(generatedWith(37, 101, 500, 0, 7, 64)),
		"size 37x101, seeds 500, smooth passes 0, smooth radius 7, shore radius 64");
	EXPECT_EQ(parametersNamed(generatedWith(100, 100, 130, 4, 4, 0)), "shore radius 0");
}

// --size alone keeps the default grid's density of seeds, 130 per 100 x 100
// blocks, rounded half up; --seeds always says how many, and the default
// grid given by name is the default world.
TEST(WorldSizes, ASizeWithoutSeedsScalesTheSeedsWithItsArea)
{
	const struct { s32 Width, Height, Seeds; } grids[] = {
		{ 100, 100, 130 }, { 8, 8, 1 }, { 9, 13, 2 }, { 20, 25, 7 }, { 37, 101, 49 }, { 128, 128, 213 },
		{ 200, 200, 520 }, { 512, 512, 3408 }, { 4096, 8, 426 }, { 4096, 4096, 218104 },
	};
	for (const auto& g : grids)
		EXPECT_EQ(seedCountForGrid(g.Width, g.Height), g.Seeds) << g.Width << "x" << g.Height;

	const struct { std::map<int, std::string> Given; s32 Seeds; const char* Named; } cases[] = {
		{ {}, 130, "" },
		{ { { EWO_SIZE, "100" } }, 130, "" },
		{ { { EWO_SIZE, "100x100" }, { EWO_SEEDS, "130" } }, 130, "" },
		{ { { EWO_SIZE, "200" } }, 520, "size 200x200, seeds 520" },
		{ { { EWO_SIZE, "512x200" }, { EWO_SMOOTH_RADIUS, "2" } }, 1331, "size 512x200, seeds 1331, smooth radius 2" },
		{ { { EWO_SIZE, "200" }, { EWO_SEEDS, "130" } }, 130, "size 200x200" },
		{ { { EWO_SIZE, "50" }, { EWO_SEEDS, "130" } }, 130, "size 50x50" },
		{ { { EWO_SIZE, "50" } }, 33, "size 50x50, seeds 33" },
		{ { { EWO_SEEDS, "500" } }, 500, "seeds 500" },
	};
	for (const auto& c : cases)
	{
		OptionValues values;
		values.Given = c.Given;
		SWorldParameters p;
		ASSERT_EQ(readWorldParameters(values, p), "");
		EXPECT_EQ(p.SeedCount, c.Seeds) << c.Named;
		EXPECT_EQ(parametersNamed(p), c.Named);
	}
}

} // end anonymous namespace
