// Exact decimal values into the ODBC numeric structure, bits, binary
// images and SQL exact values.

#include "Support/TypedDataWrapper/Conversions/NumericTypesConversion.h"

#include "Support/tavro_memcpy.h"

#include <algorithm>

namespace Tavro {
namespace Support {
namespace {

constexpr int MAX_NUMERIC_STRUCT_DIGITS = 38;

} // namespace

int64_t NumericTypesConversion::GetDigitCount(const TDWExactNumericType& in_value)
{
    const int64_t digits = in_value.GetMagnitude().DigitCount();
    const int64_t exponent = in_value.GetExponent();
    return (exponent >= 0) ? digits + exponent : std::max<int64_t>(digits, -exponent);
}

bool NumericTypesConversion::ReadAtSqlScale(const SQL_NUMERIC_STRUCT& in_source, int16_t in_cScale,
                                            int16_t in_sqlScale, TDWExactNumericType& out_value,
                                            IConversionListener& in_listener)
{
    out_value = ReadNumericStruct(in_source, in_cScale);
    if (in_sqlScale == in_cScale)
    {
        return true;
    }
    // A parameter loses no digit: dropping one is an error, not a warning.
    bool overflow = false;
    const bool truncated = out_value.SetScale(in_sqlScale, overflow);
    if (overflow || truncated)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(OverflowSide(out_value.IsPositive())));
        return false;
    }
    return true;
}

TDWExactNumericType NumericTypesConversion::ReadNumericStruct(const SQL_NUMERIC_STRUCT& in_source, int16_t in_scale)
{
    TDWExactNumericType value;
    value.Set(in_source.val, LargeInteger::SQL_NUMERIC_VAL_SIZE, 1 == in_source.sign, in_scale, false);
    return value;
}

void NumericTypesConversion::ConvertToExactNumeric(const TDWExactNumericType& in_value, SQL_NUMERIC_STRUCT* in_target,
                                                   int16_t in_precision, int16_t in_scale,
                                                   IConversionListener& in_listener)
{
    const bool isPositive = in_value.IsPositive();
    const int16_t precision = std::min<int16_t>(std::max<int16_t>(in_precision, 0), 127);
    const int16_t scale = std::min<int16_t>(std::max<int16_t>(in_scale, -128), 127);

    TDWExactNumericType value(in_value);
    bool overflow = false;
    bool truncated = false;
    if (-value.GetExponent() != scale)
    {
        truncated = value.SetScale(scale, overflow);
    }
    // The structure holds at most 38 digits in its 16 value bytes, whatever
    // precision the application names.
    overflow = overflow || GetDigitCount(value) > precision ||
               value.GetMagnitude().DigitCount() > MAX_NUMERIC_STRUCT_DIGITS ||
               value.GetMagnitude().GetWordCount() > LargeInteger::SQL_NUMERIC_VAL_SIZE / 4;
    if (overflow)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(OverflowSide(isPositive)));
        return;
    }
    SQL_NUMERIC_STRUCT scratch;
    SQL_NUMERIC_STRUCT& target = in_target ? *in_target : scratch;
    unsigned char digitCount = 0;
    bool beyond = false;
    value.GetMagnitude().GetAsSqlStructArr(target.val, digitCount, beyond);
    target.sign = (value.GetSign() > 0) ? 1 : 0;
    target.scale = static_cast<SQLSCHAR>(scale);
    target.precision = static_cast<SQLCHAR>(precision);
    if (truncated)
    {
        in_listener.Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(TruncationSide(isPositive)));
    }
}

void NumericTypesConversion::ConvertNumToBit(const TDWExactNumericType& in_value, uint8_t& out_target,
                                             IConversionListener& in_listener)
{
    if (!in_value.IsPositive())
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_TOO_SMALL));
        return;
    }
    bool overflow = false;
    const uint8_t integral = in_value.GetUInt8(overflow);
    if (overflow || integral >= 2)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_TOO_LARGE));
        return;
    }
    out_target = integral;
    if (in_value.HasFraction())
    {
        in_listener.Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_TRUNCATION_ROUNDED_DOWN));
    }
}

void NumericTypesConversion::ConvertCExactNumericToSqlDecimal(const SQL_NUMERIC_STRUCT* in_source, int16_t in_cScale,
                                                              TDWExactNumericType* in_target, int64_t& io_length,
                                                              int16_t in_sqlScale, IConversionListener& in_listener)
{
    io_length = sizeof(TDWExactNumericType);
    TDWExactNumericType value;
    if (ReadAtSqlScale(*in_source, in_cScale, in_sqlScale, value, in_listener))
    {
        *in_target = value;
    }
}

void NumericTypesConversion::ConvertCExactNumericToSqlExactNumeric(
    const SQL_NUMERIC_STRUCT* in_source, int16_t in_cPrecision, int16_t in_cScale, TDWExactNumericType* in_target,
    int64_t& io_length, int16_t in_sqlScale, int16_t in_sqlPrecision, IConversionListener& in_listener)
{
    // The 16 value bytes can hold more digits than the application's
    // precision claims, so the digits are counted whatever it says.
    (void)in_cPrecision;
    io_length = sizeof(TDWExactNumericType);
    TDWExactNumericType value;
    if (!ReadAtSqlScale(*in_source, in_cScale, in_sqlScale, value, in_listener))
    {
        return;
    }
    if (GetDigitCount(value) > in_sqlPrecision)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(OverflowSide(value.IsPositive())));
        return;
    }
    *in_target = value;
}

void NumericTypesConversion::ConvertExactNumericToBinary(const TDWExactNumericType& in_value, void* in_target,
                                                         int64_t in_bufferLength, int64_t& io_length,
                                                         IConversionListener& in_listener)
{
    io_length = in_bufferLength;
    if (in_bufferLength < static_cast<int64_t>(sizeof(ExactNumericBinaryImage)))
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        return;
    }
    io_length = sizeof(ExactNumericBinaryImage);
    if (!in_target)
    {
        return;
    }
    ExactNumericBinaryImage image = {};
    const LargeInteger& magnitude = in_value.GetMagnitude();
    image.exponent = in_value.GetExponent();
    std::copy(magnitude.GetWords(), magnitude.GetWords() + LargeInteger::WORD_ARRAY_SIZE, image.words);
    image.wordCount = magnitude.GetWordCount();
    image.sign = in_value.IsPositive() ? 1 : -1;
    image.invalid = in_value.IsValid() ? 0 : 1;
    tavro_memcpy(in_target, in_bufferLength, &image, sizeof(image));
}

} // namespace Support
} // namespace Tavro
