// The BIT, binary, NUMERIC and DECIMAL rows, checked against their builder
// shapes. NUMERIC and DECIMAL into TDW_C_LONG have no bulk cell: a column
// of that pair converts one value at a time.
#include "BulkRows.h"

#include "DSI/SqlToCBulkShapes.h"
#include "Support/TypedDataWrapper/Conversions/BinaryAndGuidFunctors.h"
#include "Support/TypedDataWrapper/Conversions/ExactNumericSqlToCFunctors.h"
#include "Support/TypedDataWrapper/Conversions/IntegerSqlToCFunctors.h"

namespace Tavro {
namespace DSI {

static_assert(100 == SqlToCBulkShapes::CountShapedCells(SqlToCBulkShapes::EXACT_BINARY_BIT, Support::TDW_SQL_BIT,
                                                        Support::TDW_SQL_DECIMAL),
              "every cell of the BIT, binary, NUMERIC and DECIMAL rows has one builder shape and is of it");

void RegisterExactBitBinaryBulkRows(SqlToCBulkBuilderTable& io_table)
{
    RegisterSqlToCBulkRows<Support::TDW_SQL_BIT, Support::TDW_SQL_DECIMAL>(io_table);
}

} // namespace DSI
} // namespace Tavro
