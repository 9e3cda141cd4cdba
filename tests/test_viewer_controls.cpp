// The viewer's own controls on the null driver: which events its receiver
// takes and what they ask for, the flight animator's rising, sinking and
// ground clamp on a real map node, the worlds N and P step to, the window
// sizes --window takes, the overlay's fading, its text and quads, and the
// screenshot's name.

#include "viewer/CFlightAnimator.h"
#include "viewer/CViewerControls.h"
#include "viewer/FrameRules.h"
#include "InputEvents.h"
#include "viewer/Screenshot.h"
#include "viewer/ViewerKeys.h"
#include "viewer/ViewerOptions.h"
#include "viewer/ViewerOverlay.h"
#include "files/BakedFont.h"
#include "WorldFixture.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace irr;

namespace
{

TEST(ViewerControls, TakesItsOwnKeysAndAsksForWhatEachMeans)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	ASSERT_NE(device, nullptr);
	CViewerControls controls(device);
	const struct { SEvent Event; s32 Worlds, Speed; bool Shot, Clamp, Pointer, Help; const char* Name; } cases[] = {
		{ keyEvent(KEY_KEY_N, true), 1, 0, false, false, false, false, "N" },
		{ keyEvent(KEY_NEXT, true), 1, 0, false, false, false, false, "Page Down" },
		{ keyEvent(KEY_KEY_P, true), -1, 0, false, false, false, false, "P" },
		{ keyEvent(KEY_PRIOR, true), -1, 0, false, false, false, false, "Page Up" },
		{ keyEvent(KEY_PLUS, true), 0, 1, false, false, false, false, "+" },
		{ keyEvent(KEY_ADD, true), 0, 1, false, false, false, false, "keypad +" },
		{ keyEvent(KEY_KEY_CODES_COUNT, true, false, L'+'), 0, 1, false, false, false, false, "a key typing +" },
		{ keyEvent(KEY_MINUS, true), 0, -1, false, false, false, false, "-" },
		{ keyEvent(KEY_SUBTRACT, true), 0, -1, false, false, false, false, "keypad -" },
		{ mouseEvent(EMIE_MOUSE_WHEEL, 0, 0, 1.f), 0, 1, false, false, false, false, "wheel up" },
		{ mouseEvent(EMIE_MOUSE_WHEEL, 0, 0, -2.f), 0, -1, false, false, false, false, "wheel down" },
		{ keyEvent(KEY_F12, true), 0, 0, true, false, false, false, "F12" },
		{ keyEvent(KEY_KEY_G, true), 0, 0, false, true, false, false, "G" },
		{ keyEvent(KEY_KEY_M, true), 0, 0, false, false, true, false, "M" },
		{ keyEvent(KEY_F1, true), 0, 0, false, false, false, true, "F1" },
		{ keyEvent(KEY_KEY_H, true), 0, 0, false, false, false, true, "H" },
		{ keyEvent(KEY_KEY_N, false), 0, 0, false, false, false, false, "N released" },
		{ keyEvent(KEY_F12, false), 0, 0, false, false, false, false, "F12 released" },
	};
	for (const auto& c : cases)
	{
		EXPECT_TRUE(controls.OnEvent(c.Event)) << c.Name << " reached the camera";
		const SViewerRequests r = controls.takeRequests();
		EXPECT_EQ(r.WorldSteps, c.Worlds) << c.Name;
		EXPECT_EQ(r.SpeedSteps, c.Speed) << c.Name;
		EXPECT_EQ(r.Screenshots, c.Shot ? 1u : 0u) << c.Name;
		EXPECT_EQ(r.ToggleGroundClamp, c.Clamp) << c.Name;
		EXPECT_EQ(r.TogglePointer, c.Pointer) << c.Name;
		EXPECT_EQ(r.ShowHelp, c.Help) << c.Name;
	}
	// requests add up until taken, each F12 a shot of its own; two G presses cancel out
	controls.OnEvent(keyEvent(KEY_KEY_N, true));
	controls.OnEvent(keyEvent(KEY_KEY_N, true));
	controls.OnEvent(keyEvent(KEY_KEY_G, true));
	controls.OnEvent(keyEvent(KEY_KEY_G, true));
	for (int press = 0; press < 3; ++press)
	{
		controls.OnEvent(keyEvent(KEY_F12, true));
		controls.OnEvent(keyEvent(KEY_F12, false));
	}
	const SViewerRequests r = controls.takeRequests();
	EXPECT_EQ(r.WorldSteps, 2);
	EXPECT_FALSE(r.ToggleGroundClamp);
	EXPECT_EQ(r.Screenshots, 3u);
	// Shift+F12 its own shot, not F12's; Shift on a key without a row of its own changes nothing
	controls.OnEvent(keyEvent(KEY_F12, true, true));
	controls.OnEvent(keyEvent(KEY_KEY_N, true, true));
	controls.OnEvent(keyEvent(KEY_F1, true));
	controls.OnEvent(keyEvent(KEY_F1, true));
	const SViewerRequests shifted = controls.takeRequests();
	EXPECT_EQ(shifted.Screenshots, 0u);
	EXPECT_EQ(shifted.CleanScreenshots, 1u);
	EXPECT_EQ(shifted.WorldSteps, 1) << "Shift+N is not N";
	EXPECT_FALSE(shifted.ShowHelp) << "F1 twice in one frame did not cancel out";
	device->drop();
}

