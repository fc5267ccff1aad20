// Calls whose answer depends on their arguments' Spark types, which SQLite's
// values do not tell (a DECIMAL literal is a REAL to it, TRUE an INTEGER):
// before the statement runs, the types are read from the statement as its
// result columns are typed (see AggregateTypes.h) and written into the
// calls. typeof(x) is given its answer, CAST of a BOOLEAN to STRING the
// operand's type, and array(...) and map(...) their element types, so
// that each element is written as Spark writes a value of that type, and
// reverse() of an ARRAY its type. A
// call whose types stay unknown answers by its values.
#pragma once

#include <string>

struct sqlite3;

namespace FerrowTestServer {

// The statement text (SQLite's dialect, as the shim and the decimal
// rewrite write it) with such calls typed; SqlError for map(...) with an
// odd number of arguments, which Spark refuses before it runs.
std::string WithTypedCalls(sqlite3* db, const std::string& sql);

} // namespace FerrowTestServer
