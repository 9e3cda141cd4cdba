// Fractions of a grid size, computed the same on every platform.

#ifndef SELVARINTH_EXACT_FRACTION_H_INCLUDED
#define SELVARINTH_EXACT_FRACTION_H_INCLUDED

#include <irrTypes.h>

//! The exact product of size and the constant as stored, truncated toward zero.
irr::s32 fractionOf(irr::s32 size, irr::f64 constant);

#endif
