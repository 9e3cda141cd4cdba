// The mesh in pieces: worlds past one draw's 16-bit indices, drawn tile by
// tile and culled against each camera's view; the same world and the same
// triangles as one draw where both are possible; exports of the whole mesh;
// the coarse levels far pieces are drawn from.

#include "ExportReaders.h"
#include "ForwardingDriver.h"
#include "WorldFixture.h"
#include "WorldRandom.h"

#include "CGltfWorldWriter.h"
#include "CStlWorldWriter.h"
#include "WorldMesh.h"
#include "WorldWriters.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace irr;

namespace
{

// The whole mesh as the view numbers it, byte for byte.
struct MeshCopy
{
	std::vector<video::S3DVertex> Vertices;
	std::vector<u32> Indices;
	std::vector<MapBlock> Blocks;
};

MeshCopy copyOf(const CWorldMapSceneNode& node)
{
	MeshCopy copy;
	const MapMeshView mesh(node);
	for (u32 i = 0; i < mesh.vertexCount(); ++i)
		copy.Vertices.push_back(mesh.vertex(i));
	for (u32 m = 0; m < mesh.indexCount(); ++m)
		copy.Indices.push_back(mesh.index(m));
	copy.Blocks.assign(node.Blocks.const_pointer(), node.Blocks.const_pointer() + node.Blocks.size());
	return copy;
}

bool sameBytes(const MeshCopy& a, const MeshCopy& b)
{
	return a.Vertices.size() == b.Vertices.size() && a.Indices == b.Indices
		&& a.Blocks.size() == b.Blocks.size()
		&& std::memcmp(a.Vertices.data(), b.Vertices.data(), a.Vertices.size() * sizeof(video::S3DVertex)) == 0
		&& std::memcmp(a.Blocks.data(), b.Blocks.data(), a.Blocks.size() * sizeof(MapBlock)) == 0;
}

// Whether a world point lies inside every plane of the frustum.
bool inside(const scene::SViewFrustum& frustum, const core::vector3df& p)
{
	for (u32 f = 0; f < scene::SViewFrustum::VF_PLANE_COUNT; ++f)
		if (frustum.planes[f].classifyPointRelation(p) == core::ISREL3D_FRONT)
			return false;
	return true;
}

// Notes every triangle drawn, by the bytes of its three vertices, and the
// frustum of each scene draw, fresh when the camera sets the view.
class TriangleRecorder : public testing_support::ForwardingDriver
{
public:
	using ForwardingDriver::ForwardingDriver;

	void setTransform(video::E_TRANSFORMATION_STATE s, const core::matrix4& m) override
	{
		// the camera's own view, not the identity a scene draw starts from
		if (s == video::ETS_VIEW && Scene && Scene->getActiveCamera()
			&& m == Scene->getActiveCamera()->getViewMatrix() && (Draws.empty() || m != LastView))
		{
			LastView = m;
			Frustums.push_back(*Scene->getActiveCamera()->getViewFrustum());
			Draws.emplace_back();
		}
		ForwardingDriver::setTransform(s, m);
	}

	void drawVertexPrimitiveList(const void* v, u32 vc, const void* i, u32 pc, video::E_VERTEX_TYPE vt,
		scene::E_PRIMITIVE_TYPE pt, video::E_INDEX_TYPE it) override
	{
		if (vt == video::EVT_STANDARD && pt == scene::EPT_TRIANGLES && it == video::EIT_16BIT)
		{
			const video::S3DVertex* vertices = static_cast<const video::S3DVertex*>(v);
			const u16* indices = static_cast<const u16*>(i);
			for (u32 k = 0; k < pc; ++k)
			{
				std::string t;
				for (u32 c = 0; c < 3; ++c)
				{
					EXPECT_LT(indices[3 * k + c], vc);
					t.append(reinterpret_cast<const char*>(&vertices[indices[3 * k + c]]), sizeof(video::S3DVertex));
				}
				Triangles.push_back(t);
			}
			if (!Draws.empty())
				Draws.back().push_back(v);
		}
		ForwardingDriver::drawVertexPrimitiveList(v, vc, i, pc, vt, pt, it);
	}

	void drawMeshBuffer(const scene::IMeshBuffer* mb) override
	{
		if (!Draws.empty())
			Draws.back().push_back(mb);
		ForwardingDriver::drawMeshBuffer(mb);
	}

	scene::ISceneManager* Scene = nullptr;
	core::matrix4 LastView;
	std::vector<std::string> Triangles;
	std::vector<scene::SViewFrustum> Frustums;  //!< one a scene draw
	std::vector<std::vector<const void*>> Draws; //!< the vertex arrays (or mesh buffers) drawn in each
};

} // end anonymous namespace

