// The sky's forms without a display: Radiance scanlines read back by a
// parser of the format's own, flat and run-length encoded; the panorama of
// six plain faces, filtered across their edges; a set that finds a name
// taken writes nothing.

#include "files/SkyForms.h"

#include "SkyReaders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

using namespace sky_readers;

namespace
{

namespace fs = std::filesystem;

class SkyFormsTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// a folder of this test's own, on Windows as well
		Scratch = fs::path(testing::TempDir()) / (std::string("selvarinth-sky-forms-")
			+ testing::UnitTest::GetInstance()->current_test_info()->name());
		fs::remove_all(Scratch);
		ASSERT_TRUE(fs::create_directories(Scratch));
	}

	void TearDown() override
	{
		if (!Scratch.empty())
			fs::remove_all(Scratch);
	}

	fs::path Scratch;
};

// Six faces of one sRGB colour each.
SkyFaces plainFaces(unsigned size, const unsigned char colours[6][3])
{
	SkyFaces faces;
	faces.Size = size;
	for (unsigned f = 0; f < 6; ++f)
		for (unsigned i = 0; i < size * size; ++i)
			faces.Rgb[f].insert(faces.Rgb[f].end(), colours[f], colours[f] + 3);
	return faces;
}

const unsigned char Colours[6][3] = {{200, 30, 30}, {30, 200, 200}, {30, 200, 30}, {200, 30, 200}, {30, 30, 200}, {200, 200, 30}};

Linear linearOf(const unsigned char c[3])
{
	return {sky_readers::linearOf(c[0]), sky_readers::linearOf(c[1]), sky_readers::linearOf(c[2])};
}

TEST_F(SkyFormsTest, RadianceRowsReadBackAsWrittenFlatAndRunLengthEncoded)
{
	// widths below 8 go flat; runs of 2, 3, 127, 128 and 300 and literals between
	struct Case
	{
		unsigned Width;
		const char* Pattern;
	} cases[] = {{1, "noise"}, {7, "noise"}, {8, "noise"}, {300, "runs"}, {300, "noise"}, {129, "plain"}};
	std::mt19937 random(7);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::to_string(c.Width) + " " + c.Pattern);
		const unsigned height = 3;
		std::vector<float> pixels(c.Width * height * 3);
		for (unsigned i = 0; i < pixels.size(); ++i)
		{
			const std::string pattern = c.Pattern;
			const unsigned x = (i / 3) % c.Width;
			pixels[i] = pattern == "plain" ? 0.5f
				: pattern == "runs" ? static_cast<float>((x < 2 ? 0.1 : x < 5 ? 0.2 : x < 132 ? 0.3 : x < 260 ? 0.0 : 3.0) * (1 + i % 3))
				: std::ldexp(static_cast<float>(random() % 1000) / 1000.f, static_cast<int>(random() % 9) - 6);
		}
		std::string bytes = radianceHeader(c.Width, height);
		for (unsigned y = 0; y < height; ++y)
			appendRadianceRow(&pixels[y * c.Width * 3], c.Width, bytes);
		const fs::path path = Scratch / "rows.hdr";
		std::ofstream(path, std::ios::binary) << bytes;
		Panorama read;
		std::string why;
		ASSERT_TRUE(readRadiance(path.string(), read, why)) << why;
		ASSERT_EQ(read.Width, c.Width);
		ASSERT_EQ(read.Height, height);
		for (unsigned i = 0; i < pixels.size(); ++i)
		{
			// RGBE keeps 8 bits of mantissa for the largest channel of a pixel
			const unsigned p = i / 3;
			const float largest = std::max(pixels[3 * p], std::max(pixels[3 * p + 1], pixels[3 * p + 2]));
			ASSERT_NEAR(read.Pixels[i], pixels[i], largest / 128 + 1e-30) << "sample " << i;
		}
	}
}

TEST_F(SkyFormsTest, ThePanoramaHasEachFaceAlongItsAxisAndBlendsAcrossFaceEdges)
{
	const unsigned n = 16;
	const SkyFaces faces = plainFaces(n, Colours);
	Panorama p;
	p.Width = skyPanoramaWidth(n);
	p.Height = skyPanoramaHeight(n);
	ASSERT_EQ(p.Width, 2 * p.Height);
	p.Pixels.resize(p.Width * p.Height * 3);
	for (unsigned y = 0; y < p.Height; ++y)
		skyPanoramaRow(faces, p.Width, p.Height, y, &p.Pixels[y * p.Width * 3]);
	const V3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
	for (unsigned f = 0; f < 6; ++f)
		EXPECT_LE(distance(p.along(axes[f]), linearOf(Colours[f])), 1e-6) << SkyFaceSuffixes[f];
	// +Z lies a quarter of the width to the right of the centre, -Z to the left
	EXPECT_LE(distance(p.at(p.Width * 3 / 4, p.Height / 2), linearOf(Colours[ESF_PZ])), 1e-6);
	EXPECT_LE(distance(p.at(p.Width / 4, p.Height / 2), linearOf(Colours[ESF_NZ])), 1e-6);
	for (unsigned y = 0; y < p.Height; ++y)
		ASSERT_LE(distance(p.at(0, y), p.at(p.Width - 1, y)), 1e-6) << "the edges differ in row " << y;

	// on the edge between two faces, half of each: the edge texel's neighbour is on the next face
	const struct
	{
		SkyDirection Along;
		unsigned A, B;
	} edges[] = {{{1, 0, 1}, ESF_PX, ESF_PZ}, {{1, 1, 0}, ESF_PX, ESF_PY}, {{0, -1, -1}, ESF_NY, ESF_NZ}, {{-1, 0, 1}, ESF_NX, ESF_PZ}};
	for (const auto& e : edges)
	{
		float rgb[3];
		sampleSky(faces, e.Along, rgb);
		const Linear a = linearOf(Colours[e.A]), b = linearOf(Colours[e.B]);
		EXPECT_LE(distance({rgb[0], rgb[1], rgb[2]}, {(a.R + b.R) / 2, (a.G + b.G) / 2, (a.B + b.B) / 2}), 1e-6)
			<< SkyFaceSuffixes[e.A] << " and " << SkyFaceSuffixes[e.B];
	}
}

TEST_F(SkyFormsTest, ANewSetWithANameTakenWritesNothing)
{
	const SkyFaces faces = plainFaces(16, Colours);
	const std::string prefix = (Scratch / "sky").string();
	std::ofstream(prefix + ".hdr") << "theirs\n";
	bool taken = false;
	EXPECT_NE(writeSkyFiles(faces, prefix, "{}\n", true, taken), "");
	EXPECT_TRUE(taken);
	EXPECT_EQ(std::distance(fs::directory_iterator(Scratch), fs::directory_iterator()), 1) << "a file of the set was written";

	// the same set replacing: every name of the set, the planted one too
	EXPECT_EQ(writeSkyFiles(faces, prefix, "{}\n", false, taken), "");
	EXPECT_FALSE(taken);
	for (const std::string& name : skyFileNames(prefix))
		EXPECT_TRUE(fs::is_regular_file(name)) << name;
	std::ifstream hdr(prefix + ".hdr");
	std::string first;
	std::getline(hdr, first);
	EXPECT_EQ(first, "#?RADIANCE");
}

} // end anonymous namespace
