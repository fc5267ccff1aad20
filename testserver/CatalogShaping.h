// The catalog knobs of a test server applied to its answers.
#pragma once

#include "CatalogResults.h"

#include <TestServer/CatalogKnobs.h>

namespace FerrowTestServer {

// GetTables: local temporary views always (empty schema), global ones when
// the schema filter admits their schema; then the types blanked when asked.
void ShapeTablesResult(ResultTable& io_tables, const CatalogKnobs& knobs, const CatalogScope& scope,
                       const TableFilter& filter);

// GetColumns: the columns of local temporary views, their schema null.
void ShapeColumnsResult(ResultTable& io_columns, const CatalogKnobs& knobs, const CatalogScope& scope,
                        const TableFilter& filter, const Pattern& column);

// SHOW TABLES or SHOW VIEWS IN schema from its rows (namespace, name,
// isTemporary), with the knobs' local temporary views and the global ones
// of that schema added, in the knobs' column layout.
ResultTable ShowTablesResult(std::vector<std::vector<Cell>> rows, const CatalogKnobs& knobs, bool views,
                             const std::string& schema);

// Whether the knobs' global temporary views live in that schema.
bool IsTemporaryViewSchema(const CatalogKnobs& knobs, const std::string& schema);

} // namespace FerrowTestServer
