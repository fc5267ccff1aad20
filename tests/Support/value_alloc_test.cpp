// The per-value paths of the exact numeric, GUID, date, time and timestamp
// values never touch the heap: the counting allocation functions linked into
// this program count the calls made while a probe is open.

#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include "AllocationCounting.h"

#include <gtest/gtest.h>

using FerrowTest::AllocationProbe;
using namespace Tavro::Support;

TEST(ValueAllocation, ExactNumericHotPathsAllocateNothing)
{
    const char text[] = "-1234567890123456789012345678.9012345678";
    // The value, the buffers and the flags are set up before the probe opens, so that only the
    // calls under test are counted.
    TDWExactNumericType value;
    char buffer[200];
    SQL_NUMERIC_STRUCT numeric;
    bool overflow = false;
    bool truncated = false;

    const AllocationProbe probe;
    value.Set(text, sizeof(text) - 1, true);
    // Malformed text is part of the hot path too: refusing it must not allocate. The valid text is
    // set again right after, so the later calls work on a known value.
    value.Set("1x", 2, false);
    value.Set(text, sizeof(text) - 1, false);
    value.WritePlainText(buffer, true);
    value.ToCharArrayInScientific(buffer);
    value.ToCharKey(buffer);
    value.Hash(0);
    value.GetDouble(overflow);
    value.ToSingle(overflow);
    value.GetInt64(overflow);
    // The text has 28 digits before the point and 10 after it, so precision 38 and scale 10 hold
    // it exactly.
    value.ToSqlNumericStruct(numeric, 38, 10, overflow, truncated);
    const TDWExactNumericType sum = value + value;
    const TDWExactNumericType product = value * value;
    const TDWExactNumericType quotient = value / TDWExactNumericType(7);
    // The value is negative: its sum with itself stays below zero while its square is positive.
    EXPECT_TRUE(sum < product);
    EXPECT_FALSE(quotient.IsZero());
    EXPECT_EQ(0, probe.Count());
}

TEST(ValueAllocation, DateTimeHotPathsAllocateNothing)
{
    TDWDate date;
    TDWTime time;
    TDWTimestamp timestamp;
    TDWGuid guid;
    char buffer[64];

    const AllocationProbe probe;
    date.Set("2024-02-29", 10, true);
    time.Set("12:30:45.123456789", 18, true);
    timestamp.Set("2024-02-29 12:30:45.123456789", 29, true);
    // The seconds end in a letter, so this exercises the failing path. The timestamp is set to
    // valid text again before it is formatted.
    timestamp.Set("2024-02-29 12:30:4x", 19, false);
    guid.Set("01234567-89AB-CDEF-0123-456789ABCDEF", 36, true);
    date.ToCharArray(buffer);
    time.ToCharArray(buffer, 9, false);
    timestamp.Set("2024-02-29 12:30:45.123456789", 29, true);
    timestamp.ToCharArray(buffer, 9, false);
    guid.ToCharArray(buffer, true);
    const TDWDate later = (date + 1000).AddMonths(7);
    // Adding 100000 seconds is more than a day and carries February 29 into March 1; taking 3
    // seconds off again leaves the result later than the start.
    const TDWTimestamp moved = timestamp.AddSeconds(100000, 5).SubtractSeconds(3, 7);
    EXPECT_TRUE(later > date);
    EXPECT_TRUE(moved > timestamp);
    EXPECT_EQ(0, probe.Count());
}
