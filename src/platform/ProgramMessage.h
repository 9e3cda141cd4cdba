// The one way both programs speak on standard error: their name, once set,
// before a line of text made printable.

#ifndef SELVARINTH_PROGRAM_MESSAGE_H_INCLUDED
#define SELVARINTH_PROGRAM_MESSAGE_H_INCLUDED

#include <string>

//! Names the program every message starts with; set once, first thing in main.
void setProgramName(const char* name);

//! The name set ("" before).
const char* programName();

//! "NAME: text" and a newline, text through printable: the line programMessage writes.
std::string programLine(const std::string& text);

//! Writes "NAME: text" and a newline to standard error, text through printable.
void programMessage(const std::string& text);

//! The same for a fixed text, with nothing allocated where it is plain
//! printable ASCII, as after running out of memory.
void programMessage(const char* text);

#endif
