#pragma once

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// The calendar helpers of the date and time functions, over the proleptic
// Gregorian calendar. The year is signed, as TIMESTAMPADD can make years
// before 1; a year below 1 counts as y + 1 (year -1 is the leap year before
// year 1, as the typed dates have it). A month outside 1 to 12 raises the
// invalid-argument error; the day is taken as it is.
class ETScalarUtils
{
public:
    // 1 for 1 January.
    static uint16_t CalculateDayOfYear(int16_t in_year, uint16_t in_month, uint16_t in_day);
    // 0 for Sunday to 6 for Saturday.
    static uint16_t CalculateDayOfWeek(int16_t in_year, uint16_t in_month, uint16_t in_day);

    ETScalarUtils() = delete;
};

} // namespace SQLEngine
} // namespace Tavro
