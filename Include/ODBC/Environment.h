// The object behind an ODBC environment handle: it wraps one DSI
// environment and owns its attribute store and diagnostics. Its five
// functions (connection allocation and release, ending the transactions of
// its connections, getting and setting its attributes) run through one entry
// frame around the operation of its current state: E1 without connections,
// E2 with at least one.
#pragma once

#include "ODBC/DiagManager.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/IMessageSource.h"
#include "Support/SharedObject.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {
class IEnvironment;
} // namespace DSI

namespace Support {
class ILogger;
} // namespace Support

namespace ODBC {

class Connection;
class EnvironmentAttributes;
class EnvironmentState;

class Environment
{
public:
    /// Takes the DSI environment.
    explicit Environment(DSI::IEnvironment* in_dsiEnvironment);

    /// Deletes the connections still allocated (each gives its handle back
    /// as it goes), then the state, the attributes and the DSI environment.
    ~Environment();

    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    /// Every failure becomes HY000 "GenErr1" carrying the failure's own
    /// diagnostic, and SQL_ERROR.
    int16_t SQLAllocHandle(int16_t in_handleType, void* in_inputHandle, void** out_outputHandle);

    /// SQL_SUCCESS whenever the release does not fail, also after a warning.
    int16_t SQLFreeHandle(int16_t in_handleType, void* in_handle);

    int16_t SQLEndTran(int16_t in_completionType);

    /// SQL_NO_DATA, without a record, for an attribute without a value.
    int16_t SQLGetEnvAttr(int32_t in_attribute, void* out_value, int32_t in_bufferLength, int32_t* out_stringLength);

    int16_t SQLSetEnvAttr(int32_t in_attribute, void* in_value, int32_t in_length);

    EnvironmentAttributes* GetAttributes() { return m_attributes.Get(); }
    DiagManager& GetDiagManager() { return m_diagManager; }
    DSI::IEnvironment& GetDSIEnvironment() { return *m_dsiEnvironment; }
    Support::ILogger* GetLog() const { return m_log; }

    // The connections allocated on the environment, in allocation order; the
    // environment owns them.
    size_t NumAssociatedConnections();
    void AddConnection(Connection* in_connection);
    /// Removes the connection from the list and deletes it; one not in the
    /// list is left alone.
    void DeleteConnection(Connection* in_connection);

    /// A new connection of this environment (with the driver's local
    /// credentials when it uses them), registered with the driver; in
    /// out_handle its handle. Not yet in the list.
    Connection* CreateConnection(void** out_handle);

    /// Ends the transaction of every connection that has one, in allocation
    /// order, each whatever the others answered: SQL_ERROR when any failed,
    /// else SQL_SUCCESS_WITH_INFO when any warned.
    int16_t CommitAllTransactions();
    int16_t RollbackAllTransactions();

    /// Counts a connection's transaction; refuses a second one at once unless
    /// the data source allows several ("MultipleTransNotSupported"), and one
    /// on a connection without transactions (HYC00).
    void BeginTransaction(Connection* in_connection);
    /// A counted transaction ended.
    void FinishTransaction();

    /// The name of an environment attribute in log lines; "Unknown Attribute"
    /// for an id without one.
    static const char* GetAttributeName(int32_t in_attribute);

private:
    /// Steps 1 to 3 of every function: entry record, cleared diagnostics and,
    /// for the attribute functions, the attribute's name.
    void EnterFunction(const char* in_function);
    void LogAttribute(const char* in_function, int32_t in_attribute);

    int16_t EndAllTransactions(int16_t in_completionType);

    /// Replaces the state when the operation returned a next one.
    void ChangeState(Support::AutoPtr<EnvironmentState> in_next);

    /// SQL_SUCCESS_WITH_INFO for SQL_SUCCESS when a warning was posted.
    int16_t WithWarnings(int16_t in_returnCode) const;

    /// Inside a catch block: the failure posted, traced and logged; its
    /// code (SQL_NO_DATA for a missing value when allowed, else SQL_ERROR).
    int16_t ReportCurrentException(const char* in_function, bool in_answersNoData) noexcept;
    void Report(Support::ErrorException& in_error, const char* in_function);

    Support::AutoPtr<DSI::IEnvironment> m_dsiEnvironment;
    int32_t m_transactionCount;
    Support::CriticalSection m_transactionLock;
    Support::AutoPtr<EnvironmentState> m_state;
    Support::ILogger* m_log;
    // Kept alive for the diagnostics, which borrow it.
    Support::SharedPtr<Support::IMessageSource> m_messageSource;
    DiagManager m_diagManager;
    Support::AutoPtr<EnvironmentAttributes> m_attributes;
    Support::CriticalSection m_callLock;
    std::vector<Connection*> m_connections;
};

} // namespace ODBC
} // namespace Tavro
