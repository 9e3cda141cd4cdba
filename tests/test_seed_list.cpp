// The seed lists the viewer's --seed-list and the tool's gallery read: a
// finder's output or any text with a seed a line, and what is refused.

#include "options/SeedList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{

struct SeedListCase
{
	const char* Name;
	std::string Text;
	std::vector<irr::u32> Seeds; // when taken
	// Empty for a list that is taken. Line numbers in it start at 1 and count every line, seeds or
	// not.
	std::string Reason;          // when refused
};

// Two seeds, 7 and 42, each the first field of its line; the # lines and the header give none.
const std::string Finder =
	"# selvarinth-world find --where 'ice >= 30' --from 0 --to 100\n"
	"seed\tice\tice%\n"
	"7\t31\t0.31\n"
	"42\t40\t0.4\n"
	"# complete 0..100: 101 seeds, 2 hits\n";

const std::vector<SeedListCase>& cases()
{
	// The two longest-line rows bracket the limit: "#" and MaxListLine - 1 letters make exactly
	// MaxListLine bytes and pass, while MaxListLine + 1 is refused. The literal 65536 in the
	// reason also ties the test to that constant's value.
	static const std::vector<SeedListCase> table = {
		{"finder output", Finder, {7, 42}, ""},
		{"a seed a line", "5\n3\n9\n", {5, 3, 9}, ""},
		{"no last line feed", "5\n3", {5, 3}, ""},
		{"CRLF lines", "# made on Windows\r\nseed\tice\r\n1\t2\r\n4294967295\r\n", {1, 4294967295u}, ""},
		{"blanks, spaces and a byte order mark", "\xEF\xBB\xBF" "  12  apples\n\n\t \n0\n", {12, 0}, ""},
		{"duplicates kept in order", "3\n1\n3\n", {3, 1, 3}, ""},
		{"leading zeros", "0007\n", {7}, ""},
		{"two headers, two files joined", Finder + Finder, {7, 42, 7, 42}, ""},
		{"a word", "5\nfive\n", {}, "list:2: 'five' is no seed: a seed is a whole number from 0 to 4294967295"},
		{"out of range", "4294967296\n", {}, "list:1: '4294967296' is no seed: more than 4294967295"},
		{"very long number", std::string(300, '9') + "\n", {},
			"list:1: '" + std::string(40, '9') + "...' is no seed: more than 4294967295"},
		{"negative", "-1\n", {}, "list:1: '-1' is no seed: a seed is a whole number from 0 to 4294967295"},
		{"sign, hex, fraction", "+5\n", {}, "list:1: '+5' is no seed: a seed is a whole number from 0 to 4294967295"},
		{"hex", "0x10\n", {}, "list:1: '0x10' is no seed: a seed is a whole number from 0 to 4294967295"},
		{"control bytes, escaped only when said", "1\n\x1b[31m\n", {},
			"list:2: '\x1b[31m' is no seed: a seed is a whole number from 0 to 4294967295"},
		{"a NUL byte", std::string("1\n2\0\n", 5), {}, "list:2: a NUL byte: this is no text file"},
		{"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10), {},
			"list:1: '\x89PNG' is no seed: a seed is a whole number from 0 to 4294967295"},
		{"a huge line", "1\n" + std::string(MaxListLine + 1, '#') + "\n", {},
			"list:2: a line of more than 65536 bytes"},
		{"a longest line taken", "1\n#" + std::string(MaxListLine - 1, 'x') + "\n2\n", {1, 2}, ""},
		{"empty", "", {}, "list: no seeds in it (a seed is a whole number from 0 to 4294967295, one a line)"},
		{"comments only", "# selvarinth-world find\nseed\n# complete 0..0: 1 seeds, 0 hits\n", {},
			"list: no seeds in it (a seed is a whole number from 0 to 4294967295, one a line)"},
	};
	return table;
}

TEST(SeedList, ReadsGoodListsAndRefusesTheRestByLine)
{
	for (const SeedListCase& c : cases())
	{
		std::vector<irr::u32> seeds = {99}; // replaced, or cleared on a refusal
		const std::string reason = readSeedText("list", c.Text, seeds);
		EXPECT_EQ(reason, c.Reason) << c.Name;
		// For a refused list this expects nothing at all: in "5\nfive\n" the good 5 before the bad
		// line must not be left behind.
		EXPECT_EQ(seeds, c.Seeds) << c.Name;
	}
}

TEST(SeedList, RefusesMoreSeedsThanTheCap)
{
	std::string text;
	// Each line takes two bytes, so three per seed leaves room and the string never regrows.
	text.reserve(3 * MaxListSeeds);
	// The <= writes MaxListSeeds + 1 lines, one over the cap, so the refusal falls on the last
	// line.
	for (std::size_t k = 0; k <= MaxListSeeds; ++k)
		text += "1\n";
	std::vector<irr::u32> seeds;
	EXPECT_EQ(readSeedText("many", text, seeds),
		"many:" + std::to_string(MaxListSeeds + 1) + ": more than 16777216 seeds, the most a list may have");
	EXPECT_TRUE(seeds.empty());
}

TEST(SeedList, ReadsFilesAndNamesThoseItCannotRead)
{
	// The block below closes the stream at its end, so the whole file is written out before
	// readSeedList opens it.
	const std::string path = std::string(SELVARINTH_BINARY_DIR) + "/test_seed_list.txt";
	{
		std::ofstream out(path, std::ios::binary);
		out << Finder;
		// more than one read's buffer, so that lines cross reads
		for (int k = 0; k < 20000; ++k)
			out << k << "\tx\n";
	}
	std::vector<irr::u32> seeds;
	EXPECT_EQ(readSeedList(path, seeds), "");
	// Two seeds from Finder and 20000 from the loop. An ASSERT, since the indexing below needs
	// that size.
	ASSERT_EQ(seeds.size(), 20002u);
	EXPECT_EQ(seeds[0], 7u);
	EXPECT_EQ(seeds[1], 42u);
	EXPECT_EQ(seeds[20001], 19999u);
	std::remove(path.c_str());

	// The file is gone now. rfind from position 0 gives 0 only when the message starts with this
	// text, which leaves the system's own wording after the colon unchecked.
	EXPECT_EQ(readSeedList(path, seeds).rfind("cannot read " + path + ": ", 0), 0u);
	// seeds still held the 20002 values of the good read, so this shows that a failed read clears
	// them.
	EXPECT_TRUE(seeds.empty());
	const std::string folder = SELVARINTH_BINARY_DIR;
	// On Linux a folder can be opened for reading and fail only at the read itself, a different
	// path from the missing file above.
	EXPECT_EQ(readSeedList(folder, seeds).rfind("cannot read " + folder + ": ", 0), 0u);
}

} // end anonymous namespace
