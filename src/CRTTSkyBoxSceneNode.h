// A skybox of six render-target textures, drawn around the active camera with
// the depth buffer off, before every other node.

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
		/** The texture coordinates are inset by 1/(1.5 * width) of the first
		texture that is not null, in the order front, left, back, right, top,
		bottom; by nothing if all are null or that texture has no width. */
		CRTTSkyBoxSceneNode(video::ITexture* top, video::ITexture* bottom,
			video::ITexture* left, video::ITexture* right,
			video::ITexture* front, video::ITexture* back,
			ISceneNode* parent, ISceneManager* mgr, s32 id);

		~CRTTSkyBoxSceneNode() override;

		void OnRegisterSceneNode() override;

		void render() override;

		const core::aabbox3d<f32>& getBoundingBox() const override;

		//! Material of face i, 0 to 5 in the order front, left, back, right,
		//! top, bottom; any other index gets the base's shared fallback.
		video::SMaterial& getMaterial(u32 i) override;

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
