// The sums of the wavefront smoothing pass for each instruction set: the
// band rows each adds at once, the processor's choice among them, and the
// hint a waiting core gives.

#ifndef SELVARINTH_SMOOTH_KERNELS_H_INCLUDED
#define SELVARINTH_SMOOTH_KERNELS_H_INCLUDED

#include "world/WavefrontSmooth.h"

#include <cstddef>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define SELVARINTH_X86_SUMS 1
#include <immintrin.h>
#else
#define SELVARINTH_X86_SUMS 0
#endif

//! Most rows a band of the wavefront works on at once.
const irr::s32 MostBandRows = 64;

//! Grid width from which bands are wide: on grids that wide, bands twice as
//! far apart still keep every core busy (a band starts some (R + 1) rows
//! after the one above).
const irr::s32 WideBands = 2048;

//! The sums of one step: rows of them, each in its own order, then the one
//! division. first is the top left of the box of the band's first row; the
//! next place of a box is stride floats on, the next box row rowStep.
typedef void (*StepSums)(const irr::f32* first, std::size_t stride, std::size_t rowStep, irr::s32 box,
	irr::f32 cells, irr::f32* out);

//! A band's rows and the sums that add as many at once.
struct BandSums
{
	irr::s32 Rows;
	StepSums Sums;
};

//! The band for a grid width cells wide on path (one this build has; any other is taken as scalar).
BandSums bandSumsFor(irr::s32 width, E_SMOOTH_PATH path);

//! A hint to the core that this thread only waits.
inline void relaxWhileWaiting()
{
#if SELVARINTH_X86_SUMS
	_mm_pause();
#endif
}

#endif
