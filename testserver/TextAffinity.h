// SQLite stores a value in a column by the column's affinity, which it reads
// from the declared type: a type without CHAR, CLOB or TEXT in it keeps text
// that looks like a number as that number, so '007' in a STRING column would
// read back as 7 and a DECIMAL(38,10) value as a double. Before SQLite sees a
// CREATE TABLE, the declared type of every column whose Spark values travel
// as text is marked so that SQLite gives it TEXT affinity; the type parser
// drops the mark again.
#pragma once

#include <string>

namespace FerrowTestServer {

// What the declared types of such columns end with.
extern const char* const kTextAffinityMark;

// The statements of the text, their CREATE TABLE column types marked.
std::string KeepTextAffinity(const std::string& sql);

} // namespace FerrowTestServer