class Pieces : public WorldFixture
{
protected:
	//! The first world again at width x height, in pieces of side blocks past oneDraw vertices.
	void regenerate(s32 width, s32 height, s32 side = 32, u32 oneDraw = 65536)
	{
		Node->MapWidth = width;
		Node->MapHeight = height;
		Node->PieceSide = side;
		Node->OneDrawVertices = oneDraw;
		j = 0;
		Node->generateMap();
	}
};

// The pieces hold the world at every size and shape: none past 65,536
// vertices, every index inside its piece, and the whole mesh sound as the
// tool reads it. The world itself does not depend on how it is cut.
TEST_F(Pieces, EveryCutHoldsTheWholeWorldWithIndicesInRange)
{
	const struct { s32 Width, Height, Side; u32 OneDraw; u32 Pieces; } Cases[] = {
		{140, 140, 64, 65536, 9}, {140, 140, 104, 65536, 4}, {140, 140, 7, 65536, 400},
		{200, 90, 64, 65536, 8}, {100, 100, 64, 0, 4}, {33, 17, 8, 0, 15}, {9, 200, 5, 0, 80},
	};
	for (const auto& c : Cases)
	{
		SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height) + " side " + std::to_string(c.Side));
		regenerate(c.Width, c.Height, c.Side, c.OneDraw);
		ASSERT_EQ(Node->Pieces.size(), c.Pieces);
		EXPECT_EQ(Node->Vertices.size(), 0u);
		EXPECT_EQ(Node->Indices.size(), 0u);
		u32 blocks = 0;
		for (u32 p = 0; p < Node->Pieces.size(); ++p)
		{
			const MapPiece& piece = Node->Pieces[p];
			EXPECT_LE(piece.Vertices.size(), 65536u);
			EXPECT_LE(piece.Width, c.Side);
			EXPECT_LE(piece.Height, c.Side);
			ASSERT_EQ(piece.Indices.size(), 6u * piece.Width * piece.Height);
			for (u32 m = 0; m < piece.Indices.size(); ++m)
				ASSERT_LT(piece.Indices[m], piece.Vertices.size()) << "piece " << p;
			for (u32 v = 0; v < piece.Vertices.size(); ++v)
				ASSERT_TRUE(piece.Box.isPointInside(piece.Vertices[v].Pos));
			blocks += piece.Width * piece.Height;
		}
		EXPECT_EQ(blocks, static_cast<u32>(c.Width * c.Height));
		EXPECT_TRUE(WorldMesh(*Node, nullptr, 1).valid());
		const MapMeshView mesh(*Node);
		for (u32 m = 0; m < mesh.indexCount(); ++m)
			ASSERT_LT(mesh.index(m), mesh.vertexCount());
	}

	// 140 x 140 whatever the cut: the same blocks, vertices, numbering and shades
	regenerate(140, 140);
	const MeshCopy tiles32 = copyOf(*Node);
	EXPECT_GT(tiles32.Vertices.size(), 65536u);
	for (s32 side : {104, 64, 7, 1})
	{
		regenerate(140, 140, side);
		EXPECT_TRUE(sameBytes(copyOf(*Node), tiles32)) << "side " << side;
	}
}

// Where one draw can hold the mesh, the pieces hold the same one: the
// blocks, every vertex and every index as the tool numbers them.
TEST_F(Pieces, ForcedOnTheFirstWorldTheyReadAsItsOneDraw)
{
	ASSERT_TRUE(Node->Pieces.empty());
	const MeshCopy one = copyOf(*Node);
	ASSERT_EQ(one.Indices.size(), 60000u);
	regenerate(100, 100);
	const s32 after = worldRand(); // the rows of pieces, built on several cores, leave the generator where one array does
	for (s32 side : {64, 16, 3})
	{
		regenerate(100, 100, side, 0);
		ASSERT_FALSE(Node->Pieces.empty());
		EXPECT_TRUE(sameBytes(copyOf(*Node), one)) << "side " << side;
		EXPECT_EQ(worldRand(), after) << "side " << side;
	}
	// and back: the one draw again, today's arrays
	regenerate(100, 100);
	EXPECT_TRUE(Node->Pieces.empty());
	EXPECT_EQ(Node->Vertices.size(), one.Vertices.size());
}

