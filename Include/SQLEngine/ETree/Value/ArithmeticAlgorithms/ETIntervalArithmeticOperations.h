// What the interval functors compute once their NULL rule has passed: the
// sum and difference of two second-bearing intervals at the left operand's
// fractional-seconds precision, the product of an interval by a number, and
// the check of a product's leading field against the result type's leading
// precision. The sums of the intervals without seconds and the negations are
// the value classes' own operators, reached through the generic operations.
//
// A second-bearing value counts its fraction in units of 10^-p seconds, p
// being the precision of its type; the result keeps the left operand's unit
// (the tree builder gives both operands of a sum, and a product, that unit).
#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETArithmeticOperations.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <cstdint>
#include <type_traits>

// The interval classes without and with a seconds field.
// clang-format off
#define ET_INTERVAL_FIELD_CLASSES(X)             \
    X(::Tavro::Support::TDWYearMonthInterval)    \
    X(::Tavro::Support::TDWHourMinuteInterval)   \
    X(::Tavro::Support::TDWDayMinuteInterval)    \
    X(::Tavro::Support::TDWDayHourInterval)      \
    X(::Tavro::Support::TDWSingleFieldInterval)

#define ET_INTERVAL_SECOND_CLASSES(X)            \
    X(::Tavro::Support::TDWSecondInterval)       \
    X(::Tavro::Support::TDWMinuteSecondInterval) \
    X(::Tavro::Support::TDWHourSecondInterval)   \
    X(::Tavro::Support::TDWDaySecondInterval)

// clang-format on

namespace Tavro {
namespace SQLEngine {

// The leading (first) field of a value of each class without seconds.
inline uint32_t GetLeadingField(const Support::TDWYearMonthInterval& in_value)
{
    return in_value.Year;
}
inline uint32_t GetLeadingField(const Support::TDWHourMinuteInterval& in_value)
{
    return in_value.Hour;
}
inline uint32_t GetLeadingField(const Support::TDWDayMinuteInterval& in_value)
{
    return in_value.Day;
}
inline uint32_t GetLeadingField(const Support::TDWDayHourInterval& in_value)
{
    return in_value.Day;
}
inline uint32_t GetLeadingField(const Support::TDWSingleFieldInterval& in_value)
{
    return in_value.Value;
}

// The same for the classes with seconds.
inline uint32_t GetLeadingFieldSeconds(const Support::TDWSecondInterval& in_value)
{
    return in_value.Second;
}
inline uint32_t GetLeadingFieldSeconds(const Support::TDWMinuteSecondInterval& in_value)
{
    return in_value.Minute;
}
inline uint32_t GetLeadingFieldSeconds(const Support::TDWHourSecondInterval& in_value)
{
    return in_value.Hour;
}
inline uint32_t GetLeadingFieldSeconds(const Support::TDWDaySecondInterval& in_value)
{
    return in_value.Day;
}

// "LeadingPrecisionExceeded" with the leading field in decimal digits; out of
// line so that the row path stays small.
[[noreturn]] void ETThrowLeadingPrecisionExceeded(uint32_t in_leadingField);

// A leading field with more digits than the result type's leading precision
// (a leading field of 0 has one digit) raises; as many digits pass.
inline void ETCheckLeadingPrecision(const Support::SqlTypeMetadata& in_resultType, uint32_t in_leadingField)
{
    const uint64_t digits = Support::NumberConverter::GetNumberOfDigits(in_leadingField);
    if (digits > in_resultType.GetLengthOrIntervalPrecision())
    {
        ETThrowLeadingPrecisionExceeded(in_leadingField);
    }
}

// The fractional-seconds precision of the left operand's type, read at every
// row (the request's metadata is the node's own copy).
inline int16_t ETLeftFractionPrecision(const ETDataRequest& in_leftData)
{
    return in_leftData.GetSqlData()->GetMetadata()->GetPrecision();
}

// + or - of two second-bearing intervals of one class.
template <bool IS_SUBTRACTION>
class ETIntervalSecondSumOperationT
{
public:
    ETIntervalSecondSumOperationT(const ETDataRequest& in_leftData, const ETDataRequest&) : m_leftData(in_leftData) {}

    template <class I>
    void Apply(I& out_result, const I& in_left, const I& in_right) const
    {
        const int16_t precision = ETLeftFractionPrecision(m_leftData);
        out_result = IS_SUBTRACTION ? in_left.Subtract(in_right, precision) : in_left.Add(in_right, precision);
    }

private:
    const ETDataRequest& m_leftData;
};

// An interval without seconds times a number: the class's operator for the
// number's type (which refuses an invalid operand, a product past the
// class's range and a NaN or infinite multiplier), then the leading-precision
// check of what was stored.
struct ETIntervalMultiplyOperation
{
    template <class I, class N>
    static void Apply(I& out_result, const I& in_interval, const N& in_number)
    {
        out_result = in_interval * in_number;
    }

