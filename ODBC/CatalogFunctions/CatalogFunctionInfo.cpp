/*
 * Maps a catalog function identifier to its metadata table and its printable name. Both lookups
 * use the identifier directly as the subscript of one constant table, and compile-time checks on
 * the table's size and order keep that valid. The lookups treat a bad identifier differently: the
 * metadata lookup throws, the name lookup only asserts.
 */
#include "ODBC/CatalogFunctionInfo.h"

#include "ODBC/ODBCInternalException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace ODBC {
namespace {

// The id column serves the compile-time order check alone; the lookups never read it.
struct CatalogFunctionEntry
{
    CatalogFunctionId id;
    DSI::DSIMetadataTableID table;
    const char* name;
};

// Indexed by identifier.
constexpr CatalogFunctionEntry CATALOG_FUNCTIONS[] = {
    {CATALOG_FUNCTION_TABLES, DSI::DSI_TABLE_METADATA, "SQLTables"},
    {CATALOG_FUNCTION_TABLES_CATALOGS, DSI::DSI_CATALOG_METADATA, "SQLTables (catalogs)"},
    {CATALOG_FUNCTION_TABLES_SCHEMAS, DSI::DSI_SCHEMA_METADATA, "SQLTables (schemas)"},
    {CATALOG_FUNCTION_TABLES_TABLE_TYPES, DSI::DSI_TABLE_TYPE_METADATA, "SQLTables (table types)"},
    {CATALOG_FUNCTION_TABLE_PRIVILEGES, DSI::DSI_TABLE_PRIVILEGES_METADATA, "SQLTablePrivileges"},
    {CATALOG_FUNCTION_COLUMNS, DSI::DSI_COLUMNS_METADATA, "SQLColumns"},
    {CATALOG_FUNCTION_COLUMN_PRIVILEGES, DSI::DSI_COLUMN_PRIVILEGES_METADATA, "SQLColumnPrivileges"},
    {CATALOG_FUNCTION_FOREIGN_KEYS, DSI::DSI_FOREIGN_KEYS_METADATA, "SQLForeignKeys"},
    {CATALOG_FUNCTION_PRIMARY_KEYS, DSI::DSI_PRIMARY_KEYS_METADATA, "SQLPrimaryKeys"},
    {CATALOG_FUNCTION_SPECIAL_COLUMNS, DSI::DSI_SPECIAL_COLUMNS_METADATA, "SQLSpecialColumns"},
    {CATALOG_FUNCTION_STATISTICS, DSI::DSI_STATISTICS_METADATA, "SQLStatistics"},
    {CATALOG_FUNCTION_PROCEDURES, DSI::DSI_PROCEDURES_METADATA, "SQLProcedures"},
    {CATALOG_FUNCTION_PROCEDURE_COLUMNS, DSI::DSI_PROCEDURE_COLUMNS_METADATA, "SQLProcedureColumns"},
    {CATALOG_FUNCTION_TYPE_INFO, DSI::DSI_TYPE_INFO_METADATA, "SQLGetTypeInfo"},
};

static_assert(CATALOG_FUNCTION_COUNT == sizeof(CATALOG_FUNCTIONS) / sizeof(CATALOG_FUNCTIONS[0]),
              "one entry per catalog function");

// Swapping two rows, or inserting an enumerator without its row in the same place, stops the build
// here instead of returning another function's table.
constexpr bool IndexedByIdentifier()
{
    for (int32_t i = 0; i < CATALOG_FUNCTION_COUNT; ++i)
    {
        if (CATALOG_FUNCTIONS[i].id != i)
        {
            return false;
        }
    }
    return true;
}
static_assert(IndexedByIdentifier(), "looked up by identifier");

bool IsCatalogFunction(CatalogFunctionId in_id)
{
    // CATALOG_FUNCTION_COUNT itself is outside the range: with 14 rows, 13 is accepted and 14 is
    // not.
    return in_id >= 0 && in_id < CATALOG_FUNCTION_COUNT;
}

} // namespace

const CatalogFunctionInfo& CatalogFunctionInfo::GetInstance()
{
    // Built on the first call; the language makes that initialization happen once even with
    // concurrent callers.
    static const CatalogFunctionInfo s_instance;
    return s_instance;
}

DSI::DSIMetadataTableID CatalogFunctionInfo::GetDSIMetadataTableIdForCatalogFunctionId(CatalogFunctionId in_id) const
{
    if (!IsCatalogFunction(in_id))
    {
        TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"MetadataTableIDNotFoundForCatalogFunctionId")));
    }
    return CATALOG_FUNCTIONS[in_id].table;
}

const char* CatalogFunctionInfo::GetString(CatalogFunctionId in_id) const
{
    // Callers must pass a valid identifier, since no exception is raised for a bad one.
    TAVRO_ASSERT(IsCatalogFunction(in_id));
    return CATALOG_FUNCTIONS[in_id].name;
}

} // namespace ODBC
} // namespace Tavro
