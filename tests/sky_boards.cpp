// Writes the sky's files of a scene made to be read: six boards, each of its
// own colour, on the axes of the files, each with a white mark toward its
// face's right and up, inside a shell whose eight corners differ in colour,
// so that every point off the boards says where it lies too. Drawn by the
// viewer's own capture and written by its own writer, for the engines'
// tests to read (tests/test_sky_engines.sh). Needs a display.
// usage: sky_boards PREFIX SIZE

#include "files/SkyForms.h"
#include "viewer/SkyCapture.h"
#include "UnlitMeshes.h"

#include <irrlicht.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace irr;

namespace
{

struct Board
{
	core::vector3df Forward, Right, Up; // the files' axes, as the cube-map rule lays out each face
	video::SColor Colour;
};

// In the faces' order px, nx, py, ny, pz, nz.
const Board Boards[6] = {
	{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {255, 220, 40, 40}},
	{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {255, 40, 200, 220}},
	{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {255, 40, 200, 40}},
	{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {255, 200, 40, 200}},
	{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {255, 40, 40, 220}},
	{{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {255, 220, 200, 40}}};

const f32 Distance = 50, Half = 15, MarkAt = 10, MarkHalf = 4;

// A square of one colour in the files' axes, drawn in the viewer's.
void addSquare(scene::ISceneManager* smgr, const core::vector3df& centre, const core::vector3df& right,
	const core::vector3df& up, f32 half, video::SColor colour)
{
	core::vector3df corners[4];
	const f32 around[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
	for (int k = 0; k < 4; ++k)
		corners[k] = filesAxesOf(centre + right * (around[k][0] * half) + up * (around[k][1] * half));
	addUnlitSquare(smgr, corners, colour);
}

void addShell(scene::ISceneManager* smgr)
{
	core::vector3df corners[8];
	video::SColor colours[8];
	for (int i = 0; i < 8; ++i)
	{
		const int x = i & 1, y = (i >> 1) & 1, z = (i >> 2) & 1;
		corners[i] = filesAxesOf(core::vector3df(x ? 200.f : -200.f, y ? 200.f : -200.f, z ? 200.f : -200.f));
		colours[i] = video::SColor(255, x ? 230 : 30, y ? 230 : 30, z ? 230 : 30);
	}
	addUnlitBox(smgr, corners, colours);
}

} // namespace

int main(int argc, char** argv)
{
	if (argc != 3)
	{
		std::fprintf(stderr, "usage: sky_boards PREFIX SIZE\n");
		return 2;
	}
	const std::string prefix = argv[1];
	const u32 size = static_cast<u32>(std::strtoul(argv[2], nullptr, 10));
	IrrlichtDevice* device = createDevice(video::EDT_OPENGL, core::dimension2d<u32>(256, 256), 32);
	if (!device)
	{
		std::fprintf(stderr, "sky_boards: no OpenGL window\n");
		return 1;
	}
	device->getLogger()->setLogLevel(ELL_NONE);
	scene::ISceneManager* smgr = device->getSceneManager();
	addShell(smgr);
	for (const Board& b : Boards)
	{
		addSquare(smgr, b.Forward * Distance, b.Right, b.Up, Half, b.Colour);
		addSquare(smgr, b.Forward * (Distance - 1) + b.Right * MarkAt + b.Up * MarkAt, b.Right, b.Up, MarkHalf,
			video::SColor(255, 255, 255, 255));
	}
	SkyFaces faces;
	std::string error = captureSkyFaces(device->getVideoDriver(), smgr, core::vector3df(0, 0, 0), size, nullptr, 1.f,
		3000.f, faces);
	bool taken = false;
	if (error.empty())
		error = writeSkyFiles(faces, prefix, "{\"scene\": \"six boards on the axes\"}\n", false, taken);
	device->drop();
	if (!error.empty())
	{
		std::fprintf(stderr, "sky_boards: %s\n", error.c_str());
		return 1;
	}
	return 0;
}
