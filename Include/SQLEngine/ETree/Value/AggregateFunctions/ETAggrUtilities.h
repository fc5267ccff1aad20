#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETArithmeticOperations.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWIntervalCommon.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

// The (result, operand) type pairs of the aggregates. Integers, BIT and
// approximate values read as a double (integers summed exactly first);
// exact numerics and intervals in their own type.
#define ET_AGGR_DOUBLE_PAIRS(X)                                                                                     \
    X(double, signed char)                                                                                          \
    X(double, unsigned char) X(double, short) X(double, unsigned short) X(double, int) X(double, unsigned int)     \
        X(double, long long) X(double, unsigned long long) X(double, float) X(double, double)
#define ET_AGGR_UNIT_INTERVAL_PAIRS(X)                                                                              \
    X(::Tavro::Support::TDWSingleFieldInterval, ::Tavro::Support::TDWSingleFieldInterval)                           \
    X(::Tavro::Support::TDWYearMonthInterval, ::Tavro::Support::TDWYearMonthInterval)                               \
    X(::Tavro::Support::TDWDayHourInterval, ::Tavro::Support::TDWDayHourInterval)                                   \
    X(::Tavro::Support::TDWDayMinuteInterval, ::Tavro::Support::TDWDayMinuteInterval)                               \
    X(::Tavro::Support::TDWHourMinuteInterval, ::Tavro::Support::TDWHourMinuteInterval)
#define ET_AGGR_SECOND_INTERVAL_PAIRS(X)                                                                            \
    X(::Tavro::Support::TDWSecondInterval, ::Tavro::Support::TDWSecondInterval)                                     \
    X(::Tavro::Support::TDWMinuteSecondInterval, ::Tavro::Support::TDWMinuteSecondInterval)                         \
    X(::Tavro::Support::TDWHourSecondInterval, ::Tavro::Support::TDWHourSecondInterval)                             \
    X(::Tavro::Support::TDWDaySecondInterval, ::Tavro::Support::TDWDaySecondInterval)
// SUM and AVG without a seconds field (16 pairs each), and with one (4).
#define ET_AGGR_SUM_AVG_PAIRS(X)                                                                                    \
    ET_AGGR_DOUBLE_PAIRS(X)                                                                                         \
    X(::Tavro::Support::TDWExactNumericType, ::Tavro::Support::TDWExactNumericType)                                 \
    ET_AGGR_UNIT_INTERVAL_PAIRS(X)
#define ET_AGGR_SUM_AVG_SECOND_PAIRS(X) ET_AGGR_SECOND_INTERVAL_PAIRS(X)
// SUM of integers typed as an integer (a data source's typing): an exact
// sum of each integer type, refused past the BIGINT range.
#define ET_AGGR_INTEGER_SUM_PAIRS(X)                                                              \
    X(long long, signed char)                                                                     \
    X(long long, unsigned char)                                                                   \
    X(long long, short) X(long long, unsigned short) X(long long, int) X(long long, unsigned int) \
        X(long long, long long) X(long long, unsigned long long)
// The bases of the DISTINCT aggregates (21): those of SUM, AVG, VARIANCE and
// STDDEV, and COUNT's, which only counts.
#define ET_AGGR_DISTINCT_BASE_PAIRS(X) \
    ET_AGGR_SUM_AVG_PAIRS(X)           \
    ET_AGGR_SUM_AVG_SECOND_PAIRS(X) ET_AGGR_INTEGER_SUM_PAIRS(X) X(unsigned long long, unsigned long long)

