#include "ODBC/Connection.h"

#include "DSI/DSIConnProperties.h"
#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIEnvProperties.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/ClosedCalls.h"
#include "ODBC/ConnectionAttributes.h"
#include "ODBC/ConnectionSettings.h"
#include "ODBC/ConnectionState.h"
#include "ODBC/Driver.h"
#include "ODBC/Environment.h"
#include "ODBC/EnvironmentAttributes.h"
#include "ODBC/FunctionEntrance.h"
#include "ODBC/ImplicitAppDescriptor.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/Statement.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/LocalizableStringVecBuilder.h"
#include "Support/NumberCast.h"
#include "Support/Security/KerberosInterfaces.h"
#include "Support/Tavro.h"
#include "Support/TavroSettingReader.h"
#include "Tools/trace.h"

#include <sqlext.h>

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

namespace Tavro {
namespace ODBC {

using Support::AttributeData;
using Support::AutoPtr;
using Support::CriticalSectionLock;
using Support::ErrorException;
using Support::tavro_wstring;

namespace {

const char* const LOG_NAMESPACE = "Tavro::ODBC";
const char* const LOG_CLASS = "Connection";

// The information values the data store's property tables do not map, in
// the order they are put in; SQL_GETDATA_EXTENSIONS depends on the driver.
void InsertInfoValue(Support::AutoValueMap<uint16_t, AttributeData>& io_values, uint16_t in_infoType,
                     AutoPtr<AttributeData> in_value)
{
    io_values.TakeOwnership(in_infoType, in_value.Detach());
}

/// Where a child is in its owner's list; the list must hold it once.
template <class T>
typename std::vector<T*>::iterator FindOnce(std::vector<T*>& in_list, T* in_item)
{
    const auto found = std::find(in_list.begin(), in_list.end(), in_item);
    if (in_list.end() != found)
    {
        TAVRO_ASSERT(in_list.end() == std::find(found + 1, in_list.end(), in_item));
    }
    return found;
}

/// Removes the entry without keeping the order: the last entry takes its
/// place.
template <class T>
void SwapOut(std::vector<T>& io_list, typename std::vector<T>::iterator in_position)
{
    TAVRO_ASSERT(!io_list.empty());
    std::iter_swap(in_position, io_list.end() - 1);
    io_list.pop_back();
}

void Increment(uint32_t& io_counter, const char* in_overflowMessage)
{
    if (std::numeric_limits<uint32_t>::max() == io_counter)
    {
        TAVRO_TRACE(1, "Throwing: %s", in_overflowMessage);
        throw std::overflow_error(in_overflowMessage);
    }
    ++io_counter;
}

void Decrement(uint32_t& io_counter, const char* in_underflowMessage)
{
    if (0 == io_counter)
    {
        Support::tavro_abort(__func__, __FILE__, __LINE__, "%s", in_underflowMessage);
    }
    --io_counter;
}

} // namespace

Connection::Connection(Environment* in_environment, DSI::IConnection* in_dsiConnection,
                       AutoPtr<Support::ICredentials> in_credentials)
    : m_transactionManager(*this),
      m_stateManager(m_transactionManager),
      m_dsiConnection(in_dsiConnection),
      m_messageSource(in_dsiConnection->GetMessageSource()),
      m_diagManager(*m_messageSource, tavro_wstring(), tavro_wstring()),
      m_parentEnvironment(in_environment),
      m_log(in_dsiConnection->GetLog()),
      m_defaultQueryTimeout(0),
      m_isInCancelableFunction(false),
      m_credentials(std::move(in_credentials)),
      m_appCharEncoding(tavro_wstring::s_appCharEncoding.load()),
      m_delayedAutocommitOff(false),
      m_numChildStatementsInAsync(0),
      m_numChildStatementsInNeedData(0),
      m_statementAsyncMode(false),
      m_isCancelPending(false),
      m_handle(nullptr)
{
    EnvironmentAttributes* environmentAttributes = in_environment->GetAttributes();
    m_attributes.Attach(new ConnectionAttributes(this, environmentAttributes));
    const AttributeData* version = environmentAttributes->GetAttribute(SQL_ATTR_ODBC_VERSION);
    if (nullptr != version)
    {
        m_diagManager.SetODBCVersion(
            Support::tavro_number_cast_throw<uint32_t>(version->GetInt32Value(), __func__, __FILE__, __LINE__));
    }
    InsertInfoValues();
    m_dsiConnection->RegisterTransactionStateListener(&m_transactionManager);
}

void Connection::InsertInfoValues()
{
    InsertInfoValue(m_infoValues, SQL_NEED_LONG_DATA_LEN,
                    AttributeData::MakeNewWStringAttributeData(tavro_wstring(L"N")));
    InsertInfoValue(m_infoValues, SQL_SCROLL_OPTIONS, AttributeData::MakeNewUInt32AttributeData(SQL_SO_FORWARD_ONLY));
    InsertInfoValue(m_infoValues, SQL_FETCH_DIRECTION, AttributeData::MakeNewInt32AttributeData(SQL_FD_FETCH_NEXT));
    InsertInfoValue(m_infoValues, SQL_LOCK_TYPES, AttributeData::MakeNewInt32AttributeData(2));
    InsertInfoValue(m_infoValues, SQL_ODBC_API_CONFORMANCE, AttributeData::MakeNewInt16AttributeData(SQL_OAC_LEVEL2));
    InsertInfoValue(m_infoValues, SQL_POS_OPERATIONS, AttributeData::MakeNewInt32AttributeData(0));
    InsertInfoValue(m_infoValues, SQL_POSITIONED_STATEMENTS, AttributeData::MakeNewInt32AttributeData(0));
    InsertInfoValue(m_infoValues, SQL_SCROLL_CONCURRENCY, AttributeData::MakeNewInt32AttributeData(SQL_SCCO_READ_ONLY));
    InsertInfoValue(m_infoValues, SQL_STATIC_SENSITIVITY,
                    AttributeData::MakeNewInt32AttributeData(SQL_SS_ADDITIONS | SQL_SS_DELETIONS));
    InsertInfoValue(m_infoValues, SQL_ODBC_SAG_CLI_CONFORMANCE,
                    AttributeData::MakeNewInt16AttributeData(SQL_OSCC_NOT_COMPLIANT));

    const AttributeData* anyOrder = FindDriverProperty(*m_dsiConnection->GetParentEnvironment()->GetParentDriver(),
                                                       DSI::DSI_DRIVER_GETDATA_ANY_ORDER);
    const bool isAnyOrder = (nullptr != anyOrder) && (1 == anyOrder->GetInt16Value());
    // SQL_GD_BLOCK stays out: it promises SQLGetData on any row of a block
    // after SQLSetPos(SQL_POSITION), and the forward-only cursor positions on
    // no row but the rowset's first.
    const uint32_t extensions = isAnyOrder ? (SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND) : 0;
    InsertInfoValue(m_infoValues, SQL_GETDATA_EXTENSIONS, AttributeData::MakeNewUInt32AttributeData(extensions));
}

Connection::~Connection()
{
    // The handle goes first, so that nothing maps to a connection being
    // taken apart.
    if (nullptr != m_handle)
    {
        Driver::GetDriver()->UnregisterConnection(m_handle);
    }
    // Statements and descriptors point into the attribute store and the
    // data-store connection: they go before those.
    DeleteChildrenForDestruction();
    try
    {
        if (m_stateManager.GetIsConnected() || m_stateManager.GetNeedsData())
        {
            m_dsiConnection->Disconnect();
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "~Connection")
    m_attributes.Attach(nullptr);
    m_dsiConnection.Attach(nullptr);
}

void Connection::DeleteChildrenForDestruction()
{
    try
    {
        DeleteAllStatements();
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "~Connection")

    CriticalSectionLock lock(m_descriptorsLock);
    CriticalSectionLock teardown(m_teardownLock);
    for (AppDescriptor* descriptor : m_explicitAppDescriptors)
    {
        TAVRO_ASSERT(descriptor);
        delete descriptor;
    }
    m_explicitAppDescriptors.clear();
}

ConnectionState* Connection::GetCurrentState()
{
    return m_stateManager.GetCurrentState();
}

void Connection::AddStatement(Statement* in_statement)
{
    {
        CriticalSectionLock lock(m_statementsLock);
        TAVRO_ASSERT(m_statements.end() == std::find(m_statements.begin(), m_statements.end(), in_statement));
        m_statements.push_back(in_statement);
    }
    m_stateManager.NotifyStatementAllocated();
}

void Connection::DeleteStatementObject(Statement* in_statement)
{
    // The statement releases its handle and its descriptors' handles itself,
    // whichever way it is deleted.
    ForgetCursorName(in_statement);
    CriticalSectionLock teardown(m_teardownLock);
    delete in_statement;
}

void Connection::DeleteStatement(Statement* in_statement)
{
    const bool hadCursor = in_statement->HasCursor();
    {
        CriticalSectionLock lock(m_statementsLock);
        const auto found = FindOnce(m_statements, in_statement);
        if (m_statements.end() == found)
        {
            TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidStmt")));
        }
        SwapOut(m_statements, found);
    }
    // Deleted outside the list's lock: the statement's store unregisters from
    // the connection's store, which itself looks at the list while resetting.
    DeleteStatementObject(in_statement);
    if (hadCursor)
    {
        m_stateManager.NotifyCursorClosed(1);
    }
    m_stateManager.NotifyStatementFreed(1);
}

void Connection::DeleteAllStatements()
{
    std::vector<Statement*> statements;
    {
        CriticalSectionLock lock(m_statementsLock);
        statements.swap(m_statements);
    }
    uint64_t withCursor = 0;
    for (Statement* statement : statements)
    {
        if (statement->HasCursor())
        {
            ++withCursor;
        }
        DeleteStatementObject(statement);
    }
    const uint64_t deleted = statements.size();
    m_stateManager.NotifyCursorClosed(withCursor);
    m_stateManager.NotifyStatementFreed(deleted);
}

bool Connection::HasStatements()
{
    CriticalSectionLock lock(m_statementsLock);
    return !m_statements.empty();
}

void Connection::CloseOpenCursors()
{
    CriticalSectionLock lock(m_statementsLock);
    for (Statement* statement : m_statements)
    {
        if (statement->HasCursor())
        {
            statement->SQLCloseCursor();
        }
    }
}

void Connection::EndStatementTransactions(int16_t in_completionType, bool in_flag)
{
    CriticalSectionLock lock(m_statementsLock);
    for (Statement* statement : m_statements)
    {
        statement->EndTransaction(in_completionType, in_flag);
    }
}

bool Connection::TryCloseChildCalls(ClosedCalls& io_closed, bool in_withDescriptors)
{
    {
        // Under the list's lock: a listed statement is not destroyed
        // meanwhile (it leaves the list before it goes).
        CriticalSectionLock lock(m_statementsLock);
        for (const Statement* statement : m_statements)
        {
            if (!io_closed.TryCloseStatement(*statement, 0))
            {
                return false;
            }
        }
    }
    if (!in_withDescriptors)
    {
        return true;
    }
    Driver* driver = Driver::GetDriver();
    CriticalSectionLock lock(m_descriptorsLock);
    for (const AppDescriptor* descriptor : m_explicitAppDescriptors)
    {
        if (!io_closed.TryClose(driver->DescriptorCallsOf(descriptor->GetHandle()), 0))
        {
            return false;
        }
    }
    return true;
}

bool Connection::HasStatementWithTask()
{
    CriticalSectionLock lock(m_countersLock);
    return 0 != m_numChildStatementsInAsync;
}

void Connection::AddExplicitAppDescriptor(AppDescriptor* in_descriptor)
{
    CriticalSectionLock lock(m_descriptorsLock);
    TAVRO_ASSERT(m_explicitAppDescriptors.end() ==
                 std::find(m_explicitAppDescriptors.begin(), m_explicitAppDescriptors.end(), in_descriptor));
    m_explicitAppDescriptors.push_back(in_descriptor);
}

void Connection::DeleteExplicitAppDescriptor(AppDescriptor* in_descriptor)
{
    {
        CriticalSectionLock lock(m_descriptorsLock);
        const auto found = FindOnce(m_explicitAppDescriptors, in_descriptor);
        if (m_explicitAppDescriptors.end() == found)
        {
            TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidExplAppDesc")));
        }
        SwapOut(m_explicitAppDescriptors, found);
    }
    // Deleting tells the statements that use it, each of which goes back to
    // its own descriptor under its own lock.
    CriticalSectionLock teardown(m_teardownLock);
    delete in_descriptor;
}

void Connection::NotifyCursorOpened()
{
    m_stateManager.NotifyCursorOpened();
}

void Connection::NotifyCursorClosed()
{
    m_stateManager.NotifyCursorClosed(1);
}

bool Connection::BeginTransaction(Statement* in_statement)
{
    return m_transactionManager.BeginTransaction(in_statement);
}

void Connection::CommitAllTransactions(bool in_flag)
{
    m_transactionManager.CommitAllTransactions(in_flag);
}

void Connection::RollbackAllTransactions(bool in_flag)
{
    m_transactionManager.RollbackAllTransactions(in_flag);
}

void Connection::CompleteStatementTransactions()
{
    m_transactionManager.CompleteStatementTransactions();
}

void Connection::SetAutocommitEnabled(bool in_isEnabled)
{
    m_transactionManager.SetAutoCommitEnabled(in_isEnabled);
}

bool Connection::IsTransactionInProgress()
{
    return m_transactionManager.GetTransactionInProgress();
}

bool Connection::IsConnected()
{
    return m_stateManager.GetIsConnected();
}

bool Connection::HasOpenCursors()
{
    return m_stateManager.HasOpenCursors();
}

const AttributeData* Connection::GetInfo(uint16_t in_infoType)
{
    DSI::IEnvironment* dsiEnvironment = m_dsiConnection->GetParentEnvironment();
    DSI::DSIDriverPropertyKey driverKey;
    if (DSI::DSIDriverProperties::GetInstance().MapDriverInfoKeyToDSIDriverPropKey(in_infoType, driverKey))
    {
        return dsiEnvironment->GetParentDriver()->GetProperty(driverKey);
    }
    DSI::DSIEnvPropertyKey environmentKey;
    if (DSI::DSIEnvProperties::GetInstance().MapEnvInfoKeyToDSIEnvPropKey(in_infoType, environmentKey))
    {
        return dsiEnvironment->GetProperty(environmentKey);
    }
    DSI::DSIConnPropertyKey connectionKey;
    if (DSI::DSIConnProperties::MapConnInfoKeyToDSIConnPropKey(in_infoType, connectionKey))
    {
        return m_dsiConnection->GetProperty(connectionKey);
    }
    CriticalSectionLock lock(m_infoLock);
    const auto found = m_infoValues.find(in_infoType);
    return (m_infoValues.end() != found) ? found->second : nullptr;
}

uint32_t Connection::GetDriverPropertyAsUInt32(int32_t in_key)
{
    const AttributeData* value = FindDriverProperty(*m_dsiConnection->GetParentEnvironment()->GetParentDriver(),
                                                    static_cast<DSI::DSIDriverPropertyKey>(in_key));
    return (nullptr != value) ? value->GetUInt32Value() : 0;
}

int32_t Connection::GetDriverPropertyAsInt32(int32_t in_key)
{
    const AttributeData* value = FindDriverProperty(*m_dsiConnection->GetParentEnvironment()->GetParentDriver(),
                                                    static_cast<DSI::DSIDriverPropertyKey>(in_key));
    return (nullptr != value) ? value->GetInt32Value() : 0;
}

bool Connection::IsTransactionsSupported()
{
    const AttributeData* capable = GetInfo(SQL_TXN_CAPABLE);
    return (nullptr != capable) && (SQL_TC_NONE != capable->GetUInt16Value());
}

void Connection::SetDataSourceName()
{
    AutoPtr<AttributeData> name = AttributeData::MakeNewWStringAttributeData(m_dsiConnection->GetDataSourceName());
    CriticalSectionLock lock(m_infoLock);
    // Every successful connect records its own data source: after a
    // reconnect elsewhere the handle reports where it is now connected.
    m_infoValues.TakeOwnership(SQL_DATA_SOURCE_NAME, name.Detach());
}

void Connection::SetConnectionLocale()
{
    m_locale = m_dsiConnection->GetLocale();
    if (m_locale.empty())
    {
        m_locale = Support::TavroSettingReader::GetDriverLocale();
    }
    m_diagManager.SetLocale(m_locale);
}

void Connection::SetDelayedAutocommitOff(bool in_autocommitSetting)
{
    const char* text = in_autocommitSetting ? "True" : "False";
    TAVRO_TRACE(3, "in_autocommitSetting=%s", text);
    try
    {
        if ((nullptr != m_log) && (m_log->GetLogLevel() >= Support::LOG_DEBUG))
        {
            m_log->LogDebug(LOG_NAMESPACE, LOG_CLASS, "SetDelayedAutocommitOff", "in_autocommitSetting=%s", text);
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "SetDelayedAutocommitOff")
    m_delayedAutocommitOff = in_autocommitSetting;
}

void Connection::ApplyDelayedAutocommitSetting()
{
    if (!m_delayedAutocommitOff || !IsTransactionsSupported())
    {
        return;
    }
    m_attributes->SetAttribute(SQL_ATTR_AUTOCOMMIT, reinterpret_cast<void*>(static_cast<uintptr_t>(SQL_AUTOCOMMIT_OFF)),
                               SQL_IS_INTEGER);
    const AttributeData* autocommit = m_attributes->GetAttribute(SQL_ATTR_AUTOCOMMIT);
    TAVRO_ASSERT(autocommit);
    m_transactionManager.SetAutoCommitEnabled(SQL_AUTOCOMMIT_ON == autocommit->GetUInt32Value());
}

void Connection::SetAsyncExecution(bool in_isEnabled)
{
    CriticalSectionLock lock(GetConditionVariable());
    SetAsyncEnabled(in_isEnabled);
}

void Connection::SetStatementExecutionMode(bool in_isAsync)
{
    m_statementAsyncMode = in_isAsync;
    void* value =
        reinterpret_cast<void*>(static_cast<uintptr_t>(in_isAsync ? SQL_ASYNC_ENABLE_ON : SQL_ASYNC_ENABLE_OFF));
    CriticalSectionLock lock(m_statementsLock);
    for (Statement* statement : m_statements)
    {
        statement->SQLSetStmtAttrW(SQL_ATTR_ASYNC_ENABLE, value, 0);
    }
}

void Connection::SetCursorNameForStatement(const tavro_wstring& in_name, Statement* in_statement)
{
    ODBC_FUNCTION_ENTRANCE(m_log, LOG_CLASS, "SetCursorNameForStatement");
    const AttributeData* maximum = GetInfo(SQL_MAX_CURSOR_NAME_LEN);
    if ((nullptr != maximum) && (0 != maximum->GetUInt16Value()) && (maximum->GetUInt16Value() < in_name.GetLength()))
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_CURSOR_NAME, Support::ODBC_ERROR,
                                  tavro_wstring(L"CursorNameTooLong")));
    }
    CriticalSectionLock lock(m_cursorNamesLock);
    auto own = m_cursorNames.end();
    for (auto entry = m_cursorNames.begin(); entry != m_cursorNames.end(); ++entry)
    {
        if (entry->first == in_statement)
        {
            own = entry;
        }
        else if (entry->second == in_name)
        {
            TAVROTHROW(ErrorException(Support::DIAG_DUPLICATE_CURSOR_NAME, Support::ODBC_ERROR,
                                      tavro_wstring(L"DuplicateCursorName")));
        }
    }
    in_statement->SetCursorName(in_name);
    if (m_cursorNames.end() == own)
    {
        m_cursorNames.emplace_back(in_statement, in_name);
    }
    else
    {
        own->second = in_name;
    }
}

void Connection::ForgetCursorName(const Statement* in_statement)
{
    CriticalSectionLock lock(m_cursorNamesLock);
    const auto found = std::find_if(m_cursorNames.begin(), m_cursorNames.end(),
                                    [&](const auto& in_entry) { return in_entry.first == in_statement; });
    if (m_cursorNames.end() != found)
    {
        SwapOut(m_cursorNames, found);
    }
}

void Connection::OnChildStatementStartAsync()
{
    CriticalSectionLock lock(m_countersLock);
    Increment(m_numChildStatementsInAsync, "Too many async statements.");
}

void Connection::OnChildStatementFinishAsync()
{
    CriticalSectionLock lock(m_countersLock);
    Decrement(m_numChildStatementsInAsync, "Should not be called when no m_numChildStatementsInAsync is 0.");
}

void Connection::OnChildStatementEnteringNeedData()
{
    CriticalSectionLock lock(m_countersLock);
    Increment(m_numChildStatementsInNeedData, "Too many NEED DATA statements.");
}

void Connection::OnChildStatementExitingNeedData()
{
    CriticalSectionLock lock(m_countersLock);
    Decrement(m_numChildStatementsInNeedData, "Should not be called when no m_numChildStatementsInNeedData is 0.");
}

void Connection::GetChildStatementCounts(uint32_t& out_inAsync, uint32_t& out_inNeedData)
{
    CriticalSectionLock lock(m_countersLock);
    out_inAsync = m_numChildStatementsInAsync;
    out_inNeedData = m_numChildStatementsInNeedData;
}

bool Connection::IsInCancelableFunction()
{
    CriticalSectionLock lock(m_cancelLock);
    return m_isInCancelableFunction;
}

void Connection::ClearPendingCancel()
{
    if (m_isCancelPending)
    {
        m_dsiConnection->ClearCancel();
        m_isCancelPending = false;
    }
}

void Connection::EnterCancelableFunction(bool in_clearPendingCancel)
{
    CriticalSectionLock lock(m_cancelLock);
    if (in_clearPendingCancel)
    {
        ClearPendingCancel();
    }
    m_isInCancelableFunction = true;
}

void Connection::LeaveCancelableFunction()
{
    CriticalSectionLock lock(m_cancelLock);
    m_isInCancelableFunction = false;
}

NonCancelableConnectionSection::NonCancelableConnectionSection(Connection& in_connection) : m_connection(in_connection)
{
    m_connection.m_cancelLock.Enter();
    try
    {
        m_connection.ClearPendingCancel();
    }
    catch (...)
    {
        try
        {
            throw;
        }
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_connection.m_log, LOG_NAMESPACE, "NonCancelableConnectionSection",
                                         "NonCancelableConnectionSection")
        m_connection.m_cancelLock.Leave();
        throw;
    }
    m_connection.m_isInCancelableFunction = false;
}

NonCancelableConnectionSection::~NonCancelableConnectionSection()
{
    m_connection.m_cancelLock.Leave();
}

} // namespace ODBC
} // namespace Tavro
