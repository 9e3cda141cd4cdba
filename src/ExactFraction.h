// Fractions of a grid size, computed the same on every platform.

#ifndef SELVARINTH_EXACT_FRACTION_H_INCLUDED
#define SELVARINTH_EXACT_FRACTION_H_INCLUDED

#include <irrTypes.h>

//! The exact product of size and the constant as stored, truncated toward zero.
/** A constant written in single precision (0.7f) reaches here unchanged, as a
float converts to double exactly; so 100 x 0.7f and 100 x 0.7 both give 69,
100 x 0.15f gives 15 and 100 x 0.15 gives 14, where a float or double product
would round up to 70 or 15 first. Worked in integers, so a long double as wide
as a double (MSVC, 32-bit ARM, valgrind) changes nothing. A product outside
the s32 range is clamped to it; NaN and the infinities give 0. */
irr::s32 fractionOf(irr::s32 size, irr::f64 constant);

#endif
