// Exact numeric values: scale changes, native numbers and the ODBC numeric
// structure.

#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include "value_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using Tavro::Support::TDWExactNumericType;
using ValueTesting::RaisedBy;

namespace {

// Checks what happens to an exact decimal when its scale changes or when it is read out as a
// native number or a numeric structure. The tests parse a value from text, apply one operation and
// compare the printed result or the number returned. Problems come back in two ways: calls that
// take an overflow flag set it, and the number getters then return 0, while calls without the flag
// raise an error whose key and parameters are compared. The random floating-point tests take the C
// library's own parsing of the same text as their reference.
TDWExactNumericType Parse(const std::string& in_text)
{
    return TDWExactNumericType(in_text.data(), in_text.size(), true);
}

} // namespace

// Dropping fraction digits is a truncation and succeeds; dropping whole digits other than zero is
// an overflow and changes nothing.
TEST(ExactNumericScale, SetScaleCutsAndReportsIntegerLoss)
{
    struct Case
    {
        const char* value;
        short scale;
        const char* result; // nullptr: overflow
        // Compared just for cases that succeed; with an overflow the returned flag is not looked
        // at.
        bool truncated;
    };
    // At scale -2, "1200" loses two zeros and still prints as 1200, "1234" would lose the 34 and
    // overflows, and "1200.4" loses just its fraction. "12e3" fails at -4 because 12000 is no
    // multiple of 10000.
    const Case cases[] = {
        {"2.345", 1, "2.3", true},
        {"2.345", 4, "2.3450", false},
        {"-2.349", 2, "-2.34", true},
        {"1200", -2, "1200", false},
        {"1234", -2, nullptr, false},
        {"1200.4", -2, "1200", true},
        {"123.4", -2, nullptr, false},
        {"12e3", -4, nullptr, false},
        {"0.0001", 2, "0.00", true},
        // The removed integer digits are far beyond any magnitude's width:
        // they are still not zeros.
        {"5e200", -201, nullptr, false},
        {"1", 200, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.value) + " to " + std::to_string(c.scale));
        TDWExactNumericType value = Parse(c.value);
        bool overflow = false;
        const bool truncated = value.SetScale(c.scale, overflow);
        EXPECT_EQ(nullptr == c.result, overflow);
        if (nullptr != c.result)
        {
            EXPECT_EQ(c.truncated, truncated);
            EXPECT_EQ(c.result, value.ToString(true));
            // The new scale is kept even where it shows nothing in the text, as for 1200 at scale
            // -2.
            EXPECT_EQ(c.scale, value.GetScale());
        }
        else
        {
            EXPECT_EQ(0, value.Compare(Parse(c.value))) << "a failed scale change leaves the value";
            // A second copy for the form without a flag, which must raise an error that names the
            // value and the operation.
            TDWExactNumericType raising = Parse(c.value);
            const ValueTesting::Raised raised = RaisedBy([&] { raising.SetScale(c.scale); });
            EXPECT_EQ("TDWNumericArithmeticError", raised.key);
            EXPECT_EQ(ValueTesting::Params({Parse(c.value).ToString(true), "SetScale"}), raised.params);
        }
    }
}

