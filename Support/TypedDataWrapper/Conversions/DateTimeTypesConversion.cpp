#include "Support/TypedDataWrapper/Conversions/DateTimeTypesConversion.h"

#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/AsciiWideText.h"
#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/tavro_memcpy.h"

#include <cstring>
#include <ctime>

namespace Tavro {
namespace Support {

namespace {

constexpr unsigned short MAX_FRACTION_DIGITS = 9;

// Room for the longest text: a negative year, the date, a blank, the time,
// "." and nine digits, and the NUL.
constexpr size_t TEXT_BUFFER = 32;

// Where text goes: narrow bytes, or code units of a wide encoding.
struct TextTarget
{
    void* target;
    int64_t capacity;
    bool wide;
    EncodingType encoding;
    int64_t unit;

    static TextTarget Narrow(void* in_target, int64_t in_length)
    {
        return TextTarget{in_target, GetUsableLength(in_length), false, ENC_US_ASCII, 1};
    }

    static TextTarget Wide(void* in_target, int64_t in_length, EncodingType in_encoding)
    {
        return TextTarget{in_target, GetUsableLength(in_length), true, in_encoding,
                          EncodingInfo::GetNumBytesInCodeUnit(in_encoding)};
    }

    // Whole characters (code units) the target takes.
    int64_t Characters() const { return capacity / unit; }

    // Writes the characters and, when asked, a terminator; the caller made
    // sure they fit. False when the wide converter found no room.
    bool Put(const char* in_text, size_t in_count, bool in_terminate) const
    {
        if (wide)
        {
            return WriteAsciiAsWideText(in_text, in_count, target, capacity, encoding, in_terminate);
        }
        tavro_memcpy(target, capacity, in_text, static_cast<int64_t>(in_count));
        if (in_terminate)
        {
            static_cast<char*>(target)[in_count] = '\0';
        }
        return true;
    }
};

// Text whose first in_prefix characters precede the fraction and, when
// in_shown, are followed by "." and the nine fraction digits. Writes it
// terminated into a result buffer: the part before the fraction (and its
// terminator) must fit, else 22003 and nothing is written; fraction digits
// are cut to the room, down to none (then without the point). 01004 when a
// non-zero fraction digit is not written.
void WriteResultText(const char* in_text, size_t in_prefix, bool in_shown, unsigned short in_precision,
                     const TextTarget& in_target, int64_t& io_length, IConversionListener& in_listener)
{
    const size_t full = in_shown ? in_prefix + 1 + in_precision : in_prefix;
    io_length = static_cast<int64_t>(full) * in_target.unit;
    if (!in_target.target)
    {
        return;
    }
    const int64_t room = in_target.Characters();
    const int64_t minimum = static_cast<int64_t>(in_shown ? in_prefix + 2 : in_prefix + 1);
    if (room < minimum)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        return;
    }
    size_t digits = 0;
    if (in_shown)
    {
        digits = (room >= static_cast<int64_t>(full) + 1) ? in_precision
                                                            : static_cast<size_t>(room) - in_prefix - 2;
    }
    const size_t written = (digits > 0) ? in_prefix + 1 + digits : in_prefix;
    if (!in_target.Put(in_text, written, true))
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        return;
    }
    if (in_shown)
    {
        const char* notWritten = in_text + in_prefix + 1 + digits;
        for (size_t i = digits; i < MAX_FRACTION_DIGITS; ++i, ++notWritten)
        {
            if ('0' != *notWritten)
            {
                in_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION());
                break;
            }
        }
    }
}

TDWDate MakeDate(short in_year, unsigned short in_month, unsigned short in_day)
{
    return DateTimeTypesConversion::MakeDate(in_year, in_month, in_day);
}

TDWTime MakeTime(unsigned short in_hour, unsigned short in_minute, unsigned short in_second, unsigned int in_fraction)
{
    return DateTimeTypesConversion::MakeTime(in_hour, in_minute, in_second, in_fraction);
}

TDWTimestamp MakeTimestamp(short in_year, unsigned short in_month, unsigned short in_day, unsigned short in_hour,
                           unsigned short in_minute, unsigned short in_second, unsigned int in_fraction)
{
    return TDWTimestamp(MakeDate(in_year, in_month, in_day), MakeTime(in_hour, in_minute, in_second, in_fraction));
}

