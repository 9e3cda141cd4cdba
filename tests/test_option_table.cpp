// The options as rows: a program with rows of its own beside the world
// options, parsed by the shared parser, as the viewer and the tool use it.

#include "options/OptionTable.h"
#include "options/WorldOptions.h"

#include "scene/CWorldMapSceneNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Ids by which parsed values are looked up. parse() puts these rows and the world's in one table
// filling one OptionValues, so a number here must not equal an EWO_ id. Answered is compared with
// them too, -1 meaning that no answering option was met.
enum { OPT_FPS = 1, OPT_FULL, OPT_WINDOW, OPT_ATLAS, OPT_QUIET, OPT_HELP };

// A program's own rows first, then the shared ones, as a program appends them.
std::vector<OptionRow> programRows()
{
	// The true at the end of the help row makes it answer at once. A null help text keeps a row
	// out of optionHelp(): --window parses but has no line in the help expected below.
	std::vector<OptionRow> rows = {
		{OPT_FPS, "max-fps", 0, EOV_NUMBER, "N", 1, 1000, "at most N frames a second", AllCommands, false},
		{OPT_FULL, "fullscreen", 0, EOV_NONE, nullptr, 0, 0, "the whole screen", AllCommands, false},
		{OPT_WINDOW, "window", 0, EOV_TEXT, "WxH", 0, 0, nullptr, AllCommands, false},
		{OPT_ATLAS, "atlas", 0, EOV_FILE, "FILE", 0, 0, nullptr, 1, false},
		{OPT_QUIET, "quiet", 'q', EOV_NONE, nullptr, 0, 0, "say nothing", AllCommands, false},
		{OPT_HELP, "help", 'h', EOV_NONE, nullptr, 0, 0, "print this text", AllCommands, true}};
	// Both iterators must come from one container, so this relies on worldOptionRows() returning a
	// reference to the same rows at both calls.
	rows.insert(rows.end(), worldOptionRows().begin(), worldOptionRows().end());
	return rows;
}

struct Parsed
{
	// Empty when the arguments were accepted, else the refusal as the user reads it.
	std::string Reason;
	OptionValues Values;
};

Parsed parse(std::vector<std::string> args)
{
	// The name goes in before any pointer is taken: inserting moves the strings, and pointers
	// taken earlier would dangle.
	args.insert(args.begin(), "program");
	std::vector<char*> argv;
	for (std::string& a : args)
		argv.push_back(&a[0]);
	// argv ends in a null as main's does. It is not counted: the count passed below is that of
	// args.
	argv.push_back(nullptr);
	Parsed p;
	p.Reason = parseOptions(static_cast<int>(args.size()), argv.data(), programRows(), p.Values);
	return p;
}

