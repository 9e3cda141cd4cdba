// The terrain rasters against a reference sampling of their own: every pixel
// of every size and format is found on the mesh's triangles by brute force
// (which triangle holds the point, then the plane through its vertices) and
// compared with what the writers put in the file.

#include "terrain/CStringWriteFile.h"
#include "ExportReaders.h"
#include "terrain/TerrainRasters.h"
#include "terrain/TerrainSurface.h"
#include "WorldFixture.h"
#include "export/WorldMesh.h"

#include <OpenEXR/ImfArray.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfInputFile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>

using namespace irr;

namespace
{

// What the reference finds under one point: the heights and tiles of every
// triangle that holds it (more than one on an edge).
struct Under
{
	std::vector<f64> Heights;
	std::set<s32> Types;
};

class Reference
{
public:
	explicit Reference(const CWorldMapSceneNode& node) : Node(node)
	{
		// each triangle in the cells its bounding box touches, for speed
		Buckets.resize(static_cast<size_t>(node.World.Parameters.MapWidth + 1) * (node.World.Parameters.MapHeight + 1));
		for (u32 k = 0; k < node.World.Indices.size() / 3; ++k)
		{
			f32 x0 = 1e9f, y0 = 1e9f;
			for (int m = 0; m < 3; ++m)
			{
				x0 = std::min(x0, node.World.Vertices[node.World.Indices[3 * k + m]].Pos.X);
				y0 = std::min(y0, node.World.Vertices[node.World.Indices[3 * k + m]].Pos.Y);
			}
			Buckets[bucket(x0 + 0.5, y0 + 0.5)].push_back(k);
		}
	}

	// Point (x, y) in mesh units.
	Under at(f64 x, f64 y) const
	{
		Under under;
		const s32 bx = static_cast<s32>(std::floor(x + 0.5)), by = static_cast<s32>(std::floor(y + 0.5));
		for (s32 dy = -1; dy <= 0; ++dy)
			for (s32 dx = -1; dx <= 0; ++dx)
			{
				if (bx + dx < 0 || by + dy < 0 || bx + dx >= Node.World.Parameters.MapWidth || by + dy >= Node.World.Parameters.MapHeight)
					continue;
				for (u32 k : Buckets[bucket(bx + dx, by + dy)])
					onTriangle(k, x, y, under);
			}
		return under;
	}

private:
	size_t bucket(f64 column, f64 row) const
	{
		return static_cast<size_t>(column) + static_cast<size_t>(row) * (Node.World.Parameters.MapWidth + 1);
	}

	void onTriangle(u32 k, f64 x, f64 y, Under& under) const
	{
		const core::vector3df& a = Node.World.Vertices[Node.World.Indices[3 * k]].Pos;
		const core::vector3df& b = Node.World.Vertices[Node.World.Indices[3 * k + 1]].Pos;
		const core::vector3df& c = Node.World.Vertices[Node.World.Indices[3 * k + 2]].Pos;
		const f64 d = (static_cast<f64>(b.Y) - c.Y) * (a.X - c.X) + (static_cast<f64>(c.X) - b.X) * (a.Y - c.Y);
		const f64 wa = ((static_cast<f64>(b.Y) - c.Y) * (x - c.X) + (static_cast<f64>(c.X) - b.X) * (y - c.Y)) / d;
		const f64 wb = ((static_cast<f64>(c.Y) - a.Y) * (x - c.X) + (static_cast<f64>(a.X) - c.X) * (y - c.Y)) / d;
		const f64 wc = 1.0 - wa - wb;
		const f64 slack = -1e-9;
		if (wa < slack || wb < slack || wc < slack)
			return;
		under.Heights.push_back(wa * a.Z + wb * b.Z + wc * c.Z);
		// the tile a triangle shows: the atlas cell of its texture coordinates
		const core::vector2df uv = (Node.World.Vertices[Node.World.Indices[3 * k]].TCoords
			+ Node.World.Vertices[Node.World.Indices[3 * k + 1]].TCoords + Node.World.Vertices[Node.World.Indices[3 * k + 2]].TCoords) / 3.f;
		under.Types.insert(static_cast<s32>(uv.X * 4.f) + 4 * static_cast<s32>(uv.Y * 2.f));
	}

