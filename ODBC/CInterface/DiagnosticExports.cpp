// The four diagnostic exports: the header and records of any handle, read
// without clearing them and without adding any. Nothing that goes wrong in
// them becomes a record: failures and truncations go to the driver log, and
// the return code alone tells the application. The ANSI forms read through
// the wide path into the scratch text of the other ANSI calls and convert
// what comes back.
#include "ODBC/AnsiCalls.h"
#include "ODBC/CInterfaceUtilities.h"
#include "ODBC/Driver.h"
#include "ODBC/EntryReporting.h"
#include "ODBC/FPExceptionDisabler.h"
#include "ODBC/LibraryState.h"
#include "ODBC/ProfileLogger.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/IDriver.h"
#include "Support/DiagState.h"
#include "Support/EncodingInfo.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/IMessageSource.h"
#include "Support/ILogger.h"
#include "Support/tavro_wstring.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace Tavro {
namespace ODBC {

namespace {

using LibraryState::GateKind;
using Support::ILogger;
using Support::tavro_wstring;

const char* const ENTRY_CLASS = EntryReporting::ENTRY_CLASS;

/// The string-valued fields, the only ones the ANSI field export converts.
bool IsStringField(SQLSMALLINT in_identifier)
{
    const uint16_t identifier = static_cast<uint16_t>(in_identifier);
    return (identifier <= 11) && (0 != ((0x0FD0u >> identifier) & 1u));
}

Support::EncodingType WideEncoding()
{
    return tavro_wstring::s_driverManagerEncoding.load();
}

/// Bytes of one code unit of the driver manager's encoding.
int32_t WideUnitBytes()
{
    return Support::EncodingInfo::GetNumBytesInCodeUnit(WideEncoding());
}

/// Code units one character may take in the driver manager's encoding.
int32_t WideUnitsPerCharacter()
{
    return Support::EncodingInfo::GetMaxCodeUnitsInCodePoint(WideEncoding());
}

/// The wide SQLSTATE the wide path writes into: zero-filled, with one zero
/// code unit beyond what it may write, so that whatever it leaves (nothing at
/// all for a length of 0) reads as terminated text.
class WideScratch
{
public:
    explicit WideScratch(size_t in_bytes) : m_bytes(in_bytes + static_cast<size_t>(WideUnitBytes()), 0) {}

