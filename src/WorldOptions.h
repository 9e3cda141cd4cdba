// WorldOptions: the options that choose a world (--world, --seed), the same
// rows, ranges and messages in every program that shows one.
//
// A program appends worldOptionRows() to its own rows, parses them all with
// parseOptions (OptionTable.h), reads the choice with readWorldChoice, and
// starts the world with startChosenWorld just before its node generates.

#ifndef SELVARINTH_WORLD_OPTIONS_H_INCLUDED
#define SELVARINTH_WORLD_OPTIONS_H_INCLUDED

#include "OptionTable.h"

#include <irrTypes.h>

#include <string>
#include <vector>

//! The ids of the world options' rows; a program's own ids stay below them.
enum E_WORLD_OPTION
{
	EWO_WORLD = 1000, //!< --world K
	EWO_SEED          //!< --seed N
};

//! The greatest K of --world: the K-th world of a run, as the viewer's s32 counter counts them.
const long MaxWorld = 0x7fffffff / 7;

//! The world a program was asked for.
struct WorldChoice
{
	long World = 1;        //!< the K-th world of a run, when no seed is given
	bool SeedGiven = false; //!< the world was named by its seed
	irr::u32 Seed = 0;      //!< that seed
};

//! The rows of the world options, for a program's table and its --help.
const std::vector<OptionRow>& worldOptionRows();

//! Their synopsis for a usage line: "[--world K | --seed N]".
std::string worldSynopsis();

//! Reads the world options parsed; "" or the misuse's reason.
std::string readWorldChoice(const OptionValues& values, WorldChoice& choice);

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
