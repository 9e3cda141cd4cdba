// The map mesh: split decisions, corners, shades, tiles and the golden world.

#include "Fingerprint.h"
#include "WorldFixture.h"
#include "world/WorldRandom.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace irr;

namespace
{

// The atlas tile a texture coordinate lies in: 4 columns by 2 rows.
s32 tileAt(const core::vector2df& uv)
{
	return static_cast<s32>(std::floor(uv.X * 4.f)) + 4 * static_cast<s32>(std::floor(uv.Y * 2.f));
}

// Whether a coordinate is the low edge of its tile's rectangle.
bool lowInTile(f32 t, f32 tilesPerUnit)
{
	const f32 within = t * tilesPerUnit - std::floor(t * tilesPerUnit);
	return within < 0.5f;
}

} // end anonymous namespace

class MeshBuilder : public WorldFixture
{
protected:
	//! Block number of each triangle and its vertices, in mesh order.
	struct Triangle { s32 x, y; const video::S3DVertex* v[3]; };

	std::vector<Triangle> triangles()
	{
		std::vector<Triangle> out;
		for (u32 k = 0; k < Node->World.Indices.size() / 3; ++k)
		{
			const s32 block = static_cast<s32>(k / 2);
			Triangle t{ block % Node->World.Parameters.MapWidth, block / Node->World.Parameters.MapWidth, {} };
			for (int c = 0; c < 3; ++c)
				t.v[c] = &Node->World.Vertices[Node->World.Indices[3 * k + c]];
			out.push_back(t);
		}
		return out;
	}

	//! Which blocks were split, as digits of their diagonal.
	std::vector<std::string> diagonals()
	{
		std::vector<std::string> rows;
		for (s32 y = 0; y < Node->World.Parameters.MapHeight; ++y)
		{
			std::string row;
			for (s32 x = 0; x < Node->World.Parameters.MapWidth; ++x)
				row += static_cast<char>('0' + Node->getMapBlock(x, y).diagonal);
			rows.push_back(row);
		}
		return rows;
	}

	//! Types P on the side where side(x, y) holds, Q elsewhere.
	template <class Side>
	void boundary(s32 size, char p, char q, Side side)
	{
		std::vector<std::string> rows(size, std::string(size, q));
		for (s32 y = 0; y < size; ++y)
			for (s32 x = 0; x < size; ++x)
				if (side(x, y))
					rows[y][x] = p;
		craft(rows);
	}

	//! Every vertex carries the corner of its tile that matches its position.
	void expectTilesUpright()
	{
		for (const Triangle& t : triangles())
			for (const video::S3DVertex* v : t.v)
			{
				const bool lowX = v->Pos.X < static_cast<f32>(t.x);
				const bool lowY = v->Pos.Y < static_cast<f32>(t.y);
				ASSERT_EQ(lowInTile(v->TCoords.X, 4.f), lowX) << "block " << t.x << "," << t.y;
				ASSERT_EQ(lowInTile(v->TCoords.Y, 2.f), lowY) << "block " << t.x << "," << t.y;
			}
	}

	//! Each triangle of a block shows one tile, at all three vertices.
	s32 tileOf(const Triangle& t)
	{
		const s32 tile = tileAt(t.v[0]->TCoords);
		EXPECT_EQ(tileAt(t.v[1]->TCoords), tile);
		EXPECT_EQ(tileAt(t.v[2]->TCoords), tile);
		return tile;
	}
};

TEST_F(MeshBuilder, OneTypeEverywhereGivesPlainQuadsOnly)
{
	craft(std::vector<std::string>(7, std::string(9, '2')));
	Node->buildMesh();
	EXPECT_EQ(Node->World.Vertices.size(), 4u * 63);
	EXPECT_EQ(Node->World.Indices.size(), 6u * 63);
	EXPECT_EQ(diagonals(), std::vector<std::string>(7, std::string(9, '0')));
	for (u32 i = 0; i < Node->World.Indices.size(); ++i)
		ASSERT_LT(Node->World.Indices[i], Node->World.Vertices.size());
	expectTilesUpright();
}

