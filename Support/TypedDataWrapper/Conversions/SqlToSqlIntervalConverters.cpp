/*
 * Converts numbers, text and other intervals into intervals, and intervals into text and exact
 * numbers. Conversions into an interval measure the leading field in 64 bits against the target's
 * leading precision, and fit any fraction of a second to the target's seconds precision. Numbers
 * are written straight into the target holder, while ConvertIntervalFields and TextToInterval hand
 * back an IntervalFields. Text passes through a reader that splits it into fields, then a fold
 * step that fits those fields to the requested kind. An empty AutoPtr means success; a truncation
 * result comes with the cut value already in place.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlIntervalConverters.h"

#include "Support/Exceptions/ProductException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/TypedDataWrapper/Conversions/CharToIntervalTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/IntervalText.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextOutput.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/tavro_wstring.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Tavro {
namespace Support {
namespace SqlToSqlImpl {

namespace {

// Indexed by a count of decimal digits from 0 to 9. SecondsPrecision clamps to that range and
// ParseFractionalSeconds refuses more than nine digits, so precisions and their differences stay
// inside the table.
constexpr uint64_t POWERS_OF_TEN[] = {1,         10,         100,         1000,         10000,
                                      100000,    1000000,    10000000,    100000000,    1000000000};

/// The largest leading field of every interval class.
constexpr uint64_t MAX_LEADING = 999999999;

// Zero counts as one digit, so a leading field of 0 still needs a precision of at least 1.
int DigitCount(uint64_t in_value)
{
    int digits = 1;
    while (in_value >= 10)
    {
        in_value /= 10;
        ++digits;
    }
    return digits;
}

// 1000 against a precision of 3 has four digits and exceeds it, 999 does not. The value is taken
// in 64 bits so that callers can pass a total too large for the stored field.
bool ExceedsPrecision(uint64_t in_value, uint64_t in_precision)
{
    return static_cast<uint64_t>(DigitCount(in_value)) > in_precision;
}

AutoPtr<ConversionResult> FieldOverflow(TypeConversionOverflowSpecifier in_side)
{
    return ConversionResult::INTERVAL_FIELD_OVERFLOW_CONV_RESULT(in_side);
}

/// Writes a single-field or SECOND value in place, padding zeroed.
void StoreSingleField(IntervalKind in_kind, uint32_t in_value, uint32_t in_fraction, bool in_isNegative,
                      SqlData& io_target)
{
    // The five single-field kinds share one value class: its field is kept
    // under the unit of the class's first kind.
    IntervalFields fields;
    fields[in_kind.HasSeconds() ? IntervalUnit::SECOND : IntervalUnit::DAY] = in_value;
    fields.fraction = in_fraction;
    fields.isNegative = in_isNegative;
    if (in_kind.HasSeconds())
    {
        StoreSqlInterval<TDW_SQL_INTERVAL_SECOND>(fields, io_target.GetBuffer());
    }
    else
    {
        StoreSqlInterval<TDW_SQL_INTERVAL_DAY>(fields, io_target.GetBuffer());
    }
}

/// Only the sign, before the value is known: a failing exact or approximate
/// number leaves it set.
void StoreSign(IntervalKind in_kind, bool in_isNegative, SqlData& io_target)
{
    // The zero written here is provisional; a later StoreSingleField replaces field, fraction and
    // sign together.
    StoreSingleField(in_kind, 0, 0, in_isNegative, io_target);
}

} // namespace

// Gives a usable digit count whatever the metadata holds: -1 becomes 0 and 12 becomes 9, which
// keeps the lookups in POWERS_OF_TEN in range.
int SecondsPrecision(const SqlData& in_holder)
{
    const int16_t precision = in_holder.GetMetadata()->GetPrecision();
    return precision < 0 ? 0 : (precision > 9 ? 9 : precision);
}

// ---- Numbers into intervals --------------------------------------------------

AutoPtr<ConversionResult> StoreNumberInterval(uint64_t in_magnitude, bool in_isNegative, IntervalKind in_kind,
                                              SqlData& io_target)
{
    // Both tests come before StoreSingleField, so a refused number is not written to the target's
    // buffer.
    if (ExceedsPrecision(in_magnitude, LeadingPrecision(io_target)))
    {
        return FieldOverflow(SideOfSign(in_isNegative));
    }
    // Reached only when the leading precision admits ten digits or more; past this point the
    // magnitude fits the 32-bit field.
    if (in_magnitude > MAX_LEADING)
    {
        return FieldOverflow(CONV_OVERFLOW_TOO_LARGE);
    }
    StoreSingleField(in_kind, static_cast<uint32_t>(in_magnitude), 0, in_isNegative, io_target);
    return AutoPtr<ConversionResult>();
}

AutoPtr<ConversionResult> ExactToInterval(const TDWExactNumericType& in_value, IntervalKind in_kind,
                                          SqlData& io_target)
{
    const bool negative = !in_value.IsPositive();
    // Done before the integer part is read, so an out-of-range number still leaves a zero interval
    // with its sign in the target.
    StoreSign(in_kind, negative, io_target);
    bool overflow = false;
    const int32_t integer = in_value.GetInt32(overflow);
    // The integer is widened to 64 bits before it is negated, since -2147483648 has no positive
    // counterpart in 32 bits; here it becomes 2147483648.
    const uint64_t magnitude =
        integer < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(integer)) : static_cast<uint64_t>(integer);
    // A flagged overflow is refused whatever integer came back with it, and the side reported
    // follows the sign of the source number, not that integer.
    if (overflow || magnitude > MAX_LEADING || ExceedsPrecision(magnitude, LeadingPrecision(io_target)))
    {
        return FieldOverflow(SideOfSign(negative));
    }
    // Kinds without seconds keep the integer part only: 2.5 becomes 2, with a truncation result
    // whose side follows the sign.
    if (!in_kind.HasSeconds())
    {
        StoreSingleField(in_kind, static_cast<uint32_t>(magnitude), 0, negative, io_target);
        return in_value.HasFraction() ? ConversionResult::FRACTIONAL_TRUNCATION_CONV_RESULT(CutOfSign(negative))
                                      : AutoPtr<ConversionResult>();
    }
    const int precision = SecondsPrecision(io_target);
    uint32_t fraction = 0;
    const bool dropsDigits = in_value.GetScale() > precision;
    // A scale of zero or less has no digits after the point, so the fraction stays 0 without
    // asking GetFraction.
    if (in_value.GetScale() > 0)
    {
        bool truncated = false;
        bool fractionOverflow = false;
        fraction = in_value.GetFraction(truncated, fractionOverflow, static_cast<unsigned short>(precision));
    }
    StoreSingleField(in_kind, static_cast<uint32_t>(magnitude), fraction, negative, io_target);
    // Digits beyond the precision are reported as dropped, zeros too.
    return dropsDigits ? ConversionResult::FRACTIONAL_TRUNCATION_CONV_RESULT(CutOfSign(negative))
                       : AutoPtr<ConversionResult>();
}

// Works in three steps: refuse what has no usable integer part, split off the integer part and
// check its digits, then scale the rest to the target's seconds precision.
template <class F>
AutoPtr<ConversionResult> ApproxToInterval(F in_value, IntervalKind in_kind, SqlData& io_target)
{
    // NaN passes every comparison below and has no integer part.
    if (std::isnan(in_value))
    {
        return FieldOverflow(CONV_OVERFLOW_INVALID);
    }
    // Negative zero compares equal to zero and is therefore stored as positive.
    const bool negative = in_value < 0;
    const F magnitude = std::fabs(in_value);
    StoreSign(in_kind, negative, io_target);
    // For float the bound rounds to 1e9, which the digit test then rejects.
    if (magnitude > static_cast<F>(999999999.0))
    {
        return FieldOverflow(SideOfSign(negative));
    }
    // The cast drops the fraction. It is defined only for values that fit the integer type, which
    // the bound above ensures; infinity was refused there too.
    const uint64_t integer = static_cast<uint64_t>(magnitude);
    if (ExceedsPrecision(integer, LeadingPrecision(io_target)))
    {
        return FieldOverflow(SideOfSign(negative));
    }
    const F part = magnitude - std::floor(magnitude);
    if (!in_kind.HasSeconds())
    {
        StoreSingleField(in_kind, static_cast<uint32_t>(integer), 0, negative, io_target);
        return 0 != part ? ConversionResult::FRACTIONAL_TRUNCATION_CONV_RESULT(CutOfSign(negative))
                         : AutoPtr<ConversionResult>();
    }
    // The part is at least 0 and below 1, so multiplying by the power of ten moves the wanted
    // digits before the point and the cast cuts the rest: 1.25 at precision 1 gives 10 * 0.25 =
    // 2.5, stored as 2.
    const F scale = static_cast<F>(static_cast<double>(POWERS_OF_TEN[SecondsPrecision(io_target)]));
    StoreSingleField(in_kind, static_cast<uint32_t>(integer), static_cast<uint32_t>(scale * part), negative,
                     io_target);
    return AutoPtr<ConversionResult>();
}

// The body is defined in this source file, so code elsewhere can link only to the types
// instantiated here.
template AutoPtr<ConversionResult> ApproxToInterval<float>(float, IntervalKind, SqlData&);
template AutoPtr<ConversionResult> ApproxToInterval<double>(double, IntervalKind, SqlData&);

// ---- Intervals into text and numbers -----------------------------------------

bool IsIntervalInRange(const IntervalFields& in_fields, IntervalKind in_kind)
{
    if (in_fields[in_kind.first] > MAX_LEADING)
    {
        return false;
    }
    // A kind whose first and last units are the same skips this loop.
    for (int index = UnitIndex(in_kind.first) + 1; index <= UnitIndex(in_kind.last); ++index)
    {
        if (in_fields.units[index] >= NonLeadingRange(static_cast<IntervalUnit>(index)))
        {
            return false;
        }
    }
    return true;
}

AutoPtr<ConversionResult> IntervalToText(const IntervalFields& in_fields, IntervalKind in_kind,
                                         const SqlData& in_source, SqlData& io_target, bool in_wide)
{
    // Fields out of range are refused before the precision test, and both tests end before the
    // target is touched, so a refused interval writes no text.
    if (!IsIntervalInRange(in_fields, in_kind))
    {
        return FieldOverflow(CONV_OVERFLOW_INVALID);
    }
    // The leading and seconds precisions describe the interval, so both are read from the source
    // holder and not from the text target.
    const uint64_t leadingPrecision = LeadingPrecision(in_source);
    if (ExceedsPrecision(in_fields[in_kind.first], leadingPrecision))
    {
        return ConversionResult::INVALID_LEADING_PRECISION_CONV_RESULT();
    }
    IntervalText text;
    const int fractionDigits = in_kind.HasSeconds() ? SecondsPrecision(in_source) : 0;
    const IntervalTextStatus status = FormatIntervalText(in_kind, in_fields, leadingPrecision, fractionDigits, text);
    if (IntervalTextStatus::WRITTEN != status)
    {
        // A fraction wider than its precision has no text.
        RaiseIntervalFieldDoesNotFit(in_kind, in_fields, status);
    }
    SqlToSql::WriteText(text.chars, text.length, io_target, in_wide);
    return AutoPtr<ConversionResult>();
}

// Reads only the kind's first unit and, for seconds, the fraction, so it suits kinds of a single
// field.
AutoPtr<ConversionResult> IntervalToExact(const IntervalFields& in_fields, IntervalKind in_kind,
                                          const SqlData& in_source, SqlData& io_target)
{
    const SqlTypeMetadata& type = *io_target.GetMetadata();
    const int16_t scale = type.GetScale();
    const uint32_t leading = in_fields[in_kind.first];
    const bool negative = in_fields.isNegative;
    const short sign = negative ? -1 : 1;
    // For seconds this also keeps the product further down within 64 bits: 999999999 times 10^9 is
    // just under 10^18.
    if (in_kind.HasSeconds() && !IsIntervalInRange(in_fields, in_kind))
    {
        return FieldOverflow(CONV_OVERFLOW_INVALID);
    }
    // The digits left of the point are the precision less the scale: precision 5 with scale 2
    // leaves three, so 999 fits and 1000 is refused.
    if (DigitCount(leading) > type.GetPrecision() - scale)
    {
        return ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(negative ? CONV_OVERFLOW_TOO_SMALL
                                                                           : CONV_OVERFLOW_TOO_LARGE);
    }
    TDWExactNumericType& target = SqlToSql::ValueIn<TDWExactNumericType>(io_target);
    if (!in_kind.HasSeconds())
    {
        target = TDWExactNumericType(uint64_t{leading}, 0, sign);
        return AutoPtr<ConversionResult>();
    }
    const int precision = SecondsPrecision(in_source);
    // Joins seconds and fraction into one integer: 12 seconds and fraction 500 at precision 3 give
    // 12 * 1000 + 500 = 12500, which stands for 12.500. SetScale then brings the number to the
    // target's scale.
    target = TDWExactNumericType(uint64_t{leading} * POWERS_OF_TEN[precision] + in_fields.fraction, precision, sign);
    target.SetScale(scale);
    // A zero fraction loses nothing when decimals are cut; any other one is reported as soon as
    // the target has fewer decimals than the source.
    if (precision > scale && 0 != in_fields.fraction)
    {
        return ConversionResult::FRACTIONAL_TRUNCATION_CONV_RESULT(CutOfSign(negative));
    }
    return AutoPtr<ConversionResult>();
}

// ---- Intervals into intervals -------------------------------------------------

AutoPtr<ConversionResult> ConvertIntervalFields(const IntervalFields& in_source, IntervalKind in_from,
                                                IntervalKind in_to, const SqlData& in_sourceHolder,
                                                const SqlData& in_targetHolder, IntervalFields& out_target)
{
    // The target's units are filled first, so out_target holds fields even when an overflow is
    // returned below.
    const IntervalReexpression outcome = ReexpressInterval(in_source, in_from, in_to, out_target);
    const bool negative = in_source.isNegative;
    // The fraction is rescaled only when both kinds have seconds; otherwise the target stays as
    // ReexpressInterval left it.
    const bool withSeconds = in_from.HasSeconds() && in_to.HasSeconds();
    bool cut = false;
    uint64_t fraction = in_source.fraction;
    int targetPrecision = 0;
    if (withSeconds)
    {
        const int sourcePrecision = SecondsPrecision(in_sourceHolder);
        targetPrecision = SecondsPrecision(in_targetHolder);
        // From precision 6 to 3, a fraction of 123456 is divided by 1000: 123 stays, and the
        // remainder 456 marks the cut.
        if (targetPrecision < sourcePrecision)
        {
            const uint64_t divisor = POWERS_OF_TEN[sourcePrecision - targetPrecision];
            cut = 0 != fraction % divisor;
            fraction /= divisor;
        }
        else
        {
            // From precision 3 to 6, 123 becomes 123000. Even the largest 32-bit fraction times
            // 10^9, about 4.3 * 10^18, fits the 64-bit product.
            fraction *= POWERS_OF_TEN[targetPrecision - sourcePrecision];
        }
        // A scaled fraction too big for the field is not stored. It is above every power of ten in
        // the table, so the last test for seconds still catches it.
        if (fraction <= std::numeric_limits<uint32_t>::max())
        {
            out_target.fraction = static_cast<uint32_t>(fraction);
        }
    }
    // The leading total in 64 bits: past 32 bits the field holds 0 and the
    // total has more digits than any leading precision allows.
    if (ExceedsPrecision(outcome.leadingTotal, LeadingPrecision(in_targetHolder)))
    {
        return FieldOverflow(SideOfSign(negative));
    }
    if (withSeconds)
    {
        // A fraction that reaches the power of ten of its precision, such as 1000 at precision 3,
        // is no longer a part of one second and gets the same result as cut digits.
        return cut || fraction >= POWERS_OF_TEN[targetPrecision]
                   ? ConversionResult::FRACTIONAL_TRUNCATION_CONV_RESULT(CutOfSign(negative))
                   : AutoPtr<ConversionResult>();
    }
    // A nonzero part that ReexpressInterval had to drop makes this an overflow, not a truncation.
    return outcome.droppedNonZero ? FieldOverflow(CONV_OVERFLOW_INVALID) : AutoPtr<ConversionResult>();
}

// ---- Text into intervals ---------------------------------------------------------

namespace {

/// What the day-time reader found: the fields by unit (day to second), the
/// fraction as written, the number of fields read (the fraction counts) and
/// the first field.
struct DayTimeText
{
    // Held in 64 bits so that the unit arithmetic in FoldDayTime cannot overflow: the reader
    // supplies 32-bit values, and 4294967295 days are about 3.7 * 10^14 seconds.
    uint64_t fields[4] = {};
    // The digits '.05' are kept as 5 with two digits, so this value has a meaning only together
    // with fractionDigits.
    uint32_t fraction = 0;
    int fractionDigits = 0;
    int count = 0;
    IntervalUnit first = IntervalUnit::DAY;
    bool isNegative = false;

    // Takes DAY to SECOND only, since the array starts at the day; a year or month would fall
    // outside it.
    uint64_t& operator[](IntervalUnit in_unit) { return fields[UnitIndex(in_unit) - UnitIndex(IntervalUnit::DAY)]; }
};

// A single number goes into years whatever the kind, and FoldYearMonth decides whether it means
// years or months. oneNumber tells '5' from '5-0', which hold the same two values.
struct YearMonthText
{
    uint32_t years = 0;
    uint32_t months = 0;
    bool oneNumber = true;
    bool isNegative = false;
};

// Called only with a failed status. A status without a case of its own, invalid text included,
// becomes the invalid character result.
AutoPtr<ConversionResult> StatusResult(ConversionStatus in_status)
{
    switch (in_status)
    {
    case CONVERSION_STATUS_FIELD_OVERFLOW:
        return FieldOverflow(CONV_OVERFLOW_INVALID);
    case CONVERSION_STATUS_NEGATIVE_OVERFLOW:
        return FieldOverflow(CONV_OVERFLOW_TOO_SMALL);
    case CONVERSION_STATUS_POSITIVE_OVERFLOW:
        return FieldOverflow(CONV_OVERFLOW_TOO_LARGE);
    default:
        return ConversionResult::INVALID_CHAR_VAL_FOR_CAST();
    }
}

// A plain comparison does not depend on the locale and is defined for negative char values, unlike
// std::isdigit.
bool IsDigit(char in_char)
{
    return in_char >= '0' && in_char <= '9';
}

/// Blanks (the space character) and the sign off the text; false when
/// nothing is left.
bool SignedBody(const char*& io_text, size_t& io_length, bool& out_isNegative)
{
    out_isNegative = !LTrimAndGetSign(io_text, io_length);
    // Without this loop the readers would meet a blank after the last field as a separator or a
    // stray character.
    while (0 < io_length && ' ' == io_text[io_length - 1])
    {
        --io_length;
    }
    return 0 < io_length;
}

/// The first field from the character after the leading digits: the end or
/// a blank a day, a point the seconds, a colon the hours, or the minutes when
/// the digits after it end in a point.
bool FindFirstField(const char* in_text, const char* in_end, IntervalUnit& out_first)
{
    // This only looks ahead: the caller's cursor stays put and the fields are parsed later. '1
    // 02:03' starts at the day, '5.25' at the seconds, '10:20.5' at the minutes, and both '10:20'
    // and '10:20:30' at the hours.
    const char* scan = in_text;
    while (scan != in_end && IsDigit(*scan))
    {
        ++scan;
    }
    if (scan == in_end || ' ' == *scan)
    {
        out_first = IntervalUnit::DAY;
        return true;
    }
    if ('.' == *scan)
    {
        out_first = IntervalUnit::SECOND;
        return true;
    }
    if (':' != *scan)
    {
        return false;
    }
    ++scan;
    while (scan != in_end && IsDigit(*scan))
    {
        ++scan;
    }
    out_first = scan != in_end && '.' == *scan ? IntervalUnit::MINUTE : IntervalUnit::HOUR;
    return true;
}

// Nothing is stored until the whole rest has been read. A character that is not a digit makes the
// text invalid even after ten digits, while too many digits alone are an overflow.
ConversionStatus ParseFractionalSeconds(const char* in_cursor, const char* in_end, DayTimeText& io_text)
{
    int digits = 0;
    uint32_t value = 0;
    for (; in_cursor != in_end; ++in_cursor)
    {
        if (!IsDigit(*in_cursor))
        {
            return CONVERSION_STATUS_INVALID_TEXT;
        }
        // Only nine digits enter the value, so it is at most 999999999 and fits 32 bits; further
        // digits are just counted.
        if (digits < 9)
        {
            value = value * 10 + static_cast<uint32_t>(*in_cursor - '0');
        }
        ++digits;
    }
    if (digits > 9)
    {
        return CONVERSION_STATUS_FIELD_OVERFLOW;
    }
    io_text.fraction = value;
    io_text.fractionDigits = digits;
    ++io_text.count;
    return CONVERSION_STATUS_SUCCESS;
}

// Walks from the first unit found towards the seconds: '1 02:03:04.5' gives 1, 2, 3 and 4 with
// fraction 5, and a count of 5. Whether these fields suit the wanted kind is settled later by
// FoldDayTime and TextToInterval.
ConversionStatus CharToDaySecondInterval(const char* in_text, size_t in_length, DayTimeText& out_text)
{
    if (!SignedBody(in_text, in_length, out_text.isNegative))
    {
        return CONVERSION_STATUS_INVALID_TEXT;
    }
    const char* cursor = in_text;
    const char* const end = in_text + in_length;
    if (!FindFirstField(cursor, end, out_text.first))
    {
        return CONVERSION_STATUS_INVALID_TEXT;
    }
    // The separator after the day, hour, minute and second.
    static const char SEPARATORS[] = {' ', ':', ':', '.'};
    for (int index = UnitIndex(out_text.first); index <= UnitIndex(IntervalUnit::SECOND); ++index)
    {
        const IntervalUnit unit = static_cast<IntervalUnit>(index);
        uint32_t value = 0;
        // The tests below rely on this call to move the cursor past the digits it has read. The
        // third argument is true for the first field only.
        const ConversionStatus status = CharToIntervalTypesConversion::ParseIntervalField(
            cursor, end, unit == out_text.first, out_text.isNegative, value);
        if (CONVERSION_STATUS_SUCCESS != status)
        {
            return status;
        }
        out_text[unit] = value;
        ++out_text.count;
        if (cursor == end)
        {
            return CONVERSION_STATUS_SUCCESS;
        }
        // The array starts at the day, so a blank is accepted after the day only, a colon after
        // hours and minutes, and a point after the seconds.
        if (SEPARATORS[index - UnitIndex(IntervalUnit::DAY)] != *cursor)
        {
            return CONVERSION_STATUS_INVALID_TEXT;
        }
        // A separator may end the text: '5.' is five seconds without a fraction, and count stays
        // 1.
        if (++cursor == end)
        {
            return CONVERSION_STATUS_SUCCESS;
        }
    }
    // Reached only past a point that follows the seconds, with at least one character left to
    // read.
    return ParseFractionalSeconds(cursor, end, out_text);
}

// '2-07' gives years 2 and months 7. The month must be below 12 here, whereas day-time fields are
// checked for range only after folding.
ConversionStatus CharToYearMonthInterval(const char* in_text, size_t in_length, YearMonthText& out_text)
{
    if (!SignedBody(in_text, in_length, out_text.isNegative))
    {
        return CONVERSION_STATUS_INVALID_TEXT;
    }
    const char* cursor = in_text;
    const char* const end = in_text + in_length;
    ConversionStatus status =
        CharToIntervalTypesConversion::ParseIntervalField(cursor, end, true, out_text.isNegative, out_text.years);
    // Text that ends after its first number leaves here with success, oneNumber still true and
    // months 0.
    if (CONVERSION_STATUS_SUCCESS != status || cursor == end)
    {
        return status;
    }
    if ('-' != *cursor)
    {
        return CONVERSION_STATUS_INVALID_TEXT;
    }
    ++cursor;
    status = CharToIntervalTypesConversion::ParseIntervalField(cursor, end, false, out_text.isNegative, out_text.months);
    // Whatever goes wrong with the months is reported as invalid text, not with the parser's own
    // status; characters left over and a month of 12 count as well.
    if (CONVERSION_STATUS_SUCCESS != status || cursor != end || out_text.months >= 12)
    {
        return CONVERSION_STATUS_INVALID_TEXT;
    }
    out_text.oneNumber = false;
    return CONVERSION_STATUS_SUCCESS;
}

/// Folds the fields read into the day-time kind: every field is counted in
/// the target's last unit (finer fields must be whole multiples of it), then
/// split from the last unit up; the leading field takes the rest in 64 bits.
bool FoldDayTime(DayTimeText& io_text, IntervalKind in_kind, uint64_t& out_leading, IntervalFields& out_fields)
{
    const uint64_t day = io_text[IntervalUnit::DAY];
    // '90' for MINUTE TO SECOND is 90 minutes. The day is cleared before the store because the
    // leading unit may be the day itself, which must then keep the number.
    if (1 == io_text.count && IntervalUnit::DAY == io_text.first)
    {
        // One plain number counts in the kind's leading unit.
        io_text[IntervalUnit::DAY] = 0;
        io_text[in_kind.first] = day;
    }
    else if (2 == io_text.count && 0 == day && 0 == io_text[IntervalUnit::SECOND] && 0 == io_text.fraction &&
             in_kind.HasSeconds() && !in_kind.Has(IntervalUnit::HOUR))
    {
        // 'M:S' for the kinds whose fields end in minutes and seconds.
        io_text[IntervalUnit::SECOND] = io_text[IntervalUnit::MINUTE];
        // '10:30' was read as hours and minutes and now becomes 10 minutes and 30 seconds. The
        // fields move starting with the finest unit, so none is overwritten before it has been
        // copied.
        io_text[IntervalUnit::MINUTE] = io_text[IntervalUnit::HOUR];
        io_text[IntervalUnit::HOUR] = 0;
    }
    // A kind without seconds has no place for a nonzero fraction; '.0' passes.
    if (!in_kind.HasSeconds() && 0 != io_text.fraction)
    {
        return false;
    }
    uint64_t total = 0;
    for (int index = UnitIndex(IntervalUnit::DAY); index <= UnitIndex(IntervalUnit::SECOND); ++index)
    {
        const IntervalUnit unit = static_cast<IntervalUnit>(index);
        const uint64_t value = io_text[unit];
        // The comparison relies on units being ordered from coarse to fine. '1 02:30' for HOUR TO
        // MINUTE adds up to 1440 + 120 + 30 = 1590 minutes.
        if (unit <= in_kind.last)
        {
            total += value * UnitsPer(unit, in_kind.last);
            continue;
        }
        const uint64_t size = UnitsPer(in_kind.last, unit);
        // Each finer field is tested on its own, not as part of a sum: for DAY, 48 hours add 2
        // days, while 30 hours fail.
        if (0 != value % size)
        {
            return false;
        }
        total += value / size;
    }
    // The 1590 minutes split into 1590 % 60 = 30 minutes, and the remaining 26 are the leading
    // hours.
    for (int index = UnitIndex(in_kind.last); index > UnitIndex(in_kind.first); --index)
    {
        const uint64_t size = UnitsPer(static_cast<IntervalUnit>(index - 1), static_cast<IntervalUnit>(index));
        out_fields.units[index] = static_cast<uint32_t>(total % size);
        total /= size;
    }
    // Handed back apart from the fields because it may not fit their 32 bits; TextToInterval
    // checks and stores it.
    out_leading = total;
    out_fields.fraction = io_text.fraction;
    out_fields.isNegative = io_text.isNegative;
    return true;
}

bool FoldYearMonth(const YearMonthText& in_text, IntervalKind in_kind, uint64_t& out_leading,
                   IntervalFields& out_fields)
{
    out_fields.isNegative = in_text.isNegative;
    // For MONTH, '15' is 15 months and '2-03' is 2 * 12 + 3 = 27. The years are widened before the
    // multiplication, so a large number cannot wrap.
    if (IntervalUnit::MONTH == in_kind.first)
    {
        out_leading = in_text.oneNumber ? in_text.years : uint64_t{in_text.years} * 12 + in_text.months;
        return true;
    }
    out_leading = in_text.years;
    // A single number for YEAR TO MONTH counts years, and the months become 0.
    if (in_kind.Has(IntervalUnit::MONTH))
    {
        out_fields[IntervalUnit::MONTH] = in_text.months;
        return true;
    }
    // YEAR takes one number only.
    return in_text.oneNumber;
}

} // namespace

// Reads, folds, then checks against the target's precisions. out_stored is only ever set to true,
// once out_fields holds a full set of fields, so the caller has to clear it beforehand. It is also
// true for results that fail later, such as a leading field with too many digits.
AutoPtr<ConversionResult> TextToInterval(const char* in_text, size_t in_length, IntervalKind in_kind,
                                         const SqlData& in_target, IntervalFields& out_fields, bool& out_stored)
{
    uint64_t leading = 0;
    int fractionDigits = 0;
    bool folded = false;
    if (in_kind.IsYearMonth())
    {
        YearMonthText text;
        const ConversionStatus status = CharToYearMonthInterval(in_text, in_length, text);
        if (CONVERSION_STATUS_SUCCESS != status)
        {
            return StatusResult(status);
        }
        folded = FoldYearMonth(text, in_kind, leading, out_fields);
    }
    else
    {
        DayTimeText text;
        const ConversionStatus status = CharToDaySecondInterval(in_text, in_length, text);
        if (CONVERSION_STATUS_SUCCESS != status)
        {
            return StatusResult(status);
        }
        fractionDigits = text.fractionDigits;
        folded = FoldDayTime(text, in_kind, leading, out_fields);
    }
    // The text was well formed but does not fit the kind. out_fields may be partly filled by now,
    // and out_stored is left untouched.
    if (!folded)
    {
        return FieldOverflow(CONV_OVERFLOW_INVALID);
    }
    // The precision test below takes the 64-bit value, not this field, so the 0 stored for a
    // larger total cannot pass for a real one.
    out_fields[in_kind.first] = leading <= std::numeric_limits<uint32_t>::max() ? static_cast<uint32_t>(leading) : 0;
    out_stored = true;

    const bool negative = out_fields.isNegative;
    if (ExceedsPrecision(leading, LeadingPrecision(in_target)))
    {
        return FieldOverflow(SideOfSign(negative));
    }
    if (!IsIntervalInRange(out_fields, in_kind))
    {
        return ConversionResult::INVALID_CHAR_VAL_FOR_CAST();
    }
    if (in_kind.HasSeconds())
    {
        const int precision = SecondsPrecision(in_target);
        const uint32_t written = out_fields.fraction;
        // '1.2345' at precision 2 arrives as 2345 with four digits, and 2345 / 100 leaves 23.
        if (fractionDigits > precision)
        {
            out_fields.fraction = static_cast<uint32_t>(written / POWERS_OF_TEN[fractionDigits - precision]);
            if (0 != written)
            {
                return ConversionResult::FRACTIONAL_TRUNCATION_CONV_RESULT(CutOfSign(negative));
            }
        }
        else
        {
            // '1.5' at precision 6 is 500000 millionths.
            out_fields.fraction = static_cast<uint32_t>(written * POWERS_OF_TEN[precision - fractionDigits]);
        }
    }
    return AutoPtr<ConversionResult>();
}

} // namespace SqlToSqlImpl
} // namespace Support
} // namespace Tavro
