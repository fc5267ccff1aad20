// A HOUR TO MINUTE interval: hours and minutes (0 to 59).
// Every field is unsigned and the sign is held apart; zero is always
// positive. Text form: an optional sign, then the fields, e.g. '27:05'.
#pragma once

#include "Support/TypedDataWrapper/TDWIntervalCommon.h"
#include "Support/tavro_wstring.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {

class TDWExactNumericType;

class TDWHourMinuteInterval
{
public:
    // The layout is read as stored bytes (hashing, row buffers): the fields,
    // then one sign byte.
    uint32_t Hour;
    uint32_t Minute;
    bool IsNegative;

    /// Zero.
    TDWHourMinuteInterval();

    /// Raises the class's invalid-value error when a field is out of range;
    /// a zero value is made positive.
    TDWHourMinuteInterval(uint32_t in_hour, uint32_t in_minute, bool in_isNegative);

    /// Parses the text (converted to the application's narrow encoding) as
    /// Set does.
    TDWHourMinuteInterval(const tavro_wstring& in_value, uint32_t in_leadingFieldPrecision, bool in_throwOnError);

    /// Parses interval text whose leading field must be below
    /// 10^in_leadingFieldPrecision. A failure raises when in_throwOnError is
    /// true; otherwise every field becomes 4294967295 and the value is not
    /// valid. Without raising, fields out of range are kept as parsed.
    void Set(const char* in_value, size_t in_length, uint32_t in_leadingFieldPrecision, bool in_throwOnError);

    bool IsValid() const;
    static bool Validate(uint32_t in_hour, uint32_t in_minute);

    std::string ToString() const;

    /// MurmurHash3 of the stored value at in_bytes (its fields and the sign
    /// byte, without padding), with the seed; this object is not read.
    uint64_t Hash(const unsigned char* in_bytes, uint32_t in_seed) const;

    bool operator==(const TDWHourMinuteInterval& in_other) const;
    bool operator!=(const TDWHourMinuteInterval& in_other) const;
    bool operator<(const TDWHourMinuteInterval& in_other) const;
    bool operator<=(const TDWHourMinuteInterval& in_other) const;
    bool operator>(const TDWHourMinuteInterval& in_other) const;
    bool operator>=(const TDWHourMinuteInterval& in_other) const;

    /// Negates this value in place.
    TDWHourMinuteInterval& operator-();

    /// Raise the invalid-value error when the result is out of range.
    TDWHourMinuteInterval operator+(const TDWHourMinuteInterval& in_other) const;
    TDWHourMinuteInterval operator-(const TDWHourMinuteInterval& in_other) const;

    /// Adds without the range test: the result may be invalid.
    TDWHourMinuteInterval& operator+=(const TDWHourMinuteInterval& in_other);

    /// Raise "IntervalArithOverflow" when this value is invalid or the
    /// product's leading field is out of range.
    TDWHourMinuteInterval operator*(unsigned long long in_number) const;
    TDWHourMinuteInterval operator*(long long in_number) const;
    TDWHourMinuteInterval operator*(double in_number) const;
    TDWHourMinuteInterval operator*(const TDWExactNumericType& in_number) const;

    /// This value must be valid. Raise "IntervalArithOverflow" for a zero
    /// divisor or a quotient whose leading field is out of range.
    TDWHourMinuteInterval operator/(unsigned long long in_number) const;
    TDWHourMinuteInterval operator/(long long in_number) const;
    TDWHourMinuteInterval operator/(double in_number) const;
    TDWHourMinuteInterval operator/(const TDWExactNumericType& in_number) const;

    template <class Number, std::enable_if_t<TDWIntervalNarrowOperand<Number>, int> = 0>
    TDWHourMinuteInterval operator*(Number in_number) const
    {
        return *this * static_cast<TDWIntervalWideOperand<Number>>(in_number);
    }

    template <class Number, std::enable_if_t<TDWIntervalNarrowOperand<Number>, int> = 0>
    TDWHourMinuteInterval operator/(Number in_number) const
    {
        return *this / static_cast<TDWIntervalWideOperand<Number>>(in_number);
    }
};

} // namespace Support
} // namespace Tavro
