// The value of the SQL TIMESTAMP type: a date (as TDWDate) and a time of day
// with nanoseconds (as TDWTime). Stored as raw bytes (16 bytes, the fraction
// at 12) by the value holders and described by the type descriptors.
#pragma once

#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {

class tavro_wstring;

class TDWTimestamp
{
public:
    short Year;
    unsigned short Month;
    unsigned short Day;
    unsigned short Hour;
    unsigned short Minute;
    unsigned short Second;
    unsigned int Fraction; // nanoseconds

    // Room ToCharArray needs at a precision: a negative year, the date, a
    // blank, the time, "." and the digits, and the NUL.
    static constexpr size_t TextBufferSize(unsigned short in_precision) { return in_precision + 23u; }

    // 1900-01-01 00:00:00, fraction 0.
    TDWTimestamp() noexcept;

    // Raises "InvalidDatetimeValue" unless the timestamp is valid.
    TDWTimestamp(short in_year, unsigned short in_month, unsigned short in_day, unsigned short in_hour,
                 unsigned short in_minute, unsigned short in_second, unsigned int in_fraction);

    // A date and a time of day joined.
    TDWTimestamp(const TDWDate& in_date, const TDWTime& in_time) noexcept;

    // 1900-01-01 00:00:00.0, then Set; with throwOnError a timestamp that is
    // not valid raises "InvalidTimestampValue" with the text.
    TDWTimestamp(const char* in_value, size_t in_length, bool in_throwOnError);
    TDWTimestamp(const tavro_wstring& in_value, bool in_throwOnError);

    // Reads a date ([-]YYYY-MM-DD), a date, a blank and a time (as TDWTime
    // reads it, or nothing for midnight), or a time alone on today's local
    // date; no range test. A wrong shape raises "InvalidTimestampFormat", a
    // bad digit or fraction "InvalidTimestampValue" (the parameter is the
    // whole text for date failures, the time part for time failures, and the
    // text after the date when no blank follows it); without throwOnError the
    // value becomes the invalid marker. A date alone leaves the time fields
    // as they were.
    void Set(const char* in_value, size_t in_length, bool in_throwOnError);
    void Set(const tavro_wstring& in_value, bool in_throwOnError);

    bool IsValid() const noexcept;
    static bool Validate(const TDWTimestamp& in_value) noexcept { return in_value.IsValid(); }

    TDWDate GetDate() const noexcept;
    TDWTime GetTime() const noexcept;

    // YYYY-MM-DD HH:MM:SS and TDWTime's fraction text. A field wider than its
    // place raises "NumToStrConvFailed".
    std::string ToString(unsigned short in_precision, bool in_zeroFractionShown) const;
    // The same into a caller's buffer of TextBufferSize(precision) bytes,
    // NUL-terminated; returns the length of the fraction text.
    size_t ToCharArray(char* out_buffer, unsigned short in_precision, bool in_zeroFractionShown) const;

    // The date part moved by days (TDWDate's operator+ and operator-); the
    // time is untouched and not tested.
    TDWTimestamp operator+(long long in_days) const;
    TDWTimestamp operator-(long long in_days) const;

    // As above after a test of the whole timestamp ("InvalidTimestampValue").
    TDWTimestamp AddDays(long long in_days) const;
    TDWTimestamp SubtractDays(long long in_days) const;
    TDWTimestamp AddMonths(long long in_months) const;
    TDWTimestamp SubtractMonths(long long in_months) const;

    // The time moved as TDWTime moves it, the date by the days it carries.
    TDWTimestamp AddSeconds(long long in_seconds, unsigned int in_fractions) const;
    TDWTimestamp SubtractSeconds(long long in_seconds, unsigned int in_fractions) const;

    // Days between the two date parts; the times play no part.
    double operator-(const TDWTimestamp& in_other) const;

    // Negates the year in place; raises "InvalidTimestampValue" (the negation
    // stays) unless the result is valid.
    TDWTimestamp& operator-();

    bool operator==(const TDWTimestamp& in_other) const noexcept;
    bool operator!=(const TDWTimestamp& in_other) const noexcept { return !(*this == in_other); }
    bool operator<(const TDWTimestamp& in_other) const noexcept;
    bool operator>(const TDWTimestamp& in_other) const noexcept { return in_other < *this; }
    bool operator<=(const TDWTimestamp& in_other) const noexcept { return !(in_other < *this); }
    bool operator>=(const TDWTimestamp& in_other) const noexcept { return !(*this < in_other); }

    // MurmurHashUtility::Hash of the seven fields of the stored timestamp at
    // in_data; this value plays no part.
    uint64_t Hash(const unsigned char* in_data, unsigned int in_seed) const;

private:
    void RequireValid() const;
    void SetInvalidMarker() noexcept;
    TDWDate ValidatedDate() const;
};

} // namespace Support
} // namespace Tavro
