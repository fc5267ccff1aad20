/*
 * Adds the bulk builders of the rows from REAL to TIMESTAMP to the caller's table, once a
 * compile-time count of their cells has held.
 */
#include "BulkRows.h"

#include "DSI/SqlToCBulkShapes.h"
#include "Support/TypedDataWrapper/Conversions/ApproxNumSqlToCFunctors.h"
#include "Support/TypedDataWrapper/Conversions/DateTimeSqlToCFunctors.h"

namespace Tavro {
namespace DSI {

// Adding or removing a cell in these rows changes the count and stops compilation until 109 is
// adjusted.
static_assert(109 == SqlToCBulkShapes::CountShapedCells(SqlToCBulkShapes::DATE_TIME_APPROXIMATE, Support::TDW_SQL_REAL,
                                                        Support::TDW_SQL_TYPE_TIMESTAMP),
              "every cell of the approximate and date-time rows has one builder shape and is of it");

void RegisterApproxDateTimeBulkRows(SqlToCBulkBuilderTable& io_table)
{
    RegisterSqlToCBulkRows<Support::TDW_SQL_REAL, Support::TDW_SQL_TYPE_TIMESTAMP>(io_table);
}

} // namespace DSI
} // namespace Tavro
