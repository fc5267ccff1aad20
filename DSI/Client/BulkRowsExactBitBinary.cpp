#include "BulkRows.h"

#include "Support/TypedDataWrapper/Conversions/BinaryAndGuidFunctors.h"
#include "Support/TypedDataWrapper/Conversions/ExactNumericSqlToCFunctors.h"
#include "Support/TypedDataWrapper/Conversions/IntegerSqlToCFunctors.h"

namespace Tavro {
namespace DSI {

void RegisterExactBitBinaryBulkRows(SqlToCBulkBuilderTable& io_table)
{
    RegisterSqlToCBulkRows<Support::TDW_SQL_BIT, Support::TDW_SQL_DECIMAL>(io_table);
}

} // namespace DSI
} // namespace Tavro
