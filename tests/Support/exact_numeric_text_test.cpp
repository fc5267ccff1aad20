// Exact numeric values: construction, the text grammar, text forms, the
// canonical key and the stored-value check.

#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include "Support/tavro_wstring.h"
#include "value_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using Tavro::Support::LargeInteger;
using Tavro::Support::LTrimAndGetSign;
using Tavro::Support::tavro_wstring;
using Tavro::Support::TDWExactNumericType;
using ValueTesting::RaisedBy;

namespace {

TDWExactNumericType Parse(const std::string& in_text)
{
    return TDWExactNumericType(in_text.data(), in_text.size(), true);
}

std::string Digits(const TDWExactNumericType& in_value)
{
    char buffer[200];
    in_value.GetMagnitude().ToString(buffer, 0);
    return buffer;
}

std::string Key(const TDWExactNumericType& in_value)
{
    char buffer[TDWExactNumericType::KEY_BUFFER_SIZE];
    return std::string(buffer, in_value.ToCharKey(buffer));
}

std::string Scientific(const TDWExactNumericType& in_value)
{
    char buffer[TDWExactNumericType::SCIENTIFIC_BUFFER_SIZE];
    return std::string(buffer, in_value.ToCharArrayInScientific(buffer));
}

} // namespace

TEST(ExactNumericText, ParsesTheGrammar)
{
    struct Case
    {
        const char* text;
        const char* magnitude;
        int exponent;
        int sign;
        const char* plain; // ToString(true)
    };
    const Case cases[] = {
        {"-12.340", "12340", -3, -1, "-12.340"},
        {"0.0012", "12", -4, 1, "0.0012"},
        {"1.5E-3", "15", -4, 1, "0.0015"},
        {"5.", "5", 0, 1, "5"},
        {"+", "0", 0, 1, "0"},
        {"-", "0", 0, -1, "0"},
        {"-0", "0", 0, -1, "0"},
        {"000.000", "0", -3, 1, "0.000"},
        {"0.", "0", 0, 1, "0"},
        {".5", "5", -1, 1, "0.5"},
        {"1.5e1", "15", 0, 1, "15"},
        {"1200", "12", 2, 1, "1200"},
        {"+007", "7", 0, 1, "7"},
        {"1e32767", "1", 32767, 1, nullptr},
        {"1.5e32767", "15", 32766, 1, nullptr},
        {"1e-32767", "1", -32767, 1, nullptr},
        {"0e5", "0", 5, 1, "0"},
        {"0.00E-2", "0", -4, 1, "0.0000"},
        {"12e+2", "12", 2, 1, "1200"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const TDWExactNumericType value = Parse(c.text);
        EXPECT_TRUE(value.IsValid());
        EXPECT_EQ(c.magnitude, Digits(value));
        EXPECT_EQ(c.exponent, value.GetExponent());
        EXPECT_EQ(c.sign, value.GetSign());
        if (nullptr != c.plain)
        {
            EXPECT_EQ(c.plain, value.ToString(true));
        }
    }
}

TEST(ExactNumericText, RejectsBadTextWithTheWholeInput)
{
    const char* rejects[] = {
        "",
        "1e",
        "1 ",
        " 1",
        "12.3.4",
        "1x",
        "-1x",
        ".",
        ".x",
        "-.",
        "e5",
        "1e+",
        "1e1.5",
        "1e99999",
        "10e32767",
        "0.1e-32767",
        "1e-32768",
        // garbage after zeros alone
        "0abc",
        "-0junk",
        "0.x",
        "00 ",
        "0e",
    };
    for (const char* text : rejects)
    {
        SCOPED_TRACE(text);
        const ValueTesting::Raised raised = RaisedBy([&] { Parse(text); });
        EXPECT_EQ("TDWNumericStringError", raised.key);
        EXPECT_EQ(ValueTesting::Params({text, "ToString"}), raised.params);

        TDWExactNumericType quiet(text, std::strlen(text), false);
        EXPECT_FALSE(quiet.IsValid());
    }
}

TEST(ExactNumericText, HoldsAtMost134SignificantDigits)
{
    const std::string digits134 = std::string("9") + std::string(133, '8');
    const TDWExactNumericType largest = Parse(digits134);
    EXPECT_EQ(digits134, largest.ToString(true));
    EXPECT_EQ(134, largest.GetPrecision());

    // Fraction zeros count, integer trailing zeros do not.
    EXPECT_TRUE(Parse("0." + digits134).IsValid());
    EXPECT_TRUE(Parse("1" + std::string(200, '0')).IsValid());
    EXPECT_TRUE(Parse("-" + digits134 + "e-5").IsValid());

    for (const std::string& text : {digits134 + "1", "1." + digits134, "0.0" + digits134 + "5"})
    {
        SCOPED_TRACE(text);
        TDWExactNumericType value;
        const ValueTesting::Raised raised = RaisedBy([&] { value.Set(text.data(), text.size(), true); });
        EXPECT_EQ("TDWNumericOutOfRangeError", raised.key);
        EXPECT_EQ(ValueTesting::Params({text, "ToString"}), raised.params);
        EXPECT_FALSE(value.IsValid());

        const TDWExactNumericType quiet(text.data(), text.size(), false);
        EXPECT_FALSE(quiet.IsValid());
    }
}

TEST(ExactNumericText, WideTextIsReadAsTheNarrowText)
{
    const TDWExactNumericType value(tavro_wstring(L"-3.25"), true);
    EXPECT_EQ("-3.25", value.ToString(true));
    const TDWExactNumericType bad(tavro_wstring(L"3,25"), false);
    EXPECT_FALSE(bad.IsValid());
    EXPECT_EQ("TDWNumericStringError", RaisedBy([] { TDWExactNumericType(tavro_wstring(L"x"), true); }).key);
}

TEST(ExactNumericText, PlainTextRoundTripsRandomValues)
{
    std::mt19937_64 random(20261217);
    for (int i = 0; i < 5000; ++i)
    {
        std::string text;
        if (random() % 2)
        {
            text += "-";
        }
        const int integerDigits = static_cast<int>(random() % 40);
        const int fractionDigits = static_cast<int>(random() % 40);
        if (0 == integerDigits)
        {
            text += "0";
        }
        else
        {
            text += static_cast<char>('1' + random() % 9);
            for (int d = 1; d < integerDigits; ++d)
            {
                text += static_cast<char>('0' + random() % 10);
            }
        }
        if ((fractionDigits > 0) || (0 == integerDigits))
        {
            text += ".";
            for (int d = 0; d < fractionDigits; ++d)
            {
                text += static_cast<char>('0' + random() % 10);
            }
            text += static_cast<char>('1' + random() % 9);
        }
        SCOPED_TRACE(text);
        const TDWExactNumericType value = Parse(text);
        EXPECT_EQ(text, value.ToString(true));

        size_t length = 0;
        std::unique_ptr<char[]> array(value.ToCharArray(length, true));
        EXPECT_EQ(text, std::string(array.get()));
        EXPECT_EQ(text.size(), length);
        EXPECT_EQ(0, Parse(value.ToString(false)).Compare(value));
        EXPECT_EQ(0, Parse(Scientific(value)).Compare(value));
    }
}

TEST(ExactNumericText, PlainTextOfZeroesScalesAndLeadingZero)
{
    EXPECT_EQ("0.005", TDWExactNumericType(5ULL, 3, 1).ToString(true));
    EXPECT_EQ(".005", TDWExactNumericType(5ULL, 3, 1).ToString(false));
    EXPECT_EQ("-.005", TDWExactNumericType(5ULL, 3, -1).ToString(false));
    EXPECT_EQ("123.45", TDWExactNumericType(12345ULL, 2, 1).ToString(true));
    EXPECT_EQ("0.12345", TDWExactNumericType(12345ULL, 5, 1).ToString(true));
    EXPECT_EQ("1234500", TDWExactNumericType(12345ULL, -2, 1).ToString(true));
    EXPECT_EQ("0.000", TDWExactNumericType(0ULL, 3, -1).ToString(true));
    EXPECT_EQ("0", TDWExactNumericType(0ULL, -3, -1).ToString(false));

    size_t length = 0;
    std::unique_ptr<char[]> withZero(TDWExactNumericType(5ULL, 3, 1).ToCharArray(length, true));
    EXPECT_STREQ("0.005", withZero.get());
    EXPECT_EQ(5u, length);
    std::unique_ptr<char[]> withoutZero(TDWExactNumericType(5ULL, 3, 1).ToCharArray(length, false));
    EXPECT_STREQ(".005", withoutZero.get());
    EXPECT_EQ(4u, length);
}

TEST(ExactNumericText, ScientificText)
{
    EXPECT_EQ("-15e-1", Scientific(Parse("-1.5")));
    EXPECT_EQ("15e-09", Scientific(TDWExactNumericType(15ULL, 9, 1)));
    EXPECT_EQ("15e-10", Scientific(TDWExactNumericType(15ULL, 10, 1)));
    EXPECT_EQ("2e3", Scientific(Parse("2000")));
    EXPECT_EQ("7e064", Scientific(Parse("7e64")));
    EXPECT_EQ("1e32767", Scientific(Parse("1e32767")));
    EXPECT_EQ("12", Scientific(Parse("12")));
    EXPECT_EQ("0", Scientific(Parse("-0.00")));
}

TEST(ExactNumericText, KeysAreEqualExactlyForEqualValues)
{
    // Small magnitudes at several scales (and with the trailing zeros of the
    // integer form) so that many pairs are equal.
    std::vector<TDWExactNumericType> values;
    for (long long magnitude : {0LL, 1LL, 5LL, 10LL, 12LL, 50LL, 120LL, 1200LL, -5LL, -50LL})
    {
        for (int scale = -3; scale <= 4; ++scale)
        {
            values.emplace_back(magnitude, scale);
        }
    }
    values.push_back(Parse("-0"));
    values.push_back(Parse("1.2e1"));
    values.push_back(Parse("0.00012e4"));
    values.push_back(TDWExactNumericType(10) / TDWExactNumericType(4)); // 2.5 at full width
    values.push_back(TDWExactNumericType(25, 1));
    values.push_back(TDWExactNumericType(1) / TDWExactNumericType(3));

    for (const TDWExactNumericType& left : values)
    {
        for (const TDWExactNumericType& right : values)
        {
            SCOPED_TRACE(left.ToString(true) + " vs " + right.ToString(true));
            const bool equal = (0 == left.Compare(right));
            EXPECT_EQ(equal, Key(left) == Key(right)) << Key(left) << " / " << Key(right);
            if (equal)
            {
                EXPECT_EQ(left.Hash(7), right.Hash(7));
            }
        }
    }
}

TEST(ExactNumericText, KeyForms)
{
    EXPECT_EQ("1.5", Key(Parse("1.50")));
    EXPECT_EQ("2", Key(Parse("2.00")));
    EXPECT_EQ("12000", Key(TDWExactNumericType(12LL, -3)));
    EXPECT_EQ(".005", Key(Parse("0.0050")));
    EXPECT_EQ("-12.5", Key(Parse("-12.5")));
    EXPECT_EQ("0", Key(Parse("-000.00")));
    EXPECT_EQ("X", Key(Parse("1e200")));
    EXPECT_EQ("X", Key(Parse("1e-200")));
}

TEST(ExactNumericText, MagnitudeBytes)
{
    unsigned char bytes[56] = {};
    bytes[0] = 0x39;
    bytes[1] = 0x30;
    TDWExactNumericType value;
    value.Set(bytes, 16, false, 2, true);
    EXPECT_EQ("-123.45", value.ToString(true));

    bytes[54] = 0x01;
    value.Set(bytes, 55, true, 0, true);
    EXPECT_EQ(14, value.GetMagnitude().GetWordCount());
    EXPECT_TRUE(value.IsValid());

    const ValueTesting::Raised tooLong = RaisedBy([&] { value.Set(bytes, 56, true, 0, true); });
    EXPECT_EQ("TDWNumericOutOfRangeError", tooLong.key);
    EXPECT_EQ(ValueTesting::Params({"Value length out-of-range", "Set"}), tooLong.params);
    const ValueTesting::Raised negative = RaisedBy([&] { value.Set(bytes, -1, true, 0, true); });
    EXPECT_EQ(ValueTesting::Params({"Negative value length", "Set"}), negative.params);

    TDWExactNumericType quiet(7);
    quiet.Set(bytes, 56, true, 0, false);
    EXPECT_FALSE(quiet.IsValid());
    EXPECT_EQ("7", quiet.ToString(true));

    SQL_NUMERIC_STRUCT numeric = {};
    numeric.sign = 1;
    numeric.scale = 99; // not used: the scale is given
    numeric.val[0] = 0x39;
    numeric.val[1] = 0x30;
    EXPECT_EQ("12.345", TDWExactNumericType(numeric, 3).ToString(true));
    numeric.sign = 0;
    EXPECT_EQ("-12345", TDWExactNumericType(numeric, 0).ToString(true));
}

TEST(ExactNumericText, NativeConstruction)
{
    EXPECT_EQ("-9223372036854775808", TDWExactNumericType(std::numeric_limits<long long>::min()).ToString(true));
    EXPECT_EQ("18446744073709551615",
              TDWExactNumericType(std::numeric_limits<unsigned long long>::max()).ToString(true));
    EXPECT_EQ("-128", TDWExactNumericType(static_cast<signed char>(-128)).ToString(true));
    EXPECT_EQ("-1.25", TDWExactNumericType(static_cast<short>(-125), 2).ToString(true));
    EXPECT_EQ("-4.2", TDWExactNumericType(42ULL, 1, -7).ToString(true));

    TDWExactNumericType value;
    value = -17;
    EXPECT_EQ("-17", value.ToString(true));
    value = 65535u;
    EXPECT_EQ("65535", value.ToString(true));
}

TEST(ExactNumericText, FromFloatingPoint)
{
    EXPECT_EQ("0.100000001", TDWExactNumericType(0.1f).ToString(true));
    EXPECT_EQ("0.10000000000000001", TDWExactNumericType(0.1).ToString(true));
    // The kept digits stay, zeros included.
    EXPECT_EQ("-2.5000000000000000", TDWExactNumericType(-2.5).ToString(true));
    EXPECT_EQ("1024.00000", TDWExactNumericType(1024.0f).ToString(true));

    const TDWExactNumericType negativeZero(-0.0);
    EXPECT_TRUE(negativeZero.IsZero());
    EXPECT_EQ(1, negativeZero.GetSign());

    // Extremes keep their value to the kept digits.
    const double extremes[] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::min(), -1.2345678901234567e-300};
    for (double extreme : extremes)
    {
        const TDWExactNumericType value(extreme);
        EXPECT_EQ(extreme, value.GetDouble()) << value.ToString(true);
    }
    const float floats[] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(), 3.14159f};
    for (float extreme : floats)
    {
        bool overflow = false;
        EXPECT_EQ(extreme, TDWExactNumericType(extreme).ToSingle(overflow));
        EXPECT_FALSE(overflow);
    }
}

