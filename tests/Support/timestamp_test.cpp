// Timestamp values: the text grammar (with the time-only form on today's
// date), text form, arithmetic, order and hash.

#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include "Support/tavro_wstring.h"
#include "value_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

using Tavro::Support::tavro_wstring;
using Tavro::Support::TDWDate;
using Tavro::Support::TDWTime;
using Tavro::Support::TDWTimestamp;
using ValueTesting::RaisedBy;

namespace {

// The constructor tests the range too, so a day such as 2024-02-30 raises here. Tests that want
// such a value use Raw or pass false.
TDWTimestamp Parse(const std::string& in_text)
{
    return TDWTimestamp(in_text.data(), in_text.size(), true);
}

// Assigns the fields without any test, so impossible dates and the marker values of failed parsing
// can be built.
TDWTimestamp Raw(short in_year, unsigned short in_month, unsigned short in_day, unsigned short in_hour,
                 unsigned short in_minute, unsigned short in_second, unsigned int in_fraction)
{
    TDWTimestamp value;
    value.Year = in_year;
    value.Month = in_month;
    value.Day = in_day;
    value.Hour = in_hour;
    value.Minute = in_minute;
    value.Second = in_second;
    value.Fraction = in_fraction;
    return value;
}

// Nine places lose nothing, and with the flag false whole seconds show no fraction. Expected texts
// therefore end either in ":00" or in all nine digits.
std::string Text(const TDWTimestamp& in_value)
{
    return in_value.ToString(9, false);
}

// Follows the time zone of the process. The tm structure counts years from 1900 and months from 0,
// so 2024 is stored as 124 and March as 2.
TDWDate LocalDate(std::time_t in_time)
{
    std::tm local = {};
    localtime_r(&in_time, &local);
    TDWDate date;
    date.Year = static_cast<short>(local.tm_year + 1900);
    date.Month = static_cast<unsigned short>(local.tm_mon + 1);
    date.Day = static_cast<unsigned short>(local.tm_mday);
    return date;
}

// Counterpart of LocalDate, needed only to find out whether the two dates differ at the moment of
// the test.
TDWDate UtcDate(std::time_t in_time)
{
    std::tm utc = {};
    gmtime_r(&in_time, &utc);
    TDWDate date;
    date.Year = static_cast<short>(utc.tm_year + 1900);
    date.Month = static_cast<unsigned short>(utc.tm_mon + 1);
    date.Day = static_cast<unsigned short>(utc.tm_mday);
    return date;
}

} // namespace

TEST(Timestamp, ParsesDatesWithAndWithoutTimes)
{
    EXPECT_EQ(Raw(2024, 2, 29, 12, 30, 45, 500000000), Parse("2024-02-29 12:30:45.5"));
    // The sign comes before a year that still has four digits, so all later parts of the text move
    // by one place.
    EXPECT_EQ(Raw(-44, 3, 15, 10, 0, 0, 0), Parse("-0044-03-15 10:00:00"));
    EXPECT_EQ(Raw(2024, 2, 29, 0, 0, 0, 0), Parse("2024-02-29"));
    EXPECT_EQ(Raw(2024, 2, 29, 0, 0, 0, 0), Parse("2024-02-29 "));
    EXPECT_EQ(Raw(2024, 2, 29, 0, 0, 0, 0), TDWTimestamp(tavro_wstring(L"2024-02-29 00:00:00"), true));

    // A date alone leaves the time fields as they were; a blank gives midnight.
    TDWTimestamp value = Raw(2000, 1, 1, 8, 9, 10, 11);
    // The time set beforehand has no zero field, so it shows whether Set touched it. The length
    // decides: 10 ends at the day, while 11 in the next call takes in the blank.
    value.Set("2024-02-29", 10, true);
    EXPECT_EQ(Raw(2024, 2, 29, 8, 9, 10, 11), value);
    value.Set("2024-02-28 ", 11, true);
    EXPECT_EQ(Raw(2024, 2, 28, 0, 0, 0, 0), value);
}

