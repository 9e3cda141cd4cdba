// The finder's query: comparisons of measures and numbers under + - *,
// joined by && || ! (and, or, not) and parentheses, read once and then
// evaluated on each world's measures.

#ifndef SELVARINTH_FIND_QUERY_H_INCLUDED
#define SELVARINTH_FIND_QUERY_H_INCLUDED

#include "find/FindMeasures.h"

#include <string>
#include <vector>

//! The longest query read, in characters; a longer one is refused, never evaluated.
const size_t MaxQueryLength = 4096;
//! The deepest nesting of parentheses, ! and unary - read.
const int MaxQueryDepth = 64;

class FindQuery
{
public:
	//! Reads text; "" or the reason with its column ("expected a number at column 9").
	//! An empty text (only blanks) is the query every world meets.
	std::string parse(const std::string& text);

	//! Whether a world with these measure values (measureWorld) and blocks meets the query.
	bool matches(const std::vector<double>& values, double blocks) const;

	//! The columns the query names, in the order they first appear.
	const std::vector<SColumn>& columns() const { return Columns; }

private:
	enum E_NODE
	{
		EN_NUMBER, EN_COLUMN, EN_NEGATE, EN_ADD, EN_SUBTRACT, EN_MULTIPLY,
		EN_LESS, EN_LESS_EQUAL, EN_GREATER, EN_GREATER_EQUAL, EN_EQUAL, EN_NOT_EQUAL,
		EN_AND, EN_OR, EN_NOT
	};
	struct Node
	{
		E_NODE Kind;
		int Left, Right; // operands' nodes, -1 for none
		double Number;   // EN_NUMBER's
		int Column;      // EN_COLUMN's, into Columns
	};
	struct Parsed
	{
		int Node;
		bool Truth; // a comparison or a join of them, not a number
		size_t At;  // where it starts in the text
	};

	double number(int node, const std::vector<double>& values, double blocks) const;
	bool truth(int node, const std::vector<double>& values, double blocks) const;

	// the reader, on Text from Pos; each sets Error and returns a node of -1 on failure
	void skipBlanks();
	bool word(const char* keyword);
	bool symbol(const char* text);
	Parsed parseOr();
	Parsed parseAnd();
	Parsed parseNot();
	Parsed parseComparison();
	Parsed parseSum();
	Parsed parseTerm();
	Parsed parseUnary();
	Parsed parsePrimary();
	Parsed fail(size_t at, const std::string& reason);
	Parsed node(E_NODE kind, const Parsed& left, const Parsed& right, bool truth);
	bool needNumber(const Parsed& p);
	bool needTruth(const Parsed& p);

	std::string Text;
	size_t Pos = 0;
	int Depth = 0;
	std::string Error;
	std::vector<Node> Nodes;
	int Root = -1; // none: every world
	std::vector<SColumn> Columns;
};

#endif