// A staircase boundary along x + y = c: the blocks on it split from corner 1
// to corner 2, those on c + 1 match too but fail the guard (left split, lower
// left not). On the grid's edge the mirror breaks the pattern; the far corner
// sees the low side again through the wrap and splits as well.
TEST_F(MeshBuilder, DiagonalBoundaryAlongXPlusYSplitsOneLineWithEachSideItsTile)
{
	const s32 size = 12, c = 11;
	for (const auto& pq : { std::make_pair('2', '5'), std::make_pair('5', '2') })
	{
		SCOPED_TRACE(std::string(1, pq.first) + " below the line");
		boundary(size, pq.first, pq.second, [&](s32 x, s32 y) { return x + y <= c; });
		Node->buildMesh();

		s32 splits = 0;
		for (s32 y = 0; y < size; ++y)
			for (s32 x = 0; x < size; ++x)
			{
				const bool inside = x >= 1 && y >= 1 && x < size - 1 && y < size - 1;
				const bool corner = x == size - 1 && y == size - 1;
				const s32 expected = (x + y == c && inside) || corner ? 1 : 0;
				EXPECT_EQ(Node->getMapBlock(x, y).diagonal, expected) << x << "," << y;
				splits += expected;
			}
		EXPECT_EQ(Node->World.Vertices.size(), static_cast<u32>(4 * size * size + 2 * splits));

		for (const Triangle& t : triangles())
		{
			if (Node->getMapBlock(t.x, t.y).diagonal == 0 || t.x + t.y != c)
				continue;
			// centroid on the low side of the cut: corners 0-1-2
			const f32 sum = (t.v[0]->Pos.X + t.v[1]->Pos.X + t.v[2]->Pos.X
				+ t.v[0]->Pos.Y + t.v[1]->Pos.Y + t.v[2]->Pos.Y) / 3.f;
			const char expected = sum < static_cast<f32>(c) ? pq.first : pq.second;
			EXPECT_EQ(tileOf(t), expected - '0') << t.x << "," << t.y;
		}
		expectTilesUpright();
	}
}

// Along x - y = c the cut runs from corner 0 to corner 3. The blocks on the
// line and those just beside it on the other side both match; the row order
// starts the line first, and from the second row on a split lower-left
// neighbour lets both go on whatever their left neighbour is.
TEST_F(MeshBuilder, DiagonalBoundaryAlongXMinusYSplitsFromCornerZeroToThree)
{
	const s32 size = 12, c = 0;
	boundary(size, '7', '6', [&](s32 x, s32 y) { return x - y >= c; });
	Node->buildMesh();

	for (s32 y = 0; y < size; ++y)
		for (s32 x = 0; x < size; ++x)
		{
			const bool inside = x >= 1 && y >= 1 && x < size - 1 && y < size - 1;
			const bool onLine = x - y == c || (x - y == c - 1 && y >= 2);
			EXPECT_EQ(Node->getMapBlock(x, y).diagonal, inside && onLine ? 2 : 0) << x << "," << y;
		}

	for (const Triangle& t : triangles())
	{
		if (Node->getMapBlock(t.x, t.y).diagonal != 2)
			continue;
		// the half toward +x, -y of the cut shows the 7 side
		const f32 d = (t.v[0]->Pos.X + t.v[1]->Pos.X + t.v[2]->Pos.X) / 3.f
			- (t.v[0]->Pos.Y + t.v[1]->Pos.Y + t.v[2]->Pos.Y) / 3.f;
		EXPECT_EQ(tileOf(t), d > static_cast<f32>(t.x - t.y) ? 7 : 6) << t.x << "," << t.y;
	}
	// the mended split: no tile sheared or mirrored
	expectTilesUpright();
}

TEST_F(MeshBuilder, SplitTrianglesRunCounterClockwiseAndCoverTheirQuad)
{
	boundary(12, '2', '5', [](s32 x, s32 y) { return x + y <= 11; });
	Node->buildMesh();
	boundary(12, '7', '6', [](s32 x, s32 y) { return x - y >= 0; });
	Node->buildMesh();
	for (const Triangle& t : triangles())
	{
		const core::vector3df e1 = t.v[1]->Pos - t.v[0]->Pos, e2 = t.v[2]->Pos - t.v[0]->Pos;
		EXPECT_GT(e1.X * e2.Y - e1.Y * e2.X, 0.f) << t.x << "," << t.y;
		for (const video::S3DVertex* v : t.v)
		{
			EXPECT_EQ(std::fabs(v->Pos.X - static_cast<f32>(t.x)), 0.5f);
			EXPECT_EQ(std::fabs(v->Pos.Y - static_cast<f32>(t.y)), 0.5f);
		}
	}
}

TEST_F(MeshBuilder, CornersAverageTheirFourBlocksInF32AndStayAboveWater)
{
	std::vector<std::string> rows(5, std::string(5, '2'));
	craft(rows, -4.f);
	// corner 3 of block (1, 1) adds (2, 2), (1, 2), (2, 1), (1, 1); corner 0
	// of block (2, 2) adds them the other way round, which loses the 1s
	Node->getMapBlock(2, 2).height = 1e8f;
	Node->getMapBlock(1, 2).height = 1.f;
	Node->getMapBlock(2, 1).height = -1e8f;
	Node->getMapBlock(1, 1).height = 1.f;
	// block (0, 3): its corner 0 reads the mirrored column 1
	Node->getMapBlock(1, 2).height = 1.f;
	Node->getMapBlock(0, 2).height = 2.f;
	Node->getMapBlock(1, 3).height = 3.f;
	Node->getMapBlock(0, 3).height = 6.f;
	Node->buildMesh();

	auto corner = [&](s32 x, s32 y, u32 c) { return Node->World.Vertices[4 * (x + y * 5) + c].Pos; };
	EXPECT_EQ(corner(1, 1, 3).Z, 0.25f);
	EXPECT_EQ(corner(2, 2, 0).Z, 0.f);
	EXPECT_EQ(corner(1, 1, 3).X, 1.5f);
	EXPECT_EQ(corner(1, 1, 3).Y, 1.5f);
	EXPECT_EQ(corner(0, 3, 0), core::vector3df(-0.5f, 2.5f, 3.f));
	// blocks under water all round are flat at 0
	EXPECT_EQ(corner(4, 4, 0).Z, 0.f);
	EXPECT_EQ(corner(4, 4, 3).Z, 0.f);
}

