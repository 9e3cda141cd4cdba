// The export formats read back with small readers of their own and compared
// with the node's mesh: the frame, the winding, the texture and the shades;
// the closed STL solid; the heightmap's corners.

#include "ExportReaders.h"
#include "WorldFixture.h"

#include "export/CObjWorldWriter.h"
#include "platform/Platform.h"
#include "export/WorldMesh.h"
#include "export/WorldWriters.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

using namespace irr;

namespace
{

// A shade stored as linear light, back to the byte the viewer multiplies by.
u32 srgbByte(float linear)
{
	const double s = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
	return static_cast<u32>(std::floor(s * 255.0 + 0.5));
}

// Twice the signed area of a triangle seen from above in a Y-up frame (+: counter-clockwise).
f32 upwardY(const core::vector3df& a, const core::vector3df& b, const core::vector3df& c)
{
	return (b - a).crossProduct(c - a).Y;
}

} // end anonymous namespace

class Export : public WorldFixture
{
protected:
	void SetUp() override
	{
		WorldFixture::SetUp();
		Atlas = Driver->createImageFromFile(SELVARINTH_MEDIA_DIR "/background.png");
		ASSERT_NE(Atlas, nullptr);
	}

	void TearDown() override
	{
		if (Atlas)
			Atlas->drop();
		WorldFixture::TearDown();
	}

	//! The files one export writes, by path.
	FileSet exportTo(const std::string& path, bool solid = false, long world = 1)
	{
		FileSet set;
		std::unique_ptr<IWorldWriter> writer = createWorldWriter(path, solid);
		EXPECT_TRUE(writer) << path;
		if (!writer)
			return set;
		std::vector<ExportFile> files;
		EXPECT_EQ(writer->writeWorld(WorldMesh(Node->World, Atlas, world), path, files), "") << path;
		for (const ExportFile& f : files)
			set[f.Path] = f.Bytes;
		return set;
	}

	//! The mesh point (x, y, z) where the files put it: (10x, 10z, 10y).
	static core::vector3df yUp(const core::vector3df& p)
	{
		return core::vector3df(10.f * p.X, 10.f * p.Z, 10.f * p.Y);
	}

	//! Every corner of the mesh with its height as each block that shares it has it.
	std::multimap<std::pair<s32, s32>, f32> cornerHeights() const
	{
		std::multimap<std::pair<s32, s32>, f32> heights;
		for (u32 i = 0; i < Node->World.Vertices.size(); ++i)
		{
			const core::vector3df& p = Node->World.Vertices[i].Pos;
			heights.insert({{static_cast<s32>(std::lround(p.X + 0.5f)),
				static_cast<s32>(std::lround(p.Y + 0.5f))}, p.Z});
		}
		return heights;
	}

	video::IImage* Atlas = nullptr;
};