namespace Tavro {
namespace SQLEngine {

__extension__ typedef __int128 ETAggrTotal;
__extension__ typedef unsigned __int128 ETAggrMagnitude;

// The fields of an interval class, least significant first, and the radix
// of each field below the leading one (0: the fraction units of a second at
// the fractional-seconds precision).
template <class T>
struct ETIntervalLayout;

#define ET_INTERVAL_LAYOUT(Class, count, radices, ...)                                \
    template <>                                                                       \
    struct ETIntervalLayout<Support::Class>                                           \
    {                                                                                 \
        static constexpr size_t COUNT = count;                                        \
        static constexpr std::array<uint32_t Support::Class::*, count> FIELDS = {__VA_ARGS__}; \
        static constexpr std::array<uint32_t, count - 1> RADICES = radices;           \
    };
#define ET_RADICES(...) {{__VA_ARGS__}}
ET_INTERVAL_LAYOUT(TDWSingleFieldInterval, 1, {}, &Support::TDWSingleFieldInterval::Value)
ET_INTERVAL_LAYOUT(TDWYearMonthInterval, 2, ET_RADICES(12), &Support::TDWYearMonthInterval::Month,
                   &Support::TDWYearMonthInterval::Year)
ET_INTERVAL_LAYOUT(TDWDayHourInterval, 2, ET_RADICES(24), &Support::TDWDayHourInterval::Hour,
                   &Support::TDWDayHourInterval::Day)
ET_INTERVAL_LAYOUT(TDWDayMinuteInterval, 3, ET_RADICES(60, 24), &Support::TDWDayMinuteInterval::Minute,
                   &Support::TDWDayMinuteInterval::Hour, &Support::TDWDayMinuteInterval::Day)
ET_INTERVAL_LAYOUT(TDWHourMinuteInterval, 2, ET_RADICES(60), &Support::TDWHourMinuteInterval::Minute,
                   &Support::TDWHourMinuteInterval::Hour)
ET_INTERVAL_LAYOUT(TDWSecondInterval, 2, ET_RADICES(0), &Support::TDWSecondInterval::Fraction,
                   &Support::TDWSecondInterval::Second)
ET_INTERVAL_LAYOUT(TDWMinuteSecondInterval, 3, ET_RADICES(0, 60), &Support::TDWMinuteSecondInterval::Fraction,
                   &Support::TDWMinuteSecondInterval::Second, &Support::TDWMinuteSecondInterval::Minute)
ET_INTERVAL_LAYOUT(TDWHourSecondInterval, 4, ET_RADICES(0, 60, 60), &Support::TDWHourSecondInterval::Fraction,
                   &Support::TDWHourSecondInterval::Second, &Support::TDWHourSecondInterval::Minute,
                   &Support::TDWHourSecondInterval::Hour)
ET_INTERVAL_LAYOUT(TDWDaySecondInterval, 5, ET_RADICES(0, 60, 60, 24), &Support::TDWDaySecondInterval::Fraction,
                   &Support::TDWDaySecondInterval::Second, &Support::TDWDaySecondInterval::Minute,
                   &Support::TDWDaySecondInterval::Hour, &Support::TDWDaySecondInterval::Day)
#undef ET_RADICES
#undef ET_INTERVAL_LAYOUT

// inline: an explicit specialization of a variable template is not inline by
// itself, and each file that includes this would define it again.
template <class T>
inline constexpr bool ET_IS_INTERVAL = false;
#define ET_MARK_INTERVAL(R, T) \
    template <>                \
    inline constexpr bool ET_IS_INTERVAL<T> = true;
ET_AGGR_UNIT_INTERVAL_PAIRS(ET_MARK_INTERVAL)
ET_AGGR_SECOND_INTERVAL_PAIRS(ET_MARK_INTERVAL)
#undef ET_MARK_INTERVAL

// Raises SE_ERR_LEADING_PRECISION_EXCEEDED with the precision as text.
[[noreturn]] void ThrowLeadingPrecisionExceeded(uint64_t in_precision);

// Raises SE_ERR_LEADING_PRECISION_EXCEEDED (the result's leading precision
// as its parameter) when the value's leading field has more digits than the
// result's leading precision. Sign and lower fields are not looked at.
template <class T>
void CheckLeadingPrecision(const T* in_value, ETDataRequest& io_dataRequest);
// The same against a leading precision given.
template <class T>
void CheckLeadingPrecision(const T& in_value, uint64_t in_precision);

// Interval values as one signed count of the class's smallest unit (the
// fraction units for the classes with seconds), so that a sum never leaves
// the range of its accumulator and a mean of valid values is always valid.
template <class T>
class ETIntervalUnits
{
public:
    using Layout = ETIntervalLayout<T>;

