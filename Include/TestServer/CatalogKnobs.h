// How the test server shapes its catalog answers, as data: the temporary
// views it pretends to hold, the column layout of SHOW TABLES and SHOW
// VIEWS, empty table types in GetTables, and rows DESC adds after a table's
// columns (partition information).
#pragma once

#include <array>
#include <string>
#include <vector>

namespace FerrowTestServer {

// A temporary view: schema "" for a session-local one, the global temporary
// schema ("global_temp") for a global one.
struct TemporaryView
{
    std::string schema;
    std::string name;
    // STRING columns; GetColumns lists those of local views with a null
    // TABLE_SCHEM.
    std::vector<std::string> columns;
};

struct CatalogKnobs
{
    // Listed by GetTables (in their schema, type VIEW) and by every SHOW
    // TABLES and SHOW VIEWS (namespace as their schema, isTemporary true).
    std::vector<TemporaryView> temporaryViews;
    // The columns of SHOW TABLES and SHOW VIEWS results, in order, out of
    // "namespace", "tableName" and "isTemporary" (Spark 3's layout).
    std::vector<std::string> showTablesColumns = {"namespace", "tableName", "isTemporary"};
    // GetTables reports every TABLE_TYPE empty, as some servers do.
    bool emptyTableTypes = false;
    // Rows (col_name, data_type, comment) DESC appends after the columns,
    // e.g. {"# Partition Information", "", ""}, {"# col_name", ...}.
    std::vector<std::array<std::string, 3>> descExtraRows;
};

} // namespace FerrowTestServer
