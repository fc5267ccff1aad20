// Spark keeps arithmetic over DECIMAL values exact and typed DECIMAL, where
// SQLite would compute in doubles. SQLite cannot overload its operators, and
// a function cannot tell DECIMAL text from STRING text, so the types come
// from the statement: before SQLite runs it, its arithmetic is parsed,
// the operands typed (columns by the declared types SQLite reports for them
// over the same FROM clause; literals, casts and the calls below by their
// own form), and each operation with a DECIMAL operand and no DOUBLE one is
// written as a call of the exact functions (DecimalValues.h) that names the
// result's type. CAST to DECIMAL, and FLOOR and CEIL with a number of
// places of a DECIMAL, an integer or a DOUBLE, and ROUND and BROUND of a
// DECIMAL, are written as such calls too. A select-list item so rewritten keeps the name it had.
//
// The same typing serves comparisons as Spark makes them: text beside a
// number or a DATE is cast to its type, a DECIMAL beside a DOUBLE (and a
// DOUBLE or DECIMAL before IN (SELECT ...)) compares as a DOUBLE, and a
// column of an outer query is typed through that query's FROM clause. A
// scalar subquery's rows go through an aggregate that fails the statement
// for more than one, where SQLite would answer the first.
#pragma once

#include <string>

struct sqlite3;

namespace FerrowTestServer {

// The statement text (SQLite's dialect, as the shim writes it) with its
// decimal arithmetic made exact; other texts come back unchanged. The
// connection's schema types the columns.
std::string WithExactDecimals(sqlite3* db, const std::string& sql);

// The type such a call of the rewrite names, the upper-case name and the
// text of its arguments given; empty for any other call.
std::string DecimalTypeTold(const std::string& upperName, const std::string& arguments);

} // namespace FerrowTestServer
