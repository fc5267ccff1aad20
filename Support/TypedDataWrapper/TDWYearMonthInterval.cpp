#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include "IntervalUnitMembers.h"

#include <cstddef>

namespace Tavro {
namespace Support {
// Stored values are read as bytes (hashing, row buffers, type descriptors):
// the 32-bit fields, then the sign byte, padded to four bytes.
static_assert(sizeof(TDWYearMonthInterval) == 12 && offsetof(TDWYearMonthInterval, IsNegative) == 8,
              "TDWYearMonthInterval layout");

namespace {

struct YearMonthTraits
{
    using Value = TDWYearMonthInterval;
    static constexpr size_t FieldCount = 2;
    static constexpr uint32_t Value::*Fields[FieldCount] = {&Value::Year, &Value::Month};
    static constexpr uint32_t Limits[FieldCount] = {TDW_INTERVAL_MAX_LEADING_FIELD + 1, 12};
    static constexpr uint64_t Units[FieldCount] = {12, 1};
    static constexpr char Separators[FieldCount - 1] = {'-'};
    static constexpr SupportErrorType InvalidValue = QI_ERR_INVALID_YEARMONTH_INTERVAL_VALUE;
};

using YearMonthOps = Interval::UnitIntervalOps<YearMonthTraits>;

// The server writes years with up to nine digits.
constexpr uint32_t SERVER_YEAR_PRECISION = 9;

} // namespace

TDWYearMonthInterval::TDWYearMonthInterval() : Year(0), Month(0), IsNegative(false) {}

TDWYearMonthInterval::TDWYearMonthInterval(uint32_t in_year, uint32_t in_month, bool in_isNegative)
{
    YearMonthOps::Construct(*this, {in_year, in_month}, in_isNegative);
}

void TDWYearMonthInterval::Set(const char* in_value, size_t in_length, bool in_throwOnError)
{
    TAVRO_ASSERT(in_value);
    Set(in_value, in_length, SERVER_YEAR_PRECISION, in_throwOnError);
}

bool TDWYearMonthInterval::Validate(uint32_t in_year, uint32_t in_month)
{
    return YearMonthOps::Validate({in_year, in_month});
}

TDW_UNIT_INTERVAL_SHARED_MEMBERS(TDWYearMonthInterval, YearMonthOps)
TDW_UNIT_INTERVAL_MULTI_FIELD_MEMBERS(TDWYearMonthInterval, YearMonthOps)

} // namespace Support
} // namespace Tavro
