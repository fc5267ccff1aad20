// Functions the driver's generated statements call that SQLite lacks, with
// the server's meaning for the values the tests use.
#pragma once

struct sqlite3;

namespace FerrowTestServer {

class SessionTimeZone;

// The name the statement shim calls x DIV y by: spark_div(x, y).
extern const char* const kIntegralDivide;

// Registers the string, arithmetic and date functions on the connection;
// the date functions read the session's time zone (UTC when none is given).
void RegisterSparkFunctions(sqlite3* db, const SessionTimeZone* zone = nullptr);

} // namespace FerrowTestServer
