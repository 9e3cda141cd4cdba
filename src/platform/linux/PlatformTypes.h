// The system types the platform layer's classes keep, on Linux.

#ifndef SELVARINTH_PLATFORM_TYPES_H_INCLUDED
#define SELVARINTH_PLATFORM_TYPES_H_INCLUDED

#include <climits>
#include <cstddef>
#include <signal.h>

namespace platform
{

//! The signal mask InterruptsHeld puts back.
typedef sigset_t InterruptMask;

//! The longest path the system takes, its terminating NUL included.
const std::size_t MaxPathLength = PATH_MAX;

} // end namespace platform

#endif
