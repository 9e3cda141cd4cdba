// Views to come back to and the planes the view is drawn between: Home over
// the whole map, a view given as --view and printed by V, the camera lifted
// out of a new world's ground, and the far plane that follows the world.

#ifndef SELVARINTH_VIEWER_VIEWS_H_INCLUDED
#define SELVARINTH_VIEWER_VIEWS_H_INCLUDED

#include <irrlicht.h>

#include <string>

class CWorldMapSceneNode;

//! A camera's place and direction: world units, and degrees. Yaw 0 looks
//! along +Z, 90 along +X; pitch is above the horizon, negative below.
struct SViewPose
{
	irr::core::vector3df Position;
	irr::f32 Yaw = 0.f;
	irr::f32 Pitch = 0.f;
};

//! Steepest pitch a view takes either way, as the first-person camera keeps it.
const irr::f32 SteepestPitch = 88.f;

//! Largest distance from the origin, in world units, --view takes a camera to.
const irr::f32 FarthestView = 1e9f;

//! The far plane the engine's camera starts with, kept while the whole world fits in it.
const irr::f32 DefaultFarPlane = 3000.f;

//! Nearest plane the camera ever takes, as the engine's camera starts with.
const irr::f32 DefaultNearPlane = 1.f;

//! Far over near plane the view keeps at most while the camera is high enough for it.
const irr::f32 PlaneRatio = 3000.f;

//! Reads "X,Y,Z,YAW,PITCH" into pose; "" or why it is no view.
std::string parseView(const std::string& text, SViewPose& pose);

//! "--view X,Y,Z,YAW,PITCH": the pose as a line the viewer takes back.
std::string viewOption(const SViewPose& pose);

//! Where camera is and looks.
SViewPose poseOf(const irr::scene::ICameraSceneNode& camera);

//! Puts camera at pose, its pitch within SteepestPitch.
void applyPose(irr::scene::ICameraSceneNode& camera, const SViewPose& pose);

//! The view from above the map's centre looking down, the whole map in a
//! view of the vertical field fov (radians) and the aspect ratio given.
SViewPose homeView(const CWorldMapSceneNode& map, irr::f32 fov, irr::f32 aspect);

//! Height of the top view's camera above the sea, in world units: over any ground.
const irr::f32 TopViewHeight = 1000.f;

//! The top view's place: straight above the map's centre looking down (T).
SViewPose topView(const CWorldMapSceneNode& map);

//! The top view's orthographic projection: the whole map, most of the window, in a view of that aspect ratio.
irr::core::matrix4 topProjection(const CWorldMapSceneNode& map, irr::f32 aspect, irr::f32 nearPlane, irr::f32 farPlane);

//! Lifts camera to the ground clamp's height where it is over the map below
//! it, looking as it did; true when it moved. For a new world in place.
bool liftAboveGround(CWorldMapSceneNode& map, irr::scene::ICameraSceneNode& camera);

//! The near and far planes for a camera at position over map.
struct SViewPlanes
{
	irr::f32 Near = DefaultNearPlane;
	irr::f32 Far = DefaultFarPlane;
};

//! The planes: far enough to see the whole map from the camera's height (the
//! map's diagonal plus the height), never nearer than the engine's own;
//! viewDistance > 0 sets the far plane instead. The near plane grows with
//! the far one so depth keeps its precision, but never past half the
//! camera's height above the ground. A camera anywhere, NaN too, gets finite planes.
SViewPlanes viewPlanes(CWorldMapSceneNode& map, const irr::core::vector3df& position, irr::f32 viewDistance);

//! Gives map's camera the planes for its place, orthographic from above
//! when top, and the fog's reach when fog.
void placeViewPlanes(CWorldMapSceneNode& map, irr::video::IVideoDriver* driver, irr::f32 viewDistance, bool fog, bool top);

//! Whether the point lies in camera's view.
bool inView(const irr::scene::ICameraSceneNode& camera, const irr::core::vector3df& point);

//! The centre of the map at sea level, in world units.
irr::core::vector3df mapCentre(const CWorldMapSceneNode& map);

#endif