TEST(ExactNumericScale, AdjustRoundTruncate)
{
    TDWExactNumericType value = Parse("123.456");
    bool truncated = false;
    // Precision 5 and scale 2 leave three whole digits, just enough for 123.45; the 6 is cut and
    // reported.
    value.Adjust(5, 2, &truncated);
    EXPECT_EQ("123.45", value.ToString(true));
    EXPECT_TRUE(truncated);

    TDWExactNumericType tooWide = Parse("1234.5");
    // 1234.50 needs six digits and gets four. A null flag is accepted by callers that do not ask
    // about truncation.
    const ValueTesting::Raised raised = RaisedBy([&] { tooWide.Adjust(4, 2, nullptr); });
    EXPECT_EQ("TDWNumericOutOfRangeError", raised.key);
    EXPECT_EQ("Adjust", raised.params.at(1));

    TDWExactNumericType untouched = Parse("1.5");
    EXPECT_EQ("TDWNumericOutOfRangeError", RaisedBy([&] { untouched.Adjust(5, 6, nullptr); }).key);
    // The failed adjustment leaves the value and its scale as they were.
    EXPECT_EQ("1.5", untouched.ToString(true));

    // A half is rounded away from zero for both signs; rounding to the even digit would give 2.34
    // here.
    EXPECT_EQ("2.35", Parse("2.345").Round(2).ToString(true));
    EXPECT_EQ("-2.35", Parse("-2.345").Round(2).ToString(true));
    EXPECT_EQ("2.34", Parse("2.349").Truncate(2).ToString(true));
    EXPECT_EQ("1.500", Parse("1.5").Round(3).ToString(true));
    // 1250 is 12.5 hundreds, and the half goes up to 13.
    EXPECT_EQ("1300", Parse("1250").Round(-2).ToString(true));

    TDWExactNumericType huge = Parse("1e100");
    // 1e100 with 100 decimals would take 201 digits. These errors carry the name of the operation
    // and not the value.
    EXPECT_EQ(ValueTesting::Params({"Round"}), RaisedBy([&] { huge.Round(100); }).params);
    EXPECT_EQ(ValueTesting::Params({"Truncate"}), RaisedBy([&] { huge.Truncate(100); }).params);
}

TEST(ExactNumericScale, FractionQueries)
{
    // The digits decide and not the scale: 2.00 has two decimals but no fraction.
    EXPECT_TRUE(Parse("1.50").HasFraction());
    EXPECT_FALSE(Parse("2.00").HasFraction());
    EXPECT_FALSE(Parse("1200").HasFraction());

    // Both flags start as true, so reading false afterwards proves that the call resets them.
    bool truncated = true;
    bool overflow = true;
    // The fraction is returned as a whole number at the digits asked for: .5 at 3 digits is 500,
    // and .2345 at 2 digits is 23 with the rest cut. The sign is left out.
    EXPECT_EQ(500u, Parse("1.5").GetFraction(truncated, overflow, 3));
    EXPECT_FALSE(truncated);
    EXPECT_FALSE(overflow);
    EXPECT_EQ(23u, Parse("1.2345").GetFraction(truncated, overflow, 2));
    EXPECT_TRUE(truncated);
    EXPECT_EQ(2345u, Parse("-1.2345").GetFraction(truncated, overflow, 4));
    EXPECT_FALSE(truncated);
    EXPECT_EQ(0u, Parse("15").GetFraction(truncated, overflow, 4));
    // Ten digits are more than the result can take, even for a fraction as short as .5.
    Parse("1.5").GetFraction(truncated, overflow, 10);
    EXPECT_TRUE(overflow);
}

