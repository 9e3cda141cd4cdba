// A world's mesh: how each block is cut, where its corners lie, which
// tiles it shows, and its vertices in one array or in pieces.

#include "world/WorldMap.h"
#include "world/BlockTypes.h"
#include "world/ParallelChunks.h"
#include "world/WorldRandom.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace irr;

namespace
{

// The atlas tile rectangle of a block type: 4 columns by 2 rows, inset a
// little so that bilinear filtering does not bleed in the neighbouring tile.
struct Tile
{
	f32 uLo, uHi, vLo, vHi;
};

Tile tileOf(s32 type)
{
	const f64 column = type % AtlasColumns;
	const f64 row = type / AtlasColumns;
	Tile t;
	t.uLo = static_cast<f32>(0.25 * column + 0.0004);
	t.uHi = static_cast<f32>(0.25 * column + 0.25 - 0.0004);
	t.vLo = static_cast<f32>(0.5 * row + 0.001);
	t.vHi = static_cast<f32>(0.5 * row + 0.5 - 0.001);
	return t;
}

// Corner c of a block lies half a block along x by CornerX[c] and along y
// by CornerY[c]: 0 low x low y, 1 high x low y, 2 low x high y, 3 high x high y.
const s32 CornerX[4] = { -1, 1, -1, 1 };
const s32 CornerY[4] = { -1, -1, 1, 1 };

// The two corners on a split quad's cut, by diagonal; a split repeats them
// as vertices 4 and 5, which carry the other tile.
const u32 CutCorners[3][2] = { { 0, 0 }, { 1, 2 }, { 0, 3 } };

// How a block is cut: 1 from corner 1 to 2, 2 from corner 0 to 3, where
// the blocks around it meet along that diagonal, three of one type on each
// side, and the guard below allows it; 0 for a plain quad.

// The guard, on the diagonals a of the left and b of the lower-left
// neighbour: (a == b), taken as 0 or 1, must differ from b. So a block
// beside a split may split only where its lower-left neighbour is split,
// and not where both are split 1. Both are decided before this block,
// except across the mirrored first column and row, where neither pattern
// can match anyway.
bool splitAllowed(s32 a, s32 b)
{
	return static_cast<s32>(a == b) != b;
}

// The patterns, of the types around the block; its own takes no part.
// at(dx, dy) gives the block dx columns and dy rows away.
template <typename At>
s32 splitPattern(const At& at)
{
	const auto type = [&](s32 dx, s32 dy) { return at(dx, dy).type; };
	const s32 left = type(-1, 0), right = type(1, 0), below = type(0, -1), above = type(0, 1);
	const s32 lowerLeft = type(-1, -1), upperRight = type(1, 1);
	const s32 upperLeft = type(-1, 1), lowerRight = type(1, -1);

	// the two patterns exclude each other
	if (upperLeft != lowerRight && right == lowerRight && right == below
		&& left == upperLeft && left == above)
		return 2;
	if (lowerLeft != upperRight && left == lowerLeft && left == below
		&& right == upperRight && right == above)
		return 1;
	return 0;
}

// The pattern at block (x, y), its neighbours reached through the lookup.
s32 splitPatternOf(WorldMap& map, s32 x, s32 y)
{
	return splitPattern([&](s32 dx, s32 dy) -> const MapBlock& { return map.getMapBlock(x + dx, y + dy); });
}

// The mean height of the four blocks at corner c of a block, at(dx, dy)
// giving the block dx columns and dy rows away. Each partial sum is rounded
// to f32, in the order that fixes the last bit: neighbours' copies of a
// corner may differ in it.
template <typename At>
f32 cornerMeanOf(const At& at, u32 corner)
{
	const s32 dx = corner & 1 ? 1 : -1;
	const s32 dy = corner & 2 ? 1 : -1;
	f32 z = at(dx, dy).height;
	z = z + at(0, dy).height;
	z = z + at(dx, 0).height;
	z = z + at(0, 0).height;
	return z * 0.25f;
}

// The block types of tiles A and B of a block. A plain quad shows its own
// type only; on a split, A is the type of the side the cut keeps with the
// block's left (split 1) or right (split 2) neighbour, B the other one.
template <typename At>
void tileTypesAt(const At& at, s32 diagonal, s32 types[2])
{
	const s32 own = at(0, 0).type;
	types[0] = types[1] = own;
	if (!diagonal)
		return;
	const s32 left = at(-1, 0).type;
	const s32 right = at(1, 0).type;
	const s32 keeps = diagonal == 1 ? left : right;
	const s32 other = diagonal == 1 ? right : left;
	types[0] = keeps;
	types[1] = own == keeps ? other : own;
}

// Tiles A and B of a block, as tileTypesAt picks them.
template <typename At>
void tilesAt(const At& at, s32 diagonal, Tile tiles[2])
{
	s32 types[2];
	tileTypesAt(at, diagonal, types);
	tiles[0] = tileOf(types[0]);
	tiles[1] = tileOf(types[1]);
}

// What each vertex of a quad carries, by diagonal: tile A (0) or B (1), and
// the corner of that tile. Vertices 4 and 5 of a split repeat corners 1 and 2
// (split 1) or 0 and 3 (split 2) with the other tile. Every vertex carries
// the tile corner that matches its position, so no tile is sheared or mirrored.
struct QuadCorner
{
	u8 tile;
	bool uHi, vHi;
};

const QuadCorner QuadCorners[3][6] = {
	{ { 0, false, false }, { 0, true, false }, { 0, false, true }, { 0, true, true } },
	{ { 0, false, false }, { 0, true, false }, { 0, false, true }, { 1, true, true },
	  { 1, true, false }, { 1, false, true } },
	{ { 0, false, false }, { 0, true, false }, { 1, false, true }, { 0, true, true },
	  { 1, false, false }, { 1, true, true } },
};

// The two counter-clockwise triangles of a quad, by diagonal: plain and
// split 1 cut from corner 1 to corner 2, split 2 from corner 0 to corner 3.
const u16 QuadTriangles[3][6] = {
	{ 0, 1, 2, 1, 3, 2 },
	{ 0, 1, 2, 4, 3, 5 },
	{ 0, 1, 3, 4, 5, 2 },
};

// Grey shade of a block: 5 x the height it is shaded by, truncated, less the
// random variation, plus 150. Clamped to 0..255: keeping only the low 8 bits
// would turn the highest land black. Water takes the shade as alpha too.
video::SColor shadeOf(f32 height, s32 variation, bool water)
{
	f64 s = std::trunc(5.0 * static_cast<f64>(height)) - variation + 150.0;
	if (!(s > 0.0)) // also NaN
		s = 0.0;
	if (s > 255.0)
		s = 255.0;
	const u32 grey = static_cast<u32>(s);
	return video::SColor(water ? grey : 255, grey, grey, grey);
}

// A corner's height as the mesh lays it: nothing lies below the water line.
f32 laidHeight(f32 mean)
{
	return mean < 0.f ? 0.f : mean;
}

// The vertices of a block at (x, y), at(dx, dy) giving its neighbours, at
// v, and its indices, from vertex n, at i, shaded by shade.
template <typename At>
void writeQuad(const At& at, s32 x, s32 y, video::SColor shade, video::S3DVertex* v, u16* i, u32 n)
{
	const core::vector3df up(0.f, 0.f, 1.f);
	const s32 diagonal = at(0, 0).diagonal;
	const u32 count = diagonal ? 6 : 4;

	for (u32 c = 0; c < 4; ++c)
	{
		v[c].Pos.set(static_cast<f32>(x) + 0.5f * CornerX[c], static_cast<f32>(y) + 0.5f * CornerY[c],
			laidHeight(cornerMeanOf(at, c)));
	}
	if (diagonal)
	{
		v[4].Pos = v[CutCorners[diagonal][0]].Pos;
		v[5].Pos = v[CutCorners[diagonal][1]].Pos;
	}

	Tile tiles[2];
	tilesAt(at, diagonal, tiles);
	for (u32 k = 0; k < count; ++k)
	{
		const QuadCorner& c = QuadCorners[diagonal][k];
		const Tile& t = tiles[c.tile];
		v[k].Normal = up;
		v[k].Color = shade;
		v[k].TCoords.set(c.uHi ? t.uHi : t.uLo, c.vHi ? t.vHi : t.vLo);
	}
	for (u32 k = 0; k < 6; ++k)
		i[k] = static_cast<u16>(n + QuadTriangles[diagonal][k]);
}

} // end anonymous namespace

