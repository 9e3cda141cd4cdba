// The tests that draw for real: a window on the engine's OpenGL driver,
// opened in a scratch folder holding the atlas (the map node loads
// "background.png" from the working directory), and all of it gone after.
// Run through ctest, which wraps them in scripts/with-display.

#ifndef SELVARINTH_TESTS_GL_WINDOW_FIXTURE_H_INCLUDED
#define SELVARINTH_TESTS_GL_WINDOW_FIXTURE_H_INCLUDED

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class GLWindowTest : public testing::Test
{
protected:
	//! Opens the window, size pixels at bits of colour, in a scratch folder
	//! named after name; a failure is fatal (check HasFatalFailure after).
	void openWindow(const irr::core::dimension2d<irr::u32>& size, irr::u8 bits, const std::string& name)
	{
		const char* display = std::getenv("DISPLAY");
		ASSERT_TRUE(display && *display)
			<< "no DISPLAY: this test draws in a real window; run it through ctest, "
			   "which wraps it in scripts/with-display";
		std::string folder = "/tmp/selvarinth-" + name + "-XXXXXX";
		ASSERT_NE(mkdtemp(folder.data()), nullptr) << "no scratch directory";
		Scratch = folder;
		OldCwd = std::filesystem::current_path();
		std::filesystem::copy_file(std::filesystem::path(SELVARINTH_MEDIA_DIR) / "background.png",
			Scratch / "background.png");
		std::filesystem::current_path(Scratch);
		Device = irr::createDevice(irr::video::EDT_OPENGL, size, bits, false, false, false);
		ASSERT_NE(Device, nullptr) << "could not open an OpenGL window on DISPLAY=" << display;
		Device->getLogger()->setLogLevel(irr::ELL_NONE);
		Driver = Device->getVideoDriver();
		Smgr = Device->getSceneManager();
	}

	void TearDown() override
	{
		if (Device)
			Device->drop();
		if (!OldCwd.empty())
			std::filesystem::current_path(OldCwd);
		if (!Scratch.empty())
			std::filesystem::remove_all(Scratch);
	}

	irr::IrrlichtDevice* Device = nullptr;
	irr::video::IVideoDriver* Driver = nullptr;
	irr::scene::ISceneManager* Smgr = nullptr;
	std::filesystem::path Scratch, OldCwd;
};

#endif
