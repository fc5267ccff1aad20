// The 8- and 16-bit integer rows, checked against their builder shapes.
#include "BulkRows.h"

#include "DSI/SqlToCBulkShapes.h"
#include "Support/TypedDataWrapper/Conversions/IntegerSqlToCFunctors.h"

namespace Tavro {
namespace DSI {

static_assert(124 == SqlToCBulkShapes::CountShapedCells(SqlToCBulkShapes::NARROW_INTEGER, Support::TDW_SQL_STINYINT,
                                                        Support::TDW_SQL_USMALLINT),
              "every cell of the 8- and 16-bit integer rows has one builder shape and is of it");

void RegisterNarrowIntegerBulkRows(SqlToCBulkBuilderTable& io_table)
{
    RegisterSqlToCBulkRows<Support::TDW_SQL_STINYINT, Support::TDW_SQL_USMALLINT>(io_table);
}

} // namespace DSI
} // namespace Tavro
