// Rising and sinking at the fly speed, and the ground clamp, on the user's
// camera, after the first-person animator has moved it.

#ifndef SELVARINTH_C_FLIGHT_ANIMATOR_H_INCLUDED
#define SELVARINTH_C_FLIGHT_ANIMATOR_H_INCLUDED

#include <irrlicht.h>

class CViewerControls;
class CWorldMapSceneNode;

//! Moves its camera up (Space) or down (C) at the walk's speed, and above the ground when clamped.
class CFlightAnimator : public irr::scene::ISceneNodeAnimator
{
public:

	//! map gives the ground, controls the keys held, walk the move speed.
	CFlightAnimator(CWorldMapSceneNode* map, const CViewerControls* controls,
		const irr::scene::ISceneNodeAnimatorCameraFPS* walk);

	//! Moves node, a camera, only while it is the active one, as the first-person animator does.
	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;

	//! No clone: one camera, one flight.
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
		irr::scene::ISceneManager* newManager = 0) override;

	//! Whether the camera is kept above the ground; off at start.
	bool GroundClamp = false;

private:

	CWorldMapSceneNode* Map;
	const CViewerControls* Controls;
	const irr::scene::ISceneNodeAnimatorCameraFPS* Walk;
	irr::u32 LastTime = 0;
	bool Started = false;
};

#endif
