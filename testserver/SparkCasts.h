// CAST to DATE and to TIMESTAMP as Spark converts: SQLite has neither type
// and would keep the text as it is, so the statement shim calls these
// functions instead. Text that is no date or timestamp gives NULL, as Spark
// gives it with ANSI mode off; a number is seconds since 1970 to a
// TIMESTAMP and no DATE at all. Wall-clock text is read, and a timestamp's
// instant shown, in the session's zone: CAST to STRING shows an instant so.
#pragma once

struct sqlite3;

namespace FerrowTestServer {

class SessionTimeZone;

// The names the shim calls.
extern const char* const kCastToDate;
extern const char* const kCastToTimestamp;
extern const char* const kCastToString;

// What a DOUBLE column keeps of a text written into it (see TextAffinity.h):
// the double it spells, the infinities too; NaN, which SQLite cannot hold
// as a number, and text that is no number stay as they are.
extern const char* const kDoubleCell;

void RegisterSparkCasts(sqlite3* db, const SessionTimeZone* zone = nullptr);

} // namespace FerrowTestServer
