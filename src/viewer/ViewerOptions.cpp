/*
 * Turns the command line into ViewerOptions, prints the help and version, and works out which
 * world a step leads to. One table of option rows serves both parsing and --help, and the key
 * table supplies the help's keys. parseViewerOptions parses against the rows first, then answers
 * --help or --version, then checks and copies the values one by one, stopping at the first misuse.
 * worldAfter and worldStepStop share one rule for the ends of the numbered worlds and must change
 * together.
 */
#include "viewer/ViewerOptions.h"

#include "viewer/SkyCapture.h"
#include "viewer/ViewerKeys.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

const char* const Program = "selvarinth";

// Each id ties a row of viewerRows to the place in parseViewerOptions that reads its value back,
// so a new option needs an id, a row and a reader.
enum E_VIEWER_OPTION
{
	EVO_HELP = 1,
	EVO_VERSION,
	EVO_MAX_FPS,
	EVO_VSYNC,
	EVO_FULLSCREEN,
	EVO_WINDOW,
	EVO_VIEW_DISTANCE,
	EVO_FOG,
	EVO_VIEW,
	EVO_SKY,
	EVO_SCREENSHOT_SCALE,
	EVO_CAPTURE_SKY,
	EVO_SKY_SIZE
};

// The viewer's own rows, then the world's.
const std::vector<OptionRow>& viewerRows()
{
	// Built once, at the first call. The limits in the rows are numbers or constants, but the help
	// texts spell them out by hand, so a changed limit needs its text changed as well.
	static const std::vector<OptionRow> rows = [] {
		std::vector<OptionRow> r = {
			{EVO_MAX_FPS, "max-fps", 0, EOV_NUMBER, "N", 1, MaxFrameCap,
				"at most N frames a second (1 to 1000), sleeping between\nthem; by default as many as the machine draws",
				AllCommands, false},
			{EVO_VSYNC, "vsync", 0, EOV_NONE, nullptr, 0, 0,
				"ask the driver to wait for the screen's vertical sync", AllCommands, false},
			{EVO_FULLSCREEN, "fullscreen", 0, EOV_NONE, nullptr, 0, 0,
				"full screen, at the desktop's size unless --window is given", AllCommands, false},
			{EVO_WINDOW, "window", 0, EOV_TEXT, "WxH", 0, 0,
				"the window's size in pixels (default 1024x768)", AllCommands, false},
			{EVO_VIEW_DISTANCE, "view-distance", 0, EOV_NUMBER, "N", 1, MaxViewDistance,
				"draw N world units far (1 to 100000000); by default far\nenough to see the whole map from the camera's height",
				AllCommands, false},
			{EVO_FOG, "fog", 0, EOV_NONE, nullptr, 0, 0,
				"distance fog in the sky's colour", AllCommands, false},
			{EVO_VIEW, "view", 0, EOV_TEXT, "X,Y,Z,YAW,PITCH", 0, 0,
				"start the camera at X, Y, Z (world units, Y up) looking\nalong YAW and PITCH (degrees); V prints the view so",
				AllCommands, false},
			{EVO_SKY, "sky", 0, EOV_TEXT, "live|plain", 0, 0,
				"live: the scene captured around the camera (default);\nplain: the clear colour, no captures",
				AllCommands, false},
			{EVO_SCREENSHOT_SCALE, "screenshot-scale", 0, EOV_NUMBER, "K", 1, 4,
				"screenshots at K times the window's size (1 to 4), drawn\nanew into a picture of that size",
				AllCommands, false},
			{EVO_CAPTURE_SKY, "capture-sky", 0, EOV_FILE, "PREFIX", 0, 0,
				"after the first frame write the sky around the camera as\nPREFIX-px.png ... -nz.png, -strip.png, .exr, .hdr and\n.json (as F11 does), then exit",
				AllCommands, false},
			{EVO_SKY_SIZE, "sky-size", 0, EOV_NUMBER, "N", MinSkySize, MaxSkySize,
				"the sky's faces F11 and --capture-sky write are N pixels\nsquare (16 to 16384, at most the driver's largest\npicture; default 512)",
				AllCommands, false},
			{EVO_HELP, "help", 'h', EOV_NONE, nullptr, 0, 0, "print this help and exit", AllCommands, true},
			{EVO_VERSION, "version", 0, EOV_NONE, nullptr, 0, 0, "print the version and exit",
				AllCommands, true}};
		const std::vector<OptionRow>& world = worldOptionRows();
		// The world's rows go in front of the viewer's own in the finished table.
		r.insert(r.begin(), world.begin(), world.end());
		return r;
	}();
	return rows;
}

// The key table's rows, as --help lists them.
std::string keysHelp()
{
	std::string help;
	for (const SViewerKeyRow& row : viewerKeys())
	{
		std::string label = row.Label;
		// Pads to 24 characters, or to one space past a longer label so that it never touches its
		// description: "N, Page Down" has 12 and gains 12 spaces.
		label.resize(std::max<size_t>(label.size() + 1, 24), ' '); // the column --help's options use
		help += "  " + label + row.Does + "\n";
	}
	return help;
}

} // end anonymous namespace

// A world started by its number keeps one from 1 to MaxWorld, stopping at
// the ends; a seed moves by 7 a step, as the generation counter does, around
// the 32-bit seeds.
WorldChoice worldAfter(const WorldChoice& choice, irr::s32 steps)
{
	WorldChoice after = choice;
	// Unsigned arithmetic makes a step back wrap: seed 3 with steps -1 becomes 4294967292. A
	// numbered world is clamped instead, so world 3 with steps -5 gives 1; the sum is taken as
	// long long so that it cannot overflow before the clamp.
	if (choice.SeedGiven)
		after.Seed = choice.Seed + 7u * static_cast<irr::u32>(steps); // modulo 2^32, as the counter wraps
	else
		after.World = static_cast<long>(std::min<long long>(MaxWorld,
			std::max<long long>(1, static_cast<long long>(choice.World) + steps)));
	return after;
}

