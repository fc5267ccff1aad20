/*
 * Registers the converters from TDW_SQL_REAL and TDW_SQL_DOUBLE to C types in the caller's table.
 */
#include "Support/TypedDataWrapper/Conversions/ApproxNumSqlToCFunctors.h"

namespace Tavro {
namespace Support {

void RegisterApproxNumSqlToCCells(SqlToCConverterTable& io_table)
{
    RegisterSqlToCCells<SqlToCFamily::APPROXIMATE_NUMERIC, TDW_SQL_REAL, TDW_SQL_DOUBLE>(io_table);
}

} // namespace Support
} // namespace Tavro
