#include "Support/TypedDataWrapper/Conversions/CIntervalTypesConversion.h"

#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/NumericTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/PrimitiveTypesConversion.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/tavro_pow10.h"

#include <algorithm>
#include <limits>

namespace Tavro {
namespace Support {

namespace {

void PostFieldOverflow(IConversionListener& in_listener)
{
    in_listener.Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_OVERFLOW_INVALID));
}

// The members of the kind within the ranges its value class allows.
bool IsInRange(IntervalKind in_kind, const IntervalFields& in_fields)
{
    if (in_fields[in_kind.first] > TDW_INTERVAL_MAX_LEADING_FIELD)
    {
        return false;
    }
    for (int index = UnitIndex(in_kind.first) + 1; index <= UnitIndex(in_kind.last); ++index)
    {
        if (in_fields.units[index] >= NonLeadingRange(static_cast<IntervalUnit>(index)))
        {
            return false;
        }
    }
    return !in_kind.HasSeconds() || in_fields.fraction <= TDW_INTERVAL_MAX_LEADING_FIELD;
}

bool HasMoreDigitsThan(uint64_t in_value, uint64_t in_digits)
{
    return NumberConverter::GetNumberOfDigits(in_value) > in_digits;
}

} // namespace

bool CIntervalTypesConversion::BuildIntervalParameterText(IntervalKind in_kind, const SQL_INTERVAL_STRUCT& in_value,
                                                          uint64_t in_leadingPrecision, int16_t in_fractionalPrecision,
                                                          IntervalText& out_text, IConversionListener& in_listener)
{
    const IntervalFields fields = LoadCInterval(in_value, in_kind);
    if (!IsInRange(in_kind, fields))
    {
        PostFieldOverflow(in_listener);
        return false;
    }
    // Precisions come from the application's descriptor unchecked.
    if (in_kind.HasSeconds() &&
        (in_fractionalPrecision < 0 || in_fractionalPrecision > TDW_INTERVAL_MAX_FRACTION_PRECISION))
    {
        in_listener.Post(ConversionResult::MAKE_INVALID_FRACTIONAL_PRECISION());
        return false;
    }
    if (HasMoreDigitsThan(fields[in_kind.first], in_leadingPrecision))
    {
        in_listener.Post(ConversionResult::MAKE_INVALID_LEADING_PRECISION());
        return false;
    }
    const int fractionDigits = in_kind.HasSeconds() ? in_fractionalPrecision : 0;
    FormatIntervalText(in_kind, fields, CappedLeadingPrecision(in_leadingPrecision), fractionDigits, out_text);
    // A fraction the text has no room for is never dropped silently, not
    // even at a fractional precision of 0.
    if (in_kind.HasSeconds() && FractionDigits(fields.fraction) > fractionDigits)
    {
        in_listener.Post(ConversionResult::MAKE_INVALID_FRACTIONAL_PRECISION());
    }
    return true;
}

void CIntervalTypesConversion::ConvertToSqlChar(IntervalKind in_kind, const SQL_INTERVAL_STRUCT& in_value,
                                                uint64_t in_leadingPrecision, int16_t in_fractionalPrecision,
                                                char* in_target, int64_t& io_length, IConversionListener& in_listener)
{
    IntervalText text;
    if (!BuildIntervalParameterText(in_kind, in_value, in_leadingPrecision, in_fractionalPrecision, text, in_listener))
    {
        return;
    }
    if (static_cast<int64_t>(text.length) > io_length)
    {
        in_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION_ERR());
        return;
    }
    std::memcpy(in_target, text.chars, text.length);
    io_length = static_cast<int64_t>(text.length);
}

void CIntervalTypesConversion::ConvertToSqlWChar(IntervalKind in_kind, const SQL_INTERVAL_STRUCT& in_value,
                                                 uint64_t in_leadingPrecision, int16_t in_fractionalPrecision,
                                                 void* in_target, EncodingType in_encoding, int64_t& io_length,
                                                 IConversionListener& in_listener)
{
    IntervalText text;
    if (!BuildIntervalParameterText(in_kind, in_value, in_leadingPrecision, in_fractionalPrecision, text, in_listener))
    {
        return;
    }
    const int64_t bytes = static_cast<int64_t>(text.length) * EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    if (bytes > io_length || !PrimitiveTypesConversion::WidenAscii(text.chars, static_cast<int32_t>(text.length),
                                                                   in_target, bytes, in_encoding, false))
    {
        in_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION_ERR());
        return;
    }
    io_length = bytes;
}

void CIntervalTypesConversion::ToAnsiCharArray(IntervalKind in_kind, const SQL_INTERVAL_STRUCT& in_value,
                                               uint64_t in_leadingPrecision, int16_t in_fractionalPrecision,
                                               uint64_t in_size, AutoArrayPtr<char>& io_buffer, char*& out_first,
                                               IConversionListener& in_listener)
{
    out_first = nullptr;
    IntervalText text;
    if (!BuildIntervalParameterText(in_kind, in_value, in_leadingPrecision, in_fractionalPrecision, text, in_listener))
    {
        return;
    }
    if (io_buffer.GetLength() != in_size)
    {
        io_buffer = AutoArrayPtr<char>(static_cast<size_t>(in_size));
    }
    // The text ends right before the buffer's last position, which holds
    // the terminator.
    char* const end = io_buffer.Get() + in_size - 1;
    out_first = end - text.length;
    std::memcpy(out_first, text.chars, text.length);
    *end = '\0';
}

