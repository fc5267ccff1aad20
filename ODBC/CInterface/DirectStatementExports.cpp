// The statement functions without text that take the direct route: binding,
// cancelling, closing, the ODBC 2 block fetch, freeing and the row count. The
// statement's own method takes its locks and clears its diagnostics; none of
// these looks at the statement's asynchronous task, except SQLCancel, which
// marks a task that has not begun yet. SQLFreeStmt with SQL_DROP is a release
// of the handle exactly as SQLFreeHandle does it.
#include "ODBC/DirectCall.h"
#include "ODBC/FPExceptionDisabler.h"
#include "ODBC/HandleRelease.h"
#include "ODBC/IODBCTask.h"
#include "ODBC/LibraryState.h"
#include "ODBC/Statement.h"
#include "Support/CriticalSectionLock.h"

#include <sql.h>
#include <sqlext.h>

namespace Tavro {
namespace ODBC {

namespace {

using TaskReporting::OutOfMemoryReport;

/// A task accepted but still waiting for a pool thread would otherwise begin
/// after the cancel and withdraw it as it starts: the cancel would be lost.
void CancelTaskNotBegun(Statement& io_statement)
{
    Support::CriticalSectionLock lock(io_statement.GetConditionVariable());
    IODBCTask* task = io_statement.GetTask();
    if (nullptr != task)
    {
        task->CancelBeforeStart();
    }
}

/// The statement's method of the same name on the calling thread. Only a
/// handle of no statement gives SQL_INVALID_HANDLE: the methods never do.
template <class Call>
SQLRETURN CallStatement(const char* in_functionName, uint16_t in_functionId, SQLHSTMT in_handle, Call in_call)
{
    return DirectCall<Statement>(in_functionName, in_functionId, in_handle, OutOfMemoryReport::GENERAL_ERROR,
                                 in_call);
}

} // namespace

} // namespace ODBC
} // namespace Tavro

using namespace Tavro::ODBC;
using Tavro::ODBC::LibraryState::GateKind;

SQLRETURN SQL_API SQLBindCol(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLSMALLINT TargetType,
                             SQLPOINTER TargetValuePtr, SQLLEN BufferLength, SQLLEN* StrLen_or_IndPtr)
{
    FERROW_LIBRARY_GATE(GateKind::ORDINARY, "SQLBindCol");
    FPExceptionDisabler floatingPointGuard;
    return CallStatement("SQLBindCol", SQL_API_SQLBINDCOL, StatementHandle, [&](Statement& io_statement) {
        return io_statement.SQLBindCol(ColumnNumber, TargetType, TargetValuePtr, BufferLength, StrLen_or_IndPtr);
    });
}

SQLRETURN SQL_API SQLBindParameter(SQLHSTMT StatementHandle, SQLUSMALLINT ParameterNumber,
                                   SQLSMALLINT InputOutputType, SQLSMALLINT ValueType, SQLSMALLINT ParameterType,
                                   SQLULEN ColumnSize, SQLSMALLINT DecimalDigits, SQLPOINTER ParameterValuePtr,
                                   SQLLEN BufferLength, SQLLEN* StrLen_or_IndPtr)
{
    FERROW_LIBRARY_GATE(GateKind::ORDINARY, "SQLBindParameter");
    FPExceptionDisabler floatingPointGuard;
    return CallStatement("SQLBindParameter", SQL_API_SQLBINDPARAMETER, StatementHandle, [&](Statement& io_statement) {
        return io_statement.SQLBindParameter(ParameterNumber, InputOutputType, ValueType, ParameterType, ColumnSize,
                                             DecimalDigits, ParameterValuePtr, BufferLength, StrLen_or_IndPtr);
    });
}

SQLRETURN SQL_API SQLCancel(SQLHSTMT StatementHandle)
{
    FERROW_LIBRARY_GATE(GateKind::ORDINARY, "SQLCancel");
    FPExceptionDisabler floatingPointGuard;
    return CallStatement("SQLCancel", SQL_API_SQLCANCEL, StatementHandle, [](Statement& io_statement) {
        CancelTaskNotBegun(io_statement);
        return io_statement.SQLCancel();
    });
}

SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT StatementHandle)
{
    FERROW_LIBRARY_GATE(GateKind::ORDINARY, "SQLCloseCursor");
    FPExceptionDisabler floatingPointGuard;
    return CallStatement("SQLCloseCursor", SQL_API_SQLCLOSECURSOR, StatementHandle,
                         [](Statement& io_statement) { return io_statement.SQLCloseCursor(); });
}

SQLRETURN SQL_API SQLExtendedFetch(SQLHSTMT StatementHandle, SQLUSMALLINT FetchOrientation, SQLLEN FetchOffset,
                                   SQLULEN* RowCountPtr, SQLUSMALLINT* RowStatusArray)
{
    FERROW_LIBRARY_GATE(GateKind::ORDINARY, "SQLExtendedFetch");
    FPExceptionDisabler floatingPointGuard;
    const SQLRETURN result =
        CallStatement("SQLExtendedFetch", SQL_API_SQLEXTENDEDFETCH, StatementHandle, [&](Statement& io_statement) {
            return io_statement.SQLExtendedFetch(FetchOrientation, FetchOffset, RowCountPtr, RowStatusArray);
        });
    if (SQL_INVALID_HANDLE == result)
    {
        // An application reading its outputs after any call finds no rows.
        if (nullptr != RowCountPtr)
        {
            *RowCountPtr = 0;
        }
        if (nullptr != RowStatusArray)
        {
            RowStatusArray[0] = 0;
        }
    }
    return result;
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT StatementHandle, SQLUSMALLINT Option)
{
    if (SQL_DROP == Option)
    {
        return SQLFreeHandle_IMPL(SQL_HANDLE_STMT, StatementHandle);
    }
    FERROW_LIBRARY_GATE(GateKind::ORDINARY, "SQLFreeStmt");
    FPExceptionDisabler floatingPointGuard;
    return CallStatement("SQLFreeStmt", SQL_API_SQLFREESTMT, StatementHandle,
                         [&](Statement& io_statement) { return io_statement.SQLFreeStmt(Option); });
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT StatementHandle, SQLLEN* RowCountPtr)
{
    FERROW_LIBRARY_GATE(GateKind::ORDINARY, "SQLRowCount");
    FPExceptionDisabler floatingPointGuard;
    const SQLRETURN result = CallStatement("SQLRowCount", SQL_API_SQLROWCOUNT, StatementHandle,
                                           [&](Statement& io_statement) { return io_statement.SQLRowCount(RowCountPtr); });
    if ((SQL_INVALID_HANDLE == result) && (nullptr != RowCountPtr))
    {
        *RowCountPtr = -1;
    }
    return result;
}