	const CWorldMapSceneNode& Node;
	std::vector<std::vector<u32>> Buckets;
};

// OpenEXR's reader on bytes in memory.
class MemoryStream : public Imf::IStream
{
public:
	explicit MemoryStream(const std::string& bytes) : Imf::IStream("memory"), Bytes(bytes) {}
	bool read(char c[], int n) override
	{
		if (Pos + n > Bytes.size())
			throw std::runtime_error("read past the end");
		std::memcpy(c, Bytes.data() + Pos, n);
		Pos += n;
		return Pos < Bytes.size();
	}
	uint64_t tellg() override { return Pos; }
	void seekg(uint64_t pos) override { Pos = pos; }

private:
	const std::string& Bytes;
	uint64_t Pos = 0;
};

std::vector<float> readExr(const std::string& bytes, int& width, int& height, std::string& channel)
{
	MemoryStream stream(bytes);
	Imf::InputFile file(stream);
	const Imath::Box2i window = file.header().dataWindow();
	width = window.max.x - window.min.x + 1;
	height = window.max.y - window.min.y + 1;
	channel = file.header().channels().begin().name();
	std::vector<float> pixels(static_cast<size_t>(width) * height);
	Imf::FrameBuffer frame;
	frame.insert(channel, Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(pixels.data()), sizeof(float),
		sizeof(float) * width));
	file.setFrameBuffer(frame);
	file.readPixels(window.min.y, window.max.y);
	return pixels;
}

struct Size
{
	u32 Width, Height;
};

// Pixel i of n over blocks blocks, in mesh units, and whether it lies on a grid corner.
f64 position(u32 i, u32 n, u32 blocks, bool& onCorner)
{
	onCorner = (static_cast<u64>(i) * blocks) % (n - 1) == 0;
	return -0.5 + static_cast<f64>(i) * blocks / (n - 1);
}

class TerrainTest : public WorldFixture
{
protected:
	// The file a writer makes of the whole raster.
	std::string written(const TerrainSurface& surface, Size size,
		std::string (*write)(const TerrainSurface&, const RasterJob&, io::IWriteFile*))
	{
		std::string bytes;
		CStringWriteFile out("raster", bytes);
		RasterJob job;
		job.Width = size.Width;
		job.Height = size.Height;
		job.Region.Width = size.Width;
		job.Region.Height = size.Height;
		EXPECT_EQ(write(surface, job, &out), "");
		return bytes;
	}
};

const Size Sizes[] = {{2, 2}, {3, 5}, {101, 101}, {102, 57}, {201, 201}, {257, 129}, {64, 300}};

} // end anonymous namespace

TEST_F(TerrainTest, HeightmapsOfEverySizeAndFormatLieOnTheMeshTriangles)
{
	const WorldMesh mesh(Node->World, nullptr, 1);
	TerrainSurface surface;
	ASSERT_EQ(surface.read(mesh, false), "");
	const WorldMesh::CornerGrid corners = mesh.corners();
	const Reference reference(*Node);
	const f64 range = static_cast<f64>(surface.highest()) - surface.lowest();
	for (const Size& size : Sizes)
	{
		SCOPED_TRACE(std::to_string(size.Width) + "x" + std::to_string(size.Height));
		const ReadPng png = readPng(written(surface, size, writeHeightPng));
		ASSERT_TRUE(png.Ok);
		ASSERT_EQ(png.Width, size.Width);
		ASSERT_EQ(png.Height, size.Height);
		ASSERT_EQ(png.BitDepth, 16);
		const std::string raw = written(surface, size, writeHeightRaw);
		ASSERT_EQ(raw.size(), 2u * size.Width * size.Height);
		int w = 0, h = 0;
		std::string channel;
		const std::vector<float> exr = readExr(written(surface, size, writeHeightExr), w, h, channel);
		ASSERT_EQ(w, static_cast<int>(size.Width));
		ASSERT_EQ(h, static_cast<int>(size.Height));
		EXPECT_EQ(channel, "Y");

		int wrong = 0;
		for (u32 py = 0; py < size.Height; ++py)
			for (u32 px = 0; px < size.Width; ++px)
			{
				bool cx, cy;
				const f64 x = position(px, size.Width, Node->World.Parameters.MapWidth, cx);
				const f64 y = position(py, size.Height, Node->World.Parameters.MapHeight, cy);
				const Under under = reference.at(x, y);
				ASSERT_FALSE(under.Heights.empty()) << "no triangle under pixel " << px << ", " << py;
				const size_t at = px + static_cast<size_t>(py) * size.Width;
				const unsigned level = png.Samples[at];
				const unsigned rawLevel = static_cast<u8>(raw[2 * at]) | static_cast<u8>(raw[2 * at + 1]) << 8;
				EXPECT_EQ(rawLevel, level) << "the .r16 and the .png differ at " << px << ", " << py;
				const f64 z = under.Heights[0];
				const f64 expected = (z - surface.lowest()) / range * 65535.0;
				if (std::fabs(level - expected) > 1.0 || std::fabs(exr[at] - 10.0 * z) > 1e-4 * (1 + std::fabs(z)))
					++wrong;
				if (cx && cy)
				{
					// on a corner: that corner's one height, exactly
					const u32 column = static_cast<u32>(x + 0.5), row = static_cast<u32>(y + 0.5);
					const f32 corner = corners.Heights[column + row * corners.Columns];
					EXPECT_EQ(exr[at], 10.f * corner) << "corner " << column << ", " << row;
					// the nearest of the 65536 levels from the lowest corner to the highest
					EXPECT_LE(std::fabs(level - (corner - surface.lowest()) / range * 65535.0), 0.5)
						<< "corner " << column << ", " << row << " at level " << level;
				}
			}
		EXPECT_EQ(wrong, 0) << "pixels off the mesh's surface";
	}
}

