// SQLite stores a value in a column by the column's affinity, which it reads
// from the declared type: a type without CHAR, CLOB or TEXT in it keeps text
// that looks like a number as that number, so '007' in a STRING column would
// read back as 7 and a DECIMAL(38,10) value as a double. Before SQLite sees a
// CREATE TABLE, the declared type of every column whose Spark values travel
// as text is marked so that SQLite gives it TEXT affinity; the type parser
// drops the mark again.
//
// A DOUBLE or FLOAT column would have REAL affinity, which stores a double
// with no fraction as an integer and so turns -0.0 into 0. Its type is
// marked for no affinity instead, and the new table gets triggers that give
// a text written into such a column (a quoted number, a row of LOAD DATA)
// the number it spells, as REAL affinity would. A table with CHAR(n) or
// VARCHAR(n) columns gets triggers that write their values as Spark keeps
// them (see CharLengths.h).
//
// A TIMESTAMP column holds instants (see SparkTime.h); its triggers turn a
// wall-clock text written into it into the instant it names in the
// writer's session zone.
#pragma once

#include <string>

namespace FerrowTestServer {

// What the declared types of such columns end with.
extern const char* const kTextAffinityMark;
extern const char* const kValueAffinityMark;

// The statements of the text, their CREATE TABLE column types marked, and
// the triggers of DOUBLE, TIMESTAMP, CHAR and VARCHAR columns after their CREATE TABLE.
std::string KeepTextAffinity(const std::string& sql);

} // namespace FerrowTestServer
