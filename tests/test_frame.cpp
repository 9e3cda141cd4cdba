// The frame loop's rules: the sky capture point under the camera, the caption
// and the view's aspect ratio; and what the viewer says when it gets no
// window or loses its display.

#include "viewer/FrameRules.h"
#include "platform/ProgramMessage.h"
#include "platform/WindowFailure.h"
#include "WorldFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

using irr::core::vector3df;

TEST(CaptureHeight, TwentyPerUnitOfHeightPlusTenButNeverBelowTen)
{
	const float inf = std::numeric_limits<float>::infinity();
	const struct { float block, expected; } cases[] = {
		{ -1e30f, 10.f }, // deep water
		{ -3.f, 10.f },
		{ -0.5f, 10.f },  // exactly 0 before the floor
		{ -0.25f, 10.f }, // 5 before the floor
		{ 0.f, 10.f },
		{ 0.125f, 12.5f },
		{ 1.5f, 40.f },
		{ 8.5f, 180.f },
		{ -inf, 10.f },
		{ inf, inf },
	};
	for (const auto& c : cases)
		EXPECT_EQ(captureHeight(c.block), c.expected) << "block height " << c.block;
}

TEST(CaptureHeight, NaNHeightCapturesAtTheFloor)
{
	EXPECT_EQ(captureHeight(std::nanf("")), 10.f);
}

TEST(WindowCaption, NamesTheDriverTheFrameRateInPlainDecimalAndTheSeed)
{
	const struct { const wchar_t* driver; irr::s32 fps; irr::u32 seed; const wchar_t* expected; } cases[] = {
		{ L"OpenGL 4.5", 60, 7, L"Selvarinth map [OpenGL 4.5] FPS:60, seed 7" },
		{ L"OpenGL 4.5", -1, 7, L"Selvarinth map [OpenGL 4.5] FPS:-1, seed 7" },
		{ L"OpenGL 4.5", 0, 0, L"Selvarinth map [OpenGL 4.5] FPS:0, seed 0" },
		{ L"OpenGL 4.5", 12345, 14, L"Selvarinth map [OpenGL 4.5] FPS:12345, seed 14" },
		{ L"OpenGL 4.5", INT_MAX, 4294967295u, L"Selvarinth map [OpenGL 4.5] FPS:2147483647, seed 4294967295" },
		{ L"OpenGL 4.5", INT_MIN, 2147483646u, L"Selvarinth map [OpenGL 4.5] FPS:-2147483648, seed 2147483646" },
		{ L"", 7, 5, L"Selvarinth map [] FPS:7, seed 5" },
	};
	for (const auto& c : cases)
		EXPECT_EQ(std::wstring(windowCaption(c.driver, c.fps, c.seed).c_str()), c.expected) << "fps " << c.fps;
}

// On the seeded 100 x 100 world: every block but the one expected is raised
// high, so a lookup that lands elsewhere shows in the capture height.
using SkyCapturePoint = WorldFixture;

TEST_F(SkyCapturePoint, TakesXAndZFromTheCameraAndTheHeightFromTheBlockBelow)
{
	const struct { vector3df camera; irr::s32 column, row; float height, expectedY; } cases[] = {
		{ vector3df(-15.f, 777.f, -15.f), 1, 1, 1.5f, 40.f },     // both mirrored
		{ vector3df(25.f, 0.f, -5.f), 2, 0, 0.25f, 15.f },       // X picks the column, Z the row
		{ vector3df(5.f, 0.f, -25.f), 0, 2, 0.125f, 12.5f },
		{ vector3df(4.f, -50.f, -994.f), 0, 99, 0.5f, 20.f },    // far edge of the map
		{ vector3df(1005.f, 0.f, -1005.f), 0, 0, 3.f, 70.f },    // past it: wraps round
		{ vector3df(-9.99f, 0.f, 9.99f), 0, 0, 3.f, 70.f },      // truncated toward zero
		{ vector3df(505.f, 300.f, -505.f), 50, 50, -2.f, 10.f }, // over water
	};
	for (const auto& c : cases)
	{
		for (irr::u32 i = 0; i < Node->World.Blocks.size(); ++i)
			Node->World.Blocks[i].height = 100.f;
		Node->getMapBlock(c.column, c.row).height = c.height;

		const vector3df p = skyCapturePoint(*Node, c.camera);
		EXPECT_EQ(p.X, c.camera.X) << "camera at " << c.camera.X << ", " << c.camera.Z;
		EXPECT_EQ(p.Y, c.expectedY) << "camera at " << c.camera.X << ", " << c.camera.Z;
		EXPECT_EQ(p.Z, c.camera.Z) << "camera at " << c.camera.X << ", " << c.camera.Z;
	}
}

