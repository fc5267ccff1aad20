// What the server's dialect writes that SQLite reads otherwise, rewritten
// before SQLite sees a statement: string literals with backslash escapes,
// typed DATE and TIMESTAMP literals (stored as their text), INSERT INTO
// TABLE, CAST to the text-stored types, and LEFT and RIGHT called as
// functions.
#pragma once

#include <string>

namespace FerrowTestServer {

std::string ToSqliteStatement(const std::string& sql);

} // namespace FerrowTestServer
