#include "Support/TypedDataWrapper/Conversions/NumberCToSqlRegistration.h"

#include "Support/TypedDataWrapper/Conversions/CToSqlBuilders.h"
#include "Support/TypedDataWrapper/Conversions/IntegerCToSqlFunctors.h"

namespace Tavro {
namespace Support {

void RegisterSmallIntegerCToSqlCells(CToSqlConverterTable& io_table)
{
    RegisterCToSqlCells<CToSqlFamily::SMALL_INTEGER, TDW_C_STINYINT, TDW_C_TINYINT>(io_table);
    RegisterCToSqlCells<CToSqlFamily::SMALL_INTEGER, TDW_C_SSHORT, TDW_C_SHORT>(io_table);
}

} // namespace Support
} // namespace Tavro
