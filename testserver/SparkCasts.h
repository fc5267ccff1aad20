// CAST to DATE and to TIMESTAMP as Spark converts: SQLite has neither type
// and would keep the text as it is, so the statement shim calls these
// functions instead. Text that is no date or timestamp gives NULL, as Spark
// gives it with ANSI mode off; a number is seconds since 1970 to a
// TIMESTAMP and no DATE at all. Wall-clock text is read, and a timestamp's
// instant shown, in the session's zone: CAST to STRING shows an instant so.
// CAST of text to an integer, floating or BOOLEAN type reads the text as
// Spark does (blanks around it trimmed, a fraction cut off to an integer)
// and gives NULL for text that is no such value, where SQLite reads a
// number's prefix or 0.
#pragma once

#include <optional>
#include <string_view>

struct sqlite3;

namespace FerrowTestServer {

class SessionTimeZone;

// The names the shim calls.
extern const char* const kCastToDate;
extern const char* const kCastToTimestamp;
extern const char* const kCastToString;
extern const char* const kCastToTimestampNtz;
// spark_cast_number(x, 'TARGET'), TARGET one of TINYINT, SMALLINT, INT,
// BIGINT, FLOAT, DOUBLE, BOOLEAN: the shim writes it inside SQLite's CAST to
// that type, which then converts a number as before.
extern const char* const kCastToNumber;

// The double CAST reads a text as; nothing for text that is no number.
std::optional<double> SparkDoubleOfText(std::string_view text);

// What a DOUBLE column keeps of a text written into it (see TextAffinity.h):
// the double it spells, the infinities too; NaN, which SQLite cannot hold
// as a number, and text that is no number stay as they are.
extern const char* const kDoubleCell;

void RegisterSparkCasts(sqlite3* db, const SessionTimeZone* zone = nullptr);

} // namespace FerrowTestServer
