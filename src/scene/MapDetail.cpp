#include "scene/MapDetail.h"

#include "scene/CWorldMapSceneNode.h"
#include "world/MapPieces.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

using namespace irr;

// Far from the camera a piece's blocks are a few pixels wide: the tile's
// own picture no longer shows, only its colour, and the ground's shape
// changes a pixel or two over several blocks. So a coarse level draws the
// piece's blocks as a picture of one texel a block (the mean colour of its
// tiles in its shade, sampled without filtering, so each block keeps its
// edges and colour) on a coarse grid of the heights the full mesh lays; a
// view takes the coarsest grid that lies within MapDetailErrorPixels of the
// full mesh there. Shores, rivers and bands keep their blocks whatever the
// grid's size. A piece's levels are built the first time a view draws it
// coarse, so a world that is never drawn (the tool's) keeps none.

namespace
{

// A skirt slants out under the neighbour, so that from above it also fills
// the pixels a rasteriser may leave open where the neighbour's edge has
// corners the coarse edge lacks; far enough down (in grid units) that the
// neighbour's surface hides it however the ground falls off there.
const f32 SkirtReach = 0.25f;
const f32 SkirtDrop = 0.5f;

// The height the full mesh lays at grid point (gx, gy), the corner where
// blocks gx - 1 and gx, gy - 1 and gy meet: block (gx, gy)'s corner 0.
f32 gridHeight(const WorldMap& node, s32 gx, s32 gy)
{
	return node.drawnCornerHeight(gx, gy, 0);
}

// A tile's rectangle in the atlas, as texture coordinates.
struct TileRect
{
	f32 uLo, vLo, uHi, vHi;
	bool operator==(const TileRect& o) const { return uLo == o.uLo && vLo == o.vLo && uHi == o.uHi && vHi == o.vHi; }
};

// The mean colour of each tile met so far.
class TileColours
{
public:
	explicit TileColours(const video::IImage* atlas) : Atlas(atlas) {}

	video::SColorf of(const TileRect& t)
	{
		for (size_t k = 0; k < Rects.size(); ++k)
			if (Rects[k] == t)
				return Means[k];
		Rects.push_back(t);
		Means.push_back(mean(t));
		return Means.back();
	}

private:
	video::SColorf mean(const TileRect& t) const
	{
		if (!Atlas) // an untextured map shows its shades alone
			return video::SColorf(1.f, 1.f, 1.f, 1.f);
		const core::dimension2d<u32> size = Atlas->getDimension();
		const auto texel = [](f32 c, u32 n) { return core::clamp(static_cast<s32>(c * n), 0, static_cast<s32>(n) - 1); };
		const s32 x0 = texel(std::min(t.uLo, t.uHi), size.Width), x1 = texel(std::max(t.uLo, t.uHi), size.Width);
		const s32 y0 = texel(std::min(t.vLo, t.vHi), size.Height), y1 = texel(std::max(t.vLo, t.vHi), size.Height);
		f64 r = 0, g = 0, b = 0;
		for (s32 y = y0; y <= y1; ++y)
			for (s32 x = x0; x <= x1; ++x)
			{
				const video::SColor c = Atlas->getPixel(static_cast<u32>(x), static_cast<u32>(y));
				r += c.getRed();
				g += c.getGreen();
				b += c.getBlue();
			}
		const f64 n = 255.0 * (x1 - x0 + 1) * (y1 - y0 + 1);
		return video::SColorf(static_cast<f32>(r / n), static_cast<f32>(g / n), static_cast<f32>(b / n), 1.f);
	}

