#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarUtils.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

// The days before each month of a common year, by month number (index 0
// unused).
constexpr uint16_t DAYS_BEFORE_MONTH[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Year -1 is the year before 1 (the typed dates count so).
int32_t CalendarYear(int16_t in_year)
{
    return (in_year < 1) ? (in_year + 1) : in_year;
}

bool IsLeapYear(int32_t in_year)
{
    return ((0 == in_year % 4) && (0 != in_year % 100)) || (0 == in_year % 400);
}

// Division rounding toward negative infinity, for years before 1.
int32_t FloorDivide(int32_t in_value, int32_t in_divisor)
{
    const int32_t quotient = in_value / in_divisor;
    return ((in_value % in_divisor) < 0) ? (quotient - 1) : quotient;
}

uint16_t DayOfCalendarYear(int32_t in_year, uint16_t in_month, uint16_t in_day)
{
    if ((in_month < 1) || (in_month > 12))
    {
        SETHROW_INVALID_ARG_IN("ETree/Value/ScalarFunctions/ETScalarUtils");
    }
    const uint16_t leapDay = (IsLeapYear(in_year) && (in_month >= 3)) ? 1 : 0;
    return static_cast<uint16_t>(in_day + DAYS_BEFORE_MONTH[in_month] + leapDay);
}

} // namespace

uint16_t ETScalarUtils::CalculateDayOfYear(int16_t in_year, uint16_t in_month, uint16_t in_day)
{
    return DayOfCalendarYear(CalendarYear(in_year), in_month, in_day);
}

uint16_t ETScalarUtils::CalculateDayOfWeek(int16_t in_year, uint16_t in_month, uint16_t in_day)
{
    // A common year moves the weekday by one, a leap year by two: count the
    // years and leap years before this one from the Monday before 1 January
    // of year 1.
    const int32_t year = CalendarYear(in_year);
    const int32_t before = year - 1;
    const int32_t days = before + FloorDivide(before, 4) - FloorDivide(before, 100) + FloorDivide(before, 400) +
                         DayOfCalendarYear(year, in_month, in_day);
    const int32_t weekday = days % 7;
    return static_cast<uint16_t>((weekday < 0) ? (weekday + 7) : weekday);
}

} // namespace SQLEngine
} // namespace Tavro
