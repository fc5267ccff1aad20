/*
 * Converts between TDWExactNumericType and the integer and floating types, between exact numerics
 * of different scale and precision, and from exact numerics to narrow and wide text. Values bound
 * for a scaled target are first brought to its scale by Rescale and then, where the precision is
 * checked, measured by digit count. That order matters because rescaling changes the number of
 * digits. The text converters reserve room for the longest form, let the formatting routine fill
 * it, and then set the length to what was written. Losses and range errors come back as a
 * ConversionResult, and an empty AutoPtr means there is nothing to report.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlExactConverters.h"

#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/Conversions/NumericTypesConversion.h"
#include "Support/TypedDataWrapper/SingleRowConversionListener.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

#include <cmath>

namespace Tavro {
namespace Support {
namespace {

// Lets the result say on which side the value left the range, judged by sign alone: a positive
// value is too large, a negative one too small.
AutoPtr<ConversionResult> OutOfRangeBySign(const TDWExactNumericType& in_value)
{
    return ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(NumericTypesConversion::OverflowSide(in_value.IsPositive()));
}

// Brings io_value to in_scale, digits dropped toward zero: true with a
// fractional truncation in io_result when a non-zero digit went, false with
// an out-of-range result when the value cannot take the scale.
bool Rescale(TDWExactNumericType& io_value, int16_t in_scale, AutoPtr<ConversionResult>& io_result)
{
    // With equal scales nothing can be lost, so io_result stays as the caller passed it.
    if (io_value.GetScale() == in_scale)
    {
        return true;
    }
    bool overflow = false;
    const bool truncated = io_value.SetScale(in_scale, overflow);
    // Overflow is tested before truncation, because a value that could not take the scale has no
    // usable truncation to report.
    if (overflow)
    {
        io_result = OutOfRangeBySign(io_value);
        return false;
    }
    // Dropping digits toward zero lowers a positive value and raises a negative one: at scale 1,
    // 1.29 becomes 1.2 and -1.29 becomes -1.2. The reported side therefore depends on the sign.
    if (truncated)
    {
        io_result = ConversionResult::FRACTIONAL_TRUNCATION_CONV_RESULT(
            NumericTypesConversion::TruncationSide(io_value.IsPositive()));
    }
    return true;
}

// The value part of a float or double into an exact decimal.
template <class F>
AutoPtr<ConversionResult> ApproxNumToNumeric(F in_value, SqlData& io_target)
{
    // Infinities and NaN have no exact form: beyond every precision, on the
    // side of their sign bit.
    if (!std::isfinite(in_value))
    {
        return ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(std::signbit(in_value) ? CONV_OVERFLOW_TOO_SMALL
                                                                                         : CONV_OVERFLOW_TOO_LARGE);
    }
    const SqlTypeMetadata& targetType = *io_target.GetMetadata();
    TDWExactNumericType& value = SqlToSql::ValueIn<TDWExactNumericType>(io_target);
    // Only finite values get here. The assignment makes the exact form, which can have more
    // fraction digits than the target's scale allows.
    value = in_value;
    AutoPtr<ConversionResult> result;
    if (!Rescale(value, targetType.GetScale(), result))
    {
        return result;
    }
    // With precision 5 and scale 2, 1234.5 becomes 1234.50, whose six digits are too many. The
    // out-of-range result then replaces any truncation Rescale had noted.
    if (NumericTypesConversion::GetDigitCount(value) > targetType.GetPrecision())
    {
        return OutOfRangeBySign(value);
    }
    return result;
}

// The room the plain text of a value can need, in characters: every digit,
// a sign, a zero before the point and the point.
int64_t TextRoom(const TDWExactNumericType& in_value)
{
    // For -12.5 this is 3 digits plus 3, so 6 characters, of which the text uses 5.
    return NumericTypesConversion::GetDigitCount(in_value) + 3;
}

} // namespace

// Turns a native number into an exact numeric. Integers need only the assignment, while float and
// double go through ApproxNumToNumeric, since they can carry a fraction, be infinite or be NaN.
template <class S>
AutoPtr<ConversionResult> NumToQENExactNumCvt<S>::Convert(SqlData& in_source, SqlData& in_target)
{
    if (SqlToSql::PassNull(in_source, in_target))
    {
        return AutoPtr<ConversionResult>();
    }
    const S value = SqlToSql::ReadNumber<S>(in_source);
    if constexpr (std::is_integral<S>::value)
    {
        SqlToSql::ValueIn<TDWExactNumericType>(in_target) = value;
        return AutoPtr<ConversionResult>();
    }
    else
    {
        return ApproxNumToNumeric(value, in_target);
    }
}

// Turns an exact numeric into a native number, written directly into the target's buffer, which
// must have room for a T.
template <class T>
AutoPtr<ConversionResult> QENExactNumToNumCvt<T>::Convert(SqlData& in_source, SqlData& in_target)
{
    if (SqlToSql::PassNull(in_source, in_target))
    {
        return AutoPtr<ConversionResult>();
    }
    SingleRowConversionListener listener;
    // The routine requires a length to write to; the converted length set below is the fixed size
    // of T instead.
    int64_t length = 0;
    NumericTypesConversion::ConvertToIntOrApproxNum<T>(SqlToSql::ValueIn<TDWExactNumericType>(in_source),
                                                       in_target.GetBuffer(), length, listener);
    in_target.SetConvertedLength(sizeof(T));
    return listener.TakeResult();
}

AutoPtr<ConversionResult> QENExactNumToQENExactNumCvt::Convert(SqlData& in_source, SqlData& in_target)
{
    if (SqlToSql::PassNull(in_source, in_target))
    {
        return AutoPtr<ConversionResult>();
    }
    in_target.SetConvertedLength(sizeof(TDWExactNumericType));
    return ConvertNumeric(SqlToSql::ValueIn<TDWExactNumericType>(in_source), 0,
                          SqlToSql::ValueIn<TDWExactNumericType>(in_target), *in_target.GetMetadata());
}

AutoPtr<ConversionResult> QENExactNumToQENExactNumCvt::ConvertNumeric(const TDWExactNumericType& in_source, int16_t,
                                                                      TDWExactNumericType& out_target,
                                                                      const SqlTypeMetadata& in_targetType)
{
    // All work is done on the copy, so in_source keeps its value and its sign can still be read
    // for the range error.
    out_target = in_source;
    AutoPtr<ConversionResult> result;
    if (!Rescale(out_target, in_targetType.GetScale(), result))
    {
        return result;
    }
    if (SQL_DECIMAL == in_targetType.GetSqlType())
    {
        return result;
    }
    // Counted after rescaling: 99.999 has five digits, but at scale 2 it becomes 99.99 and fits
    // precision 4, with only the fractional truncation reported.
    if (NumericTypesConversion::GetDigitCount(out_target) > in_targetType.GetPrecision())
    {
        return OutOfRangeBySign(in_source);
    }
    return result;
}

AutoPtr<ConversionResult> QENExactNumToCharCvt::Convert(SqlData& in_source, SqlData& in_target)
{
    if (SqlToSql::PassNull(in_source, in_target))
    {
        return AutoPtr<ConversionResult>();
    }
    const TDWExactNumericType& value = SqlToSql::ValueIn<TDWExactNumericType>(in_source);
    // The room has to be set before the buffer is fetched and filled, because length tells the
    // routine how much it may write.
    in_target.SetLength(static_cast<uint32_t>(TextRoom(value)));
    int64_t length = in_target.GetLength();
    SingleRowConversionListener listener;
    // On input length is the room, on output the size of the text. It is used only if the routine
    // reports success; otherwise the target ends up with length 0.
    const bool written = NumericTypesConversion::ConvertExactNumericToChar(
        &value, 0, static_cast<char*>(in_target.GetBuffer()), length, listener, false);
    in_target.SetLength(written ? static_cast<uint32_t>(length) : 0);
    return listener.TakeResult();
}

AutoPtr<ConversionResult> QENExactNumToWCharCvt::Convert(SqlData& in_source, SqlData& in_target)
{
    if (SqlToSql::PassNull(in_source, in_target))
    {
        return AutoPtr<ConversionResult>();
    }
    const TDWExactNumericType& value = SqlToSql::ValueIn<TDWExactNumericType>(in_source);
    const EncodingType encoding = in_target.GetMetadata()->GetEncoding();
    // Lengths are in bytes, so the character count is multiplied by the size of a code unit: 6
    // characters in a two-byte encoding need 12 bytes.
    in_target.SetLength(static_cast<uint32_t>(TextRoom(value) * EncodingInfo::GetNumBytesInCodeUnit(encoding)));
    // The routine leaves the length word alone when it writes nothing.
    int64_t length = 0;
    int64_t room = in_target.GetLength();
    SingleRowConversionListener listener;
    NumericTypesConversion::ConvertExactNumericToWChar(&value, 0, static_cast<char*>(in_target.GetBuffer()), room,
                                                       encoding, listener, false);
    AutoPtr<ConversionResult> result = listener.TakeResult();
    // Only an out-of-range result means that no text was written, and the length then stays 0.
    // After any other result, such as a truncation, room holds the bytes written and is taken
    // over.
    if (result.IsNull() || CONV_NUMERIC_OUT_OF_RANGE != result->GetConversionState())
    {
        length = room;
    }
    in_target.SetLength(static_cast<uint32_t>(length));
    return result;
}

// Instantiates both directions for one native type, so that a type cannot be added for one and
// forgotten for the other. The bodies above are visible only in this translation unit.
#define FERROW_EXACT_PAIR(T)                                                                                       \
    template class NumToQENExactNumCvt<T>;                                                                         \
    template class QENExactNumToNumCvt<T>;
FERROW_EXACT_PAIR(int8_t)
FERROW_EXACT_PAIR(uint8_t)
FERROW_EXACT_PAIR(int16_t)
FERROW_EXACT_PAIR(uint16_t)
FERROW_EXACT_PAIR(int32_t)
FERROW_EXACT_PAIR(uint32_t)
FERROW_EXACT_PAIR(int64_t)
FERROW_EXACT_PAIR(uint64_t)
FERROW_EXACT_PAIR(float)
FERROW_EXACT_PAIR(double)
#undef FERROW_EXACT_PAIR

} // namespace Support
} // namespace Tavro