	const video::IImage* Atlas;
	std::vector<TileRect> Rects;
	std::vector<video::SColorf> Means;
};

// A block's colour from afar, read from its vertices in the piece: its tile
// (both halves' on a split block: vertices 4 and 5 carry tile B at opposite
// corners) times its shade. Vertices 0 and 1 always carry tile A, its top
// edge is vertex 2's, or vertex 3's on a quad split from corner 0 to 3.
video::SColor blockColour(const video::S3DVertex* v, s32 diagonal, TileColours& tiles)
{
	const TileRect a = { v[0].TCoords.X, v[0].TCoords.Y, v[1].TCoords.X, (diagonal == 2 ? v[3] : v[2]).TCoords.Y };
	video::SColorf tile = tiles.of(a);
	if (diagonal)
	{
		const TileRect b = { v[4].TCoords.X, v[4].TCoords.Y, v[5].TCoords.X, v[5].TCoords.Y };
		const video::SColorf other = tiles.of(b);
		tile = video::SColorf((tile.r + other.r) / 2, (tile.g + other.g) / 2, (tile.b + other.b) / 2, 1.f);
	}
	const video::SColor shade = v[0].Color;
	const auto channel = [](f32 t, u32 s) { return static_cast<u32>(core::clamp(t * s + 0.5f, 0.f, 255.f)); };
	return video::SColor(255, channel(tile.r, shade.getRed()), channel(tile.g, shade.getGreen()),
		channel(tile.b, shade.getBlue()));
}

// The two triangles of a quad, wound as the full mesh's are (seen from
// above), or of a skirt, wound to face out of the piece.
void addQuad(core::array<u16>& indices, u32 lowLow, u32 highLow, u32 lowHigh, u32 highHigh)
{
	const u32 q[6] = { lowLow, highLow, lowHigh, highLow, highHigh, lowHigh };
	for (u32 i : q)
		indices.push_back(static_cast<u16>(i));
}

// A level's grid: corners every 2^level blocks (fewer at the piece's far
// edges), at the heights the full mesh lays there, so inside the level
// neighbouring quads share them and it has no cracks of its own. Along an
// edge shared with another piece, which may be drawn at any level, the full
// mesh has a corner every block that the coarse edge cuts across: there the
// coarse edge is raised until no full corner lies above it, and a skirt
// hangs from it down past the lowest of them. Whatever level the neighbour
// is drawn at, its edge lies at or above the full one, so the skirt closes
// the gap from below; from above the neighbour hides it. Returns the most
// the level's ground lies off the full mesh's corners.
f32 buildLevel(const WorldMap& node, const MapPiece& piece, u32 level, scene::SMeshBuffer& buffer)
{
	const s32 q = 1 << level;
	const s32 w = piece.Width, h = piece.Height;
	if (w <= 0 || h <= 0 || piece.X < 0 || piece.Y < 0 || piece.X + w > node.Parameters.MapWidth || piece.Y + h > node.Parameters.MapHeight)
		return 0.f; // no blocks of the map: nothing to lay
	const s32 nx = (w + q - 1) / q, ny = (h + q - 1) / q; // quads across and down
	const auto gridX = [&](s32 i) { return piece.X + std::min(i * q, w); };
	const auto gridY = [&](s32 k) { return piece.Y + std::min(k * q, h); };
	const auto at = [nx](s32 i, s32 k) { return static_cast<u32>(i + k * (nx + 1)); };

	std::vector<f32> z(static_cast<size_t>((nx + 1) * (ny + 1)));
	for (s32 k = 0; k <= ny; ++k)
		for (s32 i = 0; i <= nx; ++i)
			z[at(i, k)] = gridHeight(node, gridX(i), gridY(k));

	// an edge: corners (i0, k0) + s (di, dk) for s = 0..n
	struct Edge { bool Inner; s32 I0, K0, Di, Dk, N; bool FacesHigh; };
	const Edge edges[4] = {
		{ piece.Y > 0, 0, 0, 1, 0, nx, false },                    // low y
		{ piece.Y + h < node.Parameters.MapHeight, 0, ny, 1, 0, nx, true },   // high y
		{ piece.X > 0, 0, 0, 0, 1, ny, false },                    // low x
		{ piece.X + w < node.Parameters.MapWidth, nx, 0, 0, 1, ny, true },    // high x
	};
	std::vector<f32> lift(z.size(), 0.f);
	std::vector<f32> lowest[4]; // per inner edge, per corner on it: the lowest full corner beside it
	for (u32 e = 0; e < 4; ++e)
	{
		const Edge& edge = edges[e];
		if (!edge.Inner)
			continue;
		lowest[e].assign(static_cast<size_t>(edge.N + 1), INFINITY);
		for (s32 s = 0; s < edge.N; ++s)
		{
			const s32 ia = edge.I0 + s * edge.Di, ka = edge.K0 + s * edge.Dk;
			const s32 ib = ia + edge.Di, kb = ka + edge.Dk;
			const s32 ga = edge.Di ? gridX(ia) : gridY(ka), gb = edge.Di ? gridX(ib) : gridY(kb);
			const f32 za = z[at(ia, ka)], zb = z[at(ib, kb)];
			f32 above = 0.f, low = std::min(za, zb);
			for (s32 g = ga + 1; g < gb; ++g)
			{
				const f32 full = edge.Di ? gridHeight(node, g, gridY(ka)) : gridHeight(node, gridX(ia), g);
				const f32 chord = za + (zb - za) * static_cast<f32>(g - ga) / static_cast<f32>(gb - ga);
				above = std::max(above, full - chord);
				low = std::min(low, full);
			}
			lift[at(ia, ka)] = std::max(lift[at(ia, ka)], above);
			lift[at(ib, kb)] = std::max(lift[at(ib, kb)], above);
			f32& lowA = lowest[e][static_cast<size_t>(s)];
			f32& lowB = lowest[e][static_cast<size_t>(s + 1)];
			lowA = std::min(lowA, low);
			lowB = std::min(lowB, low);
		}
	}
	for (size_t c = 0; c < z.size(); ++c)
		z[c] += lift[c];

	// the grid's vertices: a texel of the picture a block, white, so the
	// picture shows as it is
	core::array<video::S3DVertex>& vertices = buffer.Vertices;
	core::array<u16>& indices = buffer.Indices;
	vertices.reallocate(static_cast<u32>((nx + 1) * (ny + 1) + 2 * (nx + ny + 2)));
	indices.reallocate(static_cast<u32>(6 * nx * ny + 12 * (nx + ny)));
	const core::vector3df up(0.f, 0.f, 1.f);
	const video::SColor white(255, 255, 255, 255);
	for (s32 k = 0; k <= ny; ++k)
		for (s32 i = 0; i <= nx; ++i)
		{
			const s32 gx = gridX(i), gy = gridY(k);
			vertices.push_back(video::S3DVertex(
				core::vector3df(static_cast<f32>(gx) - 0.5f, static_cast<f32>(gy) - 0.5f, z[at(i, k)]), up, white,
				core::vector2df(static_cast<f32>(gx - piece.X) / w, static_cast<f32>(gy - piece.Y) / h)));
		}
	for (s32 k = 0; k < ny; ++k)
		for (s32 i = 0; i < nx; ++i)
			addQuad(indices, at(i, k), at(i + 1, k), at(i, k + 1), at(i + 1, k + 1));

	// the skirts: under each corner of an inner edge one vertex, a quad a segment
	for (u32 e = 0; e < 4; ++e)
	{
		const Edge& edge = edges[e];
		if (!edge.Inner)
			continue;
		const u32 base = vertices.size();
		for (s32 s = 0; s <= edge.N; ++s)
		{
			video::S3DVertex under = vertices[at(edge.I0 + s * edge.Di, edge.K0 + s * edge.Dk)];
			under.Pos.Z = lowest[e][static_cast<size_t>(s)] - SkirtDrop;
			(edge.Di ? under.Pos.Y : under.Pos.X) += edge.FacesHigh ? SkirtReach : -SkirtReach;
			vertices.push_back(under);
		}
		for (s32 s = 0; s < edge.N; ++s)
		{
			const s32 ia = edge.I0 + s * edge.Di, ka = edge.K0 + s * edge.Dk;
			const u32 top0 = at(ia, ka), top1 = at(ia + edge.Di, ka + edge.Dk);
			const u32 under0 = base + static_cast<u32>(s), under1 = under0 + 1;
			// wound (top0, top1, under0) a skirt along x faces high y, one
			// along y low x; the other sides the other way round
			if (edge.Di ? !edge.FacesHigh : edge.FacesHigh)
				addQuad(indices, under0, under1, top0, top1);
			else
				addQuad(indices, top0, top1, under0, under1);
		}
	}
	buffer.recalculateBoundingBox();
	buffer.setHardwareMappingHint(scene::EHM_STATIC);

	// how far the level's triangles (cut from corner 1 to 2, as the full
	// mesh's plain quads are) lie off each full corner
	f32 error = 0.f;
	for (s32 gy = piece.Y; gy <= piece.Y + h; ++gy)
		for (s32 gx = piece.X; gx <= piece.X + w; ++gx)
		{
			const s32 i = std::min((gx - piece.X) / q, nx - 1), k = std::min((gy - piece.Y) / q, ny - 1);
			const f32 fx = static_cast<f32>(gx - gridX(i)) / static_cast<f32>(gridX(i + 1) - gridX(i));
			const f32 fy = static_cast<f32>(gy - gridY(k)) / static_cast<f32>(gridY(k + 1) - gridY(k));
			const f32 z0 = z[at(i, k)], z1 = z[at(i + 1, k)], z2 = z[at(i, k + 1)], z3 = z[at(i + 1, k + 1)];
			const f32 coarse = fx + fy <= 1.f ? z0 + fx * (z1 - z0) + fy * (z2 - z0)
				: z3 + (1.f - fx) * (z2 - z3) + (1.f - fy) * (z1 - z3);
			error = std::max(error, std::fabs(gridHeight(node, gx, gy) - coarse));
		}
	return error;
}

} // end anonymous namespace

