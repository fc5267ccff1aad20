// Services drivers use to hand character and binary values to the ODBC layer.
#pragma once

#include "Support/EncodingInfo.h"

#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {
class SqlData;
class tavro_wstring;
} // namespace Support

namespace DSI {

class DSITypeUtilities
{
public:
    DSITypeUtilities() = delete;

    // Output of a value into a holder the way IResult::RetrieveData asks for
    // it: from a byte offset (0 or more) into the value as delivered, at most
    // in_maxSize bytes (or RETRIEVE_ALL_DATA, -1, for the rest). The result
    // says whether data remain after the delivered part; the caller then asks
    // again with the offset advanced by the delivered length. A part never
    // exceeds what a holder's 32-bit length holds, ends on a code-unit
    // boundary of the delivered encoding unless it ends the value, and is
    // never empty while data remain. The holder must own its buffer; a null
    // source sets it to NULL.

    /// The bytes delivered as they are.
    static bool OutputVarBinaryData(const void* in_bytes, uint64_t in_length, Support::SqlData* io_data,
                                    int64_t in_offset, int64_t in_maxSize);

    /// The string's bytes delivered as they are, whatever the holder's encoding.
    static bool OutputVarCharStringData(const std::string& in_string, Support::SqlData* io_data, int64_t in_offset,
                                        int64_t in_maxSize);

    /// A missing or null string sets the holder to NULL; an empty one
    /// delivers an empty value. The text is converted into the encoding of
    /// the holder's character type.
    static bool OutputWVarCharStringData(const Support::tavro_wstring* in_string, Support::SqlData* io_data,
                                         int64_t in_offset, int64_t in_maxSize);
    static bool OutputWVarCharStringData(const Support::tavro_wstring& in_string, Support::SqlData* io_data,
                                         int64_t in_offset, int64_t in_maxSize);

    /// Text of in_length bytes in in_sourceEncoding, converted into the
    /// encoding of the holder's character type; offsets and sizes count bytes
    /// of the converted text.
    static bool OutputConvertedStringData(const void* in_bytes, uint64_t in_length,
                                          Support::EncodingType in_sourceEncoding, Support::SqlData* io_data,
                                          int64_t in_offset, int64_t in_maxSize);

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