f32 WorldMap::cornerMean(s32 x, s32 y, u32 corner) const
{
	return cornerMeanOf([&](s32 dx, s32 dy) -> const MapBlock& { return getMapBlock(x + dx, y + dy); }, corner);
}

f32 WorldMap::drawnCornerHeight(s32 x, s32 y, u32 corner) const
{
	return laidHeight(cornerMean(x, y, corner));
}

void WorldMap::tileTypes(s32 x, s32 y, s32 types[2]) const
{
	tileTypesAt([&](s32 dx, s32 dy) -> const MapBlock& { return getMapBlock(x + dx, y + dy); },
		getMapBlock(x, y).diagonal, types);
}

// The guard reads the diagonals just decided to the left and lower left,
// the patterns read types alone. So the patterns are matched on every core
// first; the guard then runs in scan order where one matched, which is
// seldom; then every block takes its diagonal. Away from the grid's edges
// every neighbour is at a fixed offset in Blocks, read directly; at the
// edges through the lookup. The same rule either way.
u32 WorldMap::decideSplits()
{
	const s32 w = Parameters.MapWidth, h = Parameters.MapHeight;
	const u32 count = Blocks.size();
	if (w <= 0 || h <= 0 || static_cast<s64>(w) * h != count)
		return 0; // not a grid the lookup could read either
	MapBlock* const blocks = Blocks.pointer();
	const u32 rows = static_cast<u32>(h), rowChunk = rowsPerChunk(w);

	std::vector<u8> cut(count);
	forEachChunk(rows, rowChunk, Parameters.Threads, [&](u32 first, u32 end) {
		for (s32 y = static_cast<s32>(first); y < static_cast<s32>(end); ++y)
		{
			const bool innerRow = y > 0 && y + 1 < h;
			u8* const cuts = &cut[static_cast<size_t>(y) * w];
			for (s32 x = 0; x < w; ++x)
			{
				const MapBlock* const here = blocks + x + static_cast<s64>(y) * w;
				cuts[x] = static_cast<u8>(innerRow && x > 0 && x + 1 < w
					? splitPattern([here, w](s32 dx, s32 dy) -> const MapBlock& { return here[dx + dy * w]; })
					: splitPatternOf(*this, x, y));
			}
		}
	});

	// Blocks before this one in scan order as just decided, this one as 0 (a
	// grid one block wide is its own left neighbour), later ones as they were.
	const auto decided = [&](s32 x, s32 y, u32 at) -> s32 {
		const u32 q = static_cast<u32>(wrapMapCoordinate(x, w) + wrapMapCoordinate(y, h) * w);
		return q < at ? cut[q] : q == at ? 0 : blocks[q].diagonal;
	};
	for (u32 i = 0; i < count; ++i)
	{
		u64 eight;
		for (; i + 8 <= count; i += 8) // eight unmatched blocks at a time
		{
			std::memcpy(&eight, &cut[i], 8);
			if (eight)
				break;
		}
		if (i >= count || !cut[i])
			continue;
		const s32 x = static_cast<s32>(i % static_cast<u32>(w)), y = static_cast<s32>(i / static_cast<u32>(w));
		if (!splitAllowed(decided(x - 1, y, i), decided(x - 1, y - 1, i)))
			cut[i] = 0;
	}

	std::vector<u32> chunkSplits(rows / rowChunk + 1, 0);
	forEachChunk(rows, rowChunk, Parameters.Threads, [&](u32 first, u32 end) {
		u32 n = 0;
		for (size_t i = static_cast<size_t>(first) * w; i < static_cast<size_t>(end) * w; ++i)
		{
			blocks[i].diagonal = cut[i];
			n += cut[i] != 0;
		}
		chunkSplits[first / rowChunk] = n;
	});
	u32 splits = 0;
	for (const u32 n : chunkSplits)
		splits += n;
	return splits;
}

