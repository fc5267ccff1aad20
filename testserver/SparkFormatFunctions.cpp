#include "SparkFormatFunctions.h"

#include "SessionTimeZone.h"
#include "SparkTime.h"
#include "TextUtilities.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace FerrowTestServer {

const char* const kDateLiteral = "spark_date_literal";
const char* const kTimestampLiteral = "spark_timestamp_literal";
const char* const kCurrentTimestamp = "spark_current_timestamp";
const char* const kOverlay = "spark_overlay";

namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kMicrosPerDay = 86400 * kMicrosPerSecond;

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

void AnswerText(sqlite3_context* context, const std::string& text)
{
    sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string TextOf(sqlite3_value* value)
{
    const unsigned char* text = sqlite3_value_text(value);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_value_bytes(value)))
                : std::string();
}

// The fields of a wall-clock time, from its microseconds since 1970.
struct CivilTime
{
    int year = 1970;
    int month = 1;
    int day = 1;
    int dayOfYear = 1;
    int dayOfWeek = 4; // 0 for Sunday
    std::int64_t micros = 0; // of the day
};

CivilTime CivilOf(std::int64_t micros)
{
    CivilTime civil;
    const std::int64_t days = FloorDivide(micros, kMicrosPerDay);
    civil.micros = micros - days * kMicrosPerDay;
    civil.dayOfWeek = static_cast<int>(((days % 7) + 7 + 4) % 7);
    // Days to the proleptic Gregorian date (eras of 400 years).
    const std::int64_t shifted = days + 719468;
    const std::int64_t era = FloorDivide(shifted, 146097);
    const std::int64_t dayOfEra = shifted - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfMarchYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthFromMarch = (5 * dayOfMarchYear + 2) / 153;
    civil.day = static_cast<int>(dayOfMarchYear - (153 * monthFromMarch + 2) / 5 + 1);
    civil.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    civil.year = static_cast<int>(yearOfEra + era * 400 + (civil.month <= 2 ? 1 : 0));
    civil.dayOfYear = static_cast<int>(days - DaysFromCivil(civil.year, 1, 1) + 1);
    return civil;
}

std::string Padded(std::int64_t value, std::size_t width)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() < width)
    {
        digits.insert(0, width - digits.size(), '0');
    }
    return value < 0 ? "-" + digits : digits;
}

// An offset from UTC as hours and minutes (seconds when there are any),
// with or without a colon between them; the minutes only when not zero
// where `minutesOptional`.
std::string OffsetText(std::int64_t offsetSeconds, bool colon, bool minutesOptional)
{
    const std::int64_t magnitude = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
    std::string text = (offsetSeconds < 0 ? "-" : "+") + Padded(magnitude / 3600, 2);
    if (!minutesOptional || magnitude % 3600 != 0)
    {
        text += (colon ? ":" : "") + Padded(magnitude / 60 % 60, 2);
    }
    if (magnitude % 60 != 0)
    {
        text += (colon ? ":" : "") + Padded(magnitude % 60, 2);
    }
    return text;
}

// The offset letters: X (Z for zero), x, Z and O, as Spark's patterns
// (java.time's) write them.
std::string OffsetField(char letter, std::size_t count, std::int64_t offsetSeconds)
{
    const bool colon = count == 3 || count == 5;
    if (letter == 'X' || letter == 'x')
    {
        return letter == 'X' && offsetSeconds == 0 ? "Z" : OffsetText(offsetSeconds, colon, count == 1);
    }
    if (letter == 'O' || (letter == 'Z' && count == 4))
    {
        if (offsetSeconds == 0)
        {
            return "GMT";
        }
        if (letter == 'Z' || count == 4)
        {
            return "GMT" + OffsetText(offsetSeconds, true, false);
        }
        const std::int64_t magnitude = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
        return std::string("GMT") + (offsetSeconds < 0 ? "-" : "+") + std::to_string(magnitude / 3600) +
               (magnitude % 3600 != 0 ? ":" + Padded(magnitude / 60 % 60, 2) : "");
    }
    return count == 5 ? (offsetSeconds == 0 ? "Z" : OffsetText(offsetSeconds, true, false))
                      : OffsetText(offsetSeconds, false, false);
}

