// fence_race: the smallest engine-only program that shows llvmpipe's fence
// race. Stock scene nodes only: a textured cube, a camera, six render-target
// textures filled every frame, then the window. Every render-target switch
// flushes a scene to llvmpipe's rasteriser threads; when the main thread
// finds a scene's fence already counted full, it frees the fence while the
// last rasteriser thread may still be inside its mutex unlock.
//   fence_race [SECONDS]   (default 60; exits 0 when the time is up)

#include <irrlicht.h>

#include <cstdio>
#include <cstdlib>

using namespace irr;

int main(int argc, char** argv)
{
	const u32 seconds = argc > 1 ? static_cast<u32>(std::atoi(argv[1])) : 60;

	IrrlichtDevice* device = createDevice(video::EDT_OPENGL, core::dimension2d<u32>(640, 480), 16,
		false, false, false, 0);
	if (!device)
	{
		std::fprintf(stderr, "fence_race: no OpenGL device\n");
		return 1;
	}
	video::IVideoDriver* driver = device->getVideoDriver();
	scene::ISceneManager* smgr = device->getSceneManager();

	scene::ISceneNode* cube = smgr->addCubeSceneNode(10.f);
	cube->setMaterialFlag(video::EMF_LIGHTING, false);
	smgr->addCameraSceneNode(0, core::vector3df(0.f, 10.f, -20.f), core::vector3df(0.f, 0.f, 0.f));

	video::ITexture* targets[6];
	for (u32 i = 0; i < 6; ++i)
		targets[i] = driver->addRenderTargetTexture(core::dimension2d<u32>(512, 512));
	cube->setMaterialTexture(0, targets[0]);

	const u32 end = device->getTimer()->getRealTime() + seconds * 1000;
	u32 frames = 0;
	while (device->run() && device->getTimer()->getRealTime() < end)
	{
		driver->beginScene(true, true, video::SColor(255, 0, 0, 255));
		for (u32 i = 0; i < 6; ++i)
		{
			driver->setRenderTarget(targets[i], true, true, video::SColor(255, 40 * i, 0, 0));
			cube->setRotation(core::vector3df(0.f, 60.f * i, 0.f));
			smgr->drawAll();
		}
		driver->setRenderTarget(0, false, false);
		smgr->drawAll();
		driver->endScene();
		++frames;
	}
	std::printf("fence_race: %u frames in %u s\n", frames, seconds);
	device->drop();
	return 0;
}
