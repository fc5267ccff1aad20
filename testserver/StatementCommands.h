// The statements a Spark server answers itself, before its SQL engine sees
// them: USE, SET, SHOW, DESCRIBE and CREATE or DROP DATABASE. Everything
// else goes to SQLite.
#pragma once

#include "CatalogResults.h"

#include <TestServer/CatalogKnobs.h>
#include <TestServer/ServerOptions.h>

#include <map>
#include <optional>
#include <string>

namespace FerrowTestServer {

// The key of the session's time zone, which the time functions read.
extern const char* const kSessionTimeZoneKey;

struct SessionContext
{
    SessionDatabase& db;
    SchemaRegistry& schemas;
    std::map<std::string, std::string>& conf; // the session's SET keys
    const ServerProfile& profile;
    CatalogScope scope;
    const CatalogKnobs* knobs = nullptr; // the server's catalog knobs; none when null
    const ServerOptions* options = nullptr; // the server's set rows and HDFS directory; none when null
};

// The result of such a statement, or nothing when the text is SQL for the
// engine. Throws SqlError for a statement it refuses.
std::optional<ResultTable> RunCommand(const std::string& text, SessionContext& context);

// A Hive table definition as SQLite takes it: CREATE TEMPORARY TABLE makes
// an ordinary table (SQLite's temporary tables take no schema), which the
// session then owns (SessionDatabase::KeepAsTemporary), and the
// ROW FORMAT clause, which only says how data files read, goes. Other texts
// are returned unchanged.
std::string WithoutHiveTableClauses(const std::string& text);

// The (schema, table) a CREATE TEMPORARY TABLE makes, the schema the
// current one when the name has none; nothing for another text.
std::optional<std::pair<std::string, std::string>> TemporaryTableMade(const std::string& text,
                                                                      const std::string& currentSchema);

// Whether the text holds a parameter marker outside literals, quoted
// identifiers and comments: Spark takes no markers in statement text.
bool HasParameterMarker(const std::string& text);

} // namespace FerrowTestServer
