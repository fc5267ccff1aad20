// The functors that move a TIMESTAMP, TIME or DATE value (the left operand)
// by an interval (the right operand): one class per operator, date-time type
// and interval kind, named ETIntervalFunctor, Add or Subtract, the date-time
// type, AndInterval and the kind, all generated from the lists below.
//
// The interval's fields are magnitudes and its flag the sign. The amount is
// formed in 64 bits from the 32-bit fields (so it cannot overflow) and the
// value class is asked to move forward or back by it: forward for an
// addition of a positive interval or a subtraction of a negative one. The
// fraction thus always goes the way of the whole amount, even when that is
// zero seconds.
//
// The interval classes count the fraction in units of the interval type's
// fractional-seconds precision p (the precision of the right operand's
// metadata); the time operations take nanoseconds, so the fraction is scaled
// by 10^(9 - p): '0.5' at precision 1 is half a second. A fraction too large
// for its precision becomes one of 10^9 nanoseconds or more, which the value
// class refuses.
#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETBinaryArithmeticFunctorT.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// What an interval's amount counts.
enum class ETIntervalUnit
{
    SECONDS,
    DAYS,
    MONTHS,
    // Years move a DATE by years and a TIMESTAMP by twelve months each, which
    // comes to the same.
    YEARS
};

// The nanoseconds in one unit of an interval fraction of the metadata's
// fractional-seconds precision (taken as 0 to 9).
uint32_t ETNanosecondsPerFractionUnit(const Support::SqlTypeMetadata& in_intervalMetadata);

// clang-format off
// kind, interval class, unit, its fraction and its amount from its fields (v).
#define ET_INTERVAL_KINDS(X)                                                                                       \
    X(Second,         TDWSecondInterval,       SECONDS, v.Fraction, v.Second)                                      \
    X(MinuteToSecond, TDWMinuteSecondInterval, SECONDS, v.Fraction, 60LL * v.Minute + v.Second)                    \
    X(Minute,         TDWSingleFieldInterval,  SECONDS, 0U,         60LL * v.Value)                                \
    X(HourToSecond,   TDWHourSecondInterval,   SECONDS, v.Fraction, 3600LL * v.Hour + 60LL * v.Minute + v.Second)  \
    X(HourToMinute,   TDWHourMinuteInterval,   SECONDS, 0U,         3600LL * v.Hour + 60LL * v.Minute)             \
    X(Hour,           TDWSingleFieldInterval,  SECONDS, 0U,         3600LL * v.Value)                              \
    X(DayToSecond,    TDWDaySecondInterval,    SECONDS, v.Fraction,                                                \
      86400LL * v.Day + 3600LL * v.Hour + 60LL * v.Minute + v.Second)                                              \
    X(DayToMinute,    TDWDayMinuteInterval,    SECONDS, 0U,         86400LL * v.Day + 3600LL * v.Hour + 60LL * v.Minute) \
    X(DayToHour,      TDWDayHourInterval,      SECONDS, 0U,         86400LL * v.Day + 3600LL * v.Hour)             \
    X(Day,            TDWSingleFieldInterval,  DAYS,    0U,         v.Value)                                       \
    X(YearToMonth,    TDWYearMonthInterval,    MONTHS,  0U,         12LL * v.Year + v.Month)                       \
    X(Month,          TDWSingleFieldInterval,  MONTHS,  0U,         v.Value)                                       \
    X(Year,           TDWSingleFieldInterval,  YEARS,   0U,         v.Value)

// The kinds each date-time type moves by, as (type, kind).
#define ET_TIME_INTERVAL_KINDS(X, type) \
    X(type, Second) X(type, MinuteToSecond) X(type, Minute) X(type, HourToSecond) X(type, HourToMinute) X(type, Hour)
#define ET_DATE_INTERVAL_KINDS(X, type) X(type, Day) X(type, YearToMonth) X(type, Month) X(type, Year)
#define ET_TIMESTAMP_INTERVAL_KINDS(X, type)                              \
    ET_TIME_INTERVAL_KINDS(X, type)                                       \
    X(type, DayToSecond) X(type, DayToMinute) X(type, DayToHour)          \
    ET_DATE_INTERVAL_KINDS(X, type)
#define ET_DATETIME_INTERVAL_PAIRS(X)                                     \
    ET_TIMESTAMP_INTERVAL_KINDS(X, Timestamp)                             \
    ET_TIME_INTERVAL_KINDS(X, Time)                                       \
    ET_DATE_INTERVAL_KINDS(X, Date)
// clang-format on

#define ET_DEFINE_INTERVAL_KIND(kind, interval, unit, fraction, amount) \
    struct ETIntervalKind##kind                                         \
    {                                                                   \
        using Interval = Support::interval;                             \
        static constexpr ETIntervalUnit UNIT = ETIntervalUnit::unit;    \
        static long long Amount(const Interval& v) { return amount; }   \
        static uint32_t Fraction(const Interval& v)                     \
        {                                                               \
            (void)v;                                                    \
            return fraction;                                            \
        }                                                               \
    };
