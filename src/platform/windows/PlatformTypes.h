// The system types the platform layer's classes keep, on Windows.

#ifndef SELVARINTH_PLATFORM_TYPES_H_INCLUDED
#define SELVARINTH_PLATFORM_TYPES_H_INCLUDED

namespace platform
{

//! Nothing to put back: InterruptsHeld is a lock there, not a mask.
struct InterruptMask
{
};

} // end namespace platform

#endif
