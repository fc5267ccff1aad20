#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

// Whether a column holds nulls: the values of ODBC's SQL_NO_NULLS,
// SQL_NULLABLE and SQL_NULLABLE_UNKNOWN.
enum DSINullable : int32_t
{
    DSI_NO_NULLS = 0,
    DSI_NULLABLE = 1,
    DSI_NULLABLE_UNKNOWN = 2
};

// Which predicates a column takes: the values of ODBC's SQL_PRED_NONE,
// SQL_PRED_CHAR, SQL_PRED_BASIC and SQL_PRED_SEARCHABLE.
enum DSISearchable : int32_t
{
    DSI_PRED_NONE = 0,
    DSI_PRED_CHAR = 1,
    DSI_PRED_BASIC = 2,
    DSI_PRED_SEARCHABLE = 3
};

// Whether a column can be written: the values of ODBC's SQL_ATTR_READONLY,
// SQL_ATTR_WRITE and SQL_ATTR_READWRITE_UNKNOWN.
enum DSIColumnUpdatable : int32_t
{
    DSI_READ_ONLY = 0,
    DSI_WRITE = 1,
    DSI_READWRITE_UNKNOWN = 2
};

// How strongly a column's collation takes part in collation coercion (0 to 3);
// the SQL engine names the values.
enum DSICollatingCoercibility : int32_t;

} // namespace DSI
} // namespace Tavro
