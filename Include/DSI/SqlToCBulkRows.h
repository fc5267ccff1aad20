// Which source rows of the bulk builder table are in use. A row is switched
// on once its converters have been checked cell by cell against the
// per-value converters; a column whose row is off makes its rowset convert
// one value at a time. Switching a row on is one change in the list below.
#pragma once

#include "DSI/SqlToCBulkBuilders.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverterCells.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <cstdint>

namespace Tavro {
namespace DSI {

struct SqlToCBulkRowSwitch
{
    Support::TDWType sqlType;
    bool isOn;
};

constexpr SqlToCBulkRowSwitch SQL_TO_C_BULK_ROWS[] = {
    {Support::TDW_SQL_CHAR, true},
    {Support::TDW_SQL_VARCHAR, true},
    {Support::TDW_SQL_LONGVARCHAR, true},
    {Support::TDW_SQL_WCHAR, true},
    {Support::TDW_SQL_WVARCHAR, true},
    {Support::TDW_SQL_WLONGVARCHAR, true},
    {Support::TDW_SQL_BIT, true},
    {Support::TDW_SQL_BINARY, true},
    {Support::TDW_SQL_VARBINARY, true},
    {Support::TDW_SQL_LONGVARBINARY, true},
    {Support::TDW_SQL_NUMERIC, true},
    {Support::TDW_SQL_DECIMAL, true},
    {Support::TDW_SQL_STINYINT, true},
    {Support::TDW_SQL_UTINYINT, true},
    {Support::TDW_SQL_SSMALLINT, true},
    {Support::TDW_SQL_USMALLINT, true},
    {Support::TDW_SQL_SINTEGER, true},
    {Support::TDW_SQL_UINTEGER, true},
    {Support::TDW_SQL_SBIGINT, true},
    {Support::TDW_SQL_UBIGINT, true},
    {Support::TDW_SQL_REAL, true},
    {Support::TDW_SQL_FLOAT, true},
    {Support::TDW_SQL_DOUBLE, true},
    {Support::TDW_SQL_TYPE_DATE, true},
    {Support::TDW_SQL_TYPE_TIME, true},
    {Support::TDW_SQL_TYPE_TIMESTAMP, true},
    {Support::TDW_SQL_INTERVAL_DAY, true},
    {Support::TDW_SQL_INTERVAL_DAY_TO_HOUR, true},
    {Support::TDW_SQL_INTERVAL_DAY_TO_MINUTE, true},
    {Support::TDW_SQL_INTERVAL_DAY_TO_SECOND, true},
    {Support::TDW_SQL_INTERVAL_HOUR, true},
    {Support::TDW_SQL_INTERVAL_HOUR_TO_MINUTE, true},
    {Support::TDW_SQL_INTERVAL_HOUR_TO_SECOND, true},
    {Support::TDW_SQL_INTERVAL_MINUTE, true},
    {Support::TDW_SQL_INTERVAL_MINUTE_TO_SECOND, true},
    {Support::TDW_SQL_INTERVAL_MONTH, true},
    {Support::TDW_SQL_INTERVAL_SECOND, true},
    {Support::TDW_SQL_INTERVAL_YEAR, true},
    {Support::TDW_SQL_INTERVAL_YEAR_TO_MONTH, true},
    {Support::TDW_SQL_GUID, true},
};

/// A set of source rows: bit (SQL type - TDW_SQL_CHAR).
typedef uint64_t SqlToCBulkRowSet;

constexpr SqlToCBulkRowSet BulkRowBit(int32_t in_sqlType)
{
    return SqlToCBulkRowSet{1} << (in_sqlType - Support::SqlToCCells::FIRST_SQL);
}

constexpr SqlToCBulkRowSet SwitchedOnBulkRows()
{
    SqlToCBulkRowSet rows = 0;
    for (const SqlToCBulkRowSwitch& row : SQL_TO_C_BULK_ROWS)
    {
        rows |= row.isOn ? BulkRowBit(row.sqlType) : 0;
    }
    return rows;
}

constexpr SqlToCBulkRowSet BULK_ROWS_ON = SwitchedOnBulkRows();
constexpr SqlToCBulkRowSet EVERY_BULK_ROW =
    BulkRowBit(Support::SqlToCCells::LAST_SQL + 1) - BulkRowBit(Support::SqlToCCells::FIRST_SQL);

/// Fills the builders of the rows in in_rows and empties every other cell.
void InitializeSqlToCBulkBuilderTable(SqlToCBulkBuilderTable& io_table, SqlToCBulkRowSet in_rows);

/// The table of the rows switched on, filled once for the process.
const SqlToCBulkBuilderTable& GetSqlToCBulkBuilderTable();

} // namespace DSI
} // namespace Tavro