TEST(ExactNumericScale, NativeIntegers)
{
    bool overflow = false;
    // The fraction is dropped before the range is checked, so 127.9 and -128.5 still fit a signed
    // byte while 128 does not.
    EXPECT_EQ(127, Parse("127.9").GetInt8(overflow));
    EXPECT_FALSE(overflow);
    EXPECT_EQ(0, Parse("128").GetInt8(overflow));
    EXPECT_TRUE(overflow);
    EXPECT_EQ(-128, Parse("-128.5").GetInt8(overflow));
    EXPECT_FALSE(overflow);
    EXPECT_EQ(-2, Parse("-2.9").GetInt32(overflow));
    EXPECT_EQ(32767, Parse("32767").GetInt16(overflow));
    EXPECT_EQ(std::numeric_limits<long long>::min(), Parse("-9223372036854775808.99").GetInt64(overflow));
    EXPECT_FALSE(overflow);
    EXPECT_EQ(0, Parse("9223372036854775808").GetInt64(overflow));
    EXPECT_TRUE(overflow);
    EXPECT_EQ(1200, Parse("12e2").GetInt32(overflow));
    EXPECT_EQ(0, Parse("1e300").GetInt32(overflow));
    EXPECT_TRUE(overflow);

    // The whole part of -0.7 is 0 and fits an unsigned type; -1 is the first value that does not.
    EXPECT_EQ(0, Parse("-0.7").GetUInt16(overflow));
    EXPECT_FALSE(overflow);
    EXPECT_EQ(0, Parse("-1").GetUInt16(overflow));
    EXPECT_TRUE(overflow);
    EXPECT_EQ(0, Parse("-1000").GetUInt8(overflow));
    EXPECT_TRUE(overflow);
    EXPECT_EQ(255, Parse("255.99").GetUInt8(overflow));
    EXPECT_FALSE(overflow);
    EXPECT_EQ(0, Parse("256").GetUInt8(overflow));
    EXPECT_TRUE(overflow);
    EXPECT_EQ(18446744073709551615ULL, Parse("18446744073709551615").GetUInt64(overflow));
    EXPECT_FALSE(overflow);

    EXPECT_EQ(4294967295u, Parse("4294967295.5").GetUInt32());
    EXPECT_EQ(5ULL, Parse("5").GetUInt64());
    const ValueTesting::Raised uint32 = RaisedBy([] { Parse("4294967296").GetUInt32(); });
    EXPECT_EQ("TDWNumericOutOfRangeError", uint32.key);
    EXPECT_EQ(ValueTesting::Params({"4294967296", "uint32"}), uint32.params);
    // The error shows the full value with its fraction and the name of the target type.
    EXPECT_EQ(ValueTesting::Params({"-1.5", "uint64"}), RaisedBy([] { Parse("-1.5").GetUInt64(); }).params);
}

TEST(ExactNumericScale, DoubleIsCorrectlyRounded)
{
    std::mt19937_64 random(7);
    for (int i = 0; i < 3000; ++i)
    {
        std::string text = (random() % 2) ? "-" : "";
        // Up to 40 digits, far more than a double can hold, so that a conversion which rounds in
        // several steps would be caught.
        const int digits = 1 + static_cast<int>(random() % 40);
        for (int d = 0; d < digits; ++d)
        {
            text += static_cast<char>('0' + random() % 10);
        }
        // Exponents from -340 to 299 go past both ends of the range of a double, so overflow and
        // underflow both come up.
        text += "e" + std::to_string(static_cast<int>(random() % 640) - 340);
        bool overflow = false;
        const double value = Parse(text).GetDouble(overflow);
        const double expected = std::strtod(text.c_str(), nullptr);
        if (std::isinf(expected))
        {
            EXPECT_TRUE(overflow) << text;
            EXPECT_EQ(0.0, value);
        }
        else
        {
            EXPECT_FALSE(overflow) << text;
            // Compared exactly, with no tolerance. A tiny value that becomes zero is accepted here
            // without an overflow.
            EXPECT_EQ(expected, value) << text;
        }
    }
    const ValueTesting::Raised raised = RaisedBy([] { Parse("1e400").GetDouble(); });
    EXPECT_EQ("TDWNumericOutOfRangeError", raised.key);
    // The error spells the value out in plain digits, not with an exponent.
    EXPECT_EQ(ValueTesting::Params({"1" + std::string(400, '0'), "double"}), raised.params);
}

TEST(ExactNumericScale, SingleIsRoundedTo24Bits)
{
    std::mt19937_64 random(11);
    for (int i = 0; i < 3000; ++i)
    {
        std::string text = (random() % 2) ? "-" : "";
        const int digits = 1 + static_cast<int>(random() % 20);
        for (int d = 0; d < digits; ++d)
        {
            text += static_cast<char>('0' + random() % 10);
        }
        text += "e" + std::to_string(static_cast<int>(random() % 90) - 55);
        // strtof rounds the text once. A reference that went through a double would round twice
        // and could be off by the last bit.
        const float expected = std::strtof(text.c_str(), nullptr);
        bool overflow = false;
        const float value = Parse(text).ToSingle(overflow);
        // Unlike the double, a single reports overflow at both ends: too large, and also a value
        // other than zero that would become zero. The double parse tells such a value from a true
        // zero.
        if (std::isinf(expected) || ((0.0f == expected) && (0.0 != std::strtod(text.c_str(), nullptr))))
        {
            EXPECT_TRUE(overflow) << text;
            EXPECT_EQ(0.0f, value);
        }
        else
        {
            EXPECT_FALSE(overflow) << text;
            EXPECT_EQ(expected, value) << text;
        }
    }
}

