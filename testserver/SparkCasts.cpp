#include "SparkCasts.h"

#include "SessionTimeZone.h"
#include "SparkTime.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace FerrowTestServer {

const char* const kCastToDate = "spark_cast_date";
const char* const kCastToTimestamp = "spark_cast_timestamp";
const char* const kCastToString = "spark_cast_string";
const char* const kDoubleCell = "spark_double_cell";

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
    const std::optional<TimePoint> point =
        type == SQLITE_NULL ? std::nullopt : ParseTimePoint(TrimmedText(arguments[0]), ZoneOf(context));
    if (!point)
    {
        sqlite3_result_null(context);
        return;
    }
    AnswerText(context, DateText(FloorDays(point->micros)));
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

// CAST(x AS STRING): SQLite's text of the value, a timestamp's the
// wall-clock time of its instant in the session's zone.
void CastToString(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL)
    {
        return sqlite3_result_null(context);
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

} // namespace

void RegisterSparkCasts(sqlite3* db, const SessionTimeZone* zone)
{
    auto* const zoneData = const_cast<SessionTimeZone*>(zone);
    sqlite3_create_function(db, kCastToDate, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, zoneData, CastToDate, nullptr,
                            nullptr);
    sqlite3_create_function(db, kCastToTimestamp, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, zoneData, CastToTimestamp,
                            nullptr, nullptr);
    sqlite3_create_function(db, kCastToString, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, zoneData, CastToString,
                            nullptr, nullptr);
    sqlite3_create_function(db, kDoubleCell, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, DoubleCell, nullptr,
                            nullptr);
}

} // namespace FerrowTestServer
