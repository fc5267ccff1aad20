#include "SparkCasts.h"

#include "SessionTimeZone.h"
#include "SparkTime.h"
#include "SparkTypes.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace FerrowTestServer {

const char* const kCastToDate = "spark_cast_date";
const char* const kCastToTimestamp = "spark_cast_timestamp";
const char* const kCastToString = "spark_cast_string";
const char* const kCastToTimestampNtz = "spark_cast_timestamp_ntz";
const char* const kDoubleCell = "spark_double_cell";
const char* const kCastToNumber = "spark_cast_number";

namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kMicrosPerDay = 86400 * kMicrosPerSecond;

void AnswerText(sqlite3_context* context, const std::string& text)
{
    sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

const SessionTimeZone* ZoneOf(sqlite3_context* context)
{
    return static_cast<const SessionTimeZone*>(sqlite3_user_data(context));
}

// The text, blanks around it cut off.
std::string_view TrimmedText(sqlite3_value* value)
{
    std::string_view text(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                          static_cast<std::size_t>(sqlite3_value_bytes(value)));
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
    {
        return std::string_view();
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::int64_t FloorDays(std::int64_t micros)
{
    return micros / kMicrosPerDay - (micros % kMicrosPerDay < 0 ? 1 : 0);
}

void CastToDate(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const int type = sqlite3_value_type(arguments[0]);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
    {
        sqlite3_result_error(context, "[DATATYPE_MISMATCH.CAST_WITHOUT_SUGGESTION] cannot cast a number to DATE", -1);
        return;
    }
    if (type == SQLITE_NULL)
    {
        sqlite3_result_null(context);
        return;
    }
    // The server's own forms first: an instant has the date of its zone.
    const std::string_view text = TrimmedText(arguments[0]);
    const std::optional<TimePoint> point = ParseTimePoint(text, ZoneOf(context));
    const std::optional<std::int64_t> days =
        point ? std::optional<std::int64_t>(FloorDays(point->micros)) : SparkDateOfText(text);
    if (!days)
    {
        sqlite3_result_null(context);
        return;
    }
    AnswerText(context, DateText(*days));
}

void CastToTimestamp(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const int type = sqlite3_value_type(arguments[0]);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
    {
        const double seconds = sqlite3_value_double(arguments[0]);
        AnswerText(context, InstantText(static_cast<std::int64_t>(std::llround(seconds * kMicrosPerSecond))));
        return;
    }
    const std::optional<std::string> stored =
        type == SQLITE_NULL ? std::nullopt : StoredTimestamp(TrimmedText(arguments[0]), ZoneOf(context));
    if (!stored)
    {
        sqlite3_result_null(context);
        return;
    }
    AnswerText(context, *stored);
}

// CAST(x AS TIMESTAMP_NTZ): the wall-clock time of the value, an instant's
// in the session's zone and a date's midnight, kept as wall-clock text that
// no zone shifts when it is read.
void CastToTimestampNtz(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const int type = sqlite3_value_type(arguments[0]);
    const std::optional<TimePoint> point =
        type == SQLITE_TEXT ? ParseTimePoint(TrimmedText(arguments[0]), ZoneOf(context)) : std::nullopt;
    if (!point)
    {
        sqlite3_result_null(context);
        return;
    }
    AnswerText(context, TimestampText(point->micros));
}

// A number or text value as the server's row sets take it.
Cell CellOfValue(sqlite3_value* value)
{
    switch (sqlite3_value_type(value))
    {
    case SQLITE_INTEGER:
        return Cell::Integer(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return Cell::Real(sqlite3_value_double(value));
    default:
        return Cell::Text(std::string(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                      static_cast<std::size_t>(sqlite3_value_bytes(value))));
    }
}

// CAST(x AS STRING): SQLite's text of the value, a timestamp's the
// wall-clock time of its instant in the session's zone; with the operand's
// type told, BOOLEAN as true or false and a DECIMAL with its scale's digits.
void CastToString(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL)
    {
        return sqlite3_result_null(context);
    }
    const std::string told = count > 1 && sqlite3_value_type(arguments[1]) == SQLITE_TEXT
                                 ? reinterpret_cast<const char*>(sqlite3_value_text(arguments[1]))
                                 : "";
    if (told.rfind("DECIMAL(", 0) == 0)
    {
        return AnswerText(context, CellText(CellOfValue(arguments[0]), ParseDeclaredType(told)));
    }
    if (count > 1 && sqlite3_value_type(arguments[0]) != SQLITE_TEXT)
    {
        return AnswerText(context, sqlite3_value_double(arguments[0]) != 0 ? "true" : "false");
    }
    const unsigned char* text = sqlite3_value_text(arguments[0]);
    const std::string_view view(reinterpret_cast<const char*>(text),
                                static_cast<std::size_t>(sqlite3_value_bytes(arguments[0])));
    AnswerText(context, ShownText(view, ZoneOf(context)));
}

void DoubleCell(sqlite3_context* context, int, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) != SQLITE_TEXT)
    {
        return sqlite3_result_value(context, values[0]);
    }
    const std::string text(reinterpret_cast<const char*>(sqlite3_value_text(values[0])),
                           static_cast<std::size_t>(sqlite3_value_bytes(values[0])));
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    const std::string trimmed = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    const bool infinity = trimmed == "Infinity" || trimmed == "+Infinity" || trimmed == "-Infinity";
    const int numeric = sqlite3_value_numeric_type(values[0]);
    if (!infinity && numeric != SQLITE_INTEGER && numeric != SQLITE_FLOAT)
    {
        return sqlite3_result_value(context, values[0]);
    }
    sqlite3_result_double(context, infinity ? (trimmed[0] == '-' ? -HUGE_VAL : HUGE_VAL)
                                            : std::strtod(trimmed.c_str(), nullptr));
}

// Spark trims blanks and control characters around a number it reads.
std::string_view WithoutBlanks(std::string_view text)
{
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == '\x7f'; };
    while (!text.empty() && blank(text.front()))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back()))
    {
        text.remove_suffix(1);
    }
    return text;
}

