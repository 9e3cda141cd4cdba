// A map node on the engine's null driver, its first world generated, for
// tests that need that world or the node itself; no window.

#ifndef SELVARINTH_WORLD_FIXTURE_H_INCLUDED
#define SELVARINTH_WORLD_FIXTURE_H_INCLUDED

#include "scene/CWorldMapSceneNode.h"
#include "GridFixture.h"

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
	void craft(const std::vector<std::string>& rows, irr::f32 height = 1.f) { craftGrid(Node->World, rows, height); }

	//! The grid as type digits, row 0 first.
	std::vector<std::string> types() { return gridTypes(Node->World); }

	//! The first world again at width x height, in pieces of side blocks past oneDraw vertices.
	void regenerateInPieces(irr::s32 width, irr::s32 height, irr::s32 side, irr::u32 oneDraw = 65536)
	{
		Node->World.Parameters.MapWidth = width;
		Node->World.Parameters.MapHeight = height;
		Node->World.PieceSide = side;
		Node->World.OneDrawVertices = oneDraw;
		j = 0;
		Node->generateMap();
	}

	//! Position of a block in Blocks, the way the lookup resolved it.
	long indexOf(const MapBlock& b) const { return &b - Node->World.Blocks.const_pointer(); }

	irr::IrrlichtDevice* Device = nullptr;
	irr::video::IVideoDriver* Driver = nullptr;
	irr::scene::ISceneManager* Smgr = nullptr;
	CWorldMapSceneNode* Node = nullptr;
};

#endif
