// Work split into chunks and shared among the cores, and how many cores
// the process is given to share it among.

#ifndef SELVARINTH_PARALLEL_CHUNKS_H_INCLUDED
#define SELVARINTH_PARALLEL_CHUNKS_H_INCLUDED

#include <irrTypes.h>

#include <algorithm>
#include <functional>
#include <string>

//! Calls work(first, end) for consecutive chunks of [0, count), at most chunk items each (in order on one
//! thread), on up to threads cores (0: defaultWorkers()); rethrows the first exception once all have stopped.
void forEachChunk(irr::u32 count, irr::u32 chunk, irr::u32 threads, const std::function<void(irr::u32, irr::u32)>& work);

//! Cells a chunk of work on a grid holds at least: fewer cost more in taking them than they save.
const irr::u32 CellChunk = 64 * 1024;

//! Whole rows of a grid width cells wide that make a chunk of at least CellChunk cells.
inline irr::u32 rowsPerChunk(irr::s32 width)
{
	return width > 0 ? std::max(1u, CellChunk / static_cast<irr::u32>(width)) : 1u;
}

//! How many threads forEachChunk would use for that many chunks, at most threads (0: defaultWorkers()).
irr::u32 chunkThreads(irr::u32 chunks, irr::u32 threads);

//! The environment variable that sets how many workers a parallel step starts, for both programs.
const char* const WorkersVariable = "SELVARINTH_THREADS";

//! Most workers WorkersVariable may ask for.
const irr::u32 MostWorkers = 1024;

//! Reads a value of WorkersVariable: a whole number from 1 to MostWorkers into count; none (null) or ""
//! leaves count 0, for the default. False, count 0, for anything else.
bool readWorkers(const char* text, irr::u32& count);

//! Why text cannot be WorkersVariable's value, as the programs say it; "" when it can.
std::string workersRefusal(const char* text);

//! Workers a parallel step starts when not told: the count WorkersVariable's value (text) asks for, else
//! the processors in the affinity mask (0, unknown, as 1), no more than a CPU quota gives (0: none); at
//! least 1. A value readWorkers refuses counts as none.
irr::u32 decideWorkers(irr::u32 affinity, irr::u32 quota, const char* text);

//! decideWorkers for this process, from its affinity mask, its cgroup's quota and WorkersVariable, read
//! the first time it is asked: every parallel step's default.
irr::u32 defaultWorkers();

#endif
