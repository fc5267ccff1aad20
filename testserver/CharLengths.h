// Spark's CHAR(n) and VARCHAR(n) columns hold at most n characters (code
// points, not bytes): a longer value is refused unless what lies past the
// n-th character is blanks, which are cut. A CHAR(n) value shorter than n is
// padded with blanks to n, so that it reads back padded. SQLite keeps any
// text in any column; the triggers TextAffinity.h adds to a new table call
// this function on what was written.
#pragma once

#include <string>

struct sqlite3;

namespace FerrowTestServer {

// spark_char_write(value, n, padded): the value as a column of n characters
// keeps it (padded to n when padded is true), NULL for NULL; fails with
// kExceedsLength's words for a value that does not fit, unless it is the
// row of a data file that LOAD DATA loads: Spark moves the file as it is and
// only pads a short CHAR value when it reads it.
extern const char* const kCharWrite;

// What a refused value fails with, the column's length after it.
extern const char* const kExceedsLength;

// loading, read at each call, is true while the connection runs the rows of
// LOAD DATA.
void RegisterCharWrites(sqlite3* db, const bool* loading);

} // namespace FerrowTestServer