    explicit ETIntervalUnits(int16_t in_fractionPrecision)
        : m_unitsPerSecond(FRACTIONS_PER_SECOND(in_fractionPrecision))
    {
    }

    ETAggrTotal ToUnits(const T& in_value) const
    {
        ETAggrMagnitude units = in_value.*Layout::FIELDS[Layout::COUNT - 1];
        for (size_t field = Layout::COUNT - 1; field > 0; --field)
        {
            units = units * Radix(field - 1) + in_value.*Layout::FIELDS[field - 1];
        }
        const ETAggrTotal total = static_cast<ETAggrTotal>(units);
        return in_value.IsNegative ? -total : total;
    }

    // The value of a count of units; false (out_value unchanged) when its
    // leading field would pass the largest valid one.
    bool FromUnits(ETAggrTotal in_total, T& out_value) const
    {
        ETAggrMagnitude magnitude = static_cast<ETAggrMagnitude>(in_total < 0 ? -in_total : in_total);
        T value;
        for (size_t field = 0; field + 1 < Layout::COUNT; ++field)
        {
            value.*Layout::FIELDS[field] = static_cast<uint32_t>(magnitude % Radix(field));
            magnitude /= Radix(field);
        }
        if (magnitude > Support::TDW_INTERVAL_MAX_LEADING_FIELD)
        {
            return false;
        }
        value.*Layout::FIELDS[Layout::COUNT - 1] = static_cast<uint32_t>(magnitude);
        value.IsNegative = in_total < 0;
        out_value = value;
        return true;
    }

private:
    static uint32_t FRACTIONS_PER_SECOND(int16_t in_precision)
    {
        return (in_precision >= 0 && in_precision <= Support::TDW_INTERVAL_MAX_FRACTION_PRECISION)
                   ? Support::FRACTIONS_PER_SECOND_PREC[in_precision]
                   : 1;
    }

    ETAggrMagnitude Radix(size_t in_field) const
    {
        const uint32_t radix = Layout::RADICES[in_field];
        return 0 == radix ? m_unitsPerSecond : radix;
    }

    uint32_t m_unitsPerSecond;
};

// Adds a value to a 128-bit total, raising the engine's overflow error (the
// BIGINT's precision, the total so far) should it ever pass 128 bits: 2^63
// rows of the largest BIGINT would be needed.
inline void ETAddToTotal(ETAggrTotal& io_total, ETAggrTotal in_value)
{
    ETAggrTotal total;
    if (__builtin_add_overflow(io_total, in_value, &total))
    {
        ETThrowOverflowOf<long long>(static_cast<ETWideInt>(io_total));
    }
    io_total = total;
}

// How SUM and AVG accumulate operand values of type T into a result of type
// R: Clear, Add per value, then Sum or Mean (neither changes the total).
// BIT and approximate values: a double, added in row order.
template <class R, class T, class Enable = void>
class ETAggrAccumulator
{
public:
    explicit ETAggrAccumulator(int16_t) : m_sum(0.0) {}

    void Clear() { m_sum = 0.0; }
    void Add(const T& in_value) { m_sum += static_cast<double>(in_value); }
    R Sum(uint64_t) const { return m_sum; }
    R Mean(int64_t in_count, int16_t) const { return m_sum / static_cast<double>(in_count); }

private:
    double m_sum;
};

// Integers read as a double (AVG, and SUM typed approximate): an exact
// 128-bit total, rounded once when it is read, so that no partial sum wraps
// or loses the digits of the values after it.
template <class T>
class ETAggrAccumulator<double, T, std::enable_if_t<std::is_integral<T>::value>>
{
public:
    explicit ETAggrAccumulator(int16_t) : m_total(0) {}