// The same pieces on one, two and three cores as on all the process has:
// every row of tiles built, the same bytes, the generator left alike. One
// core takes the rows of tiles one chunk at a time, as several do.
TEST_F(Pieces, OnOneTwoAndThreeCoresTheyHoldTheSameMesh)
{
	const struct { s32 Width, Height, Side; } cases[] = { { 140, 140, 32 }, { 200, 90, 64 }, { 90, 210, 104 } };
	for (const auto& c : cases)
	{
		Node->Threads = 0;
		regenerate(c.Width, c.Height, c.Side);
		const MeshCopy all = copyOf(*Node);
		const s32 after = worldRand();
		ASSERT_GT(Node->Pieces.size(), 1u);
		for (u32 threads : { 1u, 2u, 3u })
		{
			SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height) + " on " + std::to_string(threads));
			Node->Threads = threads;
			regenerate(c.Width, c.Height, c.Side);
			for (u32 p = 0; p < Node->Pieces.size(); ++p)
				ASSERT_EQ(Node->Pieces[p].Indices.size(), 6u * Node->Pieces[p].Width * Node->Pieces[p].Height) << p;
			EXPECT_TRUE(WorldMesh(*Node, nullptr, 1).valid());
			EXPECT_TRUE(sameBytes(copyOf(*Node), all));
			EXPECT_EQ(worldRand(), after);
		}
	}
}

// An index that wrapped around 16 bits lands on some earlier block's vertex,
// still inside the array: the check must see that it is not its own block's.
TEST_F(Pieces, ValidityChecksEachBlockNamesItsOwnVertices)
{
	EXPECT_TRUE(WorldMesh(*Node, nullptr, 1).valid());
	const u16 kept = Node->Indices[6 * 5000];
	Node->Indices[6 * 5000] = Node->Indices[6 * 10]; // in range, another block's
	EXPECT_FALSE(WorldMesh(*Node, nullptr, 1).valid());
	Node->Indices[6 * 5000] = kept;
	Node->Vertices[4 * 20].Pos.X += 2.f; // off its block's corners, on the grid's
	EXPECT_FALSE(WorldMesh(*Node, nullptr, 1).valid());

	regenerate(140, 140);
	ASSERT_TRUE(WorldMesh(*Node, nullptr, 1).valid());
	MapPiece& piece = Node->Pieces[4];
	piece.Indices[6 * 70] = piece.Indices[6 * 3];
	EXPECT_FALSE(WorldMesh(*Node, nullptr, 1).valid());
}

// The drawing on the null driver, through a driver that notes each triangle.
class PiecesDrawn : public WorldFixture
{
protected:
	void SetUp() override
	{
		WorldFixture::SetUp();
		Recorder = new TriangleRecorder(Driver);
		Scene = scene::createSceneManager(Recorder, Device->getFileSystem(), 0, 0);
		ASSERT_NE(Scene, nullptr);
		Recorder->Scene = Scene;
	}

	void TearDown() override
	{
		if (Map)
			Map->drop();
		if (Scene)
			Scene->drop();
		if (Recorder)
			Recorder->drop();
		WorldFixture::TearDown();
	}

	//! The map on the recorder, the first world in pieces of side blocks past oneDraw vertices.
	void build(s32 side, u32 oneDraw, bool asTheViewerPlacesIt)
	{
		j = 0;
		Map = new CWorldMapSceneNode(Scene);
		if (oneDraw != Map->OneDrawVertices || side != Map->PieceSide)
		{
			Map->PieceSide = side;
			Map->OneDrawVertices = oneDraw;
			j = 0;
			Map->generateMap();
		}
		if (asTheViewerPlacesIt)
		{
			Map->setScale(core::vector3df(10.f, 10.f, 10.f));
			Map->setRotation(core::vector3df(-90.f, 0.f, 0.f));
			Map->updateAbsolutePosition();
		}
		Recorder->Triangles.clear();
		Recorder->Frustums.clear();
		Recorder->Draws.clear();
	}

	//! The map drawn once through a camera at from looking at to.
	void drawFrom(const core::vector3df& from, const core::vector3df& to)
	{
		scene::ICameraSceneNode* camera = Scene->addCameraSceneNode(0, from, to);
		Scene->setActiveCamera(camera);
		camera->updateAbsolutePosition();
		camera->render(); // the view and its frustum
		Map->render();
	}

	//! Pieces left out of a scene draw with that frustum that have a vertex inside it.
	u32 culledButSeen(const scene::SViewFrustum& frustum, const std::vector<const void*>& drawn) const
	{
		u32 wrong = 0;
		for (u32 p = 0; p < Map->Pieces.size(); ++p)
		{
			const MapPiece& piece = Map->Pieces[p];
			if (std::find(drawn.begin(), drawn.end(), piece.Vertices.const_pointer()) != drawn.end())
				continue;
			for (u32 v = 0; v < piece.Vertices.size(); ++v)
			{
				core::vector3df world = piece.Vertices[v].Pos;
				Map->getAbsoluteTransformation().transformVect(world);
				if (inside(frustum, world))
				{
					++wrong;
					break;
				}
			}
		}
		return wrong;
	}

