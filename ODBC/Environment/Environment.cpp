/*
 * Carries out the ODBC calls made on an environment handle and owns the connections listed under
 * it. A call clears the old diagnostics, takes m_callLock and hands the work to the current state
 * object; where that object returns a successor, it replaces the current state. Exceptions do not
 * leave these entry points: they become posted diagnostics and a return code. The number of open
 * transactions is kept apart, under m_transactionLock, so that beginning or finishing one does not
 * itself need m_callLock.
 */
#include "ODBC/Environment.h"

#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "ODBC/Connection.h"
#include "ODBC/Driver.h"
#include "ODBC/EnvironmentAttributes.h"
#include "ODBC/EnvironmentState.h"
#include "ODBC/FunctionEntrance.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/LocalizableStringVecBuilder.h"
#include "Support/Security/KerberosInterfaces.h"
#include "Support/tavro_wstring.h"
#include "Tools/trace.h"

#include <sqlext.h>

#include <algorithm>
#include <iterator>
#include <new>

namespace Tavro {
namespace ODBC {

using Support::AutoPtr;
using Support::CriticalSectionLock;

namespace {

const char* const LOG_NAMESPACE = "Tavro::ODBC";
const char* const LOG_CLASS = "Environment";

// Used only to make log and trace lines readable; an attribute absent from the table is still
// passed on to the state.
struct AttributeName
{
    int32_t m_id;
    const char* m_name;
};

// Sorted by id.
const AttributeName ATTRIBUTE_NAMES[] = {
    {0, "SQL_MAX_DRIVER_CONNECTIONS"},
    {200, "SQL_ATTR_ODBC_VERSION"},
    {201, "SQL_ATTR_CONNECTION_POOLING"},
    {202, "SQL_ATTR_CP_MATCH"},
    {203, "SQL_ATTR_APPLICATION_KEY"},
    {204, "SQL_ATTR_PRIVATE_DRIVER_LOCATION"},
    {10001, "SQL_ATTR_OUTPUT_NTS"},
};

} // namespace

// The log, the message source and the diagnostics manager are all obtained through
// m_dsiEnvironment, so that member must be declared before them in the class; initialisation
// follows declaration order. The argument must not be null, as it is dereferenced here. The state
// receives this object before m_attributes is set, so its constructor cannot use the attributes.
Environment::Environment(DSI::IEnvironment* in_dsiEnvironment)
    : m_dsiEnvironment(in_dsiEnvironment),
      m_transactionCount(0),
      m_log(m_dsiEnvironment->GetLog()),
      m_messageSource(m_dsiEnvironment->GetMessageSource()),
      m_diagManager(*m_messageSource, Support::tavro_wstring(L""), Support::tavro_wstring(L""))
{
    m_state.Attach(new EnvironmentState1Allocated(*this));
    m_attributes.Attach(new EnvironmentAttributes(*m_dsiEnvironment, m_log, m_diagManager));
}

Environment::~Environment()
{
    // Each connection gives its handle back as it is deleted: no handle of
    // the environment's connections (or of their statements) maps to freed
    // memory afterwards.
    for (Connection* connection : m_connections)
    {
        // The loop walks the live list, so nothing run by a connection's destructor may add to or
        // erase from m_connections.
        delete connection;
    }
    m_connections.clear();
    // The DSI environment goes last of the three because the attributes were built on a reference
    // to it.
    m_state.Attach(nullptr);
    m_attributes.Attach(nullptr);
    m_dsiEnvironment.Attach(nullptr);
}

// Binary search, which is why the table must stay sorted. Id 201 finds its own entry; 205 lands on
// 10001, the first id not below it, and the comparison of ids turns that into the unknown text;
// 20000 reaches the end, which must be tested before the entry is read. The result is a string
// literal that the caller must not free.
const char* Environment::GetAttributeName(int32_t in_attribute)
{
    const auto before = [](const AttributeName& in_entry, int32_t in_id) { return in_entry.m_id < in_id; };
    const auto found = std::lower_bound(std::begin(ATTRIBUTE_NAMES), std::end(ATTRIBUTE_NAMES), in_attribute, before);
    if ((found == std::end(ATTRIBUTE_NAMES)) || (found->m_id != in_attribute))
    {
        return "Unknown Attribute";
    }
    return found->m_name;
}

// Differs from the other calls in its error path: every failure, even lack of memory or of data,
// is wrapped in a general error instead of being sorted by type.
int16_t Environment::SQLAllocHandle(int16_t in_handleType, void* in_inputHandle, void** out_outputHandle)
{
    try
    {
        EnterFunction("SQLAllocHandle");
        CriticalSectionLock lock(m_callLock);
        int16_t returnCode = SQL_SUCCESS;
        // The state answers twice: the return value is the next state and returnCode is the result
        // for the application. If it throws, ChangeState is not reached and the current state
        // stays.
        ChangeState(m_state->SQLAllocHandle(in_handleType, in_inputHandle, out_outputHandle, returnCode));
        return WithWarnings(returnCode);
    }
    catch (...)
    {
        // Whatever failed, the application sees one general error that
        // carries the failure's own diagnostic.
        try
        {
            // Must be built inside the handler, because the nested diagnostic is read from the
            // exception being handled.
            Support::ErrorException error(
                Support::DIAG_GENERAL_ERROR,
                QEN_LOCALIZABLE_DIAG1(Support::ODBC_ERROR, Support::tavro_wstring(L"GenErr1"),
                                      Support::ErrorException::GetCurrentExceptionLocalizableDiagnostic()));
            Report(error, "SQLAllocHandle");
        }
        catch (...)
        {
            // The current exception is now the one thrown while wrapping or posting, so that
            // second failure is what gets reported.
            return ReportCurrentException("SQLAllocHandle", false);
        }
        return SQL_ERROR;
    }
}

// Warnings do not affect the result here: once the state has returned normally, the answer is
// plain SQL_SUCCESS.
int16_t Environment::SQLFreeHandle(int16_t in_handleType, void* in_handle)
{
    try
    {
        EnterFunction("SQLFreeHandle");
        CriticalSectionLock lock(m_callLock);
        ChangeState(m_state->SQLFreeHandle(in_handleType, in_handle));
        return SQL_SUCCESS;
    }
    catch (...)
    {
        return ReportCurrentException("SQLFreeHandle", false);
    }
}

int16_t Environment::SQLEndTran(int16_t in_completionType)
{
    try
    {
        EnterFunction("SQLEndTran");
        CriticalSectionLock lock(m_callLock);
        int16_t returnCode = SQL_SUCCESS;
        ChangeState(m_state->SQLEndTran(in_completionType, returnCode));
        return WithWarnings(returnCode);
    }
    catch (...)
    {
        return ReportCurrentException("SQLEndTran", false);
    }
}

// Reading an attribute leaves the state object in place. This is the one call that passes true to
// ReportCurrentException, so a NoDataException gives SQL_NO_DATA without a posted diagnostic.
int16_t Environment::SQLGetEnvAttr(int32_t in_attribute, void* out_value, int32_t in_bufferLength,
                                   int32_t* out_stringLength)
{
    try
    {
        EnterFunction("SQLGetEnvAttr");
        LogAttribute("SQLGetEnvAttr", in_attribute);
        CriticalSectionLock lock(m_callLock);
        m_state->SQLGetEnvAttr(in_attribute, out_value, in_bufferLength, out_stringLength);
        return WithWarnings(SQL_SUCCESS);
    }
    catch (...)
    {
        return ReportCurrentException("SQLGetEnvAttr", true);
    }
}

int16_t Environment::SQLSetEnvAttr(int32_t in_attribute, void* in_value, int32_t in_length)
{
    try
    {
        EnterFunction("SQLSetEnvAttr");
        LogAttribute("SQLSetEnvAttr", in_attribute);
        CriticalSectionLock lock(m_callLock);
        m_state->SQLSetEnvAttr(in_attribute, in_value, in_length);
        return WithWarnings(SQL_SUCCESS);
    }
    catch (...)
    {
        return ReportCurrentException("SQLSetEnvAttr", false);
    }
}

// The count is exact only while the lock is held; a caller that acts on it must hold m_callLock
// itself, or another thread may change the list first.
size_t Environment::NumAssociatedConnections()
{
    CriticalSectionLock lock(m_callLock);
    return m_connections.size();
}

// From here on the environment owns the connection and deletes it in DeleteConnection or in its
// destructor. Duplicates are not looked for, so a connection must be added only once.
void Environment::AddConnection(Connection* in_connection)
{
    CriticalSectionLock lock(m_callLock);
    m_connections.push_back(in_connection);
}

// The pointer is only compared until it is found in the list, so one that is not listed is ignored
// and not deleted. Erasing before deleting keeps the list free of pointers to destroyed
// connections.
void Environment::DeleteConnection(Connection* in_connection)
{
    CriticalSectionLock lock(m_callLock);
    const auto found = std::find(m_connections.begin(), m_connections.end(), in_connection);
    if (m_connections.end() == found)
    {
        return;
    }
    m_connections.erase(found);
    delete in_connection;
}

namespace {

/// The driver's local credentials, when it uses them (lowest bit of its
/// property) and its credential factory gives some; else none.
AutoPtr<Support::ICredentials> LocalCredentials(DSI::IDriver& in_driver)
{
    const Support::AttributeData* useLocal = FindDriverProperty(in_driver, DSI::DSI_DRIVER_USE_LOCAL_CREDENTIALS);
    if (nullptr == useLocal)
    {
        return AutoPtr<Support::ICredentials>();
    }
    // A property not typed as unsigned is read as a signed value. The cast keeps the bits, so -1
    // has its lowest bit set and enables local credentials, as 1 and 3 do, while 2 does not.
    const uint32_t flags = (Support::ATTR_UINT32 == useLocal->GetType())
                               ? useLocal->GetUInt32Value()
                               : static_cast<uint32_t>(useLocal->GetInt32Value());
    if (0 == (flags & 1))
    {
        return AutoPtr<Support::ICredentials>();
    }
    AutoPtr<Support::ICredentialFactory> factory = in_driver.CreateCredentialFactory();
    if (factory.IsNull())
    {
        return AutoPtr<Support::ICredentials>();
    }
    return factory->GetLocalCredentials();
}

} // namespace

// The new connection is not put in m_connections: the caller receives ownership and has to pass it
// to AddConnection. Until the final Detach the AutoPtr deletes it if a step throws, and out_handle
// is written only after registration has succeeded.
Connection* Environment::CreateConnection(void** out_handle)
{
    AutoPtr<Support::ICredentials> credentials = LocalCredentials(*m_dsiEnvironment->GetParentDriver());
    AutoPtr<DSI::IConnection> dsiConnection = credentials.IsNull()
                                                  ? m_dsiEnvironment->CreateConnection()
                                                  : m_dsiEnvironment->CreateConnection(credentials.Get());
    // Kept as a plain pointer because dsiConnection gives up its object on the next line, while
    // the listener can be registered only once the Connection exists.
    DSI::IConnection* dsi = dsiConnection.Get();
    AutoPtr<Connection> connection(new Connection(this, dsiConnection.Detach(), std::move(credentials)));
    // Sends warnings raised by the DSI connection to this connection's diagnostics, not to those
    // of the environment.
    dsi->RegisterWarningListener(&connection->GetDiagManager());
    // Registered before it is counted: a connection whose registration
    // fails is deleted here and never listed.
    void* handle = Driver::GetDriver()->RegisterConnection(connection.Get());
    connection->SetHandle(handle);
    *out_handle = handle;
    return connection.Detach();
}

int16_t Environment::CommitAllTransactions()
{
    return EndAllTransactions(SQL_COMMIT);
}

int16_t Environment::RollbackAllTransactions()
{
    return EndAllTransactions(SQL_ROLLBACK);
}

// Connections without an open transaction are skipped, and an empty list gives SQL_SUCCESS. An
// error outranks a warning whatever the order: results of success, error and success with info
// give SQL_ERROR, with the third connection still asked. A caller already inside one of the locked
// calls takes m_callLock a second time here, which requires a lock that its own thread can
// re-enter.
int16_t Environment::EndAllTransactions(int16_t in_completionType)
{
    CriticalSectionLock lock(m_callLock);
    // Every connection's transaction is ended, whatever the others answer:
    // stopping at one would leave the rest open behind the caller's back.
    bool hasFailed = false;
    bool hasWarned = false;
    for (Connection* connection : m_connections)
    {
        if (!connection->IsTransactionInProgress())
        {
            continue;
        }
        const int16_t result = connection->SQLEndTran(SQL_HANDLE_ENV, in_completionType);
        hasWarned = hasWarned || (SQL_SUCCESS_WITH_INFO == result);
        // Any code other than the two success codes counts as a failure, not just SQL_ERROR.
        hasFailed = hasFailed || ((SQL_SUCCESS != result) && (SQL_SUCCESS_WITH_INFO != result));
    }
    if (hasFailed)
    {
        return SQL_ERROR;
    }
    return hasWarned ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

// Reserves a place in the environment-wide transaction count, to be given back through
// FinishTransaction. Both checks come before the increment, so a throw leaves the count as it was.
// With one transaction open, a connection answering "Y" raises the count to 2 and one answering
// "N" is refused; with none open, that answer does not matter.
void Environment::BeginTransaction(Connection* in_connection)
{
    // Asked before the lock: the connection's information may take locks of
    // its own.
    const Support::AttributeData* multiple = in_connection->GetInfo(SQL_MULTIPLE_ACTIVE_TXN);
    // Missing information is taken as a no, which limits the environment to one transaction at a
    // time.
    const bool allowsSeveral = (nullptr != multiple) && (Support::tavro_wstring(L"Y") == *multiple->GetWStringValue());
    CriticalSectionLock lock(m_transactionLock);
    if ((0 < m_transactionCount) && !allowsSeveral)
    {
        TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"MultipleTransNotSupported")));
    }
    if (!in_connection->IsTransactionsSupported())
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::ODBC_ERROR,
                                           Support::tavro_wstring(L"TransNotSupported")));
    }
    ++m_transactionCount;
}

