// Returns a string to the application in an SQLWCHAR output buffer, with the
// ODBC rules for buffer lengths, the terminator, truncation and the total
// length reported back.
#pragma once

#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class IODBCStringConverter;
class IWarningListener;
} // namespace Support

namespace ODBC {

/// The buffer holds code units of the driver manager's wide encoding (2 bytes
/// under unixODBC, 4 under iODBC), whatever the caller's pointer type. With
/// in_lengthInChars the lengths count those code units, otherwise bytes.
/// Buffer, total length, listener and truncation flag may each be null.
class TavroWStringHelper
{
public:
    /// Writes as much of the text as fits, whole characters only, and a
    /// terminator; on truncation posts 01004 "StrRightTruncWarn" to the
    /// listener. The total length is the whole text's, cut or not (saturated
    /// at 32767 in this 16-bit form). A negative buffer length (SQL_NTS
    /// included) with a buffer raises an invalid-argument error and writes
    /// nothing, the total length included.
    static void ExtractWStringForODBCReturnValue(const Support::tavro_wstring& in_value,
                                                 bool in_lengthInChars,
                                                 void* out_buffer,
                                                 int16_t in_bufferLength,
                                                 int16_t* out_totalLength,
                                                 Support::IWarningListener* in_listener,
                                                 bool* out_truncated);

    static void ExtractWStringForODBCReturnValue(const Support::tavro_wstring& in_value,
                                                 bool in_lengthInChars,
                                                 void* out_buffer,
                                                 int32_t in_bufferLength,
                                                 int32_t* out_totalLength,
                                                 Support::IWarningListener* in_listener,
                                                 bool* out_truncated);

private:
    static void DoExtract(Support::IODBCStringConverter* in_converter,
                          const Support::tavro_wstring& in_value,
                          bool in_lengthInChars,
                          void* out_buffer,
                          int32_t in_bufferLength,
                          Support::IWarningListener* in_listener,
                          bool* out_truncated);
};

} // namespace ODBC
} // namespace Tavro
