// The checks a float or double passes before it becomes an integer, a bit, an
// interval field or an exact value, in both directions. Range tests compare
// the untruncated value exactly: 2147483647.5 is too large for a 32-bit
// integer although its integer part fits. NaN fails every test (a cast of it
// is undefined), so it is caught first.
#pragma once

#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/IConversionListener.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sqltypes.h>
#include <type_traits>

namespace Tavro {
namespace Support {
namespace ApproxNumImpl {

enum class Range
{
    IN_RANGE,
    TOO_LARGE,
    TOO_SMALL,
    NOT_A_NUMBER
};

template <class F>
bool IsNan(F in_value)
{
    // Inline: the range tests run once per value on the conversion paths.
    return std::isnan(in_value);
}

/// Where the value lies against the integer type I, compared exactly as
/// real numbers: too large above the largest value, too small below the
/// smallest (0 for unsigned types, so -0.5 does not fit one). A float is
/// compared as a double, which holds it and every bound of up to 32 bits
/// exactly; a 64-bit bound M is not held, but no double lies between M and
/// M + 1, a power of two.
template <class I, class F>
Range RangeAgainstInteger(F in_value)
{
    const double value = static_cast<double>(in_value);
    constexpr double lower = static_cast<double>(std::numeric_limits<I>::min());
    if (IsNan(in_value))
    {
        return Range::NOT_A_NUMBER;
    }
    bool tooLarge = false;
    if constexpr (std::numeric_limits<I>::digits < std::numeric_limits<double>::digits)
    {
        tooLarge = value > static_cast<double>(std::numeric_limits<I>::max());
    }
    else
    {
        tooLarge = value >= 2.0 * static_cast<double>(std::numeric_limits<I>::max() / 2 + 1);
    }
    if (tooLarge)
    {
        return Range::TOO_LARGE;
    }
    return (value < lower) ? Range::TOO_SMALL : Range::IN_RANGE;
}

/// The side of an out-of-range result: by sign, invalid for NaN.
inline TypeConversionOverflowSpecifier OverflowSide(Range in_range)
{
    switch (in_range)
    {
    case Range::TOO_LARGE:
        return CONV_OVERFLOW_TOO_LARGE;
    case Range::TOO_SMALL:
        return CONV_OVERFLOW_TOO_SMALL;
    default:
        return CONV_OVERFLOW_INVALID;
    }
}

template <class F>
TypeConversionOverflowSpecifier SideOfSign(F in_value)
{
    return (in_value < 0) ? CONV_OVERFLOW_TOO_SMALL : CONV_OVERFLOW_TOO_LARGE;
}

/// A cut fraction of a value moves it toward zero.
template <class F>
TypeConversionFractionalTruncationSpecifier CutSideOfSign(F in_value)
{
    return (in_value < 0) ? CONV_TRUNCATION_ROUNDED_UP : CONV_TRUNCATION_ROUNDED_DOWN;
}

/// The side of NaN or an infinity that cannot become an exact value or an
/// interval; IN_RANGE for a finite value.
template <class F>
Range NonFiniteRange(F in_value)
{
    if (IsNan(in_value))
    {
        return Range::NOT_A_NUMBER;
    }
    if (std::isinf(in_value))
    {
        return (in_value < 0) ? Range::TOO_SMALL : Range::TOO_LARGE;
    }
    return Range::IN_RANGE;
}

template <class F>
bool HasFraction(F in_value)
{
    return in_value != std::floor(in_value);
}

/// A double rounded to the nearest float without the undefined cast of a
/// value beyond the float range: such a value becomes the largest float when
/// within half a unit of it, else an infinity. NaN stays NaN.
inline float RoundToFloat(double in_value)
{
    // Half a unit in the last place above FLT_MAX: the tie rounds to even,
    // which is the infinity.
    constexpr double roundsToInfinity = static_cast<double>(FLT_MAX) + 0x1p103;
    if (in_value >= roundsToInfinity)
    {
        return std::numeric_limits<float>::infinity();
    }
    if (in_value <= -roundsToInfinity)
    {
        return -std::numeric_limits<float>::infinity();
    }
    if (in_value > FLT_MAX)
    {
        return FLT_MAX;
    }
    if (in_value < -FLT_MAX)
    {
        return -FLT_MAX;
    }
    return static_cast<float>(in_value);
}

/// Whether a double lies beyond the finite float range (the result of
/// RoundToFloat is then an infinity or the largest float).
inline Range FloatRange(double in_value)
{
    if (in_value > static_cast<double>(FLT_MAX))
    {
        return Range::TOO_LARGE;
    }
    return (in_value < -static_cast<double>(FLT_MAX)) ? Range::TOO_SMALL : Range::IN_RANGE;
}

/// A float or double as a bit, written at in_target unless it is null (a
/// length-only request): NaN, a value below 0 and one from 2 on are 22003 by
/// side with nothing written; a value strictly between 0 and 2 other than 1
/// becomes 0 below 1 and 1 above, with 01S07.
template <class F>
void WriteBit(F in_value, void* in_target, IConversionListener& in_listener)
{
    const Range range = IsNan(in_value)   ? Range::NOT_A_NUMBER
                        : (in_value >= 2) ? Range::TOO_LARGE
                        : (in_value < 0)  ? Range::TOO_SMALL
                                          : Range::IN_RANGE;
    if (Range::IN_RANGE != range)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(OverflowSide(range)));
        return;
    }
    if (in_target)
    {
        *static_cast<unsigned char*>(in_target) = (in_value < 1) ? 0 : 1;
    }
    if (0 != in_value && 1 != in_value)
    {
        in_listener.Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_TRUNCATION_ROUNDED_DOWN));
    }
}