// A call with no transaction counted does nothing, so the count cannot drop below zero and distort
// later checks in BeginTransaction.
void Environment::FinishTransaction()
{
    CriticalSectionLock lock(m_transactionLock);
    if (0 < m_transactionCount)
    {
        --m_transactionCount;
    }
}

void Environment::EnterFunction(const char* in_function)
{
    ODBC_FUNCTION_ENTRANCE(m_log, LOG_CLASS, in_function);
    // Must happen before the call's own work: a warning left from the previous call would make
    // WithWarnings turn this call's success into SQL_SUCCESS_WITH_INFO.
    m_diagManager.Clear();
}

void Environment::LogAttribute(const char* in_function, int32_t in_attribute)
{
    const char* name = GetAttributeName(in_attribute);
    TAVRO_TRACE(3, "Attribute: %s (%d)", name, in_attribute);
    // Tests for a level above warning, so the line is written only when informational output is
    // on; the trace above does not depend on the log.
    if ((nullptr != m_log) && (m_log->GetLogLevel() > Support::LOG_WARNING))
    {
        m_log->LogInfo(LOG_NAMESPACE, LOG_CLASS, in_function, "Attribute: %s (%d)", name, in_attribute);
    }
}

// Null means that the state stays. The state's method has already returned when this runs, so
// replacing the state object cannot pull it away from under its own code.
void Environment::ChangeState(AutoPtr<EnvironmentState> in_next)
{
    if (!in_next.IsNull())
    {
        m_state = std::move(in_next);
    }
}

