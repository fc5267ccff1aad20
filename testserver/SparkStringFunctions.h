// Spark's string functions that SQLite lacks: rpad, translate, concat_ws,
// regexp_replace, regexp_extract, substring_index, split_part, btrim and
// format_number (with a number of places), with Spark's values
// (characters are code points, regular expressions ICU's, close to Java's)
// and NULL for a NULL argument (concat_ws skips NULL values).
#pragma once

struct sqlite3;

namespace FerrowTestServer {

void RegisterSparkStringFunctions(sqlite3* db);

} // namespace FerrowTestServer
