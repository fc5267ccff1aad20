/*
 * Adds the EXACT_AND_APPROXIMATE family's converter cells to the caller's C-to-SQL table in two
 * calls, one for the numeric C type and one for the float and double types.
 */
#include "Support/TypedDataWrapper/Conversions/NumberCToSqlRegistration.h"

#include "Support/TypedDataWrapper/Conversions/ApproxNumCToSqlFunctors.h"
#include "Support/TypedDataWrapper/Conversions/CToSqlBuilders.h"
#include "Support/TypedDataWrapper/Conversions/ExactNumericCToSqlFunctors.h"

namespace Tavro {
namespace Support {

void RegisterExactAndApproximateCToSqlCells(CToSqlConverterTable& io_table)
{
    RegisterCToSqlCells<CToSqlFamily::EXACT_AND_APPROXIMATE, TDW_C_NUMERIC, TDW_C_NUMERIC>(io_table);
    RegisterCToSqlCells<CToSqlFamily::EXACT_AND_APPROXIMATE, TDW_C_FLOAT, TDW_C_DOUBLE>(io_table);
}

} // namespace Support
} // namespace Tavro
