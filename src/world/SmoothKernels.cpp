#include "world/SmoothKernels.h"

#include <initializer_list>

using namespace irr;

namespace
{

// Each sum is a chain of dependent additions, bound by their latency; four
// or more vectors of independent ones keep the adders busy, so wider vectors
// take more rows. Every sum adds its box's heights in the scan-order pass's
// order, rows from the top, each row from the left, rounded to f32 at each
// step, then divides once.
template <s32 BandRows>
void scalarSums(const f32* first, size_t stride, size_t rowStep, s32 box, f32 cells, f32* out)
{
	f32 sum[BandRows];
	for (s32 k = 0; k < BandRows; ++k)
		sum[k] = 0.f;
	for (s32 dy = 0; dy < box; ++dy, first += rowStep)
	{
		const f32* p = first;
		for (s32 dx = 0; dx < box; ++dx, p += stride)
			for (s32 k = 0; k < BandRows; ++k)
				sum[k] = sum[k] + p[k];
	}
	for (s32 k = 0; k < BandRows; ++k)
		out[k] = sum[k] / cells;
}

// Vector sums add element by element, and each element rounds as the scalar
// addition does; so does the division. Nothing here multiplies, so no fused
// operation can creep in. The wider sets are compiled for their own
// functions only and taken when the processor has them.
#if SELVARINTH_X86_SUMS

template <s32 BandRows>
__attribute__((target("sse2"))) void sse2Sums(const f32* first, size_t stride, size_t rowStep, s32 box, f32 cells,
	f32* out)
{
	const s32 Vectors = BandRows / 4;
	__m128 sum[Vectors];
#pragma GCC unroll 16
	for (s32 v = 0; v < Vectors; ++v)
		sum[v] = _mm_setzero_ps();
	for (s32 dy = 0; dy < box; ++dy, first += rowStep)
	{
		const f32* p = first;
		for (s32 dx = 0; dx < box; ++dx, p += stride)
		{
#pragma GCC unroll 16
			for (s32 v = 0; v < Vectors; ++v)
				sum[v] = _mm_add_ps(sum[v], _mm_loadu_ps(p + 4 * v));
		}
	}
	const __m128 n = _mm_set1_ps(cells);
#pragma GCC unroll 16
	for (s32 v = 0; v < Vectors; ++v)
		_mm_storeu_ps(out + 4 * v, _mm_div_ps(sum[v], n));
}

template <s32 BandRows>
__attribute__((target("avx2"))) void avx2Sums(const f32* first, size_t stride, size_t rowStep, s32 box, f32 cells,
	f32* out)
{
	const s32 Vectors = BandRows / 8;
	__m256 sum[Vectors];
#pragma GCC unroll 16
	for (s32 v = 0; v < Vectors; ++v)
		sum[v] = _mm256_setzero_ps();
	for (s32 dy = 0; dy < box; ++dy, first += rowStep)
	{
		const f32* p = first;
		for (s32 dx = 0; dx < box; ++dx, p += stride)
		{
#pragma GCC unroll 16
			for (s32 v = 0; v < Vectors; ++v)
				sum[v] = _mm256_add_ps(sum[v], _mm256_loadu_ps(p + 8 * v));
		}
	}
	const __m256 n = _mm256_set1_ps(cells);
#pragma GCC unroll 16
	for (s32 v = 0; v < Vectors; ++v)
		_mm256_storeu_ps(out + 8 * v, _mm256_div_ps(sum[v], n));
}

template <s32 BandRows>
__attribute__((target("avx512f"))) void avx512Sums(const f32* first, size_t stride, size_t rowStep, s32 box,
	f32 cells, f32* out)
{
	const s32 Vectors = BandRows / 16;
	__m512 sum[Vectors];
#pragma GCC unroll 16
	for (s32 v = 0; v < Vectors; ++v)
		sum[v] = _mm512_setzero_ps();
	for (s32 dy = 0; dy < box; ++dy, first += rowStep)
	{
		const f32* p = first;
		for (s32 dx = 0; dx < box; ++dx, p += stride)
		{
#pragma GCC unroll 16
			for (s32 v = 0; v < Vectors; ++v)
				sum[v] = _mm512_add_ps(sum[v], _mm512_loadu_ps(p + 16 * v));
		}
	}
	const __m512 n = _mm512_set1_ps(cells);
#pragma GCC unroll 16
	for (s32 v = 0; v < Vectors; ++v)
		_mm512_storeu_ps(out + 16 * v, _mm512_div_ps(sum[v], n));
}

#endif


// A band of Rows rows, summed by the kernel made for as many.
template <s32 Rows>
constexpr BandSums band(StepSums sums)
{
	static_assert(Rows > 0 && Rows <= MostBandRows, "a band holds at most MostBandRows rows");
	return BandSums{Rows, sums};
}

// Each path's band on narrow grids and on wide ones.
struct PathBands
{
	E_SMOOTH_PATH Path;
	BandSums Narrow, Wide;
};

const PathBands Bands[] = {
	{ESP_SCALAR, band<16>(scalarSums<16>), band<32>(scalarSums<32>)},
#if SELVARINTH_X86_SUMS
	{ESP_SSE2, band<16>(sse2Sums<16>), band<32>(sse2Sums<32>)},
	{ESP_AVX2, band<32>(avx2Sums<32>), band<64>(avx2Sums<64>)},
	// measured: 128 rows leave too few bands side by side
	{ESP_AVX512, band<32>(avx512Sums<32>), band<64>(avx512Sums<64>)},
#endif
};

} // end anonymous namespace

BandSums bandSumsFor(s32 width, E_SMOOTH_PATH path)
{
	const PathBands* found = &Bands[0];
	for (const PathBands& b : Bands)
		if (b.Path == path)
			found = &b;
	return width >= WideBands ? found->Wide : found->Narrow;
}

bool smoothPathAvailable(E_SMOOTH_PATH path)
{
	switch (path)
	{
	case ESP_BEST:
	case ESP_SCALAR: return true;
#if SELVARINTH_X86_SUMS
	case ESP_SSE2: return __builtin_cpu_supports("sse2");
	case ESP_AVX2: return __builtin_cpu_supports("avx2");
	case ESP_AVX512: return __builtin_cpu_supports("avx512f");
#endif
	default: return false;
	}
}

E_SMOOTH_PATH bestSmoothPath()
{
	static const E_SMOOTH_PATH best = [] {
		for (E_SMOOTH_PATH p : { ESP_AVX512, ESP_AVX2, ESP_SSE2 })
			if (smoothPathAvailable(p))
				return p;
		return ESP_SCALAR;
	}();
	return best;
}

const char* smoothPathName(E_SMOOTH_PATH path)
{
	switch (path)
	{
	case ESP_BEST: return smoothPathName(bestSmoothPath());
	case ESP_SCALAR: return "scalar";
	case ESP_SSE2: return "sse2";
	case ESP_AVX2: return "avx2";
	case ESP_AVX512: return "avx512";
	}
	return "unknown";
}

