// The sky's files for a skybox, on the OpenGL driver: a scene of six coloured
// boards on the axes, each with a mark toward its face's right and up, is
// captured and written, and every face, the strip and both panoramas are read
// back by readers of their own here (the engine's PNG loader, a Radiance
// parser, OpenEXR) and checked against the cube-map rule as this file states
// it, not as the code does; seams between faces and across the panorama's
// edge match. Then the capture of the live world against the live sky's own
// textures at the same place. Needs a display: ctest runs it under
// scripts/with-display.

#include "files/SkyForms.h"
#include "scene/CRTTSkyBoxSceneNode.h"
#include "scene/CWorldMapSceneNode.h"
#include "viewer/FrameRules.h"
#include "viewer/SkyCapture.h"
#include "GLWindowFixture.h"
#include "SkyReaders.h"
#include "UnlitMeshes.h"

#include <GL/gl.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace irr;

namespace
{

using namespace sky_readers;

// The rule, written out from the KTX / Direct3D / OpenGL cube-map table in
// the files' axes (right-handed, Y up): for each face in the order px, nx,
// py, ny, pz, nz, the direction it looks along, the direction its columns
// grow toward, and the direction toward row 0.
struct Rule
{
	const char* Name;
	V3 Forward, Right, Up;
};

const Rule Rules[6] = {
	{"px", {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
	{"nx", {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
	{"py", {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
	{"ny", {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
	{"pz", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
	{"nz", {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};

// The viewer draws in the engine's left-handed frame; the files' (X, Y, Z) is its (X, Y, -Z).
core::vector3df viewerOf(const V3& v)
{
	return core::vector3df(static_cast<f32>(v.X), static_cast<f32>(v.Y), static_cast<f32>(-v.Z));
}

// Each board's colour, in the faces' order.
const video::SColor BoardColours[6] = {
	video::SColor(255, 230, 20, 20), video::SColor(255, 20, 230, 230),
	video::SColor(255, 20, 230, 20), video::SColor(255, 230, 20, 230),
	video::SColor(255, 20, 20, 230), video::SColor(255, 230, 230, 20)};
const video::SColor MarkColour(255, 255, 255, 255);

const double BoardDistance = 50, BoardHalf = 20, MarkHalf = 5, MarkAt = 12; // mark centre: MarkAt right and up

Linear linearOf(const video::SColor& c)
{
	return {sky_readers::linearOf(static_cast<double>(c.getRed())), sky_readers::linearOf(static_cast<double>(c.getGreen())),
		sky_readers::linearOf(static_cast<double>(c.getBlue()))};
}

int distance(const video::SColor& a, const video::SColor& b)
{
	return std::max(std::abs(static_cast<int>(a.getRed()) - static_cast<int>(b.getRed())),
		std::max(std::abs(static_cast<int>(a.getGreen()) - static_cast<int>(b.getGreen())),
			std::abs(static_cast<int>(a.getBlue()) - static_cast<int>(b.getBlue()))));
}

void readExr(const std::string& path, Panorama& p)
{
	Imf::InputFile file(path.c_str());
	const Imath::Box2i window = file.header().dataWindow();
	p.Width = window.max.x - window.min.x + 1;
	p.Height = window.max.y - window.min.y + 1;
	ASSERT_NE(file.header().channels().findChannel("R"), nullptr);
	EXPECT_EQ(file.header().channels().findChannel("R")->type, Imf::FLOAT);
	p.Pixels.resize(static_cast<size_t>(p.Width) * p.Height * 3);
	Imf::FrameBuffer frame;
	const char* names[3] = {"R", "G", "B"};
	for (unsigned k = 0; k < 3; ++k)
		frame.insert(names[k], Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(p.Pixels.data() + k),
			3 * sizeof(float), 3 * sizeof(float) * p.Width));
	file.setFrameBuffer(frame);
	file.readPixels(window.min.y, window.max.y);
}

class SkyCaptureGLTest : public GLWindowTest
{
protected:
	void SetUp() override
	{
		openWindow(core::dimension2d<u32>(256, 256), 32, "sky-capture");
	}

	// A flat square of one colour, seen from both sides, unlit.
	void addSquare(const V3& centre, const V3& right, const V3& up, double half, const video::SColor& colour)
	{
		core::vector3df corners[4];
		const double around[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
		for (int k = 0; k < 4; ++k)
			corners[k] = viewerOf(centre + right * (around[k][0] * half) + up * (around[k][1] * half));
		addUnlitSquare(Smgr, corners, colour);
	}

	// A shell around everything whose eight corners differ in colour, so
	// that what lies behind the boards shades smoothly across every face edge.
	void addShell()
	{
		core::vector3df corners[8];
		video::SColor colours[8];
		for (int i = 0; i < 8; ++i)
		{
			const int x = i & 1, y = (i >> 1) & 1, z = (i >> 2) & 1;
			corners[i] = core::vector3df(x ? 200.f : -200.f, y ? 200.f : -200.f, z ? 200.f : -200.f);
			colours[i] = video::SColor(255, x ? 200 : 40, y ? 200 : 40, z ? 200 : 40);
		}
		addUnlitBox(Smgr, corners, colours);
	}
};

video::SColor pixel(video::IImage* image, double column, double row)
{
	return image->getPixel(static_cast<u32>(column), static_cast<u32>(row));
}

TEST_F(SkyCaptureGLTest, BoardsLandOnTheirFacesTheRightWayUpInEveryForm)
{
	addShell();
	for (unsigned f = 0; f < 6; ++f)
	{
		const Rule& r = Rules[f];
		addSquare(r.Forward * BoardDistance, r.Right, r.Up, BoardHalf, BoardColours[f]);
		addSquare(r.Forward * (BoardDistance - 1) + r.Right * MarkAt + r.Up * MarkAt, r.Right, r.Up, MarkHalf, MarkColour);
	}
	const u32 n = 128;
	SkyFaces faces;
	ASSERT_EQ(captureSkyFaces(Driver, Smgr, core::vector3df(0, 0, 0), n, nullptr, 1.f, 3000.f, faces), "");
	bool taken = false;
	ASSERT_EQ(writeSkyFiles(faces, "boards", "{}\n", false, taken), "");

	video::IImage* strip = Driver->createImageFromFile("boards-strip.png");
	ASSERT_NE(strip, nullptr);
	EXPECT_EQ(strip->getDimension(), core::dimension2d<u32>(6 * n, n));
	video::IImage* images[6];
	const double markCell = (MarkAt / BoardDistance + 1) * 0.5 * n; // the mark's centre, in texels from the left or top edge
	for (unsigned f = 0; f < 6; ++f)
	{
		SCOPED_TRACE(Rules[f].Name);
		images[f] = Driver->createImageFromFile((std::string("boards-") + Rules[f].Name + ".png").c_str());
		ASSERT_NE(images[f], nullptr);
		ASSERT_EQ(images[f]->getDimension(), core::dimension2d<u32>(n, n));
		video::IImage* face = images[f];
		EXPECT_LE(distance(pixel(face, n / 2, n / 2), BoardColours[f]), 4);
		// the mark toward the rule's right and up: the top right; nothing at the other three corners
		EXPECT_LE(distance(pixel(face, markCell, n - markCell), MarkColour), 4) << "no mark at the top right";
		EXPECT_LE(distance(pixel(face, n - markCell, n - markCell), BoardColours[f]), 4) << "top left";
		EXPECT_LE(distance(pixel(face, markCell, markCell), BoardColours[f]), 4) << "bottom right";
		EXPECT_LE(distance(pixel(face, n - markCell, markCell), BoardColours[f]), 4) << "bottom left";
		for (u32 y = 0; y < n; y += 7)
			for (u32 x = 0; x < n; x += 7)
				ASSERT_EQ(face->getPixel(x, y), strip->getPixel(f * n + x, y)) << "strip differs at " << x << ", " << y;
	}

	// seams: each texel along a face's edge against the texel of the next
	// face that the direction one texel farther meets, by the rule alone
	int worst = 0;
	for (unsigned f = 0; f < 6; ++f)
		for (u32 i = 0; i < n; ++i)
			for (unsigned edge = 0; edge < 4; ++edge)
			{
				const double a = (i + 0.5) / n * 2 - 1, out = 1 + 1.0 / n; // past the edge by half a texel
				double s = edge == 0 ? -out : edge == 1 ? out : a, t = edge == 2 ? -out : edge == 3 ? out : a;
				const u32 column = edge == 0 ? 0 : edge == 1 ? n - 1 : i, row = edge == 3 ? 0 : edge == 2 ? n - 1 : n - 1 - i;
				const Rule& r = Rules[f];
				const V3 d = r.Forward + r.Right * s + r.Up * t;
				unsigned g = 0;
				for (unsigned k = 1; k < 6; ++k)
					if (d.dot(Rules[k].Forward) > d.dot(Rules[g].Forward))
						g = k;
				ASSERT_NE(g, f);
				const Rule& q = Rules[g];
				const double along = d.dot(q.Forward);
				const double c = (d.dot(q.Right) / along + 1) * 0.5 * n, w = (1 - d.dot(q.Up) / along) * 0.5 * n;
				const video::SColor mine = images[f]->getPixel(column, row);
				const video::SColor theirs = pixel(images[g], std::min<double>(n - 1, c), std::min<double>(n - 1, w));
				worst = std::max(worst, distance(mine, theirs));
			}
	EXPECT_LE(worst, 8) << "a seam between faces differs by " << worst << " of 255";

	// the panoramas: the board along each axis, its mark to the right and up
	std::vector<Panorama> panoramas(2);
	std::string why;
	ASSERT_TRUE(readRadiance("boards.hdr", panoramas[0], why)) << why;
	readExr("boards.exr", panoramas[1]);
	for (unsigned k = 0; k < 2; ++k)
	{
		const Panorama& p = panoramas[k];
		SCOPED_TRACE(k ? "boards.exr" : "boards.hdr");
		ASSERT_EQ(p.Width, 4 * n);
		ASSERT_EQ(p.Height, 2 * n);
		for (unsigned f = 0; f < 6; ++f)
		{
			SCOPED_TRACE(Rules[f].Name);
			const Rule& r = Rules[f];
			const double m = MarkAt / BoardDistance;
			EXPECT_LE(distance(p.along(r.Forward), linearOf(BoardColours[f])), 0.03);
			EXPECT_LE(distance(p.along(r.Forward + r.Right * m + r.Up * m), linearOf(MarkColour)), 0.03) << "no mark at the top right";
			EXPECT_LE(distance(p.along(r.Forward + r.Right * -m + r.Up * m), linearOf(BoardColours[f])), 0.03) << "top left";
			EXPECT_LE(distance(p.along(r.Forward + r.Right * m + r.Up * -m), linearOf(BoardColours[f])), 0.03) << "bottom right";
		}
		// the panorama's left and right edges meet behind it, along -X
		double seam = 0;
		for (unsigned y = 0; y < p.Height; ++y)
			seam = std::max(seam, distance(p.at(0, y), p.at(p.Width - 1, y)));
		EXPECT_LE(seam, 0.03) << "the left and right edges differ";
	}
	// both panoramas hold the same picture, the HDR within its 8 bits of mantissa
	double apart = 0;
	for (unsigned y = 0; y < panoramas[0].Height; y += 3)
		for (unsigned x = 0; x < panoramas[0].Width; x += 3)
			apart = std::max(apart, distance(panoramas[0].at(x, y), panoramas[1].at(x, y)));
	EXPECT_LE(apart, 0.01);
	for (video::IImage* image : images)
		image->drop();
	strip->drop();
}

// The live sky's texture along each axis is the middle of that file face,
// tan(0.465) of its width: its camera draws 0.93 radians where the files' draw
// a quarter turn. The up and down captures are tilted by the engine (it
// nudges an up vector along the view toward +X): the comparison aims each
// live pixel by that camera's own axes, so they are compared as well.
TEST_F(SkyCaptureGLTest, TheLiveWorldsFacesAreTheLiveSkysTextures)
{
	j = 0;
	CWorldMapSceneNode* map = new CWorldMapSceneNode(Smgr);
	map->setScale(core::vector3df(10.f, 10.f, 10.f));
	map->setRotation(core::vector3df(-90.f, 0.f, 0.f));
	map->updateAbsolutePosition();
	const core::vector3df point = skyCapturePoint(*map, core::vector3df(420.f, 0.f, -380.f));
	Driver->beginScene(true, true, video::SColor(0, 0, 0, 255));
	map->renderToSkybox(point);
	Driver->endScene();

	const u32 n = 1024; // the middle of each file face as finely drawn as the live 512
	SkyFaces faces;
	ASSERT_EQ(captureSkyFaces(Driver, Smgr, point, n, map->SkyBox, map->SkyCamera->getNearValue(),
		map->SkyCamera->getFarValue(), faces), "");
	bool taken = false;
	ASSERT_EQ(writeSkyFiles(faces, "live", "{}\n", false, taken), "");
	video::IImage* files[6];
	for (unsigned f = 0; f < 6; ++f)
	{
		files[f] = Driver->createImageFromFile((std::string("live-") + Rules[f].Name + ".png").c_str());
		ASSERT_NE(files[f], nullptr);
	}

	// the live sky's look-at offsets by texture index, and its camera's up
	const core::vector3df looks[6] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
	const u32 live = 512, block = 16;
	const double half = std::tan(0.465);
	for (unsigned i = 0; i < 6; ++i)
	{
		SCOPED_TRACE("live texture " + std::to_string(i));
		std::vector<unsigned char> shot(live * live * 3);
		ASSERT_TRUE(Driver->setRenderTarget(map->SkyTextures[i], false, false));
		glReadBuffer(GL_COLOR_ATTACHMENT0);
		glPixelStorei(GL_PACK_ALIGNMENT, 1);
		glReadPixels(0, 0, live, live, GL_RGB, GL_UNSIGNED_BYTE, shot.data()); // GL's row 0 is the bottom
		glPixelStorei(GL_PACK_ALIGNMENT, 4);
		Driver->setRenderTarget(0, false, false);

		// the engine's look-at in its left-handed frame: right = up x forward
		core::vector3df forward = looks[i], up(0, 1, 0);
		if (std::fabs(forward.dotProduct(up)) > 0.99f)
			up.X += 0.5f;
		core::vector3df right = up.crossProduct(forward).normalize();
		up = forward.crossProduct(right).normalize();

		// block means, 16 x 16 pixels, live against the file resampled
		double sum = 0, most = 0;
		u32 blocks = 0;
		for (u32 by = 0; by < live; by += block)
			for (u32 bx = 0; bx < live; bx += block)
			{
				double liveMean[3] = {}, fileMean[3] = {};
				for (u32 y = by; y < by + block; ++y)
					for (u32 x = bx; x < bx + block; ++x)
					{
						const unsigned char* l = &shot[((live - 1 - y) * live + x) * 3];
						const double a = ((x + 0.5) / live * 2 - 1) * half, b = (1 - (y + 0.5) / live * 2) * half;
						const core::vector3df d = forward + right * static_cast<f32>(a) + up * static_cast<f32>(b);
						const V3 e = {d.X, d.Y, -d.Z}; // the files' axes
						unsigned g = 0;
						for (unsigned k = 1; k < 6; ++k)
							if (e.dot(Rules[k].Forward) > e.dot(Rules[g].Forward))
								g = k;
						const Rule& q = Rules[g];
						const double along = e.dot(q.Forward);
						const video::SColor c = pixel(files[g], (e.dot(q.Right) / along + 1) * 0.5 * n,
							(1 - e.dot(q.Up) / along) * 0.5 * n);
						const double fc[3] = {static_cast<double>(c.getRed()), static_cast<double>(c.getGreen()),
							static_cast<double>(c.getBlue())};
						for (unsigned k = 0; k < 3; ++k)
						{
							liveMean[k] += l[k];
							fileMean[k] += fc[k];
						}
					}
				double worst = 0;
				for (unsigned k = 0; k < 3; ++k)
					worst = std::max(worst, std::fabs(liveMean[k] - fileMean[k]) / (block * block));
				sum += worst;
				most = std::max(most, worst);
				++blocks;
			}
		std::printf("live texture %u: block means differ by %.2f on average, %.2f at most (of 255)\n",
			i, sum / blocks, most);
		EXPECT_LE(sum / blocks, 3.0);
		EXPECT_LE(most, 40.0);
	}
	for (video::IImage* image : files)
		image->drop();
	map->drop();
}

} // end anonymous namespace