TEST(ViewerControls, LeavesMovementAndMouseLookToTheCameraUntilThePointerIsReleased)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	ASSERT_NE(device, nullptr);
	CViewerControls controls(device);
	for (EKEY_CODE k : { KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_KEY_W, KEY_KEY_A, KEY_KEY_S, KEY_KEY_D })
		EXPECT_FALSE(controls.OnEvent(keyEvent(k, true))) << "key " << k << " kept from the camera";
	EXPECT_FALSE(controls.OnEvent(mouseEvent(EMIE_MOUSE_MOVED)));
	EXPECT_FALSE(controls.OnEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN)));
	// The same mouse move that returned false above must now be taken; only the pointer's state
	// has changed between the two calls.
	controls.setPointerReleased(true);
	EXPECT_TRUE(controls.OnEvent(mouseEvent(EMIE_MOUSE_MOVED))) << "a released pointer still turns the view";
	EXPECT_FALSE(controls.OnEvent(keyEvent(KEY_KEY_W, true))) << "with the pointer released W no longer reaches the camera";
	// Space and C are held, not requested
	EXPECT_TRUE(controls.OnEvent(keyEvent(KEY_SPACE, true)));
	// This reads a state that lasts from key down to key up, so it needs no takeRequests() and is
	// not cleared by being read.
	EXPECT_TRUE(controls.rising());
	EXPECT_TRUE(controls.OnEvent(keyEvent(KEY_KEY_C, true)));
	EXPECT_TRUE(controls.sinking());
	controls.OnEvent(keyEvent(KEY_SPACE, false));
	controls.OnEvent(keyEvent(KEY_KEY_C, false));
	EXPECT_FALSE(controls.rising());
	EXPECT_FALSE(controls.sinking());
	// Esc still closes
	EXPECT_TRUE(controls.OnEvent(keyEvent(KEY_ESCAPE, true)));
	// Esc shows up in no request field; its effect is seen in run(), which returns false once the
	// device has been told to close.
	EXPECT_FALSE(device->run());
	device->drop();
}

// The node's camera with the viewer's flight on it, animated by hand.
class Flight : public WorldFixture
{
protected:
	// The order matters: the base fixture must come first, since Node, its camera and Device are
	// used here, and Controls and Walk must exist before the animator that is given them.
	void SetUp() override
	{
		WorldFixture::SetUp();
		Controls = new CViewerControls(Device);
		// The cast is unchecked, so it relies on the first-person animator being the first one on
		// the camera's list.
		Walk = static_cast<scene::ISceneNodeAnimatorCameraFPS*>(*Node->Camera->getAnimators().begin());
		Animator = new CFlightAnimator(Node, Controls, Walk);
		Node->setScale(core::vector3df(10.f, 10.f, 10.f));
		// Turning by -90 degrees about X makes the mesh's Z the world's height and its Y the
		// world's negative Z. With the scale of 10, a map of 100 x 100 blocks then spans about 0
		// to 1000 in X and 0 to -1000 in Z.
		Node->setRotation(core::vector3df(-90.f, 0.f, 0.f));
		Smgr->setActiveCamera(Node->Camera);
	}

	// The animator goes before the Controls it was given, and both before the fixture's own
	// teardown. Walk is not dropped: it was only borrowed from the camera.
	void TearDown() override
	{
		Animator->drop();
		delete Controls;
		WorldFixture::TearDown();
	}

	CViewerControls* Controls = nullptr;
	scene::ISceneNodeAnimatorCameraFPS* Walk = nullptr;
	CFlightAnimator* Animator = nullptr;
};

