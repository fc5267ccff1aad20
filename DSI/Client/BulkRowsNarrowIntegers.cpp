/*
 * Adds the bulk builders from TDW_SQL_STINYINT to TDW_SQL_USMALLINT to the caller's table through
 * one range template.
 */
#include "BulkRows.h"

#include "Support/TypedDataWrapper/Conversions/IntegerSqlToCFunctors.h"

namespace Tavro {
namespace DSI {

void RegisterNarrowIntegerBulkRows(SqlToCBulkBuilderTable& io_table)
{
    RegisterSqlToCBulkRows<Support::TDW_SQL_STINYINT, Support::TDW_SQL_USMALLINT>(io_table);
}

} // namespace DSI
} // namespace Tavro
