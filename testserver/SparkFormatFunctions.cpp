#include "SparkFormatFunctions.h"

#include "SessionTimeZone.h"
#include "SparkTime.h"
#include "TextUtilities.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <optional>
#include <utility>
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

// A date or timestamp text written by a pattern: letters run by run, text
// in single quotes as it stands ('' for a quote); nothing for text that is
// no date or timestamp.
std::optional<std::string> FormattedTime(const std::string& value, const std::string& pattern,
                                         const SessionTimeZone* zone)
{
    const std::optional<TimePoint> point = ParseTimePoint(value, zone);
    if (!point)
    {
        return std::nullopt;
    }
    const CivilTime civil = CivilOf(point->micros);
    // The offset of the session's zone at the value's instant.
    const std::optional<std::int64_t> instant = InstantOf(value, zone);
    const std::int64_t offsetSeconds = instant ? FloorDivide(point->micros - *instant, kMicrosPerSecond) : 0;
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
    return out;
}

// date_format(datetime, pattern).
void DateFormat(sqlite3_context* context, int, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_type(values[1]) == SQLITE_NULL)
    {
        return sqlite3_result_null(context);
    }
    const auto* zone = static_cast<const SessionTimeZone*>(sqlite3_user_data(context));
    const std::optional<std::string> formatted = FormattedTime(TextOf(values[0]), TextOf(values[1]), zone);
    return formatted ? AnswerText(context, *formatted) : sqlite3_result_null(context);
}

// from_unixtime(seconds, pattern): the instant that many whole seconds
// after 1970-01-01 00:00:00 UTC, written by the pattern in the session's
// zone.
void FromUnixtimeByPattern(sqlite3_context* context, int, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_type(values[1]) == SQLITE_NULL)
    {
        return sqlite3_result_null(context);
    }
    const auto* zone = static_cast<const SessionTimeZone*>(sqlite3_user_data(context));
    const std::optional<std::string> formatted =
        FormattedTime(InstantText(sqlite3_value_int64(values[0]) * kMicrosPerSecond), TextOf(values[1]), zone);
    return formatted ? AnswerText(context, *formatted) : sqlite3_result_null(context);
}

// One run of a pattern: a field's letter and count, or literal text.
struct PatternPart
{
    char letter = 0; // 0 for literal text
    std::size_t count = 0;
    std::string literal;
};

