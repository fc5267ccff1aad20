// Exact decimal values in the conversions of the whole driver: their text
// (narrow and wide), the ODBC numeric structure, bits, native numbers, the
// binary image, and single-field intervals, in both directions. Every
// routine posts its outcome to the listener and never raises it; none
// allocates on the heap for values of ordinary length.
#pragma once

#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/NumericNativeTypes.h"
#include "Support/TypedDataWrapper/Conversions/OdbcCStructures.h"
#include "Support/TypedDataWrapper/IConversionListener.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"

#include <sqltypes.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Tavro {
namespace Support {

/// The bytes a binary buffer receives for an exact value: the value's own
/// fields in native byte order, the padding zeroed.
struct ExactNumericBinaryImage
{
    int32_t exponent;
    uint32_t words[LargeInteger::WORD_ARRAY_SIZE];
    uint16_t wordCount;
    uint8_t padding1[2];
    int8_t sign;
    uint8_t invalid;
    uint8_t padding2[2];
};

static_assert(sizeof(ExactNumericBinaryImage) == 68, "the image is 68 bytes");
static_assert(offsetof(ExactNumericBinaryImage, exponent) == 0, "exponent at 0");
static_assert(offsetof(ExactNumericBinaryImage, words) == 4, "magnitude words at 4");
static_assert(offsetof(ExactNumericBinaryImage, wordCount) == 60, "word count at 60");
static_assert(offsetof(ExactNumericBinaryImage, sign) == 64, "sign at 64");
static_assert(offsetof(ExactNumericBinaryImage, invalid) == 65, "invalid flag at 65");

class NumericTypesConversion
{
public:
    NumericTypesConversion() = delete;

    /// Decimal text of the value into in_target, whose room the length word
    /// holds on entry; on return it holds the characters written (without
    /// the terminator in_terminate adds). The integral part must fit whole
    /// (the trailing zeros of a negative scale included): else 22003,
    /// nothing written, the length word unchanged, and false. Cut fraction
    /// digits give 01004; a cut never ends with the point. The switches
    /// s_keepNumstringLeadingZero and s_numstringTruncateZero shape the text.
    static bool ConvertExactNumericToChar(const TDWExactNumericType* in_value, int64_t in_sourceLength,
                                          char* in_target, int64_t& io_length, IConversionListener& in_listener,
                                          bool in_terminate);

    /// The same text, one code unit of in_encoding per character; the
    /// length word counts bytes. Without a target only the length is set.
    static void ConvertExactNumericToWChar(const TDWExactNumericType* in_value, int64_t in_sourceLength,
                                           char* in_target, int64_t& io_length, EncodingType in_encoding,
                                           IConversionListener& in_listener, bool in_terminate);

    /// A parameter's exact value into a YEAR, MONTH, DAY, HOUR or MINUTE
    /// SQL interval: the integral part, 22015 when it needs more digits
    /// (fraction digits counted too) than the leading precision or more
    /// than 999,999,999; a dropped fraction gives 01S07.
    static void ConvertCNumToSqlSingleFieldInterval(TDWExactNumericType in_value, TDWSingleFieldInterval* in_target,
                                                    int64_t& io_length, int16_t in_leadingPrecision,
                                                    IConversionListener& in_listener);

    /// The value into an ODBC numeric structure at the given precision
    /// (clamped to 0..127) and scale (clamped to -128..127): 22003 when it
    /// needs more digits, more than 38 digits or more than 16 bytes, or
    /// when whole units would be dropped; 01S07 when fraction digits were.
    /// A null target only reports.
    static void ConvertToExactNumeric(const TDWExactNumericType& in_value, SQL_NUMERIC_STRUCT* in_target,
                                      int16_t in_precision, int16_t in_scale, IConversionListener& in_listener);

    /// 0 or 1 into out_target; values between them are cut with 01S07,
    /// negative values and values of 2 or more give 22003 and write nothing.
    static void ConvertNumToBit(const TDWExactNumericType& in_value, uint8_t& out_target,
                                IConversionListener& in_listener);

