/*
 * Holds the process-wide conversion switches and builds the text of an interval's leading field,
 * whose zero padding depends on one of them.
 */
#include "Support/TypedDataWrapper/ConversionUtilities.h"

#include "Support/NumberConverter.h"
#include "Support/Tavro.h"

#include <cstring>

namespace Tavro {
namespace Support {

// These are the defaults; changing one affects every conversion in the process that reads it.
bool ConversionUtilities::s_keepNumstringLeadingZero = true;
bool ConversionUtilities::s_numstringTruncateZero = false;
bool ConversionUtilities::s_padIntervalLeadingField = false;
bool ConversionUtilities::s_keepZeroTimestampFraction = false;
bool ConversionUtilities::s_keepZeroTimeFraction = false;
bool ConversionUtilities::s_UseStdlibStrtod = false;

// Builds the field from right to left and returns a pointer into in_buffer, often not its start.
// Value 5, negative, precision 3, buffer length 6, padding on: "5" lands at index 4, two zeros and
// the sign precede it, and "-005" starts at index 1.
char* GetLeadingIntervalField(unsigned int in_value, bool in_isNegative, unsigned long long in_leadingPrecision,
                              char* in_buffer, unsigned short in_bufferLength)
{
    // Two bytes are kept back, for the sign and the NUL.
    TAVRO_ASSERT(in_bufferLength >= 2 && in_leadingPrecision <= in_bufferLength - 2u);
    TAVRO_ASSERT(in_buffer);

    char* first = NumberConverter::ConvertToString<unsigned int>(in_value, in_bufferLength, in_buffer);
    // The field ends just before the NUL at in_bufferLength - 1.
    const char* end = in_buffer + in_bufferLength - 1;
    const unsigned long long digits = static_cast<unsigned long long>(end - first);

    if (ConversionUtilities::s_padIntervalLeadingField && digits < in_leadingPrecision)
    {
        const unsigned long long zeros = in_leadingPrecision - digits;
        TAVRO_ASSERT(zeros <= static_cast<unsigned long long>(first - in_buffer));
        first -= zeros;
        std::memset(first, '0', zeros);
    }
    if (in_isNegative)
    {
        TAVRO_ASSERT(first > in_buffer);
        *--first = '-';
    }
    return first;
}

} // namespace Support
} // namespace Tavro