std::string worldStepStop(const WorldChoice& choice, irr::s32 steps)
{
	// Seeds wrap around, so no step of theirs is ever stopped.
	if (choice.SeedGiven)
		return "";
	// The unclamped sum that worldAfter starts from: from world 2 a step of -1 reaches 1 and says
	// nothing, while from world 1 it gives 0 and the first message.
	const long long world = static_cast<long long>(choice.World) + steps;
	if (world < 1)
		return "World 1 is the first: there is none before it.";
	if (world > MaxWorld)
		return "World " + std::to_string(MaxWorld) + " is the last: there is none after it.";
	return "";
}

std::string viewerUsage()
{
	// The synopsis of the viewer's own options is written out here, apart from the rows, so a new
	// option has to be added in both places.
	return "usage: selvarinth " + worldSynopsis() + " [--max-fps N] [--vsync] [--fullscreen] [--window WxH]\n"
		"       [--view-distance N] [--fog] [--view X,Y,Z,YAW,PITCH] [--sky live|plain]\n"
		"       [--screenshot-scale K] [--capture-sky PREFIX] [--sky-size N]\n"
		"Opens a window and flies over a generated world map. The map lies behind you\n"
		"at the start: turn around with the mouse, or press Home for the whole map.\n"
		"options:\n" + optionHelp(viewerRows()) +
		"Seeds 0 and 1 give the same world: the C library's generator takes 0 for 1.\n"
		"keys:\n" + keysHelp() +
		"The same world without a display: selvarinth-world --help. More in selvarinth(1).\n";
}

bool parseWindowSize(const std::string& text, irr::core::dimension2d<irr::u32>& size)
{
	// Read into locals first, so size keeps its old value when the text is refused.
	unsigned long long w = 0, h = 0;
	if (!parseSizeValue(text, MinWindowSide, MaxWindowSide, false, w, h))
		return false;
	size = irr::core::dimension2d<irr::u32>(static_cast<irr::u32>(w), static_cast<irr::u32>(h));
	return true;
}

int parseViewerOptions(int argc, char** argv, const char* version, ViewerOptions& options)
{
	OptionValues values;
	std::string reason = parseOptions(argc, argv, viewerRows(), values);
	if (!reason.empty())
		return usageError(Program, reason);
	// Answered before operands and values are checked, so a bad world or window size does not keep
	// the help from being printed.
	if (values.Answered == EVO_HELP)
	{
		std::fputs(viewerUsage().c_str(), stdout);
		return 0;
	}
	if (values.Answered == EVO_VERSION)
	{
		std::printf("%s %s\n", Program, version);
		return 0;
	}
	if (!values.Operands.empty())
		return usageError(Program, "unexpected argument '" + values.Operands[0] + "'");
	// The parameters are read only once the world choice is accepted, so the first reason is the
	// one reported. From here on options may be partly filled when a misuse returns; use it only
	// after -1.
	reason = readWorldChoice(values, options.World);
	if (reason.empty())
		reason = readWorldParameters(values, options.Parameters);
	if (!reason.empty())
		return usageError(Program, reason);
	// The row's range starts at 1, which leaves 0 free to mean that no cap was given.
	options.MaxFps = static_cast<irr::u32>(values.number(EVO_MAX_FPS, 0));
	options.Vsync = values.given(EVO_VSYNC);
	options.Fullscreen = values.given(EVO_FULLSCREEN);
	// Kept apart from the size because 1024x768 stays in Window when the option is absent, and
	// full screen then takes the desktop's size.
	options.WindowGiven = values.given(EVO_WINDOW);
	if (options.WindowGiven && !parseWindowSize(values.text(EVO_WINDOW), options.Window))
		return usageError(Program, "--window takes WIDTHxHEIGHT, each from "
			+ std::to_string(MinWindowSide) + " to " + std::to_string(MaxWindowSide)
			+ " pixels, not '" + values.text(EVO_WINDOW) + "'");
	// An f32 holds whole numbers exactly only up to 16777216; beyond that a distance may be
	// rounded, as 16777217 is to 16777216.
	options.ViewDistance = static_cast<irr::f32>(values.number(EVO_VIEW_DISTANCE, 0));
	options.Fog = values.given(EVO_FOG);
	options.ViewGiven = values.given(EVO_VIEW);
	if (options.ViewGiven)
	{
		reason = parseView(values.text(EVO_VIEW), options.View);
		if (!reason.empty())
			return usageError(Program, reason);
	}
	// The value is checked only when the option was given; without it the sky is live.
	const std::string sky = values.text(EVO_SKY);
	if (values.given(EVO_SKY) && sky != "live" && sky != "plain")
		return usageError(Program, "--sky takes live or plain, not '" + sky + "'");
	options.PlainSky = sky == "plain";
	options.ScreenshotScale = static_cast<irr::u32>(values.number(EVO_SCREENSHOT_SCALE, 1));
	options.CaptureSky = values.text(EVO_CAPTURE_SKY);
	// Only the option's own range applies here; captureSkyFaces compares the size with the
	// driver's largest picture later.
	options.SkySize = static_cast<irr::u32>(values.number(EVO_SKY_SIZE, DefaultSkySize));
	// Distinct from the exit codes 0 and 2, so the caller knows to go on and open the window.
	return -1;
}
