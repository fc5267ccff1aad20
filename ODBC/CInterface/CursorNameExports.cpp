// The cursor-name exports: a statement's cursor name read and set on the
// calling thread. The wide forms hand everything to the statement; the ANSI
// forms convert the name, counted in characters, through a scratch buffer.
#include "ODBC/AnsiCalls.h"
#include "ODBC/DirectCall.h"
#include "ODBC/FPExceptionDisabler.h"
#include "ODBC/LibraryState.h"
#include "ODBC/Statement.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

using Tavro::ODBC::DirectCall;
using Tavro::ODBC::Statement;
using Tavro::ODBC::TaskReporting::OutOfMemoryReport;

SQLRETURN SQL_API SQLGetCursorName(SQLHSTMT StatementHandle, SQLCHAR* CursorName, SQLSMALLINT BufferLength,
                                   SQLSMALLINT* NameLengthPtr)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLGetCursorName");
    FPExceptionDisabler floatingPointGuard;
    const SQLRETURN result =
        DirectCall<Statement>("SQLGetCursorName", SQL_API_SQLGETCURSORNAME, StatementHandle,
                              OutOfMemoryReport::MEM_ALLOC_ERR, [&](Statement& io_statement) {
                                  // Read back as a column's name is: characters, a negative length
                                  // refused only with a buffer.
                                  return Tavro::ODBC::AnsiCalls::DescribeCol(
                                      io_statement.GetDiagManager(), CursorName, BufferLength, NameLengthPtr,
                                      [&](void* out_name, int16_t in_length, int16_t* out_length) {
                                          return io_statement.SQLGetCursorNameW(out_name, in_length, out_length);
                                      });
                              });
    if (SQL_INVALID_HANDLE == result)
    {
        Tavro::ODBC::ClearOutputs(NameLengthPtr);
    }
    return result;
}

SQLRETURN SQL_API SQLGetCursorNameW(SQLHSTMT StatementHandle, SQLWCHAR* CursorName, SQLSMALLINT BufferLength,
                                    SQLSMALLINT* NameLengthPtr)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLGetCursorNameW");
    FPExceptionDisabler floatingPointGuard;
    const SQLRETURN result =
        DirectCall<Statement>("SQLGetCursorNameW", SQL_API_SQLGETCURSORNAME, StatementHandle,
                              OutOfMemoryReport::GENERAL_ERROR, [&](Statement& io_statement) {
                                  return io_statement.SQLGetCursorNameW(CursorName, BufferLength, NameLengthPtr);
                              });
    if (SQL_INVALID_HANDLE == result)
    {
        Tavro::ODBC::ClearOutputs(NameLengthPtr);
    }
    return result;
}

SQLRETURN SQL_API SQLSetCursorName(SQLHSTMT StatementHandle, SQLCHAR* CursorName, SQLSMALLINT NameLength)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLSetCursorName");
    FPExceptionDisabler floatingPointGuard;
    return DirectCall<Statement>("SQLSetCursorName", SQL_API_SQLSETCURSORNAME, StatementHandle,
                                 OutOfMemoryReport::MEM_ALLOC_ERR, [&](Statement& io_statement) {
                                     // A negative length other than SQL_NTS is refused (HY090) before
                                     // the name is read; a null name reaches the statement as it is.
                                     Tavro::ODBC::AnsiInputText name(CursorName, NameLength, false);
                                     return io_statement.SQLSetCursorNameW(name.Get(), name.GetSmallLength());
                                 });
}

SQLRETURN SQL_API SQLSetCursorNameW(SQLHSTMT StatementHandle, SQLWCHAR* CursorName, SQLSMALLINT NameLength)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLSetCursorNameW");
    FPExceptionDisabler floatingPointGuard;
    return DirectCall<Statement>(
        "SQLSetCursorNameW", SQL_API_SQLSETCURSORNAME, StatementHandle, OutOfMemoryReport::GENERAL_ERROR,
        [&](Statement& io_statement) { return io_statement.SQLSetCursorNameW(CursorName, NameLength); });
}
