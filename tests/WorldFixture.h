// A map node on the engine's null driver, for tests that need no window.

#ifndef SELVARINTH_WORLD_FIXTURE_H_INCLUDED
#define SELVARINTH_WORLD_FIXTURE_H_INCLUDED

#include "CWorldMapSceneNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class WorldFixture : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = irr::createDevice(irr::video::EDT_NULL);
		ASSERT_NE(Device, nullptr);
		Device->getLogger()->setLogLevel(irr::ELL_NONE);
		Driver = Device->getVideoDriver();
		Smgr = Device->getSceneManager();
		j = 0; // the first world, whatever ran before in this process
		Node = new CWorldMapSceneNode(Smgr);
	}

	void TearDown() override
	{
		Node->drop(); // the scene root still holds it until the device goes
		Device->drop();
	}

	//! Replaces the grid by a crafted one; rows[y][x] is a type digit 0 to 7.
	void craft(const std::vector<std::string>& rows, irr::f32 height = 1.f)
	{
		WorldMap& world = Node->World;
		world.Parameters.MapHeight = static_cast<irr::s32>(rows.size());
		world.Parameters.MapWidth = static_cast<irr::s32>(rows[0].size());
		world.Blocks.set_used(world.Parameters.MapWidth * world.Parameters.MapHeight);
		for (irr::s32 y = 0; y < world.Parameters.MapHeight; ++y)
			for (irr::s32 x = 0; x < world.Parameters.MapWidth; ++x)
				world.Blocks[x + y * world.Parameters.MapWidth] = MapBlock{ height, rows[y][x] - '0', 0 };
	}

	//! The grid as type digits, row 0 first.
	std::vector<std::string> types()
	{
		std::vector<std::string> rows;
		for (irr::s32 y = 0; y < Node->World.Parameters.MapHeight; ++y)
		{
			std::string row;
			for (irr::s32 x = 0; x < Node->World.Parameters.MapWidth; ++x)
				row += static_cast<char>('0' + Node->getMapBlock(x, y).type);
			rows.push_back(row);
		}
		return rows;
	}

	//! Position of a block in Blocks, the way the lookup resolved it.
	long indexOf(const MapBlock& b) const { return &b - Node->World.Blocks.const_pointer(); }

	irr::IrrlichtDevice* Device = nullptr;
	irr::video::IVideoDriver* Driver = nullptr;
	irr::scene::ISceneManager* Smgr = nullptr;
	CWorldMapSceneNode* Node = nullptr;
};

#endif
