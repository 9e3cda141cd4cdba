#include "world/ExactFraction.h"

#include <cmath>
#include <cstdint>

// A constant written in single precision (0.7f) reaches here unchanged, as a
// float converts to double exactly; so 100 x 0.7f and 100 x 0.7 both give 69,
// 100 x 0.15f gives 15 and 100 x 0.15 gives 14, where a float or double
// product would round up to 70 or 15 first. Worked in integers, so a long
// double as wide as a double (MSVC, 32-bit ARM, valgrind) changes nothing. A
// product outside the s32 range is clamped to it; NaN and the infinities give 0.
irr::s32 fractionOf(irr::s32 size, irr::f64 constant)
{
	if (size == 0 || constant == 0.0 || !std::isfinite(constant))
		return 0;
	const bool negative = (size < 0) != (constant < 0.0);

	// |constant| = mantissa x 2^(exponent - 53), the mantissa a 53-bit integer
	int exponent = 0;
	const std::uint64_t mantissa =
		static_cast<std::uint64_t>(std::ldexp(std::frexp(std::fabs(constant), &exponent), 53));
	const std::uint64_t s = size < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(size))
		: static_cast<std::uint64_t>(size); // at most 2^31

	// the product, below 2^84, in two 64-bit words from two partial products
	const std::uint64_t low = s * (mantissa & 0xffffffffu); // below 2^63
	const std::uint64_t high = s * (mantissa >> 32);        // below 2^52
	std::uint64_t productHigh = high >> 32;
	std::uint64_t productLow = high << 32;
	productLow += low;
	if (productLow < low)
		++productHigh;

	// shifted right by 53 - exponent, truncating; too big a result saturates
	const std::uint64_t limit = negative ? std::uint64_t(1) << 31 : (std::uint64_t(1) << 31) - 1;
	const int shift = 53 - exponent;
	std::uint64_t magnitude;
	if (shift <= 0)
		magnitude = limit; // |constant| of 2^53 or more
	else if (shift >= 128)
		magnitude = 0;
	else if (shift >= 64)
		magnitude = productHigh >> (shift - 64);
	else if (productHigh >> shift)
		magnitude = limit;
	else
		magnitude = productLow >> shift | productHigh << (64 - shift);
	if (magnitude > limit)
		magnitude = limit;
	return static_cast<irr::s32>(negative ? -static_cast<std::int64_t>(magnitude)
		: static_cast<std::int64_t>(magnitude));
}
