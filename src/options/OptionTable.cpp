#include "options/OptionTable.h"

#include "platform/DecimalNumber.h"
#include "platform/Printable.h"

#include <getopt.h>

#include <cstdio>

namespace
{

// Help lines start in this column, as in coreutils' --help.
const std::string::size_type HelpColumn = 26;

// getopt_long returns a row's letter for its short form, and 256 + its index
// for the long form of a row without a letter (above every char).
const int FirstLongValue = 256;

// Why the value does not suit the row, or "" when it does.
std::string valueRefusal(const OptionRow& row, const char* text)
{
	const std::string name = std::string("--") + row.Long;
	unsigned long long number = 0;
	switch (row.Value)
	{
	case EOV_NUMBER:
		if (!parseDecimal(text, row.Low, row.High, number))
			return name + " takes a whole number from " + std::to_string(row.Low) + " to "
				+ std::to_string(row.High) + ", not '" + text + "'";
		break;
	case EOV_FILE:
		if (!*text)
			return name + " needs a file name";
		break;
	case EOV_NONE:
	case EOV_TEXT:
		break;
	}
	return "";
}

// The long options that the name in given ("--s" or "--s=1") begins, in the
// table's order, when there are several: "--scale, --solid or --seed"; ""
// otherwise.
std::string ambiguousOptions(const std::vector<OptionRow>& rows, const std::string& given)
{
	const std::string name = given.substr(2, given.find('=') - 2);
	std::vector<std::string> candidates;
	for (const OptionRow& row : rows)
		if (std::string(row.Long).compare(0, name.size(), name) == 0)
			candidates.push_back(std::string("--") + row.Long);
	return candidates.size() < 2 ? "" : listed(candidates, "or");
}

// The row getopt_long returns value for, or null.
const OptionRow* rowOf(const std::vector<OptionRow>& rows, int value)
{
	for (size_t i = 0; i < rows.size(); ++i)
		if (value == (rows[i].Short ? rows[i].Short : FirstLongValue + static_cast<int>(i)))
			return &rows[i];
	return nullptr;
}

// Why getopt_long refused the argument given, which it answered with c;
// optopt names the option it matched, if any.
std::string misuseReason(const std::vector<OptionRow>& rows, const std::string& given, int c)
{
	const std::string name = given.substr(0, given.find('='));
	const OptionRow* const matched = optopt ? rowOf(rows, optopt) : nullptr;
	// a flag given a value: glibc answers '?', MinGW's parser (BSD's) ':'
	if (matched && matched->Value == EOV_NONE && given.compare(0, 2, "--") == 0)
		return name + " takes no value";
	if (c == ':')
		return name + " needs a value";
	if (given.compare(0, 2, "--") != 0)
		return std::string("unknown option '-") + static_cast<char>(optopt) + "'";
	const std::string candidates = ambiguousOptions(rows, given);
	if (!candidates.empty())
		return "ambiguous option '" + name + "': it may be " + candidates;
	return "unknown option '" + given + "'";
}

} // end anonymous namespace

bool OptionValues::given(int id) const
{
	return Given.count(id) != 0;
}

unsigned long long OptionValues::number(int id, unsigned long long fallback) const
{
	const auto found = Given.find(id);
	if (found == Given.end())
		return fallback;
	unsigned long long value = fallback;
	parseDecimal(found->second.c_str(), 0, ~0ull, value); // checked against the row's range on parsing
	return value;
}

// One rule for every size the programs take, so that a spelling one option
// accepts is never refused by another.
bool parseSizeValue(const std::string& text, unsigned long long low, unsigned long long high,
	bool single, unsigned long long& width, unsigned long long& height)
{
	const std::string::size_type x = text.find_first_of("xX");
	unsigned long long w = 0, h = 0;
	const bool read = x == std::string::npos
		? single && parseDecimal(text.c_str(), low, high, w) && parseDecimal(text.c_str(), low, high, h)
		: parseDecimal(text.substr(0, x).c_str(), low, high, w)
			&& parseDecimal(text.substr(x + 1).c_str(), low, high, h);
	if (!read)
		return false;
	width = w;
	height = h;
	return true;
}

