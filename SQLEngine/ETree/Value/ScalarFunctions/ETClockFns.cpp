/*
 * Delivers the current local date, time or timestamp. The nodes read the clock in Open and keep
 * the reading, so all rows retrieved until the next Open see the same moment. Nodes without an
 * argument report whole seconds, while those with a precision argument also keep a fraction and
 * cut it to the digits asked for. Open must therefore come before RetrieveData.
 */
#include "ETNumericFnSupport.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETDateTimeFns.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/tavro_pow10.h"

#include <sys/time.h>

#include <cstring>
#include <utility>

namespace Tavro {
namespace SQLEngine {

using namespace ScalarFnImpl;
using Support::TDWDate;
using Support::TDWTime;
using Support::TDWTimestamp;

namespace {

void ReadLocalTime(struct tm& out_time)
{
    const time_t now = time(nullptr);
    // localtime_r fills the caller's struct, where localtime would use a static one that other
    // threads may overwrite.
    localtime_r(&now, &out_time);
}

// The broken-down clock reading's fields; the platform never gives values
// outside the types' ranges.
TDWDate DateOf(const struct tm& in_time)
{
    TDWDate date;
    // The platform counts years from 1900 and months from 0: tm_year 124 and tm_mon 1 become
    // February 2024.
    date.Year = static_cast<short>(in_time.tm_year + 1900);
    date.Month = static_cast<unsigned short>(in_time.tm_mon + 1);
    date.Day = static_cast<unsigned short>(in_time.tm_mday);
    return date;
}

// The fraction is in nanoseconds, as FractionAt returns it.
TDWTime TimeOf(const struct tm& in_time, uint32_t in_fraction)
{
    TDWTime value;
    value.Hour = static_cast<unsigned short>(in_time.tm_hour);
    value.Minute = static_cast<unsigned short>(in_time.tm_min);
    value.Second = static_cast<unsigned short>(in_time.tm_sec);
    value.Fraction = in_fraction;
    return value;
}

TDWTimestamp TimestampOf(const struct tm& in_time, uint32_t in_fraction)
{
    return TDWTimestamp(DateOf(in_time), TimeOf(in_time, in_fraction));
}

// The value is written whole whatever offset or size was requested, and false reports that nothing
// is left to fetch.
template <class R>
bool DeliverValue(ETDataRequest& io_request, const R& in_value)
{
    ResultOf<R>(io_request) = in_value;
    return false;
}

} // namespace

ETClockFn::ETClockFn()
{
    // Zeroes stand in until Open; they would read as day 0 of January 1900, which is no date.
    std::memset(&m_time, 0, sizeof(m_time));
}

void ETClockFn::Open()
{
    ReadLocalTime(m_time);
}

Support::tavro_wstring ETCurDateFn::GetLogString() const
{
    return Support::tavro_wstring(L"ETCurDateFn");
}

bool ETCurDateFn::RetrieveData(ETDataRequest& io_request)
{
    return DeliverValue(io_request, DateOf(m_time));
}

Support::tavro_wstring ETCurTimeFn::GetLogString() const
{
    return Support::tavro_wstring(L"ETCurTimeFn");
}

bool ETCurTimeFn::RetrieveData(ETDataRequest& io_request)
{
    // The reading from time() has whole seconds, hence the fraction of 0.
    return DeliverValue(io_request, TimeOf(m_time, 0));
}

Support::tavro_wstring ETCurTimestampFn::GetLogString() const
{
    return Support::tavro_wstring(L"ETCurTimestampFn");
}

bool ETCurTimestampFn::RetrieveData(ETDataRequest& io_request)
{
    return DeliverValue(io_request, TimestampOf(m_time, 0));
}

Support::tavro_wstring ETNowFn::GetLogString() const
{
    return Support::tavro_wstring(L"ETNowFn");
}

bool ETNowFn::RetrieveData(ETDataRequest& io_request)
{
    return DeliverValue(io_request, TimestampOf(m_time, 0));
}

ETPrecisionClockFn::ETPrecisionClockFn(std::vector<Support::SqlTypeMetadata*>& in_metadata,
                                       Support::AutoPtr<ETValueList> in_arguments)
    : ETUnaryFnT<int>(in_metadata, std::move(in_arguments)), m_nanoseconds(0)
{
    std::memset(&m_time, 0, sizeof(m_time));
}

void ETPrecisionClockFn::Open()
{
    // This override replaces the base's Open, so it has to call it for the argument's sake.
    ETUnaryFnT<int>::Open();
    // The seconds come from the first reading, the fraction from the second.
    ReadLocalTime(m_time);
    struct timeval now;
    gettimeofday(&now, nullptr);
    // Microseconds become nanoseconds; the largest value, 999,999,000, fits in 32 bits.
    m_nanoseconds = static_cast<uint32_t>(now.tv_usec) * 1000u;
}

// Cuts the fraction down to in_precision decimal digits without rounding, so a time never runs
// ahead into the next second. For 123,456,000 and precision 2 the unit is 10^7, the remainder
// 3,456,000 and the result 120,000,000.
uint32_t ETPrecisionClockFn::FractionAt(int in_precision) const
{
    // Returning here also keeps the exponent 9 - digits from going negative.
    if (in_precision >= 9)
    {
        return m_nanoseconds;
    }
    // A negative precision counts as 0: the unit is then 10^9, above any fraction, and the result
    // is 0.
    const int digits = (in_precision < 0) ? 0 : in_precision;
    const uint64_t unit = Support::tavro_pow10(9 - digits);
    return static_cast<uint32_t>(m_nanoseconds - (m_nanoseconds % unit));
}

ETCurrentTime1Fn::ETCurrentTime1Fn(std::vector<Support::SqlTypeMetadata*>& in_metadata,
                                   Support::AutoPtr<ETValueList> in_arguments)
    : ETPrecisionClockFn(in_metadata, std::move(in_arguments))
{
}

Support::tavro_wstring ETCurrentTime1Fn::GetLogString() const
{
    return Support::tavro_wstring(L"ETCurrentTime1Fn");
}

bool ETCurrentTime1Fn::RetrieveData(ETDataRequest& io_request)
{
    // The precision comes from the row's argument, so rows may differ in digits, but they cut the
    // same reading.
    return Deliver<TDWTime>(FetchArguments(), io_request, [this] { return TimeOf(m_time, FractionAt(*m_value)); });
}

ETCurTimestamp1Fn::ETCurTimestamp1Fn(std::vector<Support::SqlTypeMetadata*>& in_metadata,
                                     Support::AutoPtr<ETValueList> in_arguments)
    : ETPrecisionClockFn(in_metadata, std::move(in_arguments))
{
}

Support::tavro_wstring ETCurTimestamp1Fn::GetLogString() const
{
    return Support::tavro_wstring(L"ETCurTimestamp1Fn");
}

bool ETCurTimestamp1Fn::RetrieveData(ETDataRequest& io_request)
{
    return Deliver<TDWTimestamp>(FetchArguments(), io_request,
                                 [this] { return TimestampOf(m_time, FractionAt(*m_value)); });
}

} // namespace SQLEngine
} // namespace Tavro