TEST_F(Flight, RisesAndSinksAtTheFlySpeedKeepingTheViewsDirection)
{
	Node->Camera->setPosition(core::vector3df(300.f, 200.f, -300.f));
	Node->Camera->setTarget(core::vector3df(400.f, 200.f, -300.f));
	// The first call only sets the time that later calls measure from; no key is held yet, so the
	// camera stays at 200.
	Animator->animateNode(Node->Camera, 1000);
	Controls->OnEvent(keyEvent(KEY_SPACE, true));
	Animator->animateNode(Node->Camera, 1100); // 0.1 s at 500 units a second
	EXPECT_FLOAT_EQ(Node->Camera->getPosition().Y, 250.f);
	// Position and target must rise by the same 50 units, or the level view would tilt.
	EXPECT_FLOAT_EQ(Node->Camera->getTarget().Y, 250.f);
	Animator->animateNode(Node->Camera, 1100); // the same time again: the sky's draws
	EXPECT_FLOAT_EQ(Node->Camera->getPosition().Y, 250.f);
	Controls->OnEvent(keyEvent(KEY_SPACE, false));
	Controls->OnEvent(keyEvent(KEY_KEY_C, true));
	// Irrlicht's move speed is in units per millisecond, so 1 means 1000 units a second: the next
	// 50 ms sink the camera by 50, from 250 to 200. The changed speed has to take effect on the
	// very next frame.
	Walk->setMoveSpeed(1.f);
	Animator->animateNode(Node->Camera, 1150);
	EXPECT_FLOAT_EQ(Node->Camera->getPosition().Y, 200.f);
	// not the active camera: it stays, and its time counts from its last move
	Smgr->setActiveCamera(Node->SkyCamera);
	// C is still down, so without the check for the active camera these 50 ms would sink it by
	// another 50 units.
	Animator->animateNode(Node->Camera, 1200);
	EXPECT_FLOAT_EQ(Node->Camera->getPosition().Y, 200.f);
}

TEST_F(Flight, TheGroundClampKeepsTheCameraAboveTheBlockUnderItAndOutsideTheMapAboveTheSea)
{
	Animator->GroundClamp = true;
	Controls->OnEvent(keyEvent(KEY_KEY_C, true));
	u32 now = 1000;
	Animator->animateNode(Node->Camera, now);
	// the highest block of the map: outside the map its wrapped and mirrored
	// places must not lift the camera
	s32 peakX = 0, peakY = 0;
	for (s32 y = 0; y < Node->World.Parameters.MapHeight; ++y)
		for (s32 x = 0; x < Node->World.Parameters.MapWidth; ++x)
			if (Node->getMapBlock(x, y).height > Node->getMapBlock(peakX, peakY).height)
			{
				peakX = x;
				peakY = y;
			}
	const f32 peak = Node->getMapBlock(peakX, peakY).height * 10.f + GroundClampMargin;
	ASSERT_GT(peak, 100.f) << "the fixture's world has no land";
	const f32 px = 10.f * peakX, pz = -10.f * peakY;
	// where the camera is, and the height it stops at: a block's own (0 for
	// the one under it), or the sea's outside the map
	const struct { core::vector3df At; bool OverMap; const char* Name; } places[] = {
		{ core::vector3df(500.f, 300.f, -500.f), true, "the middle" },
		{ core::vector3df(250.f, 100.f, -700.f), true, "inside" },
		{ core::vector3df(5.f, 50.f, -5.f), true, "the first block" },
		{ core::vector3df(px, peak + 50.f, pz), true, "the peak" },
		{ core::vector3df(-4.f, 50.f, 4.f), true, "the map's outer corner" },
		{ core::vector3df(px + 1000.f, peak + 50.f, pz), false, "the peak wrapped a map east" },
		{ core::vector3df(px, peak + 50.f, -pz), false, "the peak mirrored north of the map" },
		{ core::vector3df(-px, peak + 50.f, pz), false, "the peak mirrored west of the map" },
		{ core::vector3df(1500.f, 80.f, 400.f), false, "far out" },
		{ core::vector3df(-6.f, 50.f, -5.f), false, "just west of the first block" },
		{ core::vector3df(996.f, 50.f, -500.f), false, "just east of the last column" },
		{ core::vector3df(995.f, 50.f, -500.f), true, "the last column's edge" },
	};
	for (const auto& p : places)
	{
		Node->Camera->setPosition(p.At);
		for (int frame = 0; frame < 300; ++frame) // three seconds of sinking at 100 frames a second
			Animator->animateNode(Node->Camera, now += 10);
		const core::vector3df at = Node->Camera->getPosition();
		EXPECT_FLOAT_EQ(at.Y, groundClampHeight(*Node, at)) << p.Name;
		if (p.OverMap)
		{
			const f32 block = Node->getMapBlock(at.X / 10.f, at.Z / 10.f).height;
			EXPECT_GE(at.Y, block * 10.f + GroundClampMargin) << p.Name;
			EXPECT_GE(at.Y, GroundClampMargin) << "below the water line at " << p.Name;
		}
		else
			EXPECT_FLOAT_EQ(at.Y, GroundClampMargin) << "not held at the sea " << p.Name;
	}
	EXPECT_FLOAT_EQ(groundClampHeight(*Node, core::vector3df(std::nanf(""), 0.f, 0.f)), GroundClampMargin);
	// off, it sinks on
	Animator->GroundClamp = false;
	Node->Camera->setPosition(core::vector3df(500.f, 20.f, -500.f));
	Animator->animateNode(Node->Camera, now += 100);
	EXPECT_LT(Node->Camera->getPosition().Y, 0.f);
}

