#pragma once

// What the value conversions of the whole driver share beyond the number
// converter: process-wide switches that tune how numbers, times, intervals and
// decimal text are converted, the hand-over of a conversion result to a
// warning listener, and the text of interval values.
//
// The switches are written once, while the ODBC layer initialises the driver
// (from the DSI driver property named beside each), before any conversion
// runs; afterwards every thread reads them without a lock.

#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/TypedDataWrapper/TDWTypeClasses.h"

namespace Tavro {
namespace Support {

class ConversionResult;
class IWarningListener;

class ConversionUtilities
{
public:
    // Property 17, default true: exact numeric to character keeps a leading
    // zero before the point ("0.5" rather than ".5"), as clients print it.
    static bool s_keepNumstringLeadingZero;
    // Property 27, default false: exact numeric to character writes a zero
    // with its scale ("0.00"); set, a zero is "0" whatever its scale.
    static bool s_numstringTruncateZero;
    // Property 21, default false: GetLeadingIntervalField pads the leading
    // field with zeros up to the leading precision.
    static bool s_padIntervalLeadingField;
    // Property 25, default false: timestamp to character keeps a zero fraction.
    static bool s_keepZeroTimestampFraction;
    // Property 26, default false: time to character keeps a zero fraction.
    static bool s_keepZeroTimeFraction;
    // Property 39, default false: text to double goes through tavro_strtod
    // instead of atod. Both are correctly rounded; they differ in the leading
    // blanks they skip.
    static bool s_UseStdlibStrtod;

    // Takes ownership of in_conversionResult (not null) and deletes it after
    // the check, also when the check raises.
    static void CheckConversionResult(IWarningListener* in_warningListener,
                                      ConversionResult* in_conversionResult,
                                      short in_column,
                                      long long in_row);

    // Posts a warning result to the listener and returns false; raises an
    // error result as an ErrorException carrying the row and column. Both
    // pointers must be non-null; the result stays with its owner.
    static bool CheckConversionResultUnsafe(IWarningListener* in_warningListener,
                                            const ConversionResult* in_conversionResult,
                                            short in_column,
                                            long long in_row);
};

// Writes the leading field of an interval's text at the right end of
// in_buffer: a NUL at in_bufferLength - 1, the value's digits before it and a
// "-" before them when in_isNegative; with s_padIntervalLeadingField the
// digits are padded with zeros up to in_leadingPrecision. Returns the first
// character written; the bytes in front are not touched. The leading
// precision must be at most in_bufferLength - 2.
char* GetLeadingIntervalField(unsigned int in_value,
                              bool in_isNegative,
                              unsigned long long in_leadingPrecision,
                              char* in_buffer,
                              unsigned short in_bufferLength);

// Bytes of the SQL character text of a C interval value of type T, with p the
// leading precision and f the fractional precision: a sign, p leading digits,
// the fixed fields of the type, "." and f digits for types with seconds when
// f is not 0, and the NUL. The sign is always reserved.
template <TDWType T>
constexpr unsigned long long ComputeCIntervalToSqlCharSize(unsigned long long in_leadingPrecision,
                                                           short in_fractionalPrecision)
{
    static_assert(IsCIntervalType(T), "C interval types only");

    // Sign and NUL.
    unsigned long long size = in_leadingPrecision + 2;
    // " HH", ":MM", ":SS" and "-MM" are three bytes each.
    switch (T)
    {
    case TDW_C_INTERVAL_DAY_TO_HOUR:
    case TDW_C_INTERVAL_HOUR_TO_MINUTE:
    case TDW_C_INTERVAL_MINUTE_TO_SECOND:
    case TDW_C_INTERVAL_YEAR_TO_MONTH:
        size += 3;
        break;
    case TDW_C_INTERVAL_DAY_TO_MINUTE:
    case TDW_C_INTERVAL_HOUR_TO_SECOND:
        size += 6;
        break;
    case TDW_C_INTERVAL_DAY_TO_SECOND:
        size += 9;
        break;
    default:
        break;
    }

    const bool hasSeconds = T == TDW_C_INTERVAL_DAY_TO_SECOND || T == TDW_C_INTERVAL_HOUR_TO_SECOND ||
                            T == TDW_C_INTERVAL_MINUTE_TO_SECOND || T == TDW_C_INTERVAL_SECOND;
    if (hasSeconds && in_fractionalPrecision != 0)
    {
        // "." and the fraction digits.
        size += static_cast<unsigned long long>(in_fractionalPrecision) + 1;
    }
    return size;
}

} // namespace Support
} // namespace Tavro