TEST(ExactNumericText, InfinitiesAndNaNAreNoNumbers)
{
    struct Case
    {
        double value;
        const char* text;
    };
    const Case cases[] = {{std::numeric_limits<double>::infinity(), "INFINITY"},
                          {-std::numeric_limits<double>::infinity(), "-INFINITY"},
                          {std::numeric_limits<double>::quiet_NaN(), "NaN"}};
    for (const Case& c : cases)
    {
        const ValueTesting::Raised fromDouble = RaisedBy([&] { TDWExactNumericType value(c.value); });
        EXPECT_EQ("TDWNumericOutOfRangeError", fromDouble.key);
        EXPECT_EQ(ValueTesting::Params({c.text, "FromDouble"}), fromDouble.params);
        const ValueTesting::Raised fromSingle =
            RaisedBy([&] { TDWExactNumericType value(static_cast<float>(c.value)); });
        EXPECT_EQ(ValueTesting::Params({c.text, "FromSingle"}), fromSingle.params);
    }
}

TEST(ExactNumericText, CopiesKeepTheInvalidMark)
{
    const TDWExactNumericType invalid("1x", 2, false);
    ASSERT_FALSE(invalid.IsValid());
    const TDWExactNumericType copy(invalid);
    EXPECT_FALSE(copy.IsValid());
    TDWExactNumericType assigned;
    assigned = invalid;
    EXPECT_FALSE(assigned.IsValid());
    assigned = 3;
    EXPECT_TRUE(assigned.IsValid());
}

