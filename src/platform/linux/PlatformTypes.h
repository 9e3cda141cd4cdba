// The system types the platform layer's classes keep, on Linux.

#ifndef SELVARINTH_PLATFORM_TYPES_H_INCLUDED
#define SELVARINTH_PLATFORM_TYPES_H_INCLUDED

#include <signal.h>

namespace platform
{

//! The signal mask InterruptsHeld puts back.
typedef sigset_t InterruptMask;

} // end namespace platform

#endif
