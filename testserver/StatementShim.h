// What the server's dialect writes that SQLite reads otherwise, rewritten
// before SQLite sees a statement: string literals with backslash escapes,
// typed DATE and TIMESTAMP literals (stored as their text, through calls
// that tell their type), current_timestamp() and current_date() (called or
// bare), subscripts a[i], x RLIKE p and x ILIKE p, overlay(...
// placing ...), INSERT INTO TABLE, CAST to the text-stored types, CAST of
// text to a number, x DIV y, LEFT and RIGHT called as functions,
// EXTRACT(field FROM x), typed INTERVAL literals, a date or timestamp plus
// or minus an interval, "/" (which divides as a double), and the schema
// name default as a qualifier (a keyword to SQLite). One pass over
// the text; a rewritten addition looks back only at its own operand.
#pragma once

#include <string>

namespace FerrowTestServer {

// How "/" divides: as a double, as Spark does, or as SQLite does (an
// integer by an integer gives an integer), for SQLite's own test corpus.
enum class Division
{
    Spark,
    Sqlite
};

// A statement Spark refuses before it runs (an argument to
// current_timestamp()) throws SqlError, in Spark's words.
std::string ToSqliteStatement(const std::string& sql, Division division = Division::Spark);

// A result column's name as SQLite gives it, the text of the statement,
// with the forms the shim wrote for number literals back as they were
// written.
std::string WithWrittenNumbers(const std::string& name);

// SQLite opens the session's schema both as main and under its own name, so
// a CREATE TABLE ... AS SELECT that writes main while it reads `schema`.t
// would wait on itself. Spark makes an unqualified new table in the current
// schema: the target is named with it, and the statement uses one
// attachment. Other texts are returned unchanged.
std::string QualifyCreateTableAsSelect(const std::string& sql, const std::string& schema);

// SQLite keeps a view's text in its schema's database and reads it again
// whenever a connection opens that database, under whatever name the
// connection gives it (a session opens its own schema as main), and refuses
// the whole schema when the text names a database: a view (`schema`.v,
// or v in the current schema) reads its own schema's tables unqualified,
// which SQLite resolves there. Other texts are returned unchanged.
std::string KeepViewWithinItsSchema(const std::string& sql, const std::string& currentSchema);

// A server that serves catalogs takes names qualified with its own catalog,
// `catalog`.`schema`.`table`, as Spark does; SQLite knows schemas only, so
// the catalog part (in backquotes, any letter case) goes. Literals are kept.
std::string WithoutOwnCatalog(const std::string& sql, const std::string& catalog);

} // namespace FerrowTestServer