MapPieceDetail buildMapPieceDetail(const WorldMap& node, u32 p, const video::IImage* atlas,
	video::IVideoDriver* driver)
{
	const MapPiece& piece = node.Pieces[p];
	MapPieceDetail detail;
	for (u32 level = 1; level <= MapDetailLevels; ++level)
	{
		detail.Levels[level - 1] = new scene::SMeshBuffer;
		detail.Error[level - 1] = buildLevel(node, piece, level, *detail.Levels[level - 1]);
	}

	detail.Picture = buildMapPiecePicture(node, p, atlas, driver);
	return detail;
}

namespace
{

// Paints piece p's blocks into picture, block (X + x, Y + y) at texel (left + x, top + y).
void paintPiece(const WorldMap& node, u32 p, TileColours& tiles, video::IImage* picture, s32 left, s32 top)
{
	const MapPiece& piece = node.Pieces[p];
	u32 n = 0; // the block's first vertex: 4 a block, 6 a split one, in block order
	for (s32 y = 0; y < piece.Height; ++y)
		for (s32 x = 0; x < piece.Width; ++x)
		{
			const s32 diagonal = node.Blocks[static_cast<u32>(piece.X + x + (piece.Y + y) * node.Parameters.MapWidth)].diagonal;
			const u32 count = diagonal ? 6 : 4;
			if (n + count > piece.Vertices.size())
				return; // vertices not built (yet): the rest stay white
			picture->setPixel(static_cast<u32>(left + x), static_cast<u32>(top + y),
				blockColour(&piece.Vertices[n], diagonal, tiles));
			n += count;
		}
}

// Whether piece p holds blocks of the map.
bool holdsBlocks(const WorldMap& node, u32 p)
{
	const MapPiece& piece = node.Pieces[p];
	return piece.Width > 0 && piece.Height > 0 && piece.X >= 0 && piece.Y >= 0
		&& piece.X + piece.Width <= node.Parameters.MapWidth && piece.Y + piece.Height <= node.Parameters.MapHeight;
}

} // end anonymous namespace

