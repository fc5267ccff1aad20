#include "CatalogShaping.h"

#include <stdexcept>

namespace FerrowTestServer {

void ShapeTablesResult(ResultTable& io_tables, const CatalogKnobs& knobs, const CatalogScope& scope,
                       const TableFilter& filter)
{
    for (const TemporaryView& view : knobs.temporaryViews)
    {
        const bool schemaAdmitted = view.schema.empty() || MatchesPattern(filter.schema, view.schema);
        if (scope.Admits(filter.catalog) && schemaAdmitted && MatchesPattern(filter.table, view.name))
        {
            io_tables.rows.push_back({Cell::Text(scope.CatalogColumn()), Cell::Text(view.schema),
                                      Cell::Text(view.name), Cell::Text("VIEW"), Cell::Text("")});
        }
    }
    if (knobs.emptyTableTypes)
    {
        for (std::vector<Cell>& row : io_tables.rows)
        {
            row[3] = Cell::Text("");
        }
    }
}

bool IsTemporaryViewSchema(const CatalogKnobs& knobs, const std::string& schema)
{
    for (const TemporaryView& view : knobs.temporaryViews)
    {
        if (!view.schema.empty() && MatchesPattern(view.schema, schema))
        {
            return true;
        }
    }
    return false;
}

ResultTable ShowTablesResult(std::vector<std::vector<Cell>> rows, const CatalogKnobs& knobs, bool views,
                             const std::string& schema)
{
    for (const TemporaryView& view : knobs.temporaryViews)
    {
        if (view.schema.empty() || MatchesPattern(view.schema, schema))
        {
            rows.push_back({Cell::Text(view.schema), Cell::Text(view.name), Cell::Integer(1)});
        }
    }
    ResultTable table;
    std::vector<std::size_t> picked;
    for (const std::string& name : knobs.showTablesColumns)
    {
        if (name == "namespace")
        {
            picked.push_back(0);
            table.columns.push_back({"namespace", "STRING"});
        }
        else if (name == "tableName")
        {
            picked.push_back(1);
            table.columns.push_back({views ? "viewName" : "tableName", "STRING"});
        }
        else if (name == "isTemporary")
        {
            picked.push_back(2);
            table.columns.push_back({"isTemporary", "BOOLEAN"});
        }
        else
        {
            throw std::invalid_argument("unknown SHOW TABLES column '" + name + "'");
        }
    }
    for (const std::vector<Cell>& row : rows)
    {
        std::vector<Cell> shaped;
        for (const std::size_t column : picked)
        {
            shaped.push_back(row[column]);
        }
        table.rows.push_back(std::move(shaped));
    }
    return table;
}

} // namespace FerrowTestServer
