#include "Support/TypedDataWrapper/Conversions/DateTimeCToSqlFunctors.h"

#include "Support/TypedDataWrapper/Conversions/CToSqlBuilders.h"

namespace Tavro {
namespace Support {

void RegisterDateTimeCToSqlCells(CToSqlConverterTable& io_table)
{
    RegisterCToSqlCells<CToSqlFamily::DATETIME, TDW_C_TYPE_DATE, TDW_C_TYPE_TIMESTAMP>(io_table);
}

} // namespace Support
} // namespace Tavro
