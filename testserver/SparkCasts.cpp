#include "SparkCasts.h"

#include "SparkTime.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace FerrowTestServer {

const char* const kCastToDate = "spark_cast_date";
const char* const kCastToTimestamp = "spark_cast_timestamp";
const char* const kDoubleCell = "spark_double_cell";

namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kMicrosPerDay = 86400 * kMicrosPerSecond;

void AnswerText(sqlite3_context* context, const std::string& text)
{
    sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The value a text spells, blanks around it ignored, as Spark reads it.
std::optional<TimePoint> TimeOfText(sqlite3_value* value)
{
    std::string_view text(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                          static_cast<std::size_t>(sqlite3_value_bytes(value)));
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
    {
        return std::nullopt;
    }
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    return ParseTimePoint(text);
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
    const std::optional<TimePoint> point = type == SQLITE_NULL ? std::nullopt : TimeOfText(arguments[0]);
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
        AnswerText(context, TimestampText(static_cast<std::int64_t>(std::llround(seconds * kMicrosPerSecond))));
        return;
    }
    const std::optional<TimePoint> point = type == SQLITE_NULL ? std::nullopt : TimeOfText(arguments[0]);
    if (!point)
    {
        sqlite3_result_null(context);
        return;
    }
    AnswerText(context, TimestampText(point->micros));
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

void RegisterSparkCasts(sqlite3* db)
{
    sqlite3_create_function(db, kCastToDate, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, CastToDate, nullptr,
                            nullptr);
    sqlite3_create_function(db, kCastToTimestamp, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, CastToTimestamp,
                            nullptr, nullptr);
    sqlite3_create_function(db, kDoubleCell, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, DoubleCell, nullptr,
                            nullptr);
}

} // namespace FerrowTestServer
