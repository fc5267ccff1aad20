// Time values: the text grammar, fraction text, second arithmetic with its
// day carry, order and hash.

#include "Support/TypedDataWrapper/TDWTime.h"

#include "Support/tavro_wstring.h"
#include "value_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

using Tavro::Support::tavro_wstring;
using Tavro::Support::TDWTime;
using ValueTesting::RaisedBy;

namespace {

// Set tests the form of the text but not the range, so "25:61:62" comes back with exactly those
// fields. A bad form raises, because the last argument is true.
TDWTime Parse(const std::string& in_text)
{
    TDWTime time;
    time.Set(in_text.data(), in_text.size(), true);
    return time;
}

// Fields are written one by one because the four-number constructor raises on values out of range.
// The tests need such values, for example hour 25 or the 65535 that marks failed parsing.
TDWTime Raw(unsigned short in_hour, unsigned short in_minute, unsigned short in_second, unsigned int in_fraction)
{
    TDWTime time;
    time.Hour = in_hour;
    time.Minute = in_minute;
    time.Second = in_second;
    time.Fraction = in_fraction;
    return time;
}

// The type is not standard C++; __extension__ keeps pedantic builds from warning about it.
__extension__ typedef __int128 Int128;

// Without the LL suffixes the product, 86,400,000,000,000, would overflow a 32-bit int.
constexpr long long NANOS_PER_DAY = 86400LL * 1000000000LL;

} // namespace

TEST(Time, ParsesTheFixedForm)
{
    struct Case
    {
        const char* text;
        unsigned short hour;
        unsigned short minute;
        unsigned short second;
        unsigned int fraction;
    };
    // Fraction digits are decimal places, not a plain number: "5" becomes 500000000 and "000001"
    // becomes 1000. The last row has every field out of range and still parses.
    const Case cases[] = {
        {"00:00:00", 0, 0, 0, 0},
        {"23:59:61", 23, 59, 61, 0},
        {"12:30:45.5", 12, 30, 45, 500000000},
        {"12:30:45.123456789", 12, 30, 45, 123456789},
        {"12:30:45.000001", 12, 30, 45, 1000},
        {"25:61:62", 25, 61, 62, 0},
    };
    for (const Case& c : cases)
    {
        const TDWTime time = Parse(c.text);
        EXPECT_EQ(Raw(c.hour, c.minute, c.second, c.fraction), time) << c.text;
    }
    // Seconds run to 61 to leave room for leap seconds, while hour 24 is already out of range.
    EXPECT_TRUE(Parse("23:59:61").IsValid());
    EXPECT_FALSE(Parse("24:00:00").IsValid());
    // Unlike Set, the text constructor tests the range as well when its flag is true. With false,
    // as at the end of this test, it keeps the parsed 24 instead of raising.
    const ValueTesting::Raised raised = RaisedBy([] { TDWTime(tavro_wstring(L"24:00:00"), true); });
    EXPECT_EQ("InvalidTimeValue", raised.key);
    EXPECT_EQ(ValueTesting::Params({"24:00:00"}), raised.params);
    EXPECT_EQ(Raw(24, 0, 0, 0), TDWTime(tavro_wstring(L"24:00:00"), false));
}

