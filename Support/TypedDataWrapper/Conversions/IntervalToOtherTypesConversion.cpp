/*
 * Converts SQL interval values to C results: an interval structure, narrow or wide text, or an
 * exact numeric. Structures go through ReexpressInterval and StoreCInterval; text is built whole
 * by ResultText and then fitted to the buffer; numerics check their whole digits first and leave
 * the scaling to NumericTypesConversion. Results that lose digits or do not fit the target are
 * posted to the listener, while a field that its own type's text cannot hold raises. In the text
 * conversions io_length is the buffer size on entry and the text length on return.
 */
#include "Support/TypedDataWrapper/Conversions/IntervalToOtherTypesConversion.h"

#include "Support/Exceptions/ProductException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/Conversions/IntervalText.h"
#include "Support/TypedDataWrapper/Conversions/NumericTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/PrimitiveTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCBuilders.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <algorithm>
#include <limits>

namespace Tavro {
namespace Support {

namespace {

// Fractional precisions are 0 to 9 digits; metadata outside that counts as
// the nearest bound.
int ClampFractionDigits(int16_t in_precision)
{
    return std::min<int>(std::max<int>(in_precision, 0), TDW_INTERVAL_MAX_FRACTION_PRECISION);
}

// A fraction of 10^-from seconds in units of 10^-to seconds, cut toward
// zero; out_cut when a non-zero digit fell away.
uint64_t RescaleFractionDown(uint32_t in_fraction, int in_from, int in_to, bool& out_cut)
{
    out_cut = false;
    // Gaining digits loses nothing: 5 at one digit becomes 500 at three. Both precisions must lie
    // within 0 to 9, as ClampFractionDigits ensures, so that their difference is a valid table
    // index.
    if (in_to >= in_from)
    {
        return uint64_t{in_fraction} * FRACTIONS_PER_SECOND_PREC[in_to - in_from];
    }
    // From 6 to 3 digits the divisor is 1000: 123456 becomes 123, and the lost 456 sets out_cut.
    const uint32_t divisor = FRACTIONS_PER_SECOND_PREC[in_from - in_to];
    out_cut = 0 != in_fraction % divisor;
    return in_fraction / divisor;
}

// The text of a result value. A value outside its own type's precisions
// cannot be written as that type's text and raises.
IntervalText ResultText(IntervalKind in_kind, const IntervalFields& in_value, uint64_t in_leadingPrecision,
                        int in_fractionDigits)
{
    const unsigned leadingWidth =
        NumberConverter::GetNumberOfDigits(in_value[in_kind.first]) + (in_value.isNegative ? 1u : 0u);
    if (leadingWidth > in_leadingPrecision + 1)
    {
        RaiseLeadingFieldDoesNotFit(in_kind, in_value);
    }
    IntervalText text;
    const IntervalTextStatus status =
        FormatIntervalText(in_kind, in_value, in_leadingPrecision, in_fractionDigits, text);
    // FormatIntervalText fills the text even when a field does not fit, so the status is checked
    // before the text is handed out.
    if (IntervalTextStatus::WRITTEN != status)
    {
        RaiseIntervalFieldDoesNotFit(in_kind, in_value, status);
    }
    return text;
}

// Whether a text too long for its room may be cut: only the digits after the
// point, and only when everything before it fits with the terminator.
bool MayCutWithin(const IntervalText& in_text, uint64_t in_roomInCharacters)
{
    // For 1 02:03:04.500 length is 14 and wholeLength is 10, so a room of 11 to 14 allows a cut. A
    // true result also means the room is at least 1, so callers can compute room - 1 without
    // wrapping.
    return in_text.length > in_text.wholeLength && in_text.wholeLength + 1 <= in_roomInCharacters;
}

} // namespace

// The SQL_TO_C_C_LEADING_PRECISION_OR_2 bit in in_members chooses between two leading precisions
// of the functor state, and the conversions then read just m_cLeadingPrecision. The state's
// m_sqlPrecision is taken as the fractional precision of the SQL side.
IntervalResultState::IntervalResultState(const SqlToCFunctorState& in_state, uint16_t in_members)
    : m_targetLength(in_state.m_targetLength),
      m_cLeadingPrecision(0 != (in_members & SQL_TO_C_C_LEADING_PRECISION_OR_2) ? in_state.m_cLeadingPrecisionOr2
                                                                                : in_state.m_cLeadingPrecision),
      m_sqlLeadingPrecision(in_state.m_sqlLeadingPrecision),
      m_sqlFractionalPrecision(in_state.m_sqlPrecision),
      m_cFractionalPrecision(in_state.m_cPrecisionOr6),
      m_cPrecision(in_state.m_cPrecision),
      m_cScale(in_state.m_cScale),
      m_encoding(in_state.m_driverManagerEncoding)
{
}

// The structure is stored before anything is posted, so it is filled even when an overflow
// follows. Truncation is posted ahead of overflow, and one call can post both. Without a target
// the length is still set and the same results are posted.
void IntervalToOtherTypesConversion::ConvertToCInterval(IntervalKind in_from, IntervalKind in_to,
                                                        bool in_checkLeadingPrecision, const IntervalFields& in_value,
                                                        const IntervalResultState& in_state, void* in_target,
                                                        int64_t& io_length, IConversionListener& in_listener)
{
    IntervalFields fields;
    const IntervalReexpression outcome = ReexpressInterval(in_value, in_from, in_to, fields);
    bool fractionCut = false;
    bool fractionOverflow = false;
    if (in_from.HasSeconds() && in_to.HasSeconds())
    {
        // Both fractions are integers in units of their own precision, so the value
        // ReexpressInterval copied has to be rescaled before it is stored.
        const uint64_t fraction =
            RescaleFractionDown(in_value.fraction, ClampFractionDigits(in_state.m_sqlFractionalPrecision),
                                ClampFractionDigits(in_state.m_cFractionalPrecision), fractionCut);
        // Only a fraction with more digits than its own precision grows
        // beyond the structure's nine digits.
        fractionOverflow = fraction > TDW_INTERVAL_MAX_LEADING_FIELD;
        // For example, fraction 5 at SQL precision 0 and C precision 9 becomes 5000000000, ten
        // digits; 0 is stored and the overflow is posted below.
        fields.fraction = fractionOverflow ? 0 : static_cast<uint32_t>(fraction);
    }

    io_length = sizeof(SQL_INTERVAL_STRUCT);
    if (in_target)
    {
        // Built locally and copied as bytes, so in_target need not be aligned for the structure.
        SQL_INTERVAL_STRUCT structure;
        StoreCInterval(fields, in_to, structure);
        std::memcpy(in_target, &structure, sizeof(structure));
    }

    // One post covers both kinds of loss: fields or a fraction the target kind has no place for,
    // and fraction digits beyond the C precision.
    if (outcome.droppedNonZero || fractionCut)
    {
        in_listener.Post(
            ConversionResult::MAKE_FRACTIONAL_TRUNCATION(NumericTypesConversion::TruncationSide(!in_value.isNegative)));
    }
    // Counts whatever in_checkLeadingPrecision says, because the structure then holds 0 in place
    // of the total.
    const bool totalTooLarge = outcome.leadingTotal > std::numeric_limits<uint32_t>::max();
    // For example, 5 days to HOUR give 120, three digits, which overflows a leading precision of
    // 2; the structure still holds 120.
    const bool leadingTooLong = in_checkLeadingPrecision &&
                                NumberConverter::GetNumberOfDigits(outcome.leadingTotal) > in_state.m_cLeadingPrecision;
    if (fractionOverflow)
    {
        in_listener.Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_OVERFLOW_INVALID));
    }
    if (totalTooLarge || leadingTooLong)
    {
        in_listener.Post(
            ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(NumericTypesConversion::OverflowSide(!in_value.isNegative)));
    }
}

