// One in-place pass of the map's box filter over a grid of heights (a plain
// array, or the height field of an array of records, a stride of bytes
// apart): in scan order on one core, or on a wavefront of rows over every
// core with the very same result.

#ifndef SELVARINTH_WAVEFRONT_SMOOTH_H_INCLUDED
#define SELVARINTH_WAVEFRONT_SMOOTH_H_INCLUDED

#include <irrTypes.h>

#include <cstddef>

struct GenerationWatch;

//! Largest radius either pass takes; any other radius, or a negative one, leaves the heights as they are.
const irr::s32 MaxSmoothRadius = 65535;

// With a watch (world/GenerationWatch.h) either pass adds its work to it as
// it goes and, once the watch is told to stop, ends soon, the heights part
// smoothed.

//! One pass in scan order over width x height heights, row after row, stride bytes apart; the reference.
void smoothInScanOrder(irr::f32* heights, irr::s32 width, irr::s32 height, irr::s32 radius,
	std::size_t stride = sizeof(irr::f32), GenerationWatch* watch = nullptr);

//! The instruction sets the wavefront's sums may be formed with; ESP_BEST is the fastest this processor runs.
enum E_SMOOTH_PATH
{
	ESP_BEST,
	ESP_SCALAR,
	ESP_SSE2,
	ESP_AVX2,
	ESP_AVX512
};

//! Whether this build and this processor can run path.
bool smoothPathAvailable(E_SMOOTH_PATH path);

//! The path ESP_BEST stands for here.
E_SMOOTH_PATH bestSmoothPath();

//! A path's name, for benchmarks and traces.
const char* smoothPathName(E_SMOOTH_PATH path);

//! passes of the same pass one after the other, bit for bit, on up to threads threads (0: as many as
//! wavefrontThreads gives) with the sums of path (one this processor cannot run is taken as ESP_BEST).
void smoothOnWavefront(irr::f32* heights, irr::s32 width, irr::s32 height, irr::s32 radius,
	irr::s32 threads = 0, std::size_t stride = sizeof(irr::f32), irr::s32 passes = 1,
	E_SMOOTH_PATH path = ESP_BEST, GenerationWatch* watch = nullptr);

//! The units of work a watch hears from passes of smoothOnWavefront (scanOrder: of smoothInScanOrder).
irr::u64 smoothingUnits(irr::s32 width, irr::s32 height, irr::s32 radius, irr::s32 passes, bool scanOrder);

//! The threads smoothOnWavefront uses by default: defaultWorkers(), fewer where the wavefront is too narrow for them.
irr::s32 wavefrontThreads(irr::s32 width, irr::s32 height, irr::s32 radius);

#endif
