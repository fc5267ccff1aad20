// The driver-information exports: which functions the driver supports, what
// it says about itself and the data source, and an SQL text in the server's
// own form. All run on the calling thread against the connection. The wide
// forms pass everything through; the ANSI forms convert text values (for
// SQLGetInfo only the information types whose value is text, classified
// before the connection is asked) through scratch buffers.
#include "ODBC/AnsiCalls.h"
#include "ODBC/CInterfaceUtilities.h"
#include "ODBC/Connection.h"
#include "ODBC/DirectCall.h"
#include "ODBC/FPExceptionDisabler.h"
#include "ODBC/LibraryState.h"
#include "Support/AttributeData.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace Tavro {
namespace ODBC {

namespace {

using TaskReporting::OutOfMemoryReport;

SQLRETURN GetInfo(const char* in_name, SQLHDBC in_handle, SQLUSMALLINT in_infoType, SQLPOINTER out_value,
                  SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length, bool in_isAnsi)
{
    return DirectCall<Connection>(
        in_name, SQL_API_SQLGETINFO, in_handle,
        in_isAnsi ? OutOfMemoryReport::MEM_ALLOC_ERR : OutOfMemoryReport::GENERAL_ERROR,
        [&](Connection& io_connection) {
            const auto wide = [&](void* out_wideValue, int16_t in_wideLength, int16_t* out_wideLength) {
                return io_connection.SQLGetInfoW(in_infoType, out_wideValue, in_wideLength, out_wideLength);
            };
            // Only the ANSI form refuses a type it does not know before the
            // connection sees it: it must know whether the value is text.
            if (!in_isAnsi || (Support::ATTR_WSTRING != CInterfaceUtilities::GetInfoSqlType(in_infoType)))
            {
                return wide(out_value, in_bufferLength, out_length);
            }
            return AnsiCalls::GetTextValue<int16_t>(io_connection.GetDiagManager(), out_value, in_bufferLength,
                                                    out_length, wide);
        });
}

SQLRETURN NativeSql(const char* in_name, SQLHDBC in_handle, void* in_text, SQLINTEGER in_textLength, void* out_text,
                    SQLINTEGER in_bufferLength, SQLINTEGER* out_length, bool in_isAnsi)
{
    return DirectCall<Connection>(
        in_name, SQL_API_SQLNATIVESQL, in_handle,
        in_isAnsi ? OutOfMemoryReport::MEM_ALLOC_ERR : OutOfMemoryReport::GENERAL_ERROR,
        [&](Connection& io_connection) {
            if (!in_isAnsi)
            {
                return io_connection.SQLNativeSqlW(in_text, in_textLength, out_text, in_bufferLength, out_length);
            }
            if (in_bufferLength < 0)
            {
                return AnsiCalls::RefuseBufferLength(io_connection.GetDiagManager());
            }
            AnsiInputText text(in_text, in_textLength, false);
            AnsiOutputText native(out_text, in_bufferLength, false);
            const SQLRETURN result =
                io_connection.SQLNativeSqlW(text.Get(), text.GetLength(), native.Get(), native.GetLength(), out_length);
            return AnsiCalls::IsSuccess(result) ? native.ConvertBack(result, out_length, io_connection.GetDiagManager())
                                                : result;
        });
}

} // namespace

} // namespace ODBC
} // namespace Tavro

using Tavro::ODBC::Connection;
using Tavro::ODBC::DirectCall;
using Tavro::ODBC::TaskReporting::OutOfMemoryReport;

SQLRETURN SQL_API SQLGetFunctions(SQLHDBC ConnectionHandle, SQLUSMALLINT FunctionId, SQLUSMALLINT* Supported)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLGetFunctions");
    FPExceptionDisabler floatingPointGuard;
    const SQLRETURN result =
        DirectCall<Connection>("SQLGetFunctions", SQL_API_SQLGETFUNCTIONS, ConnectionHandle,
                               OutOfMemoryReport::GENERAL_ERROR, [&](Connection& io_connection) {
                                   // The connection writes its answer without looking: it is not
                                   // asked without somewhere to write it.
                                   if (nullptr == Supported)
                                   {
                                       TAVROTHROW(Tavro::Support::ErrorException(
                                           Tavro::Support::DIAG_INVALID_NULL_PTR, Tavro::Support::ODBC_ERROR,
                                           Tavro::Support::tavro_wstring(L"InvalidNullPtr")));
                                   }
                                   return io_connection.SQLGetFunctions(FunctionId, Supported);
                               });
    if (SQL_INVALID_HANDLE == result)
    {
        Tavro::ODBC::ClearOutputs(Supported);
    }
    return result;
}

SQLRETURN SQL_API SQLGetInfo(SQLHDBC ConnectionHandle, SQLUSMALLINT InfoType, SQLPOINTER InfoValuePtr,
                             SQLSMALLINT BufferLength, SQLSMALLINT* StringLengthPtr)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLGetInfo");
    FPExceptionDisabler floatingPointGuard;
    return Tavro::ODBC::GetInfo("SQLGetInfo", ConnectionHandle, InfoType, InfoValuePtr, BufferLength, StringLengthPtr,
                                true);
}

SQLRETURN SQL_API SQLGetInfoW(SQLHDBC ConnectionHandle, SQLUSMALLINT InfoType, SQLPOINTER InfoValuePtr,
                              SQLSMALLINT BufferLength, SQLSMALLINT* StringLengthPtr)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLGetInfoW");
    FPExceptionDisabler floatingPointGuard;
    const SQLRETURN result = Tavro::ODBC::GetInfo("SQLGetInfoW", ConnectionHandle, InfoType, InfoValuePtr, BufferLength,
                                                  StringLengthPtr, false);
    if (SQL_INVALID_HANDLE == result)
    {
        Tavro::ODBC::ClearOutputs(StringLengthPtr);
    }
    return result;
}

SQLRETURN SQL_API SQLNativeSql(SQLHDBC ConnectionHandle, SQLCHAR* InStatementText, SQLINTEGER TextLength1,
                               SQLCHAR* OutStatementText, SQLINTEGER BufferLength, SQLINTEGER* TextLength2Ptr)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLNativeSql");
    FPExceptionDisabler floatingPointGuard;
    return Tavro::ODBC::NativeSql("SQLNativeSql", ConnectionHandle, InStatementText, TextLength1, OutStatementText,
                                  BufferLength, TextLength2Ptr, true);
}

SQLRETURN SQL_API SQLNativeSqlW(SQLHDBC ConnectionHandle, SQLWCHAR* InStatementText, SQLINTEGER TextLength1,
                                SQLWCHAR* OutStatementText, SQLINTEGER BufferLength, SQLINTEGER* TextLength2Ptr)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLNativeSqlW");
    FPExceptionDisabler floatingPointGuard;
    return Tavro::ODBC::NativeSql("SQLNativeSqlW", ConnectionHandle, InStatementText, TextLength1, OutStatementText,
                                  BufferLength, TextLength2Ptr, false);
}
