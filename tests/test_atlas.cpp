// The committed texture atlas: 4 x 2 square tiles that can be told apart, and
// the very pixels that the generator makes.

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace irr;

namespace
{

// Loads the committed atlas as a plain image on the null driver and checks its layout, how far
// apart its tiles are in colour, and its equality with the picture in the build directory. Each
// test gets a new device and image from the fixture. The names are indexed by tile number, left to
// right and then down, and only label failures.
const char* const TypeNames[8] = {
	"water", "shore", "plain", "region3", "region4", "hills", "mountain", "ice"};

class AtlasTest : public ::testing::Test
{
protected:
	// A failed ASSERT here skips the test body but not TearDown, which therefore checks both
	// pointers.
	void SetUp() override
	{
		Device = createDevice(video::EDT_NULL);
		ASSERT_NE(Device, nullptr);
		Device->getLogger()->setLogLevel(ELL_NONE);
		Image = Device->getVideoDriver()->createImageFromFile(
			SELVARINTH_MEDIA_DIR "/background.png");
		ASSERT_NE(Image, nullptr) << "cannot load " SELVARINTH_MEDIA_DIR "/background.png";
	}

	void TearDown() override
	{
		if (Image)
			Image->drop();
		if (Device)
			Device->drop();
	}

	IrrlichtDevice* Device = nullptr;
	video::IImage* Image = nullptr;
};

TEST_F(AtlasTest, IsFourByTwoSquareTilesOfAtLeast128Pixels)
{
	const core::dimension2d<u32> size = Image->getDimension();
	// Integer division rounds down, so the next check catches a width not divisible by 4: 514
	// gives 128, and 4 * 128 is 512.
	const u32 tile = size.Width / 4;
	EXPECT_EQ(size.Width, 4 * tile);
	EXPECT_EQ(size.Height, 2 * tile);
	EXPECT_GE(tile, 128u);
}

TEST_F(AtlasTest, EveryPairOfTilesDiffersClearlyInMeanColour)
{
	const u32 tile = Image->getDimension().Width / 4;
	double mean[8][3] = {};
	for (u32 t = 0; t < 8; ++t)
	{
		for (u32 y = 0; y < tile; ++y)
			for (u32 x = 0; x < tile; ++x)
			{
				// Tile 6 at 128 pixels a tile is column 2, row 1, so its pixels start at (256,
				// 128).
				const video::SColor c = Image->getPixel((t % 4) * tile + x, (t / 4) * tile + y);
				mean[t][0] += c.getRed();
				mean[t][1] += c.getGreen();
				mean[t][2] += c.getBlue();
			}
		for (double& channel : mean[t])
			channel /= tile * tile;
	}
	// at the map's grey shade of about 150/255 a distance of 40 is still about 24
	for (u32 a = 0; a < 8; ++a)
		for (u32 b = a + 1; b < 8; ++b)
		{
			const double dr = mean[a][0] - mean[b][0];
			const double dg = mean[a][1] - mean[b][1];
			const double db = mean[a][2] - mean[b][2];
			// Differences of 30, 20 and 20 give about 41.2 and pass; 30, 20 and 10 give about 37.4
			// and fail.
			EXPECT_GT(std::sqrt(dr * dr + dg * dg + db * db), 40.0)
				<< TypeNames[a] << " and " << TypeNames[b] << " look alike";
		}
}

// By decoded pixels, not bytes: another libpng or zlib compresses the same
// picture differently.
TEST_F(AtlasTest, IsTheGeneratedAtlasPixelForPixel)
{
	video::IImage* generated = Device->getVideoDriver()->createImageFromFile(
		SELVARINTH_BINARY_DIR "/background.png");
	ASSERT_NE(generated, nullptr) << "cannot load " SELVARINTH_BINARY_DIR "/background.png";
	const core::dimension2d<u32> size = Image->getDimension();
	// EXPECT, not ASSERT, lets a size mismatch still reach the drop below.
	EXPECT_EQ(generated->getDimension(), size);
	if (generated->getDimension() == size)
	{
		u32 differing = 0;
		for (u32 y = 0; y < size.Height; ++y)
			for (u32 x = 0; x < size.Width; ++x)
			{
				const video::SColor want = generated->getPixel(x, y);
				const video::SColor have = Image->getPixel(x, y);
				// The increment runs only for a differing pixel: three differences give one
				// detailed message and a final count of 3.
				if (have != want && differing++ == 0)
					ADD_FAILURE() << "first differing pixel (" << x << ", " << y << "): committed 0x"
						<< std::hex << have.color << ", generated 0x" << want.color << std::dec;
			}
		EXPECT_EQ(differing, 0u) << "pixels that differ from the generated atlas";
	}
	generated->drop();
}

} // end namespace
