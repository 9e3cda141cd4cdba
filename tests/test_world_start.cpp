// Any world at once: the k-th world of a run, generated in turn after the
// ones before it, is the world a new node generates first from seed 7k.

#include "WorldFixture.h"

#include <cstring>

using namespace irr;

namespace
{

// Everything generation leaves behind, compared bit for bit: a height of -0
// against 0, or a NaN, would pass an ==.
void expectSameWorld(const CWorldMapSceneNode& a, const CWorldMapSceneNode& b)
{
	ASSERT_EQ(a.World.Parameters.MapWidth, b.World.Parameters.MapWidth);
	ASSERT_EQ(a.World.Parameters.MapHeight, b.World.Parameters.MapHeight);
	ASSERT_EQ(a.World.Blocks.size(), b.World.Blocks.size());
	for (u32 i = 0; i < a.World.Blocks.size(); ++i)
	{
		const MapBlock &p = a.World.Blocks[i], &q = b.World.Blocks[i];
		ASSERT_TRUE(std::memcmp(&p.height, &q.height, sizeof p.height) == 0 && p.type == q.type
			&& p.diagonal == q.diagonal)
			<< "block " << i % a.World.Parameters.MapWidth << "," << i / a.World.Parameters.MapWidth;
	}
	ASSERT_EQ(a.World.Vertices.size(), b.World.Vertices.size());
	for (u32 i = 0; i < a.World.Vertices.size(); ++i)
	{
		const video::S3DVertex &p = a.World.Vertices[i], &q = b.World.Vertices[i];
		ASSERT_TRUE(std::memcmp(&p.Pos, &q.Pos, sizeof p.Pos) == 0
			&& std::memcmp(&p.Normal, &q.Normal, sizeof p.Normal) == 0 && p.Color == q.Color
			&& std::memcmp(&p.TCoords, &q.TCoords, sizeof p.TCoords) == 0)
			<< "vertex " << i;
	}
	ASSERT_EQ(a.World.Indices.size(), b.World.Indices.size());
	EXPECT_TRUE(std::memcmp(a.World.Indices.const_pointer(), b.World.Indices.const_pointer(),
		a.World.Indices.size() * sizeof(u16)) == 0);
	EXPECT_EQ(a.World.Box, b.World.Box);
}

using WorldStart = WorldFixture;

TEST_F(WorldStart, TheKthWorldOfARunIsTheFirstWorldFromSeed7K)
{
	// Node holds world 1; each pass moves it on by one generation
	for (s32 k = 1; k <= 12; ++k)
	{
		SCOPED_TRACE(testing::Message() << "world " << k);
		if (k > 1)
			Node->generateMap();
		const s32 seed = j;
		ASSERT_EQ(seed, 7 * k);

		startAtWorld(k);
		CWorldMapSceneNode* direct = new CWorldMapSceneNode(Smgr);
		EXPECT_EQ(j, seed);
		expectSameWorld(*direct, *Node);
		direct->remove(); // from the root, which held the other reference
		direct->drop();
	}
}

TEST_F(WorldStart, DiagonalsLeftInTheGridChangeNoWorld)
{
	j = 0;
	CWorldMapSceneNode* fresh = new CWorldMapSceneNode(Smgr); // world 1 on a new grid
	for (const s32 left : { 1, 2 })
	{
		SCOPED_TRACE(testing::Message() << "every block left split " << left);
		for (u32 i = 0; i < Node->World.Blocks.size(); ++i)
			Node->World.Blocks[i].diagonal = left;
		j = 0;
		Node->generateMap();
		expectSameWorld(*Node, *fresh);
	}
	fresh->remove();
	fresh->drop();
}

TEST_F(WorldStart, TheLastWorldTheCounterHoldsIsReachedWithoutOverflow)
{
	const s32 last = 2147483647 / 7;
	startAtWorld(last);
	Node->generateMap();
	EXPECT_EQ(j, 7 * last);
	EXPECT_TRUE(Node->Generated);
}

TEST_F(WorldStart, AnySeedIsReachedAndTheNextFollowsItModulo2To32)
{
	// near 0, across INT_MAX, where the counter turns negative, and at the top
	for (const u32 seed : {0u, 1u, 6u, 2147483640u, 2147483647u, 2147483648u, 2147483653u,
			4294967288u, 4294967295u})
	{
		SCOPED_TRACE(testing::Message() << "seed " << seed);
		startAtSeed(seed);
		Node->generateMap();
		EXPECT_EQ(static_cast<u32>(j), seed);
		EXPECT_TRUE(Node->Generated);

		Node->generateMap(); // the next world of the run, 7 on
		const u32 next = static_cast<u32>(j);
		EXPECT_EQ(next, static_cast<u32>((static_cast<u64>(seed) + 7) % 4294967296u));
		startAtSeed(next);
		CWorldMapSceneNode* direct = new CWorldMapSceneNode(Smgr);
		expectSameWorld(*direct, *Node);
		direct->remove();
		direct->drop();
	}
}

} // end anonymous namespace
