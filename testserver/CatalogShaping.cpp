/*
 * Adds the knobs' temporary views to catalog answers and adjusts their layout. The two Shape
 * functions change a finished table in place and write cells by position, so the order used here
 * must agree with the columns of the table passed in. ShowTablesResult instead takes bare
 * three-cell rows and builds a new table from them. An empty schema marks a view as local
 * throughout.
 */
#include "CatalogShaping.h"

#include <stdexcept>

namespace FerrowTestServer {

void ShapeTablesResult(ResultTable& io_tables, const CatalogKnobs& knobs, const CatalogScope& scope,
                       const TableFilter& filter)
{
    for (const TemporaryView& view : knobs.temporaryViews)
    {
        // Only the schema filter is waived for a local view: with schema "sales" and table "tmp%",
        // a local view tmp_a is still listed, while one named other is not.
        const bool schemaAdmitted = view.schema.empty() || MatchesPattern(filter.schema, view.schema);
        if (scope.Admits(filter.catalog) && schemaAdmitted && MatchesPattern(filter.table, view.name))
        {
            io_tables.rows.push_back({Cell::Text(scope.CatalogColumn()), Cell::Text(view.schema),
                                      Cell::Text(view.name), Cell::Text("VIEW"), Cell::Text("")});
        }
    }
    if (knobs.emptyTableTypes)
    {
        // Runs after the views are appended, so their type cell is blanked along with those of the
        // rows already there.
        for (std::vector<Cell>& row : io_tables.rows)
        {
            row[3] = Cell::Text("");
        }
    }
}

void ShapeColumnsResult(ResultTable& io_columns, const CatalogKnobs& knobs, const CatalogScope& scope,
                        const TableFilter& filter, const Pattern& column)
{
    for (const TemporaryView& view : knobs.temporaryViews)
    {
        if (!view.schema.empty() || !scope.Admits(filter.catalog) || !MatchesPattern(filter.table, view.name))
        {
            continue;
        }
        std::int64_t position = 0;
        for (const std::string& name : view.columns)
        {
            // Counted before the filter, so the position is the column's place in the view: of
            // columns a, b and c, a filter of "c" gives one row with position 3.
            ++position;
            if (!MatchesPattern(column, name))
            {
                continue;
            }
            // Cells not set below, the schema among them, keep their default value. The highest
            // index written is 22, so the table must come with at least 23 columns.
            std::vector<Cell> row(io_columns.columns.size());
            row[0] = Cell::Text(scope.CatalogColumn());
            row[2] = Cell::Text(view.name);
            row[3] = Cell::Text(name);
            row[4] = Cell::Integer(12);
            row[5] = Cell::Text("STRING");
            row[10] = Cell::Integer(1);
            row[11] = Cell::Text("");
            row[16] = Cell::Integer(position);
            row[17] = Cell::Text("YES");
            row[22] = Cell::Text("NO");
            io_columns.rows.push_back(std::move(row));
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
    // Holds, for each output column, the index of its source cell: knobs of tableName, isTemporary
    // pick 1 and 2, turning (s, t, 1) into (t, 1).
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
            // Only the heading changes for views; the knob is spelled "tableName" in both cases,
            // and "viewName" there would throw.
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
