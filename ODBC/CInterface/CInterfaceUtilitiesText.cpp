// Text across the C boundary: the application's 8-bit buffers, the driver
// manager's wide buffers and a task's own copies. Buffer arithmetic is done
// in 64 bits whatever width the caller's lengths have, so that no length a
// caller can pass makes a copy run past the end of its buffer.
#include "ODBC/CInterfaceUtilities.h"

#include "Support/DiagState.h"
#include "Support/EncodingInfo.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/ICU/IODBCStringConverter.h"
#include "Support/NumberCast.h"
#include "Support/Platform.h"
#include "Support/Tavro.h"

#include <sql.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace Tavro {
namespace ODBC {

using Support::tavro_wstring;

namespace {

Support::IODBCStringConverter& Converter()
{
    TAVRO_ASSERT(Support::Platform::s_platform);
    return *Support::Platform::s_platform->GetODBCStringConverter();
}

} // namespace

void CInterfaceUtilities::CheckInputLength(int32_t in_length)
{
    // A length that is neither a size nor SQL_NTS must never size or read
    // text: the application's mistake becomes its error, not a stray read.
    if ((in_length < 0) && (SQL_NTS != in_length))
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, Support::ODBC_ERROR,
                                           tavro_wstring(L"InvalidStrOrBuffLen")));
    }
}

int32_t CInterfaceUtilities::ConvertSQLCHARBufferToSQLWCHARBuffer(const void* in_text, int32_t in_length,
                                                                  void* out_buffer, int32_t in_bufferLength,
                                                                  bool in_lengthInBytes, bool& out_truncated)
{
    if (nullptr == in_text)
    {
        return 0;
    }
    CheckInputLength(in_length);
    return Converter().ConvertSQLCHARToSQLWCHARString(static_cast<const uint8_t*>(in_text), in_length,
                                                      static_cast<uint8_t*>(out_buffer), in_bufferLength,
                                                      in_lengthInBytes, out_truncated);
}

void CInterfaceUtilities::ConvertSQLWCHARBufferToSQLCHARBuffer(const void* in_wideText, int32_t in_length,
                                                               void* out_buffer, int32_t in_bufferLength,
                                                               int32_t* out_length, bool in_lengthInBytes,
                                                               bool& out_truncated)
{
    if (nullptr == out_buffer)
    {
        return;
    }
    CheckInputLength(in_length);
    tavro_wstring text;
    Converter().ConvertSQLWCHARCharsToWString(static_cast<const uint8_t*>(in_wideText), in_length, in_lengthInBytes,
                                              text);
    const std::string ansi = text.GetAsPlatformString();
    const int64_t length = static_cast<int64_t>(ansi.size());
    if (nullptr != out_length)
    {
        *out_length = Support::tavro_number_cast_throw<int32_t>(length, __func__, __FILE__, __LINE__);
    }
    out_truncated = (length + 1 > in_bufferLength);
    // The terminator comes first: a buffer without room for it gets nothing.
    const int64_t withTerminator = std::min<int64_t>(length + 1, in_bufferLength);
    if (withTerminator <= 0)
    {
        return;
    }
    char* const buffer = static_cast<char*>(out_buffer);
    std::memcpy(buffer, ansi.data(), static_cast<size_t>(withTerminator - 1));
    buffer[withTerminator - 1] = '\0';
}

void CInterfaceUtilities::ConvertSQLWCHARBufferToSQLCHARBuffer(const void* in_wideText, int16_t in_length,
                                                               void* out_buffer, int16_t in_bufferLength,
                                                               int16_t* out_length, bool in_lengthInBytes,
                                                               bool& out_truncated)
{
    int32_t length = 0;
    ConvertSQLWCHARBufferToSQLCHARBuffer(in_wideText, static_cast<int32_t>(in_length), out_buffer,
                                         static_cast<int32_t>(in_bufferLength), &length, in_lengthInBytes,
                                         out_truncated);
    if ((nullptr != out_buffer) && (nullptr != out_length))
    {
        // Saturated rather than wrapped: a wrapped length could read as a
        // text that fits, or as a negative one.
        *out_length = static_cast<int16_t>(std::min<int32_t>(length, std::numeric_limits<int16_t>::max()));
    }
}

int32_t CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(const void* in_source, int32_t in_length,
                                                                 Support::AutoArrayPtr<unsigned char>& io_copy)
{
    CheckInputLength(in_length);
    if (nullptr == in_source)
    {
        TAVROTHROW_INVALID_ARG_PARAM(L"in_source");
    }
    const Support::EncodingType encoding = tavro_wstring::s_driverManagerEncoding.load();
    const int64_t unit = Support::EncodingInfo::GetNumBytesInCodeUnit(encoding);
    const int64_t bytes = (SQL_NTS == in_length)
                              ? Support::EncodingInfo::GetNullTerminatedStringLength(in_source, encoding)
                              : static_cast<int64_t>(in_length) * unit;
    const int32_t size = Support::tavro_number_cast_throw<int32_t>(bytes, __func__, __FILE__, __LINE__);
    // Resize keeps the array when it already has the size.
    io_copy.Resize(static_cast<size_t>(size));
    if (0 != size)
    {
        std::memcpy(io_copy.Get(), in_source, static_cast<size_t>(size));
    }
    return static_cast<int32_t>(size / unit);
}

} // namespace ODBC
} // namespace Tavro