    /// The value as T (an integer, float or double): the length word
    /// becomes T's size; 22003 when the integral part is out of T's range,
    /// else 01S07 when a fraction was cut.
    template <class T>
    static void ConvertToIntOrApproxNum(const TDWExactNumericType& in_value, void* in_target, int64_t& io_length,
                                        IConversionListener& in_listener);

    /// The value as T with the fraction cut silently (parameters): the
    /// length word becomes T's size; 22003 out of range, then false.
    template <class T>
    static bool ConvertToIntOrApproxNumSilently(const TDWExactNumericType& in_value, void* in_target,
                                                int64_t& io_length, IConversionListener& in_listener);

    /// A result's exact value into the ODBC interval structure of the
    /// single-field kind in_kind (SQL_IS_YEAR to SQL_IS_SECOND).
    static void ConvertExactNumToSingleFieldInterval(SQLINTERVAL in_kind, const TDWExactNumericType& in_value,
                                                     SQL_INTERVAL_STRUCT* in_target, int64_t& io_length,
                                                     int16_t in_fractionalPrecision, uint64_t in_leadingPrecision,
                                                     IConversionListener& in_listener);

    /// A parameter's numeric structure (read at the C scale) into an SQL
    /// NUMERIC at the SQL scale: 22003 when the rescale drops non-zero
    /// digits or the value needs more digits than the SQL precision.
    static void ConvertCExactNumericToSqlExactNumeric(const SQL_NUMERIC_STRUCT* in_source, int16_t in_cPrecision,
                                                      int16_t in_cScale, TDWExactNumericType* in_target,
                                                      int64_t& io_length, int16_t in_sqlScale,
                                                      int16_t in_sqlPrecision, IConversionListener& in_listener);

    /// The same into an SQL DECIMAL: no precision check.
    static void ConvertCExactNumericToSqlDecimal(const SQL_NUMERIC_STRUCT* in_source, int16_t in_cScale,
                                                 TDWExactNumericType* in_target, int64_t& io_length,
                                                 int16_t in_sqlScale, IConversionListener& in_listener);

    /// A parameter's numeric structure into an SQL SECOND interval, the
    /// fraction at the fractional precision (01S07 when digits are cut).
    static void ConvertCNumToSqlSecondInterval(const SQL_NUMERIC_STRUCT* in_source, int16_t in_cPrecision,
                                               int16_t in_cScale, TDWSecondInterval* in_target, int64_t& io_length,
                                               uint64_t in_leadingPrecision, int16_t in_fractionalPrecision,
                                               IConversionListener& in_listener);

    /// The 68-byte image into a binary buffer of in_bufferLength bytes:
    /// 22003 and nothing written when it is shorter.
    static void ConvertExactNumericToBinary(const TDWExactNumericType& in_value, void* in_target,
                                            int64_t in_bufferLength, int64_t& io_length,
                                            IConversionListener& in_listener);

    /// A result integer into the ODBC interval structure of the kind in_kind
    /// at the leading precision.
    template <class T, SQLINTERVAL in_kind>
    static void ConvertIntToSingleFieldInterval(const void* in_source, void* in_target, int64_t& io_length,
                                                uint64_t in_leadingPrecision, IConversionListener& in_listener);

    /// The digits the value is written with: the magnitude's and a negative
    /// scale's trailing zeros, at least the scale for a positive one, 1 for
    /// zero (TDWExactNumericType::GetPrecision without its 16-bit limit).
    static int64_t GetDigitCount(const TDWExactNumericType& in_value);

    /// The value read from an ODBC numeric structure at in_scale: its 16
    /// value bytes, positive only when the sign byte is 1.
    static TDWExactNumericType ReadNumericStruct(const SQL_NUMERIC_STRUCT& in_source, int16_t in_scale);

    /// The overflow side of a value: too large for zero and above.
    static TypeConversionOverflowSpecifier OverflowSide(bool in_isPositive)
    {
        return in_isPositive ? CONV_OVERFLOW_TOO_LARGE : CONV_OVERFLOW_TOO_SMALL;
    }

    /// The side of a fraction cut toward zero.
    static TypeConversionFractionalTruncationSpecifier TruncationSide(bool in_isPositive)
    {
        return in_isPositive ? CONV_TRUNCATION_ROUNDED_DOWN : CONV_TRUNCATION_ROUNDED_UP;
    }

