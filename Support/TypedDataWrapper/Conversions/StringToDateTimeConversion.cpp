// Text into dates, times and timestamps: plain text or the ODBC escapes,
// read by the timestamp value's own parser. Which parts a target may drop,
// and with which outcome, depends on the direction: a parameter refuses a
// loss, a result keeps what fits and warns.

#include "Support/TypedDataWrapper/Conversions/StringTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/TextParsing.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/tavro_pow10.h"

#include <algorithm>
#include <cstring>

namespace Tavro {
namespace Support {
namespace {

enum class DateTimeTarget
{
    DATE,
    TIME,
    TIMESTAMP
};

struct Escape
{
    const char* m_open;
    size_t m_shortest;
};

constexpr Escape DATE_ESCAPE{"{d '", 16};
constexpr Escape TIME_ESCAPE{"{t '", 14};
constexpr Escape TIMESTAMP_ESCAPE{"{ts '", 26};
constexpr char ESCAPE_CLOSE[] = "'}";
constexpr size_t ESCAPE_CLOSE_LENGTH = sizeof(ESCAPE_CLOSE) - 1;
constexpr int16_t MAX_FRACTION_DIGITS = 9;

// The text inside the escape when in_text is one.
bool InsideEscape(TextSpan in_text, const Escape& in_escape, TextSpan& out_inside)
{
    const size_t open = std::strlen(in_escape.m_open);
    if (in_text.m_length < in_escape.m_shortest || 0 != std::memcmp(in_text.m_text, in_escape.m_open, open) ||
        0 != std::memcmp(in_text.m_text + in_text.m_length - ESCAPE_CLOSE_LENGTH, ESCAPE_CLOSE, ESCAPE_CLOSE_LENGTH))
    {
        return false;
    }
    out_inside = TextSpan{in_text.m_text + open, in_text.m_length - open - ESCAPE_CLOSE_LENGTH};
    return true;
}

// The outcome of a blank text: a time is never a number, so 22018 in both
// directions; a date or timestamp result reports 22003.
void PostBlankText(DateTimeTarget in_target, bool in_parameterDirection, IConversionListener& in_listener)
{
    if (DateTimeTarget::TIME == in_target || in_parameterDirection)
    {
        in_listener.Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return;
    }
    in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
}

// The text the target parses: the value without its blanks, or the inside
// of an escape the target takes. False when an outcome was posted instead.
bool SelectDateTimeText(const char* in_text, size_t in_length, DateTimeTarget in_target, bool in_parameterDirection,
                        IConversionListener& in_listener, TextSpan& out_text)
{
    const TextSpan trimmed = TrimBlanks(in_text, in_length);
    if (trimmed.IsEmpty())
    {
        PostBlankText(in_target, in_parameterDirection, in_listener);
        return false;
    }
    // Only a time may have blanks before its escape.
    const bool escaped = (DateTimeTarget::TIME == in_target) ? '{' == trimmed.First() : '{' == in_text[0];
    out_text = trimmed;
    if (!escaped)
    {
        return true;
    }
    switch (in_target)
    {
    case DateTimeTarget::DATE:
        if (InsideEscape(trimmed, DATE_ESCAPE, out_text) || InsideEscape(trimmed, TIMESTAMP_ESCAPE, out_text))
        {
            return true;
        }
        PostBlankText(in_target, in_parameterDirection, in_listener);
        return false;
    case DateTimeTarget::TIME:
        if (InsideEscape(trimmed, TIME_ESCAPE, out_text) || InsideEscape(trimmed, TIMESTAMP_ESCAPE, out_text))
        {
            return true;
        }
        in_listener.Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return false;
    default:
        if (InsideEscape(trimmed, TIMESTAMP_ESCAPE, out_text))
        {
            return true;
        }
        if (trimmed.m_length >= TIMESTAMP_ESCAPE.m_shortest)
        {
            PostBlankText(in_target, in_parameterDirection, in_listener);
            return false;
        }
        // A short text in braces is no escape; the parse refuses it.
        return true;
    }
}

// The fields of the text; false (22018 posted) when it is no valid date,
// time or timestamp.
bool ParseDateTime(TextSpan in_text, TDWTimestamp& out_value, IConversionListener& in_listener)
{
    out_value = TDWTimestamp(in_text.m_text, in_text.m_length, false);
    if (!out_value.IsValid())
    {
        in_listener.Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return false;
    }
    return true;
}

size_t FractionDigitsOf(TextSpan in_text)
{
    const void* point = std::memchr(in_text.m_text, '.', in_text.m_length);
    if (!point)
    {
        return 0;
    }
    // The date and time fields hold no ".": the first is the last.
    return in_text.m_length - static_cast<size_t>(static_cast<const char*>(point) - in_text.m_text) - 1;
}

// Fraction digits written beyond the precision that are not zero: an error
// for a parameter (the fraction is kept), a cut with 01S07 for a result.
void ApplyFractionPrecision(TextSpan in_text, int16_t in_precision, bool in_parameterDirection, uint32_t& io_fraction,
                            IConversionListener& in_listener)
{
    const int16_t precision = std::min<int16_t>(std::max<int16_t>(in_precision, 0), MAX_FRACTION_DIGITS);
    if (FractionDigitsOf(in_text) <= static_cast<size_t>(precision))
    {
        return;
    }
    const uint32_t dropped = io_fraction % static_cast<uint32_t>(tavro_pow10(MAX_FRACTION_DIGITS - precision));
    if (0 == dropped)
    {
        return;
    }
    if (in_parameterDirection)
    {
        in_listener.Post(ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    in_listener.Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_TRUNCATION_ROUNDED_DOWN));
    io_fraction -= dropped;
}

bool HasTimeOfDay(const TDWTimestamp& in_value)
{
    return 0 != in_value.Hour || 0 != in_value.Minute || 0 != in_value.Second || 0 != in_value.Fraction;
}

} // namespace

void StringTypesConversion::StringToDate(const char* in_text, size_t in_length, bool in_parameterDirection,
                                         int16_t& out_year, uint16_t& out_month, uint16_t& out_day,
                                         IConversionListener& in_listener)
{
    TextSpan text{};
    TDWTimestamp value;
    if (!SelectDateTimeText(in_text, in_length, DateTimeTarget::DATE, in_parameterDirection, in_listener, text) ||
        !ParseDateTime(text, value, in_listener))
    {
        return;
    }
    // A time alone parses on today's date; a date target refuses it.
    const size_t afterYear = ('-' == text.First()) ? 5 : 4;
    if ('-' != text.m_text[afterYear])
    {
        in_listener.Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return;
    }
    out_year = value.Year;
    out_month = value.Month;
    out_day = value.Day;
    if (HasTimeOfDay(value))
    {
        in_listener.Post(in_parameterDirection
                             ? ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW()
                             : ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_TRUNCATION_ROUNDED_DOWN));
    }
}

void StringTypesConversion::StringToTime(const char* in_text, size_t in_length, bool in_parameterDirection,
                                         int16_t in_precision, uint16_t& out_hour, uint16_t& out_minute,
                                         uint16_t& out_second, uint32_t& out_fraction, IConversionListener& in_listener)
{
    TextSpan text{};
    TDWTimestamp value;
    if (!SelectDateTimeText(in_text, in_length, DateTimeTarget::TIME, in_parameterDirection, in_listener, text) ||
        !ParseDateTime(text, value, in_listener))
    {
        return;
    }
    // A date alone parses as midnight; a time target refuses it.
    if (!HasTimeOfDay(value) && !std::memchr(text.m_text, ':', text.m_length))
    {
        in_listener.Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return;
    }
    uint32_t fraction = value.Fraction;
    ApplyFractionPrecision(text, in_precision, in_parameterDirection, fraction, in_listener);
    out_hour = value.Hour;
    out_minute = value.Minute;
    out_second = value.Second;
    out_fraction = fraction;
}

void StringTypesConversion::StringToTimestamp(const char* in_text, size_t in_length, bool in_parameterDirection,
                                              int16_t in_precision, TDWTimestamp* out_target,
                                              IConversionListener& in_listener)
{
    TextSpan text{};
    TDWTimestamp value;
    if (!SelectDateTimeText(in_text, in_length, DateTimeTarget::TIMESTAMP, in_parameterDirection, in_listener, text) ||
        !ParseDateTime(text, value, in_listener))
    {
        return;
    }
    if (0 != value.Fraction)
    {
        ApplyFractionPrecision(text, in_precision, in_parameterDirection, value.Fraction, in_listener);
    }
    if (out_target)
    {
        std::memcpy(static_cast<void*>(out_target), &value, sizeof(TDWTimestamp));
    }
}

void StringTypesConversion::ConvertWCharToDate(const void* in_text, int64_t in_byteLength, EncodingType in_encoding,
                                               bool in_parameterDirection, int16_t& out_year, uint16_t& out_month,
                                               uint16_t& out_day, IConversionListener& in_listener)
{
    WithNarrowedText(in_text, in_byteLength, in_encoding, in_listener, [&](const char* in_narrow, size_t in_length) {
        StringToDate(in_narrow, in_length, in_parameterDirection, out_year, out_month, out_day, in_listener);
    });
}

void StringTypesConversion::ConvertWCharToTime(const void* in_text, int64_t in_byteLength, EncodingType in_encoding,
                                               bool in_parameterDirection, int16_t in_precision, uint16_t& out_hour,
                                               uint16_t& out_minute, uint16_t& out_second, uint32_t& out_fraction,
                                               IConversionListener& in_listener)
{
    WithNarrowedText(in_text, in_byteLength, in_encoding, in_listener, [&](const char* in_narrow, size_t in_length) {
        StringToTime(in_narrow, in_length, in_parameterDirection, in_precision, out_hour, out_minute, out_second,
                     out_fraction, in_listener);
    });
}

void StringTypesConversion::ConvertWCharToTimestamp(const void* in_text, int64_t in_byteLength,
                                                    EncodingType in_encoding, bool in_parameterDirection,
                                                    int16_t in_precision, TDWTimestamp* out_target,
                                                    IConversionListener& in_listener)
{
    WithNarrowedText(in_text, in_byteLength, in_encoding, in_listener, [&](const char* in_narrow, size_t in_length) {
        StringToTimestamp(in_narrow, in_length, in_parameterDirection, in_precision, out_target, in_listener);
    });
}

} // namespace Support
} // namespace Tavro
