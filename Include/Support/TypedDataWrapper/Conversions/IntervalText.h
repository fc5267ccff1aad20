// The text of an interval value as the body of an interval literal, without
// keyword, quotes or qualifier: "-3 04:05:06.789", "5-03", "42". Result
// values fetched as text and parameters bound to character columns write
// the same text; each direction checks the value its own way first.
#pragma once

#include "Support/TypedDataWrapper/Conversions/IntervalFieldEngine.h"

#include <cstddef>
#include <cstdint>

namespace Tavro {
namespace Support {

/// The room for the longest text: a sign, a leading field of up to 20
/// digits, " HH:MM:SS", the point and nine fraction digits.
constexpr size_t INTERVAL_TEXT_CAPACITY = 48;

/// The widest zero padding of the leading field.
constexpr uint64_t INTERVAL_TEXT_MAX_PADDING = 20;

struct IntervalText
{
    char chars[INTERVAL_TEXT_CAPACITY];
    /// Characters, without a terminator.
    size_t length = 0;
    /// Characters before the point; the whole length without one.
    size_t wholeLength = 0;
};

enum class IntervalTextStatus
{
    WRITTEN,
    /// The fraction has more digits than the text gives it: its positions
    /// hold zeros, the rest of the text is complete.
    FRACTION_TOO_LONG,
    /// A field after the leading one has more than two digits: the text is
    /// not usable.
    FIELD_TOO_LONG
};

/// Writes the leading field (a "-" before it when negative; zero-padded to
/// min(in_padPrecision, 20) digits when the process-wide padding switch is
/// on), each following field in two digits after its separator ("-" before
/// months, a blank before hours, ":" before minutes and seconds) and, for a
/// kind with seconds and in_fractionDigits (0 to 9) above 0, a "." and the
/// fraction right-aligned in exactly that many digits.
IntervalTextStatus FormatIntervalText(IntervalKind in_kind, const IntervalFields& in_fields, uint64_t in_padPrecision,
                                      int in_fractionDigits, IntervalText& out_text);

/// Raises the number formatter's "NumToStrConvFailed" naming the field that
/// kept FormatIntervalText (which answered in_status) from writing: the
/// first field after the leading one of three digits or more, else the
/// fraction.
[[noreturn]] void RaiseIntervalFieldDoesNotFit(IntervalKind in_kind, const IntervalFields& in_fields,
                                               IntervalTextStatus in_status);

/// Raises "NumToStrConvFailed" naming the leading field, signed as written.
[[noreturn]] void RaiseLeadingFieldDoesNotFit(IntervalKind in_kind, const IntervalFields& in_fields);

/// The number of decimal digits of a fraction; 0 for no fraction.
int FractionDigits(uint32_t in_fraction);

} // namespace Support
} // namespace Tavro
