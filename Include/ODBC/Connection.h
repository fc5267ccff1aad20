// The object behind an ODBC connection handle. It owns the data-store
// connection and what the ODBC layer keeps per connection: diagnostics, the
// attribute store, the transaction and state managers, the statements and
// explicit application descriptors allocated on it, and the few information
// values the data store does not supply. The connection's current state
// (derived on every call by the state manager) answers the ODBC functions.
#pragma once

#include "ODBC/CatalogFunctionId.h"
#include "ODBC/ConnectionStateManager.h"
#include "ODBC/ConnectionTransactionManager.h"
#include "ODBC/DiagManager.h"
#include "ODBC/ODBCTaskContainer.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/IMessageSource.h"
#include "Support/SharedObject.h"
#include "Support/Variant.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Tavro {
namespace Support {
class ErrorException;
class ICredentials;
class ILogger;
} // namespace Support

namespace DSI {
class IConnection;
} // namespace DSI

namespace ODBC {

class AppDescriptor;
class CallCount;
class ClosedCalls;
class ConnectionAttributes;
struct ConnectionEntry;
class ConnectionSettings;
class ConnectionState;
class Environment;
class Statement;

class Connection : public ODBCTaskContainer
{
public:
    /// Takes the data-store connection and the credentials (which may be
    /// none). The environment is borrowed and outlives the connection.
    Connection(Environment* in_environment, DSI::IConnection* in_dsiConnection,
               Support::AutoPtr<Support::ICredentials> in_credentials);

    /// Deletes the statements and descriptors first (they point into the
    /// attribute store and the data-store connection), disconnects the data
    /// store when connected, then the rest. Releases the handle it was
    /// registered under.
    ~Connection() override;

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// The handle the driver's connection map holds it under, once
    /// registered; the destructor releases it.
    void SetHandle(void* in_handle) { m_handle = in_handle; }
    void* GetHandle() const { return m_handle; }

    // Entry methods: every ODBC function on the connection handle, and the
    // connection's side of executions and catalog functions. Each serialises
    // the call on the connection, clears the diagnostics, runs the current
    // state's operation and turns every failure into a record and a return
    // code (SQL_SUCCESS_WITH_INFO when a warning was posted). Only a failure
    // to take the locks or to clear a pending cancel escapes, and, from
    // SQLGetInfoW, what is not an ErrorException.
    int16_t SQLAllocHandle(int16_t in_handleType, void* in_inputHandle, void** out_handle);
    int16_t SQLBrowseConnectW(void* in_connectionString, int16_t in_length, void* out_connectionString,
                              int16_t in_bufferLength, int16_t* out_length);
    int16_t SQLConnectW(void* in_serverName, int16_t in_serverNameLength, void* in_userName,
                        int16_t in_userNameLength, void* in_authentication, int16_t in_authenticationLength);
    /// Refused (HY010) while a statement holds a task, whose run would
    /// outlive the statement; refused (25000) with a manual-commit
    /// transaction open unless it is suspended. Waits for calls other
    /// threads are making on the statements (and their descriptors), which
    /// it then frees; HY010 when new calls keep coming.
    int16_t SQLDisconnect();
    int16_t SQLDriverConnectW(void* in_windowHandle, void* in_connectionString, int16_t in_length,
                              void* out_connectionString, int16_t in_bufferLength, int16_t* out_length,
                              uint16_t in_driverCompletion);
    /// Ends the connection's transaction (SQL_COMMIT or SQL_ROLLBACK); from
    /// the application (SQL_HANDLE_DBC) or from the environment ending those
    /// of all its connections (SQL_HANDLE_ENV). Nothing to end: SQL_SUCCESS.
    /// Failures are posted to the connection's diagnostics; a failed end
    /// leaves the transaction suspended.
    int16_t SQLEndTran(int16_t in_handleType, int16_t in_completionType);
    int16_t SQLExecute(Statement* in_statement);
    int16_t SQLExecDirectW(Statement* in_statement, void* in_text, int32_t in_length);
    /// SQL_SUCCESS whatever was posted.
    int16_t SQLFreeHandle(int16_t in_handleType, void* in_handle);
    /// An attribute without a value: SQL_NO_DATA and no record.
    int16_t SQLGetConnectAttr(int32_t in_attribute, void* out_value, int32_t in_bufferLength, int32_t* out_length);
    int16_t SQLGetInfoW(uint16_t in_infoType, void* out_value, int16_t in_bufferLength, int16_t* out_length);
    int16_t SQLNativeSqlW(void* in_text, int32_t in_length, void* out_text, int32_t in_bufferLength,
                          int32_t* out_length);
    /// Refused (HY010) while a statement holds a task or needs data.
    int16_t SQLSetConnectAttr(int32_t in_attribute, void* in_value, int32_t in_length);
    int16_t SQLGetFunctions(uint16_t in_functionId, uint16_t* out_supported);
    int16_t ExecuteCatalogFunction(Statement* in_statement, CatalogFunctionId in_function,
                                   const std::vector<Support::Variant>& in_arguments);

