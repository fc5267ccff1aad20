/*
 * Adds the bulk builders of the rows from SINTEGER to UBIGINT to the caller's table, with their
 * cell count checked at compile time.
 */
#include "BulkRows.h"

#include "DSI/SqlToCBulkShapes.h"
#include "Support/TypedDataWrapper/Conversions/IntegerSqlToCFunctors.h"

namespace Tavro {
namespace DSI {

// The count covers both ends of the range registered below, so the two ranges must be changed
// together.
static_assert(123 == SqlToCBulkShapes::CountShapedCells(SqlToCBulkShapes::WIDE_INTEGER, Support::TDW_SQL_SINTEGER,
                                                        Support::TDW_SQL_UBIGINT),
              "every cell of the 32- and 64-bit integer rows has one builder shape and is of it");

void RegisterWideIntegerBulkRows(SqlToCBulkBuilderTable& io_table)
{
    RegisterSqlToCBulkRows<Support::TDW_SQL_SINTEGER, Support::TDW_SQL_UBIGINT>(io_table);
}

} // namespace DSI
} // namespace Tavro