// Started by world, N and P keep to worlds 1 to MaxWorld and say so at the
// ends, named by world all the way; started by seed, they step by 7 around
// the 32-bit seeds.
TEST(WorldAfter, WorldsStopAtTheirEndsAndSeedsGoAround)
{
	WorldChoice first;
	WorldChoice last;
	last.World = MaxWorld;
	WorldChoice seed5;
	seed5.SeedGiven = true;
	seed5.Seed = 5;
	WorldChoice seed2 = seed5;
	seed2.Seed = 2;
	WorldChoice seedTop = seed5;
	seedTop.Seed = 4294967295u;
	const char* const NoneBefore = "World 1 is the first: there is none before it.";
	const char* const NoneAfter = "World 306783378 is the last: there is none after it.";
	const struct { WorldChoice From; s32 Steps; const char* Name; const char* Stop; } cases[] = {
		{ first, 1, "world 2 (seed 14)", "" },
		{ first, 3, "world 4 (seed 28)", "" },
		{ first, -1, "world 1 (seed 7)", NoneBefore },
		{ first, -5, "world 1 (seed 7)", NoneBefore },
		{ last, 1, "world 306783378 (seed 2147483646)", NoneAfter },
		{ last, -1, "world 306783377 (seed 2147483639)", "" },
		{ last, 1 - MaxWorld, "world 1 (seed 7)", "" },
		{ last, -MaxWorld, "world 1 (seed 7)", NoneBefore },
		{ seed5, 1, "seed 12", "" },
		{ seed2, -1, "seed 4294967291", "" },
		{ seedTop, 1, "seed 6", "" },
	};
	for (const auto& c : cases)
	{
		EXPECT_EQ(worldName(worldAfter(c.From, c.Steps)), c.Name) << worldName(c.From) << " + " << c.Steps;
		EXPECT_EQ(worldStepStop(c.From, c.Steps), c.Stop) << worldName(c.From) << " + " << c.Steps;
	}
	// P at world 1, then N: back in range by number, never by seed
	WorldChoice at = worldAfter(worldAfter(first, -1), 1);
	EXPECT_EQ(worldName(at), "world 2 (seed 14)");
	for (int step = 0; step < 3; ++step)
		at = worldAfter(at, -1);
	EXPECT_EQ(worldName(at), "world 1 (seed 7)");
	EXPECT_EQ(worldName(worldAfter(at, 2)), "world 3 (seed 21)");
}

TEST(WindowSize, TakesWidthByHeightWithinItsSidesAndNothingElse)
{
	const struct { const char* Text; bool Taken; u32 W, H; } cases[] = {
		{ "800x600", true, 800, 600 }, { "64x64", true, 64, 64 }, { "16384x16384", true, 16384, 16384 },
		{ "63x600", false, 0, 0 }, { "800x16385", false, 0, 0 }, { "800", false, 0, 0 },
		{ "800X600", true, 800, 600 }, { "000064x0064", true, 64, 64 }, { "0000000800x600", true, 800, 600 },
		{ "0x600", false, 0, 0 }, { "800xX600", false, 0, 0 }, { "x600", false, 0, 0 }, { "800x", false, 0, 0 },
		{ "+800x600", false, 0, 0 }, { "800x600x2", false, 0, 0 }, { "99999999999x1", false, 0, 0 },
		{ "", false, 0, 0 },
	};
	for (const auto& c : cases)
	{
		core::dimension2d<u32> size(1, 1);
		EXPECT_EQ(parseWindowSize(c.Text, size), c.Taken) << "'" << c.Text << "'";
		if (c.Taken)
			EXPECT_EQ(size, core::dimension2d<u32>(c.W, c.H)) << c.Text;
		else
			EXPECT_EQ(size, core::dimension2d<u32>(1, 1)) << "'" << c.Text << "' changed the size";
	}
}

TEST(Overlay, WholeForItsSecondsThenFadingToNothingAlsoAcrossTheTimersWrap)
{
	EXPECT_EQ(overlayAlpha(1000, 1000), 255u);
	EXPECT_EQ(overlayAlpha(1000, 1000 + OverlayShownMs - 1), 255u);
	// Half-way through the fade the alpha should be about 127; the bounds leave room for rounding
	// and the fade's exact shape.
	const u32 half = overlayAlpha(1000, 1000 + OverlayShownMs + OverlayFadeMs / 2);
	EXPECT_GT(half, 100u);
	EXPECT_LT(half, 155u);
	EXPECT_EQ(overlayAlpha(1000, 1000 + OverlayShownMs + OverlayFadeMs), 0u);
	EXPECT_EQ(overlayAlpha(1000, 1000 + 100000), 0u);
	// Unsigned subtraction across the wrap gives 256 + 100 = 356 ms of age, still within the time
	// the overlay is shown whole.
	EXPECT_EQ(overlayAlpha(0xFFFFFF00u, 100), 255u) << "the timer's wrap ended the overlay";
}