    /// Names of information types and connection attributes in log lines;
    /// "Unknown InfoType" and "Unknown Attribute" for numbers without one.
    static const char* GetInfoTypeName(uint16_t in_infoType);
    static const char* GetConnAttrName(int32_t in_attribute);

    /// The catalog function's arguments as log lines show them: NULL for a
    /// null string, texts quoted with NUL written as \0, numbers bare.
    static std::string GetParameterString(const std::vector<Support::Variant>& in_arguments);

    /// The state that answers the next call.
    ConnectionState* GetCurrentState();

    // Child objects. A deleted statement or descriptor gives its handle back
    // before it goes (its destructor does that, for every way of deleting).
    void AddStatement(Statement* in_statement);
    void DeleteStatement(Statement* in_statement);
    void DeleteAllStatements();
    bool HasStatements();
    void CloseOpenCursors();
    /// Tells every statement, in list order, how the transaction ended.
    void EndStatementTransactions(int16_t in_completionType, bool in_flag);
    /// Whether any statement holds a task (installed and not collected).
    bool HasStatementWithTask();
    /// Closes the handle records of every statement and its descriptors
    /// (and, with in_withDescriptors, of the explicit descriptors) for a
    /// release that destroys them; false when another thread's call is
    /// inside one (see ClosedCalls::GetBusy).
    bool TryCloseChildCalls(ClosedCalls& io_closed, bool in_withDescriptors);
    void AddExplicitAppDescriptor(AppDescriptor* in_descriptor);
    void DeleteExplicitAppDescriptor(AppDescriptor* in_descriptor);
    void NotifyCursorOpened();
    void NotifyCursorClosed();

    // Transactions, forwarded to the transaction manager.
    bool BeginTransaction(Statement* in_statement);
    void CommitAllTransactions(bool in_flag);
    void RollbackAllTransactions(bool in_flag);
    void CompleteStatementTransactions();
    void SetAutocommitEnabled(bool in_isEnabled);
    bool IsTransactionInProgress();
    ConnectionTransactionManager& GetTransactionManager() { return m_transactionManager; }
    ConnectionStateManager& GetStateManager() { return m_stateManager; }

    bool IsConnected();
    bool HasOpenCursors();
    Environment* GetParentEnvironment() const { return m_parentEnvironment; }
    ConnectionAttributes* GetAttributes() const { return m_attributes.Get(); }
    Support::CriticalSection& GetCriticalSection() { return m_connectionLock; }
    uint64_t GetDefaultQueryTimeout() const { return m_defaultQueryTimeout; }
    DSI::IConnection* GetDSIConnection() const { return m_dsiConnection.Get(); }
    DiagManager& GetDiagManager() { return m_diagManager; }
    Support::ILogger* GetLog() const { return m_log; }
    const std::string& GetLocale() const { return m_locale; }
    int32_t GetAppCharEncoding() const { return m_appCharEncoding; }
    void SetAppCharEncoding(int32_t in_encoding) { m_appCharEncoding = in_encoding; }

