/*
 * Fills the caller's SQL-to-C table with the INTERVAL family's cells for the interval SQL types.
 */
#include "Support/TypedDataWrapper/Conversions/IntervalSqlToCFunctors.h"

namespace Tavro {
namespace Support {

void RegisterIntervalSqlToCCells(SqlToCConverterTable& io_table)
{
    RegisterSqlToCCells<SqlToCFamily::INTERVAL, TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_YEAR_TO_MONTH>(io_table);
}

} // namespace Support
} // namespace Tavro
