// The value-type enumeration of the typed data model and the special number
// texts. Declared here with what the support layer uses; the typed data model
// completes the enumeration and defines the constants.
#ifndef FERROW_SUPPORT_TYPEDDATAWRAPPER_TDWTYPE_H
#define FERROW_SUPPORT_TYPEDDATAWRAPPER_TDWTYPE_H

#include <string>

namespace Tavro
{
namespace Support
{

/// The C interval values select the size rule of ComputeCIntervalToSqlCharSize.
enum TDWType
{
    TDW_C_INTERVAL_DAY = 21,
    TDW_C_INTERVAL_DAY_TO_HOUR = 22,
    TDW_C_INTERVAL_DAY_TO_MINUTE = 23,
    TDW_C_INTERVAL_DAY_TO_SECOND = 24,
    TDW_C_INTERVAL_HOUR = 25,
    TDW_C_INTERVAL_HOUR_TO_MINUTE = 26,
    TDW_C_INTERVAL_HOUR_TO_SECOND = 27,
    TDW_C_INTERVAL_MINUTE = 28,
    TDW_C_INTERVAL_MINUTE_TO_SECOND = 29,
    TDW_C_INTERVAL_MONTH = 30,
    TDW_C_INTERVAL_SECOND = 31,
    TDW_C_INTERVAL_YEAR = 32,
    TDW_C_INTERVAL_YEAR_TO_MONTH = 33
};

/// "INFINITY", "-INFINITY" and "NaN": how the number converter reads and
/// writes the special floating-point values. Built at library load.
extern const std::string POS_INF_STR;
extern const std::string NEG_INF_STR;
extern const std::string NAN_STR;

} // namespace Support
} // namespace Tavro

#endif
