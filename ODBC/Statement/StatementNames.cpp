#include "ODBC/StatementNames.h"

#include <algorithm>
#include <iterator>

namespace Tavro {
namespace ODBC {

namespace {

struct Name
{
    int32_t m_key;
    const char* m_name;
};

bool KeyBefore(const Name& in_entry, int32_t in_key)
{
    return in_entry.m_key < in_key;
}

// Sorted by key.
// clang-format off
const Name STMT_ATTR_NAMES[] = {
    {-2, "SQL_ATTR_CURSOR_SENSITIVITY"}, {-1, "SQL_ATTR_CURSOR_SCROLLABLE"}, {0, "SQL_ATTR_QUERY_TIMEOUT"},
    {1, "SQL_ATTR_MAX_ROWS"}, {2, "SQL_ATTR_NOSCAN"}, {3, "SQL_ATTR_MAX_LENGTH"}, {4, "SQL_ATTR_ASYNC_ENABLE"},
    {5, "SQL_ATTR_ROW_BIND_TYPE"}, {6, "SQL_ATTR_CURSOR_TYPE"}, {7, "SQL_ATTR_CONCURRENCY"},
    {9, "SQL_ROWSET_SIZE"}, {11, "SQL_ATTR_RETRIEVE_DATA"}, {12, "SQL_ATTR_USE_BOOKMARKS"},
    {14, "SQL_ATTR_ROW_NUMBER"}, {15, "SQL_ATTR_ENABLE_AUTO_IPD"}, {17, "SQL_ATTR_PARAM_BIND_OFFSET_PTR"},
    {18, "SQL_ATTR_PARAM_BIND_TYPE"}, {19, "SQL_ATTR_PARAM_OPERATION_PTR"}, {20, "SQL_ATTR_PARAM_STATUS_PTR"},
    {21, "SQL_ATTR_PARAMS_PROCESSED_PTR"}, {22, "SQL_ATTR_PARAMSET_SIZE"}, {23, "SQL_ATTR_ROW_BIND_OFFSET_PTR"},
    {24, "SQL_ATTR_ROW_OPERATION_PTR"}, {25, "SQL_ATTR_ROW_STATUS_PTR"}, {26, "SQL_ATTR_ROWS_FETCHED_PTR"},
    {27, "SQL_ATTR_ROW_ARRAY_SIZE"}, {10010, "SQL_ATTR_APP_ROW_DESC"}, {10011, "SQL_ATTR_APP_PARAM_DESC"},
    {10012, "SQL_ATTR_IMP_ROW_DESC"}, {10013, "SQL_ATTR_IMP_PARAM_DESC"}, {10014, "SQL_ATTR_METADATA_ID"},
};

const Name COL_ATTR_NAMES[] = {
    {2, "SQL_DESC_CONCISE_TYPE"}, {3, "SQL_COLUMN_LENGTH"}, {4, "SQL_COLUMN_PRECISION"}, {5, "SQL_COLUMN_SCALE"},
    {6, "SQL_DESC_DISPLAY_SIZE"}, {8, "SQL_DESC_UNSIGNED"}, {9, "SQL_DESC_FIXED_PREC_SCALE"},
    {10, "SQL_DESC_UPDATABLE"}, {11, "SQL_DESC_AUTO_UNIQUE_VALUE"}, {12, "SQL_DESC_CASE_SENSITIVE"},
    {13, "SQL_DESC_SEARCHABLE"}, {14, "SQL_DESC_TYPE_NAME"}, {15, "SQL_DESC_TABLE_NAME"},
    {16, "SQL_DESC_SCHEMA_NAME"}, {17, "SQL_DESC_CATALOG_NAME"}, {18, "SQL_DESC_LABEL"},
    {20, "SQL_DESC_ARRAY_SIZE"}, {21, "SQL_DESC_ARRAY_STATUS_PTR"}, {22, "SQL_DESC_BASE_COLUMN_NAME"},
    {23, "SQL_DESC_BASE_TABLE_NAME"}, {24, "SQL_DESC_BIND_OFFSET_PTR"}, {25, "SQL_DESC_BIND_TYPE"},
    {26, "SQL_DESC_DATETIME_INTERVAL_PRECISION"}, {27, "SQL_DESC_LITERAL_PREFIX"}, {28, "SQL_DESC_LITERAL_SUFFIX"},
    {29, "SQL_DESC_LOCAL_TYPE_NAME"}, {32, "SQL_DESC_NUM_PREC_RADIX"}, {33, "SQL_DESC_PARAMETER_TYPE"},
    {34, "SQL_DESC_ROWS_PROCESSED_PTR"}, {35, "SQL_DESC_ROWVER"}, {1001, "SQL_DESC_COUNT"}, {1002, "SQL_DESC_TYPE"},
    {1003, "SQL_DESC_LENGTH"}, {1004, "SQL_DESC_OCTET_LENGTH_PTR"}, {1005, "SQL_DESC_PRECISION"},
    {1006, "SQL_DESC_SCALE"}, {1007, "SQL_DESC_DATETIME_INTERVAL_CODE"}, {1008, "SQL_DESC_NULLABLE"},
    {1009, "SQL_DESC_INDICATOR_PTR"}, {1010, "SQL_DESC_DATA_PTR"}, {1011, "SQL_DESC_NAME"},
    {1012, "SQL_DESC_UNNAMED"}, {1013, "SQL_DESC_OCTET_LENGTH"}, {1099, "SQL_DESC_ALLOC_TYPE"},
    {16385, "SQL_DESC_DATA_SOURCE_TYPE"},
};
// clang-format on

template <size_t N>
const char* Find(const Name (&in_names)[N], int32_t in_key, const char* in_unknown)
{
    const Name* found = std::lower_bound(std::begin(in_names), std::end(in_names), in_key, KeyBefore);
    return ((std::end(in_names) != found) && (in_key == found->m_key)) ? found->m_name : in_unknown;
}

} // namespace

namespace StatementNames {

const char* StmtAttrName(int32_t in_attribute)
{
    return Find(STMT_ATTR_NAMES, in_attribute, "Unknown Attribute");
}

const char* ColAttrName(int32_t in_fieldIdentifier)
{
    return Find(COL_ATTR_NAMES, in_fieldIdentifier, "Unknown FieldIdentifier");
}

} // namespace StatementNames

} // namespace ODBC
} // namespace Tavro
