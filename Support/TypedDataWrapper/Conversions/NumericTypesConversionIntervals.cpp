// Exact values and integers as single-field intervals: results into the
// ODBC interval structure, parameters into SQL interval values.

#include "Support/TypedDataWrapper/Conversions/NumericTypesConversion.h"

#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/TDWIntervalCommon.h"

#include <sql.h>

#include <algorithm>
#include <cstring>

namespace Tavro {
namespace Support {
namespace {

void SetIntervalField(SQL_INTERVAL_STRUCT& io_interval, SQLINTERVAL in_kind, SQLUINTEGER in_value)
{
    switch (in_kind)
    {
    case SQL_IS_YEAR:
        io_interval.intval.year_month.year = in_value;
        break;
    case SQL_IS_MONTH:
        io_interval.intval.year_month.month = in_value;
        break;
    case SQL_IS_DAY:
        io_interval.intval.day_second.day = in_value;
        break;
    case SQL_IS_HOUR:
        io_interval.intval.day_second.hour = in_value;
        break;
    case SQL_IS_MINUTE:
        io_interval.intval.day_second.minute = in_value;
        break;
    default:
        io_interval.intval.day_second.second = in_value;
        break;
    }
}

void PostFieldOverflow(bool in_isPositive, IConversionListener& in_listener)
{
    in_listener.Post(
        ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(NumericTypesConversion::OverflowSide(in_isPositive)));
}

void PostFractionCut(bool in_isPositive, IConversionListener& in_listener)
{
    in_listener.Post(
        ConversionResult::MAKE_FRACTIONAL_TRUNCATION(NumericTypesConversion::TruncationSide(in_isPositive)));
}

// The digits a leading field is measured against: the leading precision,
// at most 100.
int64_t ClampLeadingDigits(uint64_t in_leadingPrecision)
{
    return static_cast<int64_t>(std::min<uint64_t>(in_leadingPrecision, 100));
}

// The integral part of an exact value as an interval's leading field:
// false when it needs more than 32 bits, exceeds the largest leading field
// or has more digits than in_leadingDigits allows.
bool GetLeadingField(const TDWExactNumericType& in_value, int64_t in_leadingDigits, uint32_t& out_field)
{
    bool overflow = false;
    const int integral = in_value.GetInt32(overflow);
    const uint32_t magnitude =
        integral < 0 ? 0u - static_cast<uint32_t>(integral) : static_cast<uint32_t>(integral);
    if (overflow || magnitude > TDW_INTERVAL_MAX_LEADING_FIELD ||
        NumberConverter::GetNumberOfDigits(magnitude) > in_leadingDigits)
    {
        return false;
    }
    out_field = magnitude;
    return true;
}

// The fraction of an exact value in units of 10^-precision seconds; 0 for a
// value without positive scale. Sets out_truncated when digits were cut.
uint32_t GetSecondFraction(const TDWExactNumericType& in_value, int16_t in_fractionalPrecision, bool& out_truncated)
{
    out_truncated = false;
    if (in_value.GetExponent() >= 0)
    {
        return 0;
    }
    const unsigned short digits = static_cast<unsigned short>(
        std::min<int16_t>(std::max<int16_t>(in_fractionalPrecision, 0), TDW_INTERVAL_MAX_FRACTION_PRECISION));
    bool overflow = false;
    return in_value.GetFraction(out_truncated, overflow, digits);
}

} // namespace

void NumericTypesConversion::ConvertCNumToSqlSingleFieldInterval(TDWExactNumericType in_value,
                                                                 TDWSingleFieldInterval* in_target, int64_t& io_length,
                                                                 int16_t in_leadingPrecision,
                                                                 IConversionListener& in_listener)
{
    io_length = sizeof(TDWSingleFieldInterval);
    const bool isPositive = in_value.IsPositive();
    in_target->IsNegative = !isPositive;
    // Fraction digits count against the leading precision too: 123.45
    // needs five.
    uint32_t field = 0;
    if (!GetLeadingField(in_value, in_leadingPrecision, field) || GetDigitCount(in_value) > in_leadingPrecision)
    {
        PostFieldOverflow(isPositive, in_listener);
        return;
    }
    in_target->Value = field;
    if (in_value.HasFraction())
    {
        PostFractionCut(isPositive, in_listener);
    }
}

void NumericTypesConversion::ConvertExactNumToSingleFieldInterval(SQLINTERVAL in_kind,
                                                                  const TDWExactNumericType& in_value,
                                                                  SQL_INTERVAL_STRUCT* in_target, int64_t& io_length,
                                                                  int16_t in_fractionalPrecision,
                                                                  uint64_t in_leadingPrecision,
                                                                  IConversionListener& in_listener)
{
    io_length = sizeof(SQL_INTERVAL_STRUCT);
    SQL_INTERVAL_STRUCT scratch;
    SQL_INTERVAL_STRUCT& target = in_target ? *in_target : scratch;
    std::memset(&target, 0, sizeof(target));
    const bool isPositive = in_value.IsPositive();
    target.interval_sign = isPositive ? SQL_FALSE : SQL_TRUE;

    const int64_t leadingDigits = ClampLeadingDigits(in_leadingPrecision);
    uint32_t field = 0;
    if (!GetLeadingField(in_value, leadingDigits, field))
    {
        PostFieldOverflow(isPositive, in_listener);
        return;
    }
    target.interval_type = in_kind;
    SetIntervalField(target, in_kind, field);
    bool truncated = false;
    if (SQL_IS_SECOND == in_kind)
    {
        target.intval.day_second.fraction = GetSecondFraction(in_value, in_fractionalPrecision, truncated);
    }
    else
    {
        truncated = in_value.HasFraction();
    }
    if (truncated)
    {
        PostFractionCut(isPositive, in_listener);
    }
}

void NumericTypesConversion::ConvertCNumToSqlSecondInterval(const SQL_NUMERIC_STRUCT* in_source, int16_t in_cPrecision,
                                                            int16_t in_cScale, TDWSecondInterval* in_target,
                                                            int64_t& io_length, uint64_t in_leadingPrecision,
                                                            int16_t in_fractionalPrecision,
                                                            IConversionListener& in_listener)
{
    (void)in_cPrecision;
    io_length = sizeof(TDWSecondInterval);
    const TDWExactNumericType value = ReadNumericStruct(*in_source, in_cScale);
    const bool isPositive = value.IsPositive();
    in_target->IsNegative = !isPositive;
    const int64_t leadingDigits = ClampLeadingDigits(in_leadingPrecision);
    uint32_t seconds = 0;
    if (!GetLeadingField(value, leadingDigits, seconds))
    {
        PostFieldOverflow(isPositive, in_listener);
        return;
    }
    in_target->Second = seconds;
    bool truncated = false;
    in_target->Fraction = GetSecondFraction(value, in_fractionalPrecision, truncated);
    if (truncated)
    {
        PostFractionCut(isPositive, in_listener);
    }
}

void NumericTypesConversion::WriteIntegerInterval(SQLINTERVAL in_kind, uint64_t in_magnitude, bool in_isNegative,
                                                  bool in_isBit, void* in_target, int64_t& io_length,
                                                  uint64_t in_leadingPrecision, IConversionListener& in_listener)
{
    io_length = sizeof(SQL_INTERVAL_STRUCT);
    SQL_INTERVAL_STRUCT scratch;
    SQL_INTERVAL_STRUCT& target = in_target ? *static_cast<SQL_INTERVAL_STRUCT*>(in_target) : scratch;
    std::memset(&target, 0, sizeof(target));
    target.interval_type = in_kind;
    target.interval_sign = in_isNegative ? SQL_TRUE : SQL_FALSE;

    if (NumberConverter::GetNumberOfDigits(in_magnitude) > in_leadingPrecision)
    {
        // Only a leading precision of 0 refuses a zero.
        const bool tooSmall = !in_isBit && 0 == in_magnitude;
        in_listener.Post(
            ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(tooSmall ? CONV_OVERFLOW_TOO_SMALL : CONV_OVERFLOW_TOO_LARGE));
        return;
    }
    if (in_magnitude > TDW_INTERVAL_MAX_LEADING_FIELD)
    {
        PostFieldOverflow(!in_isNegative, in_listener);
        return;
    }
    SetIntervalField(target, in_kind, static_cast<SQLUINTEGER>(in_magnitude));
}

} // namespace Support
} // namespace Tavro