uint32_t CIntervalTypesConversion::CTSConvertFractionalSeconds(uint32_t in_fraction, int16_t in_fromPrecision,
                                                               int16_t in_toPrecision, IConversionListener& in_listener)
{
    const auto fail = [&in_listener]() -> uint32_t {
        PostFieldOverflow(in_listener);
        return 0;
    };
    if (in_fromPrecision < 0 || in_toPrecision < 0)
    {
        return fail();
    }
    if (0 == in_fromPrecision)
    {
        return 0 == in_fraction ? 0 : fail();
    }
    if (0 == in_toPrecision && 0 != in_fraction)
    {
        return fail();
    }
    if (in_fromPrecision == in_toPrecision)
    {
        return in_fraction;
    }
    if (in_fromPrecision < in_toPrecision)
    {
        const int digits = in_toPrecision - in_fromPrecision;
        if (digits >= 10)
        {
            return fail();
        }
        const uint64_t factor = tavro_pow10(digits);
        if (in_fraction > std::numeric_limits<uint32_t>::max() / factor)
        {
            return fail();
        }
        return static_cast<uint32_t>(in_fraction * factor);
    }
    const uint64_t divisor = tavro_pow10(in_fromPrecision - in_toPrecision);
    if (0 != in_fraction % divisor)
    {
        return fail();
    }
    return static_cast<uint32_t>(in_fraction / divisor);
}

IntervalFields CIntervalTypesConversion::ReexpressParameter(IntervalKind in_from, const IntervalFields& in_value,
                                                            IntervalKind in_to, int16_t in_cFractionalPrecision,
                                                            int16_t in_sqlFractionalPrecision,
                                                            uint64_t in_sqlLeadingPrecision,
                                                            IConversionListener& in_listener)
{
    IntervalFields fields;
    const IntervalReexpression outcome = ReexpressInterval(in_value, in_from, in_to, fields);
    if (outcome.folded && (outcome.leadingTotal > std::numeric_limits<uint32_t>::max() ||
                           HasMoreDigitsThan(outcome.leadingTotal, in_sqlLeadingPrecision)))
    {
        PostFieldOverflow(in_listener);
        fields[in_to.first] = 0;
    }
    // A field copied out of its unit's range would make a value its own
    // class forbids.
    if (outcome.droppedNonZero || outcome.copiedOutOfRange)
    {
        PostFieldOverflow(in_listener);
    }
    if (in_from.HasSeconds() && in_to.HasSeconds())
    {
        fields.fraction = CTSConvertFractionalSeconds(in_value.fraction, in_cFractionalPrecision,
                                                      in_sqlFractionalPrecision, in_listener);
    }
    return fields;
}

void CIntervalTypesConversion::CheckSqlLeadingPrecision(const IntervalFields& in_value, IntervalKind in_kind,
                                                        uint64_t in_sqlLeadingPrecision,
                                                        IConversionListener& in_listener)
{
    if (HasMoreDigitsThan(in_value[in_kind.first], in_sqlLeadingPrecision))
    {
        in_listener.Post(
            ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(NumericTypesConversion::OverflowSide(!in_value.isNegative)));
    }
}

bool CIntervalTypesConversion::ConvertCIntervalSecondToSqlExactNumeric(
    const SQL_INTERVAL_STRUCT& in_value, int16_t in_cFractionalPrecision, TDWExactNumericType& out_target,
    int16_t in_precision, int16_t in_scale, int64_t& io_length, IConversionListener& in_listener)
{
    const SQL_DAY_SECOND_STRUCT& daySecond = in_value.intval.day_second;
    if (FractionDigits(daySecond.fraction) > in_cFractionalPrecision)
    {
        PostFieldOverflow(in_listener);
        return false;
    }
    const uint32_t seconds = daySecond.second;
    const int wholeDigits = 0 == seconds ? 0 : NumberConverter::GetNumberOfDigits(seconds);
    const int allowedDigits = std::max(0, int{in_precision} - int{in_scale});
    // seconds + fraction x 10^-Fc, exactly, then at the SQL scale.
    typedef unsigned long long Magnitude;
    TDWExactNumericType value = TDWExactNumericType(Magnitude{seconds}, 0, 1) +
                                TDWExactNumericType(Magnitude{daySecond.fraction}, in_cFractionalPrecision, 1);
    bool overflow = false;
    const bool truncated = value.SetScale(in_scale, overflow);
    if (wholeDigits > allowedDigits || truncated || overflow)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        return false;
    }
    if (1 == in_value.interval_sign)
    {
        -value;
    }
    out_target = value;
    io_length = sizeof(TDWExactNumericType);
    return true;
}

bool CIntervalTypesConversion::ConvertCIntervalFieldToSqlExactNumeric(uint32_t in_field, bool in_isNegative,
                                                                      TDWExactNumericType& out_target,
                                                                      int32_t in_integralDigits, int64_t& io_length,
                                                                      IConversionListener& in_listener)
{
    if (0 != in_field && NumberConverter::GetNumberOfDigits(in_field) > in_integralDigits)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        return false;
    }
    out_target = in_field;
    if (in_isNegative)
    {
        -out_target;
    }
    io_length = sizeof(TDWExactNumericType);
    return true;
}

} // namespace Support
} // namespace Tavro
