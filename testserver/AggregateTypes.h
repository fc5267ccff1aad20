// SQLite declares no type for an expression, so a result column such as
// MAX(d) would be typed by its values alone, and the text of a DATE or a
// DECIMAL reads as a STRING. For MIN, MAX, SUM and AVG of one column of a
// plain SELECT the column's declared type gives the result's, as Spark
// types it; COUNT and x DIV y are BIGINTs, a CAST has its target's type,
// and a typed interval literal its interval type. Typed DATE and TIMESTAMP
// literals, number and text literals, TRUE and FALSE, a date or timestamp plus an
// interval, and CASE, COALESCE, IFNULL, NVL, GREATEST, LEAST, MIN, MAX and
// ABS over such expressions and typed columns get Spark's type too: the
// type Spark's coercion widens their values to (a NULL takes the type
// beside it). A column of a parenthesised query in FROM has the type of the
// query's expression, and a SELECT * of one such query the query's columns.
#pragma once

#include "SqlEngine.h"

#include <string>
#include <vector>

namespace FerrowTestServer {

// Declares the types of such columns of the statement's result that have
// none yet.
void TypeAggregateColumns(sqlite3* db, sqlite3_stmt* statement, ResultTable& result);

// The FROM clause of a plain SELECT (up to its WHERE, GROUP BY, ...);
// empty for any other statement.
std::string PlainSelectFrom(const std::string& sql);
// Spark's type of an expression of the shim's text over the tables of the
// FROM clause, as a result column of it is typed; empty where only its
// values can tell.
std::string SparkExpressionType(sqlite3* db, const std::string& expression, const std::string& from);
// The type the expressions' values widen to together, a value beside text
// to STRING, a NULL to the type beside it; empty where one is unknown or
// Spark finds none.
std::string SparkWidenedType(sqlite3* db, const std::vector<std::string>& expressions, const std::string& from);

} // namespace FerrowTestServer
