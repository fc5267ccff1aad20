// The results of the nine catalog calls, in the JDBC layouts HiveServer2
// answers them with, read from SQLite's own schema: a schema is an attached
// database, its tables and views those of sqlite_schema, their columns,
// keys and SQL functions SQLite's pragmas.
#pragma once

#include "SqlEngine.h"

#include <optional>
#include <string>
#include <vector>

namespace FerrowTestServer {

// Whether the session has catalogs, and the one catalog's name.
struct CatalogScope
{
    bool catalogsOn = false;
    std::string catalogName;
    bool ansiIntervalNames = true; // the profile's Spark names its intervals as ANSI SQL does

    std::string CatalogColumn() const { return catalogsOn ? catalogName : ""; }
    // With catalogs on, a catalog filter other than the server's selects nothing.
    bool Admits(const std::optional<std::string>& catalog) const;
};

// A search pattern of a catalog call: % and _ with \ before a literal one,
// compared without regard to case. Unset matches everything.
using Pattern = std::optional<std::string>;
bool MatchesPattern(const Pattern& pattern, const std::string& value);

struct TableFilter
{
    Pattern catalog;
    Pattern schema;
    Pattern table;
};

ResultTable TypeInfoResult();
ResultTable CatalogsResult(const CatalogScope& scope);
ResultTable SchemasResult(const CatalogScope& scope, const SchemaRegistry& schemas, const TableFilter& filter);
ResultTable TablesResult(const CatalogScope& scope, SessionDatabase& db, const SchemaRegistry& schemas,
                         const TableFilter& filter, const std::optional<std::vector<std::string>>& tableTypes);
ResultTable TableTypesResult();
ResultTable ColumnsResult(const CatalogScope& scope, SessionDatabase& db, const SchemaRegistry& schemas,
                          const TableFilter& filter, const Pattern& column);
ResultTable FunctionsResult(const CatalogScope& scope, SessionDatabase& db, const TableFilter& filter,
                            const Pattern& function);
ResultTable PrimaryKeysResult(const CatalogScope& scope, SessionDatabase& db, const SchemaRegistry& schemas,
                              const TableFilter& table);
ResultTable CrossReferenceResult(const CatalogScope& scope, SessionDatabase& db, const SchemaRegistry& schemas,
                                 const TableFilter& parent, const TableFilter& foreign);

// The tables and views of one schema, by name: (name, "TABLE" or "VIEW").
std::vector<std::pair<std::string, std::string>> TablesOf(SessionDatabase& db, const std::string& schema);
// Those of one schema whose name is the given one, letter case aside.
std::vector<std::pair<std::string, std::string>> TablesNamed(SessionDatabase& db, const std::string& schema,
                                                             const std::string& name);
// The columns of one table: (name, declared type).
std::vector<std::pair<std::string, std::string>> ColumnsOf(SessionDatabase& db, const std::string& schema,
                                                           const std::string& table);

} // namespace FerrowTestServer