// block (X + x, Y + y) at texel (x, y)
video::IImage* buildMapPiecePicture(const WorldMap& node, u32 p, const video::IImage* atlas,
	video::IVideoDriver* driver)
{
	const MapPiece& piece = node.Pieces[p];
	// a piece with no blocks of the map still gets a texel, to make a texture of
	const bool blocks = holdsBlocks(node, p);
	const core::dimension2d<u32> size(blocks ? static_cast<u32>(piece.Width) : 1u,
		blocks ? static_cast<u32>(piece.Height) : 1u);
	video::IImage* picture = driver->createImage(video::ECF_A8R8G8B8, size);
	picture->fill(video::SColor(255, 255, 255, 255));
	if (!blocks)
		return picture;
	TileColours tiles(atlas);
	paintPiece(node, p, tiles, picture, 0, 0);
	return picture;
}

MapDetail::MapDetail()
	: Atlas(0), AtlasTexture(0), AtlasRead(false)
{
}

MapDetail::~MapDetail()
{
	reset(0, 0);
}

void MapDetail::reset(video::IVideoDriver* driver, u32 pieces)
{
	// the driver keys its copies by the buffer's address, which a new one may take
	forgetPictures(driver);
	for (u32 p = 0; p < Pieces.size(); ++p)
		for (u32 l = 0; l < MapDetailLevels; ++l)
			if (Pieces[p].Levels[l])
			{
				if (driver)
					driver->removeHardwareBuffer(Pieces[p].Levels[l]);
				Pieces[p].Levels[l]->drop();
			}

	const MapPieceDetail none; // no levels, no picture
	Pieces.set_used(pieces);
	for (u32 p = 0; p < pieces; ++p)
		Pieces[p] = none;
	for (u32 g = 0; g < Groups.size(); ++g)
		if (Groups[g].Levels[MapDetailLevels - 1])
		{
			if (driver)
				driver->removeHardwareBuffer(Groups[g].Levels[MapDetailLevels - 1]);
			Groups[g].Levels[MapDetailLevels - 1]->drop();
		}
	Groups.clear();
	GroupPieces.clear();
	GroupCounts.clear();
	PieceGroups.clear();
}

