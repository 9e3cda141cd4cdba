// Work split into chunks and shared among the cores.

#ifndef SELVARINTH_PARALLEL_CHUNKS_H_INCLUDED
#define SELVARINTH_PARALLEL_CHUNKS_H_INCLUDED

#include <irrTypes.h>

#include <algorithm>
#include <functional>

//! Calls work(first, end) for consecutive chunks of [0, count), at most chunk items each, on up to threads cores (0 for all); rethrows the first exception once all have stopped.
void forEachChunk(irr::u32 count, irr::u32 chunk, irr::u32 threads, const std::function<void(irr::u32, irr::u32)>& work);

//! Cells a chunk of work on a grid holds at least: fewer cost more in taking them than they save.
const irr::u32 CellChunk = 64 * 1024;

//! Whole rows of a grid width cells wide that make a chunk of at least CellChunk cells.
inline irr::u32 rowsPerChunk(irr::s32 width)
{
	return width > 0 ? std::max(1u, CellChunk / static_cast<irr::u32>(width)) : 1u;
}

//! How many threads forEachChunk would use for that many chunks, at most threads (0 for every core).
irr::u32 chunkThreads(irr::u32 chunks, irr::u32 threads);

#endif
