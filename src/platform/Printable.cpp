#include "platform/Printable.h"

#include <cstdio>

namespace
{

void escape(std::string& out, unsigned char byte)
{
	char hex[5];
	std::snprintf(hex, sizeof hex, "\\x%02x", byte);
	out += hex;
}

// The length of the valid UTF-8 sequence at text[i] (2 to 4), or 0: no
// overlong forms, no surrogates, nothing past U+10FFFF.
size_t sequenceAt(const std::string& text, size_t i)
{
	const unsigned char lead = static_cast<unsigned char>(text[i]);
	size_t length;
	unsigned char low = 0x80, high = 0xbf; // the second byte's range
	if (lead >= 0xc2 && lead <= 0xdf)
		length = 2;
	else if (lead >= 0xe0 && lead <= 0xef)
	{
		length = 3;
		if (lead == 0xe0)
			low = 0xa0;
		else if (lead == 0xed)
			high = 0x9f;
	}
	else if (lead >= 0xf0 && lead <= 0xf4)
	{
		length = 4;
		if (lead == 0xf0)
			low = 0x90;
		else if (lead == 0xf4)
			high = 0x8f;
	}
	else
		return 0;
	if (i + length > text.size())
		return 0;
	for (size_t k = 1; k < length; ++k)
	{
		const unsigned char c = static_cast<unsigned char>(text[i + k]);
		if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xbf))
			return 0;
	}
	return length;
}

} // end anonymous namespace

// Shown as \xNN: C0 controls (newline and ESC among them), DEL, the C1
// controls U+0080 to U+009F and every byte that is not part of valid UTF-8.
// Valid UTF-8 and backslashes pass unchanged, so ordinary names read as they are.
std::string printable(const std::string& text)
{
	std::string out;
	out.reserve(text.size());
	for (size_t i = 0; i < text.size();)
	{
		const unsigned char c = static_cast<unsigned char>(text[i]);
		if (c >= 0x20 && c < 0x7f)
		{
			out += static_cast<char>(c);
			++i;
			continue;
		}
		const size_t length = c >= 0x80 ? sequenceAt(text, i) : 0;
		// U+0080 to U+009F are C1 controls: 0xc2 0x9b is a terminal's CSI
		const bool control = length == 2 && c == 0xc2
			&& static_cast<unsigned char>(text[i + 1]) < 0xa0;
		if (length == 0 || control)
		{
			escape(out, c);
			++i;
			continue;
		}
		out.append(text, i, length);
		i += length;
	}
	return out;
}

bool isUtf8(const std::string& text)
{
	for (size_t i = 0; i < text.size();)
	{
		if (static_cast<unsigned char>(text[i]) < 0x80)
		{
			++i;
			continue;
		}
		const size_t length = sequenceAt(text, i);
		if (length == 0)
			return false;
		i += length;
	}
	return true;
}
