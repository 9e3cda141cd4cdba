/*
 * Turns the parsed --world and --seed values into a WorldChoice, and that into a seed, a start
 * call and display text. readWorldChoice fills the choice; the functions after it only read it,
 * and World counts only while SeedGiven is false.
 */
#include "WorldOptions.h"

#include "CWorldMapSceneNode.h"

using namespace irr;

const std::vector<OptionRow>& worldOptionRows()
{
	static const std::vector<OptionRow> rows = {
		{EWO_WORLD, "world", 0, EOV_NUMBER, "K", 1, MaxWorld,
			"the K-th world generated in one run (default 1), which\nis the world of seed 7K",
			AllCommands, false},
		{EWO_SEED, "seed", 0, EOV_NUMBER, "N", 0, 4294967295u,
			"the world of seed N, from 0 to 4294967295", AllCommands, false}};
	return rows;
}

// The rows exclude each other: each names the whole world.
std::string worldSynopsis()
{
	std::string synopsis;
	for (const OptionRow& row : worldOptionRows())
		synopsis += (synopsis.empty() ? "[" : " | ") + optionSynopsis(row);
	return synopsis + "]";
}

std::string readWorldChoice(const OptionValues& values, WorldChoice& choice)
{
	// Checked before choice is touched, so a refusal leaves it as the caller had it.
	if (values.given(EWO_WORLD) && values.given(EWO_SEED))
		return "--world and --seed both choose the world: give one";
	choice.World = static_cast<long>(values.number(EWO_WORLD, 1));
	choice.SeedGiven = values.given(EWO_SEED);
	choice.Seed = static_cast<u32>(values.number(EWO_SEED, 0));
	return "";
}

u32 seedOf(const WorldChoice& choice)
{
	// The largest World the row admits, 306783378, gives 2147483646, so the product never wraps
	// and still fits an s32.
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
	// World 3 reads "3 (seed 21)", so the seed shown can be passed to --seed.
	return std::to_string(choice.World) + " (seed " + std::to_string(seedOf(choice)) + ")";
}

std::string worldName(const WorldChoice& choice)
{
	return std::string(worldKind(choice)) + " " + worldNumber(choice);
}
