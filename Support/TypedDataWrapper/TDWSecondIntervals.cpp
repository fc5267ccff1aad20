// DAY TO SECOND, HOUR TO SECOND, MINUTE TO SECOND and SECOND: the same
// operations over four tables of fields, units and separators.

#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"

#include "IntervalSecondMembers.h"

#include <cstddef>

namespace Tavro {
namespace Support {
// Stored values are read as bytes (hashing, row buffers, type descriptors):
// the 32-bit fields, then the sign byte, padded to four bytes.
static_assert(sizeof(TDWDaySecondInterval) == 24 && offsetof(TDWDaySecondInterval, IsNegative) == 20,
              "TDWDaySecondInterval layout");
static_assert(sizeof(TDWHourSecondInterval) == 20 && offsetof(TDWHourSecondInterval, IsNegative) == 16,
              "TDWHourSecondInterval layout");
static_assert(sizeof(TDWMinuteSecondInterval) == 16 && offsetof(TDWMinuteSecondInterval, IsNegative) == 12,
              "TDWMinuteSecondInterval layout");
static_assert(sizeof(TDWSecondInterval) == 12 && offsetof(TDWSecondInterval, IsNegative) == 8,
              "TDWSecondInterval layout");

namespace {

constexpr uint32_t NO_LIMIT = TDW_INTERVAL_MAX_LEADING_FIELD + 1;

struct DaySecondTraits
{
    using Value = TDWDaySecondInterval;
    static constexpr size_t FieldCount = 4;
    static constexpr uint32_t Value::*Fields[FieldCount] = {&Value::Day, &Value::Hour, &Value::Minute, &Value::Second};
    static constexpr uint32_t Limits[FieldCount] = {NO_LIMIT, 24, 60, 60};
    static constexpr uint64_t Units[FieldCount] = {86400, 3600, 60, 1};
    static constexpr char Separators[FieldCount] = {' ', ':', ':', '.'};
    static constexpr SupportErrorType InvalidValue = QI_ERR_INVALID_DAYSECOND_INTERVAL_VALUE;
};

struct HourSecondTraits
{
    using Value = TDWHourSecondInterval;
    static constexpr size_t FieldCount = 3;
    static constexpr uint32_t Value::*Fields[FieldCount] = {&Value::Hour, &Value::Minute, &Value::Second};
    static constexpr uint32_t Limits[FieldCount] = {NO_LIMIT, 60, 60};
    static constexpr uint64_t Units[FieldCount] = {3600, 60, 1};
    static constexpr char Separators[FieldCount] = {':', ':', '.'};
    static constexpr SupportErrorType InvalidValue = QI_ERR_INVALID_HOURSECOND_INTERVAL_VALUE;
};

struct MinuteSecondTraits
{
    using Value = TDWMinuteSecondInterval;
    static constexpr size_t FieldCount = 2;
    static constexpr uint32_t Value::*Fields[FieldCount] = {&Value::Minute, &Value::Second};
    static constexpr uint32_t Limits[FieldCount] = {NO_LIMIT, 60};
    static constexpr uint64_t Units[FieldCount] = {60, 1};
    static constexpr char Separators[FieldCount] = {':', '.'};
    static constexpr SupportErrorType InvalidValue = QI_ERR_INVALID_MINUTESECOND_INTERVAL_VALUE;
};

struct SecondTraits
{
    using Value = TDWSecondInterval;
    static constexpr size_t FieldCount = 1;
    static constexpr uint32_t Value::*Fields[FieldCount] = {&Value::Second};
    static constexpr uint32_t Limits[FieldCount] = {NO_LIMIT};
    static constexpr uint64_t Units[FieldCount] = {1};
    static constexpr char Separators[FieldCount] = {'.'};
    static constexpr SupportErrorType InvalidValue = QI_ERR_INVALID_SECOND_INTERVAL_VALUE;
};

using DaySecondOps = Interval::SecondIntervalOps<DaySecondTraits>;
using HourSecondOps = Interval::SecondIntervalOps<HourSecondTraits>;
using MinuteSecondOps = Interval::SecondIntervalOps<MinuteSecondTraits>;
using SecondOps = Interval::SecondIntervalOps<SecondTraits>;

} // namespace

// ---- DAY TO SECOND ----------------------------------------------------------

TDWDaySecondInterval::TDWDaySecondInterval() : Day(0), Hour(0), Minute(0), Second(0), Fraction(0), IsNegative(false) {}

TDWDaySecondInterval::TDWDaySecondInterval(uint32_t in_day, uint32_t in_hour, uint32_t in_minute, uint32_t in_second,
                                           uint32_t in_fraction, bool in_isNegative)
{
    DaySecondOps::Construct(*this, {in_day, in_hour, in_minute, in_second, in_fraction}, in_isNegative);
}

void TDWDaySecondInterval::Set(const char* in_value, size_t in_length, bool in_throwOnError)
{
    DaySecondOps::SetUnscaled(*this, in_value, in_length, in_throwOnError);
}

bool TDWDaySecondInterval::Validate(uint32_t in_day, uint32_t in_hour, uint32_t in_minute, uint32_t in_second,
                                    uint32_t in_fraction)
{
    return DaySecondOps::Validate({in_day, in_hour, in_minute, in_second, in_fraction});
}

TDW_SECOND_INTERVAL_SHARED_MEMBERS(TDWDaySecondInterval, DaySecondOps)

// ---- HOUR TO SECOND ---------------------------------------------------------

TDWHourSecondInterval::TDWHourSecondInterval() : Hour(0), Minute(0), Second(0), Fraction(0), IsNegative(false) {}

TDWHourSecondInterval::TDWHourSecondInterval(uint32_t in_hour, uint32_t in_minute, uint32_t in_second,
                                             uint32_t in_fraction, bool in_isNegative)
{
    HourSecondOps::Construct(*this, {in_hour, in_minute, in_second, in_fraction}, in_isNegative);
}

bool TDWHourSecondInterval::Validate(uint32_t in_hour, uint32_t in_minute, uint32_t in_second, uint32_t in_fraction)
{
    return HourSecondOps::Validate({in_hour, in_minute, in_second, in_fraction});
}

TDW_SECOND_INTERVAL_SHARED_MEMBERS(TDWHourSecondInterval, HourSecondOps)

// ---- MINUTE TO SECOND -------------------------------------------------------

TDWMinuteSecondInterval::TDWMinuteSecondInterval() : Minute(0), Second(0), Fraction(0), IsNegative(false) {}

TDWMinuteSecondInterval::TDWMinuteSecondInterval(uint32_t in_minute, uint32_t in_second, uint32_t in_fraction,
                                                 bool in_isNegative)
{
    MinuteSecondOps::Construct(*this, {in_minute, in_second, in_fraction}, in_isNegative);
}

bool TDWMinuteSecondInterval::Validate(uint32_t in_minute, uint32_t in_second, uint32_t in_fraction)
{
    return MinuteSecondOps::Validate({in_minute, in_second, in_fraction});
}

TDW_SECOND_INTERVAL_SHARED_MEMBERS(TDWMinuteSecondInterval, MinuteSecondOps)

// ---- SECOND -----------------------------------------------------------------

TDWSecondInterval::TDWSecondInterval() : Second(0), Fraction(0), IsNegative(false) {}

TDWSecondInterval::TDWSecondInterval(uint32_t in_second, uint32_t in_fraction, bool in_isNegative)
{
    SecondOps::Construct(*this, {in_second, in_fraction}, in_isNegative);
}

bool TDWSecondInterval::Validate(uint32_t in_second, uint32_t in_fraction)
{
    return SecondOps::Validate({in_second, in_fraction});
}

TDW_SECOND_INTERVAL_SHARED_MEMBERS(TDWSecondInterval, SecondOps)

} // namespace Support
} // namespace Tavro
