#include "options/WorldOptions.h"

#include "world/ExactFraction.h"
#include "world/WorldRun.h"

#include <algorithm>

using namespace irr;

namespace
{

// Every span and margin generation takes of a grid side, each the exact
// fraction of the constant as stored: the seedings' (single, then double
// precision) and the bands' columns, then rows. The second kind's row margin
// is 0 by design and is not among them.
bool anyRangeOfNothing(s32 side, bool rows)
{
	const f64 columns[] = { 0.7f, 0.15f, 0.7, 0.15 };
	const f64 alsoRows[] = { 0.5, 0.5f, 0.6 };
	for (const f64 c : columns)
		if (fractionOf(side, c) <= 0)
			return true;
	if (rows)
		for (const f64 c : alsoRows)
			if (fractionOf(side, c) <= 0)
				return true;
	return false;
}

} // end anonymous namespace

namespace
{

// The options that set one number of SWorldParameters each: the option's
// row, the member its value goes to, and its name where it differs from the
// defaults. A value not given keeps the member's SWorldParameters() default.
struct SParameterOption
{
	OptionRow Row;
	s32 SWorldParameters::*Member;
	const char* Named;
};

const std::vector<SParameterOption>& parameterOptions()
{
	static const std::vector<SParameterOption> options = {
		{{EWO_SEEDS, "seeds", 0, EOV_NUMBER, "N", 1, MaxSeedCount,
			"height seeds, 1 to 100000000 (default 130, and with --size\n130 per 100x100 blocks); a tenth as many again after the\nsmoothing passes",
			AllCommands, false}, &SWorldParameters::SeedCount, "seeds"},
		{{EWO_SMOOTH_PASSES, "smooth-passes", 0, EOV_NUMBER, "N", 0, MaxSmoothPassCount,
			"smoothing passes between the seedings, 0 to 64 (default 4)", AllCommands, false},
			&SWorldParameters::SmoothPasses, "smooth passes"},
		{{EWO_SMOOTH_RADIUS, "smooth-radius", 0, EOV_NUMBER, "N", 0, MaxSmoothBoxRadius,
			"half-width of the smoothing box, 0 to 256 (default 4)", AllCommands, false},
			&SWorldParameters::SmoothRadius, "smooth radius"},
		{{EWO_SHORE_RADIUS, "shore-radius", 0, EOV_NUMBER, "N", 0, MaxShoreRadius,
			"half-width of the square in which water makes plain land\nshore, 0 to 64 (default 1)",
			AllCommands, false}, &SWorldParameters::ShoreRadius, "shore radius"}};
	return options;
}

} // end anonymous namespace

const std::vector<OptionRow>& worldOptionRows()
{
	static const std::vector<OptionRow> rows = [] {
		std::vector<OptionRow> all = {
			{EWO_WORLD, "world", 0, EOV_NUMBER, "K", 1, MaxWorld,
				"the K-th world generated in one run (default 1), which\nis the world of seed 7K",
				AllCommands, false},
			{EWO_SEED, "seed", 0, EOV_NUMBER, "N", 0, 4294967295u,
				"the world of seed N, from 0 to 4294967295", AllCommands, false},
			{EWO_SIZE, "size", 0, EOV_TEXT, "W[xH]", 0, 0,
				"the grid, W x H blocks (W alone: W x W), 8 to 4096 a side;\n"
				"default 100x100", AllCommands, false}};
		for (const SParameterOption& option : parameterOptions())
			all.push_back(option.Row);
		return all;
	}();
	return rows;
}

// --world and --seed exclude each other (each names the whole world); the
// parameters go with either.
std::string worldSynopsis()
{
	std::string choice, parameters;
	for (const OptionRow& row : worldOptionRows())
		if (row.Id == EWO_WORLD || row.Id == EWO_SEED)
			choice += (choice.empty() ? "[" : " | ") + optionSynopsis(row);
		else
			parameters += " " + optionUsage(row);
	return choice + "]" + parameters;
}

std::string parseMapSize(const std::string& text, s32& width, s32& height)
{
	unsigned long long w = 0, h = 0;
	if (!parseSizeValue(text, MinMapSide, MaxMapSide, true, w, h))
		return "--size takes W or WxH, each from " + std::to_string(MinMapSide) + " to "
			+ std::to_string(MaxMapSide) + " blocks, not '" + text + "'";
	width = static_cast<s32>(w);
	height = static_cast<s32>(h);
	return "";
}

