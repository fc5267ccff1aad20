#include "DSI/DSITypeUtilities.h"

#include "DSI/DSIException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace DSI {

namespace {

const char HEX_DIGITS[] = "0123456789ABCDEF";

// The value of a hexadecimal digit, or -1 for any other character.
int HexDigitValue(char in_char)
{
    if (('0' <= in_char) && (in_char <= '9'))
    {
        return in_char - '0';
    }
    if (('A' <= in_char) && (in_char <= 'F'))
    {
        return in_char - 'A' + 10;
    }
    if (('a' <= in_char) && (in_char <= 'f'))
    {
        return in_char - 'a' + 10;
    }
    return -1;
}

int CheckedHexDigitValue(char in_char)
{
    const int value = HexDigitValue(in_char);
    if (value < 0)
    {
        throw DSIException(Support::DIAG_GENERAL_ERROR,
                           Support::tavro_wstring("DSIHexToBinaryConversionInvalidCharacterError"),
                           std::vector<Support::tavro_wstring>{Support::tavro_wstring(std::string(1, in_char))});
    }
    return value;
}

} // namespace

void DSITypeUtilities::BinaryToHexString(const unsigned char* in_buffer, uint64_t in_length, char* out_buffer)
{
    TAVRO_ASSERT(in_buffer);
    TAVRO_ASSERT(out_buffer);
    for (uint64_t i = 0; i < in_length; ++i)
    {
        out_buffer[2 * i] = HEX_DIGITS[in_buffer[i] >> 4];
        out_buffer[2 * i + 1] = HEX_DIGITS[in_buffer[i] & 0x0F];
    }
}

void DSITypeUtilities::HexStringToBinary(const char* in_hexString, uint64_t in_length, unsigned char* out_buffer)
{
    TAVRO_ASSERT(in_hexString);
    TAVRO_ASSERT(out_buffer);
    if (0 != (in_length % 2))
    {
        throw DSIException(Support::DIAG_GENERAL_ERROR,
                           Support::tavro_wstring("DSIHexToBinaryConversionOddLengthError"));
    }
    for (uint64_t i = 0; i < in_length / 2; ++i)
    {
        const int high = CheckedHexDigitValue(in_hexString[2 * i]);
        const int low = CheckedHexDigitValue(in_hexString[2 * i + 1]);
        out_buffer[i] = static_cast<unsigned char>((high << 4) | low);
    }
}

} // namespace DSI
} // namespace Tavro
