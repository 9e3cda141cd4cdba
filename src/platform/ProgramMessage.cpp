/*
 * Puts the stored program name before a message, whose text goes through printable unless already
 * plain ASCII.
 */
#include "platform/ProgramMessage.h"
#include "platform/Printable.h"

#include <cstdio>

namespace
{

const char* Name = "";

} // end anonymous namespace

void setProgramName(const char* name)
{
	// Only the pointer is kept, so the string must outlive later messages.
	Name = name ? name : "";
}

const char* programName()
{
	return Name;
}

std::string programLine(const std::string& text)
{
	return std::string(Name) + ": " + printable(text) + "\n";
}

void programMessage(const std::string& text)
{
	std::fprintf(stderr, "%s: %s\n", Name, printable(text).c_str());
}

void programMessage(const char* text)
{
	// Bytes from 0x80 up fail one of these tests whether char is signed or unsigned.
	for (const char* c = text; *c; ++c)
		if (*c < 0x20 || *c > 0x7e)
			return programMessage(std::string(text));
	std::fprintf(stderr, "%s: %s\n", Name, text);
}