TEST(Overlay, SaysTheWorldTheSpeedAndEveryKeyAndAtTheStartWhereTheMapIs)
{
	SOverlayState state;
	state.World = "world 1 (seed 7)";
	state.SpeedPerSecond = 500.f;
	state.Intro = true;
	const std::string text(core::stringc(overlayText(state).c_str()).c_str());
	for (const char* part : { "world 1 (seed 7)", "500 units/s", "behind you" })
		EXPECT_NE(text.find(part), std::string::npos) << "no '" << part << "' in " << text;
	// every row of the key table, each on its own line of the overlay's last ones
	u32 keyLines = 0;
	for (const SViewerKeyRow& row : viewerKeys())
		keyLines = std::max(keyLines, row.OverlayLine + 1);
	std::vector<std::string> lines;
	for (size_t at = 0, end; at <= text.size(); at = end + 1)
		lines.push_back(text.substr(at, (end = std::min(text.find('\n', at), text.size())) - at));
	ASSERT_GE(lines.size(), keyLines);
	lines.erase(lines.begin(), lines.end() - keyLines);
	for (const SViewerKeyRow& row : viewerKeys())
	{
		ASSERT_LT(row.OverlayLine, lines.size()) << row.Label;
		const std::string said = std::string(row.OverlayLabel) + ": " + row.OverlayDoes;
		EXPECT_NE(lines[row.OverlayLine].find(said), std::string::npos)
			<< "no '" << said << "' on the line '" << lines[row.OverlayLine] << "'";
	}
	for (const std::string& line : lines)
		EXPECT_LE(line.size(), 80u) << "'" << line << "' runs past a small window's width";
	state.Intro = false;
	EXPECT_EQ(core::stringc(overlayText(state).c_str()).find("behind you"), -1);
}

// A manual page's line as it reads: .B and .I join their words with spaces,
// .BR and the other alternating macros with nothing; fonts and quotes left out.
std::string manualText(const std::string& line)
{
	if (line.empty() || line[0] != '.')
		return line;
	const std::string macro = line.substr(0, line.find(' '));
	std::vector<std::string> words;
	bool quoted = false, fresh = true;
	for (size_t i = macro.size(); i < line.size(); ++i)
	{
		const char c = line[i];
		if (c == '"')
			quoted = !quoted;
		else if (c == ' ' && !quoted)
			fresh = true;
		else
		{
			if (fresh)
				words.emplace_back();
			fresh = false;
			if (c == '\\' && i + 1 < line.size())
			{
				if (line[++i] == 'f')
					++i; // a font change
				else
					words.back() += line[i]; // "\-" is a minus
			}
			else
				words.back() += c;
		}
	}
	std::string text;
	for (const std::string& w : words)
		text += (text.empty() || macro.size() > 2 ? "" : " ") + w;
	return text;
}