	TriangleRecorder* Recorder = nullptr;
	scene::ISceneManager* Scene = nullptr;
	CWorldMapSceneNode* Map = nullptr;
};

// Seen whole, the pieces draw the triangles of the one draw, each once.
TEST_F(PiecesDrawn, SeenWholeThePiecesDrawTheTrianglesOfTheOneDraw)
{
	const core::vector3df above(50.f, 50.f, -400.f), centre(50.f, 50.f, 0.f);
	build(64, 65536, false);
	drawFrom(above, centre);
	ASSERT_EQ(Map->DrawnPieces, 1u);
	std::vector<std::string> one = Recorder->Triangles;
	ASSERT_EQ(one.size(), 20000u);

	for (s32 side : {64, 10})
	{
		Map->drop();
		build(side, 0, false);
		drawFrom(above, centre);
		EXPECT_EQ(Map->DrawnPieces, Map->Pieces.size()) << "side " << side;
		std::vector<std::string> pieces = Recorder->Triangles;
		std::sort(one.begin(), one.end());
		std::sort(pieces.begin(), pieces.end());
		EXPECT_TRUE(pieces == one) << "side " << side << ": " << pieces.size() << " triangles";
	}
}

// Looking at a corner of the map, most pieces are left out, and none that a
// vertex of it lies in view of: the user's view and each of the six faces
// of a sky capture, placed as the viewer places the map.
TEST_F(PiecesDrawn, PiecesOutOfViewAreLeftOutOfEachDraw)
{
	build(10, 0, true); // 100 pieces of 10 x 10 blocks
	ASSERT_EQ(Map->Pieces.size(), 100u);

	// above the middle, looking along the ground toward the far corner
	drawFrom(core::vector3df(500.f, 100.f, -500.f), core::vector3df(1000.f, 100.f, -1000.f));
	ASSERT_EQ(Recorder->Frustums.size(), 1u);
	EXPECT_GT(Map->DrawnPieces, 0u);
	EXPECT_LT(Map->DrawnPieces, 50u);
	EXPECT_EQ(Recorder->Draws[0].size(), Map->DrawnPieces);
	EXPECT_EQ(culledButSeen(Recorder->Frustums[0], Recorder->Draws[0]), 0u);

	// the sky over block (5, 5): nothing above it, a few pieces below, and
	// along the ground only the pieces each way
	Recorder->Frustums.clear();
	Recorder->Draws.clear();
	Map->renderToSkybox(core::vector3df(50.f, 300.f, -50.f));
	ASSERT_EQ(Recorder->Frustums.size(), 6u);
	u32 total = 0;
	for (u32 face = 0; face < 6; ++face)
	{
		SCOPED_TRACE("face " + std::to_string(face));
		EXPECT_LT(Recorder->Draws[face].size(), 100u);
		EXPECT_EQ(culledButSeen(Recorder->Frustums[face], Recorder->Draws[face]), 0u);
		total += static_cast<u32>(Recorder->Draws[face].size());
	}
	EXPECT_EQ(Recorder->Draws[0].size(), 0u) << "looking up sees no ground";
	EXPECT_GT(Recorder->Draws[1].size(), 0u) << "looking down sees the ground under it";
	EXPECT_LT(total, 300u);
}