void WorldMap::buildMesh()
{
	// Every split is decided first, in the order the quads are built, so
	// the vertex array is sized once for exactly the vertices they take.
	const u32 splits = decideSplits();

	const u32 blocks = static_cast<u32>(Parameters.MapWidth * Parameters.MapHeight);
	const u32 vertices = 4 * blocks + 2 * splits;
	if (vertices > core::min_(OneDrawVertices, 65536u))
	{
		buildPieces();
	}
	else
	{
		Pieces.clear();
		PieceRuns.clear();
		Vertices.set_used(vertices);
		Indices.set_used(6 * blocks);

		u32 n = 0; // the block's first vertex
		u32 i = 0; // the block's first index
		for (s32 y = 0; y < Parameters.MapHeight; ++y)
		{
			for (s32 x = 0; x < Parameters.MapWidth; ++x)
			{
				buildBlock(x, y, &Vertices[n], &Indices[i], n, random());
				i += 6;
				n += getMapBlock(x, y).diagonal ? 6 : 4;
			}
		}
		if (Watch)
			Watch->step(static_cast<u64>(blocks) * MeshUnits);
	}

	Box.reset(0.f, 0.f, -10.f);
	Box.addInternalPoint(static_cast<f32>(Parameters.MapWidth), static_cast<f32>(Parameters.MapHeight), 100.f);
}

