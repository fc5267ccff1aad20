/*
 * Adds the bulk builders of the character rows to the caller's table through one template
 * instantiated over their type range.
 */
#include "BulkRows.h"

#include "Support/TypedDataWrapper/Conversions/TextResultFunctors.h"

namespace Tavro {
namespace DSI {

void RegisterCharacterBulkRows(SqlToCBulkBuilderTable& io_table)
{
    RegisterSqlToCBulkRows<Support::TDW_SQL_CHAR, Support::TDW_SQL_WLONGVARCHAR>(io_table);
}

} // namespace DSI
} // namespace Tavro
