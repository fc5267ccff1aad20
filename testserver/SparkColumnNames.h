// SQLite names an expression's result column by the expression's text as it
// ran, and the statement shim writes some of Spark's forms as calls of the
// server's own functions (typed literals, casts, interval arithmetic,
// overlay ... placing). A result column is named by the form Spark names it
// with instead, so that no function of the server's own shows.
#pragma once

#include <string>

namespace FerrowTestServer {

std::string SparkColumnName(const std::string& sqliteName);

} // namespace FerrowTestServer
