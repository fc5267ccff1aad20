// DAY TO HOUR, DAY TO MINUTE and HOUR TO MINUTE: the same operations over
// three tables of fields, units and separators.

#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"

#include "IntervalUnitMembers.h"

#include <cstddef>

namespace Tavro {
namespace Support {
// Stored values are read as bytes (hashing, row buffers, type descriptors):
// the 32-bit fields, then the sign byte, padded to four bytes.
static_assert(sizeof(TDWDayHourInterval) == 12 && offsetof(TDWDayHourInterval, IsNegative) == 8,
              "TDWDayHourInterval layout");
// Three 32-bit fields take 12 bytes, then come the sign byte and three bytes of padding.
static_assert(sizeof(TDWDayMinuteInterval) == 16 && offsetof(TDWDayMinuteInterval, IsNegative) == 12,
              "TDWDayMinuteInterval layout");
static_assert(sizeof(TDWHourMinuteInterval) == 12 && offsetof(TDWHourMinuteInterval, IsNegative) == 8,
              "TDWHourMinuteInterval layout");

namespace {

// Describes the interval to the shared operations as parallel tables. Entry i of Fields, Limits
// and Units concerns the same field, from the largest unit to the smallest, so a change of order
// in one table must be made in the others.
struct DayHourTraits
{
    using Value = TDWDayHourInterval;
    static constexpr size_t FieldCount = 2;
    // Pointers to members let one template reach the differently named fields of each class by
    // index.
    static constexpr uint32_t Value::*Fields[FieldCount] = {&Value::Day, &Value::Hour};
    // Each limit is the first value too large for its field, hence the + 1 on the leading field;
    // hours run from 0 to 23.
    static constexpr uint32_t Limits[FieldCount] = {TDW_INTERVAL_MAX_LEADING_FIELD + 1, 24};
    // What one step of each field is worth in the smallest field, here hours: 2 days and 5 hours
    // are 2 * 24 + 5 = 53.
    static constexpr uint64_t Units[FieldCount] = {24, 1};
    // Separators stand between fields, so there is one fewer than there are fields.
    static constexpr char Separators[FieldCount - 1] = {' '};
    static constexpr SupportErrorType InvalidValue = QI_ERR_INVALID_DAYHOUR_INTERVAL_VALUE;
};

// Counts in minutes: 1 day, 2 hours and 3 minutes are 1440 + 120 + 3 = 1563.
struct DayMinuteTraits
{
    using Value = TDWDayMinuteInterval;
    static constexpr size_t FieldCount = 3;
    static constexpr uint32_t Value::*Fields[FieldCount] = {&Value::Day, &Value::Hour, &Value::Minute};
    static constexpr uint32_t Limits[FieldCount] = {TDW_INTERVAL_MAX_LEADING_FIELD + 1, 24, 60};
    static constexpr uint64_t Units[FieldCount] = {1440, 60, 1};
    static constexpr char Separators[FieldCount - 1] = {' ', ':'};
    static constexpr SupportErrorType InvalidValue = QI_ERR_INVALID_DAYMINUTE_INTERVAL_VALUE;
};

// Hours lead here, so they take the wide limit of a leading field instead of 24. 30 hours and 15
// minutes are a valid pair, worth 30 * 60 + 15 = 1815 minutes.
struct HourMinuteTraits
{
    using Value = TDWHourMinuteInterval;
    static constexpr size_t FieldCount = 2;
    static constexpr uint32_t Value::*Fields[FieldCount] = {&Value::Hour, &Value::Minute};
    static constexpr uint32_t Limits[FieldCount] = {TDW_INTERVAL_MAX_LEADING_FIELD + 1, 60};
    static constexpr uint64_t Units[FieldCount] = {60, 1};
    static constexpr char Separators[FieldCount - 1] = {':'};
    static constexpr SupportErrorType InvalidValue = QI_ERR_INVALID_HOURMINUTE_INTERVAL_VALUE;
};

using DayHourOps = Interval::UnitIntervalOps<DayHourTraits>;
using DayMinuteOps = Interval::UnitIntervalOps<DayMinuteTraits>;
using HourMinuteOps = Interval::UnitIntervalOps<HourMinuteTraits>;

} // namespace

// ---- DAY TO HOUR ------------------------------------------------------------

TDWDayHourInterval::TDWDayHourInterval() : Day(0), Hour(0), IsNegative(false) {}

TDWDayHourInterval::TDWDayHourInterval(uint32_t in_day, uint32_t in_hour, bool in_isNegative)
{
    // The braces must list the values in the order of DayHourTraits::Fields; both are uint32_t, so
    // the compiler would accept a swapped pair.
    DayHourOps::Construct(*this, {in_day, in_hour}, in_isNegative);
}

// Takes no sign, since the limits apply to the size of the fields alone.
bool TDWDayHourInterval::Validate(uint32_t in_day, uint32_t in_hour)
{
    return DayHourOps::Validate({in_day, in_hour});
}

// The macros supply the remaining members of the class on top of DayHourOps, so a change to them
// reaches each interval class that uses them.
TDW_UNIT_INTERVAL_SHARED_MEMBERS(TDWDayHourInterval, DayHourOps)
TDW_UNIT_INTERVAL_MULTI_FIELD_MEMBERS(TDWDayHourInterval, DayHourOps)

// ---- DAY TO MINUTE ----------------------------------------------------------

TDWDayMinuteInterval::TDWDayMinuteInterval() : Day(0), Hour(0), Minute(0), IsNegative(false) {}

TDWDayMinuteInterval::TDWDayMinuteInterval(uint32_t in_day, uint32_t in_hour, uint32_t in_minute, bool in_isNegative)
{
    // Day, hour, minute: the order of DayMinuteTraits::Fields.
    DayMinuteOps::Construct(*this, {in_day, in_hour, in_minute}, in_isNegative);
}

bool TDWDayMinuteInterval::Validate(uint32_t in_day, uint32_t in_hour, uint32_t in_minute)
{
    return DayMinuteOps::Validate({in_day, in_hour, in_minute});
}

TDW_UNIT_INTERVAL_SHARED_MEMBERS(TDWDayMinuteInterval, DayMinuteOps)
TDW_UNIT_INTERVAL_MULTI_FIELD_MEMBERS(TDWDayMinuteInterval, DayMinuteOps)

// ---- HOUR TO MINUTE ---------------------------------------------------------

TDWHourMinuteInterval::TDWHourMinuteInterval() : Hour(0), Minute(0), IsNegative(false) {}

TDWHourMinuteInterval::TDWHourMinuteInterval(uint32_t in_hour, uint32_t in_minute, bool in_isNegative)
{
    // Hour comes first here, as in HourMinuteTraits::Fields, and is checked as the leading field.
    HourMinuteOps::Construct(*this, {in_hour, in_minute}, in_isNegative);
}

bool TDWHourMinuteInterval::Validate(uint32_t in_hour, uint32_t in_minute)
{
    return HourMinuteOps::Validate({in_hour, in_minute});
}

TDW_UNIT_INTERVAL_SHARED_MEMBERS(TDWHourMinuteInterval, HourMinuteOps)
TDW_UNIT_INTERVAL_MULTI_FIELD_MEMBERS(TDWHourMinuteInterval, HourMinuteOps)

} // namespace Support
} // namespace Tavro
