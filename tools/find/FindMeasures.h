// The measures a search reads off each world: summary's counts and
// extremes, land, and the islands and lakes of the final grid; which steps
// of a generation each needs, and their values for one world.

#ifndef SELVARINTH_FIND_MEASURES_H_INCLUDED
#define SELVARINTH_FIND_MEASURES_H_INCLUDED

#include <irrTypes.h>

#include <string>
#include <vector>

class WorldMap;
struct SWorldCounts;

//! What a measure needs beyond the smoothed heights, in the order a generation makes it.
enum E_MEASURE_NEED
{
	EMN_HEIGHTS,     //!< the heights after the second smoothing
	EMN_RIVERS,      //!< the classification and the rivers (no shore, no bands)
	EMN_SHORE,       //!< the shore too
	EMN_BANDS,       //!< the bands too: the final types
	EMN_SPLITS,      //!< every block's diagonal
	EMN_ISLANDS      //!< the components of land and water, of the rivers' grid
};

//! One measure.
struct SMeasure
{
	const char* Name;
	E_MEASURE_NEED Need;
	bool Blocks;   //!< a count of blocks, which NAME% takes as a percentage of all
	bool Decimal;  //!< printed as a float to 9 digits, not a whole number
};

//! Every measure, the order of the columns --show lists them in.
const std::vector<SMeasure>& measures();

//! Measure index of name ("ice", "ice%"): the base measure's index, percent set
//! for a trailing '%'; -1 where there is none (or no % of it).
int findMeasure(const std::string& name, bool& percent);

//! A column: a measure, as a count or a percentage.
struct SColumn
{
	int Measure = 0;
	bool Percent = false;
	std::string name() const;
};

//! The steps of WorldMap::generate (E_WORLD_STEP bits) the columns need.
irr::u32 stepsFor(const std::vector<SColumn>& columns);

//! Every measure's value for world, generated with at least stepsFor(columns):
//! values[k] for the k-th measure, those no column reads left 0.
void measureWorld(const WorldMap& world, const std::vector<SColumn>& columns, std::vector<double>& values);

//! Whether every column reads only what SWorldCounts holds (WorldLanes::count
//! makes them without the grid): no shore, bands, splits or components.
bool countsSuffice(const std::vector<SColumn>& columns);

//! measureWorld's values from a world's counts, of a grid of blocks blocks;
//! those counts do not hold are left 0.
void measureCounts(const SWorldCounts& counts, irr::u32 blocks, std::vector<double>& values);

//! A column's value: the measure's, or 100 x it / blocks.
double columnValue(const SColumn& column, const std::vector<double>& values, double blocks);

//! A column's value as the output prints it.
std::string formatValue(const SColumn& column, double value);

#endif