TEST(OptionTable, MisusesAreRefusedInTheProgramsWords)
{
	struct Case
	{
		std::vector<std::string> Args;
		const char* Reason;
	};
	// The largest world is bounded by its seed: 7 x 306783378 = 2147483646, the last multiple of 7
	// that fits 31 bits. The seeds tried are one past 32 bits, and 2^64, which would wrap to 0 if
	// digits were summed unchecked in 64 bits. In "-qx" the q is accepted and the refusal names
	// only the x. "--bogus" is refused before the "--help" after it is reached.
	const Case cases[] = {
		{{"--world"}, "--world needs a value"},
		{{"--max-fps"}, "--max-fps needs a value"},
		{{"--world", "0"}, "--world takes a whole number from 1 to 306783378, not '0'"},
		{{"--world=306783379"}, "--world takes a whole number from 1 to 306783378, not '306783379'"},
		{{"--seed", "-1"}, "--seed takes a whole number from 0 to 4294967295, not '-1'"},
		{{"--seed", "4294967296"}, "--seed takes a whole number from 0 to 4294967295, not '4294967296'"},
		{{"--seed", "18446744073709551616"},
			"--seed takes a whole number from 0 to 4294967295, not '18446744073709551616'"},
		{{"--max-fps", " 5"}, "--max-fps takes a whole number from 1 to 1000, not ' 5'"},
		{{"--max-fps="}, "--max-fps takes a whole number from 1 to 1000, not ''"},
		{{"--atlas="}, "--atlas needs a file name"},
		{{"--fullscreen=yes"}, "--fullscreen takes no value"},
		{{"--quiet=1"}, "--quiet takes no value"},
		{{"-x"}, "unknown option '-x'"},
		{{"-qx"}, "unknown option '-x'"},
		{{"--bogus", "--help"}, "unknown option '--bogus'"},
		{{"--fulscreen"}, "unknown option '--fulscreen'"},
		// the program's rows first, then the world's, as the table has them
		{{"--w", "3"}, "ambiguous option '--w': it may be --window or --world"},
		{{"--w=3"}, "ambiguous option '--w': it may be --window or --world"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(parse(c.Args).Reason, c.Reason) << c.Args[0];
}

TEST(OptionTable, ValuesOperandsAndAnswersAreKept)
{
	// Operands stand before and among the options, so one must not end the reading of options;
	// both ways of giving a value, apart and after '=', are used.
	Parsed p = parse({"extra", "--max-fps", "30", "--fullscreen", "--window=640x480", "-q", "last",
		"--max-fps=60"});
	ASSERT_EQ(p.Reason, "");
	EXPECT_EQ(p.Values.number(OPT_FPS, 0), 60u) << "the last value given counts";
	EXPECT_TRUE(p.Values.given(OPT_FULL));
	EXPECT_TRUE(p.Values.given(OPT_QUIET));
	EXPECT_FALSE(p.Values.given(OPT_ATLAS));
	EXPECT_EQ(p.Values.text(OPT_WINDOW), "640x480");
	EXPECT_EQ(p.Values.number(EWO_WORLD, 1), 1u) << "the fallback of an option not given";
	EXPECT_EQ(p.Values.Operands, (std::vector<std::string>{"extra", "last"}));
	EXPECT_EQ(p.Values.Answered, -1);

	// --help answers at once: nothing after it is read, not even a misuse
	p = parse({"--max-fps", "5", "--help", "--bogus", "--world", "0"});
	EXPECT_EQ(p.Reason, "");
	EXPECT_EQ(p.Values.Answered, OPT_HELP);
	// The h inside the cluster answers, so the missing value of --world is never noticed.
	p = parse({"-qh", "--world"});
	EXPECT_EQ(p.Reason, "");
	EXPECT_EQ(p.Values.Answered, OPT_HELP);
}

// The standard parser keeps its place inside a cluster between calls: a
// parse that stopped in "-xq" must not leave the next one reading its rest.
TEST(OptionTable, EachParseStartsAfresh)
{
	EXPECT_EQ(parse({"-xh"}).Reason, "unknown option '-x'");
	const Parsed p = parse({"--fullscreen"});
	EXPECT_EQ(p.Reason, "");
	EXPECT_EQ(p.Values.Answered, -1) << "the -h of the call before was read";
	EXPECT_TRUE(p.Values.given(OPT_FULL));
}

TEST(OptionTable, HelpLinesStartInOneColumn)
{
	// Text starts at column 26: two spaces, the term padded to 22, two more spaces. "--max-fps N"
	// has 11 characters and so gets 13 spaces after it.
	EXPECT_EQ(optionHelp(programRows()),
		"  --max-fps N             at most N frames a second\n"
		"  --fullscreen            the whole screen\n"
		"  -q, --quiet             say nothing\n"
		"  -h, --help              print this text\n"
		"  --world K               the K-th world generated in one run (default 1), which\n"
		"                          is the world of seed 7K\n"
		"  --seed N                the world of seed N, from 0 to 4294967295\n"
		"  --size W[xH]            the grid, W x H blocks (W alone: W x W), 8 to 4096 a side;\n"
		"                          default 100x100\n"
		"  --seeds N               height seeds, 1 to 100000000 (default 130, and with --size\n"
		"                          130 per 100x100 blocks); a tenth as many again after the\n"
		"                          smoothing passes\n"
		"  --smooth-passes N       smoothing passes between the seedings, 0 to 64 (default 4)\n"
		"  --smooth-radius N       half-width of the smoothing box, 0 to 256 (default 4)\n"
		"  --shore-radius N        half-width of the square in which water makes plain land\n"
		"                          shore, 0 to 64 (default 1)\n");
	// The edge of the column: a term of 22 characters still shares its line with the text, one of
	// 23 pushes the text to the next line. A newline inside the text starts another line at the
	// same indent.
	EXPECT_EQ(helpEntry("a term of twenty-two c", "fits"), "  a term of twenty-two c  fits\n");
	EXPECT_EQ(helpEntry("a term of twenty-three!", "below\nand on"),
		"  a term of twenty-three!\n                          below\n                          and on\n");
	EXPECT_EQ(worldSynopsis(), "[--world K | --seed N] [--size W[xH]] [--seeds N] [--smooth-passes N]"
		" [--smooth-radius N] [--shore-radius N]");
}

TEST(OptionTable, ListsReadAsSentences)
{
	// The word joins only the last two items, commas the ones before, with no comma ahead of the
	// word.
	EXPECT_EQ(listed({}, "or"), "");
	EXPECT_EQ(listed({"png"}, "and"), "png");
	EXPECT_EQ(listed({"png", "export"}, "and"), "png and export");
	EXPECT_EQ(listed({".glb", ".gltf", ".obj"}, "or"), ".glb, .gltf or .obj");
}

TEST(WorldOptions, TheChoiceNamesAndStartsItsWorld)
{
	struct Case
	{
		std::vector<std::string> Args;
		const char* Name;
		irr::u32 Seed;
	};
	// World K has seed 7K, so world 2 gives 14; a seed given directly is named as a seed, even
	// where it is a multiple of 7.
	const Case cases[] = {
		{{}, "world 1 (seed 7)", 7},
		{{"--world", "2"}, "world 2 (seed 14)", 14},
		{{"--world=306783378"}, "world 306783378 (seed 2147483646)", 2147483646u},
		{{"--seed", "0"}, "seed 0", 0},
		{{"--seed", "4294967295"}, "seed 4294967295", 4294967295u},
	};
	for (const Case& c : cases)
	{
		const Parsed p = parse(c.Args);
		ASSERT_EQ(p.Reason, "");
		WorldChoice choice;
		ASSERT_EQ(readWorldChoice(p.Values, choice), "");
		EXPECT_EQ(worldName(choice), c.Name);
		EXPECT_EQ(seedOf(choice), c.Seed);
		startChosenWorld(choice);
		// The sum is taken in u32 and so holds modulo 2^32: for seed 0, j must convert to
		// 4294967289, and adding 7 wraps to 0.
		EXPECT_EQ(static_cast<irr::u32>(j) + 7u, c.Seed) << "the next generation does not seed with it";
	}

	WorldChoice choice;
	// The parser accepts the pair, as each value is in range; the conflict is found only by
	// readWorldChoice(), whose words do not follow the order given.
	EXPECT_EQ(readWorldChoice(parse({"--seed", "1", "--world", "1"}).Values, choice),
		"--world and --seed both choose the world: give one");
}

} // end anonymous namespace
