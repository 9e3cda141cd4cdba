// WorldText: the world as text, for the tool's summary, ascii and dump commands.

#ifndef SELVARINTH_WORLD_TEXT_H_INCLUDED
#define SELVARINTH_WORLD_TEXT_H_INCLUDED

#include "options/WorldOptions.h"

class WorldMap;

//! Prints the world's counts and extremes, naming the chosen world and the parameters given that differ from the defaults.
void printSummary(const WorldMap& world, const WorldChoice& chosen, const SWorldParameters& given);

//! Prints the grid as a character a block, in colour with color, then the legend.
void printAscii(const WorldMap& world, bool color);

//! Prints every block, vertex and triangle and the box, one line each, after a line naming the world.
void printDump(const WorldMap& world, const SWorldParameters& given);

#endif
