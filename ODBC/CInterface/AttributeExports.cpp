// The attribute exports: environment, connection and statement attributes
// read and set on the calling thread (setting a connection attribute takes
// the task route instead). The objects take string values only as wide text
// counted in bytes: the wide exports pass everything through, the ANSI ones
// look up the attribute's kind on every call and convert text values.
#include "ODBC/AnsiCalls.h"
#include "ODBC/Connection.h"
#include "ODBC/DirectCall.h"
#include "ODBC/Environment.h"
#include "ODBC/FPExceptionDisabler.h"
#include "ODBC/LibraryState.h"
#include "ODBC/Statement.h"
#include "Support/ConditionVariable.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <sql.h>
#include <sqlext.h>

namespace Tavro {
namespace ODBC {

namespace {

using TaskReporting::OutOfMemoryReport;

/// Refuses to change an attribute under an asynchronous call the
/// application has not collected yet: the run reads the attributes.
void CheckNoPendingTask(Statement& in_statement, int32_t in_attribute)
{
    Support::CriticalSectionLock lock(in_statement.GetConditionVariable());
    if (!in_statement.IsAsyncEnabled() || (nullptr == in_statement.GetTask()))
    {
        return;
    }
    if (Statement::IsSpecialAttrToSetOnStmt(in_attribute) && in_statement.GetPreparedBySQLPrepare())
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_ATTR_CANT_BE_SET_NOW, Support::ODBC_ERROR,
                                           Support::tavro_wstring(L"AttrCantBeSetNow")));
    }
    TAVROTHROW(Support::ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR,
                                       Support::tavro_wstring(L"FuncSeqErr")));
}

SQLRETURN GetStmtAttr(const char* in_name, SQLHSTMT in_handle, SQLINTEGER in_attribute, SQLPOINTER out_value,
                      SQLINTEGER in_bufferLength, SQLINTEGER* out_length, bool in_isAnsi)
{
    return DirectCall<Statement>(
        in_name, SQL_API_SQLGETSTMTATTR, in_handle,
        in_isAnsi ? OutOfMemoryReport::MEM_ALLOC_ERR : OutOfMemoryReport::GENERAL_ERROR, [&](Statement& io_statement) {
            const auto wide = [&](void* out_wideValue, int32_t in_wideLength, int32_t* out_wideLength) {
                return io_statement.SQLGetStmtAttrW(in_attribute, out_wideValue, in_wideLength, out_wideLength);
            };
            if (!in_isAnsi)
            {
                return wide(out_value, in_bufferLength, out_length);
            }
            return AnsiCalls::GetAttribute(io_statement.GetDiagManager(),
                                           AnsiCalls::GetStatementAttributeType(io_statement, in_attribute), out_value,
                                           in_bufferLength, out_length, wide);
        });
}

SQLRETURN GetConnectAttr(const char* in_name, SQLHDBC in_handle, SQLINTEGER in_attribute, SQLPOINTER out_value,
                         SQLINTEGER in_bufferLength, SQLINTEGER* out_length, bool in_isAnsi)
{
    return DirectCall<Connection>(
        in_name, SQL_API_SQLGETCONNECTATTR, in_handle,
        in_isAnsi ? OutOfMemoryReport::MEM_ALLOC_ERR : OutOfMemoryReport::GENERAL_ERROR,
        [&](Connection& io_connection) {
            const auto wide = [&](void* out_wideValue, int32_t in_wideLength, int32_t* out_wideLength) {
                return io_connection.SQLGetConnectAttr(in_attribute, out_wideValue, in_wideLength, out_wideLength);
            };
            if (!in_isAnsi)
            {
                return wide(out_value, in_bufferLength, out_length);
            }
            return AnsiCalls::GetAttribute(io_connection.GetDiagManager(),
                                           AnsiCalls::GetConnectionAttributeType(io_connection, in_attribute),
                                           out_value, in_bufferLength, out_length, wide);
        });
}

} // namespace

} // namespace ODBC
} // namespace Tavro

using Tavro::ODBC::Connection;
using Tavro::ODBC::DirectCall;
using Tavro::ODBC::Environment;
using Tavro::ODBC::Statement;
using Tavro::ODBC::TaskReporting::OutOfMemoryReport;

SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV EnvironmentHandle, SQLINTEGER Attribute, SQLPOINTER ValuePtr,
                                SQLINTEGER BufferLength, SQLINTEGER* StringLengthPtr)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLGetEnvAttr");
    FPExceptionDisabler floatingPointGuard;
    return DirectCall<Environment>("SQLGetEnvAttr", SQL_API_SQLGETENVATTR, EnvironmentHandle,
                                   OutOfMemoryReport::GENERAL_ERROR, [&](Environment& io_environment) {
                                       return io_environment.SQLGetEnvAttr(Attribute, ValuePtr, BufferLength,
                                                                           StringLengthPtr);
                                   });
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV EnvironmentHandle, SQLINTEGER Attribute, SQLPOINTER ValuePtr,
                                SQLINTEGER StringLength)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLSetEnvAttr");
    FPExceptionDisabler floatingPointGuard;
    return DirectCall<Environment>(
        "SQLSetEnvAttr", SQL_API_SQLSETENVATTR, EnvironmentHandle, OutOfMemoryReport::GENERAL_ERROR,
        [&](Environment& io_environment) { return io_environment.SQLSetEnvAttr(Attribute, ValuePtr, StringLength); });
}

SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC ConnectionHandle, SQLINTEGER Attribute, SQLPOINTER ValuePtr,
                                    SQLINTEGER BufferLength, SQLINTEGER* StringLengthPtr)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLGetConnectAttr");
    FPExceptionDisabler floatingPointGuard;
    return Tavro::ODBC::GetConnectAttr("SQLGetConnectAttr", ConnectionHandle, Attribute, ValuePtr, BufferLength,
                                       StringLengthPtr, true);
}

SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC ConnectionHandle, SQLINTEGER Attribute, SQLPOINTER ValuePtr,
                                     SQLINTEGER BufferLength, SQLINTEGER* StringLengthPtr)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLGetConnectAttrW");
    FPExceptionDisabler floatingPointGuard;
    return Tavro::ODBC::GetConnectAttr("SQLGetConnectAttrW", ConnectionHandle, Attribute, ValuePtr, BufferLength,
                                       StringLengthPtr, false);
}

SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT StatementHandle, SQLINTEGER Attribute, SQLPOINTER ValuePtr,
                                 SQLINTEGER BufferLength, SQLINTEGER* StringLengthPtr)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLGetStmtAttr");
    FPExceptionDisabler floatingPointGuard;
    return Tavro::ODBC::GetStmtAttr("SQLGetStmtAttr", StatementHandle, Attribute, ValuePtr, BufferLength,
                                    StringLengthPtr, true);
}

SQLRETURN SQL_API SQLGetStmtAttrW(SQLHSTMT StatementHandle, SQLINTEGER Attribute, SQLPOINTER ValuePtr,
                                  SQLINTEGER BufferLength, SQLINTEGER* StringLengthPtr)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLGetStmtAttrW");
    FPExceptionDisabler floatingPointGuard;
    return Tavro::ODBC::GetStmtAttr("SQLGetStmtAttrW", StatementHandle, Attribute, ValuePtr, BufferLength,
                                    StringLengthPtr, false);
}

SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT StatementHandle, SQLINTEGER Attribute, SQLPOINTER ValuePtr,
                                 SQLINTEGER StringLength)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLSetStmtAttr");
    FPExceptionDisabler floatingPointGuard;
    // The ANSI form refuses like the wide one: an uncollected asynchronous
    // run reads the attributes.
    return DirectCall<Statement>(
        "SQLSetStmtAttr", SQL_API_SQLSETSTMTATTR, StatementHandle, OutOfMemoryReport::MEM_ALLOC_ERR,
        [&](Statement& io_statement) { Tavro::ODBC::CheckNoPendingTask(io_statement, Attribute); },
        [&](Statement& io_statement) {
            return Tavro::ODBC::AnsiCalls::SetAttribute(
                Tavro::ODBC::AnsiCalls::GetStatementAttributeType(io_statement, Attribute), ValuePtr, StringLength,
                [&](void* in_value, int32_t in_length) {
                    return io_statement.SQLSetStmtAttrW(Attribute, in_value, in_length);
                });
        });
}

SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT StatementHandle, SQLINTEGER Attribute, SQLPOINTER ValuePtr,
                                  SQLINTEGER StringLength)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLSetStmtAttrW");
    FPExceptionDisabler floatingPointGuard;
    return DirectCall<Statement>(
        "SQLSetStmtAttrW", SQL_API_SQLSETSTMTATTR, StatementHandle, OutOfMemoryReport::GENERAL_ERROR,
        [&](Statement& io_statement) { Tavro::ODBC::CheckNoPendingTask(io_statement, Attribute); },
        [&](Statement& io_statement) { return io_statement.SQLSetStmtAttrW(Attribute, ValuePtr, StringLength); });
}