void IntervalToOtherTypesConversion::ConvertToChar(IntervalKind in_kind, const IntervalFields& in_value,
                                                   uint64_t in_leadingPrecision, int16_t in_fractionalPrecision,
                                                   char* in_target, int64_t& io_length,
                                                   IConversionListener& in_listener)
{
    const IntervalText text =
        ResultText(in_kind, in_value, in_leadingPrecision, ClampFractionDigits(in_fractionalPrecision));
    // Must be read before io_length is overwritten with the text length.
    const uint64_t room = static_cast<uint64_t>(GetUsableLength(io_length));
    // The full length without the terminator stands for a null target and for text that does not
    // fit; a cut replaces it with the number of characters kept.
    io_length = static_cast<int64_t>(text.length);
    if (!in_target)
    {
        return;
    }
    if (text.length + 1 <= room)
    {
        std::memcpy(in_target, text.chars, text.length);
        in_target[text.length] = '\0';
        return;
    }
    if (MayCutWithin(text, room))
    {
        // The terminator takes one character: with a room of 13, 1 02:03:04.500 is stored as 1
        // 02:03:04.5 and io_length becomes 12. The truncation is posted even though only zeros
        // were lost.
        const size_t kept = static_cast<size_t>(room - 1);
        std::memcpy(in_target, text.chars, kept);
        in_target[kept] = '\0';
        io_length = static_cast<int64_t>(kept);
        in_listener.Post(
            ConversionResult::MAKE_FRACTIONAL_TRUNCATION(NumericTypesConversion::TruncationSide(!in_value.isNegative)));
        return;
    }
    // Part of the text before the point would be lost, so the target is left untouched.
    in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
}