/// The integer part of a float or double as the integer I, written at
/// in_target unless it is null; false, with 22003 posted by side (invalid
/// for NaN) and nothing written, when the untruncated value is out of I's
/// range.
template <class I, class F>
bool WriteIntegerPart(F in_value, void* in_target, IConversionListener& in_listener)
{
    const Range range = RangeAgainstInteger<I>(in_value);
    if (Range::IN_RANGE != range)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(OverflowSide(range)));
        return false;
    }
    if (in_target)
    {
        const I integer = static_cast<I>(in_value);
        std::memcpy(in_target, &integer, sizeof integer);
    }
    return true;
}

/// A float copied, a double rounded to the nearest float, written at
/// in_target unless it is null; a double beyond the float range is 22003 by
/// side with the rounded value (an infinity or the largest float) written.
template <class F>
void WriteFloat(F in_value, void* in_target, IConversionListener& in_listener)
{
    if constexpr (std::is_same<F, float>::value)
    {
        (void)in_listener;
        if (in_target)
        {
            std::memcpy(in_target, &in_value, sizeof in_value);
        }
    }
    else
    {
        if (in_target)
        {
            const float rounded = RoundToFloat(in_value);
            std::memcpy(in_target, &rounded, sizeof rounded);
        }
        const Range range = FloatRange(in_value);
        if (Range::IN_RANGE != range)
        {
            in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(OverflowSide(range)));
        }
    }
}

/// The largest leading field an interval takes.
constexpr uint32_t MAX_INTERVAL_LEADING_FIELD = 999999999;

/// Whether the magnitude's integer part fits a leading field of in_precision
/// digits (and at most 999,999,999). The magnitude is finite and not
/// negative.
template <class F>
bool FitsLeadingField(F in_magnitude, uint64_t in_precision)
{
    if (in_magnitude > static_cast<F>(MAX_INTERVAL_LEADING_FIELD))
    {
        return false;
    }
    const uint32_t whole = static_cast<uint32_t>(in_magnitude);
    return NumberConverter::GetNumberOfDigits(whole) <= in_precision;
}

/// The fractional part of the magnitude in units of 10^-precision, cut to
/// an integer, computed in the source's own arithmetic. Precisions above 9
/// count as 9 (a fraction field counts at most nanoseconds), negative ones
/// as 0. out_cut is set when the scaled fraction had digits beyond.
template <class F>
uint32_t ScaledFraction(F in_magnitude, int16_t in_precision, bool& out_cut)
{
    const int digits = (in_precision < 0) ? 0 : (in_precision > 9 ? 9 : in_precision);
    const F scaled = (in_magnitude - std::floor(in_magnitude)) * static_cast<F>(std::pow(10.0, digits));
    const uint32_t fraction = static_cast<uint32_t>(scaled);
    out_cut = scaled > static_cast<F>(fraction);
    return fraction;
}

} // namespace ApproxNumImpl
} // namespace Support
} // namespace Tavro
