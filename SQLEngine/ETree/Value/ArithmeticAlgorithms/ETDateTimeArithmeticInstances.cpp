#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETDateTimeArithmeticInstances.h"

#include "Support/TypedDataWrapper/TDWIntervalCommon.h"

#include <algorithm>
#include <cstring>

namespace Tavro {
namespace SQLEngine {

namespace {

// The year, month and day at the start of a DATE or TIMESTAMP buffer.
Support::TDWDate DatePartAt(const void* in_value)
{
    Support::TDWDate date;
    std::memcpy(static_cast<void*>(&date), in_value, sizeof(date));
    return date;
}

} // namespace

double ETDateDifference(const void* in_left, const void* in_right, bool in_isTimestamp)
{
    const Support::TDWDate left = DatePartAt(in_left);
    const Support::TDWDate right = DatePartAt(in_right);
    if (in_isTimestamp)
    {
        // A timestamp's date part must be a valid date ("InvalidDatetimeValue").
        return Support::TDWDate(left.Year, left.Month, left.Day) - Support::TDWDate(right.Year, right.Month, right.Day);
    }
    return left - right;
}

uint32_t ETNanosecondsPerFractionUnit(const Support::SqlTypeMetadata& in_intervalMetadata)
{
    const int precision = std::min<int>(std::max<int>(in_intervalMetadata.GetPrecision(), 0),
                                        Support::TDW_INTERVAL_MAX_FRACTION_PRECISION);
    return Support::FRACTIONS_PER_SECOND_PREC[Support::TDW_INTERVAL_MAX_FRACTION_PRECISION - precision];
}

} // namespace SQLEngine
} // namespace Tavro

#define ET_DEFINE_INTERVAL(type, kind) ET_INTERVAL_INSTANCES(, type, kind)
#define ET_DEFINE_DAY_COUNT(dateTime, count) ET_DAY_COUNT_INSTANCES(, dateTime, count)
#define ET_DEFINE_DATE(dateTime) ET_DATE_INSTANCES(, dateTime)
ET_ALL_DATETIME_INSTANCES(ET_DEFINE)
