// Functions the driver's generated statements call that SQLite lacks, with
// the server's meaning for the values the tests use.
#pragma once

struct sqlite3;

namespace FerrowTestServer {

// Registers the string, arithmetic and date functions on the connection.
void RegisterSparkFunctions(sqlite3* db);

} // namespace FerrowTestServer
