// Fractions of a grid size: the exact product of the size and the constant as
// stored, truncated toward zero, on sizes and constants where a float or a
// double product rounds across an integer first.

#include "world/ExactFraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using irr::f64;
using irr::s32;

namespace
{

struct Case
{
	s32 Size;
	f64 Constant;  // a float literal is converted exactly, as at the call sites
	s32 Exact;
	bool DoubleRoundsAcross; // a double product truncates to another number
};

const Case Cases[] = {
	// the grid's own fractions, single and double constants
	{ 100, 0.7f, 69, false },  // a float product gives 70
	{ 100, 0.7, 69, true },
	{ 100, 0.15f, 15, false }, // 0.15f is a little more than 0.15
	{ 100, 0.15, 14, true },
	{ 100, 0.5f, 50, false },
	{ 100, 0.5, 50, false },
	{ 100, 0.6, 59, true },
	// other sizes whose product lands a hair below an integer
	{ 10, 0.7, 6, true },
	{ 20, 0.15, 2, true },
	{ 5, 0.6, 2, true },
	{ 7, 0.15f, 1, false },
	{ 101, 0.5, 50, false },
	// edges: nothing, one, negative sizes truncate toward zero
	{ 0, 0.7, 0, false },
	{ 1, 0.7, 0, false },
	{ -100, 0.7, -69, true },
	{ 100, -0.7, -69, true },
	// the largest sizes, whose product needs more than 64 bits
	{ 2147483647, 0.7, 1503238552, false },
	{ 2147483647, 0.7f, 1503238527, false },
	{ 2147483640, 0.15, 322122545, true },
	{ -2147483647 - 1, 0.6, -1288490188, false },
	{ 2147483647, 0.99999999999999989, 2147483646, false },
	// constants far from one
	{ 3, 0x1p-60, 0, false },
	{ 1 << 20, 0x1p-20, 1, false },
	{ 3, 0.75, 2, false },
	{ 3, 2.5, 7, false },
};

TEST(ExactFraction, IsTheTruncatedExactProductWhereFloatAndDoubleRoundAcross)
{
	for (const Case& c : Cases)
	{
		SCOPED_TRACE(testing::Message() << c.Size << " x " << std::hexfloat << c.Constant);
		EXPECT_EQ(fractionOf(c.Size, c.Constant), c.Exact);

		// the case shows what a double product would get wrong; volatile keeps
		// an x87 register from holding more than a double
		volatile f64 product = static_cast<f64>(c.Size) * c.Constant;
		EXPECT_EQ(static_cast<s32>(product) != c.Exact, c.DoubleRoundsAcross)
			<< "the double product gives " << static_cast<s32>(product);
	}
}

TEST(ExactFraction, ProductsOutsideTheRangeClampAndNonNumbersGiveZero)
{
	const s32 most = std::numeric_limits<s32>::max(), least = std::numeric_limits<s32>::min();
	EXPECT_EQ(fractionOf(most, 2.0), most);
	EXPECT_EQ(fractionOf(least, 2.0), least);
	EXPECT_EQ(fractionOf(least, -1.0), most);
	EXPECT_EQ(fractionOf(2, 0x1p60), most);
	EXPECT_EQ(fractionOf(-2, 0x1p60), least);
	EXPECT_EQ(fractionOf(100, std::numeric_limits<f64>::infinity()), 0);
	EXPECT_EQ(fractionOf(100, std::nan("")), 0);
	EXPECT_EQ(fractionOf(100, std::numeric_limits<f64>::denorm_min()), 0);
}

// The product worked from the constant's bits, in 128-bit integers: a float
// is m x 2^(e - 150) with a 24-bit m, a double m x 2^(e - 1075) with a 53-bit
// m (both normal), so size x constant truncated is (size x m) >> the shift.
s32 wideProduct(s32 size, std::uint64_t mantissa, int shift)
{
	return static_cast<s32>((static_cast<unsigned __int128>(size) * mantissa) >> shift);
}

s32 wideProduct(s32 size, float constant)
{
	std::uint32_t bits;
	std::memcpy(&bits, &constant, sizeof bits);
	return wideProduct(size, (bits & 0x7fffffu) | 0x800000u, 150 - static_cast<int>(bits >> 23 & 0xff));
}

s32 wideProduct(s32 size, double constant)
{
	std::uint64_t bits;
	std::memcpy(&bits, &constant, sizeof bits);
	return wideProduct(size, (bits & 0xfffffffffffffull) | 0x10000000000000ull,
		1075 - static_cast<int>(bits >> 52 & 0x7ff));
}

// Every size a grid side may take, with every constant generation takes a
// fraction by, in the precision it is stored in.
TEST(ExactFraction, EveryGridSideWithEveryConstantIsTheWideIntegerProduct)
{
	const float singles[] = { 0.7f, 0.15f, 0.5f };
	const double doubles[] = { 0.7, 0.15, 0.5, 0.6 };
	int roundedAcross = 0; // sizes where a double product would truncate wrong
	for (s32 size = 1; size <= 4096; ++size)
	{
		for (const float c : singles)
			ASSERT_EQ(fractionOf(size, c), wideProduct(size, c)) << size << " x " << c << "f";
		for (const double c : doubles)
		{
			ASSERT_EQ(fractionOf(size, c), wideProduct(size, c)) << size << " x " << c;
			volatile f64 product = static_cast<f64>(size) * c;
			roundedAcross += static_cast<s32>(product) != wideProduct(size, c);
		}
	}
	// the range holds sizes where the shortcut goes wrong, so the check has teeth
	EXPECT_GT(roundedAcross, 0);
}

} // end anonymous namespace
