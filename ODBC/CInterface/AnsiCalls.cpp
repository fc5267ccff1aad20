#include "ODBC/AnsiCalls.h"

#include "ODBC/CInterfaceUtilities.h"
#include "ODBC/Connection.h"
#include "ODBC/ConnectionAttributes.h"
#include "ODBC/ConnectionAttributesInfo.h"
#include "ODBC/DiagManager.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementAttributes.h"
#include "ODBC/StatementAttributesInfo.h"
#include "Support/DiagState.h"
#include "Support/EncodingInfo.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ICU/IODBCStringConverter.h"
#include "Support/NumberCast.h"
#include "Support/Platform.h"
#include "Support/Tavro.h"

#include <algorithm>
#include <cstring>

namespace Tavro {
namespace ODBC {

using Support::tavro_wstring;

namespace {

// The most a 16-bit buffer length can offer the wide method.
constexpr int64_t LARGEST_SMALL_LENGTH = std::numeric_limits<int16_t>::max();

Support::IODBCStringConverter& Converter()
{
    TAVRO_ASSERT(Support::Platform::s_platform);
    return *Support::Platform::s_platform->GetODBCStringConverter();
}

[[noreturn]] void ThrowInvalidLength()
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, Support::ODBC_ERROR,
                                       tavro_wstring(L"InvalidStrOrBuffLen")));
}

// Bytes a wide buffer of that length holds.
int64_t WideBytes(int64_t in_length, bool in_lengthInBytes)
{
    return in_lengthInBytes ? in_length : in_length * AnsiCalls::WideCodeUnitBytes();
}

} // namespace

// ---------------------------------------------------------------------------

AnsiInputText::AnsiInputText(const void* in_text, int32_t in_length, bool in_lengthInBytes)
    : m_length(in_length), m_isNull(nullptr == in_text)
{
    if (m_isNull)
    {
        return;
    }
    CInterfaceUtilities::CheckInputLength(in_length);
    const int32_t capacity = Support::tavro_number_cast_throw<int32_t>(
        Converter().GetSQLCHARToSQLWCHARMaxBufferLength(static_cast<const uint8_t*>(in_text), in_length,
                                                        in_lengthInBytes, true),
        __func__, __FILE__, __LINE__);
    const size_t bytes = static_cast<size_t>(WideBytes(capacity, in_lengthInBytes));
    if (bytes <= INLINE_BYTES)
    {
        std::memset(m_inline, 0, bytes);
        m_data = m_inline;
    }
    else
    {
        m_buffer.assign(bytes, 0);
        m_data = m_buffer.data();
    }
    bool truncated = false;
    m_length = CInterfaceUtilities::ConvertSQLCHARBufferToSQLWCHARBuffer(in_text, in_length, m_data, capacity,
                                                                         in_lengthInBytes, truncated);
    if (truncated)
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR,
                                           tavro_wstring(L"InputStringToUnicodeConvErr")));
    }
}

int16_t AnsiInputText::GetSmallLength() const
{
    // Only a null-terminated text outgrows a 16-bit length (a given length
    // never gains code units in conversion), and the wide text is terminated
    // too: the wide call reads it whole, as it would the application's own.
    return (m_length > LARGEST_SMALL_LENGTH) ? int16_t(SQL_NTS) : static_cast<int16_t>(m_length);
}

// ---------------------------------------------------------------------------

AnsiOutputText::AnsiOutputText(void* out_buffer, int32_t in_bufferLength, bool in_lengthInBytes)
    : m_applicationBuffer(out_buffer),
      m_applicationBufferLength(in_bufferLength),
      m_lengthInBytes(in_lengthInBytes),
      m_capacity(in_bufferLength)
{
    if (nullptr == out_buffer)
    {
        return;
    }
    // SQL_NTS included: an output buffer's size cannot be learned from what
    // it holds before the call.
    if (in_bufferLength < 0)
    {
        ThrowInvalidLength();
    }
    const int64_t worstCase = Converter().GetSQLCHARToSQLWCHARMaxBufferLength(static_cast<const uint8_t*>(out_buffer),
                                                                              in_bufferLength, in_lengthInBytes, false);
    m_capacity = static_cast<int32_t>(std::min(worstCase, LARGEST_SMALL_LENGTH));
    // One zero code unit beyond the capacity: what the wide method leaves
    // unterminated (nothing at all for a capacity of 0) still reads as text
    // that ends inside the scratch.
    const size_t bytes = static_cast<size_t>(WideBytes(m_capacity, in_lengthInBytes) + AnsiCalls::WideCodeUnitBytes());
    if (bytes <= INLINE_SCRATCH_BYTES)
    {
        std::memset(m_inline, 0, bytes);
        m_data = m_inline;
        return;
    }
    m_scratch.assign(bytes, 0);
    m_data = m_scratch.data();
}