// Characters of a timestamp's text before its fraction.
size_t TimestampPrefix(short in_year)
{
    return (in_year < 0) ? 20 : 19;
}

void DateToResultText(short in_year, unsigned short in_month, unsigned short in_day, const TextTarget& in_target,
                      int64_t& io_length, IConversionListener& in_listener)
{
    if (!TDWDate::Validate(in_year, in_month, in_day))
    {
        in_listener.Post(ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    char text[TEXT_BUFFER];
    const size_t length = MakeDate(in_year, in_month, in_day).ToCharArray(text);
    WriteResultText(text, length, false, 0, in_target, io_length, in_listener);
}

void TimeToResultText(const TDWTime& in_time, int16_t in_precision, const TextTarget& in_target, int64_t& io_length,
                      IConversionListener& in_listener)
{
    const unsigned short precision = DateTimeTypesConversion::ClampPrecision(in_precision);
    const bool shown =
        (precision > 0) && (0 != in_time.Fraction || ConversionUtilities::s_keepZeroTimeFraction);
    char text[TEXT_BUFFER];
    in_time.ToCharArray(text, MAX_FRACTION_DIGITS, true);
    WriteResultText(text, 8, shown, precision, in_target, io_length, in_listener);
}

void TimestampToResultText(const TDWTimestamp& in_timestamp, int16_t in_precision, const TextTarget& in_target,
                           int64_t& io_length, IConversionListener& in_listener)
{
    const unsigned short precision = DateTimeTypesConversion::ClampPrecision(in_precision);
    const bool shown =
        (precision > 0) && (0 != in_timestamp.Fraction || ConversionUtilities::s_keepZeroTimestampFraction);
    char text[TEXT_BUFFER];
    in_timestamp.ToCharArray(text, MAX_FRACTION_DIGITS, true);
    WriteResultText(text, TimestampPrefix(in_timestamp.Year), shown, precision, in_target, io_length,
                    in_listener);
}

void CDateToParameterText(short in_year, unsigned short in_month, unsigned short in_day,
                          const TextTarget& in_target, int64_t& io_length, IConversionListener& in_listener)
{
    if (!TDWDate::Validate(in_year, in_month, in_day))
    {
        in_listener.Post(ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    char text[TEXT_BUFFER];
    const size_t length = MakeDate(in_year, in_month, in_day).ToCharArray(text);
    io_length = static_cast<int64_t>(length) * in_target.unit;
    if (!in_target.target)
    {
        return;
    }
    if (in_target.Characters() < static_cast<int64_t>(length) || !in_target.Put(text, length, false))
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
    }
}

// A C time carries no fraction: p zeros are shown only when the driver
// keeps zero fractions, and a column too short for all of them takes as
// many as fit (none: no point either).
void CTimeToParameterText(unsigned short in_hour, unsigned short in_minute, unsigned short in_second,
                          int16_t in_precision, const TextTarget& in_target, int64_t& io_length,
                          IConversionListener& in_listener)
{
    if (!TDWTime::Validate(in_hour, in_minute, in_second, 0))
    {
        in_listener.Post(ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    const unsigned short precision = DateTimeTypesConversion::ClampPrecision(in_precision);
    const bool shown = (precision > 0) && ConversionUtilities::s_keepZeroTimeFraction;
    const size_t full = shown ? 9u + precision : 8u;
    io_length = static_cast<int64_t>(full) * in_target.unit;
    if (!in_target.target)
    {
        return;
    }
    const int64_t room = in_target.Characters();
    if (room < (shown ? 9 : 8))
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        return;
    }
    size_t written = 8;
    if (shown && room > 9)
    {
        written = (room >= static_cast<int64_t>(full)) ? full : static_cast<size_t>(room);
    }
    char text[TEXT_BUFFER];
    MakeTime(in_hour, in_minute, in_second, 0).ToCharArray(text, precision, shown);
    if (!in_target.Put(text, written, false))
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        return;
    }
    io_length = static_cast<int64_t>(written) * in_target.unit;
}

// Significant digits of a fraction of nanoseconds: nine less its trailing
// zeros; 0 for a zero fraction.
unsigned short SignificantFractionDigits(unsigned int in_fraction)
{
    if (0 == in_fraction)
    {
        return 0;
    }
    unsigned short digits = MAX_FRACTION_DIGITS;
    for (unsigned int rest = in_fraction; 0 == rest % 10; rest /= 10)
    {
        --digits;
    }
    return digits;
}

void CTimestampToParameterText(const TDWTimestamp& in_timestamp, int16_t in_precision,
                               const TextTarget& in_target, int64_t& io_length, IConversionListener& in_listener)
{
    if (!in_timestamp.IsValid())
    {
        in_listener.Post(ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    const unsigned short precision = DateTimeTypesConversion::ClampPrecision(in_precision);
    const bool shown =
        (precision > 0) && (0 != in_timestamp.Fraction || ConversionUtilities::s_keepZeroTimestampFraction);
    const size_t prefix = TimestampPrefix(in_timestamp.Year);
    const size_t full = shown ? prefix + 1 + precision : prefix;
    if (in_target.target && in_target.Characters() < static_cast<int64_t>(full))
    {
        in_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION_ERR());
        return;
    }
    // A fraction finer than the column takes would be lost: refused, also
    // for a column without fraction digits.
    if (SignificantFractionDigits(in_timestamp.Fraction) > precision)
    {
        in_listener.Post(ConversionResult::MAKE_INVALID_FRACTIONAL_PRECISION());
        return;
    }
    io_length = static_cast<int64_t>(full) * in_target.unit;
    if (!in_target.target)
    {
        return;
    }
    char text[TEXT_BUFFER];
    in_timestamp.ToCharArray(text, precision, shown);
    const bool roomForZero = !in_target.wide && in_target.Characters() > static_cast<int64_t>(full);
    if (!in_target.Put(text, full, roomForZero))
    {
        in_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION_ERR());
    }
}

} // namespace

unsigned int DateTimeTypesConversion::FractionUnit(unsigned short in_precision)
{
    static constexpr unsigned int units[] = {1000000000, 100000000, 10000000, 1000000, 100000,
                                             10000,      1000,      100,      10,      1};
    return units[ClampPrecision(static_cast<int16_t>(in_precision))];
}

TDWDate DateTimeTypesConversion::GetCurrentDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    return MakeDate(static_cast<short>(local.tm_year + 1900), static_cast<unsigned short>(local.tm_mon + 1),
                    static_cast<unsigned short>(local.tm_mday));
}

void DateTimeTypesConversion::ConvertDateToChar(const short& in_year, const unsigned short& in_month,
                                                const unsigned short& in_day, char* in_target, int64_t& io_length,
                                                IConversionListener& in_listener)
{
    DateToResultText(in_year, in_month, in_day, TextTarget::Narrow(in_target, io_length), io_length, in_listener);
}

void DateTimeTypesConversion::ConvertDateToWChar(const short& in_year, const unsigned short& in_month,
                                                 const unsigned short& in_day, void* in_target, int64_t& io_length,
                                                 EncodingType in_encoding, IConversionListener& in_listener)
{
    DateToResultText(in_year, in_month, in_day, TextTarget::Wide(in_target, io_length, in_encoding), io_length,
                     in_listener);
}

void DateTimeTypesConversion::ConvertTimeToChar(const unsigned short& in_hour, const unsigned short& in_minute,
                                                const unsigned short& in_second, const unsigned int& in_fraction,
                                                int16_t in_precision, char* in_target, int64_t& io_length,
                                                IConversionListener& in_listener)
{
    TimeToResultText(MakeTime(in_hour, in_minute, in_second, in_fraction), in_precision,
                     TextTarget::Narrow(in_target, io_length), io_length, in_listener);
}

void DateTimeTypesConversion::ConvertTimeToWChar(const unsigned short& in_hour, const unsigned short& in_minute,
                                                 const unsigned short& in_second, const unsigned int& in_fraction,
                                                 int16_t in_precision, void* in_target, int64_t& io_length,
                                                 EncodingType in_encoding, IConversionListener& in_listener)
{
    TimeToResultText(MakeTime(in_hour, in_minute, in_second, in_fraction), in_precision,
                     TextTarget::Wide(in_target, io_length, in_encoding), io_length, in_listener);
}

void DateTimeTypesConversion::ConvertTimestampToChar(const short& in_year, const unsigned short& in_month,
                                                     const unsigned short& in_day, const unsigned short& in_hour,
                                                     const unsigned short& in_minute, const unsigned short& in_second,
                                                     const unsigned int& in_fraction, int16_t in_precision,
                                                     char* in_target, int64_t& io_length,
                                                     IConversionListener& in_listener)
{
    TimestampToResultText(MakeTimestamp(in_year, in_month, in_day, in_hour, in_minute, in_second, in_fraction),
                          in_precision, TextTarget::Narrow(in_target, io_length), io_length, in_listener);
}

void DateTimeTypesConversion::ConvertTimestampToWChar(const short& in_year, const unsigned short& in_month,
                                                      const unsigned short& in_day, const unsigned short& in_hour,
                                                      const unsigned short& in_minute,
                                                      const unsigned short& in_second,
                                                      const unsigned int& in_fraction, int16_t in_precision,
                                                      void* in_target, int64_t& io_length, EncodingType in_encoding,
                                                      IConversionListener& in_listener)
{
    TimestampToResultText(MakeTimestamp(in_year, in_month, in_day, in_hour, in_minute, in_second, in_fraction),
                          in_precision, TextTarget::Wide(in_target, io_length, in_encoding), io_length,
                          in_listener);
}

void DateTimeTypesConversion::ConvertCDateToChar(const short& in_year, const unsigned short& in_month,
                                                 const unsigned short& in_day, char* in_target, int64_t& io_length,
                                                 IConversionListener& in_listener)
{
    CDateToParameterText(in_year, in_month, in_day, TextTarget::Narrow(in_target, io_length), io_length,
                         in_listener);
}

void DateTimeTypesConversion::ConvertCDateToWChar(const short& in_year, const unsigned short& in_month,
                                                  const unsigned short& in_day, void* in_target, int64_t& io_length,
                                                  EncodingType in_encoding, IConversionListener& in_listener)
{
    CDateToParameterText(in_year, in_month, in_day, TextTarget::Wide(in_target, io_length, in_encoding), io_length,
                         in_listener);
}

void DateTimeTypesConversion::ConvertCTimeToChar(const unsigned short& in_hour, const unsigned short& in_minute,
                                                 const unsigned short& in_second, const unsigned int&,
                                                 int16_t in_precision, char* in_target, int64_t& io_length,
                                                 IConversionListener& in_listener)
{
    CTimeToParameterText(in_hour, in_minute, in_second, in_precision, TextTarget::Narrow(in_target, io_length),
                         io_length, in_listener);
}

void DateTimeTypesConversion::ConvertCTimeToWChar(const unsigned short& in_hour, const unsigned short& in_minute,
                                                  const unsigned short& in_second, const unsigned int&,
                                                  int16_t in_precision, void* in_target, int64_t& io_length,
                                                  EncodingType in_encoding, IConversionListener& in_listener)
{
    CTimeToParameterText(in_hour, in_minute, in_second, in_precision,
                         TextTarget::Wide(in_target, io_length, in_encoding), io_length, in_listener);
}

void DateTimeTypesConversion::ConvertCTimestampToChar(const short& in_year, const unsigned short& in_month,
                                                      const unsigned short& in_day, const unsigned short& in_hour,
                                                      const unsigned short& in_minute,
                                                      const unsigned short& in_second,
                                                      const unsigned int& in_fraction, int16_t in_precision,
                                                      char* in_target, int64_t& io_length,
                                                      IConversionListener& in_listener)
{
    CTimestampToParameterText(MakeTimestamp(in_year, in_month, in_day, in_hour, in_minute, in_second, in_fraction),
                              in_precision, TextTarget::Narrow(in_target, io_length), io_length, in_listener);
}

void DateTimeTypesConversion::ConvertCTimestampToWChar(const short& in_year, const unsigned short& in_month,
                                                       const unsigned short& in_day, const unsigned short& in_hour,
                                                       const unsigned short& in_minute,
                                                       const unsigned short& in_second,
                                                       const unsigned int& in_fraction, int16_t in_precision,
                                                       void* in_target, int64_t& io_length, EncodingType in_encoding,
                                                       IConversionListener& in_listener)
{
    CTimestampToParameterText(MakeTimestamp(in_year, in_month, in_day, in_hour, in_minute, in_second, in_fraction),
                              in_precision, TextTarget::Wide(in_target, io_length, in_encoding), io_length,
                              in_listener);
}

} // namespace Support
} // namespace Tavro
