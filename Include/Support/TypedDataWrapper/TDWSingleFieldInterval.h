// A YEAR, MONTH, DAY, HOUR or MINUTE interval: one unsigned count with the
// sign held apart; zero is always positive. The value does not know its unit:
// the type metadata of its holder names it. Text form: an optional sign and
// the digits, e.g. '42', '-42'.
#pragma once

#include "Support/TypedDataWrapper/TDWIntervalCommon.h"
#include "Support/tavro_wstring.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {

class TDWExactNumericType;

class TDWSingleFieldInterval
{
public:
    // The layout is read as stored bytes (hashing, row buffers): the count,
    // then one sign byte.
    uint32_t Value;
    bool IsNegative;

    /// Zero.
    TDWSingleFieldInterval();

    /// Raises the class's invalid-value error when the value is out of range;
    /// a zero value is made positive.
    TDWSingleFieldInterval(uint32_t in_value, bool in_isNegative);

    /// Parses the text (converted to the application's narrow encoding) as
    /// Set does.
    TDWSingleFieldInterval(const tavro_wstring& in_value, uint32_t in_leadingFieldPrecision, bool in_throwOnError);

    /// Parses a count that must be below 10^in_leadingFieldPrecision. A
    /// failure raises when in_throwOnError is true; otherwise the value
    /// becomes 4294967295 and is not valid. Without raising, a count of
    /// 1,000,000,000 or more is kept as parsed.
    void Set(const char* in_value, size_t in_length, uint32_t in_leadingFieldPrecision, bool in_throwOnError);

    bool IsValid() const;
    static bool Validate(uint32_t in_value);

    std::string ToString() const;

    /// MurmurHash3 of the stored value at in_bytes (its fields and the sign
    /// byte, without padding), with the seed; this object is not read.
    uint64_t Hash(const unsigned char* in_bytes, uint32_t in_seed) const;

    bool operator==(const TDWSingleFieldInterval& in_other) const;
    bool operator!=(const TDWSingleFieldInterval& in_other) const;
    bool operator<(const TDWSingleFieldInterval& in_other) const;
    bool operator<=(const TDWSingleFieldInterval& in_other) const;
    bool operator>(const TDWSingleFieldInterval& in_other) const;
    bool operator>=(const TDWSingleFieldInterval& in_other) const;

    /// Negates this value in place.
    TDWSingleFieldInterval& operator-();

    /// Raise the invalid-value error when the result is out of range.
    TDWSingleFieldInterval operator+(const TDWSingleFieldInterval& in_other) const;
    TDWSingleFieldInterval operator-(const TDWSingleFieldInterval& in_other) const;

    /// Adds without the range test: the result may be invalid.
    TDWSingleFieldInterval& operator+=(const TDWSingleFieldInterval& in_other);

    /// Raise "IntervalArithOverflow" when this value is invalid or the
    /// product is out of range.
    TDWSingleFieldInterval operator*(unsigned long long in_number) const;
    TDWSingleFieldInterval operator*(long long in_number) const;
    TDWSingleFieldInterval operator*(double in_number) const;
    TDWSingleFieldInterval operator*(const TDWExactNumericType& in_number) const;

    /// This value must be valid. Raise "IntervalArithOverflow" for a zero
    /// divisor or a quotient out of range.
    TDWSingleFieldInterval operator/(unsigned long long in_number) const;
    TDWSingleFieldInterval operator/(long long in_number) const;
    TDWSingleFieldInterval operator/(double in_number) const;
    TDWSingleFieldInterval operator/(const TDWExactNumericType& in_number) const;

    template <class Number, std::enable_if_t<TDWIntervalNarrowOperand<Number>, int> = 0>
    TDWSingleFieldInterval operator*(Number in_number) const
    {
        return *this * static_cast<TDWIntervalWideOperand<Number>>(in_number);
    }

    template <class Number, std::enable_if_t<TDWIntervalNarrowOperand<Number>, int> = 0>
    TDWSingleFieldInterval operator/(Number in_number) const
    {
        return *this / static_cast<TDWIntervalWideOperand<Number>>(in_number);
    }
};

} // namespace Support
} // namespace Tavro
