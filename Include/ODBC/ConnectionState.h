// The connection states C2 to C6 of ODBC: every connection-level function is
// answered by the state its connection is in now. The states carry no data;
// one object of each leaf class serves every connection (installed by the
// driver at start-up). The base gives the default behaviour of every
// operation; the intermediate classes what the not-connected, connected and
// with-statements states share; the leaves their own refusals and rules.
#pragma once

#include "ODBC/CatalogFunctionId.h"
#include "Support/DiagState.h"
#include "Support/Variant.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace ODBC {

// Forward declarations are enough because the operations take both types by reference only. A
// source file that calls into either object has to include its full header itself.
class Connection;
class Statement;

// Each operation receives the connection as an argument because one state object answers for many
// connections. A data member added here or in a leaf would be shared by all of them, so anything
// that belongs to one connection must stay in the Connection. The five pure operations are those
// without a sensible default: a leaf that neither defines nor inherits one of them cannot be
// instantiated.
class ConnectionState
{
public:
    // Has to be spelled out: declaring the copy constructor below, even as deleted, suppresses the
    // implicit default constructor that the derived classes need.
    ConnectionState() = default;
    ConnectionState(const ConnectionState&) = delete;
    ConnectionState& operator=(const ConnectionState&) = delete;

    /// A statement or an explicit application descriptor.
    virtual int16_t SQLAllocHandle(Connection& in_connection, int16_t in_handleType, void* in_inputHandle,
                                   void** out_handle);

    // Pure because the answer depends on how far connecting has come: C2, C3 and C4 each define
    // it, while C5 and C6 share one definition in ConnectionStateStatement.
    virtual int16_t SQLBrowseConnectW(Connection& in_connection, void* in_connectionString, int16_t in_length,
                                      void* out_connectionString, int16_t in_bufferLength, int16_t* out_length) = 0;

    // No class below overrides this, so a change to the base body takes effect in all five states
    // at once.
    virtual int16_t SQLCancelHandle(Connection& in_connection);

    // C2 has its own definition; C3 and C4 share the one in ConnectionStateConnected, C5 and C6
    // the one in ConnectionStateStatement. SQLDriverConnectW is divided the same way.
    virtual int16_t SQLConnectW(Connection& in_connection, void* in_serverName, int16_t in_serverNameLength,
                                void* in_userName, int16_t in_userNameLength, void* in_authentication,
                                int16_t in_authenticationLength) = 0;

    virtual int16_t SQLDisconnect(Connection& in_connection) = 0;

    virtual int16_t SQLDriverConnectW(Connection& in_connection, void* in_windowHandle, void* in_connectionString,
                                      int16_t in_length, void* out_connectionString, int16_t in_bufferLength,
                                      int16_t* out_length, uint16_t in_driverCompletion) = 0;

    // C5 and C6 replace this; C2, C3 and C4 run the base version. SQLEndTranTask arrives with
    // SQL_HANDLE_DBC as the origin handle type.
    virtual int16_t SQLEndTran(Connection& in_connection, int16_t in_originHandleType, int16_t in_completionType);

    // All five leaves override this and SQLExecDirectW, so dispatch on a leaf object does not
    // reach the base body unless an override calls it by name.
    virtual int16_t SQLExecute(Connection& in_connection, Statement& in_statement);

    virtual int16_t SQLExecDirectW(Connection& in_connection, Statement& in_statement, void* in_text,
                                   int32_t in_length);

    // Returns nothing, so a caller cannot learn of a failure from a return code. C2, C3 and C4
    // override it; C5 and C6, where statements can exist, use this base version.
    virtual void SQLFreeHandle(Connection& in_connection, int16_t in_handleType, void* in_handle);

    // C2 and C3 override this, as they do SQLNativeSqlW and SQLGetConnectAttr; from C4 on, where a
    // connection is established, the base version of all three applies.
    virtual int16_t SQLGetFunctions(Connection& in_connection, uint16_t in_functionId, uint16_t* out_supported);