void IntervalToOtherTypesConversion::ConvertToWCharHelper(IntervalKind in_kind, const IntervalFields& in_value,
                                                          uint64_t in_leadingPrecision, int16_t in_fractionalPrecision,
                                                          EncodingType in_encoding, void* in_target, int64_t& io_length,
                                                          IConversionListener& in_listener)
{
    const IntervalText text =
        ResultText(in_kind, in_value, in_leadingPrecision, ClampFractionDigits(in_fractionalPrecision));
    const int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    const int64_t bufferBytes = GetUsableLength(io_length);
    // Only whole code units count: with 2-byte units, 31 bytes give a room of 15, just enough for
    // the 14 characters of 1 02:03:04.500 and a terminator.
    const uint64_t room = static_cast<uint64_t>(bufferBytes / unit);
    io_length = static_cast<int64_t>(text.length) * unit;
    if (!in_target)
    {
        return;
    }
    size_t kept = text.length;
    if (text.length + 1 > room)
    {
        if (!MayCutWithin(text, room))
        {
            // The target is untouched, and io_length keeps the size in bytes of the full text.
            in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
            return;
        }
        kept = static_cast<size_t>(room - 1);
        // Lengths are reported in bytes, while room and kept count code units.
        io_length = static_cast<int64_t>(kept) * unit;
    }
    PrimitiveTypesConversion::WidenAscii(text.chars, static_cast<int32_t>(kept), in_target, bufferBytes, in_encoding,
                                         true);
    if (kept < text.length)
    {
        in_listener.Post(
            ConversionResult::MAKE_FRACTIONAL_TRUNCATION(NumericTypesConversion::TruncationSide(!in_value.isNegative)));
    }
}

void IntervalToOtherTypesConversion::ConvertFieldToNumeric(uint32_t in_value, bool in_isNegative,
                                                           SQL_NUMERIC_STRUCT* in_target, int64_t& io_length,
                                                           int16_t in_cPrecision, int16_t in_cScale,
                                                           IConversionListener& in_listener)
{
    io_length = sizeof(SQL_NUMERIC_STRUCT);
    // The application's precision and scale, as for SECOND: a count bound
    // as NUMERIC(10,2) reads as that count, and zero needs no digit.
    const int wholeDigits = 0 == in_value ? 0 : NumberConverter::GetNumberOfDigits(in_value);
    // NUMERIC(10,2) leaves 10 - 2 = 8 whole digits, so 123456789 overflows. A negative scale
    // counts as 0 and adds no room. The test comes before the null check, so an overflow is posted
    // without a target too.
    if (wholeDigits > int{in_cPrecision} - std::max<int>(in_cScale, 0))
    {
        in_listener.Post(
            ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(NumericTypesConversion::OverflowSide(!in_isNegative)));
        return;
    }
    if (!in_target)
    {
        return;
    }
    // The field is a plain count, hence scale 0; the sign is passed apart from the magnitude.
    const TDWExactNumericType exact(uint64_t{in_value}, 0, static_cast<short>(in_isNegative ? -1 : 1));
    NumericTypesConversion::ConvertToExactNumeric(exact, in_target, in_cPrecision, in_cScale, in_listener);
}

void IntervalToOtherTypesConversion::ConvertSecondsToNumeric(const IntervalFields& in_value,
                                                             SQL_NUMERIC_STRUCT* in_target, int64_t& io_length,
                                                             int16_t in_fractionalPrecision, int16_t in_cPrecision,
                                                             int16_t in_cScale, IConversionListener& in_listener)
{
    const uint32_t seconds = in_value[IntervalUnit::SECOND];
    const bool isNegative = in_value.isNegative;
    const int wholeDigits = 0 == seconds ? 0 : NumberConverter::GetNumberOfDigits(seconds);
    // Only the whole seconds are measured here: NUMERIC(3,2) has room for 9 seconds but not for
    // 10.
    if (wholeDigits > int{in_cPrecision} - std::max<int>(in_cScale, 0))
    {
        in_listener.Post(
            ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(NumericTypesConversion::OverflowSide(!isNegative)));
        return;
    }
    const int fractionDigits = ClampFractionDigits(in_fractionalPrecision);
    // At precision 3 a fraction of 1234 has more digits than its type allows and would spill into
    // the whole seconds. The target then gets a zero with the requested precision, scale and sign,
    // and an overflow is posted.
    if (FractionDigits(in_value.fraction) > fractionDigits)
    {
        if (in_target)
        {
            SQL_NUMERIC_STRUCT numeric = {};
            numeric.precision = static_cast<SQLCHAR>(in_cPrecision);
            numeric.scale = static_cast<SQLSCHAR>(in_cScale);
            // SQL_NUMERIC_STRUCT uses 1 for positive and 0 for negative, unlike the 1 and -1 given
            // to TDWExactNumericType.
            numeric.sign = isNegative ? 0 : 1;
            std::memcpy(in_target, &numeric, sizeof(numeric));
        }
        in_listener.Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_OVERFLOW_INVALID));
        return;
    }
    // Exact: at most ten whole digits and nine fraction digits fit 64 bits.
    const TDWExactNumericType exact(uint64_t{seconds} * FRACTIONS_PER_SECOND_PREC[fractionDigits] + in_value.fraction,
                                    fractionDigits, static_cast<short>(isNegative ? -1 : 1));
    // For 12 seconds and fraction 340000 at 6 digits, exact holds 12340000 with scale 6, which is
    // 12.34.
    io_length = sizeof(SQL_NUMERIC_STRUCT);
    NumericTypesConversion::ConvertToExactNumeric(exact, in_target, in_cPrecision, in_cScale, in_listener);
}

} // namespace Support
} // namespace Tavro
