// Conversion between the program's UTF-16 text and bytes in any encoding.
// One instance serves the whole process (the platform object owns it).
#pragma once

#include "Support/EncodingInfo.h"

#include <cstdint>

namespace Tavro
{
namespace Support
{

class tavro_wstring;

/// Lengths of encoded text are byte counts, lengths of UTF-16 text are counts
/// of 16-bit units. A byte length of -3 (ODBC's SQL_NTS) asks for the text to
/// be measured up to its terminator, a whole zero code unit of its encoding.
/// Every encoding argument must be a valid value (0 to ENC_MAX).
class IWStringConverter
{
public:
    virtual ~IWStringConverter() = default;

    /// Decodes in_byteLength bytes into out_string; a null source gives the
    /// null string, a zero length the empty one.
    virtual void ConvertToWString(
        const uint8_t* in_source,
        int32_t in_byteLength,
        EncodingType in_encoding,
        tavro_wstring& out_string) = 0;

    /// A cheap upper bound of the encoded byte length.
    virtual int32_t GetUpperBoundLengthAsEncoding(const tavro_wstring& in_text, EncodingType in_encoding) = 0;
    virtual int32_t GetUpperBoundLengthAsEncoding(
        const void* in_utf16,
        uint32_t in_unitCount,
        EncodingType in_encoding) = 0;

    /// The exact encoded byte length, terminator excluded. Raises when the
    /// length does not fit a signed 32-bit count.
    virtual int32_t GetLengthAsEncoding(const tavro_wstring& in_text, EncodingType in_encoding) = 0;
    virtual int32_t GetLengthAsEncoding(const void* in_utf16, uint32_t in_unitCount, EncodingType in_encoding) = 0;

    /// Encodes into the caller's buffer (no terminator promised). The result is
    /// the bytes written, except after a truncating conversion through ICU,
    /// where it is the length the whole text needs (larger than the buffer).
    virtual int32_t ConvertFromWString(
        const tavro_wstring& in_text,
        uint8_t* in_buffer,
        int32_t in_bufferBytes,
        EncodingType in_encoding,
        bool& out_truncated) = 0;
    virtual int32_t ConvertFromWString(
        const void* in_utf16,
        uint32_t in_unitCount,
        uint8_t* in_buffer,
        int32_t in_bufferBytes,
        EncodingType in_encoding,
        bool& out_truncated) = 0;

    /// Bytes of NUL-terminated text, the terminator excluded.
    virtual int64_t GetNulTerminatedStringLength(const void* in_text, EncodingType in_encoding) = 0;

    /// Widens ASCII bytes into the encoding's code units. False (and the
    /// whole buffer zeroed) when the buffer is too small.
    virtual bool ConvertFromASCIIString(
        const char* in_ascii,
        int32_t in_asciiLength,
        void* in_buffer,
        int32_t in_bufferBytes,
        EncodingType in_encoding,
        bool in_addTerminator) = 0;

    /// Narrows code units to their low bytes and adds a zero byte. False when
    /// the buffer has no room (nothing written) or a unit was above 255.
    virtual bool ConvertToASCIIString(
        const void* in_text,
        int32_t in_byteLength,
        EncodingType in_encoding,
        char* in_buffer,
        int32_t in_bufferLength) = 0;
};

} // namespace Support
} // namespace Tavro
