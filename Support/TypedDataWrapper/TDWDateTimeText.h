// Helpers shared by the date, time and timestamp values: fixed-width digit
// fields in and out, and their errors.
#pragma once

#include "Support/DigitPairs.h"
#include "Support/SupportError.h"
#include "Support/tavro_wstring.h"

#include <cstddef>

namespace Tavro {
namespace Support {
namespace DateTimeText {

// The value of in_count bytes at in_text when all are digits "0" to "9";
// false otherwise (the value then holds the bytes as if they were digits,
// which no caller uses).
inline bool ReadDigits(const char* in_text, size_t in_count, unsigned int& out_value)
{
    bool allDigits = true;
    unsigned int value = 0;
    for (size_t i = 0; i < in_count; ++i)
    {
        const unsigned int digit = static_cast<unsigned char>(in_text[i]) - static_cast<unsigned int>('0');
        allDigits = allDigits && (digit <= 9);
        value = value * 10 + digit;
    }
    out_value = value;
    return allDigits;
}

// 10^n for n from 0 to 9: the first value of more than n digits.
inline constexpr unsigned int POWERS_OF_TEN[] = {1u,      10u,      100u,      1000u,      10000u,
                                                 100000u, 1000000u, 10000000u, 100000000u, 1000000000u};

// Raises NumberConverter's "NumToStrConvFailed" for a value of more than
// in_width digits.
void RaiseFieldTooWide(unsigned int in_value, unsigned int in_width);

// Writes in_value zero-padded to in_width digits at out_text (no NUL). A
// value of more digits raises NumberConverter's "NumToStrConvFailed". Two
// digits per division and inline: every date, time and timestamp fetched as
// text passes here.
inline void WriteField(unsigned int in_value, unsigned int in_width, char* out_text)
{
    if ((in_width < 10) && (in_value >= POWERS_OF_TEN[in_width]))
    {
        RaiseFieldTooWide(in_value, in_width);
    }
    unsigned int position = in_width;
    for (; position >= 2; position -= 2)
    {
        const unsigned int pair = in_value % 100;
        in_value /= 100;
        out_text[position - 2] = DIGIT_PAIRS.text[2 * pair];
        out_text[position - 1] = DIGIT_PAIRS.text[2 * pair + 1];
    }
    if (1 == position)
    {
        out_text[0] = static_cast<char>('0' + in_value % 10);
    }
}

// Writes in_value zero-padded to at least in_width digits (wider when it has
// more); returns the width written. For message texts of values that may not
// fit their fields.
size_t WriteWideField(unsigned int in_value, unsigned int in_width, char* out_text);

// Reads HH:MM:SS[.f...] (one to nine fraction digits) of 8 to 18 bytes. The
// three fields are stored as soon as the separators are found, whatever their
// bytes. FORMAT: wrong length or separators; VALUE: a non-digit in a field, a
// byte other than "." after the seconds, or a fraction without digits or with
// a non-digit.
enum class TimeTextOutcome
{
    PARSED,
    FORMAT,
    VALUE
};
TimeTextOutcome ReadTime(const char* in_text, size_t in_length, unsigned short& out_hour, unsigned short& out_minute,
                         unsigned short& out_second, unsigned int& out_fraction);

// Text of in_length bytes in the application's narrow encoding (empty for a
// null text).
tavro_wstring InputText(const char* in_text, size_t in_length);

// A SupportException of the given error, with one text parameter or none.
[[noreturn]] void Raise(SupportErrorType in_error, const tavro_wstring& in_parameter);
[[noreturn]] void Raise(SupportErrorType in_error);

} // namespace DateTimeText
} // namespace Support
} // namespace Tavro
