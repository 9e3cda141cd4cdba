/*
 * Carries camera poses between the --view text, the engine's camera and places worked out from the
 * map's size, and fits the clip planes and fog to them. SViewPose is the common form: parseView,
 * homeView and topView fill one, applyPose puts it on a camera, poseOf reads it back and
 * viewOption prints it. viewPlanes works out near and far for one place and placeViewPlanes sets
 * them, so they go stale once the camera or map changes.
 */
#include "viewer/ViewerViews.h"

#include "scene/CWorldMapSceneNode.h"
#include "viewer/FrameRules.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace irr;

namespace
{

// A number as --view takes one: finite, the whole text read.
bool readNumber(const std::string& text, f32& value)
{
	// strtod skips leading white space by itself, so a number that starts with it has to be
	// refused here.
	if (text.empty() || text.size() > 64 || std::isspace(static_cast<unsigned char>(text[0])))
		return false;
	char* end = nullptr;
	const double v = std::strtod(text.c_str(), &end);
	if (end != text.c_str() + text.size() || !(std::fabs(v) <= 1e30)) // NaN fails too; a float holds the rest
		return false;
	value = static_cast<f32>(v);
	return std::isfinite(value);
}

f32 finiteOr(f32 v, f32 fallback)
{
	return std::isfinite(v) ? v : fallback;
}

} // end anonymous namespace

std::string parseView(const std::string& text, SViewPose& pose)
{
	f32 v[5];
	size_t at = 0;
	for (u32 i = 0; i < 5; ++i)
	{
		const size_t comma = text.find(',', at);
		// The first four numbers must have a comma after them and the fifth must not: "1,2,3,4"
		// fails at i = 3, a sixth number at i = 4. With no comma left, the huge length makes
		// substr take the rest.
		if ((i < 4) != (comma != std::string::npos) || !readNumber(text.substr(at, comma - at), v[i]))
			return "--view takes X,Y,Z,YAW,PITCH (world units and degrees), not '" + text + "'";
		at = comma + 1;
	}
	for (u32 i = 0; i < 3; ++i)
		if (std::fabs(v[i]) > FarthestView)
			return "--view takes a place at most 1e9 world units out, not '" + text + "'";
	if (std::fabs(v[4]) > 90.f)
		return "--view takes a pitch from -90 to 90 degrees, not '" + text + "'";
	// pose is written only from here on, so a refused text leaves it untouched.
	pose.Position = core::vector3df(v[0], v[1], v[2]);
	// fmod keeps the sign, hence the turn added below: -90 becomes 270, and 725 becomes 5.
	pose.Yaw = std::fmod(v[3], 360.f);
	pose.Yaw += pose.Yaw < 0.f ? 360.f : 0.f;
	pose.Pitch = core::clamp(v[4], -SteepestPitch, SteepestPitch);
	return "";
}

std::string viewOption(const SViewPose& pose)
{
	char line[256];
	std::snprintf(line, sizeof(line), "--view %.3f,%.3f,%.3f,%.3f,%.3f",
		static_cast<double>(pose.Position.X), static_cast<double>(pose.Position.Y),
		static_cast<double>(pose.Position.Z), static_cast<double>(pose.Yaw), static_cast<double>(pose.Pitch));
	return line;
}

SViewPose poseOf(const scene::ICameraSceneNode& camera)
{
	SViewPose pose;
	pose.Position = camera.getPosition();
	const core::vector3df angle = (camera.getTarget() - camera.getAbsolutePosition()).getHorizontalAngle();
	pose.Yaw = finiteOr(angle.Y, 0.f);
	const f32 down = finiteOr(angle.X, 0.f); // the engine's: 0 to 90 down, 270 to 360 up
	// Turns the engine's angle into degrees above the horizon: 30 becomes -30, and 350 becomes 10.
	pose.Pitch = down > 180.f ? 360.f - down : -down;
	return pose;
}

