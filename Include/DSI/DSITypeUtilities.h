// Services drivers use to hand character and binary values to the ODBC layer.
#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

class DSITypeUtilities
{
public:
    DSITypeUtilities() = delete;

    /// Two upper-case hexadecimal digits per byte, high nibble first, without
    /// a terminating NUL. out_buffer holds 2 * in_length characters.
    static void BinaryToHexString(const unsigned char* in_buffer, uint64_t in_length, char* out_buffer);

    /// The reverse: in_length digits (either letter case) become in_length / 2
    /// bytes. An odd length raises "DSIHexToBinaryConversionOddLengthError";
    /// a character that is no digit raises
    /// "DSIHexToBinaryConversionInvalidCharacterError" with that character,
    /// leaving the bytes before it written.
    static void HexStringToBinary(const char* in_hexString, uint64_t in_length, unsigned char* out_buffer);
};

} // namespace DSI
} // namespace Tavro
