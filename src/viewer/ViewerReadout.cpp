/*
 * Builds the overlay's line on the camera's place. readoutText asks blockUnder for the grid block
 * below the pose, names it or says the pose is off the map, then adds position, heading and speed.
 */
#include "viewer/ViewerReadout.h"

#include "scene/CWorldMapSceneNode.h"
#include "viewer/ViewerOverlay.h"
#include "viewer/ViewerViews.h"
#include "world/BlockTypes.h"

#include <cmath>
#include <cstdio>

using namespace irr;

bool blockUnder(const CWorldMapSceneNode& map, const core::vector3df& position, s32& x, s32& y)
{
	// block (x, y) is drawn from x - 0.5 to x + 0.5, ten units a block, rows along -Z
	const f32 gx = std::floor(position.X / 10.f + 0.5f), gy = std::floor(-position.Z / 10.f + 0.5f);
	// Written as a negated whole so that NaN, which fails every comparison, counts as off the map;
	// x and y are then left as they were. X = 14.9 gives block 1, X = 15 block 2.
	if (!(gx >= 0.f && gy >= 0.f && gx < static_cast<f32>(map.World.Parameters.MapWidth)
		&& gy < static_cast<f32>(map.World.Parameters.MapHeight)))
		return false;
	x = static_cast<s32>(gx);
	y = static_cast<s32>(gy);
	return true;
}

std::string readoutText(CWorldMapSceneNode& map, const SViewPose& pose, f32 speedPerSecond)
{
	char line[512]; // wide enough for any float in %.1f
	s32 x = 0, y = 0;
	if (blockUnder(map, pose.Position, x, y))
	{
		const MapBlock& block = map.World.getMapBlock(x, y);
		const char* type = block.type >= 0 && block.type < BlockTypeCount ? BlockTypes[block.type].Name : "?";
		std::snprintf(line, sizeof(line), "Over block %d, %d: %s, height %.2f", static_cast<int>(x),
			static_cast<int>(y), type, static_cast<double>(block.height));
	}
	else
		std::snprintf(line, sizeof(line), "Off the map");
	std::string text = line;
	// Adding 0.f turns a negative zero, as -Z gives at Z = 0, into plain 0.0.
	std::snprintf(line, sizeof(line), "   at %.1f, %.1f, %.1f up   heading %.0f   ",
		static_cast<double>(pose.Position.X / 10.f + 0.f), static_cast<double>(-pose.Position.Z / 10.f + 0.f),
		static_cast<double>(pose.Position.Y / 10.f + 0.f), static_cast<double>(pose.Yaw));
	return text + line + speedText(speedPerSecond) + " units/s";
}
