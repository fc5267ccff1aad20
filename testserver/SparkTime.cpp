/*
 * Gives SQLite a set of date, timestamp and interval functions plus a collation for time texts,
 * carrying values as text in SQL and as 64-bit counts of microseconds or days from 1970-01-01 in
 * the code. Arguments are parsed into a wall-clock TimePoint, a UTC instant or an Interval, moved
 * by day arithmetic and printed again by DateText, InstantText or the interval writers. A text
 * ending in a time with six decimals and Z is an instant, and that shape decides whether the
 * session's zone is applied. The zone pointer given at registration is kept by SQLite as user
 * data, so the zone must outlive those registrations. The functions for the current time share one
 * StatementClock instead, which a trace callback resets as a statement starts.
 */
#include "SparkTime.h"

#include "SessionTimeZone.h"
#include "SparkCasts.h"
#include "SparkFormatFunctions.h"
#include "SqliteArguments.h"
#include "TextUtilities.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <climits>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace FerrowTestServer {

const char* const kTimeCollation = "SPARK_TIME";
const char* const kTimestampCell = "spark_timestamp_cell";
const char* const kCurrentDate = "spark_current_date";

namespace {

// The type is 64-bit because a day is already 86,400,000,000 microseconds, and signed because
// times before 1970 and negative intervals are multiplied by these constants.
constexpr std::int64_t MICROS_PER_SECOND = 1000000;
constexpr std::int64_t MICROS_PER_MINUTE = 60 * MICROS_PER_SECOND;
constexpr std::int64_t MICROS_PER_HOUR = 60 * MICROS_PER_MINUTE;
constexpr std::int64_t MICROS_PER_DAY = 24 * MICROS_PER_HOUR;

// Compares characters directly, so the answer does not depend on the locale, and a negative char
// from a UTF-8 byte is simply no digit, where std::isdigit would have undefined behaviour.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads exactly `count` digits at `at`.
bool ReadDigits(std::string_view text, std::size_t& at, std::size_t count, int& out)
{
    // On failure `at` stays where it was, but `out` may hold the digits read so far, so a caller
    // must drop `out` when the result is false.
    if (at + count > text.size())
    {
        return false;
    }
    out = 0;
    for (std::size_t k = 0; k < count; ++k)
    {
        if (!IsDigit(text[at + k]))
        {
            return false;
        }
        out = out * 10 + (text[at + k] - '0');
    }
    at += count;
    return true;
}

// Reads one or more digits at `at` (at most 18).
bool ReadNumber(std::string_view text, std::size_t& at, std::int64_t& out)
{
    const std::size_t start = at;
    out = 0;
    // Eighteen digits stay below 10^18 and so fit in 64 bits. A nineteenth digit ends the loop
    // early and then fails the test below, so a long number is refused rather than overflowing.
    while (at < text.size() && IsDigit(text[at]) && at - start < 18)
    {
        out = out * 10 + (text[at++] - '0');
    }
    return at > start && (at == text.size() || !IsDigit(text[at]));
}

// ".fraction" as microseconds (digits beyond the sixth cut), or nothing.
bool ReadFraction(std::string_view text, std::size_t& at, std::int64_t& micros)
{
    micros = 0;
    // A missing fraction is a success with zero, since the fraction is optional. A point without a
    // digit after it is refused by the last test.
    if (at >= text.size() || text[at] != '.')
    {
        return true;
    }
    ++at;
    std::int64_t scale = MICROS_PER_SECOND;
    const std::size_t start = at;
    for (; at < text.size() && IsDigit(text[at]); ++at)
    {
        // The scale runs 100000, 10000 and so on to 1 and then 0, so the seventh digit and those
        // after it are consumed but add nothing: ".1234567" gives 123456.
        scale /= 10;
        micros += (text[at] - '0') * scale;
    }
    return at > start;
}

// The inverse of DaysFromCivil, in the Gregorian calendar extended to all years. It counts years
// from 1 March, which puts a leap day at the end of its year, and works in eras of 400 years,
// which are 146097 days each. Day 0 gives era 4, day of era 135080, year of era 369 and day of
// year 306, hence 1970-01-01.
void CivilFromDays(std::int64_t days, int& year, int& month, int& day)
{
    // Moves the origin from 1970-01-01 to 0000-03-01, the start of an era. DaysFromCivil subtracts
    // the same number, so the two must change together.
    days += 719468;
    // C++ division cuts towards zero, so a negative count is lowered first to land in the era
    // before: -1 becomes -146097 and gives era -1, which keeps dayOfEra between 0 and 146096.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months from March onwards repeat a pattern of 153 days in five months, so this yields 0 for
    // March through 11 for February without a table of lengths.
    const std::int64_t shifted = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    // January and February belong to the March-based year that began in the calendar year before,
    // hence the extra 1.
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// Rounds down where C++ division cuts towards zero. One microsecond before 1970 is on day -1, not
// day 0, and the callers that subtract days * MICROS_PER_DAY then get a time of day that is not
// negative: 23:59:59.999999 here.
std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor)
{
    return value / divisor - ((value % divisor != 0 && (value < 0) != (divisor < 0)) ? 1 : 0);
}

// The fraction of a second without trailing zeros, with its point; empty
// for none.
std::string FractionText(std::int64_t micros)
{
    // Expects 0 to 999999, so callers pass the magnitude of a negative fraction. 120000 prints as
    // ".120000" and ends as ".12". Zero must leave here, as the loop below would otherwise strip
    // all the digits and leave a bare point.
    if (micros == 0)
    {
        return std::string();
    }
    char digits[24];
    std::snprintf(digits, sizeof(digits), ".%06lld", static_cast<long long>(micros));
    std::string text = digits;
    while (text.back() == '0')
    {
        text.pop_back();
    }
    return text;
}

// Nothing for any value that is not TEXT, NULL and numbers included. The view points into memory
// that SQLite owns for the value, so it must not be kept past the function call.
std::optional<std::string_view> TextOf(sqlite3_value* value)
{
    if (sqlite3_value_type(value) != SQLITE_TEXT)
    {
        return std::nullopt;
    }
    // sqlite3_value_text comes before sqlite3_value_bytes, so that the byte count is that of the
    // UTF-8 form just fetched.
    const unsigned char* text = sqlite3_value_text(value);
    return std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

void AnswerText(sqlite3_context* context, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because callers pass
    // temporary strings.
    sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The session's zone, every function's data; null (UTC) without one.
const SessionTimeZone* ZoneOf(sqlite3_context* context)
{
    // Holds only for functions registered with the zone as their user data. The functions of the
    // statement clock carry a different type there and must go through ClockOf.
    return static_cast<const SessionTimeZone*>(sqlite3_user_data(context));
}

// The date `months` later, its day kept or, past the month's end, the end.
std::int64_t AddMonths(std::int64_t days, std::int64_t months)
{
    int year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(days, year, month, day);
    // Counts months from year 0 with January as 0, so that carrying over years is one division,
    // rounded down for negative totals. 2024-01-31 plus one month gives 24289, thus year 2024 and
    // month 2, and the day is cut from 31 to 29.
    const std::int64_t total = static_cast<std::int64_t>(year) * 12 + (month - 1) + months;
    const int newYear = static_cast<int>(FloorDiv(total, 12));
    const int newMonth = static_cast<int>(total - static_cast<std::int64_t>(newYear) * 12) + 1;
    const int newDay = day < DaysInMonth(newYear, newMonth) ? day : DaysInMonth(newYear, newMonth);
    return DaysFromCivil(newYear, newMonth, newDay);
}

// Writes the units that are not zero, each with its own sign, in the form ParseCalendarText reads
// back. 14 months and 90.5 seconds become "1 years 2 months 1 minutes 30.5 seconds". Division cuts
// towards zero, so -14 months become "-1 years -2 months".
std::string CalendarText(const Interval& interval)
{
    if (interval.months == 0 && interval.days == 0 && interval.micros == 0)
    {
        return "0 seconds";
    }
    std::string text;
    const auto unit = [&text](std::int64_t value, const char* name) {
        if (value != 0)
        {
            text += std::to_string(value) + " " + name + " ";
        }
    };
    unit(interval.months / 12, "years");
    unit(interval.months % 12, "months");
    unit(interval.days, "days");
    std::int64_t rest = interval.micros;
    unit(rest / MICROS_PER_HOUR, "hours");
    rest %= MICROS_PER_HOUR;
    unit(rest / MICROS_PER_MINUTE, "minutes");
    rest %= MICROS_PER_MINUTE;
    if (rest != 0)
    {
        const std::int64_t whole = rest / MICROS_PER_SECOND;
        const std::int64_t fraction = rest % MICROS_PER_SECOND;
        // Between -1 and 0 seconds the whole part is 0 and prints no sign, so the minus is added
        // by hand: -500000 microseconds give "-0.5 seconds". FractionText gets the magnitude, as
        // it takes no negative value.
        text += (rest < 0 && whole == 0 ? "-" : "") + std::to_string(whole) +
                FractionText(fraction < 0 ? -fraction : fraction) + " seconds ";
    }
    // Each unit leaves a blank behind it. The text cannot be empty here, because the all-zero
    // interval has returned already.
    text.pop_back();
    return text;
}

// The fields a qualifier spans, from its first to its last.
enum class Field
{
    // The order of the fields matters: year-month qualifiers are told by `from <= Field::Month`,
    // and the loops step from one field to the next by casting to int. A new field would have to
    // keep both working.
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second
};

// One form of an interval qualifier: its exact spelling and the fields it spans, both ends
// included. `from` is the only field that may exceed its usual range.
struct Qualifier
{
    const char* text;
    Field from;
    Field to;
};

// No row mixes year-month fields with day-time ones, and `from` is not after `to` in any of them.
// ParseFields counts on this when it keeps one total, in months or in microseconds.
const std::array<Qualifier, 13> QUALIFIERS = {{
    {"YEAR", Field::Year, Field::Year},
    {"YEAR TO MONTH", Field::Year, Field::Month},
    {"MONTH", Field::Month, Field::Month},
    {"DAY", Field::Day, Field::Day},
    {"DAY TO HOUR", Field::Day, Field::Hour},
    {"DAY TO MINUTE", Field::Day, Field::Minute},
    {"DAY TO SECOND", Field::Day, Field::Second},
    {"HOUR", Field::Hour, Field::Hour},
    {"HOUR TO MINUTE", Field::Hour, Field::Minute},
    {"HOUR TO SECOND", Field::Hour, Field::Second},
    {"MINUTE", Field::Minute, Field::Minute},
    {"MINUTE TO SECOND", Field::Minute, Field::Second},
    {"SECOND", Field::Second, Field::Second},
}};

// Compares exactly, so the qualifier must be in upper case with single blanks. The result points
// into the static table and stays valid after the call; nullptr means that the text is no
// qualifier.
const Qualifier* FindQualifier(std::string_view text)
{
    for (const Qualifier& qualifier : QUALIFIERS)
    {
        if (text == qualifier.text)
        {
            return &qualifier;
        }
    }
    return nullptr;
}

// The separator before a field that is not the first: "-" in year-month,
// " " before the hour, ":" before minutes and seconds.
char SeparatorBefore(Field field)
{
    // Year and Day occur only as the first field of a qualifier, so neither is asked for here.
    return field == Field::Month ? '-' : field == Field::Hour ? ' ' : ':';
}

// A field after the first is bounded: 0-11 months, 0-23 hours, 0-59.
std::int64_t LimitOf(Field field)
{
    return field == Field::Month ? 11 : field == Field::Hour ? 23 : 59;
}

// For day-time fields only, since years and months have no fixed length. The callers deal with
// year-month qualifiers before they get here, and the default stands for Second.
std::int64_t MicrosOfField(Field field)
{
    switch (field)
    {
    case Field::Day:
        return MICROS_PER_DAY;
    case Field::Hour:
        return MICROS_PER_HOUR;
    case Field::Minute:
        return MICROS_PER_MINUTE;
    default:
        return MICROS_PER_SECOND;
    }
}

// Pads a value that is not negative; callers take the sign off first, since "-5" would come out as
// "0-5".
void Pad2(std::string& text, std::int64_t value)
{
    if (value < 10)
    {
        text += '0';
    }
    text += std::to_string(value);
}

// The literal's text as the server shows it back.
std::string LiteralText(const Interval& interval, const Qualifier& qualifier)
{
    // Adds days and microseconds into one total, so that the literal has a single sign at its
    // front whichever of the two held the value.
    const std::int64_t dayTime = interval.days * MICROS_PER_DAY + interval.micros;
    const bool negative = interval.months < 0 || dayTime < 0;
    std::string text = negative ? "-" : "";
    if (qualifier.from <= Field::Month)
    {
        const std::int64_t months = negative ? -interval.months : interval.months;
        // For 14 months the qualifier decides the form: YEAR TO MONTH gives "1-2", YEAR gives "1"
        // and MONTH gives "14".
        text += (qualifier.from == Field::Month) ? std::to_string(months)
                                                 : std::to_string(months / 12) +
                                                       (qualifier.to == Field::Month ? "-" + std::to_string(months % 12)
                                                                                     : std::string());
        return "INTERVAL '" + text + "' " + qualifier.text;
    }
    std::int64_t rest = negative ? -dayTime : dayTime;
    // The first field takes all that the larger units would have held and is not padded, the later
    // ones get two digits: 1590 minutes as HOUR TO MINUTE give "26:30".
    for (int field = static_cast<int>(qualifier.from); field <= static_cast<int>(qualifier.to); ++field)
    {
        const Field current = static_cast<Field>(field);
        const std::int64_t unit = MicrosOfField(current);
        const std::int64_t value = rest / unit;
        if (current != qualifier.from)
        {
            text += SeparatorBefore(current);
            Pad2(text, value);
        }
        else
        {
            text += std::to_string(value);
        }
        rest -= value * unit;
        if (current == Field::Second)
        {
            // The whole seconds are off the rest by now, so what remains is below one second, as
            // FractionText requires.
            text += FractionText(rest);
        }
    }
    return "INTERVAL '" + text + "' " + qualifier.text;
}

// The value as Spark's server sends an interval of the type (and as the
// server stores one): "Y-M" for year-month, "D HH:MM:SS.NNNNNNNNN" for
// day-time, whatever fields the qualifier named.
std::string HiveStyleText(const Interval& interval, const Qualifier& qualifier)
{
    if (qualifier.from <= Field::Month)
    {
        // The sign goes in front of the whole text and the parts are taken from the magnitude: 14
        // months give "1-2", -1 month gives "-0-1".
        const std::int64_t months = interval.months < 0 ? -interval.months : interval.months;
        return (interval.months < 0 ? "-" : "") + std::to_string(months / 12) + "-" + std::to_string(months % 12);
    }
    const std::int64_t dayTime = interval.days * MICROS_PER_DAY + interval.micros;
    const std::int64_t rest = dayTime < 0 ? -dayTime : dayTime;
    char text[64];
    // The last three of the nine decimals are literal zeros, as the value goes no finer than
    // microseconds. One day, 2 hours, 3 minutes and 4.5 seconds give "1 02:03:04.500000000".
    std::snprintf(text, sizeof text, "%s%lld %02lld:%02lld:%02lld.%06lld000", dayTime < 0 ? "-" : "",
                  static_cast<long long>(rest / MICROS_PER_DAY),
                  static_cast<long long>(rest % MICROS_PER_DAY / MICROS_PER_HOUR),
                  static_cast<long long>(rest % MICROS_PER_HOUR / MICROS_PER_MINUTE),
                  static_cast<long long>(rest % MICROS_PER_MINUTE / MICROS_PER_SECOND),
                  static_cast<long long>(rest % MICROS_PER_SECOND));
    return text;
}

// Reads the fields of the qualifier in order, with one optional sign for the whole text and blanks
// allowed around it. A wrong separator, a field out of range or left-over text gives nothing.
// "-1-2" as YEAR TO MONTH is -14 months.
std::optional<Interval> ParseFields(std::string_view text, const Qualifier& qualifier)
{
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
    {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
    {
        negative = text[at++] == '-';
    }
    Interval interval;
    std::int64_t total = 0;
    for (int field = static_cast<int>(qualifier.from); field <= static_cast<int>(qualifier.to); ++field)
    {
        const Field current = static_cast<Field>(field);
        if (current != qualifier.from)
        {
            if (at >= text.size() || text[at] != SeparatorBefore(current))
            {
                return std::nullopt;
            }
            ++at;
        }
        std::int64_t value = 0;
        // Only fields after the first are bounded: '24' is accepted for HOUR, but '1 24' is
        // refused for DAY TO HOUR.
        if (!ReadNumber(text, at, value) || (current != qualifier.from && value > LimitOf(current)))
        {
            return std::nullopt;
        }
        // Year-month totals are counted in months, "1-2" being 12 + 2, and skip the conversion to
        // microseconds below.
        if (qualifier.from <= Field::Month)
        {
            total += (current == Field::Year) ? value * 12 : value;
            continue;
        }
        total += value * MicrosOfField(current);
        if (current == Field::Second)
        {
            std::int64_t fraction = 0;
            if (!ReadFraction(text, at, fraction))
            {
                return std::nullopt;
            }
            total += fraction;
        }
    }
    while (at < text.size() && text[at] == ' ')
    {
        ++at;
    }
    // The whole text must be used up. This is what tells the qualifiers apart: '1 02' does not
    // pass as a DAY with something behind it.
    if (at != text.size())
    {
        return std::nullopt;
    }
    if (qualifier.from <= Field::Month)
    {
        interval.months = negative ? -total : total;
    }
    else
    {
        // A qualifier that goes beyond DAY keeps its days inside the microseconds, as 24 hours
        // each: '1 00' DAY TO HOUR is 86,400,000,000 microseconds and no days. AddInterval
        // therefore adds it as a duration, while INTERVAL '1' DAY moves the calendar date.
        interval.micros = negative ? -total : total;
        interval.hasTime = qualifier.to != Field::Day;
        // A day interval adds days: the date stays a date.
        if (!interval.hasTime)
        {
            interval.days = interval.micros / MICROS_PER_DAY;
            interval.micros = 0;
        }
    }
    return interval;
}

// A stored interval's text: "1-2", "3 04:05:06.789000000".
std::optional<Interval> ParseHiveStyleText(std::string_view text)
{
    // The two forms cannot be confused, as the first number is followed by "-" in one and by a
    // blank in the other. Both names must stay in QUALIFIERS, because the lookups are dereferenced
    // without a check.
    const std::optional<Interval> yearMonth = ParseFields(text, *FindQualifier("YEAR TO MONTH"));
    return yearMonth ? yearMonth : ParseFields(text, *FindQualifier("DAY TO SECOND"));
}

// Reads pairs of a number and a unit as CalendarText writes them, each number with its own sign.
// Units may come in any order and repeated ones add up; a unit in the singular or an unknown one
// gives nothing.
std::optional<Interval> ParseCalendarText(std::string_view text)
{
    Interval interval;
    std::size_t at = 0;
    while (at < text.size())
    {
        const std::size_t space = text.find(' ', at);
        if (space == std::string_view::npos)
        {
            return std::nullopt;
        }
        // Copied into a string because strtod and strtoll need a terminating zero, which a view
        // into the middle of the text does not have.
        const std::string number(text.substr(at, space - at));
        std::size_t unitEnd = text.find(' ', space + 1);
        unitEnd = unitEnd == std::string_view::npos ? text.size() : unitEnd;
        const std::string_view unit = text.substr(space + 1, unitEnd - space - 1);
        char* end = nullptr;
        if (unit == "seconds")
        {
            // Seconds are the one unit with a fraction. Rounding to the nearest microsecond
            // removes the error of the double, so "30.5" gives exactly 30500000.
            const double seconds = std::strtod(number.c_str(), &end);
            interval.micros += std::llround(seconds * MICROS_PER_SECOND);
        }
        else
        {
            const long long value = std::strtoll(number.c_str(), &end, 10);
            if (unit == "years")
                interval.months += value * 12;
            else if (unit == "months")
                interval.months += value;
            else if (unit == "days")
                interval.days += value;
            else if (unit == "hours")
                interval.micros += value * MICROS_PER_HOUR;
            else if (unit == "minutes")
                interval.micros += value * MICROS_PER_MINUTE;
            else
                return std::nullopt;
        }
        // The number must have been read to its end: "1.5 days" stops at the point and is refused.
        if (end == nullptr || *end != '\0')
        {
            return std::nullopt;
        }
        // Steps over the blank between two pairs, or stays at the end of the text so that the loop
        // finishes.
        at = unitEnd == text.size() ? unitEnd : unitEnd + 1;
    }
    interval.hasTime = interval.micros != 0;
    return interval;
}

// make_interval(years, months, weeks, days, hours, minutes, seconds), any
// trailing arguments left out; seconds to the microsecond, half up.
void MakeInterval(sqlite3_context* context, int count, sqlite3_value** values)
{
    // The function is registered for any number of arguments, so SQLite does not limit the count
    // and it has to be checked here.
    if (count > 7)
    {
        return sqlite3_result_error(context, "make_interval takes at most 7 arguments", -1);
    }
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    std::array<std::int64_t, 6> whole = {0, 0, 0, 0, 0, 0};
    // The first six arguments are whole numbers; those left out keep the zero they were given
    // above.
    for (int index = 0; index < count && index < 6; ++index)
    {
        whole[static_cast<std::size_t>(index)] = sqlite3_value_int64(values[index]);
    }
    Interval interval;
    std::int64_t micros = 0;
    if (count == 7)
    {
        // Whole seconds are multiplied as integers and stay exact. Anything else goes through a
        // double and is rounded to the nearest microsecond, with halves away from zero.
        micros = sqlite3_value_numeric_type(values[6]) == SQLITE_INTEGER
                     ? sqlite3_value_int64(values[6]) * MICROS_PER_SECOND
                     : std::llround(sqlite3_value_double(values[6]) * MICROS_PER_SECOND);
    }
    // Seven units fold into the three an Interval holds: 1 year, 2 months and 3 weeks become 14
    // months and 21 days. Months and days stay apart from the time because their length depends on
    // the date they are added to.
    interval.months = whole[0] * 12 + whole[1];
    interval.days = whole[2] * 7 + whole[3];
    interval.micros = whole[4] * MICROS_PER_HOUR + whole[5] * MICROS_PER_MINUTE + micros;
    AnswerText(context, CalendarText(interval));
}

// The typed literal INTERVAL 'text' QUALIFIER, rewritten as a call with the
// qualifier's text; nullptr after answering the error when the text does
// not fit the qualifier.
const Qualifier* ReadIntervalLiteral(sqlite3_context* context, sqlite3_value** values, Interval& interval)
{
    // A value that is not text and a qualifier missing from the table end in the same error as a
    // text that does not fit. `interval` is written only on success, and the result then points
    // into the static table.
    const std::optional<std::string_view> text = TextOf(values[0]);
    const std::optional<std::string_view> qualifierText = TextOf(values[1]);
    const Qualifier* qualifier = qualifierText ? FindQualifier(*qualifierText) : nullptr;
    const std::optional<Interval> parsed = (text && qualifier) ? ParseFields(*text, *qualifier) : std::nullopt;
    if (!parsed)
    {
        sqlite3_result_error(context, "Interval string does not match the interval qualifier", -1);
        return nullptr;
    }
    interval = *parsed;
    return qualifier;
}

// The literal's value, as a stored interval of its type reads.
void IntervalLiteral(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    Interval interval;
    // A null qualifier means the error has been set on the context already, so the function must
    // end without giving a result of its own.
    if (const Qualifier* qualifier = ReadIntervalLiteral(context, values, interval))
    {
        AnswerText(context, HiveStyleText(interval, *qualifier));
    }
}

// The literal as the operand of a datetime addition: its qualified text, so
// that the addition knows whether it has time fields (a date plus
// INTERVAL '24' HOUR is a timestamp, plus INTERVAL '1' DAY a date).
void IntervalOperand(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    Interval interval;
    if (const Qualifier* qualifier = ReadIntervalLiteral(context, values, interval))
    {
        // The qualifier has to survive in the text: AddInterval looks for the leading "INTERVAL"
        // and parses the fields again to learn whether the literal has a time part.
        AnswerText(context, LiteralText(interval, *qualifier));
    }
}

// datetime + interval (sign 1) or - interval (sign -1): months, then days,
// then time. A date stays a date unless the interval is a day-time one with
// time fields; a calendar interval's time is added and then cut off.
void AddInterval(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    const std::optional<std::string_view> start = TextOf(values[0]);
    const std::optional<std::string_view> intervalText = TextOf(values[1]);
    if (!start || !intervalText)
    {
        return sqlite3_result_null(context);
    }
    const SessionTimeZone* zone = ZoneOf(context);
    // An instant is turned into the wall-clock time of the zone here, since months and days are
    // moved on the calendar the session sees.
    const std::optional<TimePoint> point = ParseTimePoint(*start, zone);
    const std::optional<Interval> interval = ParseIntervalValue(*intervalText);
    if (!point || !interval)
    {
        return sqlite3_result_null(context);
    }
    const TimePoint from = *point;
    // Any third argument that is not negative means addition, so the sign is exactly 1 or -1 in
    // the products below.
    const std::int64_t sign = sqlite3_value_int64(values[2]) < 0 ? -1 : 1;
    const std::int64_t days = FloorDiv(from.micros, MICROS_PER_DAY);
    const std::int64_t timeOfDay = from.micros - days * MICROS_PER_DAY;
    // Months come first, because the cut at the month's end depends on the order: 2024-01-31 plus
    // one month and one day is 2024-02-29 and then 2024-03-01.
    const std::int64_t moved = AddMonths(days, sign * interval->months) + sign * interval->days;
    // Only the qualified form written by IntervalOperand can turn a date into a timestamp. A
    // stored or calendar interval leaves it a date, even with hours in it.
    const bool literalWithTime = intervalText->rfind("INTERVAL", 0) == 0 && interval->hasTime;
    if (from.dateOnly && !literalWithTime)
    {
        // The time counts before it is cut off: 2024-01-01 plus "25 hours" is 2024-01-02, and
        // minus "1 hours" it is 2023-12-31, because the division rounds down.
        const std::int64_t micros = moved * MICROS_PER_DAY + timeOfDay + sign * interval->micros;
        return AnswerText(context, DateText(FloorDiv(micros, MICROS_PER_DAY)));
    }
    // Months and days move the wall-clock time of the session's zone; the
    // time of the interval is a duration added to the instant.
    const std::int64_t wallClock = moved * MICROS_PER_DAY + timeOfDay;
    // The conversion to UTC must come before the microseconds are added. Across a change of
    // daylight saving time an added hour is then one hour that really passes, not one step of the
    // clock on the wall.
    AnswerText(context, InstantText((zone ? zone->ToUtc(wallClock) : wallClock) + sign * interval->micros));
}

// The instant of a text argument, read in the session's zone.
std::optional<std::int64_t> InstantOfArgument(sqlite3_context* context, sqlite3_value* value)
{
    const std::optional<std::string_view> text = TextOf(value);
    return text ? InstantOf(*text, ZoneOf(context)) : std::nullopt;
}

// The wall-clock time of a text argument in the session's zone.
std::optional<TimePoint> PointOfArgument(sqlite3_context* context, sqlite3_value* value)
{
    const std::optional<std::string_view> text = TextOf(value);
    return text ? ParseTimePoint(*text, ZoneOf(context)) : std::nullopt;
}

// unix_timestamp(): now; unix_timestamp(datetime): its whole seconds.
void UnixTimestamp(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (count == 0)
    {
        // Reads the clock at each call and does not use the StatementClock, which is why this form
        // is registered as not deterministic.
        return sqlite3_result_int64(context, static_cast<std::int64_t>(std::time(nullptr)));
    }
    const std::optional<std::int64_t> instant = InstantOfArgument(context, values[0]);
    if (!instant)
    {
        return sqlite3_result_null(context);
    }
    // Rounds down, so half a second before 1970 is -1 and not 0.
    sqlite3_result_int64(context, FloorDiv(*instant, MICROS_PER_SECOND));
}

// unix_micros(timestamp): the microseconds since 1970-01-01 00:00:00 UTC; a
// date counts from its midnight in the session's time zone.
void UnixMicros(sqlite3_context* context, int, sqlite3_value** values)
{
    const std::optional<std::int64_t> instant = InstantOfArgument(context, values[0]);
    if (!instant)
    {
        return sqlite3_result_null(context);
    }
    sqlite3_result_int64(context, *instant);
}

// unix_date(date): the days since 1970-01-01 (of a timestamp text, those
// of its date).
void UnixDate(sqlite3_context* context, int, sqlite3_value** values)
{
    // Takes the wall-clock point and not the instant as UnixMicros does, so the day counted is the
    // one the session's zone shows at that moment.
    const std::optional<TimePoint> point = PointOfArgument(context, values[0]);
    if (!point)
    {
        return sqlite3_result_null(context);
    }
    sqlite3_result_int64(context, FloorDiv(point->micros, MICROS_PER_DAY));
}

// to_timestamp(value): a date or timestamp as a timestamp, a date at its
// midnight in the session's zone.
void ToTimestamp(sqlite3_context* context, int, sqlite3_value** values)
{
    const std::optional<std::int64_t> instant = InstantOfArgument(context, values[0]);
    if (!instant)
    {
        return sqlite3_result_null(context);
    }
    // Writes the form with Z for dates and timestamps alike, so that later functions read the
    // result as a fixed instant and do not apply the zone again.
    AnswerText(context, InstantText(*instant));
}

// What a TIMESTAMP column keeps of a value written into it.
void TimestampCell(sqlite3_context* context, int, sqlite3_value** values)
{
    const std::optional<std::string_view> text = TextOf(values[0]);
    const std::optional<std::string> stored = text ? StoredTimestamp(*text, ZoneOf(context)) : std::nullopt;
    if (!stored)
    {
        // NULL, numbers and texts that do not read as a time are passed through unchanged, so
        // storing a value raises no error here.
        return sqlite3_result_value(context, values[0]);
    }
    AnswerText(context, *stored);
}

// Gives the wall-clock time of the zone without Z. The result is plain text and no longer an
// instant: a function that reads it again takes it as local time.
void FromUnixtime(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    const std::int64_t instant = sqlite3_value_int64(values[0]) * MICROS_PER_SECOND;
    const SessionTimeZone* zone = ZoneOf(context);
    AnswerText(context, TimestampText(zone ? zone->ToWallClock(instant) : instant));
}

// The instant a statement runs at. Spark takes the time once per query:
// current_timestamp(), now() and current_date() give one instant however
// often and wherever the statement calls them. SQLite's trace tells when a
// statement begins running; the first call after that reads the clock.
struct StatementClock
{
    // Borrowed from whoever registered the functions; null means UTC.
    const SessionTimeZone* zone = nullptr;
    // Empty from the start of a statement until its first call for the time; the first call fills
    // it and later ones reuse it.
    std::optional<std::int64_t> instant;

    std::int64_t Instant()
    {
        // Reading the clock once and keeping the value is what makes repeated calls in a statement
        // agree, even when rows take a while to produce.
        if (!instant)
        {
            instant = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
        }
        return *instant;
    }
};

// Called by SQLite with the clock as its context and the statement's SQL as the last argument. For
// a trigger SQLite passes a comment starting with "--" instead, and resetting then would give one
// statement two different times. SQLite expects 0 as the result.
int ForgetInstantAtStatementStart(unsigned, void* clock, void*, void* sql)
{
    // A trigger's program begins within its statement and keeps its instant.
    const char* text = static_cast<const char*>(sql);
    if (text == nullptr || std::string_view(text).substr(0, 2) != "--")
    {
        static_cast<StatementClock*>(clock)->instant.reset();
    }
    return 0;
}

// The user data is a shared_ptr on the heap, which is why it is dereferenced twice. Only functions
// registered by RegisterStatementClock may call this.
StatementClock& ClockOf(sqlite3_context* context)
{
    return **static_cast<std::shared_ptr<StatementClock>*>(sqlite3_user_data(context));
}

void CurrentTimestamp(sqlite3_context* context, int, sqlite3_value**)
{
    // Written in UTC, so no zone is needed here; the zone is applied when the instant is shown or
    // split into fields.
    AnswerText(context, InstantText(ClockOf(context).Instant()));
}

void CurrentDate(sqlite3_context* context, int, sqlite3_value**)
{
    // The date of the session's zone at the instant.
    StatementClock& clock = ClockOf(context);
    const std::int64_t wallClock = clock.zone ? clock.zone->ToWallClock(clock.Instant()) : clock.Instant();
    AnswerText(context, DateText(FloorDiv(wallClock, MICROS_PER_DAY)));
}

// Registers the functions of the statement's instant, which share one clock;
// each registration holds it, so that it lives as long as any of them.
void RegisterStatementClock(sqlite3* db, const SessionTimeZone* zone)
{
    auto clock = std::make_shared<StatementClock>();
    clock->zone = zone;
    // A connection has one trace callback, so another sqlite3_trace_v2 call on it would replace
    // this one and the instant would no longer be reset. The pointer passed owns nothing: the
    // clock is kept alive by the holders registered below.
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, ForgetInstantAtStatementStart, clock.get());
    const std::pair<const char*, void (*)(sqlite3_context*, int, sqlite3_value**)> functions[] = {
        {kCurrentTimestamp, CurrentTimestamp},
        {"now", CurrentTimestamp},
        {kCurrentDate, CurrentDate},
        {"curdate", CurrentDate},
    };
    for (const auto& [name, function] : functions)
    {
        // SQLite carries a plain void*, so each registration gets a shared_ptr of its own on the
        // heap. release() hands it over, and the callback below deletes it when SQLite drops the
        // function.
        auto holder = std::make_unique<std::shared_ptr<StatementClock>>(clock);
        // Registered without SQLITE_DETERMINISTIC, because the value changes from one statement to
        // the next.
        sqlite3_create_function_v2(db, name, 0, SQLITE_UTF8, holder.release(), function,
                                   nullptr, nullptr, [](void* held) {
                                       std::unique_ptr<std::shared_ptr<StatementClock>>(
                                           static_cast<std::shared_ptr<StatementClock>*>(held));
                                   });
    }
}

// 1 for Sunday through 7 for Saturday.
int DayOfWeek(std::int64_t days)
{
    // Day 0, 1970-01-01, was a Thursday: (0 + 7 + 4) % 7 + 1 is 5. The added 7 keeps the remainder
    // from being negative for earlier dates, so day -1 gives 4, a Wednesday.
    return static_cast<int>(((days % 7) + 7 + 4) % 7) + 1;
}

// The names must be in upper case. Nothing means an unknown field, which Extract reports as an
// error and not as NULL. The values are doubles for the sake of SECOND; the others are whole.
std::optional<double> FieldOfTimePoint(std::string_view field, const TimePoint& point)
{
    // Rounding down keeps the time of day from 0 up to a day for times before 1970 as well, so the
    // hour, minute and second below cannot be negative.
    const std::int64_t days = FloorDiv(point.micros, MICROS_PER_DAY);
    const std::int64_t time = point.micros - days * MICROS_PER_DAY;
    int year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(days, year, month, day);
    if (field == "YEAR")
        return year;
    if (field == "QUARTER")
        return (month - 1) / 3 + 1;
    if (field == "MONTH")
        return month;
    if (field == "DAY")
        return day;
    if (field == "DAYOFWEEK" || field == "DOW")
        return DayOfWeek(days);
    // Counted from 1, so 1 January gives 1 and 31 December 365 or 366.
    if (field == "DOY")
        return static_cast<double>(days - DaysFromCivil(year, 1, 1) + 1);
    if (field == "HOUR")
        return static_cast<double>(time / MICROS_PER_HOUR);
    if (field == "MINUTE")
        return static_cast<double>(time % MICROS_PER_HOUR / MICROS_PER_MINUTE);
    if (field == "SECOND")
        return static_cast<double>(time % MICROS_PER_MINUTE) / MICROS_PER_SECOND;
    return std::nullopt;
}

// Division cuts towards zero, so the fields of a negative interval are negative too: -14 months
// give YEAR -1 and MONTH -2. Fields that depend on a calendar, such as QUARTER, are not known
// here.
std::optional<double> FieldOfInterval(std::string_view field, const Interval& interval)
{
    if (field == "YEAR")
        return static_cast<double>(interval.months / 12);
    if (field == "MONTH")
        return static_cast<double>(interval.months % 12);
    // A literal such as DAY TO SECOND holds its days inside the microseconds, so whole days are
    // taken from there as well; HOUR then uses only what is left of a day.
    if (field == "DAY")
        return static_cast<double>(interval.days + interval.micros / MICROS_PER_DAY);
    if (field == "HOUR")
        return static_cast<double>(interval.micros % MICROS_PER_DAY / MICROS_PER_HOUR);
    if (field == "MINUTE")
        return static_cast<double>(interval.micros % MICROS_PER_HOUR / MICROS_PER_MINUTE);
    if (field == "SECOND")
        return static_cast<double>(interval.micros % MICROS_PER_MINUTE) / MICROS_PER_SECOND;
    return std::nullopt;
}

// EXTRACT(field FROM source), rewritten as a call with the field's name in
// upper case: a datetime's or an interval's field. SECOND has its fraction.
void Extract(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    const std::optional<std::string_view> field = TextOf(values[0]);
    const std::optional<std::string_view> source = TextOf(values[1]);
    if (!field || !source)
    {
        return sqlite3_result_null(context);
    }
    std::optional<double> value;
    // A datetime is tried first. An interval such as "1-2" falls through to the second branch,
    // because a date needs a year of at least four digits.
    if (const std::optional<TimePoint> point = ParseTimePoint(*source, ZoneOf(context)))
    {
        value = FieldOfTimePoint(*field, *point);
    }
    else if (const std::optional<Interval> interval = ParseIntervalValue(*source))
    {
        value = FieldOfInterval(*field, *interval);
    }
    else
    {
        return sqlite3_result_null(context);
    }
    if (!value)
    {
        return sqlite3_result_error(context, "EXTRACT: the field is not one of the source's", -1);
    }
    // SECOND is a REAL with its fraction, 4.5 for instance. The cast below loses nothing, as the
    // other fields are whole numbers.
    if (*field == "SECOND")
    {
        return sqlite3_result_double(context, *value);
    }
    sqlite3_result_int64(context, static_cast<std::int64_t>(*value));
}

// SQLite passes lengths and promises no terminating zero, so the views are built from the sizes.
// The zone reaches the comparison as the collation's own user data.
int CollateTime(void* zone, int leftSize, const void* left, int rightSize, const void* right)
{
    return CompareTimeTexts(std::string_view(static_cast<const char*>(left), static_cast<std::size_t>(leftSize)),
                            std::string_view(static_cast<const char*>(right), static_cast<std::size_t>(rightSize)),
                            static_cast<const SessionTimeZone*>(zone));
}

// The date of a date or timestamp argument (of a timestamp, in the
// session's zone), in days since 1970-01-01.
std::optional<std::int64_t> DaysOfArgument(sqlite3_context* context, sqlite3_value* value)
{
    const std::optional<TimePoint> point = PointOfArgument(context, value);
    return point ? std::optional<std::int64_t>(FloorDiv(point->micros, MICROS_PER_DAY)) : std::nullopt;
}

// date_add(start, days) and add_months(start, months): a DATE.
template <bool kMonths>
void AddToDate(sqlite3_context* context, int count, sqlite3_value** values)
{
    // A NULL argument and a text that is no date both end up as an empty day count, so one test
    // below answers NULL for either. The functions that follow use the same pattern.
    const std::optional<std::int64_t> days = AnyNull(count, values) ? std::nullopt : DaysOfArgument(context, values[0]);
    if (!days)
    {
        return sqlite3_result_null(context);
    }
    // Spark's days and months are INTs.
    const std::int64_t amount = std::clamp<std::int64_t>(sqlite3_value_int64(values[1]), INT32_MIN, INT32_MAX);
    // The clamp keeps the sum of days far from the limits of 64 bits. Months go through AddMonths,
    // which cuts the day at the month's end.
    AnswerText(context, DateText(kMonths ? AddMonths(*days, amount) : *days + amount));
}

// date_sub(start, days): a DATE, days before start.
void SubtractFromDate(sqlite3_context* context, int count, sqlite3_value** values)
{
    const std::optional<std::int64_t> days = AnyNull(count, values) ? std::nullopt : DaysOfArgument(context, values[0]);
    if (!days)
    {
        return sqlite3_result_null(context);
    }
    const std::int64_t amount = std::clamp<std::int64_t>(sqlite3_value_int64(values[1]), INT32_MIN, INT32_MAX);
    AnswerText(context, DateText(*days - amount));
}

// to_date(value): the DATE of a date or timestamp text, as CAST reads it.
void ToDate(sqlite3_context* context, int count, sqlite3_value** values)
{
    const std::optional<std::int64_t> days = AnyNull(count, values) ? std::nullopt : DaysOfArgument(context, values[0]);
    if (!days)
    {
        return sqlite3_result_null(context);
    }
    AnswerText(context, DateText(*days));
}

// The day of the week a name of Spark's gives (two letters, three or the
// whole name, any letter case), 1 for Sunday through 7 for Saturday.
std::optional<int> DayOfWeekNamed(std::string_view name)
{
    // Sunday comes first, so that index + 1 is the number DayOfWeek gives.
    static const char* const kNames[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
    const std::string upper = UpperText(std::string(name));
    for (int day = 0; day < 7; ++day)
    {
        const std::string full = kNames[day];
        // "TU", "TUE" and "TUESDAY" match, while "TUES" does not. Two letters are enough to tell
        // the seven names apart.
        if (upper == full || upper == full.substr(0, 2) || upper == full.substr(0, 3))
        {
            return day + 1;
        }
    }
    return std::nullopt;
}

// next_day(start, dayOfWeek): the first DATE after start that falls on
// that day; NULL for a name that is no day (ANSI mode off).
void NextDay(sqlite3_context* context, int count, sqlite3_value** values)
{
    const std::optional<std::int64_t> days = AnyNull(count, values) ? std::nullopt : DaysOfArgument(context, values[0]);
    const std::optional<std::string_view> name = TextOf(values[1]);
    // 0 stands for a missing or unknown name, which is free to use because real days run from 1 to
    // 7.
    const int wanted = name ? DayOfWeekNamed(*name).value_or(0) : 0;
    if (!days.has_value() || wanted == 0)
    {
        return sqlite3_result_null(context);
    }
    const std::int64_t start = days.value();
    // From a Thursday (5) to a Monday (2) it is (2 - 5 + 7) % 7 = 4 days. If start already falls
    // on the wanted day the result is 0, and a whole week is added because the date must lie after
    // start.
    const int ahead = (wanted - DayOfWeek(start) + 7) % 7;
    AnswerText(context, DateText(start + (ahead == 0 ? 7 : ahead)));
}

// make_date(year, month, day): the DATE, NULL for fields that make none
// (ANSI mode off).
void MakeDate(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    const std::int64_t year = sqlite3_value_int64(values[0]);
    const std::int64_t month = sqlite3_value_int64(values[1]);
    const std::int64_t day = sqlite3_value_int64(values[2]);
    // The order of the tests matters: the year is bounded before it is cast to int, and the month
    // before DaysInMonth uses it as an index.
    if (year < -290000 || year > 290000 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(static_cast<int>(year), static_cast<int>(month)))
    {
        return sqlite3_result_null(context);
    }
    AnswerText(context, DateText(DaysFromCivil(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day))));
}

// last_day(date): the last date of its month.
void LastDay(sqlite3_context* context, int count, sqlite3_value** values)
{
    const std::optional<std::int64_t> days = AnyNull(count, values) ? std::nullopt : DaysOfArgument(context, values[0]);
    if (!days)
    {
        return sqlite3_result_null(context);
    }
    int year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(*days, year, month, day);
    AnswerText(context, DateText(DaysFromCivil(year, month, DaysInMonth(year, month))));
}

// 1 for Monday through 7 for Sunday.
int IsoDayOfWeek(std::int64_t days)
{
    // Turns the count that starts on Sunday: Sunday goes from 1 to (1 + 5) % 7 + 1 = 7, and Monday
    // from 2 to 1.
    return (DayOfWeek(days) + 5) % 7 + 1;
}

// weekofyear(date): the ISO 8601 week, whose days belong to the year of
// their Thursday; an INT.
void WeekOfYear(sqlite3_context* context, int count, sqlite3_value** values)
{
    const std::optional<std::int64_t> days = AnyNull(count, values) ? std::nullopt : DaysOfArgument(context, values[0]);
    if (!days)
    {
        return sqlite3_result_null(context);
    }
    // Moves to the Thursday of the same Monday-to-Sunday week, whose year and day of the year give
    // the week. For 2021-01-01, a Friday, that is 2020-12-31, 365 days after 1 January, so the
    // week is 365 / 7 + 1 = 53.
    const std::int64_t thursday = *days + 4 - IsoDayOfWeek(*days);
    int year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(thursday, year, month, day);
    sqlite3_result_int64(context, (thursday - DaysFromCivil(year, 1, 1)) / 7 + 1);
}

// weekday(date): 0 for Monday through 6 for Sunday; an INT.
void Weekday(sqlite3_context* context, int count, sqlite3_value** values)
{
    const std::optional<std::int64_t> days = AnyNull(count, values) ? std::nullopt : DaysOfArgument(context, values[0]);
    if (!days)
    {
        return sqlite3_result_null(context);
    }
    sqlite3_result_int64(context, IsoDayOfWeek(*days) - 1);
}

// The microseconds of make_timestamp's seconds, which Spark takes as a
// DECIMAL(16,6) (rounded half up to six places); nothing for a value that
// is no number.
std::optional<std::int64_t> SecondsInMicros(sqlite3_value* value)
{
    if (sqlite3_value_type(value) == SQLITE_INTEGER)
    {
        const std::int64_t seconds = sqlite3_value_int64(value);
        // The bound is tested before the multiplication, so a huge integer cannot overflow. The
        // caller narrows the range further, to one minute.
        return seconds < -1000000 || seconds > 1000000 ? std::nullopt
                                                       : std::optional<std::int64_t>(seconds * MICROS_PER_SECOND);
    }
    const std::optional<std::string_view> text = TextOf(value);
    const std::size_t digitsStart = text && !text->empty() && (*text)[0] == '-' ? 1 : 0;
    // Plain means an optional minus, digits and at most one point, in fewer than 20 characters.
    // Other texts, such as one with an exponent, take the path through a double.
    const bool plainDecimal = text && text->size() > digitsStart && text->size() < 20 &&
                              text->find_first_not_of("0123456789.", digitsStart) == std::string_view::npos &&
                              text->find('.') == text->rfind('.');
    if (!plainDecimal)
    {
        // NAN stands for a value that is no number, and the finiteness test below turns it into
        // nothing. That test comes before llround, whose result is unspecified for such values.
        const double seconds = sqlite3_value_type(value) == SQLITE_FLOAT ? sqlite3_value_double(value)
                               : text ? SparkDoubleOfText(*text).value_or(NAN)
                                      : NAN;
        return std::isfinite(seconds) && std::fabs(seconds) <= 1000000
                   ? std::optional<std::int64_t>(std::llround(seconds * MICROS_PER_SECOND))
                   : std::nullopt;
    }
    // A DECIMAL's text: its digits, not a double's.
    const std::size_t point = std::min(text->find('.'), text->size());
    const std::string whole(text->substr(digitsStart, point - digitsStart));
    // At most seven whole digits keep std::stoll and the multiplication below well within 64 bits.
    if (whole.size() > 7)
    {
        return std::nullopt;
    }
    std::string fraction(point < text->size() ? text->substr(point + 1) : std::string_view());
    // The seventh decimal decides the rounding, then the fraction is filled up or cut to six
    // digits: "30.1234565" gives 123456 plus 1, hence 30123457 microseconds.
    const bool roundUp = fraction.size() > 6 && fraction[6] >= '5';
    fraction = (fraction + "000000").substr(0, 6);
    const std::int64_t micros = std::stoll(whole.empty() ? "0" : whole) * MICROS_PER_SECOND + std::stoll(fraction) +
                                (roundUp ? 1 : 0);
    // The sign is applied last, so rounding works on the magnitude and a half moves away from
    // zero.
    return digitsStart == 1 ? -micros : micros;
}

// make_timestamp(year, month, day, hour, min, sec[, timezone]): the
// instant of that wall-clock time in the zone (the session's unless
// given); sec may have a fraction, and 60 (with none) is the next minute's
// start. NULL for fields that make no time or a zone Spark does not know
// (ANSI mode off).
void MakeTimestamp(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (AnyNull(count, values))
    {
        return sqlite3_result_null(context);
    }
    std::int64_t fields[5] = {};
    for (int i = 0; i < 5; ++i)
    {
        fields[i] = sqlite3_value_int64(values[i]);
    }
    const auto [year, month, day, hour, minute] = fields;
    const std::optional<std::int64_t> seconds = SecondsInMicros(values[5]);
    const bool leapSecond = seconds == 60 * MICROS_PER_SECOND;
    // The tests run from left to right, so the seconds are dereferenced and the days of the month
    // looked up only after their own checks. The bounds on the year also keep the microseconds
    // below within 64 bits.
    if (!seconds || year < -290000 || year > 290000 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(static_cast<int>(year), static_cast<int>(month)) || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || *seconds < 0 || (*seconds >= 60 * MICROS_PER_SECOND && !leapSecond))
    {
        return sqlite3_result_null(context);
    }
    // Sixty seconds need no special step, as the sum simply carries over: 23:59:60 becomes
    // 00:00:00 of the next day.
    const std::int64_t wallClock =
        DaysFromCivil(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)) * MICROS_PER_DAY +
        hour * MICROS_PER_HOUR + minute * 60 * MICROS_PER_SECOND + *seconds;
    if (count < 7)
    {
        const SessionTimeZone* zone = ZoneOf(context);
        return AnswerText(context, InstantText(zone ? zone->ToUtc(wallClock) : wallClock));
    }
    SessionTimeZone named;
    // An unknown zone name arrives as an exception. It must be caught here, because it may not
    // pass through SQLite's C code.
    try
    {
        named.Set(std::string(*TextOf(values[6])));
    }
    catch (const std::invalid_argument&)
    {
        return sqlite3_result_null(context);
    }
    AnswerText(context, InstantText(named.ToUtc(wallClock)));
}

// The first day of the unit (YEAR, QUARTER, MONTH, WEEK from Monday) the
// date lies in, by Spark's names of the units; nothing for another name.
std::optional<std::int64_t> TruncatedDays(std::int64_t days, const std::string& unit)
{
    int year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(days, year, month, day);
    if (unit == "YEAR" || unit == "YYYY" || unit == "YY")
    {
        return DaysFromCivil(year, 1, 1);
    }
    if (unit == "QUARTER")
    {
        // Whole division finds the first month of the quarter: for August (8 - 1) / 3 * 3 + 1 is
        // 7, July.
        return DaysFromCivil(year, (month - 1) / 3 * 3 + 1, 1);
    }
    if (unit == "MONTH" || unit == "MM" || unit == "MON")
    {
        return DaysFromCivil(year, month, 1);
    }
    if (unit == "WEEK")
    {
        // Goes back to Monday: a Wednesday has ISO day 3, so two days are taken off.
        return days - IsoDayOfWeek(days) + 1;
    }
    return std::nullopt;
}

// trunc(date, unit): a DATE, NULL for a unit below a week.
void TruncDate(sqlite3_context* context, int count, sqlite3_value** values)
{
    const std::optional<std::int64_t> days = AnyNull(count, values) ? std::nullopt : DaysOfArgument(context, values[0]);
    const std::optional<std::string_view> unit = TextOf(values[1]);
    // The unit is put in upper case first, as TruncatedDays compares exactly. A missing date, a
    // missing unit and an unknown unit all give NULL.
    const std::optional<std::int64_t> first =
        days && unit ? TruncatedDays(*days, UpperText(std::string(*unit))) : std::nullopt;
    if (!first)
    {
        return sqlite3_result_null(context);
    }
    AnswerText(context, DateText(*first));
}

// date_trunc(unit, timestamp): the TIMESTAMP at the unit's start, the
// wall-clock time cut in the session's zone; NULL for another unit.
void DateTrunc(sqlite3_context* context, int count, sqlite3_value** values)
{
    const std::optional<std::string_view> unitText = AnyNull(count, values) ? std::nullopt : TextOf(values[0]);
    const std::optional<TimePoint> point = unitText ? PointOfArgument(context, values[1]) : std::nullopt;
    if (!point)
    {
        return sqlite3_result_null(context);
    }
    const std::string unit = UpperText(std::string(*unitText));
    const std::int64_t days = FloorDiv(point->micros, MICROS_PER_DAY);
    std::optional<std::int64_t> micros;
    // Units of a week and longer are cut on the calendar. Their names do not occur in the table of
    // shorter units below, so the loop leaves such a result alone.
    if (const std::optional<std::int64_t> first = TruncatedDays(days, unit))
    {
        micros = *first * MICROS_PER_DAY;
    }
    struct Step
    {
        const char* unit;
        std::int64_t micros;
    };
    static const Step kSteps[] = {
        {"DAY", MICROS_PER_DAY},       {"DD", MICROS_PER_DAY}, {"HOUR", MICROS_PER_HOUR}, {"MINUTE", MICROS_PER_MINUTE},
        {"SECOND", MICROS_PER_SECOND}, {"MILLISECOND", 1000},  {"MICROSECOND", 1}};
    for (const Step& step : kSteps)
    {
        // Day 0 starts at midnight, so each step divides the count evenly and rounding down lands
        // on the start of the unit, before 1970 too. With no matching name the value stays as it
        // was, empty for an unknown unit.
        micros = unit == step.unit ? FloorDiv(point->micros, step.micros) * step.micros : micros;
    }
    if (!micros)
    {
        return sqlite3_result_null(context);
    }
    const SessionTimeZone* zone = ZoneOf(context);
    // The cut was made on the wall clock, so it has to go back through the zone; date_trunc to DAY
    // thus gives local midnight and not midnight UTC.
    AnswerText(context, InstantText(zone ? zone->ToUtc(*micros) : *micros));
}

} // namespace

// 2024 and 2000 are leap years, 1900 is not. Negative years work as well, since the remainders are
// only compared with zero.
bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be from 1 to 12, as it is used as an index without a check; callers that take it
// from input test it first.
int DaysInMonth(int year, int month)
{
    static const int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (month == 2 && IsLeapYear(year)) ? 29 : DAYS[month - 1];
}

// The inverse of CivilFromDays, with the same years from 1 March and eras of 400 years. 1970-01-01
// has y = 1969, era 4, year of era 369 and day of year 306, hence day of era 135080, and 4 *
// 146097 + 135080 - 719468 is 0. The month and the day must have been checked by the caller.
std::int64_t DaysFromCivil(int year, int month, int day)
{
    const int y = year - (month <= 2 ? 1 : 0);
    // Lowers negative years before dividing, so the era is rounded down and yearOfEra stays
    // between 0 and 399.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
}

namespace {

// "YYYY-MM-DD HH:MM:SS.ffffffZ"; a year past 9999 or before 0 makes it
// longer, so an instant is told by the fields before its end.
constexpr std::size_t kInstantTextSize = 27;
constexpr std::size_t kInstantTimeSize = 17; // " HH:MM:SS.ffffffZ"

// A year of four to six digits, signed or not, as Spark reads and writes
// years outside 0000 to 9999 ("+10000", "-0001").
bool ReadYear(std::string_view text, std::size_t& at, int& year)
{
    const bool negative = at < text.size() && text[at] == '-';
    at += (at < text.size() && (text[at] == '+' || text[at] == '-')) ? 1 : 0;
    std::size_t digits = 0;
    // Counts up to seven digits so that a year of seven is seen and refused, not read as six
    // digits with one left over.
    while (at + digits < text.size() && digits < 7 && IsDigit(text[at + digits]))
    {
        ++digits;
    }
    if (digits < 4 || digits > 6 || !ReadDigits(text, at, digits, year))
    {
        return false;
    }
    year = negative ? -year : year;
    return true;
}

// Reads a date, optionally followed by a blank or T and HH:MM, with seconds and a fraction
// optional after that. The fields need their full two digits. A zone suffix is not accepted, which
// is why ParseInstant takes the Z off before it calls this.
std::optional<TimePoint> ParseWallClock(std::string_view text)
{
    std::size_t at = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    // The order keeps the reads in bounds: the length is tested before each text[at++], and the
    // month is checked before DaysInMonth uses it as an index.
    if (!ReadYear(text, at, year) || at >= text.size() || text[at++] != '-' || !ReadDigits(text, at, 2, month) ||
        at >= text.size() || text[at++] != '-' || !ReadDigits(text, at, 2, day) || month < 1 || month > 12 ||
        day < 1 || day > DaysInMonth(year, month))
    {
        return std::nullopt;
    }
    TimePoint point;
    point.micros = DaysFromCivil(year, month, day) * MICROS_PER_DAY;
    if (at == text.size())
    {
        // Marks a text with no time at all, which is not the same as midnight: AddInterval answers
        // a DATE for the one and a timestamp for the other.
        point.dateOnly = true;
        return point;
    }
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::int64_t fraction = 0;
    if ((text[at] != ' ' && text[at] != 'T') || !ReadDigits(text, ++at, 2, hour) || at >= text.size() ||
        text[at++] != ':' || !ReadDigits(text, at, 2, minute) || hour > 23 || minute > 59)
    {
        return std::nullopt;
    }
    if (at < text.size() && text[at] == ':')
    {
        if (!ReadDigits(text, ++at, 2, second) || second > 59 || !ReadFraction(text, at, fraction))
        {
            return std::nullopt;
        }
    }
    if (at != text.size())
    {
        return std::nullopt;
    }
    point.micros += hour * MICROS_PER_HOUR + minute * MICROS_PER_MINUTE + second * MICROS_PER_SECOND + fraction;
    return point;
}

// The UTC time of an instant's text.
std::optional<std::int64_t> ParseInstant(std::string_view text)
{
    // Checking the shape first guarantees a last character, the Z, for the line below to cut off.
    if (!IsInstantText(text))
    {
        return std::nullopt;
    }
    const std::optional<TimePoint> point = ParseWallClock(text.substr(0, text.size() - 1));
    return point ? std::optional<std::int64_t>(point->micros) : std::nullopt;
}

} // namespace

std::optional<TimePoint> ParseTimePoint(std::string_view text, const SessionTimeZone* zone)
{
    // An instant is moved into the zone. Any other text is already wall-clock time and is taken as
    // it reads, so the zone must not be applied to it.
    if (const std::optional<std::int64_t> instant = ParseInstant(text))
    {
        return TimePoint{zone ? zone->ToWallClock(*instant) : *instant, false};
    }
    return ParseWallClock(text);
}

// Looser than ParseWallClock: a month or day may have one digit or be left out, and whatever
// follows the day after a blank or T is ignored. "2024-3" gives 2024-03-01 and "2024-03-05Tabc"
// gives 2024-03-05.
std::optional<std::int64_t> SparkDateOfText(std::string_view text)
{
    // Spark's stringToDate: [+-]yyyy*[-[m]m[-[d]d[( |T)*]]], blanks and
    // control characters around it trimmed.
    const auto trimmed = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && trimmed(text.front()))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && trimmed(text.back()))
    {
        text.remove_suffix(1);
    }
    std::size_t at = 0;
    int sign = 1;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
    {
        sign = text[at++] == '-' ? -1 : 1;
    }
    // A month or day that is left out counts as 1.
    int fields[3] = {1, 1, 1};
    int field = 0;
    int digits = 0;
    int value = 0;
    // Tests the field being read: four to seven digits for the year, one or two for the month and
    // the day. It must run before `digits` is reset for the next field.
    const auto validDigits = [&] { return field == 0 ? digits >= 4 && digits <= 7 : digits >= 1 && digits <= 2; };
    for (; at < text.size() && text[at] != ' ' && text[at] != 'T'; ++at)
    {
        const char c = text[at];
        // A hyphen closes the year or the month. After the day it is not accepted and falls
        // through to the refusal below.
        if (field < 2 && c == '-')
        {
            if (!validDigits())
            {
                return std::nullopt;
            }
            fields[field++] = value;
            value = 0;
            digits = 0;
        }
        else if (c >= '0' && c <= '9')
        {
            value = value * 10 + (c - '0');
            ++digits;
        }
        else
        {
            return std::nullopt;
        }
    }
    // A year alone or a year and month take the whole text.
    if (!validDigits() || (field < 2 && at < text.size()))
    {
        return std::nullopt;
    }
    // The last field has no hyphen behind it to store it in the loop, so it is stored here.
    fields[field] = value;
    const int year = sign * fields[0];
    if (fields[1] < 1 || fields[1] > 12 || fields[2] < 1 || fields[2] > DaysInMonth(year, fields[1]))
    {
        return std::nullopt;
    }
    return DaysFromCivil(year, fields[1], fields[2]);
}

