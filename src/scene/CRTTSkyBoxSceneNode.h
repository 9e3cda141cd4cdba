// A skybox of six render-target textures, drawn with the depth buffer off, before every other node.

#ifndef SELVARINTH_C_RTT_SKY_BOX_SCENE_NODE_H_INCLUDED
#define SELVARINTH_C_RTT_SKY_BOX_SCENE_NODE_H_INCLUDED

#include <irrlicht.h>

namespace irr
{
namespace scene
{

	//! Six textured quads around the camera; takes no reference on its textures.
	class CRTTSkyBoxSceneNode : public ISceneNode
	{
	public:

		//! Any texture may be null; that face is then drawn untextured.
		CRTTSkyBoxSceneNode(video::ITexture* top, video::ITexture* bottom,
			video::ITexture* left, video::ITexture* right,
			video::ITexture* front, video::ITexture* back,
			ISceneNode* parent, ISceneManager* mgr, s32 id);

		//! Releases nothing: the textures belong to whoever passed them in.
		~CRTTSkyBoxSceneNode() override;

		//! Registers the node in the sky-box pass while it is visible.
		void OnRegisterSceneNode() override;

		//! Draws the six faces centred on the active camera.
		void render() override;

		//! Box; the node is never culled against it.
		const core::aabbox3d<f32>& getBoundingBox() const override;

		//! Material of face i: front, left, back, right, top, bottom; past them the base's.
		video::SMaterial& getMaterial(u32 i) override;

		//! Six, one a face.
		u32 getMaterialCount() const override;

		//! Always (-1,-1,-1) to (1,1,1); the cube is drawn 10 units each way around the camera.
		core::aabbox3d<f32> Box;
		//! The two triangles of one face, shared by all six.
		u16 Indices[6];
		//! Four per face: face f at 4f to 4f+3.
		video::S3DVertex Vertices[24];
		//! One per face, the face's texture in layer 0.
		video::SMaterial Material[6];
	};

} // end namespace scene
} // end namespace irr

#endif
