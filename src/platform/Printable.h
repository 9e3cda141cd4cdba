// Printable: outside text (file names, option values, DISPLAY) made safe for a one-line message.

#ifndef SELVARINTH_PRINTABLE_H_INCLUDED
#define SELVARINTH_PRINTABLE_H_INCLUDED

#include <string>

//! text with every byte that could break the line or drive a terminal shown as \xNN.
std::string printable(const std::string& text);

//! Whether text is valid UTF-8 throughout (control characters included), as
//! a JSON string must be.
bool isUtf8(const std::string& text);

#endif