TEST_F(Export, VertexFormatsHoldTheNodesMeshTurnedYUpWithTopFacesCounterClockwise)
{
	// per format: its texture coordinates' v runs down (glTF) or up (OBJ, PLY);
	// its shades are linear light (glTF), fractions (OBJ) or bytes (PLY)
	enum EShade { LINEAR, FRACTION, BYTE };
	const struct { const char* Path; bool VDown; EShade Shade; } Formats[] = {
		{"w.glb", true, LINEAR}, {"w.gltf", true, LINEAR}, {"w.obj", false, FRACTION},
		{"w.ply", false, BYTE}};

	for (const auto& format : Formats)
	{
		SCOPED_TRACE(format.Path);
		const FileSet files = exportTo(format.Path);
		const std::string ext = extensionOf(format.Path);
		const ReadMesh m = ext == ".obj" ? readObj(files.at(format.Path), files)
			: ext == ".ply" ? readPly(files.at(format.Path)) : readGltf(files.at(format.Path), files);
		ASSERT_EQ(m.Error, "");

		const u32 n = Node->World.Vertices.size();
		ASSERT_EQ(m.Positions.size(), n);
		ASSERT_EQ(m.Normals.size(), n);
		ASSERT_EQ(m.TexCoords.size(), n);
		ASSERT_EQ(m.Colours.size(), n);
		ASSERT_EQ(m.Indices.size(), Node->World.Indices.size());
		int wrong = 0;
		for (u32 i = 0; i < n && wrong < 5; ++i)
		{
			const video::S3DVertex& v = Node->World.Vertices[i];
			const core::vector2df t(v.TCoords.X, format.VDown ? v.TCoords.Y : 1.f - v.TCoords.Y);
			u32 rgb[3];
			for (int c = 0; c < 3; ++c)
				rgb[c] = format.Shade == LINEAR ? srgbByte(m.Colours[i][c])
					: format.Shade == FRACTION ? static_cast<u32>(std::lround(m.Colours[i][c] * 255.f))
					: static_cast<u32>(m.Colours[i][c]);
			const bool same = m.Positions[i] == yUp(v.Pos)
				&& m.Normals[i] == core::vector3df(0.f, 1.f, 0.f) && m.TexCoords[i] == t
				&& rgb[0] == v.Color.getRed() && rgb[1] == v.Color.getGreen()
				&& rgb[2] == v.Color.getBlue();
			wrong += !same;
			EXPECT_TRUE(same) << "vertex " << i;
		}
		for (u32 k = 0; k < Node->World.Indices.size() / 3 && wrong < 5; ++k)
		{
			// the same triangle, its winding reversed
			const u16* mine = &Node->World.Indices[3 * k];
			const u32* file = &m.Indices[3 * k];
			const bool same = file[0] == mine[0] && file[1] == mine[2] && file[2] == mine[1];
			const bool up = upwardY(m.Positions[file[0]], m.Positions[file[1]], m.Positions[file[2]]) > 0.f;
			wrong += !same || !up;
			EXPECT_TRUE(same) << "triangle " << k;
			EXPECT_TRUE(up) << "triangle " << k << " faces down";
		}

		if (ext != ".ply")
		{
			// the atlas beside the file or in it, every texel as loaded
			const std::string texture = ext == ".glb" ? "" : "w-atlas.png";
			EXPECT_EQ(m.TextureName, texture);
			if (!texture.empty())
			{
				const ReadPng png = readPng(files.at(texture));
				ASSERT_TRUE(png.Ok);
				const core::dimension2d<u32> size = Atlas->getDimension();
				ASSERT_EQ(png.Width, size.Width);
				ASSERT_EQ(png.Height, size.Height);
				ASSERT_EQ(png.ColourType, 2); // RGB, no alpha: drawn opaque
				const video::SColor c = Atlas->getPixel(size.Width - 1, 0);
				const size_t at = 3 * (size.Width - 1);
				EXPECT_EQ(png.Samples[at], c.getRed());
				EXPECT_EQ(png.Samples[at + 1], c.getGreen());
				EXPECT_EQ(png.Samples[at + 2], c.getBlue());
			}
		}
	}
}

TEST_F(Export, GltfIsOneUnlitOpaqueClampedMaterialAndANodeNamedAfterTheWorld)
{
	for (const char* path : {"w.glb", "w.gltf"})
	{
		SCOPED_TRACE(path);
		const FileSet files = exportTo(path, false, 3);
		const nlohmann::json gltf = nlohmann::json::parse(gltfJson(files.at(path)));
		EXPECT_EQ(gltf["asset"]["version"], "2.0");
		EXPECT_EQ(gltf["extensionsUsed"], nlohmann::json::array({"KHR_materials_unlit"}));
		EXPECT_FALSE(gltf.contains("extensionsRequired")) << "renderers without unlit must still draw it";
		ASSERT_EQ(gltf["materials"].size(), 1u);
		const nlohmann::json& material = gltf["materials"][0];
		EXPECT_TRUE(material["extensions"].contains("KHR_materials_unlit"));
		EXPECT_EQ(material.value("alphaMode", "OPAQUE"), "OPAQUE");
		EXPECT_FALSE(material.value("doubleSided", false)) << "the viewer culls back faces";
		const nlohmann::json& sampler = gltf["samplers"][gltf["textures"][0]["sampler"].get<int>()];
		EXPECT_EQ(sampler["magFilter"], 9729);
		EXPECT_EQ(sampler["minFilter"], 9729);
		EXPECT_EQ(sampler["wrapS"], 33071);
		EXPECT_EQ(sampler["wrapT"], 33071);
		EXPECT_EQ(readGltf(files.at(path), files).Name, "Selvarinth world 3");

		const nlohmann::json& image = gltf["images"][0];
		if (std::string(path) == "w.glb")
		{
			EXPECT_EQ(files.size(), 1u);
			EXPECT_EQ(image["mimeType"], "image/png");
			EXPECT_FALSE(gltf["buffers"][0].contains("uri")) << "a .glb holds its own buffer";
		}
		else
		{
			EXPECT_EQ(files.size(), 3u);
			EXPECT_EQ(gltf["buffers"][0]["uri"], "w.bin");
			EXPECT_EQ(image["uri"], "w-atlas.png");
		}
	}
}

