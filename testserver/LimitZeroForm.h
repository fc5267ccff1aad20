// The LIMIT 0 form of a query, in which clients learn a query's schema
// without its rows: SELECT * FROM (query) LIMIT_ZERO LIMIT 0, in any letter
// case, a semicolon allowed at the end.
#pragma once

#include <optional>
#include <string>

namespace FerrowTestServer {

// The query inside the form, or nothing when the text has another form.
// One pass over the text from each end: statements of many megabytes are
// read in linear time.
std::optional<std::string> LimitZeroQuery(const std::string& statement);

} // namespace FerrowTestServer
