#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

// The catalog functions. The ODBC layer's catalog-function identifiers 0 to
// 13 carry the same numbers; 14 to 17 have no ODBC function.
enum DSIMetadataTableID : int32_t
{
    DSI_TABLE_METADATA = 0,
    DSI_CATALOG_METADATA = 1,
    DSI_SCHEMA_METADATA = 2,
    DSI_TABLE_TYPE_METADATA = 3,
    DSI_TABLE_PRIVILEGES_METADATA = 4,
    DSI_COLUMNS_METADATA = 5,
    DSI_COLUMN_PRIVILEGES_METADATA = 6,
    DSI_FOREIGN_KEYS_METADATA = 7,
    DSI_PRIMARY_KEYS_METADATA = 8,
    DSI_SPECIAL_COLUMNS_METADATA = 9,
    DSI_STATISTICS_METADATA = 10,
    DSI_PROCEDURES_METADATA = 11,
    DSI_PROCEDURE_COLUMNS_METADATA = 12,
    DSI_TYPE_INFO_METADATA = 13,
    // Catalogs together with their schemas.
    DSI_CATALOG_SCHEMA_METADATA = 14,
    // Lists in the shapes JDBC 4 and 4.1 give them.
    DSI_FUNCTIONS_JDBC4_METADATA = 15,
    DSI_FUNCTION_COLUMNS_JDBC4_METADATA = 16,
    DSI_PSEUDO_COLUMNS_JDBC41_METADATA = 17
};

// The highest identifier in use.
constexpr int32_t DSI_MAX_METADATA_TABLE_ID = 17;

} // namespace DSI
} // namespace Tavro
