// Functions the driver's generated statements call that SQLite lacks, with
// the server's meaning for the values the tests use.
#pragma once

struct sqlite3;

namespace FerrowTestServer {

class SessionTimeZone;

// The name the statement shim calls x DIV y by: spark_div(x, y).
extern const char* const kIntegralDivide;
// The names it calls x RLIKE p (and REGEXP) and x ILIKE p by:
// spark_rlike(x, p), spark_ilike(x, p).
extern const char* const kRegexMatch;
extern const char* const kCaseBlindLike;
// The collation of CHAR(n) columns: texts compare as if the shorter were
// padded with blanks to the longer's length.
extern const char* const kPaddedCollation;
// The aggregate a scalar subquery's rows go through: its one value, NULL
// for no row, and for more than one Spark's failure of the statement.
extern const char* const kScalarSubqueryValue;

// Registers the string, arithmetic and date functions on the connection;
// the date functions read the session's time zone (UTC when none is given).
void RegisterSparkFunctions(sqlite3* db, const SessionTimeZone* zone = nullptr);

} // namespace FerrowTestServer