    // Not overridden below: a rule that should hold in one state alone needs a new override in
    // that leaf, not a change here.
    virtual void SQLGetInfoW(Connection& in_connection, uint16_t in_infoType, void* out_value, int16_t in_bufferLength,
                             int16_t* out_length);

    virtual void SQLNativeSqlW(Connection& in_connection, void* in_text, int32_t in_length, void* out_text,
                               int32_t in_bufferLength, int32_t* out_length);

    virtual void SQLGetConnectAttr(Connection& in_connection, int32_t in_attribute, void* out_value,
                                   int32_t in_bufferLength, int32_t* out_length);

    // Every leaf has its own version, because which attributes may be set depends on the state. A
    // rule meant for all states must therefore reach each of the five overrides.
    virtual void SQLSetConnectAttr(Connection& in_connection, int32_t in_attribute, void* in_value, int32_t in_length);

    // One entry point serves the whole family of catalog functions: the id selects the function
    // and the vector carries its arguments, so a new catalog function needs no new virtual method
    // in the states.
    virtual int16_t ExecuteCatalogFunction(Connection& in_connection, Statement& in_statement,
                                           CatalogFunctionId in_function,
                                           const std::vector<Support::Variant>& in_arguments) = 0;

    virtual ~ConnectionState();

protected:
    /// Begins a transaction when needed, runs the statement's execution, and
    /// under auto-commit passes a finished commit or rollback on.
    int16_t ExecuteInTransaction(Connection& in_connection, Statement& in_statement, bool in_isDirect, void* in_text,
                                 int32_t in_length);

    /// SQL_COMMIT or SQL_ROLLBACK of everything on the connection; HY012 for
    /// any other completion type.
    static void EndAllTransactions(Connection& in_connection, int16_t in_completionType);

    /// SQLFreeHandle before any statement can exist (C2 to C4): explicit
    /// descriptors are freed, a statement handle is an internal error.
    void FreeHandleWithoutStatements(Connection& in_connection, int16_t in_handleType, void* in_handle);

    /// An ODBC-layer error of the state and key, raised.
    [[noreturn]] static void Refuse(Support::DiagState in_state, const wchar_t* in_key);

    /// The function-entry record under the implementing class's name.
    static void LogEntry(Connection& in_connection, const char* in_class, const char* in_function);
};

/// Not connected (C2).
class ConnectionStateAllocated : public ConnectionState
{
public:
    // Replaces the base version, which would allocate a statement or descriptor. C2 is the state
    // before any connection exists.
    int16_t SQLAllocHandle(Connection& in_connection, int16_t in_handleType, void* in_inputHandle,
                           void** out_handle) override;
    int16_t SQLDisconnect(Connection& in_connection) override;
    int16_t ExecuteCatalogFunction(Connection& in_connection, Statement& in_statement, CatalogFunctionId in_function,
                                   const std::vector<Support::Variant>& in_arguments) override;
};

/// Connected or connecting, without statements (C3, C4).
class ConnectionStateConnected : public ConnectionState
{
public:
    // Neither C3 nor C4 overrides this or SQLDriverConnectW, so both states give the same answer.
    // SQLBrowseConnectW is left to the leaves instead, because in C3 it continues a browse already
    // begun, while in C4 the connection is complete.
    int16_t SQLConnectW(Connection& in_connection, void* in_serverName, int16_t in_serverNameLength, void* in_userName,
                        int16_t in_userNameLength, void* in_authentication, int16_t in_authenticationLength) override;
    int16_t SQLDriverConnectW(Connection& in_connection, void* in_windowHandle, void* in_connectionString,
                              int16_t in_length, void* out_connectionString, int16_t in_bufferLength,
                              int16_t* out_length, uint16_t in_driverCompletion) override;
    // The call brings a Statement, yet C3 and C4 are by definition states without one. SQLExecute
    // and SQLExecDirectW in those leaves face the same contradiction.
    int16_t ExecuteCatalogFunction(Connection& in_connection, Statement& in_statement, CatalogFunctionId in_function,
                                   const std::vector<Support::Variant>& in_arguments) override;
};