    void* Get() { return m_bytes.data(); }

private:
    std::vector<unsigned char> m_bytes;
};

ILogger* DriverLog()
{
    return TaskReporting::GetDriverLog();
}

/// The warning line of a cut copy; the text is the message of the
/// truncation warning in the log's language.
void LogTruncation(const char* in_function) noexcept
{
    ILogger* log = DriverLog();
    try
    {
        if ((nullptr == log) || (log->GetLogLevel() < Support::LOG_WARNING))
        {
            return;
        }
        tavro_wstring message;
        DSI::DSIDriverSingleton::GetDSIDriver()->GetMessageSource()->LoadMessage(
            log->GetLocale(), tavro_wstring(L"StrRightTruncWarn"), Support::ODBC_ERROR, message);
        log->LogWarning("", ENTRY_CLASS, in_function, "%s", message.GetAsUTF8().c_str());
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(log, "", ENTRY_CLASS, in_function)
}

/// Inside a catch block of an ANSI export: an exhausted memory as an
/// HY001 line, anything else through the swallowing log guard.
SQLRETURN LogAnsiFailure(const char* in_function) noexcept
{
    ILogger* log = DriverLog();
    try
    {
        try
        {
            throw;
        }
        catch (const std::bad_alloc&)
        {
            if ((nullptr != log) && (log->GetLogLevel() >= Support::LOG_ERROR))
            {
                Support::ErrorException error(Support::DIAG_MEM_ALLOC_ERR, Support::ODBC_ERROR,
                                              tavro_wstring(L"MemAllocErr"));
                log->LogError("", ENTRY_CLASS, in_function, error);
            }
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(log, "", ENTRY_CLASS, in_function)
    return SQL_ERROR;
}

SQLRETURN LogWideFailure(const char* in_function) noexcept
{
    Support::Impl::LogAndSwallowCurrentException(DriverLog(), "", ENTRY_CLASS, in_function, __FILE__, __LINE__);
    return SQL_ERROR;
}

/// The handle's diagnostics, or null after the "Invalid handle." line.
DiagManager* FindDiagnostics(SQLSMALLINT in_handleType, SQLHANDLE in_handle, const char* in_function)
{
    Driver* driver = Driver::GetExistingDriver();
    DiagManager* diagnostics =
        (nullptr == driver) ? nullptr : CInterfaceUtilities::GetDiagManager(*driver, in_handleType, in_handle);
    if (nullptr == diagnostics)
    {
        ILogger* log = DriverLog();
        if ((nullptr != log) && (log->GetLogLevel() >= Support::LOG_ERROR))
        {
            log->LogError("", ENTRY_CLASS, in_function, "Invalid handle.");
        }
    }
    return diagnostics;
}

/// A cut copy is logged, not posted, and turns SQL_SUCCESS into
/// SQL_SUCCESS_WITH_INFO.
SQLRETURN ReportCut(bool in_truncated, SQLRETURN in_result, const char* in_function)
{
    if (!in_truncated)
    {
        return in_result;
    }
    LogTruncation(in_function);
    return (SQL_SUCCESS == in_result) ? SQL_SUCCESS_WITH_INFO : in_result;
}

SQLRETURN GetDiagFieldAnsi(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber,
                           SQLSMALLINT in_identifier, SQLPOINTER out_info, SQLSMALLINT in_bufferLength,
                           SQLSMALLINT* out_length)
{
    if (!IsStringField(in_identifier))
    {
        return CInterfaceUtilities::DoGetDiagFieldW(in_handleType, in_handle, in_recNumber, in_identifier, out_info,
                                                    in_bufferLength, out_length);
    }
    if (in_bufferLength < 0)
    {
        return SQL_ERROR;
    }
    AnsiOutputText text(out_info, in_bufferLength, true);
    int16_t wideByteLength = -1;
    const SQLRETURN result = CInterfaceUtilities::DoGetDiagFieldW(in_handleType, in_handle, in_recNumber, in_identifier,
                                                                  text.Get(), text.GetSmallLength(), &wideByteLength);
    if (!SQL_SUCCEEDED(result) || (-1 == wideByteLength))
    {
        return result;
    }
    if (nullptr != out_length)
    {
        *out_length = static_cast<SQLSMALLINT>(wideByteLength / WideUnitBytes());
    }
    return ReportCut(text.CopyToApplication(out_length), result, "SQLGetDiagField");
}

/// The five characters of a wide SQLSTATE as five application bytes and a
/// terminator; false when they are not five characters.
bool CopySqlState(const void* in_wideState, SQLCHAR* out_state)
{
    const tavro_wstring state(static_cast<const unsigned char*>(in_wideState), 5 * WideUnitBytes(), WideEncoding());
    if (5 != state.GetLength())
    {
        return false;
    }
    const std::string ansi = state.GetAsPlatformString();
    std::memcpy(out_state, ansi.data(), std::min<size_t>(5, ansi.size()));
    out_state[5] = '\0';
    return true;
}

SQLRETURN GetDiagRecAnsi(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber, SQLCHAR* out_state,
                         SQLINTEGER* out_nativeError, SQLCHAR* out_message, SQLSMALLINT in_bufferLength,
                         SQLSMALLINT* out_length)
{
    if (in_bufferLength < 0)
    {
        return SQL_ERROR;
    }
    WideScratch state((nullptr == out_state) ? 0 : static_cast<size_t>(6 * WideUnitsPerCharacter() * WideUnitBytes()));
    AnsiOutputText message(out_message, in_bufferLength, false);
    const SQLRETURN result = CInterfaceUtilities::DoGetDiagRecW(
        in_handleType, in_handle, in_recNumber, (nullptr == out_state) ? nullptr : state.Get(), out_nativeError,
        message.Get(), message.GetSmallLength(), out_length);
    if (!SQL_SUCCEEDED(result))
    {
        return result;
    }
    if ((nullptr != out_state) && !CopySqlState(state.Get(), out_state))
    {
        return SQL_ERROR;
    }
    return ReportCut(message.CopyToApplication(out_length), result, "SQLGetDiagRec");
}

} // namespace

} // namespace ODBC
} // namespace Tavro

using Tavro::ODBC::LibraryState::GateKind;

SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber,
                                  SQLSMALLINT DiagIdentifier, SQLPOINTER DiagInfo, SQLSMALLINT BufferLength,
                                  SQLSMALLINT* StringLength)
{
    FERROW_LIBRARY_GATE(GateKind::ORDINARY, "SQLGetDiagField");
    FPExceptionDisabler floatingPointGuard;
    Tavro::ODBC::ProfileLogger profile("SQLGetDiagField");
    try
    {
        return Tavro::ODBC::GetDiagFieldAnsi(HandleType, Handle, RecNumber, DiagIdentifier, DiagInfo, BufferLength,
                                             StringLength);
    }
    catch (...)
    {
        return Tavro::ODBC::LogAnsiFailure("SQLGetDiagField");
    }
}

SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber,
                                   SQLSMALLINT DiagIdentifier, SQLPOINTER DiagInfo, SQLSMALLINT BufferLength,
                                   SQLSMALLINT* StringLength)
{
    FERROW_LIBRARY_GATE(GateKind::ORDINARY, "SQLGetDiagFieldW");
    FPExceptionDisabler floatingPointGuard;
    Tavro::ODBC::ProfileLogger profile("SQLGetDiagFieldW");
    try
    {
        if (nullptr == Tavro::ODBC::FindDiagnostics(HandleType, Handle, "SQLGetDiagFieldW"))
        {
            return SQL_INVALID_HANDLE;
        }
        return Tavro::ODBC::CInterfaceUtilities::DoGetDiagFieldW(HandleType, Handle, RecNumber, DiagIdentifier,
                                                                 DiagInfo, BufferLength, StringLength);
    }
    catch (...)
    {
        return Tavro::ODBC::LogWideFailure("SQLGetDiagFieldW");
    }
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber, SQLCHAR* Sqlstate,
                                SQLINTEGER* NativeError, SQLCHAR* MessageText, SQLSMALLINT BufferLength,
                                SQLSMALLINT* TextLength)
{
    FERROW_LIBRARY_GATE(GateKind::ORDINARY, "SQLGetDiagRec");
    FPExceptionDisabler floatingPointGuard;
    Tavro::ODBC::ProfileLogger profile("SQLGetDiagRec");
    try
    {
        return Tavro::ODBC::GetDiagRecAnsi(HandleType, Handle, RecNumber, Sqlstate, NativeError, MessageText,
                                           BufferLength, TextLength);
    }
    catch (...)
    {
        return Tavro::ODBC::LogAnsiFailure("SQLGetDiagRec");
    }
}

SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber, SQLWCHAR* Sqlstate,
                                 SQLINTEGER* NativeError, SQLWCHAR* MessageText, SQLSMALLINT BufferLength,
                                 SQLSMALLINT* TextLength)
{
    FERROW_LIBRARY_GATE(GateKind::ORDINARY, "SQLGetDiagRecW");
    FPExceptionDisabler floatingPointGuard;
    Tavro::ODBC::ProfileLogger profile("SQLGetDiagRecW");
    if (BufferLength < 0)
    {
        return SQL_ERROR;
    }
    try
    {
        if (nullptr == Tavro::ODBC::FindDiagnostics(HandleType, Handle, "SQLGetDiagRecW"))
        {
            return SQL_INVALID_HANDLE;
        }
        return Tavro::ODBC::CInterfaceUtilities::DoGetDiagRecW(HandleType, Handle, RecNumber, Sqlstate, NativeError,
                                                               MessageText, BufferLength, TextLength);
    }
    catch (...)
    {
        return Tavro::ODBC::LogWideFailure("SQLGetDiagRecW");
    }
}