// The fraction keeps its six digits, zeros included, because IsInstantText finds the blank and the
// point by their distance from the end. One microsecond before 1970 gives "1969-12-31
// 23:59:59.999999Z".
std::string InstantText(std::int64_t utcMicros)
{
    const std::int64_t days = FloorDiv(utcMicros, MICROS_PER_DAY);
    const std::int64_t time = utcMicros - days * MICROS_PER_DAY;
    char text[40];
    std::snprintf(text, sizeof(text), " %02d:%02d:%02d.%06dZ", static_cast<int>(time / MICROS_PER_HOUR),
                  static_cast<int>(time % MICROS_PER_HOUR / MICROS_PER_MINUTE),
                  static_cast<int>(time % MICROS_PER_MINUTE / MICROS_PER_SECOND),
                  static_cast<int>(time % MICROS_PER_SECOND));
    return DateText(days) + text;
}

bool IsInstantText(std::string_view text)
{
    // For a text shorter than the time part this unsigned subtraction wraps round to a huge index.
    // The size test comes first in the line below, so the index is not used then.
    const std::size_t time = text.size() - kInstantTimeSize;
    return text.size() >= kInstantTextSize && text.back() == 'Z' && text[time] == ' ' && text[time + 9] == '.';
}

// The counterpart of ParseTimePoint, with UTC as the result: here the zone is applied to texts
// without Z, and an instant is returned as it is. A date counts from its midnight in the zone.
std::optional<std::int64_t> InstantOf(std::string_view text, const SessionTimeZone* zone)
{
    if (const std::optional<std::int64_t> instant = ParseInstant(text))
    {
        return instant;
    }
    const std::optional<TimePoint> point = ParseWallClock(text);
    if (!point)
    {
        return std::nullopt;
    }
    return zone ? zone->ToUtc(point->micros) : point->micros;
}

