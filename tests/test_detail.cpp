// The coarse levels far pieces are drawn from: on the full mesh within
// their error, small beside it, and drawn where a camera sees blocks only a
// few pixels wide.

#include "PiecesFixture.h"

#include <cmath>

using namespace irr;

// Each coarse level of each piece: a grid on the full mesh's corner heights
// (raised, never lowered, along edges shared with another piece), every
// index in range, skirts only under those edges, and an error that bounds
// how far the level's triangles lie off every full corner of the piece; the
// picture holds each block's shade (the null driver's atlas has no pixels,
// so its tiles count as white), block (x, y) at texel (x, y).
TEST_F(Pieces, CoarseLevelsLieOnTheFullMeshAndTheirErrorBoundsIt)
{
	Node->World.Parameters.SeedCount = 300; // hills as well as sea
	regenerate(150, 110, 32);
	ASSERT_EQ(Node->World.Pieces.size(), 20u);
	const auto height = [&](s32 gx, s32 gy) { return std::max(Node->cornerMean(gx, gy, 0), 0.f); };
	f32 largest = 0.f;
	for (u32 p = 0; p < Node->World.Pieces.size(); ++p)
	{
		const MapPiece& piece = Node->World.Pieces[p];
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
				EXPECT_TRUE(at.X <= hiX || (piece.X + piece.Width < Node->World.Parameters.MapWidth && at.X <= hiX + 0.5f)) << at.X;
				EXPECT_TRUE(at.Y >= loY || (piece.Y > 0 && at.Y >= loY - 0.5f)) << at.Y;
				EXPECT_TRUE(at.Y <= hiY || (piece.Y + piece.Height < Node->World.Parameters.MapHeight && at.Y <= hiY + 0.5f)) << at.Y;
				const f32 gx = at.X + 0.5f, gy = at.Y + 0.5f;
				if (gx != std::floor(gx) || gy != std::floor(gy) || at.X < loX || at.X > hiX || at.Y < loY || at.Y > hiY)
					continue; // a skirt's foot
				const f32 full = height(static_cast<s32>(gx), static_cast<s32>(gy));
				if (at.Z < full - 1e-4f || at.Z > full + 1e-4f)
				{
					// raised, only along a shared edge
					EXPECT_GT(at.Z, full);
					EXPECT_TRUE((at.X == loX && piece.X > 0) || (at.X == hiX && piece.X + piece.Width < Node->World.Parameters.MapWidth)
						|| (at.Y == loY && piece.Y > 0) || (at.Y == hiY && piece.Y + piece.Height < Node->World.Parameters.MapHeight))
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

// A piece without blocks of the map, or whose vertices are not there,
// still gets levels and a picture: empty levels, white texels, no read
// past the arrays.
TEST_F(Pieces, APieceWithoutBlocksOrVerticesGetsEmptyLevelsAndAWhitePicture)
{
	regenerate(140, 140, 64);
	ASSERT_EQ(Node->World.Pieces.size(), 9u);
	Node->World.Pieces[1].Vertices.clear();       // none of its blocks' vertices
	Node->World.Pieces[2].Vertices.set_used(10);  // a few
	Node->World.Pieces[4].Width = 0;              // no blocks at all
	Node->World.Pieces[5].Height = 0;
	Node->World.Pieces[7].X = Node->World.Parameters.MapWidth;     // past the grid
	Node->Detail.reset(Driver, Node->World.Pieces.size());
	const video::SColor white(255, 255, 255, 255);
	for (u32 p : { 1u, 2u, 4u, 5u, 7u })
	{
		SCOPED_TRACE("piece " + std::to_string(p));
		const MapPiece& piece = Node->World.Pieces[p];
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

// Every coarse level of every piece, with its picture, takes at most a
// third of the full mesh's memory.
TEST_F(Pieces, CoarseLevelsTakeAtMostAThirdOfTheFullMesh)
{
	for (s32 side : {32, 17, 104})
	{
		SCOPED_TRACE("side " + std::to_string(side));
		regenerate(300, 210, side);
		u64 full = 0;
		for (u32 p = 0; p < Node->World.Pieces.size(); ++p)
		{
			full += Node->World.Pieces[p].Vertices.size() * sizeof(video::S3DVertex) + Node->World.Pieces[p].Indices.size() * 2;
			Node->Detail.of(*Node, p, Driver);
		}
		EXPECT_EQ(Node->Detail.built(), Node->World.Pieces.size());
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
		return std::find(drawn.begin(), drawn.end(), Map->World.Pieces[p].Vertices.const_pointer()) != drawn.end();
	};

	std::vector<const void*> full = drawnFrom(low, ahead);
	EXPECT_EQ(Map->DrawnCoarse, 0u) << "off unless asked for";
	Map->CoarseBelowPixels = 8.f;
	std::vector<const void*> drawn = drawnFrom(low, ahead);
	ASSERT_EQ(drawn.size(), full.size()) << "the same pieces in view";
	EXPECT_GT(Map->DrawnCoarse, 10u);
	EXPECT_LT(Map->DrawnCoarse, Map->DrawnPieces);
	ASSERT_TRUE(drawnInFull(full, 11));
	EXPECT_TRUE(drawnInFull(drawn, 11)) << "the piece just ahead";
	EXPECT_FALSE(drawnInFull(drawn, 99)) << "the far corner's";
	for (u32 p = 0; p < Map->World.Pieces.size(); ++p)
	{
		if (std::find(full.begin(), full.end(), Map->World.Pieces[p].Vertices.const_pointer()) == full.end())
			continue; // not in view
		// in full where its blocks look wider than 8 pixels, or its ground
		// so uneven that even the finest coarse level would lie 2 pixels off
		core::aabbox3d<f32> box = Map->World.Pieces[p].Box;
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
			for (u32 p = 0; p < Map->World.Pieces.size(); ++p)
				own = own || Map->World.Pieces[p].Vertices.const_pointer() == d;
			coarse += !own;
		}
	EXPECT_GT(coarse, 20u) << "the sky's faces draw far pieces coarse too";
	EXPECT_TRUE(std::find(Recorder->Draws[1].begin(), Recorder->Draws[1].end(),
		Map->World.Pieces[0].Vertices.const_pointer()) != Recorder->Draws[1].end()) << "looking down, the piece below in full";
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
	Map->CoarseBelowPixels = 0.f;
	EXPECT_EQ(drawnFrom(low, ahead), full);
	EXPECT_EQ(Map->DrawnCoarse, 0u);
}