TEST(Timestamp, RejectsBadTextWithThePartThatFailed)
{
    struct Case
    {
        const char* text;
        const char* key;
        // The part of the text named in the error, which is not always the whole input.
        const char* parameter;
    };
    // Once the date has been read, only the rest is reported. A single blank is consumed as
    // separator, so a second one shows up in " 12:30:45", and a "T" is reported along with the
    // time. If the date itself is bad, or there is only a time, the whole text is named.
    // "-2024-02-2" has the ten characters of a plain date but needs eleven because of its sign.
    const Case cases[] = {
        {"2024-02-29T12:30:45", "InvalidTimestampFormat", "T12:30:45"},
        {"2024-02-29  12:30:45", "InvalidTimestampFormat", " 12:30:45"},
        {"2024-02-29 12:30", "InvalidTimestampFormat", "12:30"},
        {"2024-02-29 12:30:45.1234567890", "InvalidTimestampFormat", "12:30:45.1234567890"},
        {"2024-02-29 12-30-45", "InvalidTimestampFormat", "12-30-45"},
        {"123456", "InvalidTimestampFormat", "123456"},
        {"2024-02", "InvalidTimestampFormat", "2024-02"},
        {"2024-02/29", "InvalidTimestampFormat", "2024-02/29"},
        {"-2024-02-2", "InvalidTimestampFormat", "-2024-02-2"},
        {"2024-0a-29 12:00:00", "InvalidTimestampValue", "2024-0a-29 12:00:00"},
        {"2024-02-29 1a:00:00", "InvalidTimestampValue", "1a:00:00"},
        {"2024-02-29 12:00:00.", "InvalidTimestampValue", "12:00:00."},
        {"12:00:00,5", "InvalidTimestampValue", "12:00:00,5"},
        {"1200:00:00", "InvalidTimestampFormat", "1200:00:00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const ValueTesting::Raised raised = RaisedBy([&] { Parse(c.text); });
        EXPECT_EQ(c.key, raised.key);
        EXPECT_EQ(ValueTesting::Params({c.parameter}), raised.params);

        // A failed parse without raising fills every field with the largest value of its type; the
        // year is signed, hence 32767.
        const TDWTimestamp quiet(c.text, std::strlen(c.text), false);
        EXPECT_EQ(Raw(32767, 65535, 65535, 65535, 65535, 65535, 4294967295u), quiet);
        EXPECT_FALSE(quiet.IsValid());
    }
    EXPECT_EQ(ValueTesting::Params({""}), RaisedBy([] { TDWTimestamp(nullptr, 0, true); }).params);
}

TEST(Timestamp, TextConstructorsTestTheRange)
{
    // The form is right but the day does not exist. Range errors name the whole text, unlike the
    // form errors that name only a part.
    const ValueTesting::Raised raised = RaisedBy([] { Parse("2024-02-30 00:00:00"); });
    EXPECT_EQ("InvalidTimestampValue", raised.key);
    EXPECT_EQ(ValueTesting::Params({"2024-02-30 00:00:00"}), raised.params);
    // With the flag false a value out of range keeps its parsed fields; the marker values are for
    // text that could not be read.
    EXPECT_EQ(Raw(2024, 2, 30, 0, 0, 0, 0), TDWTimestamp("2024-02-30 00:00:00", 19, false));
    EXPECT_EQ("InvalidTimestampValue", RaisedBy([] { TDWTimestamp(tavro_wstring(L"2024-01-01 24:00:00"), true); }).key);
    // Second 62 is the first one refused. Numbers raise a different key than text does, so callers
    // can tell the two apart.
    EXPECT_EQ("InvalidDatetimeValue", RaisedBy([] { TDWTimestamp(2024, 1, 1, 0, 0, 62, 0); }).key);
}

TEST(Timestamp, TextForm)
{
    const TDWTimestamp value(2024, 3, 5, 13, 5, 9, 123456789);
    EXPECT_EQ("2024-03-05 13:05:09.123456789", value.ToString(9, false));
    // The remaining digits are cut off; rounding would have given .123457.
    EXPECT_EQ("2024-03-05 13:05:09.123456", value.ToString(6, false));
    EXPECT_EQ("2024-03-05 13:05:09", value.ToString(0, true));
    const TDWTimestamp whole(2024, 3, 5, 13, 5, 9, 0);
    for (unsigned short precision = 0; precision <= 9; ++precision)
    {
        EXPECT_EQ("2024-03-05 13:05:09", whole.ToString(precision, false));
    }
    EXPECT_EQ("-0044-03-05 13:05:09", TDWTimestamp(-44, 3, 5, 13, 5, 9, 0).ToString(0, false));
    // The fraction of 50000 ns is not zero, so the three places are written although they all show
    // 0. The next line has a true zero and shows none.
    EXPECT_EQ("2024-01-01 00:00:00.000", TDWTimestamp(2024, 1, 1, 0, 0, 0, 50000).ToString(3, false));
    EXPECT_EQ("2024-01-01 00:00:00", TDWTimestamp(2024, 1, 1, 0, 0, 0, 0).ToString(3, false));

    // TextBufferSize must be a constant expression to serve as an array bound. The value is the
    // longest text: a negative year, two-digit fields and nine places, 30 characters before the
    // terminator.
    char buffer[TDWTimestamp::TextBufferSize(9)];
    // The result is 10, the length of the dot and nine digits, not that of the whole text.
    EXPECT_EQ(10u, TDWTimestamp(-9999, 12, 31, 23, 59, 61, 999999999).ToCharArray(buffer, 9, false));
    EXPECT_STREQ("-9999-12-31 23:59:61.999999999", buffer);

    // Parsing "x" without raising leaves the marker values, whose five-digit fields cannot be
    // written as text.
    EXPECT_EQ("NumToStrConvFailed", RaisedBy([] { TDWTimestamp("x", 1, false).ToString(3, false); }).key);
}

TEST(Timestamp, Arithmetic)
{
    EXPECT_EQ("2025-01-01 00:00:00", Text(Parse("2024-12-31 23:59:59").AddSeconds(1, 0)));
    // Seconds and fraction form one amount, so 1.5 s are taken off and the borrow runs back
    // through midnight into the leap day.
    EXPECT_EQ("2024-02-29 23:59:58.500000000", Text(Parse("2024-03-01 00:00:00").SubtractSeconds(1, 500000000)));
    EXPECT_EQ("2024-02-29 23:59:59.500000000", Text(Parse("2024-03-01 00:00:00").SubtractSeconds(0, 500000000)));
    EXPECT_EQ("2024-03-01 00:00:00.250000000", Text(Parse("2024-02-29 23:59:59.75").AddSeconds(0, 500000000)));
    // There is no year 0: one second after the end of year -1 comes year 1, and the next line goes
    // back the same way.
    EXPECT_EQ("0001-01-01 00:00:00", Text(Parse("-0001-12-31 23:59:59").AddSeconds(1, 0)));
    EXPECT_EQ("-0001-12-31 23:59:59", Text(Parse("0001-01-01 00:00:00").SubtractSeconds(1, 0)));
    EXPECT_EQ("2024-03-03 10:00:05", Text(Parse("2024-02-29 10:00:00").AddSeconds(3 * 86400 + 5, 0)));
    // The day carry out of the time part moves the date, so running past year 9999 is reported
    // with the key of a date error.
    EXPECT_EQ("InvalidDateValue", RaisedBy([] { Parse("9999-12-31 23:59:59").AddSeconds(1, 0); }).key);
    EXPECT_EQ("FractionalPrecisionExceeded", RaisedBy([] { Parse("2024-01-01").AddSeconds(0, 1000000000); }).key);

    // A day that the target month lacks becomes the last day of that month: 31 January plus one
    // month is 29 February in 2024.
    EXPECT_EQ("2024-02-29 10:00:00", Text(Parse("2024-01-31 10:00:00").AddMonths(1)));
    EXPECT_EQ("2023-12-31 10:00:00", Text(Parse("2024-01-31 10:00:00").SubtractMonths(1)));
    // Leaving the range by months has its own key, different from the one AddDays and AddSeconds
    // give.
    EXPECT_EQ("DatetimeFieldOverflow", RaisedBy([] { Parse("9999-12-01").AddMonths(1); }).key);

    const ValueTesting::Raised pastEnd = RaisedBy([] { Parse("9999-12-31 23:00:00").AddDays(1); });
    EXPECT_EQ("InvalidDateValue", pastEnd.key);
    EXPECT_EQ("2024-03-01 23:00:00", Text(Parse("2024-02-29 23:00:00").AddDays(1)));
    EXPECT_EQ("2024-02-28 23:00:00", Text(Parse("2024-02-29 23:00:00").SubtractDays(1)));
    EXPECT_EQ("2024-03-10 23:00:00", Text(Parse("2024-02-29 23:00:00") + 10));
    EXPECT_EQ("2024-02-19 23:00:00", Text(Parse("2024-02-29 23:00:00") - 10));

    // The difference counts calendar dates and ignores the time. Two seconds across midnight make
    // 1.0, and almost 24 hours within one date make 0.0.
    EXPECT_EQ(1.0, Parse("2024-03-02 00:00:01") - Parse("2024-03-01 23:59:59"));
    EXPECT_EQ(0.0, Parse("2024-03-01 23:59:59") - Parse("2024-03-01 00:00:00"));

    // Operations on a timestamp that is not valid.
    const TDWTimestamp badTime = Raw(2024, 1, 1, 25, 0, 0, 0);
    // The named methods test the whole timestamp before they move it. The operators test only the
    // date, so further down badTime + 1 succeeds and keeps hour 25.
    const ValueTesting::Raised invalid = RaisedBy([&] { badTime.AddDays(1); });
    EXPECT_EQ("InvalidTimestampValue", invalid.key);
    EXPECT_EQ(ValueTesting::Params({"2024-01-01 25:00:00"}), invalid.params);
    EXPECT_EQ("InvalidTimestampValue", RaisedBy([&] { badTime.AddSeconds(1, 0); }).key);
    EXPECT_EQ("InvalidTimestampValue", RaisedBy([&] { badTime.SubtractMonths(1); }).key);
    EXPECT_EQ("2024-01-02 25:00:00", Text(badTime + 1));
    // 2023 is not a leap year, so this date fails the operators' own test, which raises
    // InvalidDatetimeValue rather than InvalidTimestampValue.
    const TDWTimestamp badDate = Raw(2023, 2, 29, 0, 0, 0, 0);
    EXPECT_EQ("InvalidDatetimeValue", RaisedBy([&] { badDate + 1; }).key);
    EXPECT_EQ("InvalidDatetimeValue", RaisedBy([&] { badDate - Parse("2024-01-01"); }).key);

    TDWTimestamp leapDay = Parse("2000-02-29 01:02:03");
    // Negating the year gives -2000, which has no 29 February here. The operator changes its
    // operand, and the new year is still there after the error, as the check of leapDay.Year
    // shows.
    const ValueTesting::Raised negated = RaisedBy([&] { -leapDay; });
    EXPECT_EQ("InvalidTimestampValue", negated.key);
    EXPECT_EQ(ValueTesting::Params({"-2000-02-29 01:02:03"}), negated.params);
    EXPECT_EQ(-2000, leapDay.Year);
    TDWTimestamp plain = Parse("2021-06-30 01:02:03");
    EXPECT_EQ("-2021-06-30 01:02:03", (-plain).ToString(0, false));
}

TEST(Timestamp, OrderAndHash)
{
    const TDWTimestamp base = Raw(2024, 5, 6, 7, 8, 9, 10);
    // Each entry first differs from base in a higher field than the one before, from the fraction
    // up to the year. Most of the lower fields are smaller than in base, so a comparison that
    // weighed them first would fail.
    const TDWTimestamp later[] = {Raw(2024, 5, 6, 7, 8, 9, 11), Raw(2024, 5, 6, 7, 8, 10, 0),
                                  Raw(2024, 5, 6, 7, 9, 0, 0),  Raw(2024, 5, 6, 8, 0, 0, 0),
                                  Raw(2024, 5, 7, 0, 0, 0, 0),  Raw(2024, 6, 1, 0, 0, 0, 0),
                                  Raw(2025, 1, 1, 0, 0, 0, 0)};
    const auto bytes = [](const TDWTimestamp& in_value) { return reinterpret_cast<const unsigned char*>(&in_value); };
    for (const TDWTimestamp& other : later)
    {
        EXPECT_TRUE(base < other) << Text(other);
        EXPECT_TRUE(other > base);
        EXPECT_TRUE(base != other);
        // The first entry differs only in its fraction, so with 1 as the second argument the
        // fraction must count in the hash.
        EXPECT_NE(base.Hash(bytes(base), 1), base.Hash(bytes(other), 1)) << Text(other);
    }
    // The year has to be compared as a signed number; as unsigned, -1 would come after 1.
    EXPECT_TRUE(Raw(-1, 12, 31, 23, 59, 59, 0) < Raw(1, 1, 1, 0, 0, 0, 0));
    const TDWTimestamp same = base;
    EXPECT_TRUE(base <= same);
    EXPECT_TRUE(base >= same);
    // The hash comes from the bytes passed in, not from the object it is called on: later[0] given
    // the bytes of base yields the hash of base.
    EXPECT_EQ(later[0].Hash(bytes(base), 1), base.Hash(bytes(same), 1));
}

// Registered again in processes with fixed time zones far east and far west
// of UTC, where the local date differs from the UTC date most of the day.
TEST(TimestampLocalDate, ATimeAloneTakesTodaysLocalDate)
{
    // Midnight may pass while the text is parsed, so the clock is read on both sides and either
    // date is accepted.
    const std::time_t before = std::time(nullptr);
    const TDWTimestamp value = Parse("12:30:45.25");
    const std::time_t after = std::time(nullptr);

    EXPECT_EQ(12, value.Hour);
    EXPECT_EQ(30, value.Minute);
    EXPECT_EQ(45, value.Second);
    EXPECT_EQ(250000000u, value.Fraction);
    const TDWDate date = value.GetDate();
    EXPECT_TRUE((LocalDate(before) == date) || (LocalDate(after) == date)) << date.ToString();
    // This stricter test needs a moment when the local and UTC dates differ and neither changed
    // during parsing. In a process running on UTC it is never reached.
    if ((LocalDate(before) == LocalDate(after)) && (UtcDate(before) == UtcDate(after)) &&
        (LocalDate(before) != UtcDate(before)))
    {
        EXPECT_NE(UtcDate(before), date) << "the local date, not the UTC date";
    }

    // The clock is read only for the time-only form.
    EXPECT_EQ(Raw(1999, 1, 2, 3, 4, 5, 0), Parse("1999-01-02 03:04:05"));
}