std::optional<std::string> StoredTimestamp(std::string_view text, const SessionTimeZone* zone)
{
    const std::optional<std::int64_t> instant = InstantOf(text, zone);
    // Brings the accepted spellings to one form, so equal instants are stored as equal texts; a
    // text that is no time gives nothing.
    return instant ? std::optional<std::string>(InstantText(*instant)) : std::nullopt;
}

std::string ShownText(std::string_view text, const SessionTimeZone* zone)
{
    // Only an instant is rewritten. Dates, wall-clock texts and other strings come back as they
    // are, so this can be applied to any text.
    const std::optional<std::int64_t> instant = ParseInstant(text);
    if (!instant)
    {
        return std::string(text);
    }
    return TimestampText(zone ? zone->ToWallClock(*instant) : *instant);
}

std::string DateText(std::int64_t days)
{
    int year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(days, year, month, day);
    // As Spark's formatter writes a year of four digits at least: signed
    // past 9999 ("+10000-01-01") and before year 0 ("-0001-01-01").
    char text[32];
    if (year > 9999)
    {
        std::snprintf(text, sizeof(text), "+%d-%02d-%02d", year, month, day);
    }
    else
    {
        // The width counts the minus sign, so a negative year needs five places to get four
        // digits: -1 gives "-0001" and 44 gives "0044".
        std::snprintf(text, sizeof(text), year < 0 ? "%05d-%02d-%02d" : "%04d-%02d-%02d", year, month, day);
    }
    return text;
}