    /// The steps shared by every integer or bit result into a single-field
    /// C interval: 22015 when the magnitude needs more digits than the
    /// leading precision (too small for zero, too large otherwise) or
    /// reaches 1,000,000,000 (the side of the sign); the field then stays 0.
    static void WriteIntegerInterval(SQLINTERVAL in_kind, uint64_t in_magnitude, bool in_isNegative, bool in_isBit,
                                     void* in_target, int64_t& io_length, uint64_t in_leadingPrecision,
                                     IConversionListener& in_listener);

private:
    /// The structure at the C scale, brought to the SQL scale; 22003 and
    /// false when that drops a non-zero digit.
    static bool ReadAtSqlScale(const SQL_NUMERIC_STRUCT& in_source, int16_t in_cScale, int16_t in_sqlScale,
                               TDWExactNumericType& out_value, IConversionListener& in_listener);

    template <class T>
    static T Narrow(const TDWExactNumericType& in_value, bool& out_overflow);
};

template <class T>
T NumericTypesConversion::Narrow(const TDWExactNumericType& in_value, bool& out_overflow)
{
    if constexpr (std::is_same<T, float>::value)
    {
        return in_value.GetSingle(out_overflow);
    }
    else if constexpr (std::is_same<T, double>::value)
    {
        return in_value.GetDouble(out_overflow);
    }
    else if constexpr (std::is_same<T, int8_t>::value)
    {
        return in_value.GetInt8(out_overflow);
    }
    else if constexpr (std::is_same<T, uint8_t>::value)
    {
        return in_value.GetUInt8(out_overflow);
    }
    else if constexpr (std::is_same<T, int16_t>::value)
    {
        return in_value.GetInt16(out_overflow);
    }
    else if constexpr (std::is_same<T, uint16_t>::value)
    {
        return in_value.GetUInt16(out_overflow);
    }
    else if constexpr (std::is_same<T, int32_t>::value)
    {
        return in_value.GetInt32(out_overflow);
    }
    else if constexpr (std::is_same<T, uint32_t>::value)
    {
        return in_value.GetUInt32(out_overflow);
    }
    else if constexpr (std::is_same<T, int64_t>::value)
    {
        return static_cast<int64_t>(in_value.GetInt64(out_overflow));
    }
    else
    {
        static_assert(std::is_same<T, uint64_t>::value, "integers, float and double");
        return static_cast<uint64_t>(in_value.GetUInt64(out_overflow));
    }
}

template <class T>
bool NumericTypesConversion::ConvertToIntOrApproxNumSilently(const TDWExactNumericType& in_value, void* in_target,
                                                             int64_t& io_length, IConversionListener& in_listener)
{
    io_length = sizeof(T);
    bool overflow = false;
    const T value = Narrow<T>(in_value, overflow);
    if (overflow)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(OverflowSide(in_value.IsPositive())));
        return false;
    }
    if (in_target)
    {
        std::memcpy(in_target, &value, sizeof(T));
    }
    return true;
}

template <class T>
void NumericTypesConversion::ConvertToIntOrApproxNum(const TDWExactNumericType& in_value, void* in_target,
                                                     int64_t& io_length, IConversionListener& in_listener)
{
    if (ConvertToIntOrApproxNumSilently<T>(in_value, in_target, io_length, in_listener) &&
        std::is_integral<T>::value && in_value.HasFraction())
    {
        in_listener.Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(TruncationSide(in_value.IsPositive())));
    }
}

template <class T, SQLINTERVAL in_kind>
void NumericTypesConversion::ConvertIntToSingleFieldInterval(const void* in_source, void* in_target,
                                                             int64_t& io_length, uint64_t in_leadingPrecision,
                                                             IConversionListener& in_listener)
{
    T value;
    std::memcpy(&value, in_source, sizeof(T));
    WriteIntegerInterval(in_kind, IntegerMagnitude(value), value < 0, false, in_target, io_length,
                         in_leadingPrecision, in_listener);
}

} // namespace Support
} // namespace Tavro
