/*
 * Extracts calendar and clock fields from a timestamp argument, as numbers or as day and month
 * names. The numeric functions share one macro that generates their classes' members and picks the
 * computation by class name. The two name functions set a single field of a struct tm and let
 * strftime produce the text. Weekdays are counted from Sunday as 0 inside the file.
 */
#include "ETNumericFnSupport.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETDateTimeFns.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarUtils.h"

#include <cstring>
#include <utility>

namespace Tavro {
namespace SQLEngine {

using namespace ScalarFnImpl;
using Support::TDWTimestamp;

namespace {

int32_t DayOfWeek(const TDWTimestamp& in_value)
{
    return ETScalarUtils::CalculateDayOfWeek(in_value.Year, in_value.Month, in_value.Day);
}

int32_t DayOfYear(const TDWTimestamp& in_value)
{
    return ETScalarUtils::CalculateDayOfYear(in_value.Year, in_value.Month, in_value.Day);
}

int32_t Quarter(const TDWTimestamp& in_value)
{
    // Integer division groups the months by three: 3 gives 5 / 3 = 1, 4 gives 6 / 3 = 2 and 12
    // gives 14 / 3 = 4.
    return (in_value.Month + 2) / 3;
}

// Sunday weeks, week 1 holding 1 January, so a year has up to 54 weeks.
int32_t Week(const TDWTimestamp& in_value)
{
    const int32_t januaryFirst = ETScalarUtils::CalculateDayOfWeek(in_value.Year, 1, 1);
    // Day of year less weekday is the day of the week's Sunday. If 1 January is a Sunday, 8
    // January gives (8 - 0 + 6) / 7 = 2. If it is a Wednesday, the short first week needs 7 more:
    // Saturday the 4th gives (4 - 6 + 13) / 7 = 1, Sunday the 5th 18 / 7 = 2.
    const int32_t offset = (0 == januaryFirst) ? 6 : 13;
    return (DayOfYear(in_value) - DayOfWeek(in_value) + offset) / 7;
}

// ISO 8601: Monday weeks, week 1 holding the year's first Thursday.
int32_t WeekIso(const TDWTimestamp& in_value)
{
    int16_t year = in_value.Year;
    uint16_t month = in_value.Month;
    uint16_t day = in_value.Day;
    int32_t isoWeekday = 0;
    int32_t monday = 0;
    // Finds the weekday from Monday 1 to Sunday 7 and the day of the year of the week's Monday,
    // which is 0 or less when it falls in the previous year. The captures are references, so it
    // can run again after the date is changed.
    const auto locate = [&] {
        const int32_t weekday = ETScalarUtils::CalculateDayOfWeek(year, month, day);
        isoWeekday = (0 == weekday) ? 7 : weekday;
        monday = ETScalarUtils::CalculateDayOfYear(year, month, day) - isoWeekday + 1;
    };
    locate();
    // Thursday is monday + 3, so it is 0 or less here. Friday 1 January 2021 gives -3; the date
    // becomes 31 December 2020, whose Monday is day 363, in week 53. The year before 1 is -1, as
    // there is no year 0.
    if (monday <= -3)
    {
        // The week's Thursday lies in the previous year: its last week.
        year = static_cast<int16_t>((1 == year) ? -1 : (year - 1));
        month = 12;
        day = 31;
        locate();
    }
    // From -2 to 0 the Monday is in the old year but the Thursday in this one.
    if (monday <= 0)
    {
        return 1;
    }
    // The week's Thursday is day - isoWeekday + 4, here 32 or more and so in January: Monday 30
    // December 2024 is in week 1 of 2025.
    if ((12 == month) && ((day - isoWeekday) >= 28))
    {
        return 1;
    }
    // Week 1 has its Monday between day -2 and day 4. A Monday on day 4 gives 0 + 1 = 1; one on
    // day 5 follows a week 1 begun on day -2, so the remainder of 5 adds one and gives 2.
    return monday / 7 + 1 + (((monday % 7) >= 5) ? 1 : 0);
}

// A name formatted by the platform, as wide text from the application's
// narrow encoding: only the bytes strftime reports are read, and a name that
// does not fit (reported as 0) gives an empty text.
bool DeliverName(const char* in_format, const struct tm& in_time, char* io_buffer, ETDataRequest& io_request)
{
    // The names follow the process's LC_TIME locale. The length returned leaves out the
    // terminating NUL.
    const size_t length = strftime(io_buffer, ET_DATE_NAME_BUFFER_SIZE, in_format, &in_time);
    return io_request.SatisfyWith(Support::tavro_wstring(io_buffer, static_cast<int32_t>(length)));
}

} // namespace

// The generator below forms these macro names from the class names, so a class added to
// ET_DATE_FIELD_FN_LIST needs its own ET_FIELD_VALUE_ macro here.
#define ET_FIELD_VALUE_ETYearFn(v) static_cast<int32_t>((v).Year)
#define ET_FIELD_VALUE_ETQuarterFn(v) Quarter(v)
#define ET_FIELD_VALUE_ETMonthFn(v) static_cast<int32_t>((v).Month)
#define ET_FIELD_VALUE_ETWeekFn(v) Week(v)
#define ET_FIELD_VALUE_ETWeekIsoFn(v) WeekIso(v)
#define ET_FIELD_VALUE_ETDayOfYearFn(v) DayOfYear(v)
#define ET_FIELD_VALUE_ETDayOfMonthFn(v) static_cast<int32_t>((v).Day)
// The result counts from 1 for Sunday to 7 for Saturday, one above the internal weekday.
#define ET_FIELD_VALUE_ETDayOfWeekFn(v) (DayOfWeek(v) + 1)
#define ET_FIELD_VALUE_ETHourFn(v) static_cast<int32_t>((v).Hour)
#define ET_FIELD_VALUE_ETMinuteFn(v) static_cast<int32_t>((v).Minute)
#define ET_FIELD_VALUE_ETSecondFn(v) static_cast<int32_t>((v).Second)

#define ET_DEFINE_DATE_FIELD_FN(cls)                                                                              \
    cls::cls(std::vector<Support::SqlTypeMetadata*>& in_metadata, Support::AutoPtr<ETValueList> in_arguments)     \
        : ETUnaryFnT<TDWTimestamp>(in_metadata, std::move(in_arguments))                                          \
    {                                                                                                             \
    }                                                                                                             \
    Support::tavro_wstring cls::GetLogString() const                                                              \
    {                                                                                                             \
        return Support::tavro_wstring(L"" #cls);                                                                  \
    }                                                                                                             \
    bool cls::RetrieveData(ETDataRequest& io_request)                                                             \
    {                                                                                                             \
        return Deliver<int32_t>(FetchArguments(), io_request, [this] { return ET_FIELD_VALUE_##cls(*m_value); }); \
    }
ET_DATE_FIELD_FN_LIST(ET_DEFINE_DATE_FIELD_FN)
#undef ET_DEFINE_DATE_FIELD_FN

ETDayNameFn::ETDayNameFn(std::vector<Support::SqlTypeMetadata*>& in_metadata,
                         Support::AutoPtr<ETValueList> in_arguments)
    : ETUnaryFnT<TDWTimestamp>(in_metadata, std::move(in_arguments))
{
    // The other fields can stay zero, because %A looks at tm_wday alone.
    std::memset(&m_time, 0, sizeof(m_time));
    std::memset(m_name, 0, sizeof(m_name));
}

Support::tavro_wstring ETDayNameFn::GetLogString() const
{
    return Support::tavro_wstring(L"ETDayNameFn");
}

bool ETDayNameFn::RetrieveData(ETDataRequest& io_request)
{
    if (!FetchArguments())
    {
        return SetNullResult(io_request);
    }
    // tm_wday also counts from Sunday as 0, so the 1 that ETDayOfWeekFn adds would give the next
    // day's name.
    m_time.tm_wday = DayOfWeek(*m_value);
    return DeliverName("%A", m_time, m_name, io_request);
}

ETMonthNameFn::ETMonthNameFn(std::vector<Support::SqlTypeMetadata*>& in_metadata,
                             Support::AutoPtr<ETValueList> in_arguments)
    : ETUnaryFnT<TDWTimestamp>(in_metadata, std::move(in_arguments))
{
    std::memset(&m_time, 0, sizeof(m_time));
}

Support::tavro_wstring ETMonthNameFn::GetLogString() const
{
    return Support::tavro_wstring(L"ETMonthNameFn");
}

bool ETMonthNameFn::RetrieveData(ETDataRequest& io_request)
{
    if (!FetchArguments())
    {
        return SetNullResult(io_request);
    }
    // tm_mon counts from 0, so March, month 3, is stored as 2; %B reads no other field.
    m_time.tm_mon = m_value->Month - 1;
    char name[ET_DATE_NAME_BUFFER_SIZE];
    return DeliverName("%B", m_time, name, io_request);
}

} // namespace SQLEngine
} // namespace Tavro
