// The ANSI forms of the functions whose work is done by a wide method: the
// application's 8-bit arguments are converted into the driver manager's wide
// text, the same wide method the wide export reaches is called, and its text
// results are converted back into the application's 8-bit buffers with the
// 01004 truncation warning. Each function here takes the wide method as a
// callable, so that the ANSI task classes stay one call each.
//
// Text buffers are scratch space on the caller's stack, released on every way
// out. The cut into an 8-bit buffer falls on a byte, even inside a character.
#pragma once

#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace Tavro {
namespace ODBC {

class Connection;
class DiagManager;
class Statement;

/// Application 8-bit input text converted for one wide call.
class AnsiInputText
{
public:
    /// A null text stays null with its length unchanged. A negative length
    /// other than SQL_NTS raises HY090 "InvalidStrOrBuffLen" before anything
    /// is read; a conversion that does not fit its worst-case buffer raises
    /// HY000 "InputStringToUnicodeConvErr".
    AnsiInputText(const void* in_text, int32_t in_length, bool in_lengthInBytes);

    AnsiInputText(const AnsiInputText&) = delete;
    AnsiInputText& operator=(const AnsiInputText&) = delete;

    /// The wide text, terminated; null for a null text.
    void* Get() { return m_isNull ? nullptr : m_data; }

    /// Code units (bytes under in_lengthInBytes) without the terminator,
    /// never SQL_NTS; the given length for a null text.
    int32_t GetLength() const { return m_length; }

    /// The same as a 16-bit length: SQL_NTS beyond it, as the text is
    /// terminated.
    int16_t GetSmallLength() const;

private:
    // A wide text that fits stays on the stack: a statement's text of a few
    // hundred characters needs no allocation a call.
    static constexpr size_t INLINE_BYTES = 1024;
    unsigned char m_inline[INLINE_BYTES];
    std::vector<unsigned char> m_buffer;
    unsigned char* m_data = nullptr;
    int32_t m_length;
    bool m_isNull;
};

/// A wide buffer standing in for the application's 8-bit output buffer
/// during one wide call, and the conversion of its text back.
class AnsiOutputText
{
public:
    /// Sized for the worst-case growth of in_bufferLength bytes, capped at
    /// 32767 (the most a 16-bit length can offer the wide method). Without an
    /// application buffer there is no scratch either. A negative buffer
    /// length with a buffer raises HY090 "InvalidStrOrBuffLen".
    AnsiOutputText(void* out_buffer, int32_t in_bufferLength, bool in_lengthInBytes);

    AnsiOutputText(const AnsiOutputText&) = delete;
    AnsiOutputText& operator=(const AnsiOutputText&) = delete;

    /// What the wide method writes into; null without an application buffer.
    void* Get() { return (nullptr == m_applicationBuffer) ? nullptr : m_data; }

    /// The buffer length the wide method receives: the scratch capacity, or
    /// the application's buffer length unchanged without a buffer.
    int32_t GetLength() const { return m_capacity; }
    int16_t GetSmallLength() const;

    /// The wide text into the application's buffer; the length it receives
    /// is raised to the 8-bit byte count where that is larger; a cut posts
    /// 01004 and turns SQL_SUCCESS into SQL_SUCCESS_WITH_INFO. Nothing is
    /// done without an application buffer. Returns the code to give back.
    template <class TLength>
    SQLRETURN ConvertBack(SQLRETURN in_result, TLength* io_length, DiagManager& io_diagnostics)
    {
        return CopyToApplication(io_length) ? PostTruncation(in_result, io_diagnostics) : in_result;
    }

    /// The same conversion without any record: returns whether the text was
    /// cut, for the callers that must report a cut their own way.
    template <class TLength>
    bool CopyToApplication(TLength* io_length)
    {
        if (nullptr == m_applicationBuffer)
        {
            return false;
        }
        int32_t ansiLength = 0;
        const bool truncated = CopyBack(ansiLength);
        if ((nullptr != io_length) && (*io_length < ansiLength))
        {
            // Saturated: a 16-bit length that wrapped could read as a fit.
            *io_length = static_cast<TLength>(std::min<int32_t>(ansiLength, std::numeric_limits<TLength>::max()));
        }
        return truncated;
    }

private:
    /// Returns whether the text was cut.
    bool CopyBack(int32_t& out_ansiLength);
    static SQLRETURN PostTruncation(SQLRETURN in_result, DiagManager& io_diagnostics);

