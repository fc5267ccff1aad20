// Text between the program's strings and an ODBC application's buffers.
#pragma once

#include "Support/EncodingInfo.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace Support {

/// Wide buffers (SQLWCHAR) hold code units of the driver manager's wide
/// encoding: 2 bytes under unixODBC (UTF-16LE), 4 under iODBC (UTF-32LE).
/// Narrow buffers (SQLCHAR) hold the application's ANSI encoding or a given
/// one. With in_lengthInBytes true lengths count bytes, otherwise code units
/// of the encoding. A length of -3 (SQL_NTS) marks NUL-terminated input.
class IODBCStringConverter
{
public:
    virtual ~IODBCStringConverter() = default;

    /// Writes the text and a terminator into an output buffer of
    /// in_bufferLength; never ends inside a code point. Returns the length
    /// written without the terminator; out_truncated tells whether text was
    /// left out. -3 is not a valid length for an output buffer.
    virtual int32_t ConvertWStringToSQLWCHARString(const tavro_wstring& in_text, uint8_t* in_buffer,
                                                   int32_t in_bufferLength, bool in_lengthInBytes,
                                                   bool& out_truncated) = 0;

    /// The length the text has as wide ODBC text, terminator excluded.
    virtual int32_t GetLengthAsSQLWCHARString(const tavro_wstring& in_text, bool in_lengthInBytes) = 0;

    /// Decodes wide ODBC text; it ends at an embedded zero code unit.
    virtual void ConvertSQLWCHARCharsToWString(const uint8_t* in_buffer, int32_t in_length, bool in_lengthInBytes,
                                               tavro_wstring& out_string) = 0;

    /// Decodes narrow text in the given encoding; the length counts bytes.
    virtual void ConvertSQLCHARCharsToWString(const uint8_t* in_buffer, EncodingType in_encoding, int32_t in_length,
                                              bool in_lengthInBytes, tavro_wstring& out_string) = 0;

    /// Decodes narrow text in the application's ANSI encoding.
    virtual void ConvertSQLCHARCharsToWString(const uint8_t* in_buffer, int32_t in_length, bool in_lengthInBytes,
                                              tavro_wstring& out_string)
    {
        ConvertSQLCHARCharsToWString(in_buffer, tavro_wstring::s_appCharEncoding.load(), in_length, in_lengthInBytes,
                                     out_string);
    }

    /// Narrow text in the application's ANSI encoding into an output buffer
    /// of wide text: what ConvertWStringToSQLWCHARString writes for the text
    /// ConvertSQLCHARCharsToWString decodes, and its result.
    virtual int32_t ConvertSQLCHARToSQLWCHARString(const uint8_t* in_text, int32_t in_length, uint8_t* in_buffer,
                                                   int32_t in_bufferLength, bool in_lengthInBytes, bool& out_truncated)
    {
        tavro_wstring text;
        ConvertSQLCHARCharsToWString(in_text, in_length, true, text);
        return ConvertWStringToSQLWCHARString(text, in_buffer, in_bufferLength, in_lengthInBytes, out_truncated);
    }

    /// The largest size narrow text of that length can need as wide text:
    /// every narrow byte becomes at most one code point.
    virtual int64_t GetSQLCHARToSQLWCHARMaxBufferLength(const uint8_t* in_buffer, int32_t in_length,
                                                        bool in_lengthInBytes, bool in_addTerminator) = 0;
};

} // namespace Support
} // namespace Tavro