TEST(ExactNumericScale, SqlNumericStruct)
{
    SQL_NUMERIC_STRUCT numeric;
    // Filled with a pattern, so that comparing all sixteen bytes below proves that the unused
    // upper ones are written as zero.
    std::memset(&numeric, 0xEE, sizeof(numeric));
    bool overflow = true;
    bool truncated = true;
    Parse("123.45").ToSqlNumericStruct(numeric, 5, 2, overflow, truncated);
    EXPECT_FALSE(overflow);
    EXPECT_FALSE(truncated);
    EXPECT_EQ(1, numeric.sign);
    EXPECT_EQ(2, numeric.scale);
    EXPECT_EQ(5, numeric.precision);
    // 12345 is 0x3039, stored with the lowest byte first.
    const unsigned char expected[16] = {0x39, 0x30};
    EXPECT_EQ(0, std::memcmp(expected, numeric.val, 16));

    Parse("123.45").ToSqlNumericStruct(numeric, 4, 2, overflow, truncated);
    EXPECT_TRUE(overflow);

    // -1.239 is cut to -1.23, not rounded to -1.24, so the magnitude is 123.
    Parse("-1.239").ToSqlNumericStruct(numeric, 10, 2, overflow, truncated);
    EXPECT_FALSE(overflow);
    EXPECT_TRUE(truncated);
    EXPECT_EQ(0, numeric.sign);
    EXPECT_EQ(123, numeric.val[0]);

    Parse("-0.0").ToSqlNumericStruct(numeric, 10, 1, overflow, truncated);
    // A zero written with a minus keeps its negative sign byte.
    EXPECT_EQ(0, numeric.sign);

    // The precision of 127 would allow 10^39, but it is above 2^128 - 1, about 3.4 x 10^38, and
    // does not fit the sixteen bytes.
    Parse("1e39").ToSqlNumericStruct(numeric, 127, 0, overflow, truncated);
    EXPECT_TRUE(overflow);

    // 2^128 - 1 fills the 16 bytes exactly.
    Parse("340282366920938463463374607431768211455").ToSqlNumericStruct(numeric, 127, 0, overflow, truncated);
    // This value has 39 digits, so the limit here is the sixteen bytes and not a count of 38
    // digits.
    EXPECT_FALSE(overflow);
    EXPECT_EQ(127, numeric.precision);
    for (unsigned char byte : numeric.val)
    {
        EXPECT_EQ(0xFF, byte);
    }

    // Clamping: a precision above 127 is 127, a negative one 0.
    Parse("12").ToSqlNumericStruct(numeric, 300, 0, overflow, truncated);
    EXPECT_EQ(127, numeric.precision);
    // A precision of 0 has no room for the two digits of 12.
    Parse("12").ToSqlNumericStruct(numeric, -1, 0, overflow, truncated);
    EXPECT_TRUE(overflow);

    // The magnitude at scale -2 is 12, but the precision counts the two zeros as well, so 1200
    // needs 4 and not 2.
    Parse("1200").ToSqlNumericStruct(numeric, 2, -2, overflow, truncated);
    EXPECT_TRUE(overflow);
    Parse("1200").ToSqlNumericStruct(numeric, 4, -2, overflow, truncated);
    EXPECT_FALSE(overflow);
    EXPECT_EQ(12, numeric.val[0]);
    EXPECT_EQ(-2, numeric.scale);
}
