// The connection functions of the task route: connecting in its three forms,
// disconnecting, ending a transaction and setting a connection attribute,
// each under its own name. Ending the transactions of a whole environment
// calls the environment directly.
#include "ODBC/Connection.h"
#include "ODBC/ConnectionTasks.h"
#include "ODBC/ConnectionTextTasks.h"
#include "ODBC/DirectCall.h"
#include "ODBC/Environment.h"
#include "ODBC/TaskRoute.h"

#include <sql.h>
#include <sqlext.h>

namespace Tavro {
namespace ODBC {

namespace {

// Shared by the three ways an SQLEndTran call can go, so that profiling and log entries carry the
// same name whichever handle type was passed.
const char* const END_TRAN_NAME = "SQLEndTran";

/// Every transaction of the environment's connections, on the calling
/// thread.
SQLRETURN EndEnvironmentTransactions(SQLHENV in_handle, SQLSMALLINT in_completionType)
{
    // The lambda captures by reference, which works because the call is finished before this
    // function returns. There is no text to convert, hence one form only and the general
    // out-of-memory report.
    return DirectCall<Environment>(END_TRAN_NAME, SQL_API_SQLENDTRAN, in_handle,
                                   TaskReporting::OutOfMemoryReport::GENERAL_ERROR,
                                   [&](Environment& io_environment) {
                                       return io_environment.SQLEndTran(in_completionType);
                                   });
}

/// A handle type that has no transactions to end.
SQLRETURN RefuseHandleType() noexcept
{
    // This path looks up no object and so does not go through DirectCall; it sets up its own
    // profiling and takes the logger from there.
    ProfileLogger profile(END_TRAN_NAME);
    Support::ILogger* log = profile.GetLog();
    try
    {
        // The logger may be null, so that is tested before its level is read.
        if ((nullptr != log) && (log->GetLogLevel() >= Support::LOG_ERROR))
        {
            log->LogError("", EntryReporting::ENTRY_CLASS, END_TRAN_NAME, "%s", "Invalid handle.");
        }
    }
    // Closes the try block above. A failure while logging is dropped, so the caller still gets
    // SQL_INVALID_HANDLE and nothing escapes from a noexcept function.
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(log, "", EntryReporting::ENTRY_CLASS, END_TRAN_NAME)
    return SQL_INVALID_HANDLE;
}

} // namespace

} // namespace ODBC
} // namespace Tavro

using namespace Tavro::ODBC;

// Packs the arguments for the task without reading or converting them; the ANSI text is converted
// later, inside the task. The values in braces fill the task's parameters by position, so their
// order has to match the declaration there.
SQLRETURN SQL_API SQLConnect(SQLHDBC ConnectionHandle, SQLCHAR* ServerName, SQLSMALLINT NameLength1,
                             SQLCHAR* UserName, SQLSMALLINT NameLength2, SQLCHAR* Authentication,
                             SQLSMALLINT NameLength3)
{
    return TaskRoute<SQLConnectTask<false>>("SQLConnect", ConnectionHandle,
                                            {ServerName, NameLength1, UserName, NameLength2, Authentication,
                                             NameLength3});
}

// Differs from the ANSI form in the template argument and the reported name. The name has to
// follow the export, or the log would show the wrong entry point.
SQLRETURN SQL_API SQLConnectW(SQLHDBC ConnectionHandle, SQLWCHAR* ServerName, SQLSMALLINT NameLength1,
                              SQLWCHAR* UserName, SQLSMALLINT NameLength2, SQLWCHAR* Authentication,
                              SQLSMALLINT NameLength3)
{
    return TaskRoute<SQLConnectTask<true>>("SQLConnectW", ConnectionHandle,
                                           {ServerName, NameLength1, UserName, NameLength2, Authentication,
                                            NameLength3});
}

// The output buffer and the length pointer travel to the task as plain pointers, and the task
// writes through them. They must therefore stay valid until the task has run.
SQLRETURN SQL_API SQLDriverConnect(SQLHDBC ConnectionHandle, SQLHWND WindowHandle, SQLCHAR* InConnectionString,
                                   SQLSMALLINT StringLength1, SQLCHAR* OutConnectionString,
                                   SQLSMALLINT BufferLength, SQLSMALLINT* StringLength2Ptr,
                                   SQLUSMALLINT DriverCompletion)
{
    return TaskRoute<SQLDriverConnectTask<false>>("SQLDriverConnect", ConnectionHandle,
                                                  {WindowHandle, InConnectionString, StringLength1,
                                                   OutConnectionString, BufferLength, StringLength2Ptr,
                                                   DriverCompletion});
}

SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC ConnectionHandle, SQLHWND WindowHandle, SQLWCHAR* InConnectionString,
                                    SQLSMALLINT StringLength1, SQLWCHAR* OutConnectionString,
                                    SQLSMALLINT BufferLength, SQLSMALLINT* StringLength2Ptr,
                                    SQLUSMALLINT DriverCompletion)
{
    return TaskRoute<SQLDriverConnectTask<true>>("SQLDriverConnectW", ConnectionHandle,
                                                 {WindowHandle, InConnectionString, StringLength1,
                                                  OutConnectionString, BufferLength, StringLength2Ptr,
                                                  DriverCompletion});
}

// Takes the same text parameters as SQLDriverConnect but neither a window handle nor a completion
// mode, so the list in braces is shorter at both ends.
SQLRETURN SQL_API SQLBrowseConnect(SQLHDBC ConnectionHandle, SQLCHAR* InConnectionString, SQLSMALLINT StringLength1,
                                   SQLCHAR* OutConnectionString, SQLSMALLINT BufferLength,
                                   SQLSMALLINT* StringLength2Ptr)
{
    return TaskRoute<SQLBrowseConnectTask<false>>(
        "SQLBrowseConnect", ConnectionHandle,
        {InConnectionString, StringLength1, OutConnectionString, BufferLength, StringLength2Ptr});
}

SQLRETURN SQL_API SQLBrowseConnectW(SQLHDBC ConnectionHandle, SQLWCHAR* InConnectionString,
                                    SQLSMALLINT StringLength1, SQLWCHAR* OutConnectionString,
                                    SQLSMALLINT BufferLength, SQLSMALLINT* StringLength2Ptr)
{
    return TaskRoute<SQLBrowseConnectTask<true>>(
        "SQLBrowseConnectW", ConnectionHandle,
        {InConnectionString, StringLength1, OutConnectionString, BufferLength, StringLength2Ptr});
}

// The handle is all this call needs, so the parameter list is empty.
SQLRETURN SQL_API SQLDisconnect(SQLHDBC ConnectionHandle)
{
    // A releasing call: silent success while the process unloads, when the
    // driver-wide setting asks for it.
    return TaskRoute<SQLDisconnectTask>("SQLDisconnect", ConnectionHandle, {}, LibraryState::GateKind::CLEANUP);
}

// Depending on the attribute, ValuePtr holds either an address or an integer stored in the pointer
// itself. It is passed on untouched here, because only the task finds out which it is.
SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC ConnectionHandle, SQLINTEGER Attribute, SQLPOINTER ValuePtr,
                                    SQLINTEGER StringLength)
{
    return TaskRoute<SQLSetConnectAttrTask<false>>("SQLSetConnectAttr", ConnectionHandle,
                                                   {Attribute, ValuePtr, StringLength});
}

SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC ConnectionHandle, SQLINTEGER Attribute, SQLPOINTER ValuePtr,
                                     SQLINTEGER StringLength)
{
    return TaskRoute<SQLSetConnectAttrTask<true>>("SQLSetConnectAttrW", ConnectionHandle,
                                                  {Attribute, ValuePtr, StringLength});
}

// Sorts the call by handle type: a connection goes through the task route, an environment is
// called directly, and another type, such as SQL_HANDLE_STMT, is refused with SQL_INVALID_HANDLE.
SQLRETURN SQL_API SQLEndTran(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT CompletionType)
{
    // Tested ahead of the gate because TaskRoute takes a gate kind of its own, as SQLDisconnect
    // shows; the gate below serves the two paths that bypass the route.
    if (SQL_HANDLE_DBC == HandleType)
    {
        return TaskRoute<SQLEndTranTask>(END_TRAN_NAME, Handle, {CompletionType});
    }
    FERROW_LIBRARY_GATE(LibraryState::GateKind::ORDINARY, END_TRAN_NAME);
    // Lives until the function returns, so it covers the environment call as well as the refusal.
    FPExceptionDisabler floatingPointGuard;
    if (SQL_HANDLE_ENV == HandleType)
    {
        return EndEnvironmentTransactions(Handle, CompletionType);
    }
    return RefuseHandleType();
}
