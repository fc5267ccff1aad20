/*
 * Adds the bulk builders of the interval rows and the GUID row to the caller's table, as one range
 * ending at GUID.
 */
#include "BulkRows.h"

#include "Support/TypedDataWrapper/Conversions/BinaryAndGuidFunctors.h"
#include "Support/TypedDataWrapper/Conversions/IntervalSqlToCFunctors.h"

namespace Tavro {
namespace DSI {

void RegisterIntervalGuidBulkRows(SqlToCBulkBuilderTable& io_table)
{
    RegisterSqlToCBulkRows<Support::TDW_SQL_INTERVAL_DAY, Support::TDW_SQL_GUID>(io_table);
}

} // namespace DSI
} // namespace Tavro
