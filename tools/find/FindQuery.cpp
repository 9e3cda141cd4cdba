/*
 * Reads a query into a tree by recursive descent and evaluates that tree against one world's
 * measures. Each parse method handles one level of precedence and calls the next tighter one: or,
 * and, not, comparison, sum, product, unary minus, primary. They share the position Pos, the first
 * Error and the growing Nodes and Columns, and hand back a node index with a flag telling a truth
 * from a number. That flag is checked as nodes are joined, so evaluation needs no type checks.
 * parse must succeed before matches means anything.
 */
#include "find/FindQuery.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace
{

bool wordChar(char c)
{
	return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

} // end anonymous namespace

std::string FindQuery::parse(const std::string& text)
{
	Text = text;
	Pos = 0;
	Error.clear();
	Nodes.clear();
	Columns.clear();
	// -1 means no condition: a blank query keeps it, and matches then accepts every world. It also
	// stays -1 after an error, so the returned reason has to be checked before matches is used.
	Root = -1;
	Depth = 0;
	skipBlanks();
	if (Pos == Text.size())
		return "";
	if (Text.size() > MaxQueryLength)
		return "longer than " + std::to_string(MaxQueryLength) + " characters";
	const Parsed top = parseOr();
	// parseOr stops at the first thing it can't use, so text left over, such as the ')' in "ice >
	// 5)", is an error here.
	if (Error.empty() && Pos < Text.size())
		fail(Pos, "unexpected '" + Text.substr(Pos, 1) + "'");
	if (Error.empty())
		needTruth(top);
	if (!Error.empty())
	{
		// Partial trees are dropped, since the parse methods may still append nodes while an error
		// makes its way up.
		Nodes.clear();
		Columns.clear();
		return Error;
	}
	Root = top.Node;
	return "";
}

FindQuery::Parsed FindQuery::fail(size_t at, const std::string& reason)
{
	// Callers can report freely while unwinding: a later, vaguer message never replaces the one
	// nearest the cause. Columns are counted from 1.
	if (Error.empty()) // the first fault found is the one said
		Error = reason + " at column " + std::to_string(at + 1);
	return {-1, false, at};
}

void FindQuery::skipBlanks()
{
	while (Pos < Text.size() && std::isspace(static_cast<unsigned char>(Text[Pos])))
		++Pos;
}

bool FindQuery::word(const char* keyword)
{
	const size_t n = std::strlen(keyword);
	// The character after the keyword must not continue a word, so "or" is not found at the start
	// of "ore", while "not(" does match.
	if (Text.compare(Pos, n, keyword) != 0 || (Pos + n < Text.size() && wordChar(Text[Pos + n])))
		return false;
	Pos += n;
	skipBlanks();
	return true;
}

bool FindQuery::symbol(const char* text)
{
	const size_t n = std::strlen(text);
	// A plain prefix test: "<" also matches the start of "<=", so callers must try the longer
	// symbol first.
	if (Text.compare(Pos, n, text) != 0)
		return false;
	Pos += n;
	skipBlanks();
	return true;
}

bool FindQuery::needNumber(const Parsed& p)
{
	// A negative node means the fault was already reported, so nothing is added to it.
	if (p.Node < 0)
		return false;
	if (p.Truth)
	{
		fail(p.At, "expected a number, not a comparison,");
		return false;
	}
	return true;
}

bool FindQuery::needTruth(const Parsed& p)
{
	if (p.Node < 0)
		return false;
	if (!p.Truth)
	{
		fail(p.At, "expected a comparison");
		return false;
	}
	return true;
}

FindQuery::Parsed FindQuery::node(E_NODE kind, const Parsed& left, const Parsed& right, bool truth)
{
	// Nodes refer to each other by index, not by pointer, because the vector may move its contents
	// as it grows. Operands are always appended before the node that joins them.
	Nodes.push_back({kind, left.Node, right.Node, 0.0, -1});
	return {static_cast<int>(Nodes.size()) - 1, truth, left.At};
}

FindQuery::Parsed FindQuery::parseOr()
{
	Parsed left = parseAnd();
	while (Error.empty())
	{
		if (!symbol("||") && !word("or"))
			break;
		const Parsed right = parseAnd();
		if (!needTruth(left) || !needTruth(right))
			break;
		// The result becomes the next left operand, so chains group from the left: "a or b or c"
		// is (a or b) or c. As parseAnd reads each side, "a or b and c" is a or (b and c).
		left = node(EN_OR, left, right, true);
	}
	return left;
}

FindQuery::Parsed FindQuery::parseAnd()
{
	Parsed left = parseNot();
	while (Error.empty())
	{
		if (!symbol("&&") && !word("and"))
			break;
		const Parsed right = parseNot();
		if (!needTruth(left) || !needTruth(right))
			break;
		left = node(EN_AND, left, right, true);
	}
	return left;
}

FindQuery::Parsed FindQuery::parseNot()
{
	const size_t at = Pos;
	// "!=" is a comparison, never a not
	if ((Text.compare(Pos, 1, "!") == 0 && Text.compare(Pos, 2, "!=") != 0 && symbol("!")) || word("not"))
	{
		// Depth bounds the recursion of the parser, and counts nesting rather than occurrences,
		// since it is lowered again after the operand. A failure here leaves it raised, which does
		// no harm as the parse is over and the next one resets it.
		if (++Depth > MaxQueryDepth)
			return fail(at, "more than " + std::to_string(MaxQueryDepth) + " parentheses, ! or - deep");
		// The operand goes down through parseComparison, so "not ice > 5" negates the whole
		// comparison, not just ice.
		const Parsed operand = parseNot();
		--Depth;
		if (!needTruth(operand))
			return {-1, false, at};
		Parsed p = node(EN_NOT, operand, {-1, false, at}, true);
		// Later messages should point at the operator, where node took the operand's position.
		p.At = at;
		return p;
	}
	return parseComparison();
}

FindQuery::Parsed FindQuery::parseComparison()
{
	const Parsed left = parseSum();
	if (!Error.empty())
		return left;
	static const struct
	{
		const char* Symbol;
		E_NODE Kind;
	} comparisons[] = {{"<=", EN_LESS_EQUAL}, {">=", EN_GREATER_EQUAL}, {"==", EN_EQUAL}, {"!=", EN_NOT_EQUAL},
		{"<", EN_LESS}, {">", EN_GREATER}};
	// The two-character symbols come first in the table; with "<" ahead, "a <= 5" would leave "=
	// 5" to be read as a sum.
	for (const auto& c : comparisons)
		if (symbol(c.Symbol))
		{
			const Parsed right = parseSum();
			if (!needNumber(left) || !needNumber(right))
				return {-1, false, left.At};
			// "1 < land < 5" stops here at the second '<', with a clearer message than parse's
			// complaint about leftover text.
			if (Pos < Text.size() && (std::strchr("<>=", Text[Pos]) || Text.compare(Pos, 2, "!=") == 0))
				return fail(Pos, "comparisons do not chain; join them with &&");
			return node(c.Kind, left, right, true);
		}
	if (Pos < Text.size() && Text[Pos] == '=')
		return fail(Pos, "expected '==' to compare");
	return left;
}

FindQuery::Parsed FindQuery::parseSum()
{
	Parsed left = parseTerm();
	while (Error.empty())
	{
		E_NODE kind;
		if (symbol("+"))
			kind = EN_ADD;
		else if (symbol("-"))
			kind = EN_SUBTRACT;
		else
			break;
		const Parsed right = parseTerm();
		if (!needNumber(left) || !needNumber(right))
			break;
		// Grouping from the left matters for subtraction: "10 - 4 - 3" becomes (10 - 4) - 3 = 3,
		// not 9.
		left = node(kind, left, right, false);
	}
	return left;
}

FindQuery::Parsed FindQuery::parseTerm()
{
	Parsed left = parseUnary();
	while (Error.empty() && symbol("*"))
	{
		const Parsed right = parseUnary();
		if (!needNumber(left) || !needNumber(right))
			break;
		left = node(EN_MULTIPLY, left, right, false);
	}
	return left;
}

FindQuery::Parsed FindQuery::parseUnary()
{
	const size_t at = Pos;
	if (symbol("-"))
	{
		if (++Depth > MaxQueryDepth)
			return fail(at, "more than " + std::to_string(MaxQueryDepth) + " parentheses, ! or - deep");
		// Recursing into itself allows "--5", and reading no '*' makes "-a * b" mean (-a) * b.
		const Parsed operand = parseUnary();
		--Depth;
		if (!needNumber(operand))
			return {-1, false, at};
		Parsed p = node(EN_NEGATE, operand, {-1, false, at}, false);
		p.At = at;
		return p;
	}
	return parsePrimary();
}

FindQuery::Parsed FindQuery::parsePrimary()
{
	const size_t at = Pos;
	if (Pos >= Text.size())
		return fail(at, "expected a measure, a number or '('");
	const char c = Text[Pos];
	if (c == '(')
	{
		if (++Depth > MaxQueryDepth)
			return fail(at, "more than " + std::to_string(MaxQueryDepth) + " parentheses, ! or - deep");
		symbol("(");
		// Parentheses restart at the loosest level, so they can hold a condition or a number;
		// inner keeps its truth flag, and the caller decides whether it fits.
		Parsed inner = parseOr();
		--Depth;
		if (!Error.empty())
			return inner;
		if (!symbol(")"))
			return fail(Pos, "expected ')'");
		inner.At = at;
		return inner;
	}
	if (std::isdigit(static_cast<unsigned char>(c)) || c == '.')
	{
		// digits, then at most one point and more digits; nothing glued after
		size_t end = Pos;
		bool digits = false, point = false;
		while (end < Text.size())
		{
			const char d = Text[end];
			if (std::isdigit(static_cast<unsigned char>(d)))
				digits = true;
			else if (d == '.' && !point)
				point = true;
			else
				break;
			++end;
		}
		if (!digits)
			return fail(at, "expected a number");
		// Rejects "1.2.3", "5ice" and also "1e5", as the exponent letter counts as glued on. ".5"
		// and "5." are accepted.
		if (end < Text.size() && (wordChar(Text[end]) || Text[end] == '.'))
			return fail(end, "expected a number");
		Nodes.push_back({EN_NUMBER, -1, -1, std::strtod(Text.substr(Pos, end - Pos).c_str(), nullptr), -1});
		Pos = end;
		skipBlanks();
		return {static_cast<int>(Nodes.size()) - 1, false, at};
	}
	if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
	{
		size_t end = Pos;
		while (end < Text.size() && wordChar(Text[end]))
			++end;
		// The '%' must touch the name: in "ice %" it is left behind and reported as unexpected.
		if (end < Text.size() && Text[end] == '%')
			++end;
		const std::string name = Text.substr(Pos, end - Pos);
		if (name == "and" || name == "or" || name == "not")
			return fail(at, "expected a measure, a number or '(' before '" + name + "'");
		bool percent = false;
		const int measure = findMeasure(name, percent);
		if (measure < 0)
		{
			bool plain = false;
			if (percent && findMeasure(name.substr(0, name.size() - 1), plain) >= 0)
				return fail(at, name.substr(0, name.size() - 1) + " counts no blocks; it has no " + name);
			return fail(at, "unknown measure '" + name + "'");
		}
		int column = -1;
		// A measure used twice shares one column, so "ice > 5 && ice < 9" adds one; ice and ice%
		// are separate. Columns keep the order of first use.
		for (size_t k = 0; k < Columns.size(); ++k)
			if (Columns[k].Measure == measure && Columns[k].Percent == percent)
				column = static_cast<int>(k);
		if (column < 0)
		{
			SColumn added;
			added.Measure = measure;
			added.Percent = percent;
			Columns.push_back(added);
			column = static_cast<int>(Columns.size()) - 1;
		}
		Nodes.push_back({EN_COLUMN, -1, -1, 0.0, column});
		Pos = end;
		skipBlanks();
		return {static_cast<int>(Nodes.size()) - 1, false, at};
	}
	return fail(at, "expected a measure, a number or '('");
}

// Recurses over the tree. A long chain such as "a + b + c" nests one level per operator without
// raising Depth, so MaxQueryLength is what bounds the recursion there.
double FindQuery::number(int n, const std::vector<double>& values, double blocks) const
{
	const Node& x = Nodes[static_cast<size_t>(n)];
	switch (x.Kind)
	{
	case EN_NUMBER:
		return x.Number;
	case EN_COLUMN:
		return columnValue(Columns[static_cast<size_t>(x.Column)], values, blocks);
	case EN_NEGATE:
		return -number(x.Left, values, blocks);
	case EN_ADD:
		return number(x.Left, values, blocks) + number(x.Right, values, blocks);
	case EN_SUBTRACT:
		return number(x.Left, values, blocks) - number(x.Right, values, blocks);
	case EN_MULTIPLY:
		return number(x.Left, values, blocks) * number(x.Right, values, blocks);
	default:
		return truth(n, values, blocks) ? 1.0 : 0.0; // never: the reader keeps the kinds apart
	}
}

bool FindQuery::truth(int n, const std::vector<double>& values, double blocks) const
{
	const Node& x = Nodes[static_cast<size_t>(n)];
	switch (x.Kind)
	{
	case EN_LESS:
		return number(x.Left, values, blocks) < number(x.Right, values, blocks);
	case EN_LESS_EQUAL:
		return number(x.Left, values, blocks) <= number(x.Right, values, blocks);
	case EN_GREATER:
		return number(x.Left, values, blocks) > number(x.Right, values, blocks);
	case EN_GREATER_EQUAL:
		return number(x.Left, values, blocks) >= number(x.Right, values, blocks);
	case EN_EQUAL:
		// Exact comparison of doubles: whole counts compare as expected, but 1 block of 3 as a
		// percentage prints as 33.3333333 and does not equal that literal.
		return number(x.Left, values, blocks) == number(x.Right, values, blocks);
	case EN_NOT_EQUAL:
		return number(x.Left, values, blocks) != number(x.Right, values, blocks);
	case EN_AND:
		return truth(x.Left, values, blocks) && truth(x.Right, values, blocks);
	case EN_OR:
		return truth(x.Left, values, blocks) || truth(x.Right, values, blocks);
	case EN_NOT:
		return !truth(x.Left, values, blocks);
	default:
		// Mirrors the default in number. Each kind the parser makes has its case in exactly one of
		// the two methods, so they can't call each other endlessly.
		return number(n, values, blocks) != 0.0;
	}
}

bool FindQuery::matches(const std::vector<double>& values, double blocks) const
{
	// values must be indexed by measure, as measureWorld and measureCounts fill it, not by column.
	return Root < 0 || truth(Root, values, blocks);
}