TEST(Time, RejectsBadTextByKind)
{
    struct Case
    {
        const char* text;
        const char* key;
    };
    // The key depends on how far the text gets. A wrong length or misplaced colons give
    // InvalidTimeFormat: " 12:30:45" has its colons one place too far right. Text with the right
    // shape but a wrong character, such as "1a:30:45" or a dot with no digit after it, gives
    // InvalidTimeValue.
    const Case cases[] = {
        {"12:30:45.1234567890", "InvalidTimeFormat"},
        {"1:02:03", "InvalidTimeFormat"},
        {"12-30-45", "InvalidTimeFormat"},
        {" 12:30:45", "InvalidTimeFormat"},
        {"", "InvalidTimeFormat"},
        {"12:30:45.", "InvalidTimeValue"},
        {"12:30:45,5", "InvalidTimeValue"},
        {"1a:30:45", "InvalidTimeValue"},
        {"12:30:45.5x", "InvalidTimeValue"},
        {"12:30:4 ", "InvalidTimeValue"},
        {"12:30:45 ", "InvalidTimeValue"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const ValueTesting::Raised raised = RaisedBy([&] { Parse(c.text); });
        EXPECT_EQ(c.key, raised.key);
        EXPECT_EQ(ValueTesting::Params({c.text}), raised.params);

        // With the flag false nothing is raised. Instead each field gets the largest value of its
        // type, which IsValid() refuses, so a caller can still detect the failure.
        TDWTime quiet;
        quiet.Set(c.text, std::strlen(c.text), false);
        EXPECT_EQ(Raw(65535, 65535, 65535, 4294967295u), quiet);
        EXPECT_FALSE(quiet.IsValid());
    }
    TDWTime time;
    // Eight is the length of a well-formed time, so the length alone would not stop Set from
    // reading through the null pointer.
    EXPECT_EQ(ValueTesting::Params({""}), RaisedBy([&] { time.Set(nullptr, 8, true); }).params);
}

TEST(Time, TextWithFractions)
{
    // Digits are cut, not rounded, and a precision above nine gives nine digits, since Fraction
    // counts nanoseconds.
    const TDWTime time(13, 5, 9, 123456789);
    EXPECT_EQ("13:05:09", time.ToString(0, true));
    EXPECT_EQ("13:05:09.123", time.ToString(3, false));
    EXPECT_EQ("13:05:09.123456789", time.ToString(9, false));
    EXPECT_EQ("13:05:09.123456789", time.ToString(12, false));

    // 50000 ns is .000050, so three places show only zeros. They are still written with the flag
    // false, because the fraction itself is not zero.
    const TDWTime small(13, 5, 9, 50000);
    EXPECT_EQ("13:05:09.000", small.ToString(3, false));
    EXPECT_EQ("13:05:09.000050", small.ToString(6, false));

    // For a fraction of exactly zero the flag decides: false drops the dot and digits, true pads
    // with zeros to the precision.
    const TDWTime whole(13, 5, 9, 0);
    EXPECT_EQ("13:05:09", whole.ToString(3, false));
    EXPECT_EQ("13:05:09.000", whole.ToString(3, true));

    char buffer[4];
    std::memset(buffer, '#', sizeof(buffer));
    // The size of 3 is just enough for the dot, one digit and the terminator. The result, 2,
    // leaves the terminator out. The '#' filling proves that the call wrote the terminator itself.
    EXPECT_EQ(2u, TDWTime::AppendFractionString(700000000, 1, buffer, 3, false));
    EXPECT_STREQ(".7", buffer);
    EXPECT_EQ(0u, TDWTime::AppendFractionString(700000000, 0, buffer, 2, true));
    EXPECT_STREQ("", buffer);

    // Hour 100 does not fit the two digits a field has in the text. Only Raw can build such a
    // value.
    EXPECT_EQ("NumToStrConvFailed", RaisedBy([] { Raw(100, 0, 0, 0).ToString(0, false); }).key);
}

TEST(Time, AddSecondsCarriesDays)
{
    struct Case
    {
        TDWTime start;
        long long seconds;
        unsigned int fractions;
        TDWTime result;
        long long dayCarry;
    };
    // The fraction takes the sign of the seconds. In the fifth row, 0.5 s moved by -1 s and
    // 600000000 ns is 0.5 - 1.6 = -1.1 s, which is 23:59:58.9 on the day before. Leap seconds are
    // folded into the next day even when nothing is added: 23:59:60 plus 0 gives 00:00:00 and a
    // carry of 1.
    const Case cases[] = {
        {Raw(23, 0, 0, 0), 7200, 0, Raw(1, 0, 0, 0), 1},
        {Raw(0, 0, 0, 0), -1, 0, Raw(23, 59, 59, 0), -1},
        {Raw(10, 0, 0, 0), 3 * 86400 + 5, 0, Raw(10, 0, 5, 0), 3},
        {Raw(10, 0, 0, 0), -3 * 86400 - 5, 0, Raw(9, 59, 55, 0), -3},
        {Raw(0, 0, 0, 500000000), -1, 600000000, Raw(23, 59, 58, 900000000), -1},
        {Raw(12, 0, 0, 900000000), 0, 200000000, Raw(12, 0, 1, 100000000), 0},
        {Raw(23, 59, 60, 0), 0, 0, Raw(0, 0, 0, 0), 1},
        {Raw(23, 59, 61, 0), 86399, 999999999, Raw(0, 0, 0, 999999999), 2},
        {Raw(0, 0, 0, 0), -86400, 0, Raw(0, 0, 0, 0), -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.start.ToString(9, false) + " + " + std::to_string(c.seconds) + "s " +
                     std::to_string(c.fractions) + "ns");
        // No row expects 99, so a call that left the carry unwritten would fail, even in the row
        // where the carry is 0.
        long long dayCarry = 99;
        EXPECT_EQ(c.result, c.start.AddSeconds(c.seconds, c.fractions, dayCarry));
        EXPECT_EQ(c.dayCarry, dayCarry);
        EXPECT_EQ(c.result, c.start.AddSeconds(c.seconds, c.fractions));
    }
}

TEST(Time, SubtractSecondsIsTheExactOpposite)
{
    EXPECT_EQ(Raw(11, 59, 59, 500000000), Raw(12, 0, 0, 0).SubtractSeconds(0, 500000000));
    EXPECT_EQ(Raw(11, 59, 58, 500000000), Raw(12, 0, 0, 0).SubtractSeconds(1, 500000000));
    // The amount here is -1.5 s, as the fraction follows the negative seconds, so subtracting it
    // moves the time forward by 1.5 s.
    EXPECT_EQ(Raw(12, 0, 1, 500000000), Raw(12, 0, 0, 0).SubtractSeconds(-1, 500000000));
    long long dayCarry = 0;
    EXPECT_EQ(Raw(23, 59, 59, 750000000), Raw(0, 0, 0, 0).SubtractSeconds(0, 250000000, dayCarry));
    EXPECT_EQ(-1, dayCarry);

    // Against one count of nanoseconds, in both directions.
    std::mt19937_64 random(3);
    // The generator has a fixed seed, so a failing round comes back when the test is run again.
    for (int i = 0; i < 20000; ++i)
    {
        const TDWTime start =
            Raw(static_cast<unsigned short>(random() % 24), static_cast<unsigned short>(random() % 60),
                static_cast<unsigned short>(random() % 62), static_cast<unsigned int>(random() % 1000000000));
        // Moves reach about 11,574 days either way, which tests large carries in both directions.
        // The cast comes first so that the subtraction is signed.
        const long long seconds = static_cast<long long>(random() % 2000000000) - 1000000000;
        const unsigned int fractions = static_cast<unsigned int>(random() % 1000000000);
        const Int128 startNanos =
            (static_cast<Int128>(start.Hour) * 3600 + start.Minute * 60 + start.Second) * 1000000000 + start.Fraction;
        // Mirrors the sign rule of the methods: -1 s with 500000000 ns is -1500000000, and zero
        // seconds count as positive. The fraction is widened before it is negated, because
        // negating an unsigned int would wrap.
        const Int128 moveNanos =
            static_cast<Int128>(seconds) * 1000000000 + ((seconds < 0) ? -static_cast<Int128>(fractions) : fractions);

        for (const int direction : {1, -1})
        {
            const Int128 total = startNanos + direction * moveNanos;
            // Division in C++ rounds toward zero, but the carry must round down. A total of -1 ns
            // divides to 0 and is corrected to day -1, leaving 86399999999999 ns. An exact
            // multiple, such as minus one full day, needs no correction.
            Int128 days = total / NANOS_PER_DAY;
            if ((total % NANOS_PER_DAY != 0) && (total < 0))
            {
                --days;
            }
            const long long rest = static_cast<long long>(total - days * NANOS_PER_DAY);
            long long carry = 0;
            const TDWTime moved = (1 == direction) ? start.AddSeconds(seconds, fractions, carry)
                                                   : start.SubtractSeconds(seconds, fractions, carry);
            ASSERT_EQ(static_cast<long long>(days), carry)
                << start.ToString(9, false) << " " << seconds << " " << fractions << " " << direction;
            ASSERT_EQ(rest / 1000000000, moved.Hour * 3600LL + moved.Minute * 60LL + moved.Second);
            ASSERT_EQ(rest % 1000000000, moved.Fraction);
        }
    }
}

TEST(Time, SecondArithmeticErrors)
{
    const ValueTesting::Raised tooFine = RaisedBy([] { Raw(1, 0, 0, 0).AddSeconds(0, 1000000000); });
    EXPECT_EQ("FractionalPrecisionExceeded", tooFine.key);
    EXPECT_EQ(ValueTesting::Params({"1000000000"}), tooFine.params);
    EXPECT_EQ("FractionalPrecisionExceeded", RaisedBy([] { Raw(1, 0, 0, 0).SubtractSeconds(0, 4000000000u); }).key);

    // Both the start and the fraction are bad here; the key shows that the start is tested first.
    const ValueTesting::Raised invalid = RaisedBy([] { Raw(25, 0, 0, 0).AddSeconds(1, 1000000000); });
    EXPECT_EQ("InvalidTimestampValue", invalid.key);
    EXPECT_EQ(ValueTesting::Params({"25:00:00"}), invalid.params);
    // The text in the error has room for five-digit fields, although ToString raises for an hour
    // of 100.
    EXPECT_EQ(ValueTesting::Params({"65535:65535:65535"}),
              RaisedBy([] { Raw(65535, 65535, 65535, 0).SubtractSeconds(1, 0); }).params);

    EXPECT_EQ("InvalidDatetimeValue", RaisedBy([] { TDWTime(12, 0, 0, 1000000000); }).key);
    EXPECT_EQ("InvalidDatetimeValue", RaisedBy([] { TDWTime(12, 60, 0, 0); }).key);
}

TEST(Time, OrderAndHash)
{
    EXPECT_TRUE(Raw(1, 2, 3, 4) < Raw(1, 2, 3, 5));
    EXPECT_TRUE(Raw(1, 2, 3, 999999999) < Raw(1, 2, 4, 0));
    EXPECT_TRUE(Raw(2, 0, 0, 0) > Raw(1, 59, 59, 0));
    EXPECT_TRUE(Raw(1, 2, 3, 4) <= Raw(1, 2, 3, 4));
    EXPECT_TRUE(Raw(1, 2, 3, 4) != Raw(1, 2, 3, 5));

    const TDWTime one = Raw(1, 2, 3, 4);
    const TDWTime fractionOnly = Raw(1, 2, 3, 5);
    const TDWTime otherSecond = Raw(1, 2, 4, 4);
    const auto bytes = [](const TDWTime& in_time) { return reinterpret_cast<const unsigned char*>(&in_time); };
    // The fraction does not enter the hash, so times within the same second share one. Equality
    // still tells them apart.
    EXPECT_EQ(one.Hash(bytes(one), 0), one.Hash(bytes(fractionOnly), 0));
    EXPECT_NE(one.Hash(bytes(one), 0), one.Hash(bytes(otherSecond), 0));
}
