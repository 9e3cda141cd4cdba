#include "scene/CRTTSkyBoxSceneNode.h"

#include <cmath>

namespace irr
{
namespace scene
{

namespace
{
	//! Half the edge length of the drawn cube.
	const f32 SkyHalfSize = 10.f;

	//! One corner of a face: its position in units of the half size, and
	//! which end of the inset range its u and v take.
	struct SSkyCorner
	{
		s8 X, Y, Z;
		bool UHi, VHi;
	};

	//! Four corners per face, face f at 4f to 4f+3. Each face's two triangles
	//! wind so that their cross product points into the cube. Texture
	//! orientation lives only here. This engine's OpenGL driver flips v for
	//! render-target textures when it samples them, so a capture is addressed
	//! like any loaded image: v = lo is the top row of what the camera saw.
	//! Hence lo on each side face's top edge, and on the top and bottom faces
	//! at x = +1, which the up and down captures have at the top.
	const SSkyCorner SkyCorners[24] =
	{
		// 0: front, z = -1
		{ -1, -1, -1, true,  true  },
		{  1, -1, -1, false, true  },
		{  1,  1, -1, false, false },
		{ -1,  1, -1, true,  false },
		// 1: left, x = +1
		{  1, -1, -1, true,  true  },
		{  1, -1,  1, false, true  },
		{  1,  1,  1, false, false },
		{  1,  1, -1, true,  false },
		// 2: back, z = +1
		{  1, -1,  1, true,  true  },
		{ -1, -1,  1, false, true  },
		{ -1,  1,  1, false, false },
		{  1,  1,  1, true,  false },
		// 3: right, x = -1
		{ -1, -1,  1, true,  true  },
		{ -1, -1, -1, false, true  },
		{ -1,  1, -1, false, false },
		{ -1,  1,  1, true,  false },
		// 4: top, y = +1
		{  1,  1,  1, true,  false },
		{ -1,  1,  1, true,  true  },
		{ -1,  1, -1, false, true  },
		{  1,  1, -1, false, false },
		// 5: bottom, y = -1
		{ -1, -1,  1, false, true  },
		{  1, -1,  1, false, false },
		{  1, -1, -1, true,  false },
		{ -1, -1, -1, true,  true  }
	};

	//! Inward normal of each face, towards a viewer at the centre.
	const core::vector3df SkyNormals[6] =
	{
		core::vector3df(0.f, 0.f, 1.f),
		core::vector3df(-1.f, 0.f, 0.f),
		core::vector3df(0.f, 0.f, -1.f),
		core::vector3df(1.f, 0.f, 0.f),
		core::vector3df(0.f, -1.f, 0.f),
		core::vector3df(0.f, 1.f, 0.f)
	};
} // end anonymous namespace


CRTTSkyBoxSceneNode::CRTTSkyBoxSceneNode(video::ITexture* top, video::ITexture* bottom,
	video::ITexture* left, video::ITexture* right,
	video::ITexture* front, video::ITexture* back,
	ISceneNode* parent, ISceneManager* mgr, s32 id)
	: ISceneNode(parent, mgr, id)
{
	#ifdef _DEBUG
	setDebugName("CRTTSkyBoxSceneNode");
	#endif

	Box.MinEdge.set(-1.f, -1.f, -1.f);
	Box.MaxEdge.set(1.f, 1.f, 1.f);

	// drawn around the camera wherever it is, so never culled against Box
	setAutomaticCulling(EAC_OFF);

	Indices[0] = 0;
	Indices[1] = 1;
	Indices[2] = 2;
	Indices[3] = 0;
	Indices[4] = 2;
	Indices[5] = 3;

	// everything else keeps SMaterial's defaults: solid, white, Gouraud, back faces culled
	video::SMaterial mat;
	mat.Lighting = false;
	mat.ZBuffer = video::ECFN_NEVER;
	mat.ZWriteEnable = false;
	mat.TextureLayer[0].BilinearFilter = true;

	video::ITexture* const faceTextures[6] = { front, left, back, right, top, bottom };

	// Pull the coordinates in by two thirds of a texel, 1/(1.5 * width) of
	// the first texture that is not null in face order, so the filter never
	// samples across the edge. Without one, or when it has no width, there
	// is nothing to measure, so no inset.
	f32 onePixel = 0.f;
	for (u32 f = 0; f < 6; ++f)
	{
		if (faceTextures[f])
		{
			const u32 width = faceTextures[f]->getSize().Width;
			if (width)
				onePixel = 1.f / (static_cast<f32>(width) * 1.5f);
			break;
		}
	}
	const f32 lo = onePixel;
	const f32 hi = 1.f - onePixel;

	const video::SColor white(255, 255, 255, 255);

	for (u32 f = 0; f < 6; ++f)
	{
		Material[f] = mat;
		Material[f].setTexture(0, faceTextures[f]);

		for (u32 k = 4 * f; k < 4 * f + 4; ++k)
		{
			const SSkyCorner& c = SkyCorners[k];
			Vertices[k] = video::S3DVertex(
				c.X * SkyHalfSize, c.Y * SkyHalfSize, c.Z * SkyHalfSize,
				SkyNormals[f].X, SkyNormals[f].Y, SkyNormals[f].Z,
				white, c.UHi ? hi : lo, c.VHi ? hi : lo);
		}
	}
}


CRTTSkyBoxSceneNode::~CRTTSkyBoxSceneNode()
{
	// the textures belong to whoever passed them in
}


void CRTTSkyBoxSceneNode::OnRegisterSceneNode()
{
	if (!IsVisible || !SceneManager)
		return;

	SceneManager->registerNodeForRendering(this, ESNRP_SKY_BOX);

	ISceneNode::OnRegisterSceneNode();
}


void CRTTSkyBoxSceneNode::render()
{
	if (!SceneManager)
		return;

	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	ICameraSceneNode* camera = SceneManager->getActiveCamera();

	if (!driver || !camera)
		return;

	// centred on the camera and never turned or scaled: the sky stays at
	// the same distance however far the viewer flies
	core::matrix4 mat;
	mat.setTranslation(camera->getAbsolutePosition());
	// a near plane moved out past the box's faces would cut them away: the
	// box grows with it, as seen from inside it looks the same
	const f32 nearPlane = camera->getNearValue();
	if (nearPlane > 1.f && std::isfinite(nearPlane))
		mat.setScale(nearPlane);
	driver->setTransform(video::ETS_WORLD, mat);

	for (u32 f = 0; f < 6; ++f)
	{
		driver->setMaterial(Material[f]);
		driver->drawIndexedTriangleList(&Vertices[4 * f], 4, Indices, 2);
	}
}


const core::aabbox3d<f32>& CRTTSkyBoxSceneNode::getBoundingBox() const
{
	return Box;
}


video::SMaterial& CRTTSkyBoxSceneNode::getMaterial(u32 i)
{
	// past the faces, the base's shared material, as the engine's own nodes do
	if (i >= 6)
		return ISceneNode::getMaterial(i);

	return Material[i];
}


u32 CRTTSkyBoxSceneNode::getMaterialCount() const
{
	return 6;
}

} // end namespace scene
} // end namespace irr
