#include "BulkRows.h"

#include "Support/TypedDataWrapper/Conversions/IntegerSqlToCFunctors.h"

namespace Tavro {
namespace DSI {

void RegisterWideIntegerBulkRows(SqlToCBulkBuilderTable& io_table)
{
    RegisterSqlToCBulkRows<Support::TDW_SQL_SINTEGER, Support::TDW_SQL_UBIGINT>(io_table);
}

} // namespace DSI
} // namespace Tavro