TEST(ExactNumericText, ScaleAndPrecisionQueries)
{
    EXPECT_EQ(3, Parse("-12.340").GetScale());
    EXPECT_EQ(5, Parse("-12.340").GetPrecision());
    EXPECT_EQ(-2, Parse("1200").GetScale());
    EXPECT_EQ(4, Parse("1200").GetPrecision());
    EXPECT_EQ(4, Parse("0.0012").GetPrecision());
    EXPECT_TRUE(Parse("-0").IsPositive());
    EXPECT_FALSE(Parse("-0.1").IsPositive());
}

TEST(ExactNumericText, ValidatesStoredValues)
{
    const TDWExactNumericType value = Parse("-1.5");
    TDWExactNumericType::Validate(nullptr, &value, sizeof(value));

    unsigned char raw[sizeof(TDWExactNumericType)];
    std::memcpy(raw, &value, sizeof(raw));
    raw[64] = 2; // the sign
    EXPECT_EQ("InvalidNumeric", RaisedBy([&] { TDWExactNumericType::Validate(nullptr, raw, sizeof(raw)); }).key);

    std::memcpy(raw, &value, sizeof(raw));
    raw[60] = 15; // the word count
    EXPECT_EQ("InvalidNumeric", RaisedBy([&] { TDWExactNumericType::Validate(nullptr, raw, sizeof(raw)); }).key);

    EXPECT_DEATH(TDWExactNumericType::Validate(nullptr, raw, 67), "Assertion Failed");
}

TEST(ExactNumericText, LeftTrimAndSign)
{
    struct Case
    {
        const char* text;
        const char* rest;
        bool positive;
    };
    const Case cases[] = {{"  -5", "5", false}, {"+", "", true},      {"   ", "", true},
                          {"", "", true},       {" +-1", "-1", true}, {"\t1", "\t1", true}};
    for (const Case& c : cases)
    {
        const char* text = c.text;
        size_t length = std::strlen(text);
        EXPECT_EQ(c.positive, LTrimAndGetSign(text, length)) << c.text;
        EXPECT_EQ(c.rest, std::string(text, length)) << c.text;
    }
}
