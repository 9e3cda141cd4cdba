// One in-place pass of the map's box filter over a grid of heights (a plain
// array, or the height field of an array of records, a stride of bytes
// apart): in scan order on one core, or on a wavefront of rows over every
// core with the very same result.

#ifndef SELVARINTH_WAVEFRONT_SMOOTH_H_INCLUDED
#define SELVARINTH_WAVEFRONT_SMOOTH_H_INCLUDED

#include <irrTypes.h>

#include <cstddef>

//! Largest radius either pass takes; any other radius, or a negative one, leaves the heights as they are.
const irr::s32 MaxSmoothRadius = 65535;

//! One pass in scan order over width x height heights, row after row, stride bytes apart; the reference.
void smoothInScanOrder(irr::f32* heights, irr::s32 width, irr::s32 height, irr::s32 radius,
	std::size_t stride = sizeof(irr::f32));

//! The same pass, bit for bit, on up to threads threads (0: as many as wavefrontThreads gives).
void smoothOnWavefront(irr::f32* heights, irr::s32 width, irr::s32 height, irr::s32 radius,
	irr::s32 threads = 0, std::size_t stride = sizeof(irr::f32));

//! The threads smoothOnWavefront uses by default: one per core, fewer where the wavefront is too narrow for them.
irr::s32 wavefrontThreads(irr::s32 width, irr::s32 height, irr::s32 radius);

#endif