TEST_F(Export, CompanionsLieBesideTheFileUnderRelativeNames)
{
	// path, the companions' paths, and how the model names them
	const struct { const char* Path; std::vector<std::string> Files; const char* Inside; } Cases[] = {
		{"out/w.gltf", {"out/w-atlas.png", "out/w.bin", "out/w.gltf"}, "w.bin"},
		{"my world.gltf", {"my world-atlas.png", "my world.bin", "my world.gltf"}, "my%20world.bin"},
		{"a.b/W.GLTF", {"a.b/W-atlas.png", "a.b/W.GLTF", "a.b/W.bin"}, "W.bin"},
		{"out/w.obj", {"out/w-atlas.png", "out/w.mtl", "out/w.obj"}, "mtllib w.mtl"},
	};
	for (const auto& c : Cases)
	{
		SCOPED_TRACE(c.Path);
		const FileSet files = exportTo(c.Path);
		std::vector<std::string> names;
		for (const auto& f : files)
			names.push_back(f.first);
		EXPECT_EQ(names, c.Files);
		EXPECT_NE(files.at(c.Path).find(c.Inside), std::string::npos);
	}
	// the reader finds a .gltf's buffer by its URI, decoded
	FileSet byName;
	for (const auto& f : exportTo("my world.gltf"))
		byName[fileNameOf(f.first)] = f.second;
	EXPECT_EQ(readGltf(byName.at("my world.gltf"), byName).Error, "");
}

TEST_F(Export, FormatsByExtension)
{
	const struct { const char* Path; bool Known; bool Atlas; } Cases[] = {
		{"w.glb", true, true}, {"w.GLB", true, true}, {"w.gltf", true, true}, {"w.obj", true, true},
		{"w.ply", true, false}, {"w.stl", true, false}, {"dir.stl/w", false, false},
		{".stl", false, false}, {"w.png", false, false}, {"w.", false, false}, {"w", false, false},
	};
	for (const auto& c : Cases)
	{
		std::unique_ptr<IWorldWriter> writer = createWorldWriter(c.Path, false);
		EXPECT_EQ(static_cast<bool>(writer), c.Known) << c.Path;
		if (writer)
		{
			EXPECT_EQ(writer->usesAtlas(), c.Atlas) << c.Path;
		}
	}
	// without an atlas the textured formats refuse, the others do not need one
	for (const char* path : {"w.glb", "w.gltf", "w.obj", "w.ply", "w.stl"})
	{
		std::vector<ExportFile> files;
		const std::string reason = createWorldWriter(path, false)->writeWorld(WorldMesh(Node->World, nullptr, 1), path, files);
		EXPECT_EQ(reason, createWorldWriter(path, false)->usesAtlas()
			? "no atlas was read for a format that carries it" : "") << path;
	}
}

TEST_F(Export, NamesThatCannotStandInTheFormatsTextAreRefused)
{
	// where '\\' ends a folder (Windows), the name after it is a plain one
	const bool backslashSeparates = std::strchr(platform::PathSeparators, '\\') != nullptr;
	// path, and whether its set's names may stand in the format's own text
	const struct { const char* Path; bool Safe; } Cases[] = {
		{"w.obj", true}, {"my world.obj", true}, {"trailing .obj", true}, {"two  spaces.obj", true},
		{"caf\xc3\xa9.obj", true}, {"semi;colon.obj", true}, {"folder\nwith a newline/w.obj", true},
		{"inj\nv 1e30 0 0\nx.obj", false}, {"cr\r.obj", false}, {"tab\t.obj", false},
		{"esc\x1b[2J.obj", false}, {"del\x7f.obj", false}, {"latin\xe9.obj", false},
		{"c1\xc2\x85.obj", false}, {" leading.obj", false}, {"-dash.obj", false},
		{"hash#tag.obj", false}, {"back\\slash.obj", backslashSeparates},
		// glTF names its companions by percent-encoded URIs, which hold any byte
		{"inj\n\"uri\" #1.gltf", true}, {"-dash\\b.gltf", true},
	};
	for (const auto& c : Cases)
	{
		SCOPED_TRACE(c.Path);
		std::unique_ptr<IWorldWriter> writer = createWorldWriter(c.Path, false);
		ASSERT_TRUE(writer);
		EXPECT_EQ(writer->nameRefusal(c.Path).empty(), c.Safe) << writer->nameRefusal(c.Path);
		std::vector<ExportFile> files;
		EXPECT_EQ(writer->writeWorld(WorldMesh(Node->World, Atlas, 1), c.Path, files), writer->nameRefusal(c.Path));
		EXPECT_EQ(files.empty(), !c.Safe);
	}
	// the reason names the file and says what is wrong with it
	EXPECT_EQ(CObjWorldWriter().nameRefusal("out/a#b.obj"),
		"'a#b.mtl' cannot be named in an OBJ file: readers take '#' for the start of a comment");
}

