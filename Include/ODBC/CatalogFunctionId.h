// The catalog functions as one statement call sees them. Each identifier
// carries the number of the DSI metadata table that answers it.
#pragma once

#include <cstdint>

namespace Tavro {
namespace ODBC {

enum CatalogFunctionId : int32_t
{
    CATALOG_FUNCTION_TABLES = 0,
    // SQLTables asked only for the list of catalogs, schemas or table types.
    CATALOG_FUNCTION_TABLES_CATALOGS = 1,
    CATALOG_FUNCTION_TABLES_SCHEMAS = 2,
    CATALOG_FUNCTION_TABLES_TABLE_TYPES = 3,
    CATALOG_FUNCTION_TABLE_PRIVILEGES = 4,
    CATALOG_FUNCTION_COLUMNS = 5,
    CATALOG_FUNCTION_COLUMN_PRIVILEGES = 6,
    CATALOG_FUNCTION_FOREIGN_KEYS = 7,
    CATALOG_FUNCTION_PRIMARY_KEYS = 8,
    CATALOG_FUNCTION_SPECIAL_COLUMNS = 9,
    CATALOG_FUNCTION_STATISTICS = 10,
    CATALOG_FUNCTION_PROCEDURES = 11,
    CATALOG_FUNCTION_PROCEDURE_COLUMNS = 12,
    CATALOG_FUNCTION_TYPE_INFO = 13
};

/// The number of catalog functions; identifiers run from 0 to one below it.
constexpr int32_t CATALOG_FUNCTION_COUNT = 14;

} // namespace ODBC
} // namespace Tavro