// The key table is the list of --help and of the manual page, in one order,
// and every key in it does what its row says in the receiver.
TEST(ViewerKeys, HelpAndTheManualPageListTheRowsAndEachKeyDoesWhatItsRowSays)
{
	const std::string help = viewerUsage();
	const std::string keys = help.substr(help.find("keys:\n") + 6);
	std::string listed;
	for (const SViewerKeyRow& row : viewerKeys())
		listed += "  " + (std::string(row.Label) + std::string(24, ' ')).substr(0, 24) + row.Does + "\n";
	EXPECT_EQ(keys.substr(0, keys.find("The same world")), listed);

	// the manual page's CONTROLS: one .TP term per row, its fonts and quotes left out
	std::FILE* page = std::fopen(SELVARINTH_MANUAL_DIR "/selvarinth.1", "r");
	ASSERT_NE(page, nullptr);
	std::vector<std::string> terms;
	bool inside = false, term = false;
	for (char buffer[512]; std::fgets(buffer, sizeof(buffer), page);)
	{
		std::string line(buffer, std::strcspn(buffer, "\n"));
		if (line.rfind(".SH ", 0) == 0)
			inside = line == ".SH CONTROLS";
		else if (inside && term)
		{
			terms.push_back(manualText(line));
			term = false;
		}
		else
			term = inside && line == ".TP";
	}
	std::fclose(page);
	ASSERT_EQ(terms.size(), viewerKeys().size());
	for (size_t i = 0; i < terms.size(); ++i)
		EXPECT_EQ(terms[i], viewerKeys()[i].Label) << "the manual page's control " << i;

	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	ASSERT_NE(device, nullptr);
	CViewerControls controls(device);
	const core::array<SKeyMap> walk = viewerKeyMap();
	for (const SViewerKeyRow& row : viewerKeys())
		for (const SViewerKey& k : row.Keys)
		{
			if (k.Action == EVA_QUIT)
				continue; // closes the device: the test before this tries it
			const SEvent press = keyEvent(k.Key, true, k.Shift, k.Char);
			const std::string name = std::string(row.Label) + " key " + std::to_string(k.Key);
			if (cameraAction(k.Action))
			{
				EXPECT_FALSE(controls.OnEvent(press)) << name << " kept from the camera";
				bool mapped = false;
				for (u32 i = 0; i < walk.size(); ++i)
					mapped |= walk[i].KeyCode == k.Key;
				EXPECT_TRUE(mapped) << name << " not in the camera's key map";
				continue;
			}
			EXPECT_TRUE(controls.OnEvent(press)) << name;
			const SViewerRequests r = controls.takeRequests();
			const s32 speed = k.Action == EVA_FASTER ? 1 : k.Action == EVA_SLOWER ? -1 : 0;
			const s32 worlds = k.Action == EVA_NEXT_WORLD ? 1 : k.Action == EVA_PREVIOUS_WORLD ? -1 : 0;
			EXPECT_EQ(r.SpeedSteps, speed) << name;
			EXPECT_EQ(r.WorldSteps, worlds) << name;
			EXPECT_EQ(r.Screenshots, k.Action == EVA_SCREENSHOT ? 1u : 0u) << name;
			EXPECT_EQ(r.CleanScreenshots, k.Action == EVA_CLEAN_SCREENSHOT ? 1u : 0u) << name;
			EXPECT_EQ(r.Home, k.Action == EVA_HOME) << name;
			EXPECT_EQ(r.ToggleTopView, k.Action == EVA_TOP_VIEW) << name;
			EXPECT_EQ(r.PrintView, k.Action == EVA_PRINT_VIEW) << name;
			EXPECT_EQ(r.ToggleReadout, k.Action == EVA_READOUT) << name;
			EXPECT_EQ(r.ToggleGroundClamp, k.Action == EVA_GROUND_CLAMP) << name;
			EXPECT_EQ(r.TogglePointer, k.Action == EVA_POINTER) << name;
			EXPECT_EQ(r.ShowHelp, k.Action == EVA_HELP) << name;
			EXPECT_EQ(controls.rising(), k.Action == EVA_RISE) << name;
			EXPECT_EQ(controls.sinking(), k.Action == EVA_SINK) << name;
			controls.OnEvent(keyEvent(k.Key, false, k.Shift, k.Char));
		}
	device->drop();
}

// Every speed the keys reach, as the camera holds it, said exactly.
TEST(Overlay, SaysEveryFlySpeedExactly)
{
	const struct { s32 Step; const char* Said; } cases[] = {
		{ -3, "Fly speed 62.5 units/s" }, { -2, "Fly speed 125 units/s" }, { -1, "Fly speed 250 units/s" },
		{ 0, "Fly speed 500 units/s" }, { 1, "Fly speed 1000 units/s" }, { 4, "Fly speed 8000 units/s" },
	};
	for (const auto& c : cases)
	{
		SOverlayState state;
		state.World = "world 1 (seed 7)";
		state.SpeedPerSecond = 0.5f * std::ldexp(1.f, c.Step) * 1000.f; // the camera's units a millisecond
		const core::stringc text(overlayText(state).c_str());
		EXPECT_NE(text.find(c.Said), -1) << text.c_str();
	}
}