TEST_F(Export, StlSurfaceIsTheMeshTurnedZUpByARotation)
{
	const FileSet files = exportTo("w.stl");
	std::string error;
	const std::vector<StlTriangle> stl = readStl(files.at("w.stl"), error);
	ASSERT_EQ(error, "");
	ASSERT_EQ(stl.size(), Node->World.Indices.size() / 3);
	const WorldMesh::CornerGrid grid = WorldMesh(Node->World, nullptr, 1).corners();
	const auto heights = cornerHeights();
	int wrong = 0;
	for (u32 k = 0; k < stl.size() && wrong < 5; ++k)
	{
		const u32 order[3] = {Node->World.Indices[3 * k], Node->World.Indices[3 * k + 2], Node->World.Indices[3 * k + 1]};
		bool same = true;
		for (int c = 0; c < 3; ++c)
		{
			// (X, Y, Z) of the Y-up frame at (X, -Z, Y): mesh (x, y, z) at (10x, -10y, 10z),
			// z the corner's one height, which is one of the blocks' copies of it
			const core::vector3df& p = Node->World.Vertices[order[c]].Pos;
			const s32 column = static_cast<s32>(std::lround(p.X + 0.5f));
			const s32 row = static_cast<s32>(std::lround(p.Y + 0.5f));
			const f32 z = grid.Heights[column + row * grid.Columns];
			bool copy = false;
			const auto copies = heights.equal_range({column, row});
			for (auto h = copies.first; h != copies.second; ++h)
				copy = copy || h->second == z;
			same = same && copy && stl[k].Corners[c] == core::vector3df(10.f * p.X, -10.f * p.Y, 10.f * z);
		}
		const core::vector3df n = (stl[k].Corners[1] - stl[k].Corners[0]).crossProduct(
			stl[k].Corners[2] - stl[k].Corners[0]);
		const bool up = n.Z > 0.f && stl[k].Normal.Z > 0.f
			&& stl[k].Normal.equals(core::vector3df(n).normalize(), 1e-6f);
		wrong += !same || !up;
		EXPECT_TRUE(same) << "triangle " << k;
		EXPECT_TRUE(up) << "triangle " << k << " faces down or has a wrong normal";
	}
}

TEST_F(Export, StlSurfaceWeldsIntoOnePieceOpenOnlyAtTheGridsEdge)
{
	// as readers that join exactly equal points see it: each grid corner one
	// point, each inner edge shared by two triangles, the border's alone, and
	// every triangle reached from every other across shared edges
	const FileSet files = exportTo("w.stl");
	std::string error;
	const std::vector<StlTriangle> stl = readStl(files.at("w.stl"), error);
	ASSERT_EQ(error, "");
	std::map<std::tuple<f32, f32, f32>, u32> points;
	std::map<std::pair<u32, u32>, std::vector<u32>> edges; // the triangles along each
	for (u32 k = 0; k < stl.size(); ++k)
	{
		u32 id[3];
		for (int c = 0; c < 3; ++c)
		{
			const core::vector3df& p = stl[k].Corners[c];
			id[c] = points.insert({std::make_tuple(p.X, p.Y, p.Z), static_cast<u32>(points.size())})
				.first->second;
		}
		for (int c = 0; c < 3; ++c)
			edges[{std::min(id[c], id[(c + 1) % 3]), std::max(id[c], id[(c + 1) % 3])}].push_back(k);
	}
	std::vector<u32> piece(stl.size()); // union-find over the triangles
	for (u32 k = 0; k < piece.size(); ++k)
		piece[k] = k;
	const auto root = [&](u32 k) {
		while (piece[k] != k)
			k = piece[k] = piece[piece[k]];
		return k;
	};
	int open = 0, crowded = 0, pieces = 0;
	for (const auto& e : edges)
	{
		open += e.second.size() == 1;
		crowded += e.second.size() > 2;
		for (u32 t : e.second)
			piece[root(t)] = root(e.second[0]);
	}
	for (u32 k = 0; k < piece.size(); ++k)
		pieces += root(k) == k;
	const u32 w = Node->World.Parameters.MapWidth, h = Node->World.Parameters.MapHeight;
	EXPECT_EQ(points.size(), (w + 1) * (h + 1));
	EXPECT_EQ(open, static_cast<int>(2 * (w + h)));
	EXPECT_EQ(crowded, 0);
	EXPECT_EQ(pieces, 1);
}

