/*
 * Converts doubles to single precision and exact numbers to a bit, handing nulls on before any
 * value is read.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlNumericConverters.h"

#include "Support/TypedDataWrapper/Conversions/NumericTypesConversion.h"
#include "Support/TypedDataWrapper/SingleRowConversionListener.h"

#include <cfloat>

namespace Tavro {
namespace Support {

AutoPtr<ConversionResult> DoubleToSingleCvt::Convert(SqlData& in_source, SqlData& in_target)
{
    if (SqlToSql::PassNull(in_source, in_target))
    {
        return AutoPtr<ConversionResult>();
    }
    const double value = SqlToSql::ReadNumber<double>(in_source);
    // Stored before the range tests, so the target holds the rounded float even when an overflow
    // is returned.
    SqlToSql::WriteNumber(in_target, ApproxNumImpl::RoundToFloat(value));
    // The double itself is compared, not the rounded float. Infinity is reported, while NaN fails
    // both comparisons and returns no result.
    if (value > FLT_MAX)
    {
        return ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(CONV_OVERFLOW_TOO_LARGE);
    }
    if (value < -FLT_MAX)
    {
        return ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(CONV_OVERFLOW_TOO_SMALL);
    }
    return AutoPtr<ConversionResult>();
}

AutoPtr<ConversionResult> NumToBitCvt<TDWExactNumericType>::Convert(SqlData& in_source, SqlData& in_target)
{
    if (SqlToSql::PassNull(in_source, in_target))
    {
        return AutoPtr<ConversionResult>();
    }
    in_target.SetConvertedLength(1);
    SingleRowConversionListener listener;
    // The conversion reports through the listener, so TakeResult has to come after it.
    NumericTypesConversion::ConvertNumToBit(SqlToSql::ValueIn<TDWExactNumericType>(in_source),
                                            *static_cast<uint8_t*>(in_target.GetBuffer()), listener);
    return listener.TakeResult();
}

} // namespace Support
} // namespace Tavro
