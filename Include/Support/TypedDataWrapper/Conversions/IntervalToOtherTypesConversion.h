// SQL interval values fetched into application buffers: the ODBC interval
// structure of any kind of the same block, narrow and wide text, integers,
// the ODBC numeric structure and the value's raw bytes. Outcomes are posted
// to the listener; only a value its own type's precisions cannot hold as
// text raises ("NumToStrConvFailed").
#pragma once

#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/IntervalFieldEngine.h"
#include "Support/TypedDataWrapper/Conversions/NumericTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/OdbcCStructures.h"
#include "Support/TypedDataWrapper/IConversionListener.h"

#include <cstdint>
#include <cstring>

namespace Tavro {
namespace Support {

struct SqlToCFunctorState;

/// The precisions and lengths a result functor of an interval source keeps.
struct IntervalResultState
{
    IntervalResultState() = default;
    /// The C leading precision is the one taken as 2 for the default C type
    /// when in_members names SQL_TO_C_C_LEADING_PRECISION_OR_2.
    IntervalResultState(const SqlToCFunctorState& in_state, uint16_t in_members);

    int64_t m_targetLength = 0;
    uint64_t m_cLeadingPrecision = 0;
    uint64_t m_sqlLeadingPrecision = 0;
    int16_t m_sqlFractionalPrecision = 0;
    /// 6 for the default C type.
    int16_t m_cFractionalPrecision = 0;
    int16_t m_cPrecision = 0;
    int16_t m_cScale = 0;
    EncodingType m_encoding = ENC_UTF_16LE;
};

class IntervalToOtherTypesConversion
{
public:
    IntervalToOtherTypesConversion() = delete;

    /// The value re-expressed in the C kind in_to (same block) and written as
    /// the whole 28-byte structure; the length word becomes 28. The fraction
    /// is rescaled from the SQL to the C fractional precision. A dropped
    /// non-zero part (fields, the rest of a split, fraction digits) gives
    /// 01S07; with in_checkLeadingPrecision, a leading field of more digits
    /// than the C leading precision gives 22015, as does any total above
    /// 4,294,967,295 (the field then holds 0).
    static void ConvertToCInterval(IntervalKind in_from, IntervalKind in_to, bool in_checkLeadingPrecision,
                                   const IntervalFields& in_value, const IntervalResultState& in_state, void* in_target,
                                   int64_t& io_length, IConversionListener& in_listener);

    /// The text with a terminator into io_length bytes (0 to 9 fraction
    /// digits at the fractional precision). Text that does not fit is
    /// refused with 22003 and nothing written, except that a kind with a
    /// fraction is cut with 01S07 when everything before the point fits
    /// with the terminator. The length word becomes the characters written,
    /// or the whole text's when nothing is.
    static void ConvertToChar(IntervalKind in_kind, const IntervalFields& in_value, uint64_t in_leadingPrecision,
                              int16_t in_fractionalPrecision, char* in_target, int64_t& io_length,
                              IConversionListener& in_listener);

    /// The same text, one code unit of in_encoding per character; the
    /// length word counts bytes.
    static void ConvertToWCharHelper(IntervalKind in_kind, const IntervalFields& in_value, uint64_t in_leadingPrecision,
                                     int16_t in_fractionalPrecision, EncodingType in_encoding, void* in_target,
                                     int64_t& io_length, IConversionListener& in_listener);

    /// A single field with its sign as T: the value reduced to T's width is
    /// written first, then tested (22003 by the side it crossed); a cut
    /// non-zero fraction of a value in range gives 01S07. A buffer shorter
    /// than T gives 22003 (invalid) and nothing written. The length word is
    /// the buffer's length on every path.
    template <class T>
    static void ConvertToInteger(uint32_t in_magnitude, bool in_isNegative, uint32_t in_fraction, void* in_target,
                                 int64_t in_bufferLength, int64_t& io_length, IConversionListener& in_listener);

    /// A SECOND value as T.
    template <class T>
    static void ConvertSecondsToInteger(const IntervalFields& in_value, void* in_target, int64_t in_bufferLength,
                                        int64_t& io_length, IConversionListener& in_listener)
    {
        ConvertToInteger<T>(in_value[IntervalUnit::SECOND], in_value.isNegative, in_value.fraction, in_target,
                            in_bufferLength, io_length, in_listener);
    }

    /// YEAR, MONTH, DAY, HOUR or MINUTE into the numeric structure at the C
    /// precision and scale (the count times 10^scale): 22003 (the value's
    /// side) when it has more digits than the C precision less the C scale,
    /// zero needing none. The length word becomes 19.
    static void ConvertFieldToNumeric(uint32_t in_value, bool in_isNegative, SQL_NUMERIC_STRUCT* in_target,
                                      int64_t& io_length, int16_t in_cPrecision, int16_t in_cScale,
                                      IConversionListener& in_listener);

    /// SECOND into the numeric structure at the C precision and scale: the
    /// exact value seconds + fraction x 10^-P, cut to the scale with 01S07;
    /// 22003 when the whole seconds need more than precision - scale digits
    /// (no digit for zero seconds) or the value more than the structure's
    /// 128 bits; 22015 when the fraction has more digits than P.
    static void ConvertSecondsToNumeric(const IntervalFields& in_value, SQL_NUMERIC_STRUCT* in_target,
                                        int64_t& io_length, int16_t in_fractionalPrecision, int16_t in_cPrecision,
                                        int16_t in_cScale, IConversionListener& in_listener);
};

template <class T>
void IntervalToOtherTypesConversion::ConvertToInteger(uint32_t in_magnitude, bool in_isNegative, uint32_t in_fraction,
                                                      void* in_target, int64_t in_bufferLength, int64_t& io_length,
                                                      IConversionListener& in_listener)
{
    io_length = in_bufferLength;
    if (in_bufferLength < static_cast<int64_t>(sizeof(T)))
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        return;
    }
    // Two's complement reduction to T's width, written whatever the test.
    const uint64_t magnitude = in_magnitude;
    const T value = static_cast<T>(in_isNegative ? 0 - magnitude : magnitude);
    if (in_target)
    {
        std::memcpy(in_target, &value, sizeof(T));
    }
    switch (CheckIntervalIntegerRange<T>(in_magnitude, in_isNegative))
    {
    case IntegerRange::TOO_LARGE:
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_TOO_LARGE));
        return;
    case IntegerRange::TOO_SMALL:
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_TOO_SMALL));
        return;
    case IntegerRange::FITS:
        break;
    }
    if (0 != in_fraction)
    {
        in_listener.Post(
            ConversionResult::MAKE_FRACTIONAL_TRUNCATION(NumericTypesConversion::TruncationSide(!in_isNegative)));
    }
}

} // namespace Support
} // namespace Tavro