void applyPose(scene::ICameraSceneNode& camera, const SViewPose& pose)
{
	const f32 yaw = pose.Yaw * core::DEGTORAD;
	const f32 pitch = core::clamp(pose.Pitch, -SteepestPitch, SteepestPitch) * core::DEGTORAD;
	const core::vector3df look(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
	camera.setPosition(pose.Position);
	// setPosition alone leaves the absolute position stale, and poseOf measures the direction from
	// that.
	camera.updateAbsolutePosition();
	// the target as far out as the place: far from the origin a float keeps the direction
	const f32 out = core::max_(100.f, finiteOr(pose.Position.getLength(), 100.f));
	camera.setTarget(pose.Position + look * out);
}

core::vector3df mapCentre(const CWorldMapSceneNode& map)
{
	// block (x, y) is drawn from x - 0.5 to x + 0.5, ten units a block, rows along -Z
	return core::vector3df((map.World.Parameters.MapWidth - 1) * 5.f, 0.f,
		-(map.World.Parameters.MapHeight - 1) * 5.f);
}

SViewPose homeView(const CWorldMapSceneNode& map, f32 fov, f32 aspect)
{
	const f32 fill = 0.9f; // of the window's width or height, whichever the map meets first
	const f32 halfWide = map.World.Parameters.MapWidth * 5.f, halfDeep = map.World.Parameters.MapHeight * 5.f;
	// Half the height seen per unit of distance. The clamp keeps the tangent positive and finite,
	// so the divisions below hold for any fov.
	const f32 slope = std::tan(core::clamp(finiteOr(fov, core::PI / 2.5f), 0.1f, 3.f) / 2.f);
	const f32 shape = aspect > 0.f && std::isfinite(aspect) ? aspect : 4.f / 3.f;
	// The greater of the heights that fit the depth and the width. For 200 x 100 blocks, slope 1
	// and shape 4/3, that is max(500, 750) / 0.9, about 833 units.
	const f32 height = core::max_(halfDeep / slope, halfWide / (slope * shape)) / fill;
	// the camera looks as steeply down as it can, from a little behind the
	// centre, so that the centre lies in the middle of the view
	SViewPose pose;
	pose.Yaw = 0.f;
	pose.Pitch = -SteepestPitch;
	const core::vector3df centre = mapCentre(map);
	// At 88 degrees down the view's middle meets sea level height / tan(88) further along +Z, so
	// the camera stands that far back: about 29 units for a height of 833.
	pose.Position = core::vector3df(centre.X, height, centre.Z - height / std::tan(SteepestPitch * core::DEGTORAD));
	return pose;
}

SViewPose topView(const CWorldMapSceneNode& map)
{
	SViewPose pose;
	pose.Pitch = -SteepestPitch;
	const core::vector3df centre = mapCentre(map);
	pose.Position = core::vector3df(centre.X, TopViewHeight,
		centre.Z - TopViewHeight / std::tan(SteepestPitch * core::DEGTORAD));
	return pose;
}

core::matrix4 topProjection(const CWorldMapSceneNode& map, f32 aspect, f32 nearPlane, f32 farPlane)
{
	const f32 shape = aspect > 0.f && std::isfinite(aspect) ? aspect : 4.f / 3.f;
	// The width that holds both sides of the map: 200 x 100 blocks at shape 4/3 give max(2000,
	// 1333) / 0.9, about 2222 units, and a height of 1667.
	const f32 wide = core::max_(map.World.Parameters.MapWidth * 10.f, map.World.Parameters.MapHeight * 10.f * shape) / 0.9f;
	core::matrix4 projection;
	projection.buildProjectionMatrixOrthoLH(wide, wide / shape, nearPlane, farPlane);
	return projection;
}

bool liftAboveGround(CWorldMapSceneNode& map, scene::ICameraSceneNode& camera)
{
	const core::vector3df at = camera.getPosition();
	if (!overDrawnMap(map, at))
		return false;
	const f32 ground = groundClampHeight(map, at);
	// A NaN height fails the comparison and leaves the camera alone.
	if (!(at.Y < ground))
		return false;
	// The whole pose is read and applied again because moving the position alone would leave the
	// old target and so turn the view.
	SViewPose pose = poseOf(camera);
	pose.Position.Y = ground;
	applyPose(camera, pose);
	return true;
}

SViewPlanes viewPlanes(CWorldMapSceneNode& map, const core::vector3df& position, f32 viewDistance)
{
	SViewPlanes planes;
	const f32 wide = map.World.Parameters.MapWidth * 10.f, deep = map.World.Parameters.MapHeight * 10.f;
	const f32 height = finiteOr(position.Y, 0.f);
	if (viewDistance > 0.f)
		planes.Far = viewDistance;
	else
		planes.Far = core::clamp(std::sqrt(wide * wide + deep * deep) + core::max_(height, 0.f),
			DefaultFarPlane, 2.f * FarthestView);
	// Up to the default far plane the near plane keeps its default too. A map of 200 x 150 blocks
	// seen from 1000 up has Far = 2500 + 1000 = 3500, so Near may grow to 3500 / 3000, about 1.17.
	if (planes.Far > DefaultFarPlane)
	{
		// over the map its ground; elsewhere the sea
		const f32 ground = overDrawnMap(map, position) ? groundClampHeight(map, position) - GroundClampMargin : 0.f;
		const f32 clearance = finiteOr(height - ground, 0.f);
		// Near the ground the clearance decides: 2 units above it give 1. At or below the ground
		// the clamp holds Near at its default.
		planes.Near = core::clamp(core::min_(planes.Far / PlaneRatio, clearance / 2.f), DefaultNearPlane, planes.Far / 2.f);
	}
	return planes;
}

void placeViewPlanes(CWorldMapSceneNode& map, video::IVideoDriver* driver, f32 viewDistance, bool fog, bool top)
{
	scene::ICameraSceneNode& camera = *map.Camera;
	const SViewPlanes planes = viewPlanes(map, camera.getPosition(), viewDistance);
	camera.setNearValue(planes.Near);
	camera.setFarValue(planes.Far);
	// This has to follow the two setters above, as each rebuilds the camera's perspective
	// projection and would overwrite this one.
	if (top)
		camera.setProjectionMatrix(topProjection(map, camera.getAspectRatio(), planes.Near, planes.Far), true);
	if (fog) // in the sky's clear colour, over the whole reach
		driver->setFog(video::SColor(0, 0, 0, 255), video::EFT_FOG_LINEAR, planes.Far * 0.1f, planes.Far);
}

bool inView(const scene::ICameraSceneNode& camera, const core::vector3df& point)
{
	// The frustum's planes face outward, so a point in front of one is outside; a point exactly on
	// a plane still counts as in view.
	const scene::SViewFrustum* frustum = camera.getViewFrustum();
	for (u32 i = 0; i < scene::SViewFrustum::VF_PLANE_COUNT; ++i)
		if (frustum->planes[i].classifyPointRelation(point) == core::ISREL3D_FRONT)
			return false;
	return true;
}