// Each coarse level of each piece: a grid on the full mesh's corner heights
// (raised, never lowered, along edges shared with another piece), every
// index in range, skirts only under those edges, and an error that bounds
// how far the level's triangles lie off every full corner of the piece; the
// picture holds each block's shade (the null driver's atlas has no pixels,
// so its tiles count as white), block (x, y) at texel (x, y).
TEST_F(Pieces, CoarseLevelsLieOnTheFullMeshAndTheirErrorBoundsIt)
{
	Node->SeedCount = 300; // hills as well as sea
	regenerate(150, 110, 32);
	ASSERT_EQ(Node->Pieces.size(), 20u);
	const auto height = [&](s32 gx, s32 gy) { return std::max(Node->cornerMean(gx, gy, 0), 0.f); };
	f32 largest = 0.f;
	for (u32 p = 0; p < Node->Pieces.size(); ++p)
	{
		const MapPiece& piece = Node->Pieces[p];
		SCOPED_TRACE("piece " + std::to_string(p));
		const MapPieceDetail& detail = Node->Detail.of(*Node, p, Driver);
		for (u32 level = 1; level <= MapDetailLevels; ++level)
		{
			SCOPED_TRACE("level " + std::to_string(level));
			const scene::IMeshBuffer* b = detail.Levels[level - 1];
			ASSERT_NE(b, nullptr);
			const video::S3DVertex* v = static_cast<const video::S3DVertex*>(b->getVertices());
			for (u32 m = 0; m < b->getIndexCount(); ++m)
				ASSERT_LT(b->getIndices()[m], b->getVertexCount());
			const f32 loX = piece.X - 0.5f, hiX = piece.X + piece.Width - 0.5f;
			const f32 loY = piece.Y - 0.5f, hiY = piece.Y + piece.Height - 0.5f;
			for (u32 k = 0; k < b->getVertexCount(); ++k)
			{
				const core::vector3df& at = v[k].Pos;
				// beyond the piece only under an edge it shares, and only a little
				EXPECT_TRUE(at.X >= loX || (piece.X > 0 && at.X >= loX - 0.5f)) << at.X;
				EXPECT_TRUE(at.X <= hiX || (piece.X + piece.Width < Node->MapWidth && at.X <= hiX + 0.5f)) << at.X;
				EXPECT_TRUE(at.Y >= loY || (piece.Y > 0 && at.Y >= loY - 0.5f)) << at.Y;
				EXPECT_TRUE(at.Y <= hiY || (piece.Y + piece.Height < Node->MapHeight && at.Y <= hiY + 0.5f)) << at.Y;
				const f32 gx = at.X + 0.5f, gy = at.Y + 0.5f;
				if (gx != std::floor(gx) || gy != std::floor(gy) || at.X < loX || at.X > hiX || at.Y < loY || at.Y > hiY)
					continue; // a skirt's foot
				const f32 full = height(static_cast<s32>(gx), static_cast<s32>(gy));
				if (at.Z < full - 1e-4f || at.Z > full + 1e-4f)
				{
					// raised, only along a shared edge
					EXPECT_GT(at.Z, full);
					EXPECT_TRUE((at.X == loX && piece.X > 0) || (at.X == hiX && piece.X + piece.Width < Node->MapWidth)
						|| (at.Y == loY && piece.Y > 0) || (at.Y == hiY && piece.Y + piece.Height < Node->MapHeight))
						<< at.X << ", " << at.Y;
				}
			}

			// every full corner against the level's upward triangles above it
			f32 worst = 0.f;
			for (s32 gy = piece.Y; gy <= piece.Y + piece.Height; ++gy)
				for (s32 gx = piece.X; gx <= piece.X + piece.Width; ++gx)
				{
					const f32 x = gx - 0.5f, y = gy - 0.5f;
					bool found = false;
					for (u32 t = 0; t + 2 < b->getIndexCount() && !found; t += 3)
					{
						const core::vector3df& a = v[b->getIndices()[t]].Pos;
						const core::vector3df& c1 = v[b->getIndices()[t + 1]].Pos;
						const core::vector3df& c2 = v[b->getIndices()[t + 2]].Pos;
						const f32 det = (c1.X - a.X) * (c2.Y - a.Y) - (c2.X - a.X) * (c1.Y - a.Y);
						if (!(det > 1e-6f))
							continue; // a skirt, or seen from below
						const f32 s1 = ((x - a.X) * (c2.Y - a.Y) - (c2.X - a.X) * (y - a.Y)) / det;
						const f32 s2 = ((c1.X - a.X) * (y - a.Y) - (x - a.X) * (c1.Y - a.Y)) / det;
						if (s1 < -1e-5f || s2 < -1e-5f || s1 + s2 > 1.f + 1e-5f)
							continue;
						found = true;
						const f32 z = a.Z + s1 * (c1.Z - a.Z) + s2 * (c2.Z - a.Z);
						worst = std::max(worst, std::fabs(z - height(gx, gy)));
					}
					ASSERT_TRUE(found) << "no triangle over corner " << gx << ", " << gy;
				}
			EXPECT_LE(worst, detail.Error[level - 1] + 1e-4f);
			EXPECT_GE(worst, detail.Error[level - 1] - 1e-4f);
			largest = std::max(largest, worst);
		}

		ASSERT_NE(detail.Picture, nullptr);
		ASSERT_EQ(detail.Picture->getDimension(), core::dimension2d<u32>(piece.Width, piece.Height));
		u32 n = 0;
		for (s32 y = 0; y < piece.Height; ++y)
			for (s32 x = 0; x < piece.Width; ++x)
			{
				const video::SColor shade = piece.Vertices[n].Color;
				const video::SColor texel = detail.Picture->getPixel(x, y);
				ASSERT_EQ(texel.color, video::SColor(255, shade.getRed(), shade.getGreen(), shade.getBlue()).color)
					<< "block " << piece.X + x << ", " << piece.Y + y;
				n += Node->getMapBlock(piece.X + x, piece.Y + y).diagonal ? 6 : 4;
			}
	}
	EXPECT_GT(largest, 0.1f) << "a world this flat tests no error";
}