void WorldMap::buildBlock(s32 x, s32 y, video::S3DVertex* v, u16* i, u32 n, WorldRandom& random)
{
	// shaded by the block four columns on, read before the draw
	const MapBlock& block = getMapBlock(x, y);
	const video::SColor shade = shadeOf(getMapBlock(x + 4, y).height, random.next() % 10, block.type == EMBT_WATER);

	// Away from the edges every neighbour is at a fixed offset in Blocks, read
	// directly; at the edges through the lookup. The same blocks either way.
	if (x > 0 && y > 0 && x + 1 < Parameters.MapWidth && y + 1 < Parameters.MapHeight)
	{
		const MapBlock* const here = &block;
		const s32 w = Parameters.MapWidth;
		writeQuad([here, w](s32 dx, s32 dy) -> const MapBlock& { return here[dx + dy * w]; }, x, y, shade, v, i, n);
	}
	else
		writeQuad([this, x, y](s32 dx, s32 dy) -> const MapBlock& { return getMapBlock(x + dx, y + dy); },
			x, y, shade, v, i, n);
}

void WorldMap::buildPieces()
{
	// Square tiles rather than strips of rows, so that a view leaves most of
	// them out. Each row of tiles is built on a core of its own. The blocks
	// draw their shades in row order across the tiles, one number each, so a
	// row of tiles starts from a copy of the generator skipped to its first
	// block and takes the same numbers as a build in one array would.
	const s32 side = core::clamp(PieceSide, 1, 104); // 6 vertices a block at most: 6 x 104² < 65536
	const u32 width = static_cast<u32>(Parameters.MapWidth), height = static_cast<u32>(Parameters.MapHeight);
	const MapTiling tiling(static_cast<u32>(core::min_(side, Parameters.MapWidth)),
		static_cast<u32>(core::min_(side, Parameters.MapHeight)), width, height);
	const u32 tileW = tiling.TileWidth, tileH = tiling.TileHeight, across = tiling.Across;

	Vertices.clear(); // the memory goes with them
	Indices.clear();
	Pieces.clear();
	Pieces.reallocate(across * tiling.Down);
	for (u32 row = 0; row < tiling.Down; ++row)
		for (u32 column = 0; column < across; ++column)
		{
			MapPiece piece;
			piece.X = static_cast<s32>(column * tileW);
			piece.Y = static_cast<s32>(row * tileH);
			piece.Width = static_cast<s32>(core::min_(tileW, width - column * tileW));
			piece.Height = static_cast<s32>(core::min_(tileH, height - row * tileH));
			Pieces.push_back(piece);
		}

	// where each row of blocks starts in the whole mesh, now that every split is known
	std::vector<u32> rowStart(height + 1, 0);
	forEachChunk(height, rowsPerChunk(Parameters.MapWidth), Parameters.Threads, [&](u32 first, u32 end) {
		for (u32 y = first; y < end; ++y)
		{
			const MapBlock* const row = &Blocks[y * width];
			u32 n = 0;
			for (u32 x = 0; x < width; ++x)
				n += row[x].diagonal ? 6 : 4;
			rowStart[y + 1] = n;
		}
	});
	for (u32 y = 0; y < height; ++y)
		rowStart[y + 1] += rowStart[y];

	PieceRuns.set_used(height * across);
	const WorldRandom shades = random();
	const auto buildRow = [&](u32 row) {
		const u32 y0 = row * tileH, y1 = core::min_(y0 + tileH, height);
		MapPiece* const pieces = &Pieces[row * across];

		// each piece's vertices, written so far
		std::vector<u32> filled(across, 0);
		for (u32 y = y0; y < y1; ++y)
			for (u32 x = 0; x < width; ++x)
				filled[x / tileW] += Blocks[x + y * width].diagonal ? 6 : 4;
		for (u32 c = 0; c < across; ++c)
		{
			pieces[c].Vertices.set_used(filled[c]);
			pieces[c].Indices.set_used(6 * static_cast<u32>(pieces[c].Width * pieces[c].Height));
			filled[c] = 0;
		}

		WorldRandom random = shades;
		random.skip(static_cast<u64>(y0) * width);
		for (u32 y = y0; y < y1; ++y)
		{
			u32 n = rowStart[y]; // the block's first vertex in the whole mesh
			for (u32 x = 0; x < width; ++x)
			{
				const u32 column = x / tileW;
				MapPiece& piece = pieces[column];
				if (x == column * tileW)
				{
					const MapRun run = { n, row * across + column, filled[column] };
					PieceRuns[column + y * across] = run;
				}
				const u32 inPiece = (x - static_cast<u32>(piece.X)) + (y - y0) * static_cast<u32>(piece.Width);
				const s32 bx = static_cast<s32>(x), by = static_cast<s32>(y);
				buildBlock(bx, by, &piece.Vertices[filled[column]], &piece.Indices[6 * inPiece], filled[column], random);
				const u32 count = Blocks[x + y * width].diagonal ? 6 : 4;
				filled[column] += count;
				n += count;
			}
		}

		for (u32 c = 0; c < across; ++c)
		{
			MapPiece& piece = pieces[c];
			piece.Box.reset(piece.Vertices[0].Pos);
			for (u32 k = 1; k < piece.Vertices.size(); ++k)
				piece.Box.addInternalPoint(piece.Vertices[k].Pos);
		}
	};
	// a large world's mesh takes a second or more on one core: the stop is
	// looked at after each row of pieces
	forEachChunk(tiling.Down, 1, Parameters.Threads, [&](u32 first, u32 end) {
		for (u32 row = first; row < end; ++row)
		{
			buildRow(row);
			if (Watch)
				Watch->step(static_cast<u64>(core::min_((row + 1) * tileH, height) - row * tileH) * width * MeshUnits);
		}
	});
	// and the process's generator goes on as after one array
	random().skip(static_cast<u64>(width) * height);
}