// Every pixel of every line in exactly one quad and nothing beside the lines
// (a pixel drawn twice blends twice, a pixel missed loses its letter), and
// quads meeting only on columns of whole blocks.
TEST(Overlay, QuadsCoverEachLinesPixelsOnceMeetingOnWholeBlocks)
{
	const s32 h = COverlayPicture::lineHeight();
	ASSERT_EQ(h % 4, 0) << "lines off the rasteriser's blocks";
	const std::vector<std::vector<s32>> cases = {
		{}, {0}, {3}, {4}, {211, 352, 255, 515, 491, 491, 381, 453, 443}, {0, 40, 0, 7, 0},
		{5, 500, 6, 499, 502}, {100, 100, 100}, {1022, 2, 1022, 3, 1}, {9, 8, 7, 6, 5, 4, 3, 2, 1},
	};
	for (const std::vector<s32>& widths : cases)
	{
		core::array<core::rect<s32>> lines;
		for (size_t i = 0; i < widths.size(); ++i)
		{
			const s32 top = static_cast<s32>(i) * h;
			lines.push_back(core::rect<s32>(0, top, widths[i], widths[i] ? top + h : top));
		}
		const core::array<core::rect<s32>> quads = overlayQuads(lines);
		std::vector<int> drawn(1024 * 256, 0);
		for (u32 q = 0; q < quads.size(); ++q)
		{
			const core::rect<s32>& r = quads[q];
			ASSERT_TRUE(r.isValid() && r.getArea() > 0) << "an empty quad";
			ASSERT_EQ(r.UpperLeftCorner.X % 4, 0) << "a quad starting off the blocks";
			ASSERT_EQ(r.UpperLeftCorner.Y % h, 0);
			ASSERT_EQ(r.LowerRightCorner.Y % h, 0);
			for (s32 y = r.UpperLeftCorner.Y; y < r.LowerRightCorner.Y; ++y)
				for (s32 x = r.UpperLeftCorner.X; x < r.LowerRightCorner.X; ++x)
					++drawn[static_cast<size_t>(y * 1024 + x)];
			// a quad ending off the blocks ends where its one line does: nothing lies right of it
			if (r.LowerRightCorner.X % 4)
			{
				ASSERT_EQ(r.getHeight(), h);
			}
		}
		for (s32 y = 0; y < 256; ++y)
			for (s32 x = 0; x < 1024; ++x)
			{
				const size_t line = static_cast<size_t>(y / h);
				const int inside = line < widths.size() && x < widths[line] ? 1 : 0;
				ASSERT_EQ(drawn[static_cast<size_t>(y * 1024 + x)], inside) << "at " << x << ", " << y
					<< " for lines " << ::testing::PrintToString(widths);
			}
		EXPECT_LE(quads.size(), 2 * widths.size());
	}
}

// White where the font covers, a black outline a pixel around it, nothing
// beyond; the part returned as far as the outline reaches; a line of spaces none.
TEST(Overlay, WritesWhiteTextInABlackOutlineOnNothing)
{
	const s32 h = COverlayPicture::lineHeight();
	std::vector<u32> pixels(static_cast<size_t>(1024 * 2 * h), 0xdeadbeefu);
	const core::rect<s32> part = writeOverlayLine(reinterpret_cast<u8*>(pixels.data()), 4096, h, "Il|");
	EXPECT_EQ(part, core::rect<s32>(0, h, part.LowerRightCorner.X, 2 * h));
	EXPECT_EQ(pixels[0], 0xdeadbeefu) << "rows above the line written";
	std::vector<u8> mask(static_cast<size_t>(1024 * h), 0);
	s32 above = 0;
	for (char c = ' '; c <= '~'; ++c)
		above = std::max(above, OverlayFont.glyph(c).Top);
	coverBakedText(OverlayFont, mask.data(), 1024, h, 1, 1 + above, "Il|");
	s32 reach = 0;
	for (s32 y = 0; y < h; ++y)
		for (s32 x = 0; x < 1024; ++x)
		{
			const video::SColor p(pixels[static_cast<size_t>((h + y) * 1024 + x)]);
			u8 near = 0;
			for (s32 dy = -1; dy <= 1; ++dy)
				for (s32 dx = -1; dx <= 1; ++dx)
					if (y + dy >= 0 && y + dy < h && x + dx >= 0 && x + dx < 1024)
						near = std::max(near, mask[static_cast<size_t>((y + dy) * 1024 + x + dx)]);
			const u8 c = mask[static_cast<size_t>(y * 1024 + x)];
			if (c == 255)
			{
				ASSERT_EQ(p.color, 0xffffffffu) << "letter at " << x << ", " << y;
			}
			else if (c == 0)
			{
				// the outline: black, as covered as the most covered of the text's pixels around
				ASSERT_EQ(p.color, video::SColor(near, 0, 0, 0).color) << "outline at " << x << ", " << y;
			}
			if (p.getAlpha())
				reach = std::max(reach, x + 1);
		}
	EXPECT_EQ(part.LowerRightCorner.X, reach);
	EXPECT_GT(reach, OverlayFont.textWidth("Il|"));
	const core::rect<s32> spaces = writeOverlayLine(reinterpret_cast<u8*>(pixels.data()), 4096, 0, "   ");
	EXPECT_EQ(spaces.getArea(), 0);
	EXPECT_EQ(pixels[5], 0u) << "a line of spaces left what was there";
}

// A notice (N or P at the end of the worlds) stands on its own line under the world's.
TEST(Overlay, PutsANoticeUnderTheWorld)
{
	SOverlayState state;
	state.World = "world 1 (seed 7)";
	state.Notice = "World 1 is the first: there is none before it.";
	const std::string text(core::stringc(overlayText(state).c_str()).c_str());
	EXPECT_EQ(text.substr(0, text.find("Fly speed")),
		"Selvarinth map: world 1 (seed 7)\nWorld 1 is the first: there is none before it.\n");
	state.Notice.clear();
	EXPECT_EQ(std::string(core::stringc(overlayText(state).c_str()).c_str()).find("first:"), std::string::npos);
}

