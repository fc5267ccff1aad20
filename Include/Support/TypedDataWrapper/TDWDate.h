// The value of the SQL DATE type: a proleptic Gregorian date of the years
// -9999 to 9999 without a year 0 (year -1 is the year before year 1, and the
// astronomical year 0, a leap year). Stored as raw bytes (6 bytes) by the
// value holders and described by the type descriptors.
#pragma once

#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {

class tavro_wstring;

class TDWDate
{
public:
    short Year;
    unsigned short Month;
    unsigned short Day;

    // Length of the text form of a date of a four-digit year; a negative year
    // adds one "-".
    static constexpr size_t TEXT_LENGTH = 10;

    // 1900-01-01.
    TDWDate() noexcept;

    // Raises "InvalidDatetimeValue" unless the date is valid.
    TDWDate(short in_year, unsigned short in_month, unsigned short in_day);

    // 1900-01-01, then Set over the text in the application's narrow
    // encoding; with throwOnError a date that is not valid raises
    // "InvalidDateValue" with the text.
    TDWDate(const tavro_wstring& in_value, bool in_throwOnError);

    // Reads [-]YYYY-MM-DD exactly, without a range test. A wrong shape raises
    // "InvalidDateFormat", a non-digit "InvalidDateValue", both with the text;
    // without throwOnError the value becomes the invalid marker instead
    // (32767-65535-65535).
    void Set(const char* in_value, size_t in_length, bool in_throwOnError);
    void Set(const tavro_wstring& in_value, bool in_throwOnError);

    bool IsValid() const noexcept { return Validate(Year, Month, Day); }
    static bool Validate(short in_year, unsigned short in_month, unsigned short in_day) noexcept;

    // Length of a month (1 to 12) of a year.
    static unsigned short GetNumberDays(short in_year, unsigned short in_month) noexcept;

    // YYYY-MM-DD, a negative year with a leading "-". A field wider than its
    // width raises "NumToStrConvFailed".
    std::string ToString() const;
    // The same into a caller's buffer of TEXT_LENGTH + 2 bytes, NUL-terminated;
    // returns the length.
    size_t ToCharArray(char* out_buffer) const;

    // Day arithmetic: this date must be valid, and so must the result, else
    // "InvalidDateValue" (with the text of the date operated on, respectively
    // the first date reached past the end of the year range).
    TDWDate operator+(long long in_days) const;
    TDWDate operator-(long long in_days) const;

    // The walks behind operator+: a count of 0 or less gives the date itself;
    // a walk stops at the first date past the year range (which is then not
    // valid). This date must be valid.
    TDWDate AddDays(long long in_days) const;
    TDWDate SubtractDays(long long in_days) const;

    // Month and year arithmetic with the day clamped to the month's length; a
    // year leaving the range raises "DatetimeFieldOverflow".
    TDWDate AddMonths(long long in_months) const;
    TDWDate SubtractMonths(long long in_months) const;
    TDWDate AddYears(long long in_years) const;
    TDWDate SubtractYears(long long in_years) const;

    // Lowers Day to its month's length, then raises "InvalidDateValue" unless
    // the date is valid.
    void ClampToLastDayOfMonth();

    // Days from the other date to this one; the operands are not validated.
    double operator-(const TDWDate& in_other) const;

    // Negates the year in place; raises "InvalidDateValue" (the negation
    // stays) unless the result is valid.
    TDWDate& operator-();

    bool operator==(const TDWDate& in_other) const noexcept;
    bool operator!=(const TDWDate& in_other) const noexcept { return !(*this == in_other); }
    bool operator<(const TDWDate& in_other) const noexcept;
    bool operator>(const TDWDate& in_other) const noexcept { return in_other < *this; }
    bool operator<=(const TDWDate& in_other) const noexcept { return !(in_other < *this); }
    bool operator>=(const TDWDate& in_other) const noexcept { return !(*this < in_other); }

    // MurmurHashUtility::Hash of the three fields of the stored date at
    // in_data; this value plays no part.
    uint64_t Hash(const unsigned char* in_data, unsigned int in_seed) const;
};

// Year arithmetic without a year 0 (-1 + 1 is 1); a year outside -9999 to
// 9999, given or reached, raises "DatetimeFieldOverflow".
short GetAddYearResult(long long in_year, long long in_delta);

// The day number: days from 1899-12-30 (1900-01-01 is 2).
double GetAsDouble64(const TDWDate& in_date);

} // namespace Support
} // namespace Tavro