// Text to an integer of [least, greatest]: a sign, digits, and after a point
// digits that are cut off; nothing for any other text or a value out of
// range ("." alone is 0, as Spark reads it).
std::optional<std::int64_t> IntegerOfText(std::string_view text, std::int64_t least, std::int64_t greatest)
{
    text = WithoutBlanks(text);
    if (text.empty())
    {
        return std::nullopt;
    }
    const bool negative = text.front() == '-';
    if (negative || text.front() == '+')
    {
        text.remove_prefix(1);
        if (text.empty())
        {
            return std::nullopt;
        }
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto digits = [](std::string_view part) {
        return part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!digits(whole) || !digits(fraction))
    {
        return std::nullopt;
    }
    // Counted negative, so that the least value of the range fits.
    std::int64_t value = 0;
    for (const char digit : whole)
    {
        if (value < (std::numeric_limits<std::int64_t>::min() + (digit - '0')) / 10)
        {
            return std::nullopt;
        }
        value = value * 10 - (digit - '0');
    }
    if (!negative && value == std::numeric_limits<std::int64_t>::min())
    {
        return std::nullopt;
    }
    value = negative ? value : -value;
    if (value < least || value > greatest)
    {
        return std::nullopt;
    }
    return value;
}

// Text to a double as Spark reads it: a decimal number with an optional
// exponent and an optional type letter (f, F, d, D), NaN and Infinity, and
// in any letter case inf, infinity and nan; nothing for any other text.
std::optional<double> DoubleOfText(std::string_view text)
{
    text = WithoutBlanks(text);
    std::string lower(text);
    for (char& c : lower)
    {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const bool hasSign = !lower.empty() && (lower[0] == '-' || lower[0] == '+');
    const std::string_view magnitude = std::string_view(lower).substr(hasSign ? 1 : 0);
    if (magnitude == "inf" || magnitude == "infinity")
    {
        return lower[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    if (lower == "nan" || text.substr(hasSign ? 1 : 0) == "NaN")
    {
        return std::nan("");
    }
    std::string_view number = text;
    if (!number.empty() && std::string_view("fFdD").find(number.back()) != std::string_view::npos)
    {
        number.remove_suffix(1);
    }
    std::size_t at = (!number.empty() && (number[0] == '-' || number[0] == '+')) ? 1 : 0;
    const auto digitsFrom = [&number](std::size_t from) {
        while (from < number.size() && std::isdigit(static_cast<unsigned char>(number[from])))
        {
            ++from;
        }
        return from;
    };
    const std::size_t wholeEnd = digitsFrom(at);
    std::size_t end = wholeEnd;
    bool anyDigit = wholeEnd > at;
    if (end < number.size() && number[end] == '.')
    {
        const std::size_t fractionEnd = digitsFrom(end + 1);
        anyDigit = anyDigit || fractionEnd > end + 1;
        end = fractionEnd;
    }
    if (anyDigit && end < number.size() && (number[end] == 'e' || number[end] == 'E'))
    {
        at = end + 1 + ((end + 1 < number.size() && (number[end + 1] == '-' || number[end + 1] == '+')) ? 1 : 0);
        const std::size_t exponentEnd = digitsFrom(at);
        end = exponentEnd > at ? exponentEnd : std::string_view::npos;
    }
    if (!anyDigit || end != number.size())
    {
        return std::nullopt;
    }
    return std::strtod(std::string(number).c_str(), nullptr);
}

// Text to a BOOLEAN: the words Spark reads as true or false, in any letter
// case; nothing for any other text.
std::optional<bool> BooleanOfText(std::string_view text)
{
    std::string lower(WithoutBlanks(text));
    for (char& c : lower)
    {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* word : {"t", "true", "y", "yes", "1"})
    {
        if (lower == word)
        {
            return true;
        }
    }
    for (const char* word : {"f", "false", "n", "no", "0"})
    {
        if (lower == word)
        {
            return false;
        }
    }
    return std::nullopt;
}

struct IntegerRange
{
    const char* target;
    std::int64_t least;
    std::int64_t greatest;
};

const IntegerRange kIntegerRanges[] = {
    {"TINYINT", -128, 127},
    {"SMALLINT", -32768, 32767},
    {"INT", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()},
    {"BIGINT", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()},
};

// spark_cast_number(value, 'TARGET'): the value of a text as CAST reads it
// to the target (TINYINT, SMALLINT, INT, BIGINT, FLOAT, DOUBLE or BOOLEAN),
// NULL for text that is none, as Spark gives with ANSI mode off (SQLite's
// CAST would read a number's prefix, or 0). A number goes on as it is, for
// SQLite's CAST around the call to convert, except to a BOOLEAN, which is
// whether it is other than zero.
void CastToNumber(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const int type = sqlite3_value_type(arguments[0]);
    const std::string_view target(reinterpret_cast<const char*>(sqlite3_value_text(arguments[1])),
                                  static_cast<std::size_t>(sqlite3_value_bytes(arguments[1])));
    const bool boolean = target == "BOOLEAN";
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
    {
        return boolean ? sqlite3_result_int(context, sqlite3_value_double(arguments[0]) != 0 ? 1 : 0)
                       : sqlite3_result_value(context, arguments[0]);
    }
    if (type != SQLITE_TEXT)
    {
        return sqlite3_result_value(context, arguments[0]);
    }
    const std::string_view text(reinterpret_cast<const char*>(sqlite3_value_text(arguments[0])),
                                static_cast<std::size_t>(sqlite3_value_bytes(arguments[0])));
    if (boolean)
    {
        const std::optional<bool> value = BooleanOfText(text);
        return value ? sqlite3_result_int(context, *value ? 1 : 0) : sqlite3_result_null(context);
    }
    for (const IntegerRange& range : kIntegerRanges)
    {
        if (target == range.target)
        {
            const std::optional<std::int64_t> value = IntegerOfText(text, range.least, range.greatest);
            return value ? sqlite3_result_int64(context, *value) : sqlite3_result_null(context);
        }
    }
    const std::optional<double> value = DoubleOfText(text);
    if (!value)
    {
        return sqlite3_result_null(context);
    }
    // SQLite holds no NaN: it stays the text, as a DOUBLE column keeps it.
    return std::isnan(*value) ? sqlite3_result_text(context, "NaN", -1, SQLITE_STATIC)
                              : sqlite3_result_double(context, *value);
}

} // namespace

std::optional<double> SparkDoubleOfText(std::string_view text)
{
    return DoubleOfText(text);
}

void RegisterSparkCasts(sqlite3* db, const SessionTimeZone* zone)
{
    auto* const zoneData = const_cast<SessionTimeZone*>(zone);
    sqlite3_create_function(db, kCastToNumber, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, CastToNumber, nullptr,
                            nullptr);
    sqlite3_create_function(db, kCastToDate, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, zoneData, CastToDate, nullptr,
                            nullptr);
    sqlite3_create_function(db, kCastToTimestamp, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, zoneData, CastToTimestamp,
                            nullptr, nullptr);
    sqlite3_create_function(db, kCastToTimestampNtz, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, zoneData,
                            CastToTimestampNtz, nullptr, nullptr);
    for (const int count : {1, 2})
    {
        sqlite3_create_function(db, kCastToString, count, SQLITE_UTF8 | SQLITE_DETERMINISTIC, zoneData,
                                CastToString, nullptr, nullptr);
    }
    sqlite3_create_function(db, kDoubleCell, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, DoubleCell, nullptr,
                            nullptr);
}

} // namespace FerrowTestServer
