// Interval arithmetic with exact decimal operands, and the hash of stored
// interval values.

#include "interval_testing.h"

#include "Support/MurmurHashUtility.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Tavro::Support;
using IntervalTesting::Raised;
using IntervalTesting::TextOrRaised;
using IntervalTesting::Val;

namespace {

// Operands are given as decimal text, so a factor such as 0.3333333339 reaches the operator digit
// for digit instead of being rounded to a double first.
TDWExactNumericType Exact(const std::string& in_text)
{
    return TDWExactNumericType(in_text.data(), in_text.size(), true);
}

template <class V>
std::string Product(const std::string& in_value, const std::string& in_number)
{
    // Parsing, multiplying and formatting all run inside the lambda, so TextOrRaised covers each
    // step and a test compares one string, whether a value or an error comes out.
    return TextOrRaised([&] { return (Val<V>(in_value) * Exact(in_number)).ToString(); });
}

template <class V>
std::string Quotient(const std::string& in_value, const std::string& in_number)
{
    return TextOrRaised([&] { return (Val<V>(in_value) / Exact(in_number)).ToString(); });
}

// A fraction is a count of units of the given precision, so parse, product and text must share one
// in_precision: a stored 25 means .25 at two digits but .025 at three.
template <class V>
std::string Product(const std::string& in_value, const std::string& in_number, int16_t in_precision)
{
    return TextOrRaised(
        [&] { return Val<V>(in_value, in_precision).Multiply(Exact(in_number), in_precision).ToString(in_precision); });
}

template <class V>
std::string Quotient(const std::string& in_value, const std::string& in_number, int16_t in_precision)
{
    return TextOrRaised(
        [&] { return Val<V>(in_value, in_precision).Divide(Exact(in_number), in_precision).ToString(in_precision); });
}

const char* const ARITH_OVERFLOW = "IntervalArithOverflow(*)";

} // namespace

TEST(IntervalExact, FieldsWithoutSeconds)
{
    // Results follow from the total in the last unit: 1 00 is 24 hours, and half of it is 12
    // hours.
    EXPECT_EQ("0 12", Product<TDWDayHourInterval>("1 00", "0.5"));
    EXPECT_EQ("-0 12", Product<TDWDayHourInterval>("1 00", "-0.5"));
    EXPECT_EQ("0 00", Product<TDWDayHourInterval>("-1 00", "0"));
    EXPECT_EQ("0 01:30", Product<TDWDayMinuteInterval>("0 01:00", "1.5"));
    EXPECT_EQ("0-03", Product<TDWYearMonthInterval>("1-00", "0.25"));
    EXPECT_EQ(ARITH_OVERFLOW, Product<TDWDayHourInterval>("999999999 00", "2"));
    // One minute times 1e40 is beyond even an unsigned 128-bit integer (about 3.4e38), so a wider
    // integer alone would not catch this overflow.
    EXPECT_EQ(ARITH_OVERFLOW, Product<TDWHourMinuteInterval>("0:01", "1e40"));

    // 24 hours / 7 is 3.43 hours; the part below the last unit is cut, not rounded.
    EXPECT_EQ("0 03", Quotient<TDWDayHourInterval>("1 00", "7"));
    EXPECT_EQ("-0 12", Quotient<TDWDayHourInterval>("1 00", "-2"));
    EXPECT_EQ("0:22", Quotient<TDWHourMinuteInterval>("1:30", "4"));
    EXPECT_EQ("2 00", Quotient<TDWDayHourInterval>("1 00", "0.5"));
    // Quotients out of range raise, as products do; so does a zero divisor.
    EXPECT_EQ(ARITH_OVERFLOW, Quotient<TDWDayHourInterval>("999999999 00", "0.5"));
    // 12 months / 1e-12 is 1.2e13 months, or 1e12 years, far past the bound of 999999999.
    EXPECT_EQ(ARITH_OVERFLOW, Quotient<TDWYearMonthInterval>("1-00", "0.000000000001"));
    EXPECT_EQ(ARITH_OVERFLOW, Quotient<TDWDayHourInterval>("1 00", "0"));

    // A failed parse that does not throw leaves out-of-range fields behind. Even a factor of 1 has
    // to raise on them instead of handing them on as a result.
    TDWDayHourInterval marker;
    marker.Set("x", 1, 2, false);
    EXPECT_EQ(ARITH_OVERFLOW, Raised([&] { (void)(marker * Exact("1")); }));
}

TEST(IntervalExact, SingleField)
{
    EXPECT_EQ("750000000", Product<TDWSingleFieldInterval>("500000000", "1.5"));
    EXPECT_EQ("6", Product<TDWSingleFieldInterval>("-3", "-2"));
    // -1.5 is cut toward zero to -1, not down to -2. In the next case -0.3 becomes 0 and loses its
    // sign.
    EXPECT_EQ("-1", Product<TDWSingleFieldInterval>("3", "-0.5"));
    EXPECT_EQ("0", Product<TDWSingleFieldInterval>("-3", "0.1"));
    EXPECT_EQ(ARITH_OVERFLOW, Product<TDWSingleFieldInterval>("500000000", "2"));
    // Greater than the largest count before the fraction is cut.
    EXPECT_EQ(ARITH_OVERFLOW, Product<TDWSingleFieldInterval>("999999999", "1.0000000001"));
    EXPECT_EQ("3", Quotient<TDWSingleFieldInterval>("7", "2"));
    EXPECT_EQ("-3", Quotient<TDWSingleFieldInterval>("-7", "2"));
    EXPECT_EQ("0", Quotient<TDWSingleFieldInterval>("0", "-5"));
    EXPECT_EQ(ARITH_OVERFLOW, Quotient<TDWSingleFieldInterval>("5", "0.000000001"));
}

