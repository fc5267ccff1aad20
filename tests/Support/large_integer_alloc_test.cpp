// The per-value operations of LargeInteger never touch the heap: the counting
// allocation functions linked into this program count the calls made while
// a probe is open.

#include "Support/TypedDataWrapper/LargeInteger.h"

#include "AllocationCounting.h"

#include <gtest/gtest.h>

using FerrowTest::AllocationProbe;
using Tavro::Support::LargeInteger;

TEST(LargeIntegerAllocation, HotPathsAllocateNothing)
{
    const char digits[] = "98765432109876543210987654321098765432";
    char buffer[160];
    LargeInteger value;
    LargeInteger remainder;
    short exponent = 0;

    const AllocationProbe probe;
    value.FromString(digits, 38);
    const int length = value.ToString(buffer, 7);
    value.ScaleByPow10(18);
    value.ScaleByPow10(-30, &remainder);
    value.ScaleByPow10AndRound(-3);
    const LargeInteger product = value * remainder;
    const LargeInteger quotient = product / remainder;
    const LargeInteger rest = (product + value) % remainder;
    const unsigned int significand = product.GetTop24Bits(-40, exponent);
    LargeInteger fromDouble;
    fromDouble.SetValueScaleByPow2(0x1FFFFFFFFFFFFFull, -1074);
    const long allocations = probe.Count();

    EXPECT_EQ(0, allocations);
    // The results are used, so none of the calls above can be dropped.
    EXPECT_EQ(39, length);
    EXPECT_TRUE(quotient == value);
    EXPECT_TRUE(rest == value % remainder);
    EXPECT_NE(0u, significand);
    EXPECT_GT(fromDouble.DigitCount(), 19);
}
