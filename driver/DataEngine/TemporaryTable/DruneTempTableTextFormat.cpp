#include "driver/DataEngine/TemporaryTable/DruneTempTableTextFormat.h"

#include "Support/NumberConverter.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace Tavro {
namespace Drune {

namespace {

const uint64_t ONES = 0x0101010101010101ULL;
const uint64_t HIGHS = 0x8080808080808080ULL;

// Whether any of the eight bytes is a backslash or below 0x20 (tab, line
// feed and carriage return are; another control byte only sends the cell
// down the careful path). Most cells hold none, and their words are passed
// over eight bytes at a time.
inline bool NeedsEscape(const char* in_data)
{
    uint64_t word = 0;
    std::memcpy(&word, in_data, sizeof(word));
    const uint64_t backslashes = word ^ (ONES * static_cast<unsigned char>('\\'));
    const uint64_t hits = ((backslashes - ONES) & ~backslashes) | ((word - ONES * 0x20) & ~word);
    return 0 != (hits & HIGHS);
}

// The second byte of an escaped byte's pair; 0 for a byte kept as it is.
inline char EscapeOf(char in_byte)
{
    switch (in_byte)
    {
    case '\\':
        return '\\';
    case '\t':
        return '\t';
    case '\n':
        return 'n';
    case '\r':
        return 'r';
    default:
        return 0;
    }
}

template <typename T>
void AppendFloatingPoint(std::string& io_out, T in_value)
{
    if (in_value != in_value)
    {
        io_out += "NaN";
    }
    else if (in_value == std::numeric_limits<T>::infinity())
    {
        io_out += "Infinity";
    }
    else if (in_value == -std::numeric_limits<T>::infinity())
    {
        io_out += "-Infinity";
    }
    else
    {
        char text[Support::NumberConverter::FLOATING_POINT_TEXT_BUFFER];
        io_out.append(text, Support::NumberConverter::ConvertToRoundTripCharArray(in_value, text));
    }
}

} // namespace

void AppendDataFileFloatingPoint(std::string& io_out, double in_value)
{
    AppendFloatingPoint(io_out, in_value);
}

void AppendDataFileFloatingPoint(std::string& io_out, float in_value)
{
    AppendFloatingPoint(io_out, in_value);
}

// Whether the bytes hold one the format escapes: eight at a time, the last
// word overlapping the one before it.
bool HoldsEscapedByte(const char* in_data, size_t in_length)
{
    if (in_length < sizeof(uint64_t))
    {
        for (size_t at = 0; at < in_length; ++at)
        {
            if (0 != EscapeOf(in_data[at]))
            {
                return true;
            }
        }
        return false;
    }
    for (size_t at = 0; at + sizeof(uint64_t) < in_length; at += sizeof(uint64_t))
    {
        if (NeedsEscape(in_data + at))
        {
            return true;
        }
    }
    return NeedsEscape(in_data + in_length - sizeof(uint64_t));
}

void AppendEscapedDataFileText(std::string& io_out, const char* in_data, size_t in_length)
{
    size_t run = 0;
    for (size_t at = 0; at < in_length; ++at)
    {
        const char second = EscapeOf(in_data[at]);
        if (0 != second)
        {
            io_out.append(in_data + run, at - run);
            const char pair[2] = {'\\', second};
            io_out.append(pair, 2);
            run = at + 1;
        }
    }
    io_out.append(in_data + run, in_length - run);
}

} // namespace Drune
} // namespace Tavro