// Every coarse level of every piece, with its picture, takes at most a
// third of the full mesh's memory.
// A piece without blocks of the map, or whose vertices are not there,
// still gets levels and a picture: empty levels, white texels, no read
// past the arrays.
TEST_F(Pieces, APieceWithoutBlocksOrVerticesGetsEmptyLevelsAndAWhitePicture)
{
	regenerate(140, 140, 64);
	ASSERT_EQ(Node->Pieces.size(), 9u);
	Node->Pieces[1].Vertices.clear();       // none of its blocks' vertices
	Node->Pieces[2].Vertices.set_used(10);  // a few
	Node->Pieces[4].Width = 0;              // no blocks at all
	Node->Pieces[5].Height = 0;
	Node->Pieces[7].X = Node->MapWidth;     // past the grid
	Node->Detail.reset(Driver, Node->Pieces.size());
	const video::SColor white(255, 255, 255, 255);
	for (u32 p : { 1u, 2u, 4u, 5u, 7u })
	{
		SCOPED_TRACE("piece " + std::to_string(p));
		const MapPiece& piece = Node->Pieces[p];
		const MapPieceDetail& detail = Node->Detail.of(*Node, p, Driver);
		ASSERT_NE(detail.Picture, nullptr);
		const core::dimension2d<u32> size = detail.Picture->getDimension();
		const bool blocks = p < 4;
		EXPECT_EQ(size, blocks ? core::dimension2d<u32>(piece.Width, piece.Height) : core::dimension2d<u32>(1, 1));
		for (u32 level = 1; level <= MapDetailLevels; ++level)
		{
			ASSERT_NE(detail.Levels[level - 1], nullptr);
			if (!blocks)
			{
				EXPECT_EQ(detail.Levels[level - 1]->getVertexCount(), 0u);
				EXPECT_EQ(detail.Levels[level - 1]->getIndexCount(), 0u);
				EXPECT_EQ(detail.Error[level - 1], 0.f);
			}
		}
		if (p == 1)
		{
			for (u32 y = 0; y < size.Height; ++y)
				for (u32 x = 0; x < size.Width; ++x)
					ASSERT_EQ(detail.Picture->getPixel(x, y), white) << x << ", " << y;
		}
		if (p == 2)
		{
			EXPECT_NE(detail.Picture->getPixel(0, 0), white); // its first block's shade
			EXPECT_EQ(detail.Picture->getPixel(size.Width - 1, size.Height - 1), white);
		}
	}
}

TEST_F(Pieces, CoarseLevelsTakeAtMostAThirdOfTheFullMesh)
{
	for (s32 side : {32, 17, 104})
	{
		SCOPED_TRACE("side " + std::to_string(side));
		regenerate(300, 210, side);
		u64 full = 0;
		for (u32 p = 0; p < Node->Pieces.size(); ++p)
		{
			full += Node->Pieces[p].Vertices.size() * sizeof(video::S3DVertex) + Node->Pieces[p].Indices.size() * 2;
			Node->Detail.of(*Node, p, Driver);
		}
		EXPECT_EQ(Node->Detail.built(), Node->Pieces.size());
		std::printf("side %d: coarse levels %llu bytes, the full mesh %llu\n", side,
			static_cast<unsigned long long>(Node->Detail.bytes()), static_cast<unsigned long long>(full));
		EXPECT_LE(Node->Detail.bytes() * 3, full);
	}
	regenerate(100, 100); // one draw again: nothing coarse is kept
	EXPECT_EQ(Node->Detail.built(), 0u);
	EXPECT_EQ(Node->Detail.bytes(), 0u);
}

