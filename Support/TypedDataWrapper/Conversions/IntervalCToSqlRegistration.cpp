/*
 * Adds interval converter cells to the caller's C-to-SQL table, with the single-field and
 * multi-field families registered by separate functions over the same pair of C interval type
 * arguments.
 */
#include "Support/TypedDataWrapper/Conversions/CToSqlBuilders.h"
#include "Support/TypedDataWrapper/Conversions/IntervalCToSqlFunctors.h"

namespace Tavro {
namespace Support {

void RegisterSingleFieldIntervalCToSqlCells(CToSqlConverterTable& io_table)
{
    RegisterCToSqlCells<CToSqlFamily::SINGLE_FIELD_INTERVAL, TDW_C_INTERVAL_DAY, TDW_C_INTERVAL_YEAR_TO_MONTH>(
        io_table);
}

void RegisterMultiFieldIntervalCToSqlCells(CToSqlConverterTable& io_table)
{
    RegisterCToSqlCells<CToSqlFamily::MULTI_FIELD_INTERVAL, TDW_C_INTERVAL_DAY, TDW_C_INTERVAL_YEAR_TO_MONTH>(
        io_table);
}

} // namespace Support
} // namespace Tavro