ET_INTERVAL_KINDS(ET_DEFINE_INTERVAL_KIND)
#undef ET_DEFINE_INTERVAL_KIND

// The value-class operation that moves each date-time type by a unit.
template <ETIntervalUnit U>
void ETMoveBy(Support::TDWTimestamp& out_result, const Support::TDWTimestamp& in_value, bool in_forward,
              long long in_amount, uint32_t in_nanoseconds)
{
    if constexpr (ETIntervalUnit::SECONDS == U)
    {
        out_result = in_forward ? in_value.AddSeconds(in_amount, in_nanoseconds)
                                : in_value.SubtractSeconds(in_amount, in_nanoseconds);
    }
    else if constexpr (ETIntervalUnit::DAYS == U)
    {
        out_result = in_forward ? in_value.AddDays(in_amount) : in_value.SubtractDays(in_amount);
    }
    else
    {
        const long long months = (ETIntervalUnit::YEARS == U) ? 12 * in_amount : in_amount;
        out_result = in_forward ? in_value.AddMonths(months) : in_value.SubtractMonths(months);
    }
}

template <ETIntervalUnit U>
void ETMoveBy(Support::TDWTime& out_result, const Support::TDWTime& in_value, bool in_forward, long long in_amount,
              uint32_t in_nanoseconds)
{
    static_assert(ETIntervalUnit::SECONDS == U, "a TIME moves by seconds only");
    // Midnight wraps: the days crossed are dropped.
    out_result = in_forward ? in_value.AddSeconds(in_amount, in_nanoseconds)
                            : in_value.SubtractSeconds(in_amount, in_nanoseconds);
}

template <ETIntervalUnit U>
void ETMoveBy(Support::TDWDate& out_result, const Support::TDWDate& in_value, bool in_forward, long long in_amount,
              uint32_t)
{
    static_assert(ETIntervalUnit::SECONDS != U, "a DATE moves by days, months or years");
    if constexpr (ETIntervalUnit::DAYS == U)
    {
        out_result = in_forward ? in_value + in_amount : in_value - in_amount;
    }
    else if constexpr (ETIntervalUnit::MONTHS == U)
    {
        out_result = in_forward ? in_value.AddMonths(in_amount) : in_value.SubtractMonths(in_amount);
    }
    else
    {
        out_result = in_forward ? in_value.AddYears(in_amount) : in_value.SubtractYears(in_amount);
    }
}

// date-time <op> interval of the kind, for ETBinaryArithmeticFunctorT.
template <class Kind, bool IS_SUBTRACTION>
class ETIntervalOperationT
{
public:
    explicit ETIntervalOperationT(const ETDataRequest& in_intervalData)
        : m_nanosecondsPerUnit(ETNanosecondsPerFractionUnit(*in_intervalData.GetSqlData()->GetMetadata()))
    {
    }

    template <class T>
    void Apply(T& out_result, const T& in_value, const typename Kind::Interval& in_interval) const
    {
        const bool forward = IS_SUBTRACTION == in_interval.IsNegative;
        ETMoveBy<Kind::UNIT>(out_result, in_value, forward, Kind::Amount(in_interval), Nanoseconds(in_interval));
    }

private:
    uint32_t Nanoseconds(const typename Kind::Interval& in_interval) const
    {
        const uint64_t nanoseconds = uint64_t{Kind::Fraction(in_interval)} * m_nanosecondsPerUnit;
        return (nanoseconds > UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(nanoseconds);
    }

    uint32_t m_nanosecondsPerUnit;
};

#define ET_DEFINE_INTERVAL_FUNCTOR(op, isSubtraction, type, kind)                                                   \
    class ETIntervalFunctor##op##type##AndInterval##kind                                                            \
        : public ETBinaryArithmeticFunctorT<Support::TDW##type, Support::TDW##type, ETIntervalKind##kind::Interval, \
                                            ETIntervalOperationT<ETIntervalKind##kind, isSubtraction>>              \
    {                                                                                                               \
    public:                                                                                                         \
        ETIntervalFunctor##op##type##AndInterval##kind(ETDataRequest& in_leftData, ETDataRequest& in_rightData)     \
            : ETBinaryArithmeticFunctorT(in_leftData, in_rightData)                                                 \
        {                                                                                                           \
        }                                                                                                           \
    };
#define ET_DEFINE_INTERVAL_FUNCTORS(type, kind)        \
    ET_DEFINE_INTERVAL_FUNCTOR(Add, false, type, kind) \
    ET_DEFINE_INTERVAL_FUNCTOR(Subtract, true, type, kind)
ET_DATETIME_INTERVAL_PAIRS(ET_DEFINE_INTERVAL_FUNCTORS)
#undef ET_DEFINE_INTERVAL_FUNCTORS
#undef ET_DEFINE_INTERVAL_FUNCTOR

} // namespace SQLEngine
} // namespace Tavro