    void* m_applicationBuffer;
    int32_t m_applicationBufferLength;
    bool m_lengthInBytes;
    int32_t m_capacity;
    // A scratch that fits stays on the stack: the usual buffers (a message
    // buffer of up to 2,048 bytes, a name) need no more at the worst growth
    // of four bytes a byte, and an allocation a call costs as much as the
    // rest of a diagnostic call.
    static constexpr size_t INLINE_SCRATCH_BYTES = 2048 * 4 + 8;
    unsigned char m_inline[INLINE_SCRATCH_BYTES];
    std::vector<unsigned char> m_scratch;
    unsigned char* m_data = nullptr;
};

namespace AnsiCalls {

/// Whether a call's result carries output text worth converting back.
inline bool IsSuccess(SQLRETURN in_result)
{
    return (SQL_SUCCESS == in_result) || (SQL_SUCCESS_WITH_INFO == in_result);
}

/// The refusal of a negative BufferLength: the object's diagnostics
/// cleared, HY090 "InvalidStrOrBuffLen" posted, SQL_ERROR.
SQLRETURN RefuseBufferLength(DiagManager& io_diagnostics);

/// A copy of the application's 8-bit text owned by an asynchronous task, so
/// that the run reads nothing the application may reuse once the starting
/// call returned. Returns its length in bytes. A null text raises HY009
/// "InvalidNullPtr", a negative length other than SQL_NTS HY090.
int32_t CopyText(const void* in_text, int32_t in_length, Support::AutoArrayPtr<unsigned char>& io_copy);

/// The value kind of a connection or statement attribute: the fixed
/// table's (for a connection, the statement table's for a statement
/// attribute set on it), else the object's custom attribute's; HY092
/// "InvalidAttrIdent" naming the id for neither.
Support::AttributeType GetConnectionAttributeType(Connection& in_connection, int32_t in_attribute);
Support::AttributeType GetStatementAttributeType(Statement& in_statement, int32_t in_attribute);

/// Wide(void* text, int32_t length): SQLExecDirectW, SQLPrepareW.
template <class Wide>
SQLRETURN StatementText(const void* in_text, int32_t in_length, Wide in_wide)
{
    AnsiInputText text(in_text, in_length, false);
    return in_wide(text.Get(), text.GetLength());
}

/// Wide(void* server, int16_t, void* user, int16_t, void* authentication,
/// int16_t): SQLConnectW.
template <class Wide>
SQLRETURN Connect(const void* in_serverName, int16_t in_serverNameLength, const void* in_userName,
                  int16_t in_userNameLength, const void* in_authentication, int16_t in_authenticationLength,
                  Wide in_wide)
{
    AnsiInputText server(in_serverName, in_serverNameLength, false);
    AnsiInputText user(in_userName, in_userNameLength, false);
    AnsiInputText authentication(in_authentication, in_authenticationLength, false);
    return in_wide(server.Get(), server.GetSmallLength(), user.Get(), user.GetSmallLength(), authentication.Get(),
                   authentication.GetSmallLength());
}

/// Wide(void* in, int16_t inLength, void* out, int16_t bufferLength,
/// int16_t* outLength): SQLDriverConnectW (other arguments bound by the
/// caller). A negative BufferLength is refused before anything is read.
template <class Wide>
SQLRETURN DriverConnect(DiagManager& io_diagnostics, const void* in_connectionString, int16_t in_length,
                        void* out_connectionString, int16_t in_bufferLength, int16_t* out_length, Wide in_wide)
{
    if (in_bufferLength < 0)
    {
        return RefuseBufferLength(io_diagnostics);
    }
    AnsiInputText input(in_connectionString, in_length, false);
    AnsiOutputText output(out_connectionString, in_bufferLength, false);
    const SQLRETURN result =
        in_wide(input.Get(), input.GetSmallLength(), output.Get(), output.GetSmallLength(), out_length);
    return IsSuccess(result) ? output.ConvertBack(result, out_length, io_diagnostics) : result;
}

/// The same for SQLBrowseConnectW, whose SQL_NEED_DATA also carries the
/// text of the settings still wanted.
template <class Wide>
SQLRETURN BrowseConnect(DiagManager& io_diagnostics, const void* in_connectionString, int16_t in_length,
                        void* out_connectionString, int16_t in_bufferLength, int16_t* out_length, Wide in_wide)
{
    AnsiInputText input(in_connectionString, in_length, false);
    AnsiOutputText output(out_connectionString, in_bufferLength, false);
    const SQLRETURN result =
        in_wide(input.Get(), input.GetSmallLength(), output.Get(), output.GetSmallLength(), out_length);
    return (IsSuccess(result) || (SQL_NEED_DATA == result)) ? output.ConvertBack(result, out_length, io_diagnostics)
                                                            : result;
}

/// Wide(void* name, int16_t bufferLength, int16_t* nameLength):
/// SQLDescribeColW (other arguments bound by the caller).
template <class Wide>
SQLRETURN DescribeCol(DiagManager& io_diagnostics, void* out_columnName, int16_t in_bufferLength,
                      int16_t* out_nameLength, Wide in_wide)
{
    if ((nullptr != out_columnName) && (in_bufferLength < 0))
    {
        return RefuseBufferLength(io_diagnostics);
    }
    AnsiOutputText name(out_columnName, in_bufferLength, false);
    const SQLRETURN result = in_wide(name.Get(), name.GetSmallLength(), out_nameLength);
    return IsSuccess(result) ? name.ConvertBack(result, out_nameLength, io_diagnostics) : result;
}

/// Wide(void* value, int32_t length): setting an attribute (SQLSetConnectAttr,
/// SQLSetStmtAttrW) with a text value converted, lengths in bytes, for
/// attributes of the wide-string kind; unchanged for any other kind.
template <class Wide>
SQLRETURN SetAttribute(Support::AttributeType in_kind, const void* in_value, int32_t in_length, Wide in_wide)
{
    if (Support::ATTR_WSTRING != in_kind)
    {
        return in_wide(const_cast<void*>(in_value), in_length);
    }
    AnsiInputText value(in_value, in_length, true);
    return in_wide(value.Get(), value.GetLength());
}

/// Bytes per code unit of the driver manager's wide encoding.
int16_t WideCodeUnitBytes();

/// Wide(void* value, TLength bufferLength, TLength* length): reading a text
/// value whose wide method counts bytes (SQLColAttributeW for text fields,
/// SQLGetConnectAttr and SQLGetStmtAttrW for wide-string attributes). A
/// negative buffer length is refused, buffer or not; the length the wide
/// method reports in bytes reaches the application in code units, whatever
/// the result.
template <class TLength, class Wide>
SQLRETURN GetTextValue(DiagManager& io_diagnostics, void* out_value, TLength in_bufferLength, TLength* out_length,
                       Wide in_wide)
{
    if (in_bufferLength < 0)
    {
        return RefuseBufferLength(io_diagnostics);
    }
    AnsiOutputText text(out_value, in_bufferLength, true);
    const SQLRETURN result = in_wide(text.Get(), static_cast<TLength>(text.GetLength()), out_length);
    if (nullptr != out_length)
    {
        *out_length = static_cast<TLength>(*out_length / WideCodeUnitBytes());
    }
    return IsSuccess(result) ? text.ConvertBack(result, out_length, io_diagnostics) : result;
}

/// Wide(void* characterAttribute, int16_t bufferLength, int16_t*
/// stringLength): SQLColAttributeW (other arguments bound by the caller).
/// Fields that are not text pass straight through, whatever their buffer
/// length.
template <class Wide>
SQLRETURN ColAttribute(DiagManager& io_diagnostics, bool in_isStringField, void* out_characterAttribute,
                       int16_t in_bufferLength, int16_t* out_stringLength, Wide in_wide)
{
    if (!in_isStringField)
    {
        return in_wide(out_characterAttribute, in_bufferLength, out_stringLength);
    }
    return GetTextValue<int16_t>(io_diagnostics, out_characterAttribute, in_bufferLength, out_stringLength, in_wide);
}

/// Wide(void* value, int32_t bufferLength, int32_t* length): SQLGetConnectAttr
/// and SQLGetStmtAttrW; only values of the wide-string kind are converted,
/// every other passes straight through, whatever its buffer length.
template <class Wide>
SQLRETURN GetAttribute(DiagManager& io_diagnostics, Support::AttributeType in_kind, void* out_value,
                       int32_t in_bufferLength, int32_t* out_length, Wide in_wide)
{
    if (Support::ATTR_WSTRING != in_kind)
    {
        return in_wide(out_value, in_bufferLength, out_length);
    }
    return GetTextValue<int32_t>(io_diagnostics, out_value, in_bufferLength, out_length, in_wide);
}

} // namespace AnsiCalls
} // namespace ODBC
} // namespace Tavro
