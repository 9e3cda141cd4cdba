// The fixtures of the mesh in pieces: a world regenerated at any size in
// pieces, and drawn through a driver that notes each triangle; shared by
// the tests of the pieces and of their coarse levels.

#ifndef SELVARINTH_PIECES_FIXTURE_H_INCLUDED
#define SELVARINTH_PIECES_FIXTURE_H_INCLUDED

#include "ForwardingDriver.h"
#include "WorldFixture.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace irr;


// The whole mesh as the view numbers it, byte for byte.
struct MeshCopy
{
	std::vector<video::S3DVertex> Vertices;
	std::vector<u32> Indices;
	std::vector<MapBlock> Blocks;
};

inline MeshCopy copyOf(const CWorldMapSceneNode& node)
{
	MeshCopy copy;
	const MapMeshView mesh(node.World);
	for (u32 i = 0; i < mesh.vertexCount(); ++i)
		copy.Vertices.push_back(mesh.vertex(i));
	for (u32 m = 0; m < mesh.indexCount(); ++m)
		copy.Indices.push_back(mesh.index(m));
	copy.Blocks.assign(node.World.Blocks.const_pointer(), node.World.Blocks.const_pointer() + node.World.Blocks.size());
	return copy;
}

inline bool sameBytes(const MeshCopy& a, const MeshCopy& b)
{
	return a.Vertices.size() == b.Vertices.size() && a.Indices == b.Indices
		&& a.Blocks.size() == b.Blocks.size()
		&& std::memcmp(a.Vertices.data(), b.Vertices.data(), a.Vertices.size() * sizeof(video::S3DVertex)) == 0
		&& std::memcmp(a.Blocks.data(), b.Blocks.data(), a.Blocks.size() * sizeof(MapBlock)) == 0;
}

// Whether a world point lies inside every plane of the frustum.
inline bool inside(const scene::SViewFrustum& frustum, const core::vector3df& p)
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



class Pieces : public WorldFixture
{
protected:
	//! The first world again at width x height, in pieces of side blocks past oneDraw vertices.
	void regenerate(s32 width, s32 height, s32 side = 32, u32 oneDraw = 65536)
	{
		regenerateInPieces(width, height, side, oneDraw);
	}
};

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
		if (oneDraw != Map->World.OneDrawVertices || side != Map->World.PieceSide)
		{
			Map->World.PieceSide = side;
			Map->World.OneDrawVertices = oneDraw;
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
		for (u32 p = 0; p < Map->World.Pieces.size(); ++p)
		{
			const MapPiece& piece = Map->World.Pieces[p];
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

#endif
