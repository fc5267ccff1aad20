// A YEAR TO MONTH interval: years and months (0 to 11).
// Every field is unsigned and the sign is held apart; zero is always
// positive. Text form: an optional sign, then the fields, e.g. '1-02', '-1-02'.
#pragma once

#include "Support/TypedDataWrapper/TDWIntervalCommon.h"
#include "Support/tavro_wstring.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {

class TDWExactNumericType;

class TDWYearMonthInterval
{
public:
    // The layout is read as stored bytes (hashing, row buffers): the fields,
    // then one sign byte.
    uint32_t Year;
    uint32_t Month;
    bool IsNegative;

    /// Zero.
    TDWYearMonthInterval();

    /// Raises the class's invalid-value error when a field is out of range;
    /// a zero value is made positive.
    TDWYearMonthInterval(uint32_t in_year, uint32_t in_month, bool in_isNegative);

    /// Parses the text (converted to the application's narrow encoding) as
    /// Set does.
    TDWYearMonthInterval(const tavro_wstring& in_value, uint32_t in_leadingFieldPrecision, bool in_throwOnError);

    /// Parses interval text whose leading field must be below
    /// 10^in_leadingFieldPrecision. A failure raises when in_throwOnError is
    /// true; otherwise every field becomes 4294967295 and the value is not
    /// valid. Without raising, fields out of range are kept as parsed.
    void Set(const char* in_value, size_t in_length, uint32_t in_leadingFieldPrecision, bool in_throwOnError);

    /// Set with the leading precision 9: the server's year-month text.
    void Set(const char* in_value, size_t in_length, bool in_throwOnError);

    bool IsValid() const;
    static bool Validate(uint32_t in_year, uint32_t in_month);

    std::string ToString() const;

    /// MurmurHash3 of the stored value at in_bytes (its fields and the sign
    /// byte, without padding), with the seed; this object is not read.
    uint64_t Hash(const unsigned char* in_bytes, uint32_t in_seed) const;

    bool operator==(const TDWYearMonthInterval& in_other) const;
    bool operator!=(const TDWYearMonthInterval& in_other) const;
    bool operator<(const TDWYearMonthInterval& in_other) const;
    bool operator<=(const TDWYearMonthInterval& in_other) const;
    bool operator>(const TDWYearMonthInterval& in_other) const;
    bool operator>=(const TDWYearMonthInterval& in_other) const;

    /// Negates this value in place.
    TDWYearMonthInterval& operator-();

    /// Raise the invalid-value error when the result is out of range.
    TDWYearMonthInterval operator+(const TDWYearMonthInterval& in_other) const;
    TDWYearMonthInterval operator-(const TDWYearMonthInterval& in_other) const;

    /// Adds without the range test: the result may be invalid.
    TDWYearMonthInterval& operator+=(const TDWYearMonthInterval& in_other);

    /// Raise "IntervalArithOverflow" when this value is invalid or the
    /// product's leading field is out of range.
    TDWYearMonthInterval operator*(unsigned long long in_number) const;
    TDWYearMonthInterval operator*(long long in_number) const;
    TDWYearMonthInterval operator*(double in_number) const;
    TDWYearMonthInterval operator*(const TDWExactNumericType& in_number) const;

    /// This value must be valid. Raise "IntervalArithOverflow" for a zero
    /// divisor or a quotient whose leading field is out of range.
    TDWYearMonthInterval operator/(unsigned long long in_number) const;
    TDWYearMonthInterval operator/(long long in_number) const;
    TDWYearMonthInterval operator/(double in_number) const;
    TDWYearMonthInterval operator/(const TDWExactNumericType& in_number) const;

    template <class Number, std::enable_if_t<TDWIntervalNarrowOperand<Number>, int> = 0>
    TDWYearMonthInterval operator*(Number in_number) const
    {
        return *this * static_cast<TDWIntervalWideOperand<Number>>(in_number);
    }

    template <class Number, std::enable_if_t<TDWIntervalNarrowOperand<Number>, int> = 0>
    TDWYearMonthInterval operator/(Number in_number) const
    {
        return *this / static_cast<TDWIntervalWideOperand<Number>>(in_number);
    }
};

} // namespace Support
} // namespace Tavro