// One run of a pattern letter, count times, as Spark's datetime patterns
// write it; a letter it does not know stands for itself.
std::string FormatField(char letter, std::size_t count, const CivilTime& civil, std::int64_t offsetSeconds)
{
    const std::int64_t hour = civil.micros / (3600 * kMicrosPerSecond);
    switch (letter)
    {
    case 'y':
    case 'u':
        return count == 2 ? Padded(civil.year % 100, 2) : Padded(civil.year, count);
    case 'M':
    case 'L':
        if (count >= 4)
        {
            return kMonthNames[civil.month - 1];
        }
        return count == 3 ? std::string(kMonthNames[civil.month - 1], 3) : Padded(civil.month, count);
    case 'd':
        return Padded(civil.day, count);
    case 'D':
        return Padded(civil.dayOfYear, count);
    case 'E':
        return count >= 4 ? std::string(kDayNames[civil.dayOfWeek]) : std::string(kDayNames[civil.dayOfWeek], 3);
    case 'a':
        return hour < 12 ? "AM" : "PM";
    case 'H':
        return Padded(hour, count);
    case 'h':
        return Padded(hour % 12 == 0 ? 12 : hour % 12, count);
    case 'm':
        return Padded(civil.micros / (60 * kMicrosPerSecond) % 60, count);
    case 's':
        return Padded(civil.micros / kMicrosPerSecond % 60, count);
    case 'S':
        return Padded(civil.micros % kMicrosPerSecond, 6).substr(0, std::min<std::size_t>(count, 6)) +
               std::string(count > 6 ? count - 6 : 0, '0');
    case 'X':
    case 'x':
    case 'Z':
    case 'O':
        return OffsetField(letter, count, offsetSeconds);
    default:
        return std::string(count, letter);
    }
}

// date_format(datetime, pattern): letters run by run, text in single
// quotes as it stands ('' for a quote).
void DateFormat(sqlite3_context* context, int, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_type(values[1]) == SQLITE_NULL)
    {
        return sqlite3_result_null(context);
    }
    const auto* zone = static_cast<const SessionTimeZone*>(sqlite3_user_data(context));
    const std::optional<TimePoint> point = ParseTimePoint(TextOf(values[0]), zone);
    if (!point)
    {
        return sqlite3_result_null(context);
    }
    const CivilTime civil = CivilOf(point->micros);
    // The offset of the session's zone at the value's instant.
    const std::optional<std::int64_t> instant = InstantOf(TextOf(values[0]), zone);
    const std::int64_t offsetSeconds = instant ? FloorDivide(point->micros - *instant, kMicrosPerSecond) : 0;
    const std::string pattern = TextOf(values[1]);
    std::string out;
    for (std::size_t at = 0; at < pattern.size();)
    {
        const char c = pattern[at];
        if (c == '\'')
        {
            const std::size_t close = pattern.find('\'', at + 1);
            const std::size_t end = close == std::string::npos ? pattern.size() : close;
            out += end == at + 1 ? std::string("'") : pattern.substr(at + 1, end - at - 1);
            at = end + 1;
            continue;
        }
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        {
            std::size_t end = at;
            while (end < pattern.size() && pattern[end] == c)
            {
                ++end;
            }
            out += FormatField(c, end - at, civil, offsetSeconds);
            at = end;
            continue;
        }
        out += c;
        ++at;
    }
    AnswerText(context, out);
}

// The byte offsets at which the UTF-8 text's characters start, and its end.
std::vector<std::size_t> CharacterStarts(const std::string& text)
{
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size(); ++at)
    {
        if (!IsContinuation(text[at]))
        {
            starts.push_back(at);
        }
    }
    starts.push_back(text.size());
    return starts;
}