bool IsPatternLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The runs of a pattern, quoted text ('' for a quote) as literals.
std::vector<PatternPart> PatternParts(const std::string& pattern)
{
    std::vector<PatternPart> parts;
    for (std::size_t at = 0; at < pattern.size();)
    {
        PatternPart part;
        if (pattern[at] == '\'')
        {
            const std::size_t close = pattern.find('\'', at + 1);
            const std::size_t end = close == std::string::npos ? pattern.size() : close;
            part.literal = end == at + 1 ? std::string("'") : pattern.substr(at + 1, end - at - 1);
            at = end + 1;
        }
        else if (IsPatternLetter(pattern[at]))
        {
            std::size_t end = at;
            while (end < pattern.size() && pattern[end] == pattern[at])
            {
                ++end;
            }
            part.letter = pattern[at];
            part.count = end - at;
            at = end;
        }
        else
        {
            part.literal = std::string(1, pattern[at++]);
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

// Whether the run is a number whose width the pattern fixes: a count of
// two for most letters (MM, dd, HH), the count of a year's or a fraction's.
bool IsNumberField(const PatternPart& part)
{
    return part.letter != 0 && std::string("yuMdDHhkKmsS").find(part.letter) != std::string::npos &&
           !(part.letter == 'M' && part.count >= 3);
}

// The fields a parse fills; the others keep 1970-01-01 00:00:00.
struct ParsedFields
{
    int year = 1970;
    int month = 1;
    int day = 1;
    int dayOfYear = 0;
    int hour = 0;
    int hour12 = 0; // h: 1 to 12, read with the am-pm marker
    int pm = -1;
    int minute = 0;
    int second = 0;
    std::int64_t fraction = 0; // microseconds
    int dayOfWeek = -1; // 0 for Sunday
    std::optional<std::int64_t> offsetSeconds;
};

class TextCursor
{
public:
    explicit TextCursor(const std::string& text) : m_text(text) {}

    bool AtEnd() const { return m_at == m_text.size(); }

    // Between min and max digits, as many as stand there.
    std::optional<std::int64_t> Digits(std::size_t min, std::size_t max)
    {
        std::size_t end = m_at;
        while (end < m_text.size() && end - m_at < max && m_text[end] >= '0' && m_text[end] <= '9')
        {
            ++end;
        }
        if (end - m_at < min || end - m_at > 18)
        {
            return std::nullopt;
        }
        std::int64_t value = 0;
        for (; m_at < end; ++m_at)
        {
            value = value * 10 + (m_text[m_at] - '0');
        }
        return value;
    }

    // The text, compared without letter case, as Spark's parser does.
    bool Literal(const std::string& literal)
    {
        if (m_text.size() - m_at < literal.size() || UpperText(m_text.substr(m_at, literal.size())) != UpperText(literal))
        {
            return false;
        }
        m_at += literal.size();
        return true;
    }

    // The index of the first of the names (whole, or its first three
    // letters when `shortNames`) that stands here.
    std::optional<int> Name(const char* const* names, int count, bool shortNames)
    {
        for (int index = 0; index < count; ++index)
        {
            const std::string name = shortNames ? std::string(names[index]).substr(0, 3) : names[index];
            if (Literal(name))
            {
                return index;
            }
        }
        return std::nullopt;
    }

    // An offset: Z (for X), or a sign, two digits of hours and optionally
    // minutes, with or without a colon.
    std::optional<std::int64_t> Offset(bool zuluAllowed)
    {
        if (zuluAllowed && Literal("Z"))
        {
            return 0;
        }
        if (m_at >= m_text.size() || (m_text[m_at] != '+' && m_text[m_at] != '-'))
        {
            return std::nullopt;
        }
        const int sign = m_text[m_at++] == '-' ? -1 : 1;
        const std::optional<std::int64_t> hours = Digits(2, 2);
        if (!hours)
        {
            return std::nullopt;
        }
        Literal(":");
        const std::optional<std::int64_t> minutes = Digits(2, 2);
        return sign * (*hours * 3600 + minutes.value_or(0) * 60);
    }

private:
    const std::string& m_text;
    std::size_t m_at = 0;
};

// The digits a year may take: as many as stand there, or only its letters'
// count when another number follows it directly ("yyyyMMdd").
std::size_t WidestNumber(const std::vector<PatternPart>& parts, std::size_t index)
{
    const bool adjacent = index + 1 < parts.size() && IsNumberField(parts[index + 1]);
    return adjacent ? parts[index].count : 18;
}

bool ParseField(TextCursor& cursor, const std::vector<PatternPart>& parts, std::size_t index, ParsedFields& fields)
{
    const PatternPart& part = parts[index];
    const std::size_t count = part.count;
    const std::size_t widest = WidestNumber(parts, index);
    const auto number = [&](std::size_t min, std::size_t max, int& out) {
        const std::optional<std::int64_t> value = cursor.Digits(min, max);
        out = value && *value <= INT_MAX ? static_cast<int>(*value) : -1;
        return out >= 0;
    };
    switch (part.letter)
    {
    case 'y':
    case 'u':
        if (count == 2)
        {
            // Two digits name a year of 2000 to 2099.
            return number(2, 2, fields.year) && (fields.year += 2000, true);
        }
        return number(count == 1 ? 1 : count, std::max(count, widest), fields.year);
    case 'M':
    case 'L':
        if (count >= 3)
        {
            const std::optional<int> month = cursor.Name(kMonthNames, 12, count == 3);
            fields.month = month ? *month + 1 : 0;
            return month.has_value();
        }
        return number(count, 2, fields.month);
    case 'd':
        return number(count, 2, fields.day);
    case 'D':
        return number(count, 3, fields.dayOfYear);
    case 'H':
    case 'k':
        return number(count, 2, fields.hour);
    case 'h':
    case 'K':
        return number(count, 2, fields.hour12);
    case 'm':
        return number(count, 2, fields.minute);
    case 's':
        return number(count, 2, fields.second);
    case 'S': {
        // Spark reads a fraction of one digit up to as many as the letters.
        std::int64_t scale = 100000;
        int digit = 0;
        std::size_t read = 0;
        fields.fraction = 0;
        while (read < count && number(1, 1, digit))
        {
            fields.fraction += read < 6 ? digit * scale : 0;
            scale /= 10;
            ++read;
        }
        return read > 0;
    }
    case 'a': {
        const char* const markers[] = {"AM", "PM"};
        const std::optional<int> marker = cursor.Name(markers, 2, false);
        fields.pm = marker.value_or(-1);
        return marker.has_value();
    }
    case 'E': {
        const std::optional<int> day = cursor.Name(kDayNames, 7, count <= 3);
        fields.dayOfWeek = day.value_or(-1);
        return day.has_value();
    }
    case 'X':
    case 'x':
    case 'Z':
        fields.offsetSeconds = cursor.Offset(part.letter == 'X');
        return fields.offsetSeconds.has_value();
    default:
        return false;
    }
}

// The wall-clock microseconds the fields name, checked as Spark's strict
// resolver checks them; nothing for fields that name no time.
std::optional<std::int64_t> ResolvedFields(ParsedFields fields)
{
    if (fields.pm >= 0 || fields.hour12 > 0)
    {
        if (fields.hour12 < 1 || fields.hour12 > 12)
        {
            return std::nullopt;
        }
        fields.hour = fields.hour12 % 12 + (fields.pm == 1 ? 12 : 0);
    }
    if (fields.dayOfYear > 0)
    {
        const std::int64_t first = DaysFromCivil(fields.year, 1, 1);
        const CivilTime civil = CivilOf((first + fields.dayOfYear - 1) * kMicrosPerDay);
        if (civil.year != fields.year)
        {
            return std::nullopt;
        }
        fields.month = civil.month;
        fields.day = civil.day;
    }
    if (fields.month < 1 || fields.month > 12 || fields.day < 1 || fields.day > DaysInMonth(fields.year, fields.month) ||
        fields.hour > 23 || fields.minute > 59 || fields.second > 59)
    {
        return std::nullopt;
    }
    const std::int64_t days = DaysFromCivil(fields.year, fields.month, fields.day);
    if (fields.dayOfWeek >= 0 && CivilOf(days * kMicrosPerDay).dayOfWeek != fields.dayOfWeek)
    {
        return std::nullopt;
    }
    return days * kMicrosPerDay + ((fields.hour * 60 + fields.minute) * 60 + fields.second) * kMicrosPerSecond +
           fields.fraction;
}

// The text read by the pattern: its wall-clock microseconds, and the
// offset the text gave, if any; nothing when the text does not fit.
std::optional<std::pair<std::int64_t, std::optional<std::int64_t>>> ParseByPattern(const std::string& text,
                                                                                 const std::string& pattern)
{
    const std::vector<PatternPart> parts = PatternParts(pattern);
    TextCursor cursor(text);
    ParsedFields fields;
    for (std::size_t index = 0; index < parts.size(); ++index)
    {
        const bool read = parts[index].letter == 0 ? cursor.Literal(parts[index].literal)
                                                   : ParseField(cursor, parts, index, fields);
        if (!read)
        {
            return std::nullopt;
        }
    }
    const std::optional<std::int64_t> micros = cursor.AtEnd() ? ResolvedFields(fields) : std::nullopt;
    if (!micros)
    {
        return std::nullopt;
    }
    return std::make_pair(*micros, fields.offsetSeconds);
}

// to_timestamp(text, pattern) and to_date(text, pattern): the text read by
// Spark's pattern letters, a TIMESTAMP (the wall-clock time of the session's
// zone, or of the offset the text gives) or a DATE; NULL for text that does
// not fit.
template <bool kDate>
void ParseWithPattern(sqlite3_context* context, int, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_type(values[1]) == SQLITE_NULL)
    {
        return sqlite3_result_null(context);
    }
    const auto parsed = ParseByPattern(TextOf(values[0]), TextOf(values[1]));
    if (!parsed)
    {
        return sqlite3_result_null(context);
    }
    if (kDate)
    {
        return AnswerText(context, DateText(FloorDivide(parsed->first, kMicrosPerDay)));
    }
    const auto* zone = static_cast<const SessionTimeZone*>(sqlite3_user_data(context));
    const std::int64_t instant = parsed->second ? parsed->first - *parsed->second * kMicrosPerSecond
                                 : zone         ? zone->ToUtc(parsed->first)
                                                : parsed->first;
    AnswerText(context, InstantText(instant));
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
    sqlite3_create_function(db, "from_unixtime", 2, kDeterministic, zoneData, FromUnixtimeByPattern, nullptr,
                            nullptr);
    sqlite3_create_function(db, "to_timestamp", 2, kDeterministic, zoneData, ParseWithPattern<false>, nullptr,
                            nullptr);
    sqlite3_create_function(db, "to_date", 2, kDeterministic, zoneData, ParseWithPattern<true>, nullptr, nullptr);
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
