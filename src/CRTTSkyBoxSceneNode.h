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
		CRTTSkyBoxSceneNode(video::ITexture* top, video::ITexture* bottom,
			video::ITexture* left, video::ITexture* right,
			video::ITexture* front, video::ITexture* back,
			ISceneNode* parent, ISceneManager* mgr, s32 id);

		virtual ~CRTTSkyBoxSceneNode();

		virtual void OnRegisterSceneNode();

		virtual void render();

		virtual const core::aabbox3d<f32>& getBoundingBox() const;

		virtual video::SMaterial& getMaterial(u32 i);

		virtual u32 getMaterialCount() const;

		core::aabbox3d<f32> Box;
		u16 Indices[6];
		video::S3DVertex Vertices[24];
		video::SMaterial Material[6];
	};

} // end namespace scene
} // end namespace irr

#endif