const MapPieceDetail& MapDetail::of(const CWorldMapSceneNode& node, u32 p, video::IVideoDriver* driver)
{
	readAtlas(node, driver);
	MapPieceDetail& d = Pieces[p];
	if (!d.Levels[0])
		d = buildMapPieceDetail(node.World, p, Atlas, driver);
	else if (!d.Picture)
		d.Picture = buildMapPiecePicture(node.World, p, Atlas, driver);
	return d;
}

void MapDetail::readAtlas(const CWorldMapSceneNode& node, video::IVideoDriver* driver)
{
	video::ITexture* texture = node.Material.getTexture(0);
	if (AtlasRead && texture != AtlasTexture)
		forgetPictures(driver); // another atlas: the pictures take its colours
	if (!AtlasRead)
	{
		// a copy of the atlas as the driver holds it; none (an untextured
		// map, or a driver that keeps no pixels) leaves the shades alone
		AtlasRead = true;
		AtlasTexture = texture;
		const void* texels = texture ? texture->lock(video::ETLM_READ_ONLY) : 0;
		if (texels)
		{
			const core::dimension2d<u32> size = texture->getSize();
			if (texture->getPitch() == size.Width * video::IImage::getBitsPerPixelFromFormat(texture->getColorFormat()) / 8)
				Atlas = driver->createImageFromData(texture->getColorFormat(), size, const_cast<void*>(texels));
			texture->unlock();
		}
	}
}

void MapDetail::forgetPictures(video::IVideoDriver* driver)
{
	// pieces and groups of them alike
	for (core::array<MapPieceDetail>* details : {&Pieces, &Groups})
		for (u32 i = 0; i < details->size(); ++i)
		{
			MapPieceDetail& d = (*details)[i];
			if (d.Picture)
				d.Picture->drop();
			if (d.Texture && driver)
				driver->removeTexture(d.Texture);
			d.Picture = 0;
			d.Texture = 0;
		}
	if (Atlas)
		Atlas->drop();
	Atlas = 0;
	AtlasRead = false;
}

void MapDetail::draw(const CWorldMapSceneNode& node, u32 p, u32 level, video::IVideoDriver* driver)
{
	of(node, p, driver); // built, and its picture from the atlas the node has now
	MapPieceDetail& d = Pieces[p];
	if (!GroupPieces.empty() && p < PieceGroups.size())
	{
		// in groups, the group's picture through the part the piece takes:
		// no texture a piece, which the driver would sort thousands of
		const MapPiece& piece = node.World.Pieces[p];
		const MapPiece& group = GroupPieces[PieceGroups[p]];
		core::matrix4 part;
		part.setTextureScale(static_cast<f32>(piece.Width) / static_cast<f32>(std::max(group.Width, 1)),
			static_cast<f32>(piece.Height) / static_cast<f32>(std::max(group.Height, 1)));
		part.setTextureTranslate(static_cast<f32>(piece.X - group.X) / static_cast<f32>(std::max(group.Width, 1)),
			static_cast<f32>(piece.Y - group.Y) / static_cast<f32>(std::max(group.Height, 1)));
		drawWith(node, groupTexture(node, PieceGroups[p], driver), d.Levels[level - 1], driver, &part);
		return;
	}
	if (!d.Texture)
	{
		// as the atlas: no mip-maps, which the map has no use for
		static u32 made = 0;
		const bool mipMaps = driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
		driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
		d.Texture = driver->addTexture(("selvarinth map detail " + std::to_string(++made)).c_str(), d.Picture);
		driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
	}
	drawWith(node, d.Texture, d.Levels[level - 1], driver, 0);
}

