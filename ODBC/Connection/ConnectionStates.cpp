// The leaf connection states C2 to C6: their refusals and attribute rules.
// Connecting, browsing and disconnecting are in ConnectionStatesConnect.cpp.
#include "ODBC/ConnectionState.h"

#include "ODBC/Connection.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/Statement.h"
#include "Support/AttributeData.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/VoidPtrConverter.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

using Support::ErrorException;
using Support::tavro_wstring;

namespace {

/// A statement execution before a connection: the handle is not valid for
/// it, and nothing is posted.
constexpr int16_t INVALID_HANDLE = SQL_INVALID_HANDLE;

} // namespace

// C2

int16_t ConnectionState2::SQLExecute(Connection&, Statement&)
{
    return INVALID_HANDLE;
}

int16_t ConnectionState2::SQLExecDirectW(Connection&, Statement&, void*, int32_t)
{
    return INVALID_HANDLE;
}

// Shared by the SQLFreeHandle of C2, C3 and C4, where only a descriptor can be freed. Any other
// handle type is an internal error and not a diagnostic for the application, as the call should
// not have come this far.
void ConnectionState::FreeHandleWithoutStatements(Connection& in_connection, int16_t in_handleType, void* in_handle)
{
    if (SQL_HANDLE_DESC == in_handleType)
    {
        // The qualified name picks the base implementation directly. Dispatched by state, the call
        // would land in the SQLFreeHandle override that led here and recurse without end.
        ConnectionState::SQLFreeHandle(in_connection, in_handleType, in_handle);
        return;
    }
    // Only the message key depends on the type: SQL_HANDLE_STMT gives FreeStmtWithoutAllocStmt,
    // everything else that is not a descriptor gives FreeNonStmtDescInConn.
    TAVROTHROW(ODBCInternalException(
        tavro_wstring((SQL_HANDLE_STMT == in_handleType) ? L"FreeStmtWithoutAllocStmt" : L"FreeNonStmtDescInConn")));
}

void ConnectionState2::SQLFreeHandle(Connection& in_connection, int16_t in_handleType, void* in_handle)
{
    FreeHandleWithoutStatements(in_connection, in_handleType, in_handle);
}

int16_t ConnectionState2::SQLGetFunctions(Connection&, uint16_t, uint16_t*)
{
    // Refuse leaves by an exception. No return statement follows it, here or in the other refusing
    // functions with a result, so it must not be changed to return normally.
    Refuse(Support::DIAG_FUNC_SQNCE_ERR, L"FuncSeqErr");
}

void ConnectionState2::SQLNativeSqlW(Connection&, void*, int32_t, void*, int32_t, int32_t*)
{
    Refuse(Support::DIAG_CONN_NOT_OPEN, L"NoEstConn");
}

// Asks the base class first and translates only its "no data" outcome, so an attribute that has a
// value can be read before connecting. With no value, SQL_ATTR_LOGIN_TIMEOUT still ends as no
// data, while an attribute outside the list, such as SQL_ATTR_CURRENT_CATALOG, is refused with
// DIAG_CONN_NOT_OPEN.
void ConnectionState2::SQLGetConnectAttr(Connection& in_connection, int32_t in_attribute, void* out_value,
                                         int32_t in_bufferLength, int32_t* out_length)
{
    try
    {
        ConnectionState::SQLGetConnectAttr(in_connection, in_attribute, out_value, in_bufferLength, out_length);
    }
    catch (NoDataException&)
    {
        switch (in_attribute)
        {
        case SQL_ATTR_ACCESS_MODE:
        case SQL_ATTR_AUTOCOMMIT:
        case SQL_ATTR_LOGIN_TIMEOUT:
        case SQL_ATTR_TRACE:
        case SQL_ATTR_TRACEFILE:
        case SQL_ATTR_ODBC_CURSORS:
            // These attributes have a meaning without a connection, so the original
            // NoDataException goes on to the caller unchanged.
            throw;
        default:
            Refuse(Support::DIAG_CONN_NOT_OPEN, L"NoEstConn");
        }
    }
}

void ConnectionState2::SQLSetConnectAttr(Connection& in_connection, int32_t in_attribute, void* in_value,
                                         int32_t in_length)
{
    // Translation belongs to an open connection, so both attributes are turned away before the
    // base class can store them. The others are left to the base class, which applies its own
    // rules.
    if ((SQL_ATTR_TRANSLATE_LIB == in_attribute) || (SQL_ATTR_TRANSLATE_OPTION == in_attribute))
    {
        Refuse(Support::DIAG_CONN_NOT_OPEN, L"NoEstConn");
    }
    ConnectionState::SQLSetConnectAttr(in_connection, in_attribute, in_value, in_length);
}

// C3

