// Time values: text, validity, ordering, hashing and second arithmetic.

#include "Support/TypedDataWrapper/TDWTime.h"

#include "TDWDateTimeText.h"

#include "Support/MurmurHashUtility.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"
#include "Support/tavro_wstring.h"

#include <cstring>
#include <limits>
#include <type_traits>

namespace Tavro {
namespace Support {

static_assert(sizeof(TDWTime) == 12, "stored times are 12 bytes");
static_assert(offsetof(TDWTime, Hour) == 0, "hour at 0");
static_assert(offsetof(TDWTime, Minute) == 2, "minute at 2");
static_assert(offsetof(TDWTime, Second) == 4, "second at 4");
static_assert(offsetof(TDWTime, Fraction) == 8, "fraction at 8");
static_assert(std::is_trivially_copyable<TDWTime>::value, "stored as raw bytes");

namespace {

constexpr long long NANOSECONDS_PER_SECOND = 1000000000LL;
constexpr unsigned int MAX_PRECISION = 9;

// Bytes of the stored time that its hash covers: hour, minute, second.
constexpr unsigned int HASHED_BYTES = 6;

inline long long FloorDiv(long long in_value, long long in_divisor)
{
    const long long quotient = in_value / in_divisor;
    return ((in_value % in_divisor != 0) && (in_value < 0)) ? quotient - 1 : quotient;
}

// HH:MM:SS of a time for messages, fields wider than two digits written whole.
tavro_wstring DescribeTime(const TDWTime& in_time)
{
    char text[32];
    size_t length = DateTimeText::WriteWideField(in_time.Hour, 2, text);
    text[length++] = ':';
    length += DateTimeText::WriteWideField(in_time.Minute, 2, text + length);
    text[length++] = ':';
    length += DateTimeText::WriteWideField(in_time.Second, 2, text + length);
    return tavro_wstring(text, static_cast<int32_t>(length));
}

} // namespace

TDWTime::TDWTime() noexcept : Hour(0), Minute(0), Second(0), Fraction(0) {}

TDWTime::TDWTime(unsigned short in_hour, unsigned short in_minute, unsigned short in_second, unsigned int in_fraction)
    : Hour(in_hour), Minute(in_minute), Second(in_second), Fraction(in_fraction)
{
    if (!IsValid())
    {
        DateTimeText::Raise(QI_ERR_INVALID_DATETIME_VALUE);
    }
}

TDWTime::TDWTime(const tavro_wstring& in_value, bool in_throwOnError) : TDWTime()
{
    Set(in_value, in_throwOnError);
    if (in_throwOnError && !IsValid())
    {
        DateTimeText::Raise(QI_ERR_INVALID_TIME_VALUE, in_value);
    }
}

void TDWTime::Set(const tavro_wstring& in_value, bool in_throwOnError)
{
    const std::string narrow = in_value.GetAsPlatformString();
    Set(narrow.data(), narrow.size(), in_throwOnError);
}

void TDWTime::Set(const char* in_value, size_t in_length, bool in_throwOnError)
{
    const DateTimeText::TimeTextOutcome outcome =
        DateTimeText::ReadTime(in_value, in_length, Hour, Minute, Second, Fraction);
    if (DateTimeText::TimeTextOutcome::PARSED == outcome)
    {
        return;
    }
    if (in_throwOnError)
    {
        DateTimeText::Raise((DateTimeText::TimeTextOutcome::FORMAT == outcome) ? QI_ERR_INVALID_TIME_FORMAT
                                                                               : QI_ERR_INVALID_TIME_VALUE,
                            DateTimeText::InputText(in_value, in_length));
    }
    Hour = std::numeric_limits<unsigned short>::max();
    Minute = std::numeric_limits<unsigned short>::max();
    Second = std::numeric_limits<unsigned short>::max();
    Fraction = std::numeric_limits<unsigned int>::max();
}

bool TDWTime::Validate(unsigned short in_hour, unsigned short in_minute, unsigned short in_second,
                       unsigned int in_fraction) noexcept
{
    return (in_hour <= 23) && (in_minute <= 59) && (in_second <= 61) &&
           (in_fraction < static_cast<unsigned int>(NANOSECONDS_PER_SECOND));
}

size_t TDWTime::AppendFractionString(unsigned int in_fraction, unsigned short in_precision, char* out_buffer,
                                     size_t in_bufferSize, bool in_zeroFractionShown)
{
    const unsigned int precision = (in_precision > MAX_PRECISION) ? MAX_PRECISION : in_precision;
    TAVRO_ASSERT(in_bufferSize >= precision + 2);
    if ((0 == precision) || ((0 == in_fraction) && !in_zeroFractionShown))
    {
        out_buffer[0] = '\0';
        return 0;
    }
    char digits[MAX_PRECISION];
    DateTimeText::WriteField(in_fraction, MAX_PRECISION, digits);
    out_buffer[0] = '.';
    std::memcpy(out_buffer + 1, digits, precision);
    out_buffer[precision + 1] = '\0';
    return precision + 1;
}

size_t TDWTime::ToCharArray(char* out_buffer, unsigned short in_precision, bool in_zeroFractionShown) const
{
    DateTimeText::WriteField(Hour, 2, out_buffer);
    out_buffer[2] = ':';
    DateTimeText::WriteField(Minute, 2, out_buffer + 3);
    out_buffer[5] = ':';
    DateTimeText::WriteField(Second, 2, out_buffer + 6);
    return 8 + AppendFractionString(Fraction, in_precision, out_buffer + 8, TEXT_BUFFER_SIZE - 8, in_zeroFractionShown);
}

std::string TDWTime::ToString(unsigned short in_precision, bool in_zeroFractionShown) const
{
    char text[TEXT_BUFFER_SIZE];
    return std::string(text, ToCharArray(text, in_precision, in_zeroFractionShown));
}

// ---- Second arithmetic ----------------------------------------------------------

TDWTime TDWTime::Move(long long in_seconds, long long in_nanoseconds, long long& out_dayCarry) const
{
    if (!IsValid())
    {
        DateTimeText::Raise(QI_ERR_INVALID_TIMESTAMP_VALUE, DescribeTime(*this));
    }
    const long long nanoseconds = static_cast<long long>(Fraction) + in_nanoseconds;
    const long long secondCarry = FloorDiv(nanoseconds, NANOSECONDS_PER_SECOND);

    const long long days = in_seconds / SECONDS_PER_DAY;
    const long long seconds = in_seconds - days * SECONDS_PER_DAY;
    const long long secondOfDay = Hour * 3600LL + Minute * 60LL + Second + secondCarry + seconds;
    const long long crossed = FloorDiv(secondOfDay, SECONDS_PER_DAY);
    const long long rest = secondOfDay - crossed * SECONDS_PER_DAY;
    out_dayCarry = days + crossed;

    TDWTime result;
    result.Hour = static_cast<unsigned short>(rest / 3600);
    result.Minute = static_cast<unsigned short>((rest % 3600) / 60);
    result.Second = static_cast<unsigned short>(rest % 60);
    result.Fraction = static_cast<unsigned int>(nanoseconds - secondCarry * NANOSECONDS_PER_SECOND);
    return result;
}

namespace {

void RequireFraction(unsigned int in_fractions)
{
    if (in_fractions >= NANOSECONDS_PER_SECOND)
    {
        DateTimeText::Raise(QI_ERR_FRACTIONAL_PRECISION_EXCEEDED,
                            NumberConverter::ConvertUInt32ToWString(in_fractions));
    }
}

} // namespace

TDWTime TDWTime::AddSeconds(long long in_seconds, unsigned int in_fractions, long long& out_dayCarry) const
{
    if (IsValid())
    {
        RequireFraction(in_fractions);
    }
    const long long nanoseconds = (in_seconds < 0) ? -static_cast<long long>(in_fractions) : in_fractions;
    return Move(in_seconds, nanoseconds, out_dayCarry);
}

TDWTime TDWTime::AddSeconds(long long in_seconds, unsigned int in_fractions) const
{
    long long dayCarry = 0;
    return AddSeconds(in_seconds, in_fractions, dayCarry);
}

TDWTime TDWTime::SubtractSeconds(long long in_seconds, unsigned int in_fractions, long long& out_dayCarry) const
{
    if (IsValid())
    {
        RequireFraction(in_fractions);
    }
    // The negation of what AddSeconds moves by: the fraction goes against the
    // seconds' direction, and against the clock when there are no seconds.
    const long long nanoseconds = (in_seconds < 0) ? in_fractions : -static_cast<long long>(in_fractions);
    const long long seconds =
        (std::numeric_limits<long long>::min() == in_seconds) ? std::numeric_limits<long long>::max() : -in_seconds;
    return Move(seconds, nanoseconds, out_dayCarry);
}

TDWTime TDWTime::SubtractSeconds(long long in_seconds, unsigned int in_fractions) const
{
    long long dayCarry = 0;
    return SubtractSeconds(in_seconds, in_fractions, dayCarry);
}

// ---- Order and hash --------------------------------------------------------------

bool TDWTime::operator==(const TDWTime& in_other) const noexcept
{
    return (Hour == in_other.Hour) && (Minute == in_other.Minute) && (Second == in_other.Second) &&
           (Fraction == in_other.Fraction);
}

bool TDWTime::operator<(const TDWTime& in_other) const noexcept
{
    if (Hour != in_other.Hour)
    {
        return Hour < in_other.Hour;
    }
    if (Minute != in_other.Minute)
    {
        return Minute < in_other.Minute;
    }
    if (Second != in_other.Second)
    {
        return Second < in_other.Second;
    }
    return Fraction < in_other.Fraction;
}

uint64_t TDWTime::Hash(const unsigned char* in_data, unsigned int in_seed) const
{
    return MurmurHashUtility::Hash(in_data, HASHED_BYTES, in_seed);
}

} // namespace Support
} // namespace Tavro