int16_t AnsiOutputText::GetSmallLength() const
{
    return Support::tavro_number_cast_throw<int16_t>(m_capacity, __func__, __FILE__, __LINE__);
}

bool AnsiOutputText::CopyBack(int32_t& out_ansiLength)
{
    bool truncated = false;
    CInterfaceUtilities::ConvertSQLWCHARBufferToSQLCHARBuffer(
        m_data, SQL_NTS, m_applicationBuffer, m_applicationBufferLength, &out_ansiLength, m_lengthInBytes, truncated);
    return truncated;
}

SQLRETURN AnsiOutputText::PostTruncation(SQLRETURN in_result, DiagManager& io_diagnostics)
{
    io_diagnostics.PostWarning(Support::DIAG_STR_RIGHT_TRUNC_WARNING, Support::ODBC_ERROR,
                               tavro_wstring(L"StrRightTruncWarn"), -1, -1);
    return (SQL_SUCCESS == in_result) ? SQL_SUCCESS_WITH_INFO : in_result;
}

// ---------------------------------------------------------------------------

namespace AnsiCalls {

SQLRETURN RefuseBufferLength(DiagManager& io_diagnostics)
{
    io_diagnostics.Clear();
    io_diagnostics.PostError(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, Support::ODBC_ERROR,
                             tavro_wstring(L"InvalidStrOrBuffLen"), -1, -1);
    return SQL_ERROR;
}

int32_t CopyText(const void* in_text, int32_t in_length, Support::AutoArrayPtr<unsigned char>& io_copy)
{
    if (nullptr == in_text)
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_INVALID_NULL_PTR, Support::ODBC_ERROR,
                                           tavro_wstring(L"InvalidNullPtr")));
    }
    CInterfaceUtilities::CheckInputLength(in_length);
    const size_t bytes =
        (SQL_NTS == in_length) ? std::strlen(static_cast<const char*>(in_text)) : static_cast<size_t>(in_length);
    io_copy.Resize(bytes);
    if (0 != bytes)
    {
        std::memcpy(io_copy.Get(), in_text, bytes);
    }
    return Support::tavro_number_cast_throw<int32_t>(bytes, __func__, __FILE__, __LINE__);
}

Support::AttributeType GetConnectionAttributeType(Connection& in_connection, int32_t in_attribute)
{
    const ConnectionAttributesInfo& known = ConnectionAttributesInfo::s_instance;
    if (known.IsConnectionAttribute(in_attribute))
    {
        return known.GetAttributeType(in_attribute);
    }
    // A statement attribute set on the connection (the ODBC 2 way of giving
    // every statement a value) has the statement table's kind, as the store
    // itself takes it.
    const StatementAttributesInfo& statementAttributes = StatementAttributesInfo::s_instance;
    if (statementAttributes.IsStatementAttribute(in_attribute))
    {
        return statementAttributes.GetAttributeType(in_attribute);
    }
    // Refuses, with HY092 naming the id, an attribute that is not custom
    // either.
    return in_connection.GetAttributes()->GetCustomAttributeType(in_attribute);
}

Support::AttributeType GetStatementAttributeType(Statement& in_statement, int32_t in_attribute)
{
    const StatementAttributesInfo& known = StatementAttributesInfo::s_instance;
    if (known.IsStatementAttribute(in_attribute))
    {
        return known.GetAttributeType(in_attribute);
    }
    return in_statement.GetAttributes()->GetCustomAttributeType(in_attribute);
}

int16_t WideCodeUnitBytes()
{
    return Support::EncodingInfo::GetNumBytesInCodeUnit(tavro_wstring::s_driverManagerEncoding.load());
}

} // namespace AnsiCalls
} // namespace ODBC
} // namespace Tavro
