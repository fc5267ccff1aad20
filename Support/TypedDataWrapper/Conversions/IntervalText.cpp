/*
 * Writes an interval as text: the leading field, then two-digit fields with their separators, then
 * the fraction, as in 1 02:03:04.500. FormatIntervalText reports a field that does not fit through
 * its status. The caller can pass that status with the same fields to
 * RaiseIntervalFieldDoesNotFit, which throws with the offending number.
 */
#include "Support/TypedDataWrapper/Conversions/IntervalText.h"

#include "Support/Exceptions/ProductException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/LocalizableDiagnostic.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Tavro {
namespace Support {

namespace {

// The character depends on the unit that follows it: 3-07 before MONTH, 1 02 before HOUR, and a
// colon before MINUTE and SECOND.
char SeparatorBefore(IntervalUnit in_unit)
{
    switch (in_unit)
    {
    case IntervalUnit::MONTH:
        return '-';
    case IntervalUnit::HOUR:
        return ' ';
    default:
        return ':';
    }
}

[[noreturn]] void RaiseDoesNotFit(const std::string& in_number)
{
    TAVROTHROW(NumberConversionInvalidDataException(
        LocalizableDiagnostic(SUPPORT_ERROR, tavro_wstring(L"NumToStrConvFailed"), {tavro_wstring(in_number)})));
}

} // namespace

void RaiseIntervalFieldDoesNotFit(IntervalKind in_kind, const IntervalFields& in_fields, IntervalTextStatus in_status)
{
    if (IntervalTextStatus::FIELD_TOO_LONG == in_status)
    {
        // Uses the same limit of 100 as FormatIntervalText, so a FIELD_TOO_LONG status leads to
        // the first such field. RaiseDoesNotFit does not return, so the fraction is then not
        // reached.
        for (int index = UnitIndex(in_kind.first) + 1; index <= UnitIndex(in_kind.last); ++index)
        {
            if (in_fields.units[index] >= 100)
            {
                RaiseDoesNotFit(std::to_string(in_fields.units[index]));
            }
        }
    }
    RaiseDoesNotFit(std::to_string(in_fields.fraction));
}

void RaiseLeadingFieldDoesNotFit(IntervalKind in_kind, const IntervalFields& in_fields)
{
    RaiseDoesNotFit((in_fields.isNegative ? "-" : "") + std::to_string(in_fields[in_kind.first]));
}

int FractionDigits(uint32_t in_fraction)
{
    // A zero fraction counts as no digits, so it fits every precision, 0 included.
    return 0 == in_fraction ? 0 : NumberConverter::GetNumberOfDigits(in_fraction);
}

IntervalTextStatus FormatIntervalText(IntervalKind in_kind, const IntervalFields& in_fields, uint64_t in_padPrecision,
                                      int in_fractionDigits, IntervalText& out_text)
{
    // A sign, 20 padded digits and the terminator GetLeadingIntervalField
    // writes.
    char leading[INTERVAL_TEXT_MAX_PADDING + 2];
    const char* const first =
        GetLeadingIntervalField(in_fields[in_kind.first], in_fields.isNegative,
                                std::min(in_padPrecision, INTERVAL_TEXT_MAX_PADDING), leading, sizeof(leading));
    char* out = out_text.chars;
    // The field ends at the buffer's last byte, which holds the terminator; the length runs from
    // first up to that byte and leaves it out.
    const size_t leadingLength = static_cast<size_t>(leading + sizeof(leading) - 1 - first);
    std::memcpy(out, first, leadingLength);
    out += leadingLength;

    IntervalTextStatus status = IntervalTextStatus::WRITTEN;
    for (int index = UnitIndex(in_kind.first) + 1; index <= UnitIndex(in_kind.last); ++index)
    {
        const uint32_t value = in_fields.units[index];
        if (value >= 100)
        {
            // Formatting goes on with the two lowest digits, 123 as 23, so callers must check the
            // status before they use the text.
            status = IntervalTextStatus::FIELD_TOO_LONG;
        }
        *out++ = SeparatorBefore(static_cast<IntervalUnit>(index));
        *out++ = static_cast<char>('0' + value / 10 % 10);
        *out++ = static_cast<char>('0' + value % 10);
    }
    // Everything up to here must survive a cut; MayCutWithin compares this length with the room.
    out_text.wholeLength = static_cast<size_t>(out - out_text.chars);

    if (in_kind.HasSeconds() && 0 < in_fractionDigits)
    {
        *out++ = '.';
        // Zeros go in first and digits are then set from the right, so 1234 with 6 digits becomes
        // 001234. With 3 digits it is too long and the zeros stay.
        std::memset(out, '0', static_cast<size_t>(in_fractionDigits));
        if (FractionDigits(in_fields.fraction) > in_fractionDigits)
        {
            // An earlier FIELD_TOO_LONG is kept, so the error names that field and not the
            // fraction.
            status = IntervalTextStatus::WRITTEN == status ? IntervalTextStatus::FRACTION_TOO_LONG : status;
        }
        else
        {
            uint32_t fraction = in_fields.fraction;
            for (char* digit = out + in_fractionDigits - 1; 0 != fraction; --digit)
            {
                *digit = static_cast<char>('0' + fraction % 10);
                fraction /= 10;
            }
        }
        out += in_fractionDigits;
    }
    // No terminator is written; length alone marks the end, and ConvertToChar adds its own.
    out_text.length = static_cast<size_t>(out - out_text.chars);
    return status;
}

} // namespace Support
} // namespace Tavro
