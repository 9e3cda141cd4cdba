// The system types the platform layer's classes keep, on Windows.

#ifndef SELVARINTH_PLATFORM_TYPES_H_INCLUDED
#define SELVARINTH_PLATFORM_TYPES_H_INCLUDED

#include <cstddef>

namespace platform
{

//! Nothing to put back: InterruptsHeld is a lock there, not a mask.
struct InterruptMask
{
};

//! The longest path the wide calls take with the \\?\ prefix, its NUL
//! included; MAX_PATH (260) binds only the short form.
const std::size_t MaxPathLength = 32768;

} // end namespace platform

#endif