// Spark's substring of the SQL form: from character pos (1-based; counted
// from the end when negative) for length characters, cut to the text.
std::string SubstringSql(const std::string& text, std::int64_t pos, std::int64_t length)
{
    const std::vector<std::size_t> starts = CharacterStarts(text);
    const auto characters = static_cast<std::int64_t>(starts.size() - 1);
    std::int64_t start = pos > 0 ? pos - 1 : pos < 0 ? characters + pos : 0;
    const std::int64_t end = std::min(start + length, characters);
    start = std::max<std::int64_t>(start, 0);
    if (start >= end)
    {
        return std::string();
    }
    return text.substr(starts[static_cast<std::size_t>(start)],
                       starts[static_cast<std::size_t>(end)] - starts[static_cast<std::size_t>(start)]);
}

// overlay(input placing replace from pos [for length]): the replacement
// over length characters from pos on (its own length when none is given).
void Overlay(sqlite3_context* context, int count, sqlite3_value** values)
{
    for (int i = 0; i < count; ++i)
    {
        if (sqlite3_value_type(values[i]) == SQLITE_NULL)
        {
            return sqlite3_result_null(context);
        }
    }
    const std::string input = TextOf(values[0]);
    const std::string replacement = TextOf(values[1]);
    const std::int64_t pos = sqlite3_value_int64(values[2]);
    const std::int64_t length = count > 3 ? sqlite3_value_int64(values[3])
                                          : static_cast<std::int64_t>(CharacterStarts(replacement).size() - 1);
    AnswerText(context, SubstringSql(input, 1, pos - 1) + replacement + SubstringSql(input, pos + length, INT_MAX));
}

// octet_length and bit_length: the bytes of the value's text (or blob).
void OctetLength(sqlite3_context* context, int, sqlite3_value** values, int bitsPerByte)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL)
    {
        return sqlite3_result_null(context);
    }
    if (sqlite3_value_type(values[0]) != SQLITE_BLOB)
    {
        sqlite3_value_text(values[0]);
    }
    sqlite3_result_int64(context, static_cast<std::int64_t>(sqlite3_value_bytes(values[0])) * bitsPerByte);
}

// A typed literal's value is its text.
void LiteralText(sqlite3_context* context, int, sqlite3_value** values)
{
    sqlite3_result_value(context, values[0]);
}

// A TIMESTAMP literal's value is the instant of its wall-clock time in the
// session's zone; a text that is none stays as it is.
void TimestampLiteral(sqlite3_context* context, int, sqlite3_value** values)
{
    const auto* zone = static_cast<const SessionTimeZone*>(sqlite3_user_data(context));
    const std::optional<std::string> stored =
        sqlite3_value_type(values[0]) == SQLITE_TEXT ? StoredTimestamp(TextOf(values[0]), zone) : std::nullopt;
    if (!stored)
    {
        return sqlite3_result_value(context, values[0]);
    }
    AnswerText(context, *stored);
}

} // namespace

void RegisterSparkFormatFunctions(sqlite3* db, const SessionTimeZone* zone)
{
    constexpr int kDeterministic = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    auto* const zoneData = const_cast<SessionTimeZone*>(zone);
    sqlite3_create_function(db, "date_format", 2, kDeterministic, zoneData, DateFormat, nullptr, nullptr);
    for (const int arguments : {3, 4})
    {
        sqlite3_create_function(db, kOverlay, arguments, kDeterministic, nullptr, Overlay, nullptr, nullptr);
    }
    sqlite3_create_function(
        db, "octet_length", 1, kDeterministic, nullptr,
        [](sqlite3_context* c, int n, sqlite3_value** v) { OctetLength(c, n, v, 1); }, nullptr, nullptr);
    sqlite3_create_function(
        db, "bit_length", 1, kDeterministic, nullptr,
        [](sqlite3_context* c, int n, sqlite3_value** v) { OctetLength(c, n, v, 8); }, nullptr, nullptr);
    sqlite3_create_function(db, kDateLiteral, 1, kDeterministic, nullptr, LiteralText, nullptr, nullptr);
    sqlite3_create_function(db, kTimestampLiteral, 1, kDeterministic, zoneData, TimestampLiteral, nullptr, nullptr);
}

} // namespace FerrowTestServer