    /// The settings a browse connect keeps between its steps (none until one
    /// needs data); setting them deletes those held before.
    ConnectionSettings* GetSettings() const { return m_connSettings.Get(); }
    void SetSettings(Support::AutoPtr<ConnectionSettings> in_settings);

    /// Connects the data store with the complete settings, then takes over
    /// its locale and the default query time-out the settings give. A failed
    /// connect leaves no connection string on the data store.
    void CompleteConnection(ConnectionSettings& in_settings);

    /// A driver property read as UInt32; 0 when the driver has none.
    uint32_t GetDriverPropertyAsUInt32(int32_t in_key);
    /// A driver property read as Int32; 0 when the driver has none.
    int32_t GetDriverPropertyAsInt32(int32_t in_key);

    /// The value of an SQLGetInfo type, or null; not owned by the caller.
    const Support::AttributeData* GetInfo(uint16_t in_infoType);

    /// SQL_TXN_CAPABLE is not SQL_TC_NONE.
    bool IsTransactionsSupported();

    /// Records the data source name of the connect that just succeeded; a
    /// reconnect elsewhere on the same handle records the new name.
    void SetDataSourceName();
    void SetConnectionLocale();

    /// Remembers that the application asked for manual commit before the
    /// connection was made (or forgets it).
    void SetDelayedAutocommitOff(bool in_autocommitSetting);
    bool IsDelayedAutocommitOff() const { return m_delayedAutocommitOff; }

    /// Applies a remembered manual-commit request after a connect, when the
    /// data source supports transactions.
    void ApplyDelayedAutocommitSetting();

    /// The task container's switch for the connection's own functions
    /// (SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE), set under the object lock.
    void SetAsyncExecution(bool in_isEnabled);

    /// The asynchronous mode given to the statements, now and later.
    void SetStatementExecutionMode(bool in_isAsync);
    bool GetStatementExecutionMode() const { return m_statementAsyncMode; }

    /// Checks the name against the maximum length and the names the other
    /// statements were given, then gives it to the statement. Takes no lock
    /// of the statement list, so it may run under the statement's own lock.
    void SetCursorNameForStatement(const Support::tavro_wstring& in_name, Statement* in_statement);

    // Counters of child statements with a task installed and in a need-data
    // state; the connection's attributes cannot be set while either is not 0.
    void OnChildStatementStartAsync();
    void OnChildStatementFinishAsync();
    void OnChildStatementEnteringNeedData();
    void OnChildStatementExitingNeedData();
    /// Both counters, read together.
    void GetChildStatementCounts(uint32_t& out_inAsync, uint32_t& out_inNeedData);

    // Cancel sections of the entry methods.
    bool IsInCancelableFunction();
    void EnterCancelableFunction(bool in_clearPendingCancel);
    void LeaveCancelableFunction();

private:
    friend class NonCancelableConnectionSection;

    void InsertInfoValues();

