/*
 * Holds the date-time helpers that need no template, then expands the shared instance list to
 * define the nodes.
 */
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETDateTimeArithmeticInstances.h"

#include "Support/TypedDataWrapper/TDWIntervalCommon.h"

#include <algorithm>

namespace Tavro {
namespace SQLEngine {

void ETTimestampDifferenceOperation::Apply(double& out_result, const Support::TDWDate& in_left,
                                           const Support::TDWDate& in_right)
{
    // A timestamp's date part must be a valid date ("InvalidDatetimeValue").
    out_result = Support::TDWDate(in_left.Year, in_left.Month, in_left.Day) -
                 Support::TDWDate(in_right.Year, in_right.Month, in_right.Day);
}

// Clamping keeps the table index between 0 and the maximum fraction precision: a negative
// precision counts as 0 and selects the entry at the maximum, while the maximum precision selects
// entry 0.
uint32_t ETNanosecondsPerFractionUnit(const Support::SqlTypeMetadata& in_intervalMetadata)
{
    const int precision = std::min<int>(std::max<int>(in_intervalMetadata.GetPrecision(), 0),
                                        Support::TDW_INTERVAL_MAX_FRACTION_PRECISION);
    return Support::FRACTIONS_PER_SECOND_PREC[Support::TDW_INTERVAL_MAX_FRACTION_PRECISION - precision];
}

} // namespace SQLEngine
} // namespace Tavro

// The list below is handed only the stem ET_DEFINE, so these three macro names must keep it.
#define ET_DEFINE_INTERVAL(type, kind) ET_INTERVAL_INSTANCES(, type, kind)
#define ET_DEFINE_DAY_COUNT(dateTime, count) ET_DAY_COUNT_INSTANCES(, dateTime, count)
#define ET_DEFINE_DATE(dateTime) ET_DATE_INSTANCES(, dateTime)
ET_ALL_DATETIME_INSTANCES(ET_DEFINE)