// Takes wall-clock microseconds and applies no zone; callers convert an instant first. Unlike
// InstantText it drops trailing zeros, so a whole second has no point.
std::string TimestampText(std::int64_t micros)
{
    const std::int64_t days = FloorDiv(micros, MICROS_PER_DAY);
    const std::int64_t time = micros - days * MICROS_PER_DAY;
    char text[32];
    std::snprintf(text, sizeof(text), " %02d:%02d:%02d", static_cast<int>(time / MICROS_PER_HOUR),
                  static_cast<int>(time % MICROS_PER_HOUR / MICROS_PER_MINUTE),
                  static_cast<int>(time % MICROS_PER_MINUTE / MICROS_PER_SECOND));
    return DateText(days) + text + FractionText(time % MICROS_PER_SECOND);
}

std::optional<Interval> ParseIntervalLiteral(std::string_view text, std::string_view qualifier)
{
    const Qualifier* found = FindQualifier(qualifier);
    return found ? ParseFields(text, *found) : std::nullopt;
}

namespace {

// Whole seconds and their fraction, trailing zeros cut, two digits at least.
std::string SecondsText(std::int64_t micros)
{
    std::string text = std::to_string(micros / MICROS_PER_SECOND);
    if (micros % MICROS_PER_SECOND != 0)
    {
        char fraction[8];
        std::snprintf(fraction, sizeof(fraction), "%06d", static_cast<int>(micros % MICROS_PER_SECOND));
        std::string digits = fraction;
        // The fraction is not zero here, so a digit other than 0 is found and at least one decimal
        // stays: 5.05 seconds give "050000", then "05", and with the padding "05.05".
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return micros < 10 * MICROS_PER_SECOND ? "0" + text : text;
}

std::string TwoDigits(std::int64_t value)
{
    return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

} // namespace

// Parses the literal and writes it again in one uniform spelling, or gives nothing if it does not
// fit. Unlike LiteralText it pads a first hour, minute or second as well: '5' HOUR becomes
// INTERVAL '05' HOUR, and '1 2:3' DAY TO MINUTE becomes '1 02:03'.
std::optional<std::string> AnsiIntervalLiteral(std::string_view text, std::string_view qualifier)
{
    const Qualifier* found = FindQualifier(qualifier);
    const std::optional<Interval> interval = found ? ParseFields(text, *found) : std::nullopt;
    if (!interval)
    {
        return std::nullopt;
    }
    std::string body;
    if (found->from <= Field::Month)
    {
        const std::int64_t months = interval->months < 0 ? -interval->months : interval->months;
        body = interval->months < 0 ? "-" : "";
        body += found->from == Field::Month   ? std::to_string(months)
                : found->to == Field::Month ? std::to_string(months / 12) + "-" + std::to_string(months % 12)
                                            : std::to_string(months / 12);
    }
    else
    {
        // A DAY literal holds its value in days and the others in microseconds; the sum covers
        // both, and its sign is written once in front.
        const std::int64_t total = interval->days * MICROS_PER_DAY + interval->micros;
        std::int64_t rest = total < 0 ? -total : total;
        body = total < 0 ? "-" : "";
        for (int field = static_cast<int>(found->from); field <= static_cast<int>(found->to); ++field)
        {
            const Field current = static_cast<Field>(field);
            if (current == Field::Second)
            {
                // Second is the last field of every qualifier that has it, so the loop can end
                // here; SecondsText writes the whole seconds together with their fraction.
                body += (current == found->from ? "" : ":") + SecondsText(rest);
                break;
            }
            const std::int64_t unit = MicrosOfField(current);
            const std::int64_t value = rest / unit;
            rest %= unit;
            // A leading day count stays unpadded, as it has no fixed width.
            body += current == found->from ? (current == Field::Day ? std::to_string(value) : TwoDigits(value))
                                           : std::string(current == Field::Hour ? " " : ":") + TwoDigits(value);
        }
    }
    return "INTERVAL '" + body + "' " + std::string(qualifier);
}

// Accepts the three ways an interval is written here: the qualified literal from IntervalOperand,
// the stored form from HiveStyleText and the calendar form from CalendarText. The stored form is
// tried before the calendar one.
std::optional<Interval> ParseIntervalValue(std::string_view text)
{
    const std::string_view head = "INTERVAL '";
    if (text.substr(0, head.size()) != head)
    {
        const std::optional<Interval> hiveStyle = ParseHiveStyleText(text);
        return hiveStyle ? hiveStyle : ParseCalendarText(text);
    }
    const std::size_t close = text.find('\'', head.size());
    // The qualifier starts after the closing quote and one blank. The length test keeps substr
    // below from throwing when the text ends at the quote.
    if (close == std::string_view::npos || close + 2 > text.size())
    {
        return std::nullopt;
    }
    return ParseIntervalLiteral(text.substr(head.size(), close - head.size()), text.substr(close + 2));
}

// Orders by time and not by spelling, so "2024-01-01" equals "2024-01-01 00:00". If either text
// does not read as a time, both are compared byte by byte.
int CompareTimeTexts(std::string_view left, std::string_view right, const SessionTimeZone* zone)
{
    // An instant beside a wall-clock text compares as instants, the text
    // read in the zone; two wall-clock texts (dates) as they read.
    const bool instants = IsInstantText(left) || IsInstantText(right);
    // Both sides must go through the same reading, as a UTC count and a wall-clock count cannot be
    // compared with each other; `instants` is therefore settled for the pair.
    const auto value = [instants, zone](std::string_view text) -> std::optional<std::int64_t> {
        if (instants)
        {
            return InstantOf(text, zone);
        }
        const std::optional<TimePoint> point = ParseWallClock(text);
        return point ? std::optional<std::int64_t>(point->micros) : std::nullopt;
    };
    const std::optional<std::int64_t> leftValue = value(left);
    const std::optional<std::int64_t> rightValue = leftValue ? value(right) : std::nullopt;
    if (leftValue && rightValue)
    {
        return (*leftValue < *rightValue) ? -1 : (*leftValue > *rightValue) ? 1 : 0;
    }
    const int bytes = left.compare(right);
    return (bytes < 0) ? -1 : (bytes > 0) ? 1 : 0;
}

void RegisterSparkTimeFunctions(sqlite3* db, const SessionTimeZone* zone)
{
    struct Registration
    {
        const char* name;
        int arguments;
        void (*function)(sqlite3_context*, int, sqlite3_value**);
        // Lets SQLite reuse a result for the same arguments within a statement, so it must stay
        // false for a function that reads the clock.
        bool deterministic;
    };
    // SQLite checks the fixed argument counts before it calls, so those functions index their
    // values without testing the count. One with an optional argument needs a row for each count,
    // as make_timestamp has.
    static const Registration FUNCTIONS[] = {
        {"make_interval", -1, MakeInterval, true},
        {"spark_interval", 2, IntervalLiteral, true},
        {"spark_interval_operand", 2, IntervalOperand, true},
        {"spark_datetime_add", 3, AddInterval, true},
        {"unix_timestamp", 0, UnixTimestamp, false},
        {"unix_timestamp", 1, UnixTimestamp, true},
        {"from_unixtime", 1, FromUnixtime, true},
        {"unix_micros", 1, UnixMicros, true},
        {"unix_date", 1, UnixDate, true},
        {"to_timestamp", 1, ToTimestamp, true},
        {kTimestampCell, 1, TimestampCell, true},
        {"spark_extract", 2, Extract, true},
        {"date_add", 2, AddToDate<false>, true},
        {"date_sub", 2, SubtractFromDate, true},
        {"to_date", 1, ToDate, true},
        {"next_day", 2, NextDay, true},
        {"make_date", 3, MakeDate, true},
        {"add_months", 2, AddToDate<true>, true},
        {"last_day", 1, LastDay, true},
        {"weekofyear", 1, WeekOfYear, true},
        {"weekday", 1, Weekday, true},
        {"make_timestamp", 6, MakeTimestamp, true},
        {"make_timestamp", 7, MakeTimestamp, true},
        {"trunc", 2, TruncDate, true},
        {"date_trunc", 2, DateTrunc, true},
    };
    // Every one reads the session's zone (which the statement does not
    // change while it runs).
    for (const Registration& registration : FUNCTIONS)
    {
        // SQLite takes the user data as a plain void*, hence the const_cast; ZoneOf casts it back
        // to const, so the zone is not changed through it.
        sqlite3_create_function(db, registration.name, registration.arguments,
                                SQLITE_UTF8 | (registration.deterministic ? SQLITE_DETERMINISTIC : 0),
                                const_cast<SessionTimeZone*>(zone), registration.function, nullptr, nullptr);
    }
    sqlite3_create_collation(db, kTimeCollation, SQLITE_UTF8, const_cast<SessionTimeZone*>(zone), CollateTime);
    // Kept apart from the table because these functions carry the shared clock as their user data
    // and not the zone.
    RegisterStatementClock(db, zone);
}

} // namespace FerrowTestServer