// Shade: trunc(5 h) - worldRand() % 10 + 150 of the block four columns on,
// clamped to 0..255 (wrapping would turn the highest land black); water
// takes it as alpha as well.
TEST_F(MeshBuilder, ShadeComesFromFourColumnsOnClampedAndWaterTakesItAsAlpha)
{
	const f32 nan = std::numeric_limits<f32>::quiet_NaN();
	const struct { f32 height; s32 type; } shading[] = {
		{ 22.f, EMBT_ICE }, { -10.f, EMBT_WATER }, { 1e30f, EMBT_ICE }, { -1e30f, EMBT_WATER },
		{ 1.5f, EMBT_PLAIN }, { -0.3f, EMBT_WATER }, { 21.1f, EMBT_MOUNTAIN }, { nan, EMBT_HILLS }, { 30.f, EMBT_ICE },
	};
	const s32 width = sizeof(shading) / sizeof(shading[0]);
	craft({ std::string(width, '2') });
	for (s32 x = 0; x < width; ++x)
	{
		Node->getMapBlock(x, 0).height = shading[x].height;
		Node->getMapBlock(x, 0).type = shading[x].type;
	}

	worldSrand(12345);
	std::vector<int> variation;
	for (s32 x = 0; x < width; ++x)
		variation.push_back(worldRand() % 10);
	const int next = worldRand();

	worldSrand(12345);
	Node->buildMesh();
	EXPECT_EQ(worldRand(), next) << "one draw per block";

	for (s32 x = 0; x < width; ++x)
	{
		const f32 h = shading[(x + 4) % width].height;
		double s = std::isnan(h) ? 0 : std::trunc(5.0 * h) - variation[x] + 150;
		s = s < 0 ? 0 : s > 255 ? 255 : s;
		const u32 grey = static_cast<u32>(s);
		const u32 alpha = shading[x].type == EMBT_WATER ? grey : 255;
		for (u32 k = 0; k < 4; ++k)
			EXPECT_EQ(Node->World.Vertices[4 * x + k].Color, video::SColor(alpha, grey, grey, grey)) << "block " << x;
	}
	// 30.0 gives 291 to 300: white, where the low 8 bits would be near black
	EXPECT_EQ(Node->World.Vertices[4 * (width - 5)].Color.getRed(), 255u);
}

TEST_F(MeshBuilder, BoxSpansTheGridWhateverTheHeights)
{
	craft({ "2222", "2222" }, 1e6f);
	Node->buildMesh();
	EXPECT_EQ(Node->getBoundingBox().MinEdge, core::vector3df(0.f, 0.f, -10.f));
	EXPECT_EQ(Node->getBoundingBox().MaxEdge, core::vector3df(4.f, 2.f, 100.f));
}

TEST_F(MeshBuilder, TheWholeMapIsOneDrawOfTwoTrianglesPerBlock)
{
	Driver->beginScene(true, true, video::SColor(0));
	Node->render();
	Driver->endScene();
	EXPECT_EQ(Driver->getPrimitiveCountDrawn(), 20000u);
	EXPECT_EQ(Node->World.Indices.size(), 60000u);
	for (u32 i = 0; i < Node->World.Indices.size(); ++i)
		ASSERT_LT(Node->World.Indices[i], Node->World.Vertices.size());
}

// The first world, pinned. Every height, type, diagonal, vertex, colour,
// texture coordinate and index goes into the fingerprint; a change to any
// number of the generator shows here first.
TEST_F(MeshBuilder, FirstWorldIsTheGoldenWorld)
{
	std::uint64_t h = blocksFingerprint(FnvStart, *Node);
	for (u32 i = 0; i < Node->World.Vertices.size(); ++i)
	{
		const video::S3DVertex& v = Node->World.Vertices[i];
		const f32 fields[] = { v.Pos.X, v.Pos.Y, v.Pos.Z, v.Normal.X, v.Normal.Y, v.Normal.Z,
			v.TCoords.X, v.TCoords.Y };
		h = fnv(h, fields, sizeof fields);
		h = fnv(h, &v.Color.color, sizeof v.Color.color);
	}
	h = fnv(h, Node->World.Indices.const_pointer(), Node->World.Indices.size() * sizeof(u16));

	s32 splits[3] = { 0, 0, 0 };
	for (u32 i = 0; i < Node->World.Blocks.size(); ++i)
		++splits[Node->World.Blocks[i].diagonal];
	EXPECT_EQ(Node->World.Vertices.size(), 40000u + 2u * (splits[1] + splits[2]));
	EXPECT_EQ(h, 0xcbb42f6243e9aa2cull) << std::hex << h;
}