// With coarse levels on, the viewer's camera low over the first world
// forced into pieces: the piece under it in full, the far ones coarse, each
// draw either a piece's own arrays or one of its levels; the sky's faces
// alike. The mesh itself, as exports read it, is untouched. Off, every
// piece is drawn in full as before. A camera anywhere, even at NaN or
// infinitely far, draws without fault; from far off all it sees is coarse.
TEST_F(PiecesDrawn, FarPiecesAreDrawnCoarseAndNearOnesInFull)
{
	build(10, 0, true); // 100 pieces of 10 x 10 blocks, 100 world units each
	const MeshCopy before = copyOf(*Map);
	const core::vector3df low(55.f, 60.f, -55.f), ahead(1000.f, 0.f, -1000.f);
	const auto drawnFrom = [&](const core::vector3df& from, const core::vector3df& to) {
		Recorder->Draws.clear();
		Recorder->Frustums.clear();
		drawFrom(from, to);
		return Recorder->Draws.empty() ? std::vector<const void*>() : Recorder->Draws.back();
	};
	const auto drawnInFull = [&](const std::vector<const void*>& drawn, u32 p) {
		return std::find(drawn.begin(), drawn.end(), Map->Pieces[p].Vertices.const_pointer()) != drawn.end();
	};

	std::vector<const void*> full = drawnFrom(low, ahead);
	EXPECT_EQ(Map->DrawnCoarse, 0u) << "off unless asked for";
	Map->DetailPixels = 8.f;
	std::vector<const void*> drawn = drawnFrom(low, ahead);
	ASSERT_EQ(drawn.size(), full.size()) << "the same pieces in view";
	EXPECT_GT(Map->DrawnCoarse, 10u);
	EXPECT_LT(Map->DrawnCoarse, Map->DrawnPieces);
	ASSERT_TRUE(drawnInFull(full, 11));
	EXPECT_TRUE(drawnInFull(drawn, 11)) << "the piece just ahead";
	EXPECT_FALSE(drawnInFull(drawn, 99)) << "the far corner's";
	for (u32 p = 0; p < Map->Pieces.size(); ++p)
	{
		if (std::find(full.begin(), full.end(), Map->Pieces[p].Vertices.const_pointer()) == full.end())
			continue; // not in view
		// in full where its blocks look wider than 8 pixels, or its ground
		// so uneven that even the finest coarse level would lie 2 pixels off
		core::aabbox3d<f32> box = Map->Pieces[p].Box;
		Map->getAbsoluteTransformation().transformBoxEx(box);
		const core::vector3df nearest(core::clamp(low.X, box.MinEdge.X, box.MaxEdge.X),
			core::clamp(low.Y, box.MinEdge.Y, box.MaxEdge.Y), core::clamp(low.Z, box.MinEdge.Z, box.MaxEdge.Z));
		const f32 focal = Scene->getActiveCamera()->getProjectionMatrix()[5] * 0.5f
			* Recorder->getCurrentRenderTargetSize().Height;
		const f32 unit = focal * 10.f / low.getDistanceFrom(nearest); // pixels a grid unit spans
		const bool near = unit > 8.f || Map->Detail.of(*Map, p, Recorder).Error[0] * unit > MapDetailErrorPixels;
		EXPECT_EQ(drawnInFull(drawn, p), near) << "piece " << p << ": blocks " << unit << " pixels wide";
	}

	Recorder->Draws.clear();
	Recorder->Frustums.clear();
	Map->renderToSkybox(core::vector3df(55.f, 30.f, -55.f));
	ASSERT_EQ(Recorder->Draws.size(), 6u);
	u32 coarse = 0;
	for (u32 face = 1; face < 6; ++face)
		for (const void* d : Recorder->Draws[face])
		{
			bool own = false;
			for (u32 p = 0; p < Map->Pieces.size(); ++p)
				own = own || Map->Pieces[p].Vertices.const_pointer() == d;
			coarse += !own;
		}
	EXPECT_GT(coarse, 20u) << "the sky's faces draw far pieces coarse too";
	EXPECT_TRUE(std::find(Recorder->Draws[1].begin(), Recorder->Draws[1].end(),
		Map->Pieces[0].Vertices.const_pointer()) != Recorder->Draws[1].end()) << "looking down, the piece below in full";
	EXPECT_TRUE(sameBytes(copyOf(*Map), before));

	const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
	const struct { core::vector3df From, To; bool AllCoarse; } Anywhere[] = {
		{ core::vector3df(nan, nan, nan), core::vector3df(0.f, 0.f, 0.f), false },
		{ core::vector3df(inf, 100.f, -inf), core::vector3df(0.f, 0.f, 0.f), false },
		{ core::vector3df(-3e7f, 5e6f, 3e7f), core::vector3df(500.f, 0.f, -500.f), true },
		{ core::vector3df(1e30f, 1e30f, -1e30f), core::vector3df(500.f, 0.f, -500.f), true },
	};
	for (const auto& c : Anywhere)
	{
		drawnFrom(c.From, c.To);
		if (c.AllCoarse)
		{
			EXPECT_EQ(Map->DrawnCoarse, Map->DrawnPieces) << c.From.X;
		}
		Map->renderToSkybox(c.From);
	}
	Map->DetailPixels = 0.f;
	EXPECT_EQ(drawnFrom(low, ahead), full);
	EXPECT_EQ(Map->DrawnCoarse, 0u);
}

// The exports of a 140 x 140 world (past 65,536 vertices) hold the whole
// mesh as the view numbers it, read back by the test readers.
class PiecesExported : public Pieces
{
protected:
	void SetUp() override
	{
		Pieces::SetUp();
		Atlas = Driver->createImageFromFile(SELVARINTH_MEDIA_DIR "/background.png");
		ASSERT_NE(Atlas, nullptr);
	}

	void TearDown() override
	{
		if (Atlas)
			Atlas->drop();
		Pieces::TearDown();
	}

