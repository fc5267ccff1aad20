// SQLite declares no type for an expression, so a result column such as
// MAX(d) would be typed by its values alone, and the text of a DATE or a
// DECIMAL reads as a STRING. For MIN, MAX, SUM and AVG of one column of a
// plain SELECT the column's declared type gives the result's, as Spark
// types it, and COALESCE, IFNULL, GREATEST, LEAST and ABS of columns of one
// declared type have that type; COUNT and x DIV y are BIGINTs, CAST to DATE or
// TIMESTAMP has that type, and a typed interval literal its interval type.
// Typed DATE and TIMESTAMP literals, exact number literals, TRUE and FALSE,
// a date or timestamp plus an interval, and CASE, MIN, MAX and the calls
// that choose one of their values over such expressions get Spark's type
// too; a SELECT * of one parenthesised query has the query's columns.
#pragma once

#include "SqlEngine.h"

namespace FerrowTestServer {

// Declares the types of such columns of the statement's result that have
// none yet.
void TypeAggregateColumns(sqlite3* db, sqlite3_stmt* statement, ResultTable& result);

} // namespace FerrowTestServer
