/*
 * Prefixes messages on standard error with a shared name, kept as a pointer the caller must keep
 * alive.
 */
#include "ProgramMessage.h"
#include "Printable.h"

#include <cstdio>

namespace
{

const char* Name = "";

} // end anonymous namespace

void setProgramName(const char* name)
{
	Name = name ? name : "";
}

const char* programName()
{
	return Name;
}

void programMessage(const std::string& text)
{
	std::fprintf(stderr, "%s: %s\n", Name, printable(text).c_str());
}
