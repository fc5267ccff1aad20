#include "DriverSupport/DSConversionUtils.h"

#include "../Core/DSTextUtilities.h"
#include "Support/ILogger.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Tools/trace.h"

#include <sys/time.h>

#include <limits>

namespace Tavro {
namespace DriverSupport {

namespace {

constexpr int64_t DAYS_PER_ERA = 146097;         // 400 Gregorian years
constexpr int64_t DAYS_FROM_0000_03_01 = 719468; // to 1970-01-01
constexpr uint64_t MICROSECONDS_PER_SECOND = 1000000;
constexpr int64_t MICROSECONDS_PER_DAY = 86400 * static_cast<int64_t>(MICROSECONDS_PER_SECOND);
constexpr uint32_t NANOSECONDS_PER_MICROSECOND = 1000;

struct CivilDate
{
    int64_t year;
    unsigned short month;
    unsigned short day;
};

// The quotient rounded toward minus infinity and the remainder that goes with
// it (0 to in_divisor - 1); in_divisor is positive.
inline int64_t FloorDivide(int64_t in_dividend, int64_t in_divisor, int64_t& out_remainder)
{
    int64_t quotient = in_dividend / in_divisor;
    out_remainder = in_dividend % in_divisor;
    if (out_remainder < 0)
    {
        --quotient;
        out_remainder += in_divisor;
    }
    return quotient;
}

// Days to a date on 400-year eras counted from 0000-03-01, so that the leap
// day is the last day of a year and the month lengths repeat from March.
inline CivilDate CivilFromDays(int64_t in_days)
{
    // Shifting the count to 0000-03-01 would overflow at the top of the
    // 64-bit range: there five eras are taken off first and added back.
    constexpr int64_t SHIFT_ERAS = (DAYS_FROM_0000_03_01 + DAYS_PER_ERA - 1) / DAYS_PER_ERA;
    int64_t eraOffset = 0;
    if (in_days > std::numeric_limits<int64_t>::max() - DAYS_FROM_0000_03_01)
    {
        in_days -= SHIFT_ERAS * DAYS_PER_ERA;
        eraOffset = SHIFT_ERAS;
    }
    int64_t dayOfEra = 0;
    const int64_t era = FloorDivide(in_days + DAYS_FROM_0000_03_01, DAYS_PER_ERA, dayOfEra) + eraOffset;
    const uint32_t doe = static_cast<uint32_t>(dayOfEra);

    const uint32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const uint32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const uint32_t mp = (5 * doy + 2) / 153;

    CivilDate date;
    date.day = static_cast<unsigned short>(doy - (153 * mp + 2) / 5 + 1);
    date.month = static_cast<unsigned short>((mp < 10) ? (mp + 3) : (mp - 9));
    date.year = static_cast<int64_t>(yoe) + era * 400 + ((date.month <= 2) ? 1 : 0);
    return date;
}

// The value classes hold a 16-bit year: a year beyond it keeps its low 16
// bits, as stored values always have.
inline short CutYear(int64_t in_year)
{
    return static_cast<short>(static_cast<uint16_t>(in_year));
}

} // namespace

void DSConversionUtils::ConvertDaysToDate(int64_t in_days, Support::TDWDate& out_date)
{
    const CivilDate date = CivilFromDays(in_days);
    out_date.Year = CutYear(date.year);
    out_date.Month = date.month;
    out_date.Day = date.day;
}

void DSConversionUtils::ConvertMicroSecondToTimestamp(int64_t in_microseconds, Support::TDWTimestamp& out_timestamp)
{
    // One signed division to whole days; the rest of the day is unsigned.
    int64_t microsecondOfDay = 0;
    const int64_t days = FloorDivide(in_microseconds, MICROSECONDS_PER_DAY, microsecondOfDay);
    const uint64_t inDay = static_cast<uint64_t>(microsecondOfDay);
    const uint32_t secondOfDay = static_cast<uint32_t>(inDay / MICROSECONDS_PER_SECOND);

    const CivilDate date = CivilFromDays(days);
    out_timestamp.Year = CutYear(date.year);
    out_timestamp.Month = date.month;
    out_timestamp.Day = date.day;
    out_timestamp.Hour = static_cast<unsigned short>(secondOfDay / 3600);
    out_timestamp.Minute = static_cast<unsigned short>((secondOfDay % 3600) / 60);
    out_timestamp.Second = static_cast<unsigned short>(secondOfDay % 60);
    out_timestamp.Fraction = static_cast<uint32_t>(inDay % MICROSECONDS_PER_SECOND) * NANOSECONDS_PER_MICROSECOND;
}

void DSConversionUtils::EncodeToHex(const std::string& in_bytes, std::string& out_hex)
{
    static const char HEX_TABLE[] = "0123456789abcdef";
    if (in_bytes.empty())
    {
        return;
    }
    out_hex.resize(2 * in_bytes.size());
    for (size_t i = 0; i < in_bytes.size(); ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(in_bytes[i]);
        out_hex[2 * i] = HEX_TABLE[byte >> 4];
        out_hex[2 * i + 1] = HEX_TABLE[byte & 0x0F];
    }
}

uint64_t DSConversionUtils::GetCurrTimeAsNumMsSinceEpochUTC(Support::ILogger* in_logger)
{
    timeval now;
    const int result = gettimeofday(&now, nullptr);
    if (0 != result)
    {
        ThrowDSError("DSgettimeofdayError", {Support::NumberConverter::ConvertInt32ToWString(result)});
    }
    const uint64_t milliseconds =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_usec) / 1000u;
    if (nullptr != in_logger)
    {
        in_logger->LogDebug(DS_LOG_NAMESPACE, "DSConversionUtils", "GetCurrTimeAsNumMsSinceEpochUTC",
                            "The current time in number of milliseconds since Jan 1, 1970 (UTC) is: %llu",
                            static_cast<unsigned long long>(milliseconds));
    }
    TAVRO_TRACE(3, "The current time in number of milliseconds since Jan 1, 1970 (UTC) is: %llu",
                static_cast<unsigned long long>(milliseconds));
    return milliseconds;
}

} // namespace DriverSupport
} // namespace Tavro
