// A world's grid laid by hand: no device, no scene, nothing generated. For
// tests of the lookup and the generation steps on grids of their own; those
// that need a generated world or the node take WorldFixture.

#ifndef SELVARINTH_GRID_FIXTURE_H_INCLUDED
#define SELVARINTH_GRID_FIXTURE_H_INCLUDED

#include "world/WorldMap.h"
#include "world/WorldRandom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

//! Replaces world's grid by a crafted one; rows[y][x] is a type digit 0 to 7, every block at height.
inline void craftGrid(WorldMap& world, const std::vector<std::string>& rows, irr::f32 height = 1.f)
{
	world.Parameters.MapHeight = static_cast<irr::s32>(rows.size());
	world.Parameters.MapWidth = static_cast<irr::s32>(rows[0].size());
	world.Blocks.set_used(world.Parameters.MapWidth * world.Parameters.MapHeight);
	for (irr::s32 y = 0; y < world.Parameters.MapHeight; ++y)
		for (irr::s32 x = 0; x < world.Parameters.MapWidth; ++x)
			world.Blocks[x + y * world.Parameters.MapWidth] = MapBlock{ height, rows[y][x] - '0', 0 };
}

//! world's grid as type digits, row 0 first.
inline std::vector<std::string> gridTypes(const WorldMap& world)
{
	std::vector<std::string> rows;
	for (irr::s32 y = 0; y < world.Parameters.MapHeight; ++y)
	{
		std::string row;
		for (irr::s32 x = 0; x < world.Parameters.MapWidth; ++x)
			row += static_cast<char>('0' + world.getMapBlock(x, y).type);
		rows.push_back(row);
	}
	return rows;
}

class GridFixture : public ::testing::Test
{
protected:
	//! Replaces the grid by a crafted one; rows[y][x] is a type digit 0 to 7.
	void craft(const std::vector<std::string>& rows, irr::f32 height = 1.f) { craftGrid(World, rows, height); }

	//! The grid as type digits, row 0 first.
	std::vector<std::string> types() const { return gridTypes(World); }

	//! Position of a block in Blocks, the way the lookup resolved it.
	long indexOf(const MapBlock& b) const { return &b - World.Blocks.const_pointer(); }

	//! Draws from the process's generator, as the node's world does, so that worldSrand seeds it.
	WorldMap World{ SWorldParameters(), &worldGenerator() };
};

#endif