int16_t ConnectionState3::SQLAllocHandle(Connection& in_connection, int16_t in_handleType, void*, void**)
{
    LogEntry(in_connection, "ConnectionState3", "SQLAllocHandle");
    // Statements and descriptors both need an open connection, and in C3 browsing has not
    // finished. These two types are the application's sequence error; any other type is an
    // internal one.
    if ((SQL_HANDLE_STMT == in_handleType) || (SQL_HANDLE_DESC == in_handleType))
    {
        Refuse(Support::DIAG_CONN_NOT_OPEN, L"NoEstConn");
    }
    TAVROTHROW(ODBCInternalException(tavro_wstring(L"AllocNonStmtDescInConn")));
}

int16_t ConnectionState3::SQLExecute(Connection&, Statement&)
{
    return INVALID_HANDLE;
}

int16_t ConnectionState3::SQLExecDirectW(Connection&, Statement&, void*, int32_t)
{
    return INVALID_HANDLE;
}

void ConnectionState3::SQLFreeHandle(Connection& in_connection, int16_t in_handleType, void* in_handle)
{
    FreeHandleWithoutStatements(in_connection, in_handleType, in_handle);
}

int16_t ConnectionState3::SQLGetFunctions(Connection&, uint16_t, uint16_t*)
{
    Refuse(Support::DIAG_FUNC_SQNCE_ERR, L"FuncSeqErr");
}

void ConnectionState3::SQLNativeSqlW(Connection&, void*, int32_t, void*, int32_t, int32_t*)
{
    Refuse(Support::DIAG_CONN_NOT_OPEN, L"NoEstConn");
}

void ConnectionState3::SQLGetConnectAttr(Connection&, int32_t, void*, int32_t, int32_t*)
{
    // Unlike C2, no attribute can be read here, not even one that has a value: the browse has to
    // be finished or abandoned first.
    Refuse(Support::DIAG_FUNC_SQNCE_ERR, L"FuncSeqErr");
}

void ConnectionState3::SQLSetConnectAttr(Connection&, int32_t, void*, int32_t)
{
    Refuse(Support::DIAG_FUNC_SQNCE_ERR, L"FuncSeqErr");
}

// C4

int16_t ConnectionState4::SQLBrowseConnectW(Connection&, void*, int16_t, void*, int16_t, int16_t*)
{
    Refuse(Support::DIAG_CONN_NAME_IN_USE, L"ConnAlreadyEst");
}

int16_t ConnectionState4::SQLExecute(Connection&, Statement&)
{
    return INVALID_HANDLE;
}

int16_t ConnectionState4::SQLExecDirectW(Connection&, Statement&, void*, int32_t)
{
    return INVALID_HANDLE;
}

void ConnectionState4::SQLFreeHandle(Connection& in_connection, int16_t in_handleType, void* in_handle)
{
    FreeHandleWithoutStatements(in_connection, in_handleType, in_handle);
}

void ConnectionState4::SQLSetConnectAttr(Connection& in_connection, int32_t in_attribute, void* in_value,
                                         int32_t in_length)
{
    // The packet size is settled when the connection is made, so a later change is refused. C5 and
    // C6 repeat this check, and C6 adds the isolation level.
    if (SQL_ATTR_PACKET_SIZE == in_attribute)
    {
        Refuse(Support::DIAG_ATTR_CANT_BE_SET_NOW, L"AttrCantBeSetNow");
    }
    ConnectionState::SQLSetConnectAttr(in_connection, in_attribute, in_value, in_length);
}

// C5

int16_t ConnectionState5::SQLEndTran(Connection& in_connection, int16_t, int16_t in_completionType)
{
    // The handle type is ignored because no transaction is to be reopened here, unlike in C6. A
    // failure has to arrive as an exception, as the return value is fixed.
    EndAllTransactions(in_connection, in_completionType);
    return SQL_SUCCESS;
}

int16_t ConnectionState5::SQLExecute(Connection& in_connection, Statement& in_statement)
{
    LogEntry(in_connection, "ConnectionState5", "SQLExecute");
    // Both ways of executing meet in ExecuteInTransaction. The false flag with a null text and
    // length 0 means the statement's prepared query; SQLExecDirectW passes true and the text
    // itself.
    return ExecuteInTransaction(in_connection, in_statement, false, nullptr, 0);
}

int16_t ConnectionState5::SQLExecDirectW(Connection& in_connection, Statement& in_statement, void* in_text,
                                         int32_t in_length)
{
    LogEntry(in_connection, "ConnectionState5", "SQLExecDirectW");
    return ExecuteInTransaction(in_connection, in_statement, true, in_text, in_length);
}

void ConnectionState5::SQLSetConnectAttr(Connection& in_connection, int32_t in_attribute, void* in_value,
                                         int32_t in_length)
{
    if (SQL_ATTR_PACKET_SIZE == in_attribute)
    {
        Refuse(Support::DIAG_ATTR_CANT_BE_SET_NOW, L"AttrCantBeSetNow");
    }
    ConnectionState::SQLSetConnectAttr(in_connection, in_attribute, in_value, in_length);
}