TEST(IntervalExact, Seconds)
{
    EXPECT_EQ("0.500", Product<TDWSecondInterval>("1", "0.5", 3));
    // 3600.5 seconds times 3 is 10801.5 seconds, so the fraction carries into the whole seconds
    // before the fields are split again.
    EXPECT_EQ("3:00:01.5", Product<TDWHourSecondInterval>("1:00:00.5", "3", 1));
    EXPECT_EQ("-3.75", Product<TDWSecondInterval>("1.25", "-3", 2));
    EXPECT_EQ("0", Product<TDWSecondInterval>("-1.25", "0", 2));
    // The tenth digit is dropped; rounding would end in 334.
    EXPECT_EQ("0.333333333", Product<TDWSecondInterval>("1", "0.3333333339", 9));
    EXPECT_EQ(ARITH_OVERFLOW, Product<TDWDaySecondInterval>("600000000 00:00:00", "2", 0));

    EXPECT_EQ("1.2666", Quotient<TDWSecondInterval>("1.9", "1.5", 4));
    EXPECT_EQ("2.50", Quotient<TDWSecondInterval>("10", "4", 2));
    EXPECT_EQ("-2.50", Quotient<TDWSecondInterval>("10", "-4", 2));
    // 86401 seconds / 3 is 28800.33 seconds: 8 hours and, at one digit, .3.
    EXPECT_EQ("0 08:00:00.3", Quotient<TDWDaySecondInterval>("1 00:00:01", "3", 1));
    EXPECT_EQ("0:20.1", Quotient<TDWMinuteSecondInterval>("1:00.3", "3", 1));
    EXPECT_EQ(ARITH_OVERFLOW, Quotient<TDWSecondInterval>("5", "0.000000001", 0));
    EXPECT_EQ(ARITH_OVERFLOW, Quotient<TDWSecondInterval>("0.5", "0", 1));
}

namespace {

// Two copies of the value whose padding bytes differ: the hash reads only
// the fields and the sign byte.
template <class V>
void ExpectHashOfStoredBytes(const V& in_value, unsigned in_hashedBytes)
{
    SCOPED_TRACE(typeid(V).name());
    // There must be bytes beyond the hashed ones. Otherwise the two buffers below would be
    // identical and comparing their hashes would prove nothing.
    ASSERT_LT(in_hashedBytes, sizeof(V));
    unsigned char first[sizeof(V)];
    unsigned char second[sizeof(V)];
    std::memset(first, 0x00, sizeof(V));
    std::memset(second, 0xA5, sizeof(V));
    // Only the hashed prefix is copied, so the tails keep their different fills, 0x00 and 0xA5.
    std::memcpy(first, &in_value, in_hashedBytes);
    std::memcpy(second, &in_value, in_hashedBytes);

    const uint64_t hash = in_value.Hash(first, 7);
    EXPECT_EQ(MurmurHashUtility::Hash(first, in_hashedBytes, 7), hash);
    // Hash takes the bytes from its pointer argument. The same object with another tail must give
    // the same hash, while another second argument must change it.
    EXPECT_EQ(hash, in_value.Hash(second, 7));
    EXPECT_NE(hash, in_value.Hash(first, 8));

    // The sign byte takes part.
    V negated = in_value;
    -negated;
    // The unary minus above changes the object itself, so these bytes differ from the first copy
    // in the sign.
    unsigned char third[sizeof(V)];
    std::memcpy(third, &negated, sizeof(V));
    EXPECT_NE(hash, negated.Hash(third, 7));
}

} // namespace

TEST(IntervalHash, CoversTheFieldsAndTheSignByteOnly)
{
    // The counts are four bytes per field plus one sign byte: one field gives 5, two give 9, and
    // the five fields of the day-second value give 21.
    ExpectHashOfStoredBytes(TDWSingleFieldInterval(42, false), 5);
    ExpectHashOfStoredBytes(TDWYearMonthInterval(1, 2, false), 9);
    ExpectHashOfStoredBytes(TDWDayHourInterval(3, 4, false), 9);
    ExpectHashOfStoredBytes(TDWDayMinuteInterval(3, 4, 5, false), 13);
    ExpectHashOfStoredBytes(TDWHourMinuteInterval(27, 5, false), 9);
    ExpectHashOfStoredBytes(TDWDaySecondInterval(1, 2, 3, 4, 500, false), 21);
    ExpectHashOfStoredBytes(TDWHourSecondInterval(25, 0, 7, 1, false), 17);
    ExpectHashOfStoredBytes(TDWMinuteSecondInterval(0, 5, 25, false), 13);
    ExpectHashOfStoredBytes(TDWSecondInterval(5, 25, false), 9);
}
