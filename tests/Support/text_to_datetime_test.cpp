// Text parsed into dates, times and timestamps: plain text and escapes, the
// parts a target drops, the fraction against the precision, in both
// directions, over narrow text and over UTF-16LE, UTF-32LE and UTF-16BE.

#include "text_conversion_testing.h"

#include "Support/TypedDataWrapper/Conversions/StringTypesConversion.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

using namespace Tavro::Support;
using FerrowTest::OutcomeListener;
using FerrowTest::WideEncodings;
using FerrowTest::Widen;

namespace {

// Every case runs narrow and in each wide encoding; the outcome must be the
// same.
template <class Run>
void ForEachEncoding(const std::string& in_text, Run&& in_run)
{
    // The narrow run comes first, with in_wide false, so that a callback can pick the routine for
    // plain text. An empty text still makes every run, with a length of 0.
    in_run(in_text.data(), static_cast<int64_t>(in_text.size()), ENC_UTF_8, false);
    for (EncodingType encoding : WideEncodings())
    {
        // The length handed on counts bytes, not characters: the ten characters of 2024-02-29 take
        // 20 bytes in UTF-16 and 40 in UTF-32. The widened string lives for one turn of the loop,
        // so a callback must not keep the pointer after it returns.
        const std::string wide = Widen(in_text, encoding);
        in_run(wide.data(), static_cast<int64_t>(wide.size()), encoding, true);
    }
}

// The year is written without padding, month and day with two digits. The input -0044-03-15
// therefore compares as -44-03-15, and expected dates in the tables must use this form.
std::string DateText(int16_t in_year, uint16_t in_month, uint16_t in_day)
{
    // The longest text these argument types allow, -32768-65535-65535, has 18 characters, so it
    // fits with its terminator.
    char text[32];
    std::snprintf(text, sizeof(text), "%d-%02u-%02u", in_year, in_month, in_day);
    return text;
}

TEST(TextToDateTest, FormsEscapesAndDroppedTimeByDirection)
{
    // A lost time of day is 01S07 for a result and 22008 for a parameter, and the date is stored
    // both ways; a midnight time loses nothing and reports nothing. Plain text may have blanks on
    // both sides. An escape may have them after its closing brace, but not before the opening one
    // or inside the quotes. Blank text and an escape without its closing brace are 22003 for a
    // result but 22018 for a parameter.
    const struct
    {
        const char* text;
        // True takes the rules for a parameter, false those for a result.
        bool parameter;
        const char* date; // "-": nothing stored
        const char* outcomes;
    } cases[] = {
        {"2024-02-29", false, "2024-02-29", ""},
        {"  2024-02-29  ", true, "2024-02-29", ""},
        {"-0044-03-15", false, "-44-03-15", ""},
        {"2023-02-29", false, "-", "22018"},
        {"2024-2-29", true, "-", "22018"},
        {"2024-01-15 10:00:00", true, "2024-01-15", "22008"},
        {"2024-01-15 10:00:00", false, "2024-01-15", "01S07v"},
        {"2024-01-15 00:00:00.000", false, "2024-01-15", ""},
        {"{d '2024-01-15'}", false, "2024-01-15", ""},
        {"{ts '2024-01-15 00:00:00'}", true, "2024-01-15", ""},
        {"{ts '2024-01-15 10:00:00'}", true, "2024-01-15", "22008"},
        {"{ts '2024-01-15 10:00:00'}", false, "2024-01-15", "01S07v"},
        {"{d '2024-01-15'}  ", false, "2024-01-15", ""},
        {" {d '2024-01-15'}", false, "-", "22018"},
        {"{d '2024-01-15'", false, "-", "22003?"},
        {"{d '2024-01-15'", true, "-", "22018"},
        {"{D '2024-01-15'}", false, "-", "22003?"},
        {"{t '10:20:30'}", false, "-", "22003?"},
        {"{d ' 2024-01-15'}", false, "-", "22018"},
        {"10:20:30", false, "-", "22018"},
        {"", false, "-", "22003?"},
        {"   ", false, "-", "22003?"},
        {"   ", true, "-", "22018"},
        {"2024-01-15x", false, "-", "22018"},
    };
    for (const auto& c : cases)
    {
        ForEachEncoding(c.text, [&](const char* in_text, int64_t in_length, EncodingType in_encoding, bool in_wide) {
            OutcomeListener listener;
            // The date 1-1-1 marks an untouched target. No row expects it as a value, so finding
            // it afterwards means that the routine stored nothing.
            int16_t year = 1;
            uint16_t month = 1;
            uint16_t day = 1;
            if (in_wide)
            {
                StringTypesConversion::ConvertWCharToDate(in_text, in_length, in_encoding, c.parameter, year, month,
                                                          day, listener);
            }
            else
            {
                StringTypesConversion::StringToDate(in_text, static_cast<size_t>(in_length), c.parameter, year, month,
                                                    day, listener);
            }
            const std::string stored = (1 == year && 1 == month && 1 == day) ? "-" : DateText(year, month, day);
            EXPECT_EQ(c.date, stored) << "'" << c.text << "' in " << in_encoding;
            EXPECT_EQ(c.outcomes, listener.Outcomes()) << "'" << c.text << "' in " << in_encoding;
        });
    }
}

TEST(TextToTimeTest, FormsEscapesAndTheFractionByDirection)
{
    // A timestamp gives up its date here without any outcome, while a date without a time is
    // refused. Hours end at 23 but seconds may reach 61. Unlike the date table, blanks before an
    // escape are accepted, and a broken escape or empty text is 22018 for a result too.
    const struct
    {
        const char* text;
        bool parameter;
        // Number of fractional digits the target keeps. Only nonzero digits beyond it count as
        // lost: .500 fits precision 1, .5 does not fit precision 0. A result is then cut, so
        // .123456789 at precision 6 becomes 123456000, while a parameter keeps the whole fraction
        // and reports 22008.
        int16_t precision;
        const char* time; // h:m:s.fraction, "-" when nothing was stored
        const char* outcomes;
    } cases[] = {
        {"10:20:30", false, 0, "10:20:30.0", ""},
        {"00:00:00", true, 0, "0:0:0.0", ""},
        {"23:59:61", false, 0, "23:59:61.0", ""},
        {"24:00:00", false, 0, "-", "22018"},
        {"2024-01-15 10:20:30", false, 0, "10:20:30.0", ""},
        {"2024-01-15", false, 0, "-", "22018"},
        {"2024-01-15", true, 0, "-", "22018"},
        {"10:20:30.5", true, 0, "10:20:30.500000000", "22008"},
        {"10:20:30.5", false, 0, "10:20:30.0", "01S07v"},
        {"10:20:30.5", true, 1, "10:20:30.500000000", ""},
        {"10:20:30.500", true, 1, "10:20:30.500000000", ""},
        {"10:20:30.123456789", false, 6, "10:20:30.123456000", "01S07v"},
        {"{t '10:20:30'}", false, 0, "10:20:30.0", ""},
        {"  {t '10:20:30'}  ", true, 0, "10:20:30.0", ""},
        {"{ts '2024-01-15 10:20:30'}", false, 0, "10:20:30.0", ""},
        {"{d '2024-01-15'}", false, 0, "-", "22018"},
        {"{t '10:20:30'", false, 0, "-", "22018"},
        {"", false, 0, "-", "22018"},
        {"  ", true, 0, "-", "22018"},
        {"10:20", false, 0, "-", "22018"},
    };
    for (const auto& c : cases)
    {
        ForEachEncoding(c.text, [&](const char* in_text, int64_t in_length, EncodingType in_encoding, bool in_wide) {
            OutcomeListener listener;
            // No valid hour is 99, so an hour still at 99 shows that nothing was stored.
            uint16_t hour = 99;
            uint16_t minute = 99;
            uint16_t second = 99;
            uint32_t fraction = 99;
            if (in_wide)
            {
                StringTypesConversion::ConvertWCharToTime(in_text, in_length, in_encoding, c.parameter, c.precision,
                                                          hour, minute, second, fraction, listener);
            }
            else
            {
                StringTypesConversion::StringToTime(in_text, static_cast<size_t>(in_length), c.parameter, c.precision,
                                                    hour, minute, second, fraction, listener);
            }
            // The parts are printed without padding, so midnight reads 0:0:0.0. The fraction
            // counts billionths of a second, which makes half a second 500000000.
            const std::string stored = (99 == hour) ? "-"
                                                    : std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                                                          std::to_string(second) + "." + std::to_string(fraction);
            EXPECT_EQ(c.time, stored) << "'" << c.text << "' in " << in_encoding;
            EXPECT_EQ(c.outcomes, listener.Outcomes()) << "'" << c.text << "' in " << in_encoding;
        });
    }
}

TEST(TextToTimestampTest, FormsEscapesAndTheFractionByDirection)
{
    // A date alone becomes midnight of that day, but the date escape is refused, as are a T
    // between date and time and a blank before an escape. An unknown escape such as tx, or empty
    // text, is 22003 for a result and 22018 for a parameter.
    const struct
    {
        const char* text;
        bool parameter;
        // Values outside 0 to 9 act as the nearest bound: -3 cuts .5 away as precision 0 would,
        // and 12 keeps it as precision 9 would.
        int16_t precision;
        const char* value; // "-" when nothing was stored
        const char* outcomes;
    } cases[] = {
        {"2024-01-15 10:20:30.123456789", false, 3, "2024-01-15 10:20:30.123000000", "01S07v"},
        {"2024-01-15 10:20:30.123456789", false, 9, "2024-01-15 10:20:30.123456789", ""},
        {"2024-01-15 10:20:30.123456789", true, 3, "2024-01-15 10:20:30.123456789", "22008"},
        {"2024-01-15 10:20:30.120", false, 2, "2024-01-15 10:20:30.120000000", ""},
        {"2024-01-15 10:20:30.5", false, -3, "2024-01-15 10:20:30.000000000", "01S07v"},
        {"2024-01-15 10:20:30.5", false, 12, "2024-01-15 10:20:30.500000000", ""},
        {"2024-01-15", false, 0, "2024-01-15 00:00:00.000000000", ""},
        {"{ts '2024-01-15 10:20:30'}", true, 0, "2024-01-15 10:20:30.000000000", ""},
        {"{d '2024-01-15'}", false, 0, "-", "22018"},
        {" {ts '2024-01-15 10:20:30'}", false, 0, "-", "22018"},
        {"{tx '2024-01-15 10:20:30'}", false, 0, "-", "22003?"},
        {"{tx '2024-01-15 10:20:30'}", true, 0, "-", "22018"},
        {"2024-13-01 00:00:00", false, 0, "-", "22018"},
        {"2024-01-15 10:20:60", false, 0, "2024-01-15 10:20:60.000000000", ""},
        {"2024-01-15T10:20:30", false, 0, "-", "22018"},
        {"", false, 0, "-", "22003?"},
        {"", true, 0, "-", "22018"},
    };
    for (const auto& c : cases)
    {
        ForEachEncoding(c.text, [&](const char* in_text, int64_t in_length, EncodingType in_encoding, bool in_wide) {
            OutcomeListener listener;
            // Year 1 is the mark for an untouched value; a row that expects year 1 could not be
            // told from a refusal.
            TDWTimestamp value(1, 1, 1, 0, 0, 0, 0);
            if (in_wide)
            {
                StringTypesConversion::ConvertWCharToTimestamp(in_text, in_length, in_encoding, c.parameter,
                                                               c.precision, &value, listener);
            }
            else
            {
                StringTypesConversion::StringToTimestamp(in_text, static_cast<size_t>(in_length), c.parameter,
                                                         c.precision, &value, listener);
            }
            // Nine fractional digits are asked for whatever the precision of the row, so digits
            // that should have been cut would show up in the comparison.
            const std::string stored = (1 == value.Year) ? "-" : value.ToString(9, true);
            EXPECT_EQ(c.value, stored) << "'" << c.text << "' in " << in_encoding;
            EXPECT_EQ(c.outcomes, listener.Outcomes()) << "'" << c.text << "' in " << in_encoding;
        });
    }
}

TEST(TextToTimestampTest, ATimeAloneIsOnTodaysDate)
{
    // Builds the local date in the same form as the dates it is compared with. The tm structure
    // counts years from 1900 and months from 0, so January 2024 is held as 124 and 0 and needs
    // both offsets.
    auto today = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local = {};
        localtime_r(&now, &local);
        return DateText(static_cast<int16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
                        static_cast<uint16_t>(local.tm_mday));
    };
    // The date is read before and after the conversion because midnight may pass in between.
    // Either date is then right, and a single reading would make the test fail now and then.
    const std::string before = today();
    TDWTimestamp value;
    OutcomeListener listener;
    StringTypesConversion::StringToTimestamp("10:20:30", 8, false, 0, &value, listener);
    const std::string after = today();
    EXPECT_EQ("", listener.Outcomes());
    const std::string date = DateText(value.Year, value.Month, value.Day);
    EXPECT_TRUE(date == before || date == after) << date;
    EXPECT_EQ(10, value.Hour);
    EXPECT_EQ(30, value.Second);
}

} // namespace
