/*
 * Fills the caller's SQL-to-C table with the EXACT_NUMERIC family's cells for the numeric and
 * decimal SQL types.
 */
#include "Support/TypedDataWrapper/Conversions/ExactNumericSqlToCFunctors.h"

namespace Tavro {
namespace Support {

void RegisterExactNumericSqlToCCells(SqlToCConverterTable& io_table)
{
    RegisterSqlToCCells<SqlToCFamily::EXACT_NUMERIC, TDW_SQL_NUMERIC, TDW_SQL_DECIMAL>(io_table);
}

} // namespace Support
} // namespace Tavro