    void Clear() { m_total = 0; }
    void Add(const T& in_value) { ETAddToTotal(m_total, static_cast<ETAggrTotal>(in_value)); }
    double Sum(uint64_t) const { return static_cast<double>(m_total); }
    double Mean(int64_t in_count, int16_t) const
    {
        return static_cast<double>(m_total) / static_cast<double>(in_count);
    }

private:
    ETAggrTotal m_total;
};

// Integers summed as a BIGINT: an exact 128-bit total, which must fit the
// BIGINT when it is read; past it the engine's overflow error, as its `+`
// raises, never a wrapped value. Partial sums beyond the range that come
// back into it give the exact sum.
template <class T>
class ETAggrAccumulator<long long, T, std::enable_if_t<std::is_integral<T>::value>>
{
public:
    explicit ETAggrAccumulator(int16_t) : m_total(0) {}

    void Clear() { m_total = 0; }
    void Add(const T& in_value) { ETAddToTotal(m_total, static_cast<ETAggrTotal>(in_value)); }
    long long Sum(uint64_t) const
    {
        if ((m_total > std::numeric_limits<long long>::max()) || (m_total < std::numeric_limits<long long>::min()))
        {
            ETThrowOverflowOf<long long>(static_cast<ETWideInt>(m_total));
        }
        return static_cast<long long>(m_total);
    }

private:
    ETAggrTotal m_total;
};

// Exact numerics: exact sums (a failed addition leaves the sum as it was);
// the mean is the quotient, cut at 134 digits, rounded half away from zero
// to the result's scale.
template <>
class ETAggrAccumulator<Support::TDWExactNumericType, Support::TDWExactNumericType>
{
public:
    explicit ETAggrAccumulator(int16_t) {}

    void Clear() { m_sum = Support::TDWExactNumericType(); }
    void Add(const Support::TDWExactNumericType& in_value) { m_sum += in_value; }
    Support::TDWExactNumericType Sum(uint64_t) const { return m_sum; }
    Support::TDWExactNumericType Mean(int64_t in_count, int16_t in_scale) const
    {
        Support::TDWExactNumericType mean = m_sum / static_cast<unsigned long long>(in_count);
        mean.Round(in_scale);
        return mean;
    }

private:
    Support::TDWExactNumericType m_sum;
};

// Intervals: a signed 128-bit count of the smallest unit. The sum is built
// when it is read and must fit the result's leading precision; the mean is
// cut toward zero to a whole unit.
template <class T>
class ETAggrAccumulator<T, T, std::enable_if_t<ET_IS_INTERVAL<T>>>
{
public:
    explicit ETAggrAccumulator(int16_t in_fractionPrecision) : m_units(in_fractionPrecision), m_total(0) {}

    void Clear() { m_total = 0; }
    void Add(const T& in_value) { m_total += m_units.ToUnits(in_value); }
    T Sum(uint64_t in_leadingPrecision) const
    {
        T sum;
        if (!m_units.FromUnits(m_total, sum))
        {
            ThrowLeadingPrecisionExceeded(in_leadingPrecision);
        }
        CheckLeadingPrecision(sum, in_leadingPrecision);
        return sum;
    }
    T Mean(int64_t in_count, int16_t) const
    {
        T mean;
        if (!m_units.FromUnits(m_total / in_count, mean))
        {
            // Only a mean of invalid values can get here.
            ThrowLeadingPrecisionExceeded(Support::TDW_INTERVAL_MAX_LEADING_FIELD);
        }
        return mean;
    }

private:
    ETIntervalUnits<T> m_units;
    ETAggrTotal m_total;
};

} // namespace SQLEngine
} // namespace Tavro
