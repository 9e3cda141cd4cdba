// The tool's find command: every seed of a range generated grid only, on
// every core, its measures tested against a query, the hits written in seed
// order; a checkpoint to go on from, and the merge of shards' outputs.

#ifndef SELVARINTH_FIND_COMMAND_H_INCLUDED
#define SELVARINTH_FIND_COMMAND_H_INCLUDED

#include "find/FindQuery.h"
#include "world/SWorldParameters.h"

#include <irrTypes.h>

#include <string>
#include <vector>

//! What a search is asked.
struct FindRequest
{
	std::string Where;            //!< the query as given
	FindQuery Query;              //!< and as read
	std::vector<SColumn> Show;    //!< --show's columns
	irr::u64 From = 0;            //!< the first seed searched (after --shard)
	irr::u64 To = 0xffffffffull;  //!< the last
	irr::u64 Count = 0;           //!< stop after so many hits; 0 for none
	std::string Output;           //!< --output FILE, or "" for standard output
	bool Resume = false;          //!< keep and read a checkpoint beside Output
	irr::u32 Threads = 0;         //!< workers; 0 for defaultWorkers()
	SWorldParameters Parameters;  //!< the worlds' (SmoothPath from --isa)
	bool Quiet = false;           //!< no progress line
};

//! Reads "I/N" (I from 0 to N - 1) and narrows from..to to its I-th of N nearly equal contiguous parts; "" or the reason.
std::string applyShard(const std::string& text, irr::u64& from, irr::u64& to);

//! Reads --show's "M1,M2,..." into columns; "" or the reason.
std::string parseShow(const std::string& text, std::vector<SColumn>& columns);

//! Reads --isa's name into an E_SMOOTH_PATH for SWorldParameters::SmoothPath; "" or the reason.
std::string parseIsa(const std::string& text, irr::s32& path);

//! The columns of the output after seed: the query's, then --show's not among them.
std::vector<SColumn> outputColumns(const FindRequest& request);

//! The output's first line, without its newline.
std::string findIdentity(const FindRequest& request);

//! Runs the search; the exit status (0, 1 with the reason said, 128 + signal when stopped).
int runFind(const FindRequest& request);

//! Writes the hits of files, shards of one search, as one output in seed
//! order into output ("" for standard output); 0, or 1 naming the gap, the
//! overlap or the file unfinished or of another search.
int runMerge(const std::vector<std::string>& files, const std::string& output);

#endif