    template <class I>
    static void CheckResult(const Support::SqlTypeMetadata& in_resultType, const I& in_product)
    {
        ETCheckLeadingPrecision(in_resultType, GetLeadingField(in_product));
    }
};

// A second-bearing interval times a number, at the left operand's
// fractional-seconds precision; the left operand must be an interval.
class ETIntervalSecondMultiplyOperation
{
public:
    ETIntervalSecondMultiplyOperation(const ETDataRequest& in_leftData, const ETDataRequest&) : m_leftData(in_leftData)
    {
    }

    template <class I, class N>
    void Apply(I& out_result, const I& in_interval, const N& in_number) const
    {
        TAVRO_ASSERT(m_leftData.GetSqlData()->GetMetadata()->IsIntervalType());
        out_result = in_interval.Multiply(in_number, ETLeftFractionPrecision(m_leftData));
    }

    template <class I>
    static void CheckResult(const Support::SqlTypeMetadata& in_resultType, const I& in_product)
    {
        ETCheckLeadingPrecision(in_resultType, GetLeadingFieldSeconds(in_product));
    }

private:
    const ETDataRequest& m_leftData;
};

// Whether R is an interval class without seconds: ETDivideFunctorT divides
// these by a number (the interval operation below), everything else as
// numbers.
template <class R>
struct ETIsIntervalWithoutSeconds : std::false_type
{
};
#define ET_INTERVAL_WITHOUT_SECONDS_TRAIT(interval)                        \
    template <>                                                            \
    struct ETIsIntervalWithoutSeconds<interval> : std::true_type           \
    {                                                                      \
    };
ET_INTERVAL_FIELD_CLASSES(ET_INTERVAL_WITHOUT_SECONDS_TRAIT)
#undef ET_INTERVAL_WITHOUT_SECONDS_TRAIT

// "IntervalArithOverflow" for the division: an operand that is not a valid
// value (its fields would be read past their range).
[[noreturn]] void ETThrowIntervalDivisionOverflow();

// The exact zero test of a divisor by its type: every exact zero whatever
// its scale or sign, +0.0 and -0.0 (not NaN, not a subnormal), integer 0.
template <class N>
inline bool ETIsZeroDivisor(const N& in_divisor)
{
    if constexpr (std::is_same<N, Support::TDWExactNumericType>::value)
    {
        return in_divisor.IsZero();
    }
    else
    {
        return 0 == in_divisor;
    }
}

// A zero divisor is a division by zero.
template <class N>
inline void ETRefuseZeroDivisor(const N& in_divisor)
{
    if (ETIsZeroDivisor(in_divisor))
    {
        ETThrowDivisionByZero();
    }
}

// An interval operand that is not a valid value overflows (the class's
// division would assert a valid one).
template <class I>
inline void ETRefuseInvalidDividend(const I& in_interval)
{
    if (!in_interval.IsValid())
    {
        ETThrowIntervalDivisionOverflow();
    }
}

// An interval without seconds divided by a number: the class's operator for
// the number's type (which refuses a quotient past the class's range and a
// NaN or infinite quotient), then the leading-precision check of what was
// stored, as for a product.
struct ETIntervalDivideOperation
{
    template <class I, class N>
    static void Apply(I& out_result, const I& in_interval, const N& in_divisor)
    {
        ETRefuseZeroDivisor(in_divisor);
        ETRefuseInvalidDividend(in_interval);
        out_result = in_interval / in_divisor;
    }

    template <class I>
    static void CheckResult(const Support::SqlTypeMetadata& in_resultType, const I& in_quotient)
    {
        ETCheckLeadingPrecision(in_resultType, GetLeadingField(in_quotient));
    }
};

// A second-bearing interval divided by a number at the left operand's
// fractional-seconds precision (the remainder of the seconds carried into
// the fraction); the left operand must be an interval.
class ETIntervalSecondDivideOperation
{
public:
    ETIntervalSecondDivideOperation(const ETDataRequest& in_leftData, const ETDataRequest&) : m_leftData(in_leftData)
    {
    }

    template <class I, class N>
    void Apply(I& out_result, const I& in_interval, const N& in_divisor) const
    {
        ETRefuseZeroDivisor(in_divisor);
        TAVRO_ASSERT(m_leftData.GetSqlData()->GetMetadata()->IsIntervalType());
        ETRefuseInvalidDividend(in_interval);
        out_result = in_interval.Divide(in_divisor, ETLeftFractionPrecision(m_leftData));
    }

    template <class I>
    static void CheckResult(const Support::SqlTypeMetadata& in_resultType, const I& in_quotient)
    {
        ETCheckLeadingPrecision(in_resultType, GetLeadingFieldSeconds(in_quotient));
    }

private:
    const ETDataRequest& m_leftData;
};

} // namespace SQLEngine
} // namespace Tavro
