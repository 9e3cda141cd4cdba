// The mesh in pieces: worlds past one draw's 16-bit indices, drawn tile by
// tile and culled against each camera's view; the same world and the same
// triangles as one draw where both are possible; exports of the whole mesh.
// Their coarse levels are tested in test_detail.cpp.

#include "PiecesFixture.h"
#include "ExportReaders.h"
#include "world/WorldRandom.h"

#include "export/CGltfWorldWriter.h"
#include "export/CStlWorldWriter.h"
#include "export/WorldMesh.h"
#include "export/WorldWriters.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace irr;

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
		ASSERT_EQ(Node->World.Pieces.size(), c.Pieces);
		EXPECT_EQ(Node->World.Vertices.size(), 0u);
		EXPECT_EQ(Node->World.Indices.size(), 0u);
		u32 blocks = 0;
		for (u32 p = 0; p < Node->World.Pieces.size(); ++p)
		{
			const MapPiece& piece = Node->World.Pieces[p];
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
		EXPECT_TRUE(WorldMesh(Node->World, nullptr, 1).valid());
		const MapMeshView mesh(Node->World);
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
	ASSERT_TRUE(Node->World.Pieces.empty());
	const MeshCopy one = copyOf(*Node);
	ASSERT_EQ(one.Indices.size(), 60000u);
	regenerate(100, 100);
	const s32 after = worldRand(); // the rows of pieces, built on several cores, leave the generator where one array does
	for (s32 side : {64, 16, 3})
	{
		regenerate(100, 100, side, 0);
		ASSERT_FALSE(Node->World.Pieces.empty());
		EXPECT_TRUE(sameBytes(copyOf(*Node), one)) << "side " << side;
		EXPECT_EQ(worldRand(), after) << "side " << side;
	}
	// and back: the one draw again, today's arrays
	regenerate(100, 100);
	EXPECT_TRUE(Node->World.Pieces.empty());
	EXPECT_EQ(Node->World.Vertices.size(), one.Vertices.size());
}

// The same pieces on one, two and three cores as on all the process has:
// every row of tiles built, the same bytes, the generator left alike. One
// core takes the rows of tiles one chunk at a time, as several do.
TEST_F(Pieces, OnOneTwoAndThreeCoresTheyHoldTheSameMesh)
{
	const struct { s32 Width, Height, Side; } cases[] = { { 140, 140, 32 }, { 200, 90, 64 }, { 90, 210, 104 } };
	for (const auto& c : cases)
	{
		Node->World.Parameters.Threads = 0;
		regenerate(c.Width, c.Height, c.Side);
		const MeshCopy all = copyOf(*Node);
		const s32 after = worldRand();
		ASSERT_GT(Node->World.Pieces.size(), 1u);
		for (u32 threads : { 1u, 2u, 3u })
		{
			SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height) + " on " + std::to_string(threads));
			Node->World.Parameters.Threads = threads;
			regenerate(c.Width, c.Height, c.Side);
			for (u32 p = 0; p < Node->World.Pieces.size(); ++p)
				ASSERT_EQ(Node->World.Pieces[p].Indices.size(), 6u * Node->World.Pieces[p].Width * Node->World.Pieces[p].Height) << p;
			EXPECT_TRUE(WorldMesh(Node->World, nullptr, 1).valid());
			EXPECT_TRUE(sameBytes(copyOf(*Node), all));
			EXPECT_EQ(worldRand(), after);
		}
	}
}

// An index that wrapped around 16 bits lands on some earlier block's vertex,
// still inside the array: the check must see that it is not its own block's.
TEST_F(Pieces, ValidityChecksEachBlockNamesItsOwnVertices)
{
	EXPECT_TRUE(WorldMesh(Node->World, nullptr, 1).valid());
	const u16 kept = Node->World.Indices[6 * 5000];
	Node->World.Indices[6 * 5000] = Node->World.Indices[6 * 10]; // in range, another block's
	EXPECT_FALSE(WorldMesh(Node->World, nullptr, 1).valid());
	Node->World.Indices[6 * 5000] = kept;
	Node->World.Vertices[4 * 20].Pos.X += 2.f; // off its block's corners, on the grid's
	EXPECT_FALSE(WorldMesh(Node->World, nullptr, 1).valid());

	regenerate(140, 140);
	ASSERT_TRUE(WorldMesh(Node->World, nullptr, 1).valid());
	MapPiece& piece = Node->World.Pieces[4];
	piece.Indices[6 * 70] = piece.Indices[6 * 3];
	EXPECT_FALSE(WorldMesh(Node->World, nullptr, 1).valid());
}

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
		EXPECT_EQ(Map->DrawnPieces, Map->World.Pieces.size()) << "side " << side;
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
	ASSERT_EQ(Map->World.Pieces.size(), 100u);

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
		const WorldMesh mesh(Node->World, Atlas, 1);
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
	ASSERT_FALSE(Node->World.Pieces.empty());
	const MeshCopy mesh = copyOf(*Node);
	const WorldMesh world(Node->World, Atlas, 1);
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
