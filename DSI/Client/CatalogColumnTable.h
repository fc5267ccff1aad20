// The catalog output columns and the column lists of the catalog functions,
// as one table of data: what each tag's column is called and typed, and
// which tags, in which order, each catalog function returns.
#pragma once

#include "DSI/DSIMetadataTableID.h"
#include "DSI/DSIOutputMetadataColumn.h"
#include "DSI/DSIOutputMetadataColumnTag.h"

#include <cstddef>
#include <cstdint>

namespace Tavro {
namespace DSI {
namespace CatalogColumnTable {

enum Nullability
{
    NULLS_YES,
    NULLS_NO,
    // Nullable in the tables list, not nullable elsewhere.
    NULLS_IN_TABLES_ONLY
};

enum ColumnKind
{
    // SQL_WVARCHAR or SQL_WCHAR of the helper's size.
    KIND_VARIABLE_STRING,
    KIND_FIXED_STRING,
    // The type's own defaults.
    KIND_PLAIN,
    // The type's defaults, with the helper's size as character-or-binary
    // length.
    KIND_PLAIN_WITH_SIZE
};

// Sizes the base helper takes from the connection's maximum name lengths;
// every other size is a fixed number of 0 or more.
enum SizeSource : int32_t
{
    SIZE_FROM_MAX_CATALOG_NAME = -1,
    SIZE_FROM_MAX_SCHEMA_NAME = -2,
    SIZE_FROM_MAX_TABLE_NAME = -3,
    SIZE_FROM_MAX_PROCEDURE_NAME = -4,
    SIZE_FROM_MAX_COLUMN_NAME = -5,
    SIZE_FROM_MAX_USER_NAME = -6,
    SIZE_FROM_MAX_IDENTIFIER = -7
};

struct CatalogColumnInfo
{
    DSIOutputMetadataColumnTag m_tag;
    const char* m_odbc3Name;
    // Null where the ODBC 3 name serves.
    const char* m_odbc2Name;
    const char* m_oledbName;
    int16_t m_sqlType;
    bool m_isUnsigned;
    Nullability m_nullability;
    ColumnKind m_kind;
    int32_t m_size;
};

// The column of a tag, or null for a tag that names no column.
const CatalogColumnInfo* FindColumn(int32_t in_tag);

// The three names of a tag's column in the list of a catalog function:
// most columns are named alike in every list, a few after the function.
struct ColumnNames
{
    const char* m_odbc3Name;
    const char* m_odbc2Name;
    const char* m_oledbName;
};
ColumnNames NamesInList(const CatalogColumnInfo& in_column, DSIMetadataTableID in_tableId, bool in_isOLEDB);

struct ListColumn
{
    DSIOutputMetadataColumnTag m_tag;
    DSIDerivedMetadataColumnID m_derivedID;
};

// How a list's builder passes the caller's flags to the column factory.
enum FlagRule
{
    // ODBC form with the caller's flags; an OLE DB form of its own, always
    // with ODBC 3 names.
    OLEDB_FORM_IN_ODBC3,
    // One form for all clients; both flags passed through.
    FLAGS_PASSED_THROUGH,
    // One form, never OLE DB, always ODBC 3 names.
    FLAGS_FIXED_JDBC
};

struct CatalogList
{
    DSIMetadataTableID m_tableId;
    const ListColumn* m_odbcColumns;
    size_t m_odbcCount;
    const ListColumn* m_oledbColumns;
    size_t m_oledbCount;
    FlagRule m_flagRule;
};

// The list of a catalog function; the identifier must be valid.
const CatalogList& GetCatalogList(DSIMetadataTableID in_tableId);

} // namespace CatalogColumnTable
} // namespace DSI
} // namespace Tavro
