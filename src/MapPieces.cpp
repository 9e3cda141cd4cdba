#include "MapPieces.h"

#include "CWorldMapSceneNode.h"

#include <algorithm>

using namespace irr;

// In pieces the whole mesh is numbered as one array would hold it: block by
// block in row order, so exports and dumps read the same at any size, and a
// mesh forced into pieces reads as the one draw it would have been.

MapMeshView::MapMeshView(const CWorldMapSceneNode& node)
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
	const u32 width = static_cast<u32>(Node.MapWidth);
	const u32 b = m / 6, x = b % width, y = b / width;
	const MapPiece& first = Node.Pieces[0]; // a whole tile, or the whole grid's width or height
	const u32 across = (width + first.Width - 1) / first.Width;
	const u32 column = x / first.Width, row = y / first.Height;
	const MapPiece& piece = Node.Pieces[column + row * across];
	const u32 inPiece = (x - piece.X) + (y - piece.Y) * piece.Width;
	const u32 local = piece.Indices[6 * inPiece + m % 6];
	const MapRun& run = Node.PieceRuns[column + y * across];
	return run.First + (local - run.Local);
}
