/*
 * Writes bytes as upper-case hexadecimal, two digits each, to a buffer that must hold 2 *
 * in_length characters; no terminating NUL is added.
 */
#include "Support/TypeConverter.h"

namespace Tavro {
namespace Support {

void TypeConverter::ConvertToHexString(const uint8_t* in_data, uint64_t in_length, char* out_buffer, bool in_reverse)
{
    static const char s_hexDigits[] = "0123456789ABCDEF";
    for (uint64_t i = 0; i < in_length; ++i)
    {
        // Reversed, the bytes 01 AB give "AB01".
        const uint8_t byte = in_reverse ? in_data[in_length - 1 - i] : in_data[i];
        *out_buffer++ = s_hexDigits[byte >> 4];
        *out_buffer++ = s_hexDigits[byte & 0x0F];
    }
}

} // namespace Support
} // namespace Tavro
