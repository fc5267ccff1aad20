// Date values: text, validity, ordering, hashing and calendar arithmetic.

#include "Support/TypedDataWrapper/TDWDate.h"

#include "TDWDateTimeText.h"

#include "Support/MurmurHashUtility.h"
#include "Support/Tavro.h"
#include "Support/tavro_wstring.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <type_traits>

namespace Tavro {
namespace Support {

// Hash reads a stored date as sizeof(TDWDate) raw bytes. Three 2-byte fields in 6 bytes leave no
// padding, so equal dates have equal bytes and equal hashes.
static_assert(sizeof(TDWDate) == 6, "stored dates are 6 bytes");
static_assert(offsetof(TDWDate, Year) == 0, "year at 0");
static_assert(offsetof(TDWDate, Month) == 2, "month at 2");
static_assert(offsetof(TDWDate, Day) == 4, "day at 4");
static_assert(std::is_trivially_copyable<TDWDate>::value, "stored as raw bytes");

namespace {

// There is no year 0: year -1 is followed by year 1. One year past either end still fits a short,
// which AddDays and SubtractDays use to return a date just outside the range.
constexpr short MIN_YEAR = -9999;
constexpr short MAX_YEAR = 9999;

// Indexed by month. Sixteen entries let GetNumberDays mask its index with 15 and stay inside the
// table; slot 0 and slots 13 to 15 hold zero days.
constexpr unsigned short MONTH_DAYS[16] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 0, 0, 0};
constexpr unsigned short MONTH_DAYS_LEAP[16] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 0, 0, 0};
// Days of the year that lie before the first of each month, so March has 59 (31 + 28). Slot 0 lets
// DayNumber take month 0 without a branch of its own.
constexpr unsigned short MONTH_CUMULATIVE_DAYS[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr unsigned short MONTH_CUMULATIVE_DAYS_LEAP[13] = {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};

// Day numbers of 1970-01-01 and of the two ends of the year range.
constexpr long long UNIX_EPOCH_DAY = 25569;

// Closes the gap at the missing year 0 so that plain arithmetic works across it: -1 becomes 0, -2
// becomes -1, and positive years stay as they are.
constexpr long long AstronomicalYear(long long in_year)
{
    return (in_year <= 0) ? in_year + 1 : in_year;
}

// Years before 1 are tested by their astronomical number: year -1 is 0 and so a leap year, as is
// year -5 (-4). A remainder of zero means divisible for negative numbers too.
constexpr bool IsLeapYear(long long in_year)
{
    const long long y = AstronomicalYear(in_year);
    return (0 == y % 4) && ((0 != y % 100) || (0 == y % 400));
}

// C++ division truncates toward zero, which would count wrongly below zero: -1 / 4 is 0, while the
// floor is -1. The divisor must be positive.
constexpr long long FloorDiv(long long in_value, long long in_divisor)
{
    const long long quotient = in_value / in_divisor;
    return ((in_value % in_divisor != 0) && (in_value < 0)) ? quotient - 1 : quotient;
}

// Leap years among the astronomical years 1 to y (negative counts for y
// below 0, so that differences count the leap years between two years).
constexpr long long LeapYearsThrough(long long in_astronomicalYear)
{
    return FloorDiv(in_astronomicalYear, 4) - FloorDiv(in_astronomicalYear, 100) + FloorDiv(in_astronomicalYear, 400);
}

// Adds 365 days a year, the leap days of the years before this one, the days of the earlier months
// and the day. This year's own leap day comes from the month table, hence year - 1. For
// 1900-01-01: 693500 - 693498 + 0 + 0 + 1 - 1 = 2.
constexpr long long DayNumber(short in_year, unsigned short in_month, unsigned short in_day)
{
    const long long year = AstronomicalYear(in_year);
    // Months outside 1 to 12 (of dates not validated) add nothing.
    const long long monthDays = (in_month > 12)       ? 0
                                : IsLeapYear(in_year) ? MONTH_CUMULATIVE_DAYS_LEAP[in_month]
                                                      : MONTH_CUMULATIVE_DAYS[in_month];
    return 365 * year - 693498 + (LeapYearsThrough(year - 1) - LeapYearsThrough(1899)) + monthDays + in_day - 1;
}

// The date of a day number (proleptic Gregorian, by eras of 400 years).
TDWDate DateOfDayNumber(long long in_dayNumber)
{
    // Moves the origin to March 1 of astronomical year 0. With years that start in March the leap
    // day comes last, so it shifts no other month. Day number 2 gives z = 693901, era 4 and
    // dayOfEra 109513.
    const long long z = in_dayNumber - UNIX_EPOCH_DAY + 719468;
    const long long era = FloorDiv(z, 146097);
    const long long dayOfEra = z - era * 146097;
    // The corrections take out the leap days so that the division by 365 does not run into the
    // next year. On the last day of an era, (146096 - 100 + 4 - 1) / 365 is 399, not 400.
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months counted from March repeat a pattern of 153 days in five months. Day 306 gives shifted
    // month 10, which is January, and day 1.
    const long long shiftedMonth = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const long long month = (shiftedMonth < 10) ? shiftedMonth + 3 : shiftedMonth - 9;
    // January and February close a year that began in March, so they belong to the next calendar
    // year: 299 + 1600 + 1 = 1900 for day number 2.
    const long long astronomicalYear = yearOfEra + era * 400 + ((month <= 2) ? 1 : 0);
    TDWDate date;
    // Reverses AstronomicalYear: 0 goes back to -1, so a year 0 is not produced.
    date.Year = static_cast<short>((astronomicalYear <= 0) ? astronomicalYear - 1 : astronomicalYear);
    date.Month = static_cast<unsigned short>(month);
    date.Day = static_cast<unsigned short>(day);
    return date;
}

// Builds a date without the check of the public constructor, for results that are out of range on
// purpose or whose day is still to be clamped.
TDWDate RawDate(short in_year, unsigned short in_month, unsigned short in_day)
{
    TDWDate date;
    date.Year = in_year;
    date.Month = in_month;
    date.Day = in_day;
    return date;
}

// Day numbers of both ends of the range. AddDays and SubtractDays compare a count with its
// distance to them before they add anything.
constexpr long long FIRST_DAY = DayNumber(MIN_YEAR, 1, 1);
constexpr long long LAST_DAY = DayNumber(MAX_YEAR, 12, 31);
static_assert(2 == DayNumber(1900, 1, 1), "day numbers count from 1899-12-30");
static_assert(36892 == DayNumber(2001, 1, 1), "day numbers count from 1899-12-30");

// The date's text for messages: like ToString, but a field wider than its
// place (the five-digit year of the first date past either end of the
// range, or the fields of a value that was never a date) is written whole.
tavro_wstring DescribeDate(const TDWDate& in_date)
{
    char text[32];
    size_t length = 0;
    if (in_date.Year < 0)
    {
        text[length++] = '-';
    }
    // Widened to int before the sign is changed, so that even a year of -32768 has a positive
    // counterpart.
    const int year = in_date.Year;
    length += DateTimeText::WriteWideField(static_cast<unsigned int>((year < 0) ? -year : year), 4, text + length);
    text[length++] = '-';
    length += DateTimeText::WriteWideField(in_date.Month, 2, text + length);
    text[length++] = '-';
    length += DateTimeText::WriteWideField(in_date.Day, 2, text + length);
    return tavro_wstring(text, static_cast<int32_t>(length));
}

void RequireValid(const TDWDate& in_date)
{
    if (!in_date.IsValid())
    {
        DateTimeText::Raise(QI_ERR_INVALID_DATE_VALUE, DescribeDate(in_date));
    }
}

// Counts far beyond the range all end the same way; clamping keeps the
// arithmetic on them free of overflow.
inline long long ClampCount(long long in_count)
{
    // The whole range spans about 7.3 million days, so a count clamped to this limit still runs
    // past either end. It can also be negated, which the smallest long long cannot.
    constexpr long long LIMIT = 1000000000LL;
    return std::min(std::max(in_count, -LIMIT), LIMIT);
}

} // namespace

TDWDate::TDWDate() noexcept : Year(1900), Month(1), Day(1) {}

// Stores the fields first and then checks them; an invalid combination raises an error without a
// text parameter.
TDWDate::TDWDate(short in_year, unsigned short in_month, unsigned short in_day)
    : Year(in_year), Month(in_month), Day(in_day)
{
    if (!IsValid())
    {
        DateTimeText::Raise(QI_ERR_INVALID_DATETIME_VALUE);
    }
}

TDWDate::TDWDate(const tavro_wstring& in_value, bool in_throwOnError) : TDWDate()
{
    // Set checks only the shape and the digits, so "2021-02-30" passes it and is caught by IsValid
    // below. Without in_throwOnError such a date is kept as it is, and the caller has to ask
    // IsValid.
    Set(in_value, in_throwOnError);
    if (in_throwOnError && !IsValid())
    {
        DateTimeText::Raise(QI_ERR_INVALID_DATE_VALUE, in_value);
    }
}

void TDWDate::Set(const tavro_wstring& in_value, bool in_throwOnError)
{
    const std::string narrow = in_value.GetAsPlatformString();
    Set(narrow.data(), narrow.size(), in_throwOnError);
}

void TDWDate::Set(const char* in_value, size_t in_length, bool in_throwOnError)
{
    SupportErrorType failure = QI_ERR_MIN;
    unsigned int year = 0;
    unsigned int month = 0;
    unsigned int day = 0;
    // One for a leading minus, which moves each field and separator by one byte: "-0044-03-15" has
    // 11 bytes, "2021-03-15" has 10.
    const size_t s = ((nullptr != in_value) && (in_length > 0) && ('-' == in_value[0])) ? 1 : 0;
    // The length is tested before the separators are read, which keeps those reads inside the
    // text.
    if ((nullptr == in_value) || (in_length != 10 + s) || ('-' != in_value[s + 4]) || ('-' != in_value[s + 7]))
    {
        failure = QI_ERR_INVALID_DATE_FORMAT;
    }
    else if (!DateTimeText::ReadDigits(in_value + s, 4, year) ||
             !DateTimeText::ReadDigits(in_value + s + 5, 2, month) ||
             !DateTimeText::ReadDigits(in_value + s + 8, 2, day))
    {
        failure = QI_ERR_INVALID_DATE_VALUE;
    }

    if (QI_ERR_MIN != failure)
    {
        if (in_throwOnError)
        {
            DateTimeText::Raise(failure, DateTimeText::InputText(in_value, in_length));
        }
        // A failed read without raising leaves fields that Validate rejects. When it raises
        // instead, the former fields stay untouched.
        Year = std::numeric_limits<short>::max();
        Month = std::numeric_limits<unsigned short>::max();
        Day = std::numeric_limits<unsigned short>::max();
        return;
    }
    Year = static_cast<short>((1 == s) ? -static_cast<int>(year) : static_cast<int>(year));
    Month = static_cast<unsigned short>(month);
    Day = static_cast<unsigned short>(day);
}

// The month is checked before the day, so the table lookup sees only months 1 to 12. 1900-02-29
// fails because 1900 is no leap year, while February 29 of year -1 passes.
bool TDWDate::Validate(short in_year, unsigned short in_month, unsigned short in_day) noexcept
{
    return (0 != in_year) && (in_year >= MIN_YEAR) && (in_year <= MAX_YEAR) && (in_month >= 1) && (in_month <= 12) &&
           (in_day >= 1) && (in_day <= GetNumberDays(in_year, in_month));
}

unsigned short TDWDate::GetNumberDays(short in_year, unsigned short in_month) noexcept
{
    // Months outside 1 to 12 have no days.
    const unsigned short* days = IsLeapYear(in_year) ? MONTH_DAYS_LEAP : MONTH_DAYS;
    return days[in_month & 15];
}

// The buffer needs up to 12 bytes: a sign, ten characters and the NUL, which the returned length
// leaves out. A field too wide for its place raises from WriteField.
size_t TDWDate::ToCharArray(char* out_buffer) const
{
    size_t length = 0;
    if (Year < 0)
    {
        out_buffer[length++] = '-';
    }
    DateTimeText::WriteField(static_cast<unsigned int>((Year < 0) ? -Year : Year), 4, out_buffer + length);
    length += 4;
    out_buffer[length++] = '-';
    DateTimeText::WriteField(Month, 2, out_buffer + length);
    length += 2;
    out_buffer[length++] = '-';
    DateTimeText::WriteField(Day, 2, out_buffer + length);
    length += 2;
    out_buffer[length] = '\0';
    return length;
}

std::string TDWDate::ToString() const
{
    char text[TEXT_LENGTH + 2];
    return std::string(text, ToCharArray(text));
}

// ---- Day arithmetic -----------------------------------------------------------

TDWDate TDWDate::AddDays(long long in_days) const
{
    RequireValid(*this);
    // Zero and negative counts return the date unchanged; operator+ sends negative counts to
    // SubtractDays instead.
    if (in_days <= 0)
    {
        return *this;
    }
    const long long start = DayNumber(Year, Month, Day);
    // Comparing with the days that are left, rather than adding first, keeps even the largest
    // count from overflowing. The result past the end is an invalid date, not an error; operator+
    // is the one that raises on it.
    if (in_days > LAST_DAY - start)
    {
        // The walk stops on the first day past the range.
        return RawDate(MAX_YEAR + 1, 1, 1);
    }
    return DateOfDayNumber(start + in_days);
}

// Mirror of AddDays: a positive count goes back, and a count past the first day gives the invalid
// date -10000-12-31.
TDWDate TDWDate::SubtractDays(long long in_days) const
{
    RequireValid(*this);
    if (in_days <= 0)
    {
        return *this;
    }
    const long long start = DayNumber(Year, Month, Day);
    if (in_days > start - FIRST_DAY)
    {
        return RawDate(MIN_YEAR - 1, 12, 31);
    }
    return DateOfDayNumber(start - in_days);
}

TDWDate TDWDate::operator+(long long in_days) const
{
    RequireValid(*this);
    // A negative count is clamped before its sign is changed, since the smallest long long has no
    // positive counterpart. The check that follows turns an out-of-range result into an error.
    const TDWDate result = (in_days >= 0) ? AddDays(in_days) : SubtractDays(-ClampCount(in_days));
    RequireValid(result);
    return result;
}

TDWDate TDWDate::operator-(long long in_days) const
{
    return *this + (-ClampCount(in_days));
}

// ---- Month and year arithmetic --------------------------------------------------

TDWDate TDWDate::AddMonths(long long in_months) const
{
    RequireValid(*this);
    // The target month counted from January of this date's year as 1, so 1 to 12 stay in the same
    // year.
    const long long total = Month + ClampCount(in_months);
    long long yearDelta = 0;
    long long month = total;
    if (total <= 0)
    {
        // March less 5 months gives -2: one year back and month 10. A total of 0 is December of
        // the year before, and -12 is December two years back.
        yearDelta = total / 12 - 1;
        month = total % 12 + 12;
    }
    else if (total >= 13)
    {
        // Shifting by one keeps December in its own year: a total of 24 gives one year and month
        // 12, not two years and month 0.
        yearDelta = (total - 1) / 12;
        month = (total - 1) % 12 + 1;
    }
    TDWDate result = RawDate(GetAddYearResult(Year, yearDelta), static_cast<unsigned short>(month), Day);
    // The raw date may name a day its month lacks: January 31 plus one month is February 31 until
    // this makes it 28 or 29.
    result.ClampToLastDayOfMonth();
    return result;
}

TDWDate TDWDate::SubtractMonths(long long in_months) const
{
    return AddMonths(-ClampCount(in_months));
}

TDWDate TDWDate::AddYears(long long in_years) const
{
    RequireValid(*this);
    TDWDate result = RawDate(GetAddYearResult(Year, in_years), Month, Day);
    // February 29 moved to a year that is no leap year becomes February 28.
    result.ClampToLastDayOfMonth();
    return result;
}

TDWDate TDWDate::SubtractYears(long long in_years) const
{
    return AddYears(-ClampCount(in_years));
}

// Expects a month from 1 to 12 and the final year, because the length of February depends on it.
// The closing check rejects what clamping cannot mend, such as day 0.
void TDWDate::ClampToLastDayOfMonth()
{
    TAVRO_ASSERT((Month >= 1) && (Month <= 12));
    Day = std::min(Day, GetNumberDays(Year, Month));
    RequireValid(*this);
}

// Adds years across the missing year 0. A sum that reaches or crosses zero from either side moves
// one further: -1 + 1 gives 1, 1 - 1 gives -1, and -3 + 5 gives 3. A start or result outside the
// range raises.
short GetAddYearResult(long long in_year, long long in_delta)
{
    if ((in_year < MIN_YEAR) || (in_year > MAX_YEAR))
    {
        DateTimeText::Raise(QI_ERR_DATETIME_FIELD_OVERFLOW);
    }
    long long result = in_year + ClampCount(in_delta);
    if ((in_year < 0) && (result >= 0))
    {
        ++result;
    }
    else if ((in_year > 0) && (result <= 0))
    {
        --result;
    }
    if ((result < MIN_YEAR) || (result > MAX_YEAR))
    {
        DateTimeText::Raise(QI_ERR_DATETIME_FIELD_OVERFLOW);
    }
    return static_cast<short>(result);
}

// ---- Differences, negation, order and hash ----------------------------------------

double GetAsDouble64(const TDWDate& in_date)
{
    // Whole days on the DayNumber scale, negative before 1899-12-30. The date is not validated
    // first.
    return static_cast<double>(DayNumber(in_date.Year, in_date.Month, in_date.Day));
}

// Difference in days, negative when the other date is later: 2001-01-01 less 1900-01-01 is 36892 -
// 2 = 36890.
double TDWDate::operator-(const TDWDate& in_other) const
{
    return GetAsDouble64(*this) - GetAsDouble64(in_other);
}

// Changes this object itself and returns it. The leap years differ on the two sides: 2004-02-29
// becomes year -2004, astronomically -2003 and no leap year, so the check raises.
TDWDate& TDWDate::operator-()
{
    Year = static_cast<short>(-Year);
    RequireValid(*this);
    return *this;
}

bool TDWDate::operator==(const TDWDate& in_other) const noexcept
{
    return (Year == in_other.Year) && (Month == in_other.Month) && (Day == in_other.Day);
}

// Compares from year to day, with negative years first. Validity plays no part.
bool TDWDate::operator<(const TDWDate& in_other) const noexcept
{
    if (Year != in_other.Year)
    {
        return Year < in_other.Year;
    }
    if (Month != in_other.Month)
    {
        return Month < in_other.Month;
    }
    return Day < in_other.Day;
}

// Hashes the bytes at in_data, not the fields of this object; they must hold a whole stored date.
uint64_t TDWDate::Hash(const unsigned char* in_data, unsigned int in_seed) const
{
    return MurmurHashUtility::Hash(in_data, sizeof(TDWDate), in_seed);
}

} // namespace Support
} // namespace Tavro
