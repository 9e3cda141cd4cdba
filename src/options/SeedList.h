// SeedList: the seeds of a list file, as the viewer's --seed-list and the
// tool's gallery read them: a finder's output (its "#" lines comments, its
// header line "seed ..." skipped, the seed the first tab-separated column)
// or any text with a seed a line. Anything else is refused with the file and
// the line; the caps keep a hostile file from taking the memory.

#ifndef SELVARINTH_SEED_LIST_H_INCLUDED
#define SELVARINTH_SEED_LIST_H_INCLUDED

#include <irrTypes.h>

#include <cstddef>
#include <string>
#include <vector>

//! The most seeds a list may hold (64 MiB of them).
const std::size_t MaxListSeeds = std::size_t(1) << 24;

//! The longest line a list may have, in bytes, its line feed left out.
const std::size_t MaxListLine = 64 * 1024;

//! The most bytes a list file may have.
const unsigned long long MaxListBytes = 4ull << 30;

//! Reads the seeds of the file at path, in its order, duplicates kept, into
//! seeds; "" or the reason, naming the file (and the line where there is one).
std::string readSeedList(const std::string& path, std::vector<irr::u32>& seeds);

//! The same for text read from a file called name.
std::string readSeedText(const std::string& name, const std::string& text, std::vector<irr::u32>& seeds);

#endif
