#include "viewer/CFlightAnimator.h"
#include "viewer/CViewerControls.h"
#include "scene/CWorldMapSceneNode.h"
#include "viewer/FrameRules.h"

using namespace irr;

CFlightAnimator::CFlightAnimator(CWorldMapSceneNode* map, const CViewerControls* controls,
	const scene::ISceneNodeAnimatorCameraFPS* walk)
	: Map(map), Controls(controls), Walk(walk)
{
}

void CFlightAnimator::animateNode(scene::ISceneNode* node, u32 timeMs)
{
	// The sky capture draws the scene six times a frame through its own
	// camera, at the time the frame's own draw then has: the time counts
	// from this camera's last animation as the active one.
	if (!node || node->getType() != scene::ESNT_CAMERA
		|| node->getSceneManager()->getActiveCamera() != node)
		return;
	const f32 elapsed = Started ? static_cast<f32>(timeMs - LastTime) : 0.f;
	LastTime = timeMs;
	Started = true;
	scene::ICameraSceneNode* camera = static_cast<scene::ICameraSceneNode*>(node);

	const core::vector3df before = camera->getPosition();
	core::vector3df after = before;
	const s32 climb = (Controls->rising() ? 1 : 0) - (Controls->sinking() ? 1 : 0);
	after.Y += static_cast<f32>(climb) * Walk->getMoveSpeed() * elapsed;
	if (GroundClamp)
	{
		const f32 lowest = groundClampHeight(*Map, after);
		if (!(after.Y >= lowest)) // NaN too
			after.Y = lowest;
	}
	if (after == before)
		return;
	// the first-person animator aimed the camera from where it was: keep
	// the view's direction by moving the target along
	camera->setPosition(after);
	camera->setTarget(camera->getTarget() + (after - before));
	camera->updateAbsolutePosition();
}

scene::ISceneNodeAnimator* CFlightAnimator::createClone(scene::ISceneNode*, scene::ISceneManager*)
{
	return 0;
}