int16_t ConnectionState5::ExecuteCatalogFunction(Connection& in_connection, Statement& in_statement,
                                                 CatalogFunctionId in_function,
                                                 const std::vector<Support::Variant>& in_arguments)
{
    LogEntry(in_connection, "ConnectionState5", "ExecuteCatalogFunction");
    // Names ConnectionStateStatement explicitly to reach the shared implementation; this override
    // adds only the log entry under its own state's name.
    return ConnectionStateStatement::ExecuteCatalogFunction(in_connection, in_statement, in_function, in_arguments);
}

// C6

int16_t ConnectionState6::SQLDisconnect(Connection&)
{
    // An open transaction blocks the disconnect. The application has to commit or roll back first,
    // which takes the connection out of C6.
    Refuse(Support::DIAG_INVALID_TRANSACTION_STATE, L"InvalidTransState");
}

int16_t ConnectionState6::SQLEndTran(Connection& in_connection, int16_t in_originHandleType, int16_t in_completionType)
{
    LogEntry(in_connection, "ConnectionState6", "SQLEndTran");
    // Checked before anything is ended, so a wrong origin leaves the open transaction untouched.
    if ((SQL_HANDLE_ENV != in_originHandleType) && (SQL_HANDLE_DBC != in_originHandleType))
    {
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidTransType")));
    }
    EndAllTransactions(in_connection, in_completionType);
    // A call on the connection itself stops here; only a call on the environment may go on to open
    // a new transaction.
    if (SQL_HANDLE_DBC == in_originHandleType)
    {
        return SQL_SUCCESS;
    }
    // The environment ends the transactions of all its connections: where
    // cursors survive the end, the statements go on in a new transaction.
    const uint16_t behaviourType =
        (SQL_COMMIT == in_completionType) ? SQL_CURSOR_COMMIT_BEHAVIOR : SQL_CURSOR_ROLLBACK_BEHAVIOR;
    // The lookup follows the completion type: SQL_COMMIT reads SQL_CURSOR_COMMIT_BEHAVIOR, any
    // other value the rollback counterpart. A null result counts as cursors not being preserved,
    // so nothing is reopened.
    const Support::AttributeData* behaviour = in_connection.GetInfo(behaviourType);
    if (in_connection.HasStatements() && (nullptr != behaviour) && (SQL_CB_PRESERVE == behaviour->GetUInt16Value()))
    {
        // No statement asked for this transaction, hence the null argument. SQL_ERROR from here
        // means that the new transaction did not start; the old one has already ended by then.
        return in_connection.BeginTransaction(nullptr) ? SQL_SUCCESS : SQL_ERROR;
    }
    return SQL_SUCCESS;
}

int16_t ConnectionState6::SQLExecute(Connection& in_connection, Statement& in_statement)
{
    LogEntry(in_connection, "ConnectionState6", "SQLExecute");
    return ExecuteInTransaction(in_connection, in_statement, false, nullptr, 0);
}

int16_t ConnectionState6::SQLExecDirectW(Connection& in_connection, Statement& in_statement, void* in_text,
                                         int32_t in_length)
{
    LogEntry(in_connection, "ConnectionState6", "SQLExecDirectW");
    return ExecuteInTransaction(in_connection, in_statement, true, in_text, in_length);
}

void ConnectionState6::SQLSetConnectAttr(Connection& in_connection, int32_t in_attribute, void* in_value,
                                         int32_t in_length)
{
    // The isolation level of a running transaction cannot change, so it joins the packet size
    // here. In C5 the same attribute passes on to the base class.
    if ((SQL_ATTR_TXN_ISOLATION == in_attribute) || (SQL_ATTR_PACKET_SIZE == in_attribute))
    {
        Refuse(Support::DIAG_ATTR_CANT_BE_SET_NOW, L"AttrCantBeSetNow");
    }
    // Switching auto-commit on during a transaction commits the open work first. The value travels
    // in the pointer itself and is not an address to read from. SQL_AUTOCOMMIT_OFF skips this
    // block and goes straight to the base class.
    if ((SQL_ATTR_AUTOCOMMIT == in_attribute) &&
        (SQL_AUTOCOMMIT_ON == Support::VoidPtrConverter::GetUInt32FromVoidPtr(in_value)))
    {
        LogEntry(in_connection, "ConnectionState6", "SQLSetConnectAttr");
        // Must come before the base class call: if the commit throws, the attribute keeps its old
        // value and the connection stays in manual commit with its transaction.
        in_connection.CommitAllTransactions(false);
    }
    ConnectionState::SQLSetConnectAttr(in_connection, in_attribute, in_value, in_length);
}

} // namespace ODBC
} // namespace Tavro