void MapDetail::drawWith(const CWorldMapSceneNode& node, video::ITexture* texture, scene::IMeshBuffer* buffer,
	video::IVideoDriver* driver, const core::matrix4* part)
{
	// the node's material, with the picture unfiltered: each block keeps its texel
	Material = node.Material;
	Material.setTexture(0, texture);
	Material.TextureLayer[0].BilinearFilter = false;
	Material.TextureLayer[0].TrilinearFilter = false;
	Material.TextureLayer[0].TextureWrapU = video::ETC_CLAMP_TO_EDGE;
	Material.TextureLayer[0].TextureWrapV = video::ETC_CLAMP_TO_EDGE;
	if (part)
		Material.setTextureMatrix(0, *part);
	driver->setMaterial(Material);
	driver->drawMeshBuffer(buffer);
}

// A world's pieces are tiles in rows, the first one whole: a group takes
// MapGroupSide of them across and down. The driver keeps every texture in
// a list it sorts again at each one added, so a picture a group (rather
// than one a piece) keeps a large world's first far view from taking minutes,
// and a draw a group its frames from drawing thousands of tiny ones.
u32 MapDetail::groups(const CWorldMapSceneNode& node)
{
	const core::array<MapPiece>& pieces = node.World.Pieces;
	if (!GroupPieces.empty() || pieces.empty() || pieces[0].Width <= 0 || pieces[0].Height <= 0)
		return GroupPieces.size();
	const s32 side = pieces[0].Width, deep = pieces[0].Height;
	const s32 groupWide = side * static_cast<s32>(MapGroupSide), groupDeep = deep * static_cast<s32>(MapGroupSide);
	const u32 across = static_cast<u32>((node.World.Parameters.MapWidth + groupWide - 1) / groupWide);
	const u32 down = static_cast<u32>((node.World.Parameters.MapHeight + groupDeep - 1) / groupDeep);
	GroupPieces.reallocate(across * down);
	GroupCounts.set_used(across * down);
	for (u32 g = 0; g < across * down; ++g)
	{
		GroupPieces.push_back(MapPiece()); // constructed: its arrays are sound to free
		MapPiece& group = GroupPieces[g];
		group.X = static_cast<s32>(g % across) * groupWide;
		group.Y = static_cast<s32>(g / across) * groupDeep;
		GroupCounts[g] = 0;
	}
	PieceGroups.set_used(pieces.size());
	for (u32 p = 0; p < pieces.size(); ++p)
	{
		const MapPiece& piece = pieces[p];
		const u32 g = static_cast<u32>(core::clamp(piece.X / groupWide, 0, static_cast<s32>(across) - 1))
			+ static_cast<u32>(core::clamp(piece.Y / groupDeep, 0, static_cast<s32>(down) - 1)) * across;
		PieceGroups[p] = g;
		MapPiece& group = GroupPieces[g];
		if (GroupCounts[g]++ == 0)
			group.Box = piece.Box;
		else
			group.Box.addInternalBox(piece.Box);
		group.Width = std::max(group.Width, piece.X + piece.Width - group.X);
		group.Height = std::max(group.Height, piece.Y + piece.Height - group.Y);
	}
	const MapPieceDetail none; // no levels, no picture
	Groups.set_used(across * down);
	for (u32 g = 0; g < Groups.size(); ++g)
		Groups[g] = none;
	return GroupPieces.size();
}

const f32* MapDetail::groupError(const CWorldMapSceneNode& node, u32 g, video::IVideoDriver* driver)
{
	readAtlas(node, driver); // the pictures from the atlas the node has now
	MapPieceDetail& d = Groups[g];
	if (!d.Levels[MapDetailLevels - 1])
	{
		d.Levels[MapDetailLevels - 1] = new scene::SMeshBuffer;
		d.Error[MapDetailLevels - 1] = buildLevel(node.World, GroupPieces[g], MapDetailLevels,
			*d.Levels[MapDetailLevels - 1]);
	}
	return d.Error;
}

void MapDetail::drawGroup(const CWorldMapSceneNode& node, u32 g, video::IVideoDriver* driver)
{
	groupError(node, g, driver);
	drawWith(node, groupTexture(node, g, driver), Groups[g].Levels[MapDetailLevels - 1], driver, 0);
}

