#include "world/MapPieces.h"

#include "world/WorldMap.h"

#include <algorithm>

using namespace irr;

MapTiling::MapTiling(u32 tileWidth, u32 tileHeight, u32 width, u32 height)
	: TileWidth(tileWidth), TileHeight(tileHeight),
	Across((width + tileWidth - 1) / tileWidth), Down((height + tileHeight - 1) / tileHeight)
{
}

// The frustum's planes are taken into the node's own space once (normal by
// the transposed rotation and scale, offset by the translation), rather
// than every piece's box into the world.
MapPieceCulling::MapPieceCulling(const scene::ICameraSceneNode* camera, const core::matrix4& transformation)
	: PlaneCount(camera ? static_cast<u32>(scene::SViewFrustum::VF_PLANE_COUNT) : 0)
{
	const f32* m = transformation.pointer();
	for (u32 f = 0; f < PlaneCount; ++f)
	{
		const core::plane3df& world = camera->getViewFrustum()->planes[f];
		const core::vector3df& n = world.Normal;
		Planes[f].Normal.set(n.X * m[0] + n.Y * m[1] + n.Z * m[2], n.X * m[4] + n.Y * m[5] + n.Z * m[6],
			n.X * m[8] + n.Y * m[9] + n.Z * m[10]);
		Planes[f].D = n.X * m[12] + n.Y * m[13] + n.Z * m[14] + world.D;
	}
}

// A box lies outside when it lies wholly outside one of the planes: when
// even its corner farthest inside that plane does.
bool MapPieceCulling::outside(const core::aabbox3d<f32>& box) const
{
	for (u32 f = 0; f < PlaneCount; ++f)
	{
		const core::vector3df& n = Planes[f].Normal;
		const core::vector3df& lo = box.MinEdge;
		const core::vector3df& hi = box.MaxEdge;
		const core::vector3df inmost(n.X > 0.f ? lo.X : hi.X, n.Y > 0.f ? lo.Y : hi.Y, n.Z > 0.f ? lo.Z : hi.Z);
		if (Planes[f].classifyPointRelation(inmost) == core::ISREL3D_FRONT)
			return true;
	}
	return false;
}

// In pieces the whole mesh is numbered as one array would hold it: block by
// block in row order, so exports and dumps read the same at any size, and a
// mesh forced into pieces reads as the one draw it would have been.

MapMeshView::MapMeshView(const WorldMap& node)
	: Node(node), Vertices(node.Vertices.size()), Indices(node.Indices.size())
{
	if (node.Pieces.empty())
		return;
	Vertices = Indices = 0;
	for (u32 p = 0; p < node.Pieces.size(); ++p)
	{
		Vertices += node.Pieces[p].Vertices.size();
		Indices += node.Pieces[p].Indices.size();
	}
}

u32 MapMeshView::vertexCount() const
{
	return Vertices;
}

u32 MapMeshView::indexCount() const
{
	return Indices;
}

const video::S3DVertex& MapMeshView::vertex(u32 i) const
{
	if (Node.Pieces.empty())
		return Node.Vertices[i];
	// the last run that starts at or before i
	const MapRun* runs = Node.PieceRuns.const_pointer();
	const MapRun* run = std::upper_bound(runs, runs + Node.PieceRuns.size(), i,
		[](u32 v, const MapRun& r) { return v < r.First; }) - 1;
	return Node.Pieces[run->Piece].Vertices[run->Local + (i - run->First)];
}

u32 MapMeshView::index(u32 m) const
{
	if (Node.Pieces.empty())
		return Node.Indices[m];
	// Block b's piece is its tile; its indices lie where its place in the
	// tile puts them, and its vertices in its row's run through that tile.
	const u32 width = static_cast<u32>(Node.Parameters.MapWidth);
	const u32 b = m / 6, x = b % width, y = b / width;
	const MapPiece& first = Node.Pieces[0]; // a whole tile, or the whole grid's width or height
	const MapTiling tiling(first.Width, first.Height, width, static_cast<u32>(Node.Parameters.MapHeight));
	const MapPiece& piece = Node.Pieces[tiling.pieceOf(x, y)];
	const u32 inPiece = (x - piece.X) + (y - piece.Y) * piece.Width;
	const u32 local = piece.Indices[6 * inPiece + m % 6];
	const MapRun& run = Node.PieceRuns[x / tiling.TileWidth + y * tiling.Across];
	return run.First + (local - run.Local);
}
