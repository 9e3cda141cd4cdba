// Outside text in messages: one line, nothing a terminal would act on.

#include "platform/Printable.h"

#include <gtest/gtest.h>

namespace
{

struct Case
{
	const char* Name;
	// A string with its own length, so the NUL case keeps all three bytes of "a\0b" instead of
	// ending at the first.
	std::string Text;
	std::string Shown;
};

// Some literals are split because a hex escape takes every hex digit after it: "\x80b" unsplit
// would be one escape, not byte 0x80 and a letter.
const Case Cases[] = {
	{"plain name", "out/world 1.png", "out/world 1.png"},
	{"backslashes stay", "C:\\maps\\w.glb", "C:\\maps\\w.glb"},
	{"newline", "a\nb", "a\\x0ab"},
	{"title and clear", "x\x1b]0;OWNED\a\x1b[2J", "x\\x1b]0;OWNED\\x07\\x1b[2J"},
	{"carriage return and tab", "a\rb\tc", "a\\x0db\\x09c"},
	{"DEL", "a\x7f", "a\\x7f"},
	{"NUL inside", std::string("a\0b", 3), "a\\x00b"},
	{"valid UTF-8", "K\xc3\xb6ln \xe2\x82\xac \xf0\x9f\x97\xba", "K\xc3\xb6ln \xe2\x82\xac \xf0\x9f\x97\xba"},
	{"C1 CSI as UTF-8", "a\xc2\x9b" "2J", "a\\xc2\\x9b2J"},
	{"NBSP is printable", "a\xc2\xa0" "b", "a\xc2\xa0" "b"},
	{"lone continuation byte", "a\x80" "b", "a\\x80b"},
	{"raw C1 byte", "\x9b" "2J", "\\x9b2J"},
	{"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
	{"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
	{"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
	{"truncated at the end", "ab\xe2\x82", "ab\\xe2\\x82"},
	{"lead byte then newline", "\xc3\n", "\\xc3\\x0a"},
};

TEST(Printable, ShowsEveryControlAndInvalidByteAndKeepsTheRest)
{
	for (const Case& c : Cases)
		EXPECT_EQ(printable(c.Text), c.Shown) << c.Name;
}

TEST(Printable, EveryByteValueGivesOneLineWithoutEscapeOrBell)
{
	for (int b = 0; b < 256; ++b)
	{
		// The x continues no UTF-8 sequence, so a lead byte such as 0xc3 stays invalid here.
		const std::string shown = printable(std::string(1, static_cast<char>(b)) + "x");
		// Where char is signed, 0x80 is negative and would fail against 0x20 without the cast.
		for (char c : shown)
			EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) << "byte " << b;
	}
}

} // end anonymous namespace