/// Connected with statements (C5, C6).
class ConnectionStateStatement : public ConnectionState
{
public:
    // All three connect forms are answered in this class for C5 and C6 alike, since a connection
    // that has statements is already connected.
    int16_t SQLBrowseConnectW(Connection& in_connection, void* in_connectionString, int16_t in_length,
                              void* out_connectionString, int16_t in_bufferLength, int16_t* out_length) override;
    int16_t SQLConnectW(Connection& in_connection, void* in_serverName, int16_t in_serverNameLength, void* in_userName,
                        int16_t in_userNameLength, void* in_authentication, int16_t in_authenticationLength) override;
    int16_t SQLDriverConnectW(Connection& in_connection, void* in_windowHandle, void* in_connectionString,
                              int16_t in_length, void* out_connectionString, int16_t in_bufferLength,
                              int16_t* out_length, uint16_t in_driverCompletion) override;
    // C6 uses this version as it stands, while C5 replaces it with its own, so a change here does
    // not affect C5.
    int16_t ExecuteCatalogFunction(Connection& in_connection, Statement& in_statement, CatalogFunctionId in_function,
                                   const std::vector<Support::Variant>& in_arguments) override;
};

/// C2: allocated, not connected.
class ConnectionState2 : public ConnectionStateAllocated
{
public:
    // The connect forms do not switch state objects. The state follows from what is reported to
    // ConnectionStateManager: after NotifyNeedData the next lookup can give C3, after
    // NotifyConnected C4.
    int16_t SQLBrowseConnectW(Connection& in_connection, void* in_connectionString, int16_t in_length,
                              void* out_connectionString, int16_t in_bufferLength, int16_t* out_length) override;
    int16_t SQLConnectW(Connection& in_connection, void* in_serverName, int16_t in_serverNameLength, void* in_userName,
                        int16_t in_userNameLength, void* in_authentication, int16_t in_authenticationLength) override;
    int16_t SQLDriverConnectW(Connection& in_connection, void* in_windowHandle, void* in_connectionString,
                              int16_t in_length, void* out_connectionString, int16_t in_bufferLength,
                              int16_t* out_length, uint16_t in_driverCompletion) override;
    int16_t SQLExecute(Connection& in_connection, Statement& in_statement) override;
    int16_t SQLExecDirectW(Connection& in_connection, Statement& in_statement, void* in_text,
                           int32_t in_length) override;
    void SQLFreeHandle(Connection& in_connection, int16_t in_handleType, void* in_handle) override;
    int16_t SQLGetFunctions(Connection& in_connection, uint16_t in_functionId, uint16_t* out_supported) override;
    void SQLNativeSqlW(Connection& in_connection, void* in_text, int32_t in_length, void* out_text,
                       int32_t in_bufferLength, int32_t* out_length) override;
    void SQLGetConnectAttr(Connection& in_connection, int32_t in_attribute, void* out_value, int32_t in_bufferLength,
                           int32_t* out_length) override;
    void SQLSetConnectAttr(Connection& in_connection, int32_t in_attribute, void* in_value, int32_t in_length) override;
};

