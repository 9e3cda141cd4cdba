// The viewer's frame at two world sizes in one window, in turns: the same
// node, camera and frame (six sky captures, then the scene through the
// user's camera) on the 100 x 100 world and on a large one, whose mesh is
// drawn in pieces culled against each view, the far ones from coarse
// levels as the viewer draws them. Prints the frame rate of each,
// per view, and the ratio large/default; the target is at least 1/3.
//
// The size is set on the node's members before generating again, as the
// tests do; the programs take no size option yet.
//
//   cd build && bench/frame_sizes [SIZE [SECONDS [ROUNDS [PIECE_SIDE [DETAIL_PIXELS [SEEDS]]]]]]
//     (beside background.png; default 1024, 3, 3, the node's own side, the viewer's
//     coarse-level setting (0: every piece in full), the default seeds)

#include "scene/CWorldMapSceneNode.h"
#include "viewer/FrameRules.h"

#include <irrlicht.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace irr;

namespace
{

// Frames a second over seconds of the viewer's frame from the camera at pos looking along forward.
f64 frameRate(IrrlichtDevice* device, CWorldMapSceneNode* map, const core::vector3df& pos,
	const core::vector3df& forward, f64 seconds)
{
	video::IVideoDriver* driver = device->getVideoDriver();
	scene::ISceneManager* smgr = device->getSceneManager();
	map->Camera->setPosition(pos);
	map->Camera->setTarget(pos + forward * 100.f);
	map->Camera->updateAbsolutePosition();
	ITimer* timer = device->getTimer();
	const u32 start = timer->getRealTime();
	u32 frames = 0, now = start;
	while (device->run() && now - start < seconds * 1000.0)
	{
		driver->beginScene(true, true, video::SColor(0, 0, 0, 255));
		map->renderToSkybox(skyCapturePoint(*map, map->Camera->getPosition()));
		smgr->drawAll();
		driver->endScene();
		++frames;
		now = timer->getRealTime();
	}
	return frames * 1000.0 / std::max<u32>(now - start, 1);
}

f64 median(std::vector<f64> v)
{
	std::sort(v.begin(), v.end());
	return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // end anonymous namespace

int main(int argc, char** argv)
{
	const s32 size = argc > 1 ? std::atoi(argv[1]) : 1024;
	const f64 seconds = argc > 2 ? std::atof(argv[2]) : 3.0;
	const s32 rounds = argc > 3 ? std::atoi(argv[3]) : 3;
	const s32 side = argc > 4 ? std::atoi(argv[4]) : 0; // the node's own unless given
	const f32 detail = argc > 5 ? static_cast<f32>(std::atof(argv[5])) : ViewerDetailPixels; // as the viewer draws
	const s32 seeds = argc > 6 ? std::atoi(argv[6]) : 0; // the large world's, if given: more land, more hills
	if (size < 8 || size > 4096 || !(seconds > 0.0) || rounds < 1)
	{
		std::fprintf(stderr, "usage: frame_sizes [SIZE 8..4096 [SECONDS [ROUNDS [PIECE_SIDE [DETAIL_PIXELS [SEEDS]]]]]]\n");
		return 2;
	}

	IrrlichtDevice* device = createDeviceEx(viewerDeviceParameters());
	if (!device)
	{
		std::fprintf(stderr, "frame_sizes: no OpenGL window\n");
		return 1;
	}
	device->setWindowCaption(L"Selvarinth frame sizes");
	CWorldMapSceneNode* map = new CWorldMapSceneNode(device->getSceneManager());
	map->setScale(core::vector3df(10.f, 10.f, 10.f));
	map->setRotation(core::vector3df(-90.f, 0.f, 0.f));
	map->Camera->setInputReceiverEnabled(false); // no mouse turns it meanwhile
	if (side > 0)
		map->World.PieceSide = side;
	map->CoarseBelowPixels = detail;

	// the viewer's first place, and a flight over the middle looking along the ground
	struct View { const char* Name; bool Middle; core::vector3df Forward; };
	const View Views[] = {
		{"first view", false, core::vector3df(0.f, 0.f, 1.f)},
		{"over the middle", true, core::vector3df(1.f, -0.3f, -1.f)},
	};
	const s32 Sizes[] = {100, size};
	std::vector<f64> rates[2][2]; // [view][size]

	for (s32 round = 0; round < rounds; ++round)
		for (u32 s = 0; s < 2; ++s)
		{
			map->World.Parameters.MapWidth = map->World.Parameters.MapHeight = Sizes[s];
			map->World.Parameters.SeedCount = s == 1 && seeds > 0 ? seeds : 130;
			j = 0; // the first world at either size
			map->generateMap();
			map->updateAbsolutePosition();
			for (u32 v = 0; v < 2; ++v)
			{
				const f32 middle = Sizes[s] * 5.f; // world units: 10 a block
				const core::vector3df pos = Views[v].Middle ? core::vector3df(middle, 300.f, -middle)
					: core::vector3df(0.f, 0.f, 0.f);
				frameRate(device, map, pos, Views[v].Forward, 0.5); // warm-up
				const f64 fps = frameRate(device, map, pos, Views[v].Forward, seconds);
				rates[v][s].push_back(fps);
				std::printf("frame_sizes: round %d, %d x %d, %s: %.1f FPS (%u pieces, %u coarse, of %u in the last draw)\n",
					round + 1, Sizes[s], Sizes[s], Views[v].Name, fps, map->DrawnPieces, map->DrawnCoarse,
					map->World.Pieces.empty() ? 1u : map->World.Pieces.size());
				std::fflush(stdout);
			}
		}

	for (u32 v = 0; v < 2; ++v)
	{
		const f64 small = median(rates[v][0]), large = median(rates[v][1]);
		std::printf("frame_sizes: %s: median 100 x 100 %.1f FPS, %d x %d %.1f FPS, ratio %.3f (%s the target 1/3)\n",
			Views[v].Name, small, size, size, large, large / small, large * 3 >= small ? "meets" : "below");
	}
	device->closeDevice();
	device->run();
	device->drop();
	return 0;
}