TEST(ViewerDevice, IsAQuietWindowOf1024By768At16BitsWithoutStencilOrVsync)
{
	const irr::SIrrlichtCreationParameters p = viewerDeviceParameters();
	EXPECT_EQ(p.DriverType, irr::video::EDT_OPENGL);
	EXPECT_EQ(p.WindowSize, irr::core::dimension2d<irr::u32>(1024, 768));
	EXPECT_EQ(p.Bits, 16);
	EXPECT_FALSE(p.Fullscreen);
	EXPECT_FALSE(p.Stencilbuffer);
	EXPECT_FALSE(p.Vsync);
	EXPECT_EQ(p.EventReceiver, nullptr);
	EXPECT_EQ(p.LoggingLevel, irr::ELL_NONE); // the engine's log would go to standard output
}

// The lines as the viewer writes them, its name set as main sets it.
TEST(WindowFailureMessage, OneLineNamingNoDisplayOrTheDisplayAndOpenGL)
{
	setProgramName("selvarinth");
	const struct { const char* display; std::string expected; } cases[] = {
		{ nullptr, "selvarinth: cannot open the window: no display (DISPLAY is not set)\n" },
		{ "", "selvarinth: cannot open the window: no display (DISPLAY is not set)\n" },
		{ ":99", "selvarinth: cannot open the window on display :99: it cannot be reached, or it offers no OpenGL\n" },
		{ "host:0.0", "selvarinth: cannot open the window on display host:0.0: it cannot be reached, or it offers no OpenGL\n" },
		// outside text: shown, never obeyed, and the message stays one line
		{ ":1\x1b]0;OWNED\a\n:2", "selvarinth: cannot open the window on display :1\\x1b]0;OWNED\\x07\\x0a:2: it cannot be reached, or it offers no OpenGL\n" },
	};
	for (const auto& c : cases)
		EXPECT_EQ(programLine(displayFailureMessage(c.display)), c.expected) << "DISPLAY " << (c.display ? c.display : "unset");
}

TEST(DisplayLostMessage, OneLineNamingTheDisplayPrintably)
{
	setProgramName("selvarinth");
	const struct { const char* display; std::string expected; } cases[] = {
		{ ":99", "selvarinth: lost the connection to display :99; the window is gone\n" },
		{ nullptr, "selvarinth: lost the connection to display ; the window is gone\n" },
		{ ":1\n\x1b[2J", "selvarinth: lost the connection to display :1\\x0a\\x1b[2J; the window is gone\n" },
	};
	for (const auto& c : cases)
		EXPECT_EQ(programLine(displayLostMessage(c.display)), c.expected) << "DISPLAY " << (c.display ? c.display : "unset");
}

TEST(ViewAspectRatio, TheScreensWidthOverItsHeightAndNoChangeWithoutArea)
{
	const struct { irr::u32 width, height; float current, expected; } cases[] = {
		{ 1024, 768, 1.f, 1024.f / 768.f }, // the window as it opens
		{ 1260, 420, 4.f / 3.f, 3.f },      // widened by the window manager
		{ 400, 800, 4.f / 3.f, 0.5f },      // taller than wide
		{ 1, 1, 2.f, 1.f },
		{ 0, 768, 1.25f, 1.25f },           // shrunk to nothing: the last ratio stays
		{ 1024, 0, 1.25f, 1.25f },
		{ 0, 0, 1.25f, 1.25f },
	};
	for (const auto& c : cases)
		EXPECT_EQ(viewAspectRatio(irr::core::dimension2d<irr::u32>(c.width, c.height), c.current), c.expected)
			<< c.width << " x " << c.height;
}

// The engine's first-person camera starts with the screen's ratio: at the
// window's own size the rule leaves it exactly as it was, so the picture too.
TEST(ViewAspectRatio, LeavesTheCameraOfAnUnresizedWindowAsTheEngineMadeIt)
{
	irr::SIrrlichtCreationParameters params;
	params.DriverType = irr::video::EDT_NULL;
	params.WindowSize = viewerDeviceParameters().WindowSize;
	params.LoggingLevel = irr::ELL_NONE;
	irr::IrrlichtDevice* device = irr::createDeviceEx(params);
	ASSERT_NE(device, nullptr);
	irr::scene::ICameraSceneNode* camera = device->getSceneManager()->addCameraSceneNodeFPS();
	const float engines = camera->getAspectRatio();
	EXPECT_EQ(viewAspectRatio(device->getVideoDriver()->getScreenSize(), 0.f), engines);
	device->drop();
}