// Only a plain success is raised to SQL_SUCCESS_WITH_INFO; errors and other codes pass through
// unchanged, even when warnings are present.
int16_t Environment::WithWarnings(int16_t in_returnCode) const
{
    return ((SQL_SUCCESS == in_returnCode) && m_diagManager.HasWarning()) ? SQL_SUCCESS_WITH_INFO : in_returnCode;
}

void Environment::Report(Support::ErrorException& in_error, const char* in_function)
{
    // Posted first, so the application can still fetch the diagnostic if tracing or logging fails
    // afterwards.
    m_diagManager.PostError(in_error);
    if (tavro_trace_on())
    {
        Support::Impl::TraceError(in_function, __FILE__, __LINE__, in_error);
    }
    if ((nullptr != m_log) && (m_log->GetLogLevel() >= Support::LOG_ERROR))
    {
        m_log->LogError(LOG_NAMESPACE, LOG_CLASS, in_function, in_error);
    }
}

// Shared end of the catch blocks: rethrows the exception being handled to sort it by type, then
// posts it and gives the return code. It must be called from inside a handler, since a bare throw
// with no current exception terminates the process.
int16_t Environment::ReportCurrentException(const char* in_function, bool in_answersNoData) noexcept
{
    try
    {
        try
        {
            throw;
        }
        catch (NoDataException& e)
        {
            // This handler has to precede the one for ErrorException, which would otherwise catch
            // NoDataException as well and report it as an error.
            if (in_answersNoData)
            {
                return SQL_NO_DATA;
            }
            Report(e, in_function);
        }
        catch (Support::ErrorException& e)
        {
            Report(e, in_function);
        }
        catch (const std::bad_alloc&)
        {
            Support::ErrorException error(Support::DIAG_MEM_ALLOC_ERR, Support::ODBC_ERROR,
                                          Support::tavro_wstring(L"MemAllocErr"));
            Report(error, in_function);
        }
        catch (...)
        {
            Support::ErrorException error(
                Support::DIAG_GENERAL_ERROR,
                QEN_LOCALIZABLE_DIAG1(Support::ODBC_ERROR, Support::tavro_wstring(L"GenErr1"),
                                      Support::ErrorException::GetCurrentExceptionLocalizableDiagnostic()));
            Report(error, in_function);
        }
    }
    catch (...)
    {
        // Building or posting a diagnostic can itself throw, for instance when memory is short.
        // The function is noexcept, so anything escaping would end the process; the failure goes
        // to the log and the caller still gets SQL_ERROR.
        Support::Impl::LogAndSwallowCurrentException(m_log, LOG_NAMESPACE, LOG_CLASS, in_function, __FILE__, __LINE__);
    }
    return SQL_ERROR;
}

} // namespace ODBC
} // namespace Tavro