// The first line names the world, and after it only the generation
// parameters that differ from the defaults.
TEST(Overlay, NamesTheParametersThatDifferAfterTheWorld)
{
	SOverlayState state;
	state.World = "seed 5";
	// The state is captured by reference, so the second call sees the parameters set after the
	// first.
	const auto firstLine = [&state] {
		const core::stringc text(overlayText(state).c_str());
		return std::string(text.subString(0, text.findFirst('\n')).c_str());
	};
	EXPECT_EQ(firstLine(), "Selvarinth map: seed 5");
	SWorldParameters p;
	p.MapWidth = 200;
	p.SmoothRadius = 2;
	// Only the width was changed, yet the size is named whole, as 200x100; parameters left at
	// their defaults are absent.
	state.Parameters = parametersNamed(p);
	EXPECT_EQ(firstLine(), "Selvarinth map: seed 5, size 200x100, smooth radius 2");
}

// The viewer reads the world options as the tool does: --size alone scales the
// seeds, and the overlay names the count the world is generated with, which
// the node keeps for every world N and P switch to.
TEST(Overlay, NamesTheSeedsASizeAloneGenerates)
{
	const struct { std::vector<const char*> Arguments; s32 Seeds; const char* Named; } cases[] = {
		{ { "--size", "512" }, 3408, "size 512x512, seeds 3408" },
		{ { "--size", "100" }, 130, "" },
		{ { "--size", "512", "--seeds", "130" }, 130, "size 512x512" },
		{ { "--window", "0800X600", "--size", "150x100" }, 195, "size 150x100, seeds 195" },
	};
	for (const auto& c : cases)
	{
		std::vector<char*> argv = { const_cast<char*>("selvarinth") };
		for (const char* a : c.Arguments)
			argv.push_back(const_cast<char*>(a));
		argv.push_back(nullptr);
		ViewerOptions options;
		ASSERT_EQ(parseViewerOptions(static_cast<int>(argv.size() - 1), argv.data(), "test", options), -1)
			<< c.Named;
		EXPECT_EQ(options.Parameters.SeedCount, c.Seeds) << c.Named;
		SOverlayState state;
		state.World = "world 1 (seed 7)";
		state.Parameters = parametersNamed(options.Parameters);
		const core::stringc text(overlayText(state).c_str());
		EXPECT_EQ(std::string(text.subString(0, text.findFirst('\n')).c_str()),
			std::string("Selvarinth map: world 1 (seed 7)") + (*c.Named ? ", " : "") + c.Named);
	}
}

// The seed, the size and every parameter changed (as the overlay names them,
// with dashes for spaces), the local time and the shot's count in its second.
TEST(ScreenshotName, NamesTheSeedTheSizeEveryParameterChangedTheTimeAndTheCount)
{
	std::tm t = std::tm();
	t.tm_year = 2026 - 1900;
	t.tm_mon = 11;
	t.tm_mday = 25;
	t.tm_hour = 15;
	t.tm_min = 30;
	t.tm_sec = 5;
	const SWorldParameters defaults;
	SWorldParameters wide;
	wide.MapWidth = 200;
	wide.MapHeight = 150;
	SWorldParameters smoothed;
	smoothed.SmoothRadius = 8;
	smoothed.ShoreRadius = 0;
	SWorldParameters all = wide;
	all.SeedCount = 500;
	all.SmoothPasses = 2;
	all.SmoothRadius = 256;
	all.ShoreRadius = 64;
	const struct { u32 Seed; SWorldParameters Parameters; unsigned Count; const char* Name; } cases[] = {
		{ 7, defaults, 1, "selvarinth-seed-7-size-100x100-20261225-153005-1.png" },
		{ 7, defaults, 3, "selvarinth-seed-7-size-100x100-20261225-153005-3.png" },
		{ 4294967295u, defaults, 10000, "selvarinth-seed-4294967295-size-100x100-20261225-153005-10000.png" },
		{ 7, wide, 1, "selvarinth-seed-7-size-200x150-20261225-153005-1.png" },
		{ 5, smoothed, 2, "selvarinth-seed-5-size-100x100-smooth-radius-8-shore-radius-0-20261225-153005-2.png" },
		{ 7, all, 1, "selvarinth-seed-7-size-200x150-seeds-500-smooth-passes-2-smooth-radius-256-"
			"shore-radius-64-20261225-153005-1.png" },
	};
	for (const auto& c : cases)
	{
		const std::string name = screenshotName(c.Seed, c.Parameters, t, c.Count);
		EXPECT_EQ(name, c.Name);
		EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-."), std::string::npos) << name;
	}
}

} // end namespace
