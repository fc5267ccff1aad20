// The value of the SQL TIME type: a time of day with a fraction of a second
// in nanoseconds; seconds 60 and 61 admit leap seconds. Stored as raw bytes
// (12 bytes, the fraction at 8) by the value holders and described by the
// type descriptors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {

class tavro_wstring;

class TDWTime
{
public:
    unsigned short Hour;
    unsigned short Minute;
    unsigned short Second;
    unsigned int Fraction; // nanoseconds

    static constexpr long long SECONDS_PER_DAY = 86400;

    // Room ToCharArray needs at the largest precision: HH:MM:SS, "." and nine
    // digits, and the NUL.
    static constexpr size_t TEXT_BUFFER_SIZE = 19;

    // 00:00:00, fraction 0.
    TDWTime() noexcept;

    // Raises "InvalidDatetimeValue" unless the time is valid.
    TDWTime(unsigned short in_hour, unsigned short in_minute, unsigned short in_second, unsigned int in_fraction);

    // 00:00:00.0, then Set over the text in the application's narrow
    // encoding; with throwOnError a time that is not valid raises
    // "InvalidTimeValue" with the text.
    TDWTime(const tavro_wstring& in_value, bool in_throwOnError);

    // Reads HH:MM:SS with an optional "." and one to nine fraction digits
    // (the leading digits of the nanoseconds), without a range test. A wrong
    // length or separator raises "InvalidTimeFormat", a bad digit or
    // fraction "InvalidTimeValue", both with the text; without throwOnError
    // the value becomes the invalid marker (all fields at their maximum).
    void Set(const char* in_value, size_t in_length, bool in_throwOnError);
    void Set(const tavro_wstring& in_value, bool in_throwOnError);

    bool IsValid() const noexcept { return Validate(Hour, Minute, Second, Fraction); }
    static bool Validate(unsigned short in_hour, unsigned short in_minute, unsigned short in_second,
                         unsigned int in_fraction) noexcept;

    // HH:MM:SS and the fraction text of AppendFractionString. A field above
    // 99 raises "NumToStrConvFailed".
    std::string ToString(unsigned short in_precision, bool in_zeroFractionShown) const;
    // The same into a caller's buffer of TEXT_BUFFER_SIZE bytes; returns the
    // length.
    size_t ToCharArray(char* out_buffer, unsigned short in_precision, bool in_zeroFractionShown) const;

    // Writes, NUL-terminated: nothing for precision 0; for a zero fraction
    // "." and precision zeros when zeroFractionShown, else nothing; otherwise
    // "." and the first precision digits of the nine-digit fraction (cut, not
    // rounded). Precisions above 9 count as 9. in_bufferSize is at least
    // precision + 2. Returns the length written without the NUL.
    static size_t AppendFractionString(unsigned int in_fraction, unsigned short in_precision, char* out_buffer,
                                       size_t in_bufferSize, bool in_zeroFractionShown);

    // The time in_seconds and in_fractions nanoseconds later (the fraction
    // moves in the direction of the seconds; with 0 seconds it is added),
    // with the whole days crossed in out_dayCarry. This time must be valid
    // ("InvalidTimestampValue"); in_fractions must be below 10^9
    // ("FractionalPrecisionExceeded"). Leap seconds fold into the next minute.
    TDWTime AddSeconds(long long in_seconds, unsigned int in_fractions, long long& out_dayCarry) const;
    TDWTime AddSeconds(long long in_seconds, unsigned int in_fractions) const;

    // The time in_seconds and in_fractions nanoseconds earlier: the exact
    // opposite of AddSeconds, so that a fraction with 0 seconds is
    // subtracted too.
    TDWTime SubtractSeconds(long long in_seconds, unsigned int in_fractions, long long& out_dayCarry) const;
    TDWTime SubtractSeconds(long long in_seconds, unsigned int in_fractions) const;

    bool operator==(const TDWTime& in_other) const noexcept;
    bool operator!=(const TDWTime& in_other) const noexcept { return !(*this == in_other); }
    bool operator<(const TDWTime& in_other) const noexcept;
    bool operator>(const TDWTime& in_other) const noexcept { return in_other < *this; }
    bool operator<=(const TDWTime& in_other) const noexcept { return !(in_other < *this); }
    bool operator>=(const TDWTime& in_other) const noexcept { return !(*this < in_other); }

    // MurmurHashUtility::Hash of hour, minute and second (not the fraction)
    // of the stored time at in_data; this value plays no part.
    uint64_t Hash(const unsigned char* in_data, unsigned int in_seed) const;

private:
    TDWTime Move(long long in_seconds, long long in_nanoseconds, long long& out_dayCarry) const;
};

} // namespace Support
} // namespace Tavro
