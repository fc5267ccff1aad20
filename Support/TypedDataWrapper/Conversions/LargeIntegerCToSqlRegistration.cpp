/*
 * Adds the LARGE_INTEGER family's converter cells to the caller's C-to-SQL table in two calls, one
 * with the big integer C types and one with the long types.
 */
#include "Support/TypedDataWrapper/Conversions/NumberCToSqlRegistration.h"

#include "Support/TypedDataWrapper/Conversions/CToSqlBuilders.h"
#include "Support/TypedDataWrapper/Conversions/IntegerCToSqlFunctors.h"

namespace Tavro {
namespace Support {

void RegisterLargeIntegerCToSqlCells(CToSqlConverterTable& io_table)
{
    RegisterCToSqlCells<CToSqlFamily::LARGE_INTEGER, TDW_C_SBIGINT, TDW_C_UBIGINT>(io_table);
    RegisterCToSqlCells<CToSqlFamily::LARGE_INTEGER, TDW_C_SLONG, TDW_C_LONG>(io_table);
}

} // namespace Support
} // namespace Tavro