namespace
{

std::uint64_t fnv(const void* data, size_t size)
{
	std::uint64_t h = 14695981039346656037ull;
	for (size_t i = 0; i < size; ++i)
		h = (h ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
	return h;
}

// The corner heightmap as the tool writes it with no option: 101 x 101 (the
// map's corners), its heights in the text.
std::string cornerHeightmap(const TerrainSurface& surface, const std::string& title)
{
	std::string bytes;
	CStringWriteFile out("raster", bytes);
	RasterJob job;
	job.Width = job.Region.Width = surface.blockColumns() + 1;
	job.Height = job.Region.Height = surface.blockRows() + 1;
	char lowest[32], highest[32];
	std::snprintf(lowest, sizeof lowest, "%.9g", static_cast<double>(10.f * surface.lowest()));
	std::snprintf(highest, sizeof highest, "%.9g", static_cast<double>(10.f * surface.highest()));
	job.Text = {{"Title", title}, {"Software", "selvarinth-world"}, {"Lowest height", lowest},
		{"Highest height", highest}};
	EXPECT_EQ(writeHeightPng(surface, job, &out), "");
	return bytes;
}

// Every vertex's height at its grid corner, read off the mesh's positions.
std::multimap<std::pair<s32, s32>, f32> cornerHeights(const CWorldMapSceneNode& node)
{
	std::multimap<std::pair<s32, s32>, f32> heights;
	for (u32 i = 0; i < node.World.Vertices.size(); ++i)
	{
		const core::vector3df& p = node.World.Vertices[i].Pos;
		heights.insert({{static_cast<s32>(std::lround(p.X + 0.5f)), static_cast<s32>(std::lround(p.Y + 0.5f))},
			p.Z});
	}
	return heights;
}

} // end anonymous namespace

TEST_F(TerrainTest, TheCornerHeightmapIsTheOneTheToolAlwaysWrote)
{
	const WorldMesh mesh(Node->World, nullptr, 1);
	TerrainSurface surface;
	ASSERT_EQ(surface.read(mesh, false), "");
	const std::string bytes = cornerHeightmap(surface, "Selvarinth world 1 heightmap");
	const ReadPng png = readPng(bytes);
	ASSERT_TRUE(png.Ok);
	ASSERT_EQ(png.Width, 101u);
	ASSERT_EQ(png.Height, 101u);
	ASSERT_EQ(png.BitDepth, 16);
	ASSERT_EQ(png.ColourType, 0); // grey

	// 0 and 65535 are the lowest and highest of the corners the mesh draws
	const auto heights = cornerHeights(*Node);
	f32 low = heights.begin()->second, high = low;
	for (const auto& c : heights)
	{
		low = std::fmin(low, c.second);
		high = std::fmax(high, c.second);
	}
	EXPECT_EQ(surface.lowest(), low);
	EXPECT_EQ(surface.highest(), high);
	EXPECT_EQ(png.Text.at("Lowest height"), "0");
	EXPECT_EQ(png.Text.at("Highest height"), "89.1986694");

	// pixel (i, j) is the corner of column i and row j: row 0 at the top
	int off = 0;
	unsigned lowest = 65535, highest = 0;
	for (const auto& c : heights)
	{
		const unsigned sample = png.Samples[c.first.first + 101 * c.first.second];
		const double exact = (c.second - low) / (static_cast<double>(high) - low) * 65535.0;
		off += std::fabs(sample - exact) > 1.0;
		lowest = std::min(lowest, sample);
		highest = std::max(highest, sample);
	}
	EXPECT_EQ(off, 0);
	EXPECT_EQ(lowest, 0u);
	EXPECT_EQ(highest, 65535u);

	// the pixels and the file are what heightmap FILE has always written for
	// the first world (the file through Debian's zlib at level 1)
	EXPECT_EQ(fnv(png.Samples.data(), png.Samples.size() * sizeof png.Samples[0]), 0x8de986eca9f7a670ull)
		<< "the first world's corner heights changed";
	EXPECT_EQ(fnv(bytes.data(), bytes.size()), 0xffe0f521a3116096ull)
		<< "the 101 x 101 heightmap is no longer byte for byte the one the tool always wrote";
}

TEST_F(TerrainTest, AFlatWorldsHeightmapIsBlackWithBothHeightsTheSame)
{
	craft(std::vector<std::string>(3, "2222"), 2.f);
	Node->buildMesh();
	const WorldMesh mesh(Node->World, nullptr, 1);
	TerrainSurface surface;
	ASSERT_EQ(surface.read(mesh, false), "");
	const ReadPng png = readPng(cornerHeightmap(surface, "flat"));
	ASSERT_TRUE(png.Ok);
	EXPECT_EQ(png.Width, 5u);
	EXPECT_EQ(png.Height, 4u);
	EXPECT_EQ(png.Samples, std::vector<unsigned>(20, 0u));
	EXPECT_EQ(surface.lowest(), 2.f);
	EXPECT_EQ(surface.highest(), 2.f);
	EXPECT_EQ(png.Text.at("Lowest height"), "20");
	EXPECT_EQ(png.Text.at("Highest height"), "20");
}

TEST_F(TerrainTest, TypeMapsCarryTheTileOfTheTriangleUnderEachPixel)
{
	const WorldMesh mesh(Node->World, nullptr, 1);
	TerrainSurface surface;
	ASSERT_EQ(surface.read(mesh, false), "");
	const Reference reference(*Node);
	std::vector<unsigned char> palette(24);
	for (int i = 0; i < 24; ++i)
		palette[i] = static_cast<unsigned char>(10 * i);
	int splitBlocksSeen = 0;
	for (const Size& size : Sizes)
	{
		SCOPED_TRACE(std::to_string(size.Width) + "x" + std::to_string(size.Height));
		std::string bytes;
		CStringWriteFile out("types", bytes);
		RasterJob job;
		job.Width = job.Region.Width = size.Width;
		job.Height = job.Region.Height = size.Height;
		ASSERT_EQ(writeTypePng(surface, job, palette, &out), "");
		const ReadPng png = readPng(bytes);
		ASSERT_TRUE(png.Ok);
		ASSERT_EQ(png.ColourType, 3); // palette
		ASSERT_EQ(png.BitDepth, 8);
		int wrong = 0;
		for (u32 py = 0; py < size.Height; ++py)
			for (u32 px = 0; px < size.Width; ++px)
			{
				bool cx, cy;
				const Under under = reference.at(position(px, size.Width, Node->World.Parameters.MapWidth, cx),
					position(py, size.Height, Node->World.Parameters.MapHeight, cy));
				const s32 t = static_cast<s32>(png.Samples[px + static_cast<size_t>(py) * size.Width]);
				wrong += under.Types.count(t) == 0;
				splitBlocksSeen += under.Types.size() == 1 && t != Node->getMapBlock(
					static_cast<s32>(std::floor(position(px, size.Width, Node->World.Parameters.MapWidth, cx) + 0.5)),
					static_cast<s32>(std::floor(position(py, size.Height, Node->World.Parameters.MapHeight, cy) + 0.5))).type;
			}
		EXPECT_EQ(wrong, 0) << "pixels whose type is no tile of a triangle under them";
	}
	EXPECT_GT(splitBlocksSeen, 0) << "no pixel showed a split block's second tile";
}

TEST_F(TerrainTest, SplatWeightsSumTo255AndBlendOnlyNearBorders)
{
	const WorldMesh mesh(Node->World, nullptr, 1);
	TerrainSurface surface;
	ASSERT_EQ(surface.read(mesh, false), "");
	const SplatWeights sharp(surface, 0), soft(surface, 2);
	const u32 n = 201;
	int mixed = 0;
	for (u32 py = 0; py < n; ++py)
		for (u32 px = 0; px < n; ++px)
		{
			const AxisSample x = axisSample(px, n, surface.blockColumns());
			const AxisSample y = axisSample(py, n, surface.blockRows());
			u8 a[8], b[8];
			sharp.at(x, y, a);
			soft.at(x, y, b);
			unsigned sa = 0, sb = 0;
			for (int k = 0; k < 8; ++k)
			{
				sa += a[k];
				sb += b[k];
			}
			ASSERT_EQ(sa, 255u);
			ASSERT_EQ(sb, 255u);
			ASSERT_EQ(a[surface.type(x, y)], 255) << "without --blend a pixel is its own type";
			// a pixel whose 5 x 5 blocks around it hold one type keeps it whole
			std::set<s32> around;
			for (s32 dy = -3; dy <= 3; ++dy)
				for (s32 dx = -3; dx <= 3; ++dx)
				{
					const s32 bx = static_cast<s32>(x.Block) + dx, by = static_cast<s32>(y.Block) + dy;
					if (bx >= 0 && by >= 0 && bx < Node->World.Parameters.MapWidth && by < Node->World.Parameters.MapHeight)
						around.insert(Node->getMapBlock(bx, by).type);
				}
			if (around.size() == 1)
			{
				EXPECT_EQ(b[*around.begin()], 255) << "blended far from any border at " << px << ", " << py;
			}
			int nonzero = 0;
			for (int k = 0; k < 8; ++k)
				nonzero += b[k] != 0;
			mixed += nonzero > 1;
		}
	EXPECT_GT(mixed, 1000) << "--blend 2 softened hardly any border";
}

TEST_F(TerrainTest, TheSeabedIsTheDrawnSurfaceAboveTheSeaAndItsFloorBelow)
{
	// a lake of -2 in a plain of 1: its middle corners lie at -2 under the sea
	craft({"22222222", "22222222", "22000022", "22000022", "22000022", "22222222", "22222222"}, 1.f);
	for (s32 y = 2; y <= 4; ++y)
		for (s32 x = 2; x <= 5; ++x)
			Node->getMapBlock(x, y).height = -2.f;
	Node->buildMesh();
	const WorldMesh mesh(Node->World, nullptr, 1);
	const WorldMesh::CornerGrid drawn = mesh.corners(), seabed = mesh.seabedCorners();
	ASSERT_EQ(drawn.Heights.size(), seabed.Heights.size());
	for (size_t i = 0; i < drawn.Heights.size(); ++i)
		EXPECT_EQ(std::max(0.f, seabed.Heights[i]), drawn.Heights[i]) << "corner " << i;
	// corners (3..5, 3..4) have four lake blocks around them
	EXPECT_EQ(seabed.Heights[4 + 3 * seabed.Columns], -2.f);
	EXPECT_EQ(drawn.Heights[4 + 3 * drawn.Columns], 0.f);
	EXPECT_EQ(seabed.Lowest, -2.f);
	TerrainSurface floor;
	ASSERT_EQ(floor.read(mesh, true), "");
	EXPECT_EQ(floor.height(axisSample(4, 9, 8), axisSample(3, 8, 7)), -2.f);
	EXPECT_EQ(heightLevel(floor, -2.f), 0);
	EXPECT_EQ(heightLevel(floor, 1.f), 65535);
}

TEST_F(TerrainTest, PixelCentresRunFromTheFirstCornerToTheLastEdgeToEdge)
{
	struct Case
	{
		u32 I, N, Blocks, Block;
		u64 Offset, Steps;
	} cases[] = {
		{0, 101, 100, 0, 0, 100},       // the first corner
		{100, 101, 100, 99, 100, 100},  // the last corner, the far edge of the last block
		{50, 101, 100, 50, 0, 100},
		{4096, 4097, 100, 99, 4096, 4096},
		{41, 4097, 100, 1, 4100 - 4096, 4096}, // 41 * 100 / 4096 = 1.0009...
		{1, 2, 100, 99, 1, 1},
		{1, 3, 100, 50, 0, 2},
	};
	for (const Case& c : cases)
	{
		const AxisSample s = axisSample(c.I, c.N, c.Blocks);
		EXPECT_EQ(s.Block, c.Block) << c.I << " of " << c.N;
		EXPECT_EQ(s.Offset, c.Offset) << c.I << " of " << c.N;
		EXPECT_EQ(s.Steps, c.Steps) << c.I << " of " << c.N;
	}
}

namespace
{

// A world to read both ways: the k-th of a run, or one seed, with its parameters.
struct WorldCase
{
	const char* Name;
	long World;     // 0: by Seed
	u32 Seed;
	SWorldParameters Parameters;
};

SWorldParameters sizedWorld(s32 width, s32 height, s32 seeds = 130, s32 shore = 1)
{
	SWorldParameters p;
	p.MapWidth = width;
	p.MapHeight = height;
	p.SeedCount = seeds;
	p.ShoreRadius = shore;
	return p;
}

u32 bitsOf(f32 v)
{
	u32 bits;
	std::memcpy(&bits, &v, sizeof bits);
	return bits;
}

} // end anonymous namespace

// The terrain commands read the surface off the grid and its splits, with no
// mesh built. Against the mesh's own surface, read off its vertices and tiles,
// every sample's height (to the bit, the sign of zero too) and type must agree,
// on corners, on the cuts and between them, for worlds in one draw and in
// pieces, drawn and seabed; the grid read of the node that built the mesh and
// of one generated without it alike.
TEST_F(TerrainTest, TheGridReadsTheSurfaceTheMeshDrawsSampleForSample)
{
	const WorldCase cases[] = {
		{"the first world", 1, 0, SWorldParameters()},
		{"world 2", 2, 0, SWorldParameters()},
		{"seed 0", 0, 0, SWorldParameters()},
		{"seed 4294967295", 0, 4294967295u, SWorldParameters()},
		{"8x8, the least", 1, 0, sizedWorld(8, 8)},
		{"37x53, 40 seeds", 1, 0, sizedWorld(37, 53, 40)},
		{"150x150, in pieces", 1, 0, sizedWorld(150, 150)},
		{"211x97, 900 seeds, shore 3, in pieces", 3, 0, sizedWorld(211, 97, 900, 3)},
	};
	int secondTiles = 0, splitSamples = 0;
	for (const WorldCase& c : cases)
	{
		SCOPED_TRACE(c.Name);
		CWorldMapSceneNode* nodes[2] = {nullptr, nullptr}; // with its mesh, without
		for (int k = 0; k < 2; ++k)
		{
			if (c.World)
				startAtWorld(static_cast<s32>(c.World));
			else
				startAtSeed(c.Seed);
			SWorldParameters p = c.Parameters;
			p.BuildVertexArrays = k == 0;
			testing::internal::CaptureStdout(); // the ice line
			nodes[k] = new CWorldMapSceneNode(Smgr, p);
			testing::internal::GetCapturedStdout();
		}
		ASSERT_TRUE(nodes[1]->World.Vertices.empty() && nodes[1]->World.Pieces.empty());
		const WorldMesh mesh(nodes[0]->World, nullptr, 1);
		ASSERT_TRUE(mesh.valid());
		const u32 w = static_cast<u32>(c.Parameters.MapWidth), h = static_cast<u32>(c.Parameters.MapHeight);
		const Size sizes[] = {{w + 1, h + 1}, {2 * w + 1, 2 * h + 1}, {3 * w + 1, 3 * h + 1}, {2, 2}, {257, 129},
			{101, 101}};
		for (bool seabed : {false, true})
		{
			SCOPED_TRACE(seabed ? "seabed" : "drawn");
			TerrainSurface fromMesh, fromGrid[2];
			ASSERT_EQ(fromMesh.read(mesh, seabed), "");
			for (int k = 0; k < 2; ++k)
			{
				SCOPED_TRACE(k == 0 ? "the mesh's node" : "the grid alone");
				TerrainSurface& grid = fromGrid[k];
				ASSERT_EQ(grid.read(nodes[k]->World, seabed), "");
				ASSERT_EQ(grid.blockColumns(), fromMesh.blockColumns());
				ASSERT_EQ(grid.blockRows(), fromMesh.blockRows());
				EXPECT_EQ(bitsOf(grid.lowest()), bitsOf(fromMesh.lowest()));
				EXPECT_EQ(bitsOf(grid.highest()), bitsOf(fromMesh.highest()));
				for (const Size& size : sizes)
				{
					int wrongHeights = 0, wrongTypes = 0;
					for (u32 py = 0; py < size.Height; ++py)
					{
						const AxisSample y = axisSample(py, size.Height, h);
						for (u32 px = 0; px < size.Width; ++px)
						{
							const AxisSample x = axisSample(px, size.Width, w);
							wrongHeights += bitsOf(grid.height(x, y)) != bitsOf(fromMesh.height(x, y));
							const s32 t = grid.type(x, y);
							wrongTypes += t != fromMesh.type(x, y);
							if (k == 1 && !seabed)
							{
								const MapBlock& b = nodes[1]->getMapBlock(static_cast<s32>(x.Block),
									static_cast<s32>(y.Block));
								splitSamples += b.diagonal != 0;
								secondTiles += t != b.type;
							}
						}
					}
					EXPECT_EQ(wrongHeights, 0) << size.Width << "x" << size.Height << ": heights differ";
					EXPECT_EQ(wrongTypes, 0) << size.Width << "x" << size.Height << ": types differ";
				}
			}
		}
		for (CWorldMapSceneNode* node : nodes)
		{
			node->remove();
			node->drop();
		}
	}
	// the tile rule for splits was met: samples on split blocks, some showing a neighbour's type
	EXPECT_GT(splitSamples, 1000);
	EXPECT_GT(secondTiles, 100);
}

TEST_F(TerrainTest, AGridTheMeshCannotDrawIsRefusedNotRead)
{
	TerrainSurface surface;
	Node->World.Blocks[5].diagonal = 3;
	EXPECT_EQ(surface.read(Node->World, false), "a block has a split the mesh does not make");
	Node->decideSplits();
	Node->getMapBlock(4, 7).type = 8;
	EXPECT_EQ(surface.read(Node->World, false), "a block's type has no tile in the atlas");
	Node->getMapBlock(4, 7).type = EMBT_PLAIN;
	Node->World.Blocks.set_used(99);
	EXPECT_EQ(surface.read(Node->World, true), "the grid is not its width times its height of blocks");
}

namespace
{

// The counts of one pixel the long way: every sub-sample of the map whose
// centre lies within blend blocks of it (a square, its edge included), by type.
void bruteForceCounts(const TerrainSurface& surface, u32 blend, const AxisSample& x, const AxisSample& y,
	u64 counts[8], u64& total)
{
	const u64 S = SplatSubsamples;
	// positions in units of 1 / (2 S Steps) blocks, whole
	const auto near = [&](const AxisSample& s, u64 j) {
		const s64 at = static_cast<s64>(2 * S * (s.Block * s.Steps + s.Offset));
		const s64 centre = static_cast<s64>((2 * j + 1) * s.Steps);
		return std::llabs(centre - at) <= static_cast<s64>(2 * S * blend * s.Steps);
	};
	const auto subsampleAt = [&](u64 j) {
		AxisSample s;
		s.Block = static_cast<u32>(j / S);
		s.Steps = 2 * S;
		s.Offset = 2 * (j % S) + 1;
		s.Fraction = static_cast<f64>(s.Offset) / static_cast<f64>(s.Steps);
		return s;
	};
	std::fill(counts, counts + 8, 0);
	total = 0;
	for (u64 r = 0; r < surface.blockRows() * S; ++r)
	{
		if (!near(y, r))
			continue;
		for (u64 c = 0; c < surface.blockColumns() * S; ++c)
			if (near(x, c))
			{
				++counts[surface.type(subsampleAt(c), subsampleAt(r))];
				++total;
			}
	}
}

// Whether weights are 255 shared out by counts as the sidecar says: together
// 255, each its type's exact share 255 count / total rounded down or up, and
// those rounded up the ones whose shares lie furthest above their whole
// part, the lower type first on a tie. "" or what is wrong.
std::string sharedBy(const u64 counts[8], u64 total, const u8 weights[8])
{
	u32 sum = 0;
	for (int k = 0; k < 8; ++k)
		sum += weights[k];
	if (sum != 255)
		return "the weights sum to " + std::to_string(sum);
	// share k is 255 counts[k] / total; weight w is it rounded down where
	// w total <= 255 counts[k] < (w + 1) total, and up where one less is
	bool up[8];
	u64 above[8]; // how far the share lies above its whole part, in 1 / total
	for (int k = 0; k < 8; ++k)
	{
		const u64 share = 255 * counts[k], w = weights[k];
		if (w * total <= share && share < (w + 1) * total)
			up[k] = false;
		else if (w > 0 && (w - 1) * total < share && share < w * total)
			up[k] = true;
		else
			return "type " + std::to_string(k) + " weighs " + std::to_string(w) + ", not its share of "
				+ std::to_string(counts[k]) + " in " + std::to_string(total);
		above[k] = share - (w - up[k]) * total;
	}
	for (int a = 0; a < 8; ++a)
		for (int b = 0; b < 8; ++b)
			if (up[a] && !up[b] && (above[a] < above[b] || (above[a] == above[b] && b < a)))
				return "type " + std::to_string(a) + " was rounded up before type " + std::to_string(b);
	return "";
}

} // end anonymous namespace

// Blended weights come from a window of sub-sample rows that the pixel rows
// move down the map, counted over a tile's columns: rows taken in any order,
// jumps back, the map's edges and pixels beyond the tile's columns must give
// what counting the whole square around each pixel gives. On a grid of types
// at random, so that every square mixes; at pixels eight to a block, so that
// squares' edges fall on sub-samples' centres too.
TEST_F(TerrainTest, BlendedWeightsAreTheCountsOfTheSquareInAnyOrderAndTile)
{
	std::mt19937 random(7);
	std::vector<std::string> rows(20);
	for (std::string& row : rows)
		for (int x = 0; x < 30; ++x)
			row += static_cast<char>('0' + random() % 8);
	craft(rows);
	Node->decideSplits();
	TerrainSurface surface;
	ASSERT_EQ(surface.read(Node->World, false), "");
	const u32 width = 241, height = 161; // 8 pixels a block
	const std::vector<u32> picks = {0, 1, 2, 3, 5, 9, 13, 17, 30, 31, 47, 64, 99, 120, 121, 150, 160};
	std::vector<u32> order = picks; // down, back up, then leaps
	order.insert(order.end(), picks.rbegin(), picks.rend());
	for (u32 r : {64u, 3u, 160u, 0u, 121u, 120u, 150u, 1u})
		order.push_back(r);
	for (u32 blend : {1u, 4u})
	{
		SCOPED_TRACE("blend " + std::to_string(blend));
		// the whole map; a tile of columns 30 to 121, then asked for every column
		const SplatWeights whole(surface, blend), tile(surface, blend,
			axisSample(30, width, surface.blockColumns()), axisSample(121, width, surface.blockColumns()));
		const struct { const SplatWeights& Weights; u32 From, To; } passes[] = {
			{whole, 0, width - 1}, {tile, 30, 121}, {tile, 0, width - 1}};
		for (const auto& pass : passes)
		{
			int wrong = 0;
			for (u32 py : order)
			{
				const AxisSample y = axisSample(py, height, surface.blockRows());
				for (u32 px : {0u, 1u, 2u, 3u, 30u, 31u, 47u, 64u, 99u, 121u, 150u, 200u, 233u, 239u, 240u})
				{
					if (px < pass.From || px > pass.To)
						continue;
					const AxisSample x = axisSample(px, width, surface.blockColumns());
					u64 counts[8], total;
					bruteForceCounts(surface, blend, x, y, counts, total);
					u8 got[8];
					pass.Weights.at(x, y, got);
					const std::string why = sharedBy(counts, total, got);
					if (!why.empty() && wrong++ == 0)
						ADD_FAILURE() << "pixel " << px << ", " << py << ": " << why;
				}
			}
			EXPECT_EQ(wrong, 0) << "pixels " << pass.From << " to " << pass.To
				<< " whose weights are not their square's counts";
		}
	}
}
