// A MINUTE TO SECOND interval: minutes, seconds (0 to 59) and a fraction
// of a second.
// Every field is unsigned and the sign is held apart; zero (fraction
// included) is always positive. Text form, e.g. '0:05.25'.
//
// The fraction counts units of 10^-p seconds, p being the fractional-seconds
// precision of the value's type, which the caller holds beside the value:
// '.5' is 5 at precision 1 and 500000 at precision 6. Values compare and
// combine correctly only at the same precision.
#pragma once

#include "Support/TypedDataWrapper/TDWIntervalCommon.h"
#include "Support/tavro_wstring.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {

class TDWExactNumericType;

class TDWMinuteSecondInterval
{
public:
    // The layout is read as stored bytes (hashing, row buffers): the fields,
    // then one sign byte.
    uint32_t Minute;
    uint32_t Second;
    uint32_t Fraction;
    bool IsNegative;

    /// Zero.
    TDWMinuteSecondInterval();

    /// Raises the class's invalid-value error when a field before the
    /// fraction is out of range (the fraction is not tested); a zero value is
    /// made positive.
    TDWMinuteSecondInterval(uint32_t in_minute, uint32_t in_second, uint32_t in_fraction, bool in_isNegative);

    /// Parses the text (converted to the application's narrow encoding) as
    /// Set does.
    TDWMinuteSecondInterval(const tavro_wstring& in_value, uint32_t in_leadingPrecision,
                            uint32_t in_fractionalPrecision, bool in_throwOnError);

    /// Parses interval text whose leading field must be below
    /// 10^in_leadingPrecision and whose fraction has at most
    /// in_fractionalPrecision digits; the fraction is scaled to that
    /// precision. A failure raises when in_throwOnError is true; otherwise
    /// every field becomes 4294967295 and the value is not valid. Without
    /// raising, fields out of range are kept as parsed.
    void Set(const char* in_value, size_t in_length, uint32_t in_leadingPrecision, uint32_t in_fractionalPrecision,
             bool in_throwOnError);

    /// The fields before the fraction are in range.
    bool IsValid() const;
    /// The leading field and the fraction are below 1,000,000,000 and the
    /// other fields in range.
    static bool Validate(uint32_t in_minute, uint32_t in_second, uint32_t in_fraction);

    /// The fraction, when not zero, is written with exactly in_precision
    /// digits: padded with leading zeros, or cut to its first digits.
    std::string ToString(int16_t in_precision) const;

    /// MurmurHash3 of the stored value at in_bytes (its fields and the sign
    /// byte, without padding), with the seed; this object is not read.
    uint64_t Hash(const unsigned char* in_bytes, uint32_t in_seed) const;

    bool operator==(const TDWMinuteSecondInterval& in_other) const;
    bool operator!=(const TDWMinuteSecondInterval& in_other) const;
    bool operator<(const TDWMinuteSecondInterval& in_other) const;
    bool operator<=(const TDWMinuteSecondInterval& in_other) const;
    bool operator>(const TDWMinuteSecondInterval& in_other) const;
    bool operator>=(const TDWMinuteSecondInterval& in_other) const;

    /// Negates this value in place.
    TDWMinuteSecondInterval& operator-();

    /// Both operands carry fractions at in_precision (0 to 9). Raise the
    /// invalid-value error when the result is out of range.
    TDWMinuteSecondInterval Add(const TDWMinuteSecondInterval& in_other, int16_t in_precision) const;
    TDWMinuteSecondInterval Subtract(const TDWMinuteSecondInterval& in_other, int16_t in_precision) const;

    /// Raise "IntervalArithOverflow" when this value is invalid or the
    /// product's leading field is out of range.
    TDWMinuteSecondInterval Multiply(unsigned long long in_number, int16_t in_precision) const;
    TDWMinuteSecondInterval Multiply(long long in_number, int16_t in_precision) const;
    TDWMinuteSecondInterval Multiply(double in_number, int16_t in_precision) const;
    TDWMinuteSecondInterval Multiply(const TDWExactNumericType& in_number, int16_t in_precision) const;

    /// This value must be valid. Raise "IntervalArithOverflow" for a zero
    /// divisor or a quotient whose leading field is out of range.
    TDWMinuteSecondInterval Divide(unsigned long long in_number, int16_t in_precision) const;
    TDWMinuteSecondInterval Divide(long long in_number, int16_t in_precision) const;
    TDWMinuteSecondInterval Divide(double in_number, int16_t in_precision) const;
    TDWMinuteSecondInterval Divide(const TDWExactNumericType& in_number, int16_t in_precision) const;

    template <class Number, std::enable_if_t<TDWIntervalNarrowOperand<Number>, int> = 0>
    TDWMinuteSecondInterval Multiply(Number in_number, int16_t in_precision) const
    {
        return Multiply(static_cast<TDWIntervalWideOperand<Number>>(in_number), in_precision);
    }

    template <class Number, std::enable_if_t<TDWIntervalNarrowOperand<Number>, int> = 0>
    TDWMinuteSecondInterval Divide(Number in_number, int16_t in_precision) const
    {
        return Divide(static_cast<TDWIntervalWideOperand<Number>>(in_number), in_precision);
    }
};

} // namespace Support
} // namespace Tavro