// The options' least side leaves every range at least a block; this holds the
// rule for any size that reaches a node, and names the side that breaks it.
std::string gridRefusal(s32 width, s32 height)
{
	const char* side = anyRangeOfNothing(width, false) ? "columns"
		: anyRangeOfNothing(height, true) ? "rows" : nullptr;
	if (!side)
		return "";
	return "a grid of " + std::to_string(width) + " x " + std::to_string(height)
		+ " blocks leaves a seeding or band range of no " + side + "; take at least "
		+ std::to_string(MinMapSide) + " a side";
}

// The same density of seeds on any grid, so that a larger size is a larger
// world with as much land in it, not the default island's seeds spread thin
// over open sea. The default grid gets the default count exactly.
s32 seedCountForGrid(s32 width, s32 height)
{
	const SWorldParameters defaults;
	const long long area = static_cast<long long>(defaults.MapWidth) * defaults.MapHeight;
	const long long seeds = (static_cast<long long>(defaults.SeedCount) * width * height + area / 2) / area;
	return static_cast<s32>(std::min<long long>(std::max<long long>(seeds, 1), MaxSeedCount));
}

std::string readWorldParameters(const OptionValues& values, SWorldParameters& parameters)
{
	SWorldParameters read;
	if (values.given(EWO_SIZE))
	{
		const std::string reason = parseMapSize(values.text(EWO_SIZE), read.MapWidth, read.MapHeight);
		if (!reason.empty())
			return reason;
	}
	const std::string refusal = gridRefusal(read.MapWidth, read.MapHeight);
	if (!refusal.empty())
		return refusal;
	for (const SParameterOption& option : parameterOptions())
	{
		s32& value = read.*option.Member;
		value = static_cast<s32>(values.number(option.Row.Id, static_cast<unsigned long long>(value)));
	}
	// --size alone scales the seeds with the area; --seeds always says how many
	if (values.given(EWO_SIZE) && !values.given(EWO_SEEDS))
		read.SeedCount = seedCountForGrid(read.MapWidth, read.MapHeight);
	parameters = read;
	return "";
}

std::vector<SWorldParameterValue> changedParameters(const SWorldParameters& parameters)
{
	const SWorldParameters defaults;
	std::vector<SWorldParameterValue> changed;
	if (parameters.MapWidth != defaults.MapWidth || parameters.MapHeight != defaults.MapHeight)
		changed.push_back({"size", {parameters.MapWidth, parameters.MapHeight}});
	for (const SParameterOption& option : parameterOptions())
		if (parameters.*option.Member != defaults.*option.Member)
			changed.push_back({option.Named, {parameters.*option.Member}});
	return changed;
}

std::string parametersNamed(const SWorldParameters& parameters)
{
	std::string named;
	for (const SWorldParameterValue& p : changedParameters(parameters))
	{
		named += (named.empty() ? "" : ", ") + std::string(p.Name) + " ";
		for (size_t i = 0; i < p.Values.size(); ++i)
			named += (i ? "x" : "") + std::to_string(p.Values[i]);
	}
	return named;
}

std::string readWorldChoice(const OptionValues& values, WorldChoice& choice)
{
	if (values.given(EWO_WORLD) && values.given(EWO_SEED))
		return "--world and --seed both choose the world: give one";
	choice.World = static_cast<long>(values.number(EWO_WORLD, 1));
	choice.SeedGiven = values.given(EWO_SEED);
	choice.Seed = static_cast<u32>(values.number(EWO_SEED, 0));
	return "";
}

u32 seedOf(const WorldChoice& choice)
{
	return choice.SeedGiven ? choice.Seed : 7u * static_cast<u32>(choice.World);
}

// The K-th world alone, not the worlds before it: a world depends on its seed only.
void startChosenWorld(const WorldChoice& choice)
{
	if (choice.SeedGiven)
		startAtSeed(choice.Seed);
	else
		startAtWorld(static_cast<s32>(choice.World));
}

const char* worldKind(const WorldChoice& choice)
{
	return choice.SeedGiven ? "seed" : "world";
}

std::string worldNumber(const WorldChoice& choice)
{
	if (choice.SeedGiven)
		return std::to_string(choice.Seed);
	return std::to_string(choice.World) + " (seed " + std::to_string(seedOf(choice)) + ")";
}

std::string worldName(const WorldChoice& choice)
{
	return std::string(worldKind(choice)) + " " + worldNumber(choice);
}