/// C3: a browse connect waits for more settings.
class ConnectionState3 : public ConnectionStateConnected
{
public:
    // C3 overrides this but C4 does not. In C4 the base version can allocate a statement, and once
    // that is reported to ConnectionStateManager the connection counts as C5.
    int16_t SQLAllocHandle(Connection& in_connection, int16_t in_handleType, void* in_inputHandle,
                           void** out_handle) override;
    // May be called several times in a row: the connection stays in C3 for as long as the browse
    // still waits for data.
    int16_t SQLBrowseConnectW(Connection& in_connection, void* in_connectionString, int16_t in_length,
                              void* out_connectionString, int16_t in_bufferLength, int16_t* out_length) override;
    int16_t SQLDisconnect(Connection& in_connection) override;
    int16_t SQLExecute(Connection& in_connection, Statement& in_statement) override;
    int16_t SQLExecDirectW(Connection& in_connection, Statement& in_statement, void* in_text,
                           int32_t in_length) override;
    void SQLFreeHandle(Connection& in_connection, int16_t in_handleType, void* in_handle) override;
    int16_t SQLGetFunctions(Connection& in_connection, uint16_t in_functionId, uint16_t* out_supported) override;
    void SQLNativeSqlW(Connection& in_connection, void* in_text, int32_t in_length, void* out_text,
                       int32_t in_bufferLength, int32_t* out_length) override;
    void SQLGetConnectAttr(Connection& in_connection, int32_t in_attribute, void* out_value, int32_t in_bufferLength,
                           int32_t* out_length) override;
    void SQLSetConnectAttr(Connection& in_connection, int32_t in_attribute, void* in_value, int32_t in_length) override;
};

/// C4: connected, no statements.
class ConnectionState4 : public ConnectionStateConnected
{
public:
    int16_t SQLBrowseConnectW(Connection& in_connection, void* in_connectionString, int16_t in_length,
                              void* out_connectionString, int16_t in_bufferLength, int16_t* out_length) override;
    // Unlike C5 and C6, this state has no statements to consider when the connection goes.
    int16_t SQLDisconnect(Connection& in_connection) override;
    int16_t SQLExecute(Connection& in_connection, Statement& in_statement) override;
    int16_t SQLExecDirectW(Connection& in_connection, Statement& in_statement, void* in_text,
                           int32_t in_length) override;
    void SQLFreeHandle(Connection& in_connection, int16_t in_handleType, void* in_handle) override;
    void SQLSetConnectAttr(Connection& in_connection, int32_t in_attribute, void* in_value, int32_t in_length) override;
};

/// C5: connected with statements, no transaction.
class ConnectionState5 : public ConnectionStateStatement
{
public:
    int16_t SQLDisconnect(Connection& in_connection) override;
    int16_t SQLEndTran(Connection& in_connection, int16_t in_originHandleType, int16_t in_completionType) override;
    // Under manual commit an execution may have to begin a transaction first, which
    // ExecuteInTransaction does. With the transaction in progress, the next call on the connection
    // is answered by C6 instead of C5.
    int16_t SQLExecute(Connection& in_connection, Statement& in_statement) override;
    int16_t SQLExecDirectW(Connection& in_connection, Statement& in_statement, void* in_text,
                           int32_t in_length) override;
    void SQLSetConnectAttr(Connection& in_connection, int32_t in_attribute, void* in_value, int32_t in_length) override;
    int16_t ExecuteCatalogFunction(Connection& in_connection, Statement& in_statement, CatalogFunctionId in_function,
                                   const std::vector<Support::Variant>& in_arguments) override;
};

/// C6: a transaction in progress (or, under auto-commit, a cursor open).
class ConnectionState6 : public ConnectionStateStatement
{
public:
    // Differs from C5 because work may still be uncommitted. ConnectionTransactionManager's
    // suspended state, a transaction in progress whose last SQLEndTran failed, is the case in
    // which a disconnect is allowed despite the transaction.
    int16_t SQLDisconnect(Connection& in_connection) override;
    // Being in C6 does not prove that a transaction exists: with auto-commit on, one open cursor
    // is enough. When the last such cursor closes and its statement remains, the state falls back
    // to C5.
    int16_t SQLEndTran(Connection& in_connection, int16_t in_originHandleType, int16_t in_completionType) override;
    int16_t SQLExecute(Connection& in_connection, Statement& in_statement) override;
    int16_t SQLExecDirectW(Connection& in_connection, Statement& in_statement, void* in_text,
                           int32_t in_length) override;
    void SQLSetConnectAttr(Connection& in_connection, int32_t in_attribute, void* in_value, int32_t in_length) override;
};

} // namespace ODBC
} // namespace Tavro
