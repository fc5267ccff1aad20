#include "DruneParameterWriters.h"

#include "Support/NumberConverter.h"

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

// The forms in which the server reads NaN and the infinities as a DOUBLE.
const char NAN_LITERAL[] = "CAST('NaN' AS DOUBLE)";
const char POSITIVE_INFINITY_LITERAL[] = "CAST('Infinity' AS DOUBLE)";
const char NEGATIVE_INFINITY_LITERAL[] = "CAST('-Infinity' AS DOUBLE)";
static_assert(sizeof(NEGATIVE_INFINITY_LITERAL) <= PLAIN_PARAMETER_TEXT_MAX, "no room for the typed forms");
static_assert(Support::NumberConverter::FLOATING_POINT_TEXT_BUFFER <= PLAIN_PARAMETER_TEXT_MAX,
              "no room for a number's text");

// The shortest text that reads back as the same binary value, with an
// exponent so that the server reads a DOUBLE rather than an exact decimal.
template <typename T>
char* WriteFloatingPoint(const void* in_data, uint32_t in_length, char* out_text)
{
    const T value = ParameterValueOf<T>(in_data, in_length);
    if (value != value)
    {
        return WriteWord(NAN_LITERAL, sizeof(NAN_LITERAL) - 1, out_text);
    }
    if (value == std::numeric_limits<T>::infinity())
    {
        return WriteWord(POSITIVE_INFINITY_LITERAL, sizeof(POSITIVE_INFINITY_LITERAL) - 1, out_text);
    }
    if (value == -std::numeric_limits<T>::infinity())
    {
        return WriteWord(NEGATIVE_INFINITY_LITERAL, sizeof(NEGATIVE_INFINITY_LITERAL) - 1, out_text);
    }
    return out_text + Support::NumberConverter::ConvertToRoundTripCharArray(value, out_text);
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
    {SQL_REAL, false, WriteFloatingPoint<float>},
    {SQL_REAL, true, WriteFloatingPoint<float>},
    {SQL_DOUBLE, false, WriteFloatingPoint<double>},
    {SQL_DOUBLE, true, WriteFloatingPoint<double>},
    // ODBC's FLOAT is double precision: what many tools bind for a double.
    {SQL_FLOAT, false, WriteFloatingPoint<double>},
    {SQL_FLOAT, true, WriteFloatingPoint<double>},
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
