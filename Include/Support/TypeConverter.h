#ifndef TAVRO_SUPPORT_TYPECONVERTER_H
#define TAVRO_SUPPORT_TYPECONVERTER_H

// SQL values as narrow text, for logging and for drivers that need a value as
// a string, and bytes as hexadecimal text.

#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {

class SqlData;
class SqlDataTypeUtilities;

class TypeConverter
{
public:
    // The value as UTF-8 text: empty for SQL NULL or a value of length 0;
    // character data in its bytes (UTF-8 and US-ASCII as they are, other
    // encodings converted); anything else through ConvertToString.
    // in_value must not be null. Defined with the typed data model.
    static void ConvertToUTF8String(SqlDataTypeUtilities& in_utilities, SqlData* in_value, std::string& out_string);

    // The text of one value given by its bytes and ODBC SQL type code:
    // numbers in decimal, character data (at most in_maxLength bytes), exact
    // numerics, dates, times, timestamps and GUIDs through their typed
    // values, SQL_BIT as its byte in unsigned decimal, binary data as
    // upper-case hexadecimal of min(in_maxLength / 2 + 1, in_length) bytes.
    // Null data gives an empty string; another type code raises
    // InvalidArgumentException naming "in_sqlType". The second int16_t is not
    // used. Defined with the typed data model.
    static std::string ConvertToString(SqlDataTypeUtilities& in_utilities,
                                       const void* in_data,
                                       int16_t in_sqlType,
                                       uint32_t in_length,
                                       uint32_t in_maxLength,
                                       int16_t in_precision,
                                       int16_t in_unused,
                                       bool in_isUnsigned);

    // Writes 2 * in_length upper-case hexadecimal digits to out_buffer, high
    // nibble first, taking the bytes from the last to the first when
    // in_reverse. No terminator is written.
    static void ConvertToHexString(const uint8_t* in_data, uint64_t in_length, char* out_buffer, bool in_reverse);
};

} // namespace Support
} // namespace Tavro

#endif