video::ITexture* MapDetail::groupTexture(const CWorldMapSceneNode& node, u32 g, video::IVideoDriver* driver)
{
	readAtlas(node, driver); // the pictures from the atlas the node has now
	MapPieceDetail& d = Groups[g];
	if (!d.Picture)
	{
		// the pieces' pictures side by side, as the group's level lays them
		const MapPiece& group = GroupPieces[g];
		d.Picture = driver->createImage(video::ECF_A8R8G8B8,
			core::dimension2d<u32>(static_cast<u32>(std::max(group.Width, 1)), static_cast<u32>(std::max(group.Height, 1))));
		d.Picture->fill(video::SColor(255, 255, 255, 255));
		TileColours tiles(Atlas); // each tile's colour worked out once for the group
		for (u32 p = 0; p < PieceGroups.size(); ++p)
			if (PieceGroups[p] == g && holdsBlocks(node.World, p))
			{
				const MapPiece& piece = node.World.Pieces[p];
				paintPiece(node.World, p, tiles, d.Picture, piece.X - group.X, piece.Y - group.Y);
			}
	}
	if (!d.Texture)
	{
		static u32 made = 0;
		const bool mipMaps = driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
		driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
		d.Texture = driver->addTexture(("selvarinth map group " + std::to_string(++made)).c_str(), d.Picture);
		driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
	}
	return d.Texture;
}

u64 MapDetail::bytes() const
{
	u64 total = 0;
	for (u32 p = 0; p < Pieces.size(); ++p)
	{
		const MapPieceDetail& d = Pieces[p];
		for (u32 l = 0; l < MapDetailLevels; ++l)
			if (d.Levels[l])
				total += d.Levels[l]->getVertexCount() * sizeof(video::S3DVertex)
					+ d.Levels[l]->getIndexCount() * sizeof(u16);
		if (d.Picture)
			total += d.Picture->getImageDataSizeInBytes();
	}
	return total;
}

u32 MapDetail::built() const
{
	u32 n = 0;
	for (u32 p = 0; p < Pieces.size(); ++p)
		n += Pieces[p].Levels[0] != 0;
	return n;
}

// Distances are the eye's to the piece's box in the world, and a grid unit's
// width there its widest side after the node's scale: near or wide, the
// finer choice. A position or view that is not finite gives no distance and
// so full detail; one far beyond the map the coarsest level.
MapDetailChoice::MapDetailChoice(const scene::ICameraSceneNode* camera, const core::matrix4& transformation,
	const core::dimension2d<u32>& target, f32 pixels)
	: Transformation(transformation), UnitFocal(0.f), Pixels(camera ? pixels : 0.f)
{
	if (!camera)
		return;
	Eye = camera->getAbsolutePosition();
	const core::vector3df scale = transformation.getScale();
	const f32 unit = std::max(std::fabs(scale.X), std::max(std::fabs(scale.Y), std::fabs(scale.Z)));
	UnitFocal = camera->getProjectionMatrix()[5] * 0.5f * static_cast<f32>(target.Height) * unit;
}

f32 MapDetailChoice::unitPixels(const core::aabbox3d<f32>& box) const
{
	core::aabbox3d<f32> world = box;
	Transformation.transformBoxEx(world);
	const core::vector3df nearest(core::clamp(Eye.X, world.MinEdge.X, world.MaxEdge.X),
		core::clamp(Eye.Y, world.MinEdge.Y, world.MaxEdge.Y), core::clamp(Eye.Z, world.MinEdge.Z, world.MaxEdge.Z));
	const f32 pixels = UnitFocal / Eye.getDistanceFrom(nearest);
	return pixels >= 0.f ? pixels : NAN; // NaN, or a view that turns the world about
}

bool MapDetailChoice::coarse(const core::aabbox3d<f32>& box) const
{
	return Pixels > 0.f && unitPixels(box) <= Pixels; // NaN is never coarse
}

u32 MapDetailChoice::levelOf(const core::aabbox3d<f32>& box, const f32 error[MapDetailLevels]) const
{
	const f32 pixels = unitPixels(box);
	u32 level = 0;
	while (level < MapDetailLevels && error[level] * pixels <= MapDetailErrorPixels)
		++level;
	return level;
}