class ExportSolid : public Export
{
protected:
	//! Checks that the solid is closed, every edge between two faces that run
	//! it in opposite directions, and returns its volume.
	double checkClosed(const std::vector<StlTriangle>& stl)
	{
		typedef std::tuple<f32, f32, f32> Point;
		std::map<std::pair<Point, Point>, int> directed;
		double volume = 0.0;
		for (const StlTriangle& t : stl)
		{
			for (int c = 0; c < 3; ++c)
			{
				const core::vector3df& a = t.Corners[c];
				const core::vector3df& b = t.Corners[(c + 1) % 3];
				++directed[{Point(a.X, a.Y, a.Z), Point(b.X, b.Y, b.Z)}];
			}
			const core::vector3d<f64> a(t.Corners[0].X, t.Corners[0].Y, t.Corners[0].Z);
			const core::vector3d<f64> b(t.Corners[1].X, t.Corners[1].Y, t.Corners[1].Z);
			const core::vector3d<f64> c(t.Corners[2].X, t.Corners[2].Y, t.Corners[2].Z);
			volume += a.dotProduct(b.crossProduct(c)) / 6.0;
		}
		int open = 0;
		for (const auto& e : directed)
		{
			const auto back = directed.find({e.first.second, e.first.first});
			const bool shared = e.second == 1 && back != directed.end() && back->second == 1;
			open += !shared;
			if (open <= 5)
			{
				EXPECT_TRUE(shared) << "an edge run " << e.second << " times one way and "
					<< (back == directed.end() ? 0 : back->second) << " times back";
			}
		}
		EXPECT_EQ(open, 0);
		return volume;
	}

	//! The volume between the surface, its corners closed up, and the base.
	double prismVolume(const WorldMesh::CornerGrid& grid, f32 base) const
	{
		double volume = 0.0;
		for (u32 k = 0; k < Node->World.Indices.size() / 3; ++k)
		{
			double z = 0.0;
			for (int c = 0; c < 3; ++c)
			{
				const core::vector3df& p = Node->World.Vertices[Node->World.Indices[3 * k + c]].Pos;
				z += 10.0 * grid.Heights[static_cast<u32>(p.X + 0.5f) + static_cast<u32>(p.Y + 0.5f) * grid.Columns];
			}
			volume += 50.0 * (z / 3.0 - 10.0 * base); // each triangle covers half a block, 10 x 10 units
		}
		return volume;
	}
};

