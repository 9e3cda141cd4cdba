// WorldOptions: the options that choose a world (--world, --seed) and what it
// is generated with (--size, --seeds, --smooth-passes, --smooth-radius,
// --shore-radius), the same rows, ranges and messages in every program that
// shows one.
//
// A program appends worldOptionRows() to its own rows, parses them all with
// parseOptions (OptionTable.h), reads the choice with readWorldChoice and the
// parameters with readWorldParameters, starts the world with
// startChosenWorld just before its node generates, and hands the node the
// parameters.
//
// A new generation option is a field of SWorldParameters, its id below and
// one row of the parameter options (WorldOptions.cpp): reading it, its
// default and naming it where it differs follow from the row.

#ifndef SELVARINTH_WORLD_OPTIONS_H_INCLUDED
#define SELVARINTH_WORLD_OPTIONS_H_INCLUDED

#include "world/SWorldParameters.h"
#include "options/OptionTable.h"

#include <irrTypes.h>

#include <string>
#include <vector>

//! The ids of the world options' rows; a program's own ids stay below them.
enum E_WORLD_OPTION
{
	EWO_WORLD = 1000, //!< --world K
	EWO_SEED,         //!< --seed N
	EWO_SIZE,         //!< --size W[xH]
	EWO_SEEDS,        //!< --seeds N
	EWO_SMOOTH_PASSES, //!< --smooth-passes N
	EWO_SMOOTH_RADIUS, //!< --smooth-radius N
	EWO_SHORE_RADIUS  //!< --shore-radius N
};

//! The greatest K of --world: the K-th world of a run, as the viewer's s32 counter counts them.
const long MaxWorld = 0x7fffffff / 7;

//! The least side of --size, in blocks.
const irr::s32 MinMapSide = 8;
//! The greatest side of --size, in blocks.
const irr::s32 MaxMapSide = 4096;
//! The greatest --seeds.
const long MaxSeedCount = 100000000;
//! The greatest --smooth-passes.
const long MaxSmoothPassCount = 64;
//! The greatest --smooth-radius.
const long MaxSmoothBoxRadius = 256;
//! The greatest --shore-radius.
const long MaxShoreRadius = 64;

//! The world a program was asked for.
struct WorldChoice
{
	long World = 1;        //!< the K-th world of a run, when no seed is given
	bool SeedGiven = false; //!< the world was named by its seed
	irr::u32 Seed = 0;      //!< that seed
};

//! The rows of the world options, for a program's table and its --help.
const std::vector<OptionRow>& worldOptionRows();

//! Their synopsis for a usage line: "[--world K | --seed N] [--size W[xH]] ...".
std::string worldSynopsis();

//! Reads the world options parsed; "" or the misuse's reason.
std::string readWorldChoice(const OptionValues& values, WorldChoice& choice);

//! Reads the generation options parsed into parameters (defaults where not given); "" or the misuse's reason.
std::string readWorldParameters(const OptionValues& values, SWorldParameters& parameters);

//! Reads "W" or "WxH" (parseSizeValue of OptionTable.h), each side from MinMapSide to MaxMapSide; "" or the misuse's reason.
std::string parseMapSize(const std::string& text, irr::s32& width, irr::s32& height);

//! The seeds a grid of width x height blocks gets without --seeds: the default
//! grid's density, 130 per 100 x 100 blocks, rounded half up, from 1 to MaxSeedCount.
irr::s32 seedCountForGrid(irr::s32 width, irr::s32 height);

//! Why a grid of width x height blocks cannot be generated (a seeding or band range of nothing), or "".
std::string gridRefusal(irr::s32 width, irr::s32 height);

//! One parameter that differs from the default: its name ("smooth radius") and value(s).
struct SWorldParameterValue
{
	const char* Name;
	std::vector<irr::s32> Values; //!< two for the size, one for the others
};

//! The parameters that differ from the defaults, in the options' order; none for the defaults.
std::vector<SWorldParameterValue> changedParameters(const SWorldParameters& parameters);

//! Those in a sentence: "size 200x150, seeds 500"; "" for the defaults.
std::string parametersNamed(const SWorldParameters& parameters);

//! The seed the chosen world is generated from.
irr::u32 seedOf(const WorldChoice& choice);

//! Makes the next generation the chosen world.
void startChosenWorld(const WorldChoice& choice);

//! What the world is called first: "world" for --world (or none), "seed" for --seed.
const char* worldKind(const WorldChoice& choice);

//! Its number under that name: "1 (seed 7)" for a world, "5" for a seed.
std::string worldNumber(const WorldChoice& choice);

//! The world's name in a sentence: "world 1 (seed 7)", "seed 5".
std::string worldName(const WorldChoice& choice);

#endif