    /// Runs the work (which returns the state's code) in the entry frame the
    /// description gives: locks, section, step messages, entry record,
    /// diagnostics, handlers and result form.
    template <class Work>
    int16_t RunEntry(const ConnectionEntry& in_entry, Work in_work);
    /// The same for a call made on a statement or descriptor handle and run
    /// through the connection: the diagnostics it clears, posts and chooses
    /// its code by are that handle's, never the connection's, whose records
    /// belong to the application's last call on the connection.
    template <class Work>
    int16_t RunEntryFor(DiagManager& io_diagnostics, const ConnectionEntry& in_entry, Work in_work);
    template <class Work>
    int16_t RunHandled(DiagManager& io_diagnostics, const ConnectionEntry& in_entry, Work& in_work,
                       bool& out_isNormalPath);
    /// Posts, traces and logs the error; a failure in doing so is dropped.
    void ReportError(DiagManager& io_diagnostics, Support::ErrorException& in_error, const char* in_function) noexcept;
    /// Inside a catch block: the failure in flight reported; SQL_ERROR.
    int16_t ReportCurrentException(const char* in_function) noexcept;
    int16_t ReportCurrentException(DiagManager& io_diagnostics, const char* in_function) noexcept;
    /// The diagnostics of the statement or descriptor a release names, else
    /// the connection's.
    DiagManager& DiagnosticsOfReleased(int16_t in_handleType, void* in_handle);
    /// What every connect call does once its state operation returned.
    void FinishConnectCall(int16_t in_result, bool in_isBrowse, bool in_setsLocale);
    /// One try of SQLDisconnect. When another thread's call on a statement
    /// keeps it from freeing them, the try does nothing and gives that
    /// call's record in out_busy, to be waited for; the last try answers
    /// HY010 instead. Only the first try clears the connection's records.
    int16_t DisconnectOnce(bool in_isFirstAttempt, bool in_isLastAttempt, CallCount*& out_busy);
    void DeleteStatementObject(Statement* in_statement);
    void ForgetCursorName(const Statement* in_statement);
    void DeleteChildrenForDestruction();
    void ClearPendingCancel();

    ConnectionTransactionManager m_transactionManager;
    ConnectionStateManager m_stateManager;
    Support::AutoPtr<DSI::IConnection> m_dsiConnection;
    // Kept for the diagnostics, which borrow it.
    Support::SharedPtr<Support::IMessageSource> m_messageSource;
    DiagManager m_diagManager;
    Support::AutoPtr<ConnectionAttributes> m_attributes;
    Support::AutoPtr<ConnectionSettings> m_connSettings;
    Environment* m_parentEnvironment;
    Support::ILogger* m_log;
    std::vector<AppDescriptor*> m_explicitAppDescriptors;
    Support::CriticalSection m_connectionLock;
    Support::CriticalSection m_descriptorsLock;
    Support::CriticalSection m_cancelLock;
    Support::CriticalSection m_infoLock;
    Support::CriticalSection m_statementsLock;
    std::vector<Statement*> m_statements;
    // Held while statements or explicit descriptors are destroyed: freeing a
    // descriptor tells the statements that use it, and a statement being
    // destroyed lets go of the descriptors it uses; the two never interleave.
    Support::CriticalSection m_teardownLock;
    // The names applications gave their statements' cursors, kept apart from
    // the statement list: a name is set while its statement's lock is held,
    // and the list's lock is taken before statement locks elsewhere (ending
    // transactions, closing cursors). Default names are not listed: their
    // reserved prefix is refused for application names.
    Support::CriticalSection m_cursorNamesLock;
    std::vector<std::pair<const Statement*, Support::tavro_wstring>> m_cursorNames;
    Support::AutoValueMap<uint16_t, Support::AttributeData> m_infoValues;
    std::string m_locale;
    uint64_t m_defaultQueryTimeout;
    bool m_isInCancelableFunction;
    Support::AutoPtr<Support::ICredentials> m_credentials;
    int32_t m_appCharEncoding;
    bool m_delayedAutocommitOff;
    Support::CriticalSection m_countersLock;
    uint32_t m_numChildStatementsInAsync;
    uint32_t m_numChildStatementsInNeedData;
    bool m_statementAsyncMode;
    bool m_isCancelPending;
    void* m_handle;
};

/// The section of an entry method that cannot be canceled: the cancel lock
/// is held from construction to destruction, and a cancel delivered before
/// it is cleared first.
class NonCancelableConnectionSection
{
public:
    explicit NonCancelableConnectionSection(Connection& in_connection);
    ~NonCancelableConnectionSection();

    NonCancelableConnectionSection(const NonCancelableConnectionSection&) = delete;
    NonCancelableConnectionSection& operator=(const NonCancelableConnectionSection&) = delete;

private:
    Connection& m_connection;
};

} // namespace ODBC
} // namespace Tavro
