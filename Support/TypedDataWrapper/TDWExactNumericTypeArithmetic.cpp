// Exact numeric values: arithmetic and comparison. Results are exact except
// for division; no operation changes an operand when it raises.

#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include "TDWExactNumericTypeErrors.h"

#include "Support/NumberCast.h"

#include <algorithm>

namespace Tavro {
namespace Support {

namespace {

// Exponents of results: sums and differences of two 32-bit exponents.
inline int32_t CheckedExponent(long long in_exponent)
{
    // Callers widen to long long before adding or subtracting, so the sum itself cannot wrap; a
    // result outside int32_t raises here instead of turning into a wrong power of ten.
    return tavro_number_cast_throw<int32_t>(in_exponent, "TDWExactNumericType", __FILE__, __LINE__);
}

// Multiplies by 10^in_shift (not negative); true when the product does not
// fit. Shifts beyond twice the digit limit overflow any nonzero magnitude.
inline bool ScaleUp(LargeInteger& io_value, long long in_shift)
{
    // Zero has no words and stays zero under every shift, so it must return before the shift test,
    // which would otherwise report a large shift of zero as overflow.
    if (0 == io_value.GetWordCount())
    {
        return false;
    }
    // The limit test has to come first: exponent differences can exceed the range of int, and
    // short-circuiting keeps such a shift away from the cast. After a true result io_value is not
    // usable.
    return (in_shift > 2 * TDWExactNumericType::MAX_DIGITS) || io_value.ScaleByPow10(static_cast<int>(in_shift));
}

} // namespace

// Restates the magnitude in units of 10^in_exponent: magnitude 12 with exponent 3 becomes 1200 for
// in_exponent 1. in_exponent must not be above m_exponent, or digits would be dropped; operator+
// ensures this by passing the smaller exponent of the two. On false, out_magnitude must not be
// used.
bool TDWExactNumericType::AlignedMagnitude(int in_exponent, LargeInteger& out_magnitude) const
{
    out_magnitude = m_magnitude;
    const long long shift = static_cast<long long>(m_exponent) - in_exponent;
    if ((0 == shift) || IsZero())
    {
        return true;
    }
    // Predicts the digit count in long long before anything is scaled, which also keeps the cast
    // below in range. With a limit of 134 digits, 130 digits shifted by 5 would need 135 and are
    // refused.
    if (m_magnitude.DigitCount() + shift > MAX_DIGITS)
    {
        return false;
    }
    return !out_magnitude.ScaleByPow10(static_cast<int>(shift));
}

// ---- Addition and subtraction -----------------------------------------------

TDWExactNumericType TDWExactNumericType::operator+(const TDWExactNumericType& in_other) const
{
    TDWExactNumericType result;
    // The smaller exponent is the common unit, so magnitudes are only scaled up and no digit is
    // lost. For 1.5 + 0.25, 15 (exponent -1) becomes 150, and 150 + 25 = 175 with exponent -2 is
    // 1.75.
    result.m_exponent = std::min(m_exponent, in_other.m_exponent);

    LargeInteger left;
    LargeInteger right;
    if (!AlignedMagnitude(result.m_exponent, left) || !in_other.AlignedMagnitude(result.m_exponent, right))
    {
        // Adding zero never fails: when the other addend cannot take the
        // zero's scale it is the sum as it stands.
        if (IsZero() || in_other.IsZero())
        {
            // Exactly one addend is zero here, because a zero always aligns and two zeros could
            // not have failed. The other is returned with its own exponent, and a copied invalid
            // flag is cleared as the sum is a new value.
            result = IsZero() ? in_other : *this;
            result.m_invalid = false;
            return result;
        }
        ExactNumericErrors::RaiseArithmetic({tavro_wstring("+")});
    }

    if (m_sign == in_other.m_sign)
    {
        result.m_magnitude = left + right;
        result.m_sign = m_sign;
    }
    else if (left > right)
    {
        // Magnitudes carry no sign, so the smaller is always subtracted from the larger and the
        // sign comes from the larger.
        result.m_magnitude = left - right;
        result.m_sign = m_sign;
    }
    else
    {
        // Equal magnitudes of opposite sign also land here: 5 + (-5) gives magnitude zero with the
        // right operand's sign. A zero may therefore carry a negative sign, and code that reads
        // m_sign has to test for zero first.
        result.m_magnitude = right - left;
        result.m_sign = in_other.m_sign;
    }
    return result;
}

TDWExactNumericType TDWExactNumericType::operator+(int in_value) const
{
    return *this + TDWExactNumericType(in_value);
}

// The sum is complete before it is assigned, so when operator+ raises, this value is unchanged.
TDWExactNumericType& TDWExactNumericType::operator+=(const TDWExactNumericType& in_other)
{
    *this = *this + in_other;
    return *this;
}

// Subtraction adds a negated copy, so alignment, the zero rule and the raised error are those of
// operator+, and in_other keeps its sign.
TDWExactNumericType TDWExactNumericType::operator-(const TDWExactNumericType& in_other) const
{
    TDWExactNumericType negated(in_other);
    negated.m_sign = static_cast<signed char>(-negated.m_sign);
    return *this + negated;
}

// Negates in place and returns the same object, so after -x the variable x itself has changed.
// Copy first where the original is still needed, as the subtraction above does.
TDWExactNumericType& TDWExactNumericType::operator-()
{
    m_sign = static_cast<signed char>(-m_sign);
    return *this;
}

// ---- Multiplication -----------------------------------------------------------

TDWExactNumericType TDWExactNumericType::operator*(const TDWExactNumericType& in_other) const
{
    TDWExactNumericType result;
    result.m_magnitude = m_magnitude * in_other.m_magnitude;
    // Magnitudes multiply and exponents add: 1.2 * 0.05 is 12 * 5 = 60 with exponent -1 + -2 = -3,
    // that is 0.060. Trailing zeros are kept.
    result.m_exponent = CheckedExponent(static_cast<long long>(m_exponent) + in_other.m_exponent);
    result.m_sign = static_cast<signed char>(m_sign * in_other.m_sign);
    return result;
}

TDWExactNumericType TDWExactNumericType::operator*(int in_value) const
{
    // Negating as unsigned also works for the smallest int: -2147483648 becomes 2147483648u,
    // whereas negating it as int would overflow.
    const unsigned int magnitude =
        (in_value < 0) ? 0u - static_cast<unsigned int>(in_value) : static_cast<unsigned int>(in_value);
    TDWExactNumericType result = *this * magnitude;
    if (in_value < 0)
    {
        result.m_sign = static_cast<signed char>(-result.m_sign);
    }
    return result;
}

TDWExactNumericType TDWExactNumericType::operator*(unsigned int in_value) const
{
    TDWExactNumericType result;
    result.m_magnitude = m_magnitude * in_value;
    // An integer factor has exponent 0, so the exponent carries over and needs no range check.
    result.m_exponent = m_exponent;
    result.m_sign = m_sign;
    return result;
}

TDWExactNumericType TDWExactNumericType::operator*(unsigned long long in_value) const
{
    TDWExactNumericType result;
    result.m_magnitude = m_magnitude * in_value;
    result.m_exponent = m_exponent;
    result.m_sign = m_sign;
    return result;
}

// ---- Division and remainder ---------------------------------------------------

TDWExactNumericType TDWExactNumericType::operator/(const TDWExactNumericType& in_other) const
{
    TDWExactNumericType result;
    if (IsZero())
    {
        return result;
    }
    result.m_sign = static_cast<signed char>(m_sign * in_other.m_sign);
    if (m_magnitude == in_other.m_magnitude)
    {
        // Equal magnitudes divide to an exact power of ten, 7e3 / 7e1 = 1e2, so the short form is
        // stored instead of a 1 followed by the zeros of the widening.
        result.m_magnitude = 1u;
        result.m_exponent = CheckedExponent(static_cast<long long>(m_exponent) - in_other.m_exponent);
        return result;
    }
    // The dividend is widened to the full 134 digits first, so the quotient
    // keeps as many digits as the value can hold.
    const int widening = MAX_DIGITS - m_magnitude.DigitCount();
    LargeInteger dividend = m_magnitude;
    dividend.ScaleByPow10(widening);
    // For 1 / 3 the widening is 133: 10^133 / 3 gives 133 threes, and the exponent 0 - 133 - 0
    // undoes the widening. The remainder is dropped, so quotients are cut off, not rounded.
    result.m_magnitude = dividend / in_other.m_magnitude;
    result.m_exponent =
        CheckedExponent(static_cast<long long>(m_exponent) - widening - static_cast<long long>(in_other.m_exponent));
    return result;
}

TDWExactNumericType& TDWExactNumericType::operator/=(const TDWExactNumericType& in_other)
{
    *this = *this / in_other;
    return *this;
}

TDWExactNumericType TDWExactNumericType::operator%(const TDWExactNumericType& in_other) const
{
    TDWExactNumericType result;
    // With equal magnitudes and an exponent at least as high, the dividend is the divisor times a
    // power of ten, so nothing remains: 7e3 % 7e1 is 0. The reverse, 7e1 % 7e3, is not zero and
    // goes on.
    if (IsZero() || ((m_magnitude == in_other.m_magnitude) && (m_exponent >= in_other.m_exponent)))
    {
        return result;
    }

    const int exponent = std::min(m_exponent, in_other.m_exponent);
    LargeInteger left = m_magnitude;
    LargeInteger right = in_other.m_magnitude;
    // Only the operand with the higher exponent is scaled. For 7.5 % 2 the divisor becomes 20, and
    // 75 % 20 = 15 with exponent -1 is 1.5.
    const bool overflow = (m_exponent > exponent)
                              ? ScaleUp(left, static_cast<long long>(m_exponent) - exponent)
                              : ScaleUp(right, static_cast<long long>(in_other.m_exponent) - exponent);
    if (overflow)
    {
        ExactNumericErrors::RaiseRange(tavro_wstring(ToString(true)), "%");
    }
    if (left < right)
    {
        // A dividend smaller than the divisor is its own remainder, returned with its original
        // magnitude and exponent and not in scaled form.
        result = *this;
        result.m_invalid = false;
        return result;
    }
    result.m_magnitude = left % right;
    result.m_exponent = exponent;
    // The remainder takes the dividend's sign, as with the built-in operator: -7 % 3 is -1.
    result.m_sign = m_sign;
    return result;
}

// ---- Comparison -----------------------------------------------------------------

int TDWExactNumericType::Compare(const TDWExactNumericType& in_other) const
{
    // Zeros are settled before signs and exponents are looked at, since a zero can carry either
    // sign and any scale and must still equal every other zero.
    const bool leftZero = IsZero();
    const bool rightZero = in_other.IsZero();
    if (leftZero || rightZero)
    {
        if (leftZero && rightZero)
        {
            return 0;
        }
        if (leftZero)
        {
            return (in_other.m_sign < 0) ? 1 : -1;
        }
        return (m_sign < 0) ? -1 : 1;
    }
    if (m_sign != in_other.m_sign)
    {
        return (m_sign < in_other.m_sign) ? -1 : 1;
    }

    LargeInteger left = m_magnitude;
    LargeInteger right = in_other.m_magnitude;
    if (m_exponent > in_other.m_exponent)
    {
        // When the aligned magnitude would not fit it is the larger one.
        if (ScaleUp(left, static_cast<long long>(m_exponent) - in_other.m_exponent))
        {
            return m_sign;
        }
    }
    else if (in_other.m_exponent > m_exponent)
    {
        if (ScaleUp(right, static_cast<long long>(in_other.m_exponent) - m_exponent))
        {
            // The right magnitude is the larger one here, which makes the right value greater if
            // both are positive and smaller if both are negative.
            return -m_sign;
        }
    }
    // Both signs are equal by now, so multiplying by the sign reverses the order for negatives:
    // for -3 and -2, 3 against 2 gives 1, times -1 gives -1.
    return left.Compare(right) * m_sign;
}

} // namespace Support
} // namespace Tavro
