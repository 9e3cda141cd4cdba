// OptionTable: a program's options as rows of a table, read by the standard
// parser (getopt_long) and turned into help lines and misuse messages.
//
// A program lists its rows, appends the rows it shares (worldOptionRows() of
// WorldOptions.h), and calls parseOptions; its --help joins optionHelp() of
// the same rows. A new option is one row; a new kind of value is one
// E_OPTION_VALUE enumerator and its case in OptionTable.cpp.

#ifndef SELVARINTH_OPTION_TABLE_H_INCLUDED
#define SELVARINTH_OPTION_TABLE_H_INCLUDED

#include <map>
#include <string>
#include <vector>

//! What an option takes after it.
enum E_OPTION_VALUE
{
	EOV_NONE,   //!< nothing: a flag such as --quiet
	EOV_NUMBER, //!< a whole number in decimal from the row's Low to High
	EOV_TEXT,   //!< any text, the empty one too; the program checks it
	EOV_FILE    //!< a file name, which may not be empty
};

//! Commands field of a row that belongs to every command of its program.
const unsigned AllCommands = ~0u;

//! One option of a program.
struct OptionRow
{
	int Id;                  //!< the program's key for it, unique in the table
	const char* Long;        //!< its name after "--"
	char Short;              //!< its letter after "-", or 0
	E_OPTION_VALUE Value;    //!< what it takes
	const char* Argument;    //!< what help calls the value ("K", "FILE"); null for a flag
	unsigned long long Low;  //!< the least number an EOV_NUMBER takes
	unsigned long long High; //!< the greatest
	const char* Help;        //!< its help lines, '\n' between; null when a command's lines explain it
	unsigned Commands;       //!< bit k set: belongs to the program's command k; or AllCommands
	bool Answers;            //!< answered on its own (--help, --version): nothing after it is read
};

//! What parseOptions found.
struct OptionValues
{
	//! Whether the option with this id was given.
	bool given(int id) const;
	//! The number given last to an EOV_NUMBER option, or fallback when not given.
	unsigned long long number(int id, unsigned long long fallback) const;
	//! The text given last to an option, or "" when not given.
	std::string text(int id) const;

	std::map<int, std::string> Given; //!< id to the value given last ("" for a flag)
	int Answered = -1;                //!< the id of the Answers option met, or -1
	std::vector<std::string> Operands; //!< the arguments that are no options, in order
};

//! Reads a size: "WxH" (or "WXH"), or with single also "N" for N x N; each side a whole
//! number as EOV_NUMBER reads one (decimal digits, leading zeros taken), from low to
//! high. False, with width and height untouched, for anything else.
bool parseSizeValue(const std::string& text, unsigned long long low, unsigned long long high,
	bool single, unsigned long long& width, unsigned long long& height);

//! Reads argv by rows into values; "" or the misuse's reason (for usageError).
std::string parseOptions(int argc, char** argv, const std::vector<OptionRow>& rows,
	OptionValues& values);

//! The row with this id, or null.
const OptionRow* findOption(const std::vector<OptionRow>& rows, int id);

//! "--scale N", "-q, --quiet", "--color": the option as help and synopses show it.
std::string optionSynopsis(const OptionRow& row);

//! "[--scale N]", "[-q]": the option in a usage line, by its letter where it has one.
std::string optionUsage(const OptionRow& row);

//! One help entry: "  " then term, the lines at the help column, '\n' after each.
std::string helpEntry(const std::string& term, const char* lines);

//! The help entries of the rows that have help lines, in their order.
std::string optionHelp(const std::vector<OptionRow>& rows);

//! The items as a list: "a", "a or b", "a, b or c" (last "and" for "a, b and c").
std::string listed(const std::vector<std::string>& items, const char* last);

//! Prints "PROGRAM: reason" and "Try 'PROGRAM --help'." on stderr; returns 2.
int usageError(const char* program, const std::string& reason);

#endif