std::string OptionValues::text(int id) const
{
	const auto found = Given.find(id);
	return found == Given.end() ? "" : found->second;
}

// The standard parser, with its table and option string built from the rows,
// so that abbreviations, "--name=value", clusters such as -qv and operands
// among options behave as users know them from other tools; its own messages
// are off (opterr), the reasons below name each option in the program's words.
std::string parseOptions(int argc, char** argv, const std::vector<OptionRow>& rows,
	OptionValues& values)
{
	std::vector<option> table;
	std::string letters = ":"; // a missing value reported apart from an unknown option
	for (size_t i = 0; i < rows.size(); ++i)
	{
		const OptionRow& row = rows[i];
		const int has = row.Value == EOV_NONE ? no_argument : required_argument;
		table.push_back({row.Long, has, nullptr,
			row.Short ? row.Short : FirstLongValue + static_cast<int>(i)});
		if (row.Short)
			letters += std::string(1, row.Short) + (has == required_argument ? ":" : "");
	}
	table.push_back({nullptr, 0, nullptr, 0});

	opterr = 0;
	optind = 0; // 0, not 1: the parser forgets a cluster it stopped in, so each call starts afresh
	int c;
	while ((c = getopt_long(argc, argv, letters.c_str(), table.data(), nullptr)) != -1)
	{
		const std::string given = argv[optind - 1];
		if (c == '?' || c == ':')
			return misuseReason(rows, given, c);
		const OptionRow* const row = rowOf(rows, c);
		const char* const value = optarg ? optarg : "";
		const std::string refusal = valueRefusal(*row, value);
		if (!refusal.empty())
			return refusal;
		values.Given[row->Id] = value;
		if (row->Answers)
		{
			values.Answered = row->Id;
			return "";
		}
	}
	// the standard parser has moved every operand behind the options
	for (int i = optind; i < argc; ++i)
		values.Operands.push_back(argv[i]);
	return "";
}

const OptionRow* findOption(const std::vector<OptionRow>& rows, int id)
{
	for (const OptionRow& row : rows)
		if (row.Id == id)
			return &row;
	return nullptr;
}

std::string optionSynopsis(const OptionRow& row)
{
	std::string synopsis = row.Short ? std::string("-") + row.Short + ", --" : "--";
	synopsis += row.Long;
	if (row.Argument)
		synopsis += std::string(" ") + row.Argument;
	return synopsis;
}

std::string optionUsage(const OptionRow& row)
{
	std::string usage = row.Short ? std::string("[-") + row.Short : std::string("[--") + row.Long;
	if (row.Argument)
		usage += std::string(" ") + row.Argument;
	return usage + "]";
}

// A term too wide to leave two spaces before the help column gets a line of
// its own, and its help starts on the next.
std::string helpEntry(const std::string& term, const char* lines)
{
	std::string entry = "  " + term;
	if (entry.size() + 2 > HelpColumn)
		entry += "\n" + std::string(HelpColumn, ' ');
	else
		entry += std::string(HelpColumn - entry.size(), ' ');
	for (const char* p = lines; *p; ++p)
	{
		entry += *p;
		if (*p == '\n' && p[1])
			entry += std::string(HelpColumn, ' ');
	}
	return entry + "\n";
}

std::string optionHelp(const std::vector<OptionRow>& rows)
{
	std::string help;
	for (const OptionRow& row : rows)
		if (row.Help)
			help += helpEntry(optionSynopsis(row), row.Help);
	return help;
}

std::string listed(const std::vector<std::string>& items, const char* last)
{
	std::string list = items.empty() ? "" : items[0];
	for (size_t i = 1; i < items.size(); ++i)
		list += (i + 1 == items.size() ? std::string(" ") + last + " " : ", ") + items[i];
	return list;
}

// Every reason may name outside text (file names, option values, commands):
// printed through printable, each stays one line and drives no terminal.
int usageError(const char* program, const std::string& reason)
{
	std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, printable(reason).c_str(), program);
	return 2;
}
