#include "BulkRows.h"

#include "Support/TypedDataWrapper/Conversions/ApproxNumSqlToCFunctors.h"
#include "Support/TypedDataWrapper/Conversions/DateTimeSqlToCFunctors.h"

namespace Tavro {
namespace DSI {

void RegisterApproxDateTimeBulkRows(SqlToCBulkBuilderTable& io_table)
{
    RegisterSqlToCBulkRows<Support::TDW_SQL_REAL, Support::TDW_SQL_TYPE_TIMESTAMP>(io_table);
}

} // namespace DSI
} // namespace Tavro
