// Printable: outside text (file names, option values, DISPLAY) made safe to
// put in a one-line message on a terminal.

#ifndef SELVARINTH_PRINTABLE_H_INCLUDED
#define SELVARINTH_PRINTABLE_H_INCLUDED

#include <string>

//! text with every byte that could break the line or drive a terminal shown
//! as \xNN: C0 controls (newline and ESC among them), DEL, the C1 controls
//! U+0080 to U+009F and every byte that is not part of valid UTF-8. Valid
//! UTF-8 and backslashes pass unchanged, so ordinary names read as they are.
std::string printable(const std::string& text);

#endif
