/*
 * Turns fixed-width digit fields into text and back for the date and time values, and raises their
 * errors. ReadTime reports its result as an outcome and leaves raising to the caller, while the
 * write helpers raise through the number converter when a value does not fit. WriteWideField
 * widens the field first, so messages can show values that WriteField would refuse. Both Raise
 * overloads end in a SupportException, with or without a text parameter.
 */
#include "TDWDateTimeText.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/LocalizableString.h"
#include "Support/NumberCast.h"
#include "Support/NumberConverter.h"

#include <vector>

namespace Tavro {
namespace Support {
namespace DateTimeText {

void RaiseFieldTooWide(unsigned int in_value, unsigned int in_width)
{
    // The number converter owns the error of a field that does not fit.
    char scratch[16];
    NumberConverter::ConvertToString(in_value, static_cast<unsigned short>(in_width + 1), scratch);
}

size_t WriteWideField(unsigned int in_value, unsigned int in_width, char* out_text)
{
    // Starts at 1 because zero still takes one digit.
    unsigned int digits = 1;
    for (unsigned int rest = in_value / 10; 0 != rest; rest /= 10)
    {
        ++digits;
    }
    const unsigned int width = (digits > in_width) ? digits : in_width;
    WriteField(in_value, width, out_text);
    return width;
}

TimeTextOutcome ReadTime(const char* in_text, size_t in_length, unsigned short& out_hour, unsigned short& out_minute,
                         unsigned short& out_second, unsigned int& out_fraction)
{
    if ((nullptr == in_text) || (in_length < 8) || (in_length > 18) || (':' != in_text[2]) || (':' != in_text[5]))
    {
        return TimeTextOutcome::FORMAT;
    }
    unsigned int hour = 0;
    unsigned int minute = 0;
    unsigned int second = 0;
    // The operator & rather than && reads all three fields even when an earlier one fails, so each
    // output gets a value.
    const bool fieldsAreDigits =
        ReadDigits(in_text, 2, hour) & ReadDigits(in_text + 3, 2, minute) & ReadDigits(in_text + 6, 2, second);
    out_hour = static_cast<unsigned short>(hour);
    out_minute = static_cast<unsigned short>(minute);
    out_second = static_cast<unsigned short>(second);

    unsigned int fraction = 0;
    if (in_length > 8)
    {
        const size_t digits = in_length - 9;
        if (('.' != in_text[8]) || (0 == digits) || !ReadDigits(in_text + 9, digits, fraction))
        {
            return TimeTextOutcome::VALUE;
        }
        // Scales the fraction to nine digits: ".25" gives 25 * 10^7 = 250000000. The length limit
        // of 18 keeps digits at 1 to 9 and the index in the table.
        fraction *= POWERS_OF_TEN[9 - digits];
    }
    if (!fieldsAreDigits)
    {
        return TimeTextOutcome::VALUE;
    }
    // Stored on success only; the other outcomes leave the caller's fraction alone.
    out_fraction = fraction;
    return TimeTextOutcome::PARSED;
}

tavro_wstring InputText(const char* in_text, size_t in_length)
{
    if (nullptr == in_text)
    {
        return tavro_wstring("");
    }
    return tavro_wstring(in_text, tavro_number_cast_throw<int32_t>(in_length, __func__, __FILE__, __LINE__));
}

void Raise(SupportErrorType in_error, const tavro_wstring& in_parameter)
{
    const std::vector<LocalizableString> parameters{LocalizableString(in_parameter)};
    TAVROTHROW(SupportException(SupportError(in_error), parameters));
}

void Raise(SupportErrorType in_error)
{
    TAVROTHROW(SupportException(SupportError(in_error)));
}

} // namespace DateTimeText
} // namespace Support
} // namespace Tavro
