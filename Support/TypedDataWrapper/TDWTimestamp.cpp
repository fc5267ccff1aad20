// Timestamp values: the date rules of TDWDate and the time rules of TDWTime
// joined, with the timestamp's own text forms.

#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include "TDWDateTimeText.h"

#include "Support/MurmurHashUtility.h"
#include "Support/tavro_wstring.h"

#include <ctime>
#include <limits>
#include <type_traits>

namespace Tavro {
namespace Support {

static_assert(sizeof(TDWTimestamp) == 16, "stored timestamps are 16 bytes");
static_assert(offsetof(TDWTimestamp, Year) == 0, "year at 0");
static_assert(offsetof(TDWTimestamp, Month) == 2, "month at 2");
static_assert(offsetof(TDWTimestamp, Day) == 4, "day at 4");
static_assert(offsetof(TDWTimestamp, Hour) == 6, "hour at 6");
static_assert(offsetof(TDWTimestamp, Minute) == 8, "minute at 8");
static_assert(offsetof(TDWTimestamp, Second) == 10, "second at 10");
static_assert(offsetof(TDWTimestamp, Fraction) == 12, "fraction at 12");
static_assert(std::is_trivially_copyable<TDWTimestamp>::value, "stored as raw bytes");

namespace {

constexpr size_t DATE_LENGTH = 10;

// The timestamp's text for messages, ToString(9, false) with fields wider
// than their place written whole.
tavro_wstring DescribeTimestamp(const TDWTimestamp& in_value)
{
    char text[64];
    size_t length = 0;
    if (in_value.Year < 0)
    {
        text[length++] = '-';
    }
    const int year = in_value.Year;
    length += DateTimeText::WriteWideField(static_cast<unsigned int>((year < 0) ? -year : year), 4, text + length);
    const unsigned short fields[] = {in_value.Month, in_value.Day, in_value.Hour, in_value.Minute, in_value.Second};
    const char separators[] = {'-', '-', ' ', ':', ':'};
    for (size_t i = 0; i < 5; ++i)
    {
        text[length++] = separators[i];
        length += DateTimeText::WriteWideField(fields[i], 2, text + length);
    }
    if (0 != in_value.Fraction)
    {
        text[length++] = '.';
        length += DateTimeText::WriteWideField(in_value.Fraction, 9, text + length);
    }
    return tavro_wstring(text, static_cast<int32_t>(length));
}

} // namespace

TDWTimestamp::TDWTimestamp() noexcept : Year(1900), Month(1), Day(1), Hour(0), Minute(0), Second(0), Fraction(0) {}

TDWTimestamp::TDWTimestamp(short in_year, unsigned short in_month, unsigned short in_day, unsigned short in_hour,
                           unsigned short in_minute, unsigned short in_second, unsigned int in_fraction)
    : Year(in_year),
      Month(in_month),
      Day(in_day),
      Hour(in_hour),
      Minute(in_minute),
      Second(in_second),
      Fraction(in_fraction)
{
    if (!IsValid())
    {
        DateTimeText::Raise(QI_ERR_INVALID_DATETIME_VALUE);
    }
}

TDWTimestamp::TDWTimestamp(const TDWDate& in_date, const TDWTime& in_time) noexcept
    : Year(in_date.Year),
      Month(in_date.Month),
      Day(in_date.Day),
      Hour(in_time.Hour),
      Minute(in_time.Minute),
      Second(in_time.Second),
      Fraction(in_time.Fraction)
{
}

TDWTimestamp::TDWTimestamp(const char* in_value, size_t in_length, bool in_throwOnError) : TDWTimestamp()
{
    Set(in_value, in_length, in_throwOnError);
    if (in_throwOnError && !IsValid())
    {
        DateTimeText::Raise(QI_ERR_INVALID_TIMESTAMP_VALUE, DateTimeText::InputText(in_value, in_length));
    }
}

TDWTimestamp::TDWTimestamp(const tavro_wstring& in_value, bool in_throwOnError) : TDWTimestamp()
{
    Set(in_value, in_throwOnError);
    if (in_throwOnError && !IsValid())
    {
        DateTimeText::Raise(QI_ERR_INVALID_TIMESTAMP_VALUE, in_value);
    }
}

void TDWTimestamp::Set(const tavro_wstring& in_value, bool in_throwOnError)
{
    const std::string narrow = in_value.GetAsPlatformString();
    Set(narrow.data(), narrow.size(), in_throwOnError);
}

void TDWTimestamp::Set(const char* in_value, size_t in_length, bool in_throwOnError)
{
    SupportErrorType failure = QI_ERR_MIN;
    const char* parameter = in_value;
    size_t parameterLength = in_length;
    const char* timePart = nullptr;
    size_t timeLength = 0;

    const size_t s = ((nullptr != in_value) && (in_length > 0) && ('-' == in_value[0])) ? 1 : 0;
    if ((nullptr == in_value) || (in_length < 7))
    {
        failure = QI_ERR_INVALID_TIMESTAMP_FORMAT;
    }
    else if ('-' != in_value[s + 4])
    {
        // A time alone is on today's local date.
        const std::time_t now = std::time(nullptr);
        std::tm local = {};
        localtime_r(&now, &local);
        Year = static_cast<short>(local.tm_year + 1900);
        Month = static_cast<unsigned short>(local.tm_mon + 1);
        Day = static_cast<unsigned short>(local.tm_mday);
        timePart = in_value;
        timeLength = in_length;
    }
    else if ((in_length < DATE_LENGTH + s) || ('-' != in_value[s + 7]))
    {
        failure = QI_ERR_INVALID_TIMESTAMP_FORMAT;
    }
    else
    {
        unsigned int year = 0;
        unsigned int month = 0;
        unsigned int day = 0;
        if (!DateTimeText::ReadDigits(in_value + s, 4, year) || !DateTimeText::ReadDigits(in_value + s + 5, 2, month) ||
            !DateTimeText::ReadDigits(in_value + s + 8, 2, day))
        {
            failure = QI_ERR_INVALID_TIMESTAMP_VALUE;
        }
        else
        {
            Year = static_cast<short>((1 == s) ? -static_cast<int>(year) : static_cast<int>(year));
            Month = static_cast<unsigned short>(month);
            Day = static_cast<unsigned short>(day);
            if (in_length == DATE_LENGTH + s)
            {
                return;
            }
            if (' ' != in_value[DATE_LENGTH + s])
            {
                failure = QI_ERR_INVALID_TIMESTAMP_FORMAT;
                parameter = in_value + DATE_LENGTH + s;
                parameterLength = in_length - DATE_LENGTH - s;
            }
            else
            {
                timePart = in_value + DATE_LENGTH + s + 1;
                timeLength = in_length - DATE_LENGTH - s - 1;
            }
        }
    }

    if (nullptr != timePart)
    {
        if (0 == timeLength)
        {
            Hour = 0;
            Minute = 0;
            Second = 0;
            Fraction = 0;
            return;
        }
        const DateTimeText::TimeTextOutcome outcome =
            DateTimeText::ReadTime(timePart, timeLength, Hour, Minute, Second, Fraction);
        if (DateTimeText::TimeTextOutcome::PARSED == outcome)
        {
            return;
        }
        failure = (DateTimeText::TimeTextOutcome::FORMAT == outcome) ? QI_ERR_INVALID_TIMESTAMP_FORMAT
                                                                     : QI_ERR_INVALID_TIMESTAMP_VALUE;
        parameter = timePart;
        parameterLength = timeLength;
    }

    if (in_throwOnError)
    {
        DateTimeText::Raise(failure, DateTimeText::InputText(parameter, parameterLength));
    }
    SetInvalidMarker();
}

void TDWTimestamp::SetInvalidMarker() noexcept
{
    Year = std::numeric_limits<short>::max();
    Month = std::numeric_limits<unsigned short>::max();
    Day = std::numeric_limits<unsigned short>::max();
    Hour = std::numeric_limits<unsigned short>::max();
    Minute = std::numeric_limits<unsigned short>::max();
    Second = std::numeric_limits<unsigned short>::max();
    Fraction = std::numeric_limits<unsigned int>::max();
}

bool TDWTimestamp::IsValid() const noexcept
{
    return TDWDate::Validate(Year, Month, Day) && TDWTime::Validate(Hour, Minute, Second, Fraction);
}

TDWDate TDWTimestamp::GetDate() const noexcept
{
    TDWDate date;
    date.Year = Year;
    date.Month = Month;
    date.Day = Day;
    return date;
}

TDWTime TDWTimestamp::GetTime() const noexcept
{
    TDWTime time;
    time.Hour = Hour;
    time.Minute = Minute;
    time.Second = Second;
    time.Fraction = Fraction;
    return time;
}

size_t TDWTimestamp::ToCharArray(char* out_buffer, unsigned short in_precision, bool in_zeroFractionShown) const
{
    const size_t dateLength = GetDate().ToCharArray(out_buffer);
    out_buffer[dateLength] = ' ';
    char* time = out_buffer + dateLength + 1;
    DateTimeText::WriteField(Hour, 2, time);
    time[2] = ':';
    DateTimeText::WriteField(Minute, 2, time + 3);
    time[5] = ':';
    DateTimeText::WriteField(Second, 2, time + 6);
    const unsigned short precision = (in_precision > 9) ? 9 : in_precision;
    return TDWTime::AppendFractionString(Fraction, precision, time + 8, precision + 2u, in_zeroFractionShown);
}

std::string TDWTimestamp::ToString(unsigned short in_precision, bool in_zeroFractionShown) const
{
    char text[TextBufferSize(9)];
    const size_t fractionLength = ToCharArray(text, in_precision, in_zeroFractionShown);
    const size_t timeStart = (Year < 0) ? DATE_LENGTH + 2 : DATE_LENGTH + 1;
    return std::string(text, timeStart + 8 + fractionLength);
}

// ---- Arithmetic -------------------------------------------------------------------

void TDWTimestamp::RequireValid() const
{
    if (!IsValid())
    {
        DateTimeText::Raise(QI_ERR_INVALID_TIMESTAMP_VALUE, DescribeTimestamp(*this));
    }
}

TDWDate TDWTimestamp::ValidatedDate() const
{
    return TDWDate(Year, Month, Day);
}

TDWTimestamp TDWTimestamp::operator+(long long in_days) const
{
    return TDWTimestamp(ValidatedDate() + in_days, GetTime());
}

TDWTimestamp TDWTimestamp::operator-(long long in_days) const
{
    return TDWTimestamp(ValidatedDate() - in_days, GetTime());
}

TDWTimestamp TDWTimestamp::AddDays(long long in_days) const
{
    RequireValid();
    return *this + in_days;
}

TDWTimestamp TDWTimestamp::SubtractDays(long long in_days) const
{
    RequireValid();
    return *this - in_days;
}

TDWTimestamp TDWTimestamp::AddMonths(long long in_months) const
{
    RequireValid();
    return TDWTimestamp(GetDate().AddMonths(in_months), GetTime());
}

TDWTimestamp TDWTimestamp::SubtractMonths(long long in_months) const
{
    RequireValid();
    return TDWTimestamp(GetDate().SubtractMonths(in_months), GetTime());
}

TDWTimestamp TDWTimestamp::AddSeconds(long long in_seconds, unsigned int in_fractions) const
{
    RequireValid();
    long long dayCarry = 0;
    const TDWTime time = GetTime().AddSeconds(in_seconds, in_fractions, dayCarry);
    const TDWDate date = GetDate() + dayCarry;
    return TDWTimestamp(date.Year, date.Month, date.Day, time.Hour, time.Minute, time.Second, time.Fraction);
}

TDWTimestamp TDWTimestamp::SubtractSeconds(long long in_seconds, unsigned int in_fractions) const
{
    RequireValid();
    long long dayCarry = 0;
    const TDWTime time = GetTime().SubtractSeconds(in_seconds, in_fractions, dayCarry);
    const TDWDate date = GetDate() + dayCarry;
    return TDWTimestamp(date.Year, date.Month, date.Day, time.Hour, time.Minute, time.Second, time.Fraction);
}

double TDWTimestamp::operator-(const TDWTimestamp& in_other) const
{
    return ValidatedDate() - in_other.ValidatedDate();
}

TDWTimestamp& TDWTimestamp::operator-()
{
    Year = static_cast<short>(-Year);
    RequireValid();
    return *this;
}

// ---- Order and hash ---------------------------------------------------------------

bool TDWTimestamp::operator==(const TDWTimestamp& in_other) const noexcept
{
    return (GetDate() == in_other.GetDate()) && (GetTime() == in_other.GetTime());
}

bool TDWTimestamp::operator<(const TDWTimestamp& in_other) const noexcept
{
    const TDWDate date = GetDate();
    const TDWDate otherDate = in_other.GetDate();
    if (date != otherDate)
    {
        return date < otherDate;
    }
    return GetTime() < in_other.GetTime();
}

uint64_t TDWTimestamp::Hash(const unsigned char* in_data, unsigned int in_seed) const
{
    return MurmurHashUtility::Hash(in_data, sizeof(TDWTimestamp), in_seed);
}

} // namespace Support
} // namespace Tavro
