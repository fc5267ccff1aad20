// The computations of the arithmetic functors, one overload set per
// operator: out = left <op> right. Integers compute in their own width and
// raise the engine's overflow error instead of wrapping; floating-point
// values follow IEEE 754, except that a zero divisor raises the
// division-by-zero error. Other value types (exact numerics, dates, times
// and timestamps) use their value classes' operators; exact numerics refuse
// a zero divisor.
#pragma once

#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <cstdint>
#include <limits>
#include <type_traits>

namespace Tavro {
namespace SQLEngine {

__extension__ typedef __int128 ETWideInt;
__extension__ typedef unsigned __int128 ETWideUInt;

// The errors, out of line so that the row path stays small. The overflow
// error carries the type's decimal precision, 0 and the exact result's digits.
[[noreturn]] void ETThrowArithmeticOverflow(int in_decimalPrecision, bool in_isNegative, ETWideUInt in_magnitude);
[[noreturn]] void ETThrowDivisionByZero();
[[noreturn]] void ETThrowNegateMinSignedInteger();

template <class T>
constexpr bool ET_IS_CHECKED_INTEGER = std::is_integral<T>::value && !std::is_same<T, bool>::value;

// The decimal digits of the largest value of an integer type: its precision.
template <class T>
constexpr int ETDecimalPrecision()
{
    return std::numeric_limits<T>::digits10 + 1;
}

template <class T>
[[noreturn]] void ETThrowOverflowOf(ETWideInt in_exact)
{
    const bool isNegative = in_exact < 0;
    ETThrowArithmeticOverflow(ETDecimalPrecision<T>(), isNegative,
                              isNegative ? static_cast<ETWideUInt>(-(in_exact + 1)) + 1
                                         : static_cast<ETWideUInt>(in_exact));
}

template <class T>
[[noreturn]] void ETThrowOverflowOf(ETWideUInt in_exact)
{
    ETThrowArithmeticOverflow(ETDecimalPrecision<T>(), false, in_exact);
}

// A count of days for a value class (a date moved by an integer): signed
// counts as they are, unsigned ones zero-extended, and an unsigned BIGINT
// beyond the signed range saturated, which no date can reach anyway (the
// value class then refuses the date it would give).
template <class T>
constexpr long long ETDayCount(T in_count)
{
    if constexpr (std::is_unsigned<T>::value)
    {
        constexpr unsigned long long LARGEST = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
        return static_cast<long long>((in_count > LARGEST) ? LARGEST : in_count);
    }
    else
    {
        return static_cast<long long>(in_count);
    }
}

template <class R, class Rt>
constexpr bool ET_IS_DAY_COUNT = !std::is_arithmetic<R>::value && ET_IS_CHECKED_INTEGER<Rt>;

template <class R, class L, class Rt>
inline void ETAdd(R& out_result, const L& in_left, const Rt& in_right)
{
    if constexpr (ET_IS_CHECKED_INTEGER<R> && std::is_same<R, L>::value && std::is_same<R, Rt>::value)
    {
        if (__builtin_add_overflow(in_left, in_right, &out_result))
        {
            ETThrowOverflowOf<R>(static_cast<ETWideInt>(in_left) + static_cast<ETWideInt>(in_right));
        }
    }
    else if constexpr (ET_IS_DAY_COUNT<R, Rt>)
    {
        out_result = in_left + ETDayCount(in_right);
    }
    else
    {
        out_result = in_left + in_right;
    }
}

template <class R, class L, class Rt>
inline void ETSubtract(R& out_result, const L& in_left, const Rt& in_right)
{
    if constexpr (ET_IS_CHECKED_INTEGER<R> && std::is_same<R, L>::value && std::is_same<R, Rt>::value)
    {
        if (__builtin_sub_overflow(in_left, in_right, &out_result))
        {
            ETThrowOverflowOf<R>(static_cast<ETWideInt>(in_left) - static_cast<ETWideInt>(in_right));
        }
    }
    else if constexpr (ET_IS_DAY_COUNT<R, Rt>)
    {
        // Handed on as it is: the value class's subtraction clamps it, where
        // a negation here would have none for the smallest BIGINT.
        out_result = in_left - ETDayCount(in_right);
    }
    else
    {
        out_result = in_left - in_right;
    }
}

template <class R, class L, class Rt>
inline void ETMultiply(R& out_result, const L& in_left, const Rt& in_right)
{
    if constexpr (ET_IS_CHECKED_INTEGER<R> && std::is_same<R, L>::value && std::is_same<R, Rt>::value)
    {
        if (__builtin_mul_overflow(in_left, in_right, &out_result))
        {
            // Two 64-bit unsigned factors may need all 128 bits.
            if constexpr (std::is_unsigned<R>::value)
            {
                ETThrowOverflowOf<R>(static_cast<ETWideUInt>(in_left) * static_cast<ETWideUInt>(in_right));
            }
            else
            {
                ETThrowOverflowOf<R>(static_cast<ETWideInt>(in_left) * static_cast<ETWideInt>(in_right));
            }
        }
    }
    else
    {
        out_result = in_left * in_right;
    }
}

// Integers truncate toward zero; the smallest signed value divided by -1
// does not fit (and would trap), so it overflows like the other operators.
template <class R, class L, class Rt>
inline void ETDivide(R& out_result, const L& in_left, const Rt& in_right)
{
    if constexpr (ET_IS_CHECKED_INTEGER<R> && std::is_same<R, L>::value && std::is_same<R, Rt>::value)
    {
        if (0 == in_right)
        {
            ETThrowDivisionByZero();
        }
        if constexpr (std::is_signed<R>::value)
        {
            if ((std::numeric_limits<R>::min() == in_left) && (-1 == in_right))
            {
                ETThrowOverflowOf<R>(-static_cast<ETWideInt>(in_left));
            }
        }
        out_result = static_cast<R>(in_left / in_right);
    }
    else if constexpr (std::is_floating_point<Rt>::value)
    {
        // Only a true zero: any other divisor, however small, gives the IEEE
        // quotient (an infinity when it does not fit), as + - * do.
        if (0 == in_right)
        {
            ETThrowDivisionByZero();
        }
        out_result = in_left / in_right;
    }
    else
    {
        if constexpr (std::is_same<Rt, Support::TDWExactNumericType>::value)
        {
            if (in_right.IsZero())
            {
                ETThrowDivisionByZero();
            }
        }
        out_result = in_left / in_right;
    }
}

} // namespace SQLEngine
} // namespace Tavro