	FileSet exportTo(const std::string& path)
	{
		FileSet set;
		std::unique_ptr<IWorldWriter> writer = createWorldWriter(path, false);
		const WorldMesh mesh(*Node, Atlas, 1);
		EXPECT_EQ(writer->sizeRefusal(mesh), "");
		std::vector<ExportFile> files;
		EXPECT_EQ(writer->writeWorld(mesh, path, files), "") << path;
		for (const ExportFile& f : files)
			set[f.Path] = f.Bytes;
		return set;
	}

	video::IImage* Atlas = nullptr;
};

TEST_F(PiecesExported, EveryFormatHoldsTheWholeMeshPast16BitIndices)
{
	regenerate(140, 140);
	ASSERT_FALSE(Node->Pieces.empty());
	const MeshCopy mesh = copyOf(*Node);
	const WorldMesh world(*Node, Atlas, 1);
	ASSERT_TRUE(world.valid());

	for (const char* path : {"w.glb", "w.gltf", "w.obj", "w.ply"})
	{
		SCOPED_TRACE(path);
		const FileSet files = exportTo(path);
		const std::string ext = extensionOf(path);
		const ReadMesh m = ext == ".obj" ? readObj(files.at(path), files)
			: ext == ".ply" ? readPly(files.at(path)) : readGltf(files.at(path), files);
		ASSERT_EQ(m.Error, "");
		ASSERT_EQ(m.Positions.size(), mesh.Vertices.size());
		ASSERT_EQ(m.Indices.size(), mesh.Indices.size());
		u32 wrong = 0;
		for (u32 i = 0; i < mesh.Vertices.size(); ++i)
			wrong += m.Positions[i] != world.position(i);
		for (u32 k = 0; k < mesh.Indices.size(); k += 3) // the winding reversed
			wrong += m.Indices[k] != mesh.Indices[k] || m.Indices[k + 1] != mesh.Indices[k + 2]
				|| m.Indices[k + 2] != mesh.Indices[k + 1];
		EXPECT_EQ(wrong, 0u);
		if (ext == ".glb")
		{
			const nlohmann::json gltf = nlohmann::json::parse(gltfJson(files.at(path)));
			const nlohmann::json& primitive = gltf["meshes"][0]["primitives"][0];
			EXPECT_EQ(gltf["accessors"][primitive["indices"].get<int>()]["componentType"], 5125);
		}
	}

	std::string error;
	const std::vector<StlTriangle> stl = readStl(exportTo("w.stl").at("w.stl"), error);
	EXPECT_EQ(error, "");
	EXPECT_EQ(stl.size(), 2u * 140 * 140);
}

// A format whose 32-bit sizes cannot hold the mesh is refused up front,
// with what it would take; the largest grid's usual worlds still fit.
TEST(PiecesRefused, FormatsRefuseWhatTheir32BitSizesCannotHold)
{
	const std::uint64_t blocks = 4096ull * 4096;
	const struct { std::uint64_t Vertices, Triangles; bool Fits; } Glb[] = {
		{4 * blocks, 2 * blocks, true},                    // no splits: 3.35 GB
		{4 * blocks + blocks / 5, 2 * blocks, true},       // a split in every fifth block
		{6 * blocks, 2 * blocks, false},                   // every block split: 4.83 GB
		{60000, 20000, true},
	};
	for (const auto& c : Glb)
	{
		const std::uint64_t chunk = CGltfWorldWriter::binaryChunkBytes(c.Vertices, c.Triangles, 40000);
		const std::string refusal = CGltfWorldWriter::glbRefusal(chunk);
		EXPECT_EQ(refusal.empty(), c.Fits) << c.Vertices << " vertices: " << refusal;
		if (!c.Fits)
		{
			EXPECT_NE(refusal.find(std::to_string(28 + chunk)), std::string::npos) << refusal;
		}
	}
	EXPECT_EQ(CGltfWorldWriter::binaryChunkBytes(65535, 1, 1), 44u * 65535 + 8 + 4);
	EXPECT_EQ(CGltfWorldWriter::binaryChunkBytes(65536, 1, 1), 44u * 65536 + 12 + 4);

	EXPECT_EQ(CStlWorldWriter::stlRefusal(CStlWorldWriter::fileTriangles(2 * blocks, 4096, 4096, true)), "");
	EXPECT_EQ(CStlWorldWriter::fileTriangles(20000, 100, 100, true), 20000u + 1200u);
	const std::string stl = CStlWorldWriter::stlRefusal(0x100000000ull);
	EXPECT_NE(stl.find("would have 4294967296"), std::string::npos) << stl;
	EXPECT_NE(stl.find(std::to_string(84 + 50 * 0x100000000ull) + " bytes"), std::string::npos) << stl;
}
