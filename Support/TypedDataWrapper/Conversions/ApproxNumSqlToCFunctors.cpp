#include "Support/TypedDataWrapper/Conversions/ApproxNumSqlToCFunctors.h"

namespace Tavro {
namespace Support {

namespace ApproxNumImpl {

void ConvertExactToCNumeric(const TDWExactNumericType& in_value, SQL_NUMERIC_STRUCT* out_target, int16_t in_precision,
                            int16_t in_scale, IConversionListener& in_listener)
{
    // After an overflow the structure holds nothing usable.
    SQL_NUMERIC_STRUCT scratch;
    bool overflow = false;
    bool truncated = false;
    in_value.ToSqlNumericStruct(out_target ? *out_target : scratch, in_precision, in_scale, overflow, truncated);
    const bool positive = in_value.IsPositive();
    if (overflow)
    {
        in_listener.Post(
            ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(positive ? CONV_OVERFLOW_TOO_LARGE : CONV_OVERFLOW_TOO_SMALL));
    }
    else if (truncated)
    {
        in_listener.Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(positive ? CONV_TRUNCATION_ROUNDED_DOWN
                                                                               : CONV_TRUNCATION_ROUNDED_UP));
    }
}

} // namespace ApproxNumImpl

void RegisterApproxNumSqlToCCells(SqlToCConverterTable& io_table)
{
    RegisterSqlToCCells<SqlToCFamily::APPROXIMATE_NUMERIC, TDW_SQL_REAL, TDW_SQL_DOUBLE>(io_table);
}

} // namespace Support
} // namespace Tavro