TEST_F(ExportSolid, IsClosedOutwardAndRestsOnAFlatBaseABlockBelowTheLowestCorner)
{
	const FileSet files = exportTo("w.stl", true);
	std::string error;
	const std::vector<StlTriangle> stl = readStl(files.at("w.stl"), error);
	ASSERT_EQ(error, "");
	const u32 w = Node->World.Parameters.MapWidth, h = Node->World.Parameters.MapHeight;
	EXPECT_EQ(stl.size(), 2 * w * h + 3 * 2 * (w + h)); // the surface, walls and a fan of base

	const WorldMesh::CornerGrid grid = WorldMesh(Node->World, nullptr, 1).corners();
	const double volume = checkClosed(stl);
	EXPECT_GT(volume, 0.0) << "faces point inwards";
	EXPECT_NEAR(volume, prismVolume(grid, grid.Lowest - 1.f), 1e-6 * volume);

	// the top keeps the mesh's heights, each corner closed to one of its copies
	const auto heights = cornerHeights();
	f32 lowest = 1e9f;
	int off = 0;
	for (const StlTriangle& t : stl)
		for (const core::vector3df& p : t.Corners)
		{
			lowest = std::fmin(lowest, p.Z);
			const auto copies = heights.equal_range({static_cast<s32>(std::lround(p.X / 10.f + 0.5f)),
				static_cast<s32>(std::lround(-p.Y / 10.f + 0.5f))});
			bool found = p.Z == 10.f * (grid.Lowest - 1.f);
			for (auto c = copies.first; c != copies.second; ++c)
				found = found || p.Z == 10.f * c->second;
			off += !found;
		}
	EXPECT_EQ(off, 0) << "corners at heights the mesh does not have";
	EXPECT_EQ(lowest, 10.f * (grid.Lowest - 1.f));
}

TEST_F(ExportSolid, FlatWorldIsASlabOfOneBlock)
{
	craft(std::vector<std::string>(6, "0000000"), -1.f); // all water: every corner at 0
	Node->buildMesh();
	const FileSet files = exportTo("flat.stl", true);
	std::string error;
	const std::vector<StlTriangle> stl = readStl(files.at("flat.stl"), error);
	ASSERT_EQ(error, "");
	// 70 x 60 units, 10 deep
	EXPECT_NEAR(checkClosed(stl), 70.0 * 60.0 * 10.0, 1e-6);
}

TEST_F(Export, MeshWithAnIndexPastItsVerticesIsRefused)
{
	EXPECT_TRUE(WorldMesh(Node->World, nullptr, 1).valid());
	Node->World.Indices[7] = static_cast<u16>(Node->World.Vertices.size());
	EXPECT_FALSE(WorldMesh(Node->World, nullptr, 1).valid());
}

TEST_F(Export, GltfTakes32BitIndicesWhenTheLastVertexIs65535)
{
	// 128 x 128 blocks of one type: 65536 vertices, the last one numbered 65535
	craft(std::vector<std::string>(128, std::string(128, '2')));
	Node->buildMesh();
	ASSERT_EQ(Node->World.Vertices.size(), 65536u);
	const FileSet files = exportTo("big.glb");
	const nlohmann::json gltf = nlohmann::json::parse(gltfJson(files.at("big.glb")));
	const nlohmann::json& primitive = gltf["meshes"][0]["primitives"][0];
	EXPECT_EQ(gltf["accessors"][primitive["indices"].get<int>()]["componentType"], 5125);
	const ReadMesh m = readGltf(files.at("big.glb"), files);
	ASSERT_EQ(m.Error, "");
	ASSERT_EQ(m.Indices.size(), Node->World.Indices.size());
	const u32 last = Node->World.Indices.size() - 3;
	EXPECT_EQ(m.Indices[last + 1], Node->World.Indices[last + 2]);
	EXPECT_EQ(*std::max_element(m.Indices.begin(), m.Indices.end()), 65535u);
}

// What each format's row says of it (one file or a set, textured, --solid)
// is what its writer does.
TEST_F(Export, EachFormatsRowSaysWhatItsWriterDoes)
{
	for (const ExportFormat& format : exportFormats())
	{
		const std::string path = std::string("out/w") + format.Extension;
		SCOPED_TRACE(path);
		std::string upper = path;
		for (char& c : upper)
			c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
		EXPECT_EQ(findExportFormat(path), &format);
		EXPECT_EQ(findExportFormat(upper), &format) << "the extension in any case";
		EXPECT_EQ(createWorldWriter(path, false)->usesAtlas(), format.Textured);

		const FileSet files = exportTo(path);
		EXPECT_EQ(files.count(path), 1u);
		EXPECT_EQ(files.size() == 1, format.SingleFile) << files.size() << " files";
		EXPECT_TRUE(format.SingleFile || !format.ToStdout) << "a set cannot go to one stream";
		const FileSet solid = exportTo(path, true);
		EXPECT_EQ(solid != files, format.Solid) << "--solid changes its files, or not";
	}
	EXPECT_EQ(findExportFormat("w.png"), nullptr);
	EXPECT_EQ(findExportFormat(".glb"), nullptr) << "a name, not an extension";
}
