/*
 * Hands the caller's SQL-to-C table to the builder that adds the BIT_AND_INTEGER family's cells.
 */
#include "Support/TypedDataWrapper/Conversions/IntegerSqlToCFunctors.h"

namespace Tavro {
namespace Support {

void RegisterBitAndIntegerSqlToCCells(SqlToCConverterTable& io_table)
{
    RegisterSqlToCCells<SqlToCFamily::BIT_AND_INTEGER>(io_table);
}

} // namespace Support
} // namespace Tavro
