#include "DruneParameterWriters.h"

#include <sqlext.h>

#include <charconv>
#include <cstring>
#include <limits>

namespace Tavro {
namespace Drune {

namespace {

template <typename T>
char* WriteInteger(const void* in_data, uint32_t in_length, char* out_text)
{
    static_assert(std::numeric_limits<T>::digits10 + 1 + (std::numeric_limits<T>::is_signed ? 1 : 0) <=
                      PLAIN_PARAMETER_TEXT_MAX,
                  "no room for the digits and the sign");
    return std::to_chars(out_text, out_text + PLAIN_PARAMETER_TEXT_MAX, ParameterValueOf<T>(in_data, in_length)).ptr;
}

char* WriteWord(const char* in_word, size_t in_length, char* out_text)
{
    std::memcpy(out_text, in_word, in_length);
    return out_text + in_length;
}

char* WriteBit(const void* in_data, uint32_t in_length, char* out_text)
{
    return (0 != ParameterValueOf<unsigned char>(in_data, in_length)) ? WriteWord("TRUE", 4, out_text)
                                                                      : WriteWord("FALSE", 5, out_text);
}

struct PlainWriter
{
    int16_t m_sqlType;
    bool m_isUnsigned;
    ParameterWriter m_write;
};

const PlainWriter PLAIN_WRITERS[] = {
    {SQL_INTEGER, false, WriteInteger<int32_t>},
    {SQL_INTEGER, true, WriteInteger<uint32_t>},
    {SQL_SMALLINT, false, WriteInteger<int16_t>},
    {SQL_SMALLINT, true, WriteInteger<uint16_t>},
    {SQL_TINYINT, false, WriteInteger<signed char>},
    {SQL_TINYINT, true, WriteInteger<unsigned char>},
    {SQL_BIGINT, false, WriteInteger<long long>},
    {SQL_BIGINT, true, WriteInteger<unsigned long long>},
    {SQL_BIT, false, WriteBit},
    {SQL_BIT, true, WriteBit},
};

} // namespace

ParameterWriter FindPlainParameterWriter(int16_t in_sqlType, bool in_isUnsigned)
{
    for (const PlainWriter& writer : PLAIN_WRITERS)
    {
        if ((writer.m_sqlType == in_sqlType) && (writer.m_isUnsigned == in_isUnsigned))
        {
            return writer.m_write;
        }
    }
    return nullptr;
}

} // namespace Drune
} // namespace Tavro
