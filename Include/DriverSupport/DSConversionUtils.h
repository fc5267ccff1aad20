#pragma once

#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
class TDWDate;
class TDWTimestamp;
} // namespace Support

namespace DriverSupport {

// Server representations of time as typed values, hexadecimal text for log
// lines, and the wall clock in milliseconds.
class DSConversionUtils
{
public:
    // The proleptic Gregorian date in_days after 1970-01-01 (before it when
    // negative); year 0 is the year before year 1. Years beyond 16 bits are
    // cut to 16 bits, as the value class stores them.
    static void ConvertDaysToDate(int64_t in_days, Support::TDWDate& out_date);

    // The UTC timestamp in_microseconds after 1970-01-01 00:00:00, floored
    // toward the past, so -1 is 1969-12-31 23:59:59.999999. The same civil
    // arithmetic for every count, which is what gmtime_r gives wherever it
    // answers, without a call into the C library per value.
    static void ConvertMicroSecondToTimestamp(int64_t in_microseconds, Support::TDWTimestamp& out_timestamp);

    // Two lower-case digits per byte, high half first. An empty input leaves
    // out_hex as it was.
    static void EncodeToHex(const std::string& in_bytes, std::string& out_hex);

    // Milliseconds since 1970-01-01 UTC. A failing clock raises
    // "DSgettimeofdayError". in_logger may be null.
    static uint64_t GetCurrTimeAsNumMsSinceEpochUTC(Support::ILogger* in_logger);
};

} // namespace DriverSupport
} // namespace Tavro
