/*
 * Wraps the statement functions in a frame that takes the locks, opens a cancelable or
 * non-cancelable part, clears the diagnostics and turns exceptions into SQL_ERROR with a record.
 * Inside it the current state object does the work and may offer a next state, which Apply
 * installs through TransitionState. SQLCancel stands outside the frame, may come from another
 * thread and meets a running call through marks in a shared word, changed under the cancel lock.
 * The idle entries replace the frame's separate steps by one atomic admission; when they return
 * false nothing has run and the ordinary function must be called.
 */
#include "ODBC/Statement.h"

#include "DSI/DSIPropertyUtilities.h"
#include "DSI/IConnection.h"
#include "DSI/IDataEngine.h"
#include "DSI/IStatement.h"
#include "DSI/ODBCSemantics.h"
#include "DSI/OperationCanceledException.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/Connection.h"
#include "ODBC/Driver.h"
#include "ODBC/FPExceptionDisabler.h"
#include "ODBC/FunctionEntrance.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ImplParamDescriptorRecord.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/ImplicitAppDescriptor.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/QueryManager.h"
#include "ODBC/StatementAttributes.h"
#include "ODBC/StatementNames.h"
#include "ODBC/StatementState.h"
#include "ODBC/StatementState1.h"
#include "Support/AttributeData.h"
#include "Support/CallTimeOut.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/NumberConverter.h"
#include "Support/Step/StepUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <sqlext.h>

#include <new>

namespace Tavro {
namespace ODBC {

using Support::AutoPtr;
using Support::CriticalSectionLock;
using Support::ErrorException;
using Support::tavro_wstring;

namespace {

const char* const LOG_NAMESPACE = "Tavro::ODBC";
const char* const LOG_CLASS = "Statement";

// The statement functions, in the order of their frames below.
enum StatementFunction
{
    FN_BIND_COL,
    FN_BIND_PARAMETER,
    FN_CLOSE_CURSOR,
    FN_COL_ATTRIBUTE,
    FN_DESCRIBE_COL,
    FN_DESCRIBE_PARAM,
    FN_END_TRANSACTION,
    FN_EXEC_DIRECT,
    FN_EXECUTE,
    FN_EXTENDED_FETCH,
    FN_FETCH,
    FN_FETCH_SCROLL,
    FN_FREE_STMT,
    FN_GET_CURSOR_NAME,
    FN_GET_DATA,
    FN_GET_STMT_ATTR,
    FN_MORE_RESULTS,
    FN_NUM_PARAMS,
    FN_NUM_RESULT_COLS,
    FN_PARAM_DATA,
    FN_PREPARE,
    FN_PUT_DATA,
    FN_ROW_COUNT,
    FN_SET_CURSOR_NAME,
    FN_SET_POS,
    FN_SET_STMT_ATTR,
    FN_CATALOG_FUNCTION,
    // Has to stay last, because it sizes the frame table. A function added above without a row at
    // the same position would shift the names, lock choices and cancel behaviour of the functions
    // after it.
    FN_COUNT
};

// Whether SQLCancel can reach the running function, whether the
// connection's lock is taken around it, and the step messages it sends.
constexpr bool C = true;  // cancelable
constexpr bool N = false; // non-cancelable

} // namespace

// The index is not checked, so callers pass a StatementFunction value below FN_COUNT. The table is
// built once and the reference stays valid, which lets callers keep it for their log lines. The
// three message columns are sent after the connection lock is taken, after the cancelable part is
// entered, and when the work is done but the locks are still held; null sends nothing.
const Statement::FrameSpec& Statement::Frame(int in_function)
{
    // clang-format off
    static const FrameSpec FRAMES[FN_COUNT] = {
        {"SQLBindCol",             "SQLBindCol",             N, false, nullptr, nullptr, nullptr},
        {"SQLBindParameter",       "SQLBindParameter",       N, false, nullptr, nullptr, nullptr},
        {"SQLCloseCursor",         "SQLCloseCursor",         N, true,  "GetConnectionLock_SQLCloseCursor", nullptr,
                                                                       "FreeConnectionLock_SQLCloseCursor"},
        {"SQLColAttributeW",       "SQLColAttributeW",       C, false, nullptr, nullptr, nullptr},
        {"SQLDescribeColW",        "SQLDescribeColW",        C, false, nullptr, nullptr, nullptr},
        {"SQLDescribeParam",       "SQLDescribeParam",       C, false, nullptr, nullptr, nullptr},
        {"EndTransaction",         "EndTransaction",         N, false, nullptr, nullptr, nullptr},
        {"SQLExecDirectW",         "SQLExectDirectW",        C, false, nullptr, "SetCancelable_SQLExecDirect", nullptr},
        {"SQLExecute",             "SQLExecute",             C, false, nullptr, "SetCancelable_SQLExecute", nullptr},
        {"SQLExtendedFetch",       "SQLExtendedFetch",       C, false, nullptr, nullptr, nullptr},
        {"SQLFetch",               "SQLFetch",               C, false, nullptr, nullptr, nullptr},
        {"SQLFetchScroll",         "SQLFetchScroll",         C, false, nullptr, nullptr, nullptr},
        {"SQLFreeStmt",            "SQLFreeStmt",            N, true,  "GetConnectionLock_SQLFreeStmt", nullptr,
                                                                       "FreeConnectionLock_SQLFreeStmt"},
        {"SQLGetCursorNameW",      "SQLGetCursorNameW",      N, false, nullptr, nullptr, nullptr},
        {"SQLGetData",             "SQLGetData",             C, false, nullptr, nullptr, nullptr},
        {"SQLGetStmtAttrW",        "SQLGetStmtAttrW",        N, false, nullptr, nullptr, nullptr},
        {"SQLMoreResults",         "SQLMoreResults",         C, true,  "GetConnectionLock_SQLMoreResults", nullptr,
                                                                       "FreeConnectionLock_SQLMoreResults"},
        {"SQLNumParams",           "SQLNumParams",           C, false, nullptr, nullptr, nullptr},
        {"SQLNumResultCols",       "SQLNumResultCols",       C, false, nullptr, nullptr, nullptr},
        {"SQLParamData",           "SQLParamData",           C, true,  nullptr, nullptr, nullptr},
        {"SQLPrepareW",            "SQLPrepareW",            C, true,  "GetConnectionLock_SQLPrepare", nullptr,
                                                                       "FreeConnectionLock_SQLPrepare"},
        {"SQLPutData",             "SQLPutData",             C, true,  nullptr, nullptr, nullptr},
        {"SQLRowCount",            "SQLRowCount",            N, false, nullptr, nullptr, nullptr},
        {"SQLSetCursorNameW",      "SQLSetCursorNameW",      N, false, nullptr, nullptr, nullptr},
        {"SQLSetPos",              "SQLSetPos",              C, false, nullptr, nullptr, nullptr},
        {"SQLSetStmtAttrW",        "SQLSetStmtAttrW",        N, false, nullptr, nullptr, nullptr},
        {"ExecuteCatalogFunction", "ExecuteCatalogFunction", C, false, nullptr, nullptr, nullptr},
    };
    // clang-format on
    return FRAMES[in_function];
}

// Construction and destruction.

Statement::Statement(void* in_handle, Connection* in_connection)
    : m_handle(in_handle),
      m_messageSource(in_connection->GetDSIConnection()->GetMessageSource()),
      m_parentConnection(in_connection),
      m_diagMgr(*m_messageSource, tavro_wstring(), tavro_wstring()),
      m_log(in_connection->GetDSIConnection()->GetLog()),
      m_ARD(nullptr),
      m_APD(nullptr),
      m_criticalSection(SharedWord()),
      m_entryLogging(ENTRY_UNDECIDED),
      m_floatingPointFreeFetchAt(FETCH_MAY_USE_FLOATING_POINT),
      m_isPreparedBySQLPrepare(false)
{
    // When a constructor throws, the destructor of the class does not run, so the failure is
    // logged here and what was already built is released by the members themselves. The inner try
    // keeps a failure of the logging from replacing the first exception, which is the one
    // rethrown.
    try
    {
        Initialize();
    }
    catch (...)
    {
        try
        {
            if (nullptr != m_log)
            {
                ErrorException::LogCurrentException(*m_log, LOG_NAMESPACE, LOG_CLASS, "Statement");
            }
            if (tavro_trace_on())
            {
                ErrorException error = ErrorException::GetCurrentExceptionAsErrorException(Support::ODBC_ERROR);
                Support::Impl::TraceError("Statement", __FILE__, __LINE__, error);
            }
        }
        catch (...)
        {
            TAVRO_TRACE(1, "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
        }
        TAVRO_TRACE(1, "Rethrowing current exception");
        throw;
    }
}

void Statement::Initialize()
{
    m_dsiStatement = m_parentConnection->GetDSIConnection()->CreateStatement();
    // From here on messages go to the statement's own log. Until now the connection's log was in
    // place, so that a failure of CreateStatement could be logged too.
    m_log = m_dsiStatement->GetLog();
    m_attributes.Attach(new StatementAttributes(*this, *m_parentConnection));
    m_dsiStatement->RegisterWarningListener(&m_diagMgr);
    m_diagMgr.SetLocale(m_parentConnection->GetDiagManager().GetLocale());
    m_diagMgr.SetODBCVersion(m_parentConnection->GetDiagManager().GetODBCVersion());
    // Comes after the locale and ODBC version are set on the statement's diagnostics, because each
    // new descriptor copies both from there.
    InitializeDescriptors();
    // The default name carries the numeric value of the handle, which tells the statements apart:
    // a handle of value 42 gives SQL_CUR42. It is assigned directly because SetCursorName refuses
    // this prefix.
    m_cursorName = tavro_wstring(L"SQL_CUR") +
                   Support::NumberConverter::ConvertUIntNativeToWString(reinterpret_cast<uintptr_t>(m_handle));
    m_dsiStatement->NotifyCursorNameChange(m_cursorName);
    m_state.Attach(new (*this) StatementState1(this));
    // A connection that runs its statements asynchronously passes the setting on to a new
    // statement. The value travels in the pointer argument itself, as ODBC does for integer
    // attributes.
    if (m_parentConnection->GetStatementExecutionMode())
    {
        m_attributes->SetAttribute(SQL_ATTR_ASYNC_ENABLE,
                                   reinterpret_cast<void*>(static_cast<uintptr_t>(SQL_ASYNC_ENABLE_ON)),
                                   SQL_IS_UINTEGER);
    }
}

namespace {

template <class TDescriptor>
void TakeDiagnosticSettings(TDescriptor& io_descriptor, DiagManager& in_statementDiagnostics)
{
    io_descriptor.GetDiagManager().SetLocale(in_statementDiagnostics.GetLocale());
    io_descriptor.GetDiagManager().SetODBCVersion(in_statementDiagnostics.GetODBCVersion());
}

} // namespace

void Statement::InitializeDescriptors()
{
    // Each descriptor gives its handle back when it is deleted, whatever
    // deletes it.
    Driver* driver = Driver::GetDriver();
    // The descriptor is owned by its member before it is registered with the driver, so a failure
    // in a later step still deletes it. The other three descriptors follow the same order: create,
    // take the diagnostic settings, register.
    m_IPD.Attach(new ImplParamDescriptor(driver->GenerateDescriptorHandle(), m_messageSource, m_log, this));
    TakeDiagnosticSettings(*m_IPD, m_diagMgr);
    driver->RegisterImplDescriptor(m_IPD->GetHandle(), m_IPD.Get());

    m_IRD.Attach(new ImplRowDescriptor(driver->GenerateDescriptorHandle(), m_messageSource, m_log, this));
    TakeDiagnosticSettings(*m_IRD, m_diagMgr);
    driver->RegisterImplDescriptor(m_IRD->GetHandle(), m_IRD.Get());

    // The flag before the last argument tells the two application descriptors apart: false for the
    // parameter side here, true for the row side below.
    m_implicitAPD.Attach(
        new ImplicitAppDescriptor(driver->GenerateDescriptorHandle(), m_messageSource, m_log, false, this));
    TakeDiagnosticSettings(*m_implicitAPD, m_diagMgr);
    driver->RegisterAppDescriptor(m_implicitAPD->GetHandle(), m_implicitAPD.Get());

    m_implicitARD.Attach(
        new ImplicitAppDescriptor(driver->GenerateDescriptorHandle(), m_messageSource, m_log, true, this));
    TakeDiagnosticSettings(*m_implicitARD, m_diagMgr);
    driver->RegisterAppDescriptor(m_implicitARD->GetHandle(), m_implicitARD.Get());

    // These two are the descriptors in force and own nothing. They point at the statement's
    // implicit descriptors until an explicit one is set, and DropDescriptor brings them back here.
    m_APD = m_implicitAPD.Get();
    m_ARD = m_implicitARD.Get();
}

Statement::~Statement()
{
    // The task is dropped first and in a try of its own, so a failure there does not keep the
    // connection and the explicit descriptors from being told that the statement is going.
    try
    {
        SetTask(nullptr);
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "~Statement")
    try
    {
        // The connection was told when the statement entered the need-data state and has to hear
        // that it left, or it would go on counting on values for a statement that no longer
        // exists.
        if (m_state->IsNeedDataState())
        {
            m_parentConnection->OnChildStatementExitingNeedData();
        }
        // An explicit descriptor belongs to the connection and can outlive the statement, so it
        // must not keep the statement as a listener.
        if (m_APD->IsExplicit())
        {
            m_APD->UnregisterListener(this);
        }
        if (m_ARD->IsExplicit())
        {
            m_ARD->UnregisterListener(this);
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "~Statement")
    Driver::GetDriver()->UnregisterStatement(m_handle);
    // The attribute store goes first: once it has left the connection's
    // store, no connection attribute reaches the descriptors being deleted.
    m_attributes.Attach(nullptr);
}

// Descriptors.

void Statement::SetExplicitDescriptor(AppDescriptor*& io_role, AppDescriptor* in_descriptor)
{
    // The role is written before the old descriptor is tested, so the comparison sees the new
    // assignment. Say D serves as both ARD and APD: replacing the ARD leaves D equal to m_APD and
    // its listener stays; replacing the APD afterwards finds D in neither role and unregisters it.
    AppDescriptor* previous = io_role;
    io_role = in_descriptor;
    // A descriptor that is both ARD and APD keeps its listener while it
    // still serves in the other role.
    if (previous->IsExplicit() && (previous != m_ARD) && (previous != m_APD))
    {
        previous->UnregisterListener(this);
    }
    if (in_descriptor->IsExplicit())
    {
        in_descriptor->RegisterListener(this);
    }
}

void Statement::SetARDExplicitDescriptor(AppDescriptor* in_descriptor)
{
    SetExplicitDescriptor(m_ARD, in_descriptor);
}

void Statement::SetAPDExplicitDescriptor(AppDescriptor* in_descriptor)
{
    SetExplicitDescriptor(m_APD, in_descriptor);
}

bool Statement::IsOriginalImplicitARD(AppDescriptor* in_descriptor) const
{
    return in_descriptor == m_implicitARD.Get();
}

bool Statement::IsOriginalImplicitAPD(AppDescriptor* in_descriptor) const
{
    return in_descriptor == m_implicitAPD.Get();
}

void Statement::DropDescriptor(Descriptor* in_descriptor)
{
    // A fetch or execution using the descriptor ends before it is let go.
    HandleLockHolder lock(m_criticalSection);
    if (!in_descriptor->IsExplicit())
    {
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"DropImplicitAppDesc")));
    }
    // One descriptor can hold both roles. Then both go back to the implicit descriptors, and the
    // listener is removed with the second change, when the descriptor serves nowhere any more.
    const bool wasAPD = (in_descriptor == m_APD);
    const bool wasARD = (in_descriptor == m_ARD);
    if (!wasAPD && !wasARD)
    {
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"ExplAppDescNotFound")));
    }
    if (wasAPD)
    {
        SetAPDExplicitDescriptor(m_implicitAPD.Get());
    }
    if (wasARD)
    {
        SetARDExplicitDescriptor(m_implicitARD.Get());
    }
}

// State, query manager and cursor name.

bool Statement::HasCursor()
{
    // TransitionState swaps the state under the same lock, and a cancel on another thread can
    // cause that swap. Without the lock the state could be deleted while it is asked.
    CriticalSectionLock lock(m_cancelCriticalSection);
    return m_state->HasCursor();
}

void Statement::SetDataEngine(AutoPtr<DSI::IDataEngine> in_dataEngine)
{
    m_dataEngine = std::move(in_dataEngine);
}

void Statement::ReplaceQueryManager(QueryManager* in_queryManager)
{
    // The manager and the engine change only inside the statement's own
    // calls, which never overlap: this call reads them without the lock, and
    // dropping nothing takes none.
    if ((nullptr == in_queryManager) && m_queryManager.IsNull() && m_dataEngine.IsNull())
    {
        return;
    }
    // The three owners live outside the locked block. A manager replaced by another one is
    // therefore deleted after this function has released the cancel lock, as is the data engine.
    AutoPtr<QueryManager> incoming(in_queryManager);
    AutoPtr<QueryManager> outgoing;
    AutoPtr<DSI::IDataEngine> engine;
    {
        CriticalSectionLock lock(m_cancelCriticalSection);
        if (in_queryManager != m_queryManager.Get())
        {
            outgoing = std::move(m_queryManager);
            m_queryManager = std::move(incoming);
        }
        else
        {
            // The caller passed the manager already held. Letting go of it here prevents a second
            // owner from deleting it when the function returns.
            incoming.Detach();
        }
        if (nullptr == in_queryManager)
        {
            // The data engine goes after the manager whose query it made.
            outgoing.Attach(nullptr);
            engine = std::move(m_dataEngine);
        }
    }
}

void Statement::SetCursorName(const tavro_wstring& in_name)
{
    HandleLockHolder lock(m_criticalSection);
    // Both prefixes are kept for names made by the driver, such as the default one given in
    // Initialize.
    if (in_name.StartsWith(tavro_wstring(L"SQL_CUR")) || in_name.StartsWith(tavro_wstring(L"SQLCUR")))
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_CURSOR_NAME, Support::ODBC_ERROR,
                                  tavro_wstring(L"CursorNameBeginWithReservedPrefix")));
    }
    // The data store hears the name first. If it raises, m_cursorName still holds the old name and
    // the two sides agree.
    m_dsiStatement->NotifyCursorNameChange(in_name);
    m_cursorName = in_name;
}

bool Statement::IsSpecialAttrToSetOnStmt(int32_t in_attribute)
{
    switch (in_attribute)
    {
    case SQL_ATTR_CURSOR_SENSITIVITY:
    case SQL_ATTR_CURSOR_SCROLLABLE:
    case SQL_ATTR_CURSOR_TYPE:
    case SQL_ATTR_CONCURRENCY:
    case SQL_ATTR_SIMULATE_CURSOR:
    case SQL_ATTR_USE_BOOKMARKS:
        return true;
    default:
        return false;
    }
}

bool Statement::ShouldQENHandlePushedParams(const Support::SqlTypeMetadata& in_sqlType,
                                            const Support::SqlCTypeMetadata& in_cType)
{
    // False only when both sides are character or binary. SQL_C_CHAR sent to SQL_VARCHAR gives
    // false; SQL_C_LONG to SQL_VARCHAR and SQL_C_CHAR to SQL_INTEGER both give true.
    return !in_sqlType.IsCharacterOrBinaryType() || !in_cType.IsCharacterOrBinaryType();
}

void Statement::SetAsyncExecution(bool in_isEnabled)
{
    // SQLCancel reads the same setting under this lock when it decides whether to clear the
    // diagnostics.
    CriticalSectionLock lock(GetConditionVariable());
    SetAsyncEnabled(in_isEnabled);
}

// The entry frame.

Statement::CancelMarksSection::CancelMarksSection(Statement& in_statement) : m_statement(in_statement)
{
    // The lock comes first, then the section is counted in the shared word. The count is what
    // tells code that does not take the lock, such as the quick test in
    // CheckAndThrowCanceledOperation, that marks may be changing.
    m_statement.m_cancelCriticalSection.Enter();
    m_statement.SharedWord().fetch_add(MARKS_SECTION);
}

Statement::CancelMarksSection::~CancelMarksSection()
{
    // Undone in the reverse order: the word stops showing the section while the lock is still
    // held, so the next holder does not find a count left by this one.
    m_statement.SharedWord().fetch_sub(MARKS_SECTION);
    m_statement.m_cancelCriticalSection.Leave();
}

void Statement::EnterCancelableFunctionAgainstSection()
{
    CancelMarksSection section(*this);
    // A mark found at entry comes from a cancel that arrived before this call, so it must not end
    // the new call. The data store is cleared before the mark; if ClearCancel raises, the mark
    // remains and the next entry tries again.
    if (0 != (section.Marks() & MARK_CANCELED))
    {
        // A failure here leaves the frame unreported, locks released.
        m_dsiStatement->ClearCancel();
        section.Clear(MARK_CANCELED);
    }
    section.Set(MARK_RUNNING);
}

void Statement::LeaveCancelableFunctionAgainstSection()
{
    // A cancel that arrived meanwhile stays marked until the next entry.
    CancelMarksSection section(*this);
    section.Clear(MARK_RUNNING);
}

namespace {

/// The connection's lock, unless the driver lets the statements of one
/// connection run at the same time.
class ConnectionLockScope
{
public:
    // The decision is taken once and kept as a pointer. The destructor follows the pointer and
    // does not read the driver setting again, so Enter and Leave stay paired even if the setting
    // changes in between.
    ConnectionLockScope(Connection* in_connection, bool in_isWanted)
        : m_lock((in_isWanted && !Driver::s_allowIncreasedStmtConc) ? &in_connection->GetCriticalSection() : nullptr)
    {
        if (nullptr != m_lock)
        {
            m_lock->Enter();
        }
    }

    ~ConnectionLockScope()
    {
        if (nullptr != m_lock)
        {
            m_lock->Leave();
        }
    }

    ConnectionLockScope(const ConnectionLockScope&) = delete;
    ConnectionLockScope& operator=(const ConnectionLockScope&) = delete;

private:
    Support::CriticalSection* m_lock;
};

// Marks a cursor's close for its life, for SQLCancel from another thread.
class ClosingCursorScope
{
public:
    // With in_isClosing false the pointer stays null and the scope does nothing, which lets
    // SQLFreeStmt use one scope for all of its options.
    explicit ClosingCursorScope(std::atomic<bool>& io_flag, bool in_isClosing = true)
        : m_flag(in_isClosing ? &io_flag : nullptr)
    {
        if (nullptr != m_flag)
        {
            m_flag->store(true);
        }
    }

    ~ClosingCursorScope()
    {
        if (nullptr != m_flag)
        {
            m_flag->store(false);
        }
    }

    ClosingCursorScope(const ClosingCursorScope&) = delete;
    ClosingCursorScope& operator=(const ClosingCursorScope&) = delete;

private:
    std::atomic<bool>* m_flag;
};

void SendStep(const char* in_message)
{
    if (nullptr != in_message)
    {
        Support::StepUtilities::SendStepMessage(in_message);
    }
}

} // namespace

uint64_t Statement::CallQueryTimeOut()
{
    return m_dsiStatement->GetQueryTimeOutInForce();
}

template <class Call>
int16_t Statement::RunInFrame(const FrameSpec& in_frame, Call&& in_call)
{
    // The order is connection lock, statement lock, then the cancel lock inside the enter
    // functions, and the scopes release them in reverse. Code that needs more than one of them has
    // to keep this order, since two threads taking them crosswise would wait for each other for
    // ever.
    ConnectionLockScope connectionLock(m_parentConnection, in_frame.m_takesConnectionLock);
    SendStep(in_frame.m_getLockStep);
    HandleLockHolder statementLock(m_criticalSection);
    // The two kinds of frame on branches of their own: the non-cancelable
    // section is a plain local, not an optional every call sets up and tests.
    if (in_frame.m_isCancelable)
    {
        EnterCancelableFunction();
        SendStep(in_frame.m_cancelableStep);
        // RunGuarded is noexcept and returns failures as codes, so the running mark set above is
        // taken back on the line after next whatever the call does.
        const int16_t result = RunGuarded(in_frame, in_call);
        SendStep(in_frame.m_freeLockStep);
        LeaveCancelableFunction();
        return result;
    }
    // The section holds the cancel lock for the whole call, so a SQLCancel from another thread
    // waits until the call is over. Cursor closes are the exception: SQLCancel looks at
    // m_isClosingCursor before it asks for the lock.
    NonCancelableStatementSection nonCancelable(*this);
    const int16_t result = RunGuarded(in_frame, in_call);
    SendStep(in_frame.m_freeLockStep);
    return result;
}

bool Statement::DecideEntryLogging()
{
    // A log level has to lie above LOG_DEBUG to count; LOG_DEBUG itself does not. The trace alone
    // is enough even when there is no log.
    const bool isLogged = tavro_trace_on() || ((nullptr != m_log) && (m_log->GetLogLevel() > Support::LOG_DEBUG));
    m_entryLogging.store(isLogged ? ENTRY_LOGGED : ENTRY_QUIET, std::memory_order_relaxed);
    return isLogged;
}

namespace {

/// Hands the decision back on every way out of the frame: a state called
/// outside one asks the trace and the log itself.
class EntryLoggingScope
{
public:
    EntryLoggingScope(std::atomic<uint8_t>& io_decision, uint8_t in_undecided)
        : m_decision(io_decision), m_undecided(in_undecided)
    {
    }
    ~EntryLoggingScope() { m_decision.store(m_undecided, std::memory_order_relaxed); }

    EntryLoggingScope(const EntryLoggingScope&) = delete;
    EntryLoggingScope& operator=(const EntryLoggingScope&) = delete;

private:
    std::atomic<uint8_t>& m_decision;
    const uint8_t m_undecided;
};

} // namespace

template <class Call>
int16_t Statement::RunGuarded(const FrameSpec& in_frame, Call& in_call, bool in_isKnownSilent) noexcept
{
    // An exception of any kind ends in the handler below as SQL_ERROR with a diagnostic record.
    // The function is noexcept, so callers can rely on reaching their own clean-up after it.
    try
    {
        // One look at the trace and the log for the whole call; the state
        // layer under it reads the decision instead of asking again. A caller
        // that found both silent has looked already.
        EntryLoggingScope entryLogging(m_entryLogging, ENTRY_UNDECIDED);
        if (in_isKnownSilent)
        {
            m_entryLogging.store(ENTRY_QUIET, std::memory_order_relaxed);
        }
        else if (DecideEntryLogging())
        {
            if (tavro_trace_on())
            {
                tavro_trace(4, in_frame.m_function, __FILE__, __LINE__, "Entering function");
            }
            LogFunctionEntrance(m_log, LOG_CLASS, in_frame.m_entranceName);
        }
        // Records of the previous call go before the work starts. Without this, an old warning
        // would turn this call's SQL_SUCCESS into SQL_SUCCESS_WITH_INFO below.
        m_diagMgr.Clear();
        // The work the driver does itself in the call (the SQL engine's)
        // ends at the query time-out as the server's waits do.
        const Support::CallTimeOut::Scope bound(in_frame.m_isCancelable ? CallQueryTimeOut() : 0);
        const int16_t code = in_call();
        // Codes such as SQL_NO_DATA and SQL_NEED_DATA go back unchanged, even when records were
        // posted; only SQL_SUCCESS is checked against the diagnostics.
        if (SQL_SUCCESS != code)
        {
            return code;
        }
        // An error of one part that did not fail the call (a refused set of
        // a parameter array) still leaves a record: SQL_SUCCESS would tell
        // the application, and the driver manager, that there is none.
        return m_diagMgr.HasErrorOrWarning() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    catch (...)
    {
        return ReportCurrentException(LOG_CLASS, in_frame.m_function);
    }
}

template <class Call>
bool Statement::TryRunIdle(const FrameSpec& in_frame, Call&& in_call, int16_t& out_result)
{
    // CALLER states that the floating-point guard is already in place around this call, so none is
    // set up here.
    return TryRunIdleGuarded(in_frame, IdleGuard::CALLER, in_call, out_result);
}

bool Statement::IsSilent() const noexcept
{
    if (tavro_trace_on())
    {
        return false;
    }
    try
    {
        // Stricter than the entrance test: a log must be absent or switched off. One that skips
        // function entrances but still takes errors does not count as silent.
        return (nullptr == m_log) || (Support::LOG_OFF == m_log->GetLogLevel());
    }
    catch (...)
    {
        // The guarded road asks again and reports what it finds.
        return false;
    }
}

void Statement::NoteFetchFloatingPoint()
{
    // The answer is true only for the implicit ARD, in a state with a cursor, when the manager's
    // last fetch did no floating-point work. It is kept as the lock's entry count at this fetch
    // rather than as a plain flag, which ties it to this use of the statement.
    const bool isFree = (m_ARD == m_implicitARD.Get()) && m_state->HasCursor() && !m_queryManager.IsNull() &&
                        m_queryManager->IsLastFetchFloatingPointFree();
    m_floatingPointFreeFetchAt = isFree ? m_criticalSection.GetEntryCount() : FETCH_MAY_USE_FLOATING_POINT;
}

template <class Call>
int16_t Statement::RunIdleCall(const FrameSpec& in_frame, IdleGuard in_guard, Call& in_call)
{
    if (IdleGuard::CALLER == in_guard)
    {
        return RunGuarded(in_frame, in_call);
    }
    // Neither the caller's traps and rounding can disturb a call that does
    // no floating-point arithmetic, nor can it leave flags behind: the guard
    // would change nothing. The answer stands for the next fetch: whatever
    // road the cursor takes with the same bindings (no data, the row limit)
    // is integer work, a failure's report takes the guard itself, and a
    // state change withdraws the answer.
    if (IsFetchFloatingPointFree() && IsSilent())
    {
        // The last argument passes on that trace and log were both found silent, so RunGuarded
        // does not look a second time.
        return RunGuarded(in_frame, in_call, true);
    }
    FPExceptionDisabler floatingPointGuard;
    const int16_t result = RunGuarded(in_frame, in_call);
    // Asked after the call, because the cursor knows only then how the fetch went. A favourable
    // answer lets a following fetch take the road above without the guard.
    NoteFetchFloatingPoint();
    return result;
}

template <class Call>
bool Statement::TryRunIdleGuarded(const FrameSpec& in_frame, IdleGuard in_guard, Call&& in_call, int16_t& out_result)
{
    // Only a frame with nothing between its lock and its marks has this
    // road: no connection lock, no step messages.
    TAVRO_ASSERT(in_frame.m_isCancelable && !in_frame.m_takesConnectionLock && (nullptr == in_frame.m_getLockStep) &&
                 (nullptr == in_frame.m_cancelableStep) && (nullptr == in_frame.m_freeLockStep));
    // One atomic step does the work of three in the ordinary frame: admission of the call, the
    // statement lock and the running mark. It succeeds only when the statement is otherwise
    // unused; if not, nothing was changed and the caller goes through RunInFrame.
    constexpr uint64_t LOCKED_AND_MARKED = MARK_RUNNING | StatementLock::HELD;
    if (!TryAdmitAloneMarked(LOCKED_AND_MARKED))
    {
        return false;
    }
    // The word already shows the lock as held, and this call brings the lock object's own record
    // into line. OnReleasingInWord is its counterpart and has to come before the word is given
    // back, since another thread may own the lock right after that.
    m_criticalSection.OnTakenInWord();
    out_result = RunIdleCall(in_frame, in_guard, in_call);
    m_criticalSection.OnReleasingInWord();
    // The same two bits are given back in one step, which works only if nothing else has appeared
    // in the word. For instance, a SQLCancel that opened a section during the fetch makes this
    // fail, and the exit below is taken.
    if (TryEndAloneMarked(LOCKED_AND_MARKED))
    {
        return true;
    }
    // A cancel, a section, a call waiting for admission or one waiting for
    // the lock came meanwhile: the lock is still this thread's, and the
    // ordinary road's exit follows, in its order (the admission's waiters
    // are woken without the statement lock).
    m_criticalSection.OnTakenInWord();
    // Takes back the running mark first, then the lock, then the admission. The result of the call
    // is already in out_result, so the answer is true on this road as well.
    LeaveCancelableFunction();
    m_criticalSection.Leave();
    EndSynchronousOperation();
    return true;
}

// Tells whether a function sequence error is really the after-effect of a cancel. The plain load
// comes before the exchange so that the usual case writes nothing. The exchange uses the mark up:
// the first such call reports the cancel, and a second one gets its ordinary sequence error.
bool Statement::IsCallOnCursorClosedByCancel(const ErrorException& in_error)
{
    // Any call, not only a fetch: the one the driver manager passed on just
    // before the cancel (SQLNumResultCols, SQLDescribeCol, SQLGetData) finds
    // the cursor gone as well.
    return (Support::DIAG_FUNC_SQNCE_ERR == in_error.GetStateKey()) && m_isCursorClosedByCancel.load() &&
           m_isCursorClosedByCancel.exchange(false);
}

int16_t Statement::ReportCurrentException(const char* in_className, const char* in_function) noexcept
{
    // A fetch may run without the export's guard; making a failure's text
    // (message files, parameters) was never read for floating point, and
    // the guard costs nothing next to a failure.
    FPExceptionDisabler floatingPointGuard;
    try
    {
        try
        {
            // Raises the exception in flight once more so that the handlers can sort it by type.
            // The function must therefore be called from inside a catch block; with no exception
            // in flight this statement would end the process.
            throw;
        }
        catch (ErrorException& error)
        {
            // The application sees a cancelled operation, while the trace and the log below still
            // receive the sequence error that was actually raised.
            if (IsCallOnCursorClosedByCancel(error))
            {
                DSI::OperationCanceledException canceled(Support::ODBC_ERROR, tavro_wstring(L"OperationCanceled"));
                m_diagMgr.PostError(canceled);
            }
            else
            {
                m_diagMgr.PostError(error);
            }
            if (tavro_trace_on())
            {
                Support::Impl::TraceError(in_function, __FILE__, __LINE__, error);
            }
            if ((nullptr != m_log) && (m_log->GetLogLevel() >= Support::LOG_ERROR))
            {
                m_log->LogError(LOG_NAMESPACE, in_className, in_function, error);
            }
        }
        catch (const std::bad_alloc&)
        {
            // The allocation failure carries no text of the driver's, so a record with the memory
            // state is built for it here.
            ErrorException error(Support::DIAG_MEM_ALLOC_ERR, Support::ODBC_ERROR, tavro_wstring(L"MemAllocErr"));
            m_diagMgr.PostError(error);
            if (tavro_trace_on())
            {
                Support::Impl::TraceError(in_function, __FILE__, __LINE__, error);
            }
            if ((nullptr != m_log) && (m_log->GetLogLevel() >= Support::LOG_ERROR))
            {
                m_log->LogError(LOG_NAMESPACE, in_className, in_function, error);
            }
        }
        catch (...)
        {
            // Any other exception becomes a general error whose message takes the description of
            // the original one as its parameter.
            ErrorException error(Support::DIAG_GENERAL_ERROR,
                                 QEN_LOCALIZABLE_DIAG1(Support::ODBC_ERROR, tavro_wstring(L"GenErr1"),
                                                       ErrorException::GetCurrentExceptionLocalizableDiagnostic()));
            // The text is made now, while the exception it names is known.
            error.GetMessageText(m_messageSource, m_diagMgr.GetLocale());
            m_diagMgr.PostError(error);
            if (tavro_trace_on())
            {
                Support::Impl::TraceError(in_function, __FILE__, __LINE__, error);
            }
            if ((nullptr != m_log) && (m_log->GetLogLevel() >= Support::LOG_ERROR))
            {
                m_log->LogError(LOG_NAMESPACE, in_className, in_function, error);
            }
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, in_className, in_function)
    return SQL_ERROR;
}

int16_t Statement::Apply(TransitionResult&& in_result)
{
    // A state that offers no successor leaves a null pointer, and the transition then does
    // nothing. The new state is in place before the code goes back, so the application's next call
    // already meets it.
    TransitionState(in_result.m_nextState.Detach());
    return in_result.m_returnCode;
}

int16_t Statement::Apply(AutoPtr<StatementState>&& in_nextState)
{
    // For state functions that have no code of their own. RunGuarded still turns the result into
    // SQL_SUCCESS_WITH_INFO when a record was posted.
    TransitionState(in_nextState.Detach());
    return SQL_SUCCESS;
}

void Statement::TransitionState(StatementState* in_nextState)
{
    if (nullptr == in_nextState)
    {
        return;
    }
    // Another state may fetch another way.
    m_floatingPointFreeFetchAt = FETCH_MAY_USE_FLOATING_POINT;
    // A state change makes an earlier cancel's mark obsolete. SQLCancel itself passes through
    // here, which is why it sets the mark after its transition and not before.
    m_isCursorClosedByCancel.store(false);
    AutoPtr<StatementState> next(in_nextState);
    AutoPtr<StatementState> previous;
    bool hadCursor = false;
    bool wasNeedData = false;
    bool hasCursor = false;
    bool isNeedData = false;
    {
        // SQLCancel already holds this lock when it comes here, as does a non-cancelable call, so
        // the lock has to admit its owner a second time.
        CriticalSectionLock lock(m_cancelCriticalSection);
        hadCursor = m_state->HasCursor();
        wasNeedData = m_state->IsNeedDataState();
        // The next state is asked before it is moved into the member, because the local pointer is
        // empty afterwards and the connection is told of the differences only after the block.
        hasCursor = next->HasCursor();
        isNeedData = next->IsNeedDataState();
        // A state may name itself as its successor. Detaching leaves the member as the one owner;
        // otherwise the state would be deleted at the end of this function while still in use.
        if (next.Get() == m_state.Get())
        {
            next.Detach();
        }
        else
        {
            previous = std::move(m_state);
            m_state = std::move(next);
        }
    }
    // The old state is deleted after this function's own hold on the cancel lock has ended and
    // before the connection is told of the change.
    previous.Attach(nullptr);
    // The connection hears of changes only. Going from one state with a cursor to another with one
    // sends nothing, while going from no cursor to a cursor sends a single NotifyCursorOpened.
    if (hadCursor != hasCursor)
    {
        hasCursor ? m_parentConnection->NotifyCursorOpened() : m_parentConnection->NotifyCursorClosed();
    }
    if (wasNeedData != isNeedData)
    {
        isNeedData ? m_parentConnection->OnChildStatementEnteringNeedData()
                   : m_parentConnection->OnChildStatementExitingNeedData();
    }
}

void Statement::CheckAndThrowCanceledOperation()
{
    // A cancel marks itself only inside a section: with no mark and no
    // section open, none is under way, and the word is read without the lock.
    if (0 == (SharedWord().load() & (CANCEL_MARKS & ~MARK_RUNNING)))
    {
        return;
    }
    CriticalSectionLock lock(m_cancelCriticalSection);
    const uint64_t both = MARK_RUNNING | MARK_CANCELED;
    // Both marks are needed. A cancel mark alone belongs to a time when no function was running
    // and waits for the next entry to clear it. Read under the lock, the marks are those of a
    // finished section and not of one halfway through.
    if (both == (SharedWord().load() & both))
    {
        TAVROTHROW(DSI::OperationCanceledException(Support::ODBC_ERROR, tavro_wstring(L"OperationCanceled")));
    }
}

int16_t Statement::SQLCancel()
{
    // Has to be tested before the section is opened: the section would wait for the cancel lock,
    // which the closing call holds, and the interrupt would come too late to be of use.
    if (m_isClosingCursor.load())
    {
        // The close holds the cancel lock until it ends; what it waits for
        // is the server's answer, which SQLCancel may cut short.
        m_dsiStatement->InterruptClose();
        return SQL_SUCCESS;
    }
    CancelMarksSection section(*this);
    // Decided once and used down to the last line, so that diagnostics, transition and return code
    // follow the same view of who owns the statement.
    const bool isFunctionRunning = 0 != (section.Marks() & MARK_RUNNING);
    // A call admitted on another thread that has not yet entered its
    // cancelable part owns the statement as much as one inside it: the
    // cancel leaves its state and diagnostics alone (a cursor closed under
    // it would turn its fetch into a sequence error). Nothing of it can be
    // interrupted yet; the cancel has no effect on it.
    if (!isFunctionRunning && IsOperationExecutingSynchronously())
    {
        ODBC_FUNCTION_ENTRANCE(m_log, LOG_CLASS, "SQLCancel");
        return SQL_SUCCESS;
    }
    try
    {
        if (!isFunctionRunning)
        {
            bool isAsync = false;
            {
                CriticalSectionLock containerLock(GetConditionVariable());
                isAsync = IsAsyncEnabled();
            }
            // With asynchronous execution enabled the records are left as they are; otherwise an
            // idle statement starts the cancel with clean diagnostics, as the frame does for other
            // functions.
            if (!isAsync)
            {
                m_diagMgr.Clear();
            }
        }
        // The mark is set before the state passes the cancel on. If that makes a running data
        // store call return early, CheckAndThrowCanceledOperation waits for this section to end
        // and then finds both marks.
        section.Set(MARK_CANCELED);
        ODBC_FUNCTION_ENTRANCE(m_log, LOG_CLASS, "SQLCancel");
        AutoPtr<StatementState> next = m_state->SQLCancel();
        // A cancel that changes nothing leaves an earlier cancel's mark: the
        // call the driver manager passed on before that cancel closed the
        // cursor may still be on its way, and must hear it was cancelled.
        if (!isFunctionRunning && !next.IsNull())
        {
            // Both states are compared before the transition, since TransitionState takes over the
            // new one and deletes the old one.
            const bool closesCursor = m_state->HasCursor() && !next->HasCursor();
            TransitionState(next.Detach());
            // Stored after the transition, which resets the flag. It is true only if this cancel
            // took a cursor away, so that a call arriving late is told of the cancel instead of a
            // sequence error.
            m_isCursorClosedByCancel.store(closesCursor);
        }
        // A running function owns the state machine until it returns: a
        // state offered meanwhile is dropped.
        return m_diagMgr.HasWarning() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    catch (...)
    {
        try
        {
            ErrorException error = ErrorException::GetCurrentExceptionAsErrorException(Support::ODBC_ERROR);
            // The running function's diagnostics are its own.
            if (!isFunctionRunning)
            {
                m_diagMgr.PostError(error);
            }
            try
            {
                if (tavro_trace_on())
                {
                    Support::Impl::TraceError("SQLCancel", __FILE__, __LINE__, error);
                }
                if ((nullptr != m_log) && (m_log->GetLogLevel() >= Support::LOG_ERROR))
                {
                    m_log->LogError(LOG_NAMESPACE, LOG_CLASS, "SQLCancel", error);
                }
            }
            EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "SQLCancel")
        }
        catch (...)
        {
            TAVRO_TRACE(1, "TAVRO_ERROR_TRACE threw");
        }
        // The running function is marked cancelled and ends as such; its
        // diagnostics are its own, so an error here would have no record to
        // tell it. The failure is logged above.
        return isFunctionRunning ? SQL_SUCCESS : SQL_ERROR;
    }
}

NonCancelableStatementSection::NonCancelableStatementSection(Statement& in_statement) : m_section(in_statement)
{
    try
    {
        // As in a cancelable entry, an earlier cancel is cleared from the data store first and
        // from the marks second. The section is made outside RunGuarded, so a failure would reach
        // no record there; it is logged here before it goes on to the caller.
        if (0 != (m_section.Marks() & Statement::MARK_CANCELED))
        {
            in_statement.m_dsiStatement->ClearCancel();
            m_section.Clear(Statement::MARK_CANCELED);
        }
    }
    catch (...)
    {
        Support::Impl::LogAndSwallowCurrentException(in_statement.m_log, LOG_NAMESPACE, "NonCancelableStatementSection",
                                                     "NonCancelableStatementSection", __FILE__, __LINE__);
        TAVRO_TRACE(1, "Rethrowing current exception");
        throw;
    }
    // Without the running mark CheckAndThrowCanceledOperation has nothing to raise, so work inside
    // this section is not ended by a cancel.
    m_section.Clear(Statement::MARK_RUNNING);
}

NonCancelableStatementSection::~NonCancelableStatementSection() = default;

void Statement::OnTaskStarted()
{
    m_parentConnection->OnChildStatementStartAsync();
}

void Statement::OnTaskFinished()
{
    m_parentConnection->OnChildStatementFinishAsync();
}

// The statement functions.

template <class TValue>
void Statement::LogAttribute(const char* in_function, const char* in_format, const char* in_name, TValue in_value) const
{
    // Trace and log decide separately, so a line may go to both, to one or to neither. The format
    // has to take the name as a string first and the value second; callers cast the value to the
    // type their format names.
    if (tavro_trace_on())
    {
        tavro_trace(3, in_function, __FILE__, __LINE__, in_format, in_name, in_value);
    }
    if ((nullptr != m_log) && (m_log->GetLogLevel() >= Support::LOG_INFO))
    {
        m_log->LogInfo(LOG_NAMESPACE, LOG_CLASS, in_function, in_format, in_name, in_value);
    }
}

int16_t Statement::SQLBindCol(uint16_t in_column, int16_t in_targetType, void* in_target, int64_t in_bufferLength,
                              int64_t* in_indicator)
{
    return RunInFrame(Frame(FN_BIND_COL), [&]() -> int16_t {
        try
        {
            m_state->SQLBindCol(in_column, in_targetType, in_target, in_bufferLength, in_indicator);
        }
        catch (InvalidCTypeException& refusal)
        {
            // The ARD's refusal of the C type is the application's buffer
            // type, not a general error.
            TAVRO_ASSERT(!refusal.HasMessageParams());
            // Only the component and the message key are carried over, so a refusal with message
            // parameters would lose them; the assertion above guards that.
            TAVROTHROW(ErrorException(Support::DIAG_INVALID_APP_BUFFER_TYPE, refusal.GetComponentId(),
                                      refusal.GetMessageKeyOrText()));
        }
        // The state function returns nothing and reports failures by raising, so reaching this
        // line means success. The same holds for the other functions here that end this way.
        return SQL_SUCCESS;
    });
}

int16_t Statement::SQLBindParameter(uint16_t in_number, int16_t in_ioType, int16_t in_valueType,
                                    int16_t in_parameterType, uint64_t in_columnSize, int16_t in_decimalDigits,
                                    void* in_value, int64_t in_bufferLength, int64_t* in_indicator)
{
    return RunInFrame(Frame(FN_BIND_PARAMETER), [&]() -> int16_t {
        m_state->SQLBindParameter(in_number, in_ioType, in_valueType, in_parameterType, in_columnSize, in_decimalDigits,
                                  in_value, in_bufferLength, in_indicator);
        return SQL_SUCCESS;
    });
}

int16_t Statement::SQLCloseCursor()
{
    return RunInFrame(Frame(FN_CLOSE_CURSOR), [&]() -> int16_t {
        // The scope lasts through Apply, so SQLCancel can interrupt both the state's own close and
        // the deletion of the old state.
        ClosingCursorScope closing(m_isClosingCursor);
        return Apply(m_state->SQLCloseCursor());
    });
}

int16_t Statement::SQLColAttributeW(uint16_t in_column, uint16_t in_field, void* out_characterAttribute,
                                    int16_t in_bufferLength, int16_t* out_stringLength, int64_t* out_numericAttribute)
{
    const FrameSpec& frame = Frame(FN_COL_ATTRIBUTE);
    return RunInFrame(frame, [&]() -> int16_t {
        LogAttribute(frame.m_function, "FieldIdentifier: %s (%u)", StatementNames::ColAttrName(in_field),
                     static_cast<unsigned>(in_field));
        return Apply(m_state->SQLColAttributeW(in_column, in_field, out_characterAttribute, in_bufferLength,
                                               out_stringLength, out_numericAttribute));
    });
}

int16_t Statement::SQLDescribeColW(uint16_t in_column, void* out_name, int16_t in_bufferLength, int16_t* out_nameLength,
                                   int16_t* out_dataType, uint64_t* out_columnSize, int16_t* out_decimalDigits,
                                   int16_t* out_nullable)
{
    return RunInFrame(Frame(FN_DESCRIBE_COL), [&]() -> int16_t {
        m_state->SQLDescribeColW(in_column, out_name, in_bufferLength, out_nameLength, out_dataType, out_columnSize,
                                 out_decimalDigits, out_nullable);
        return SQL_SUCCESS;
    });
}

int16_t Statement::SQLDescribeParam(uint16_t in_number, int16_t* out_dataType, uint64_t* out_parameterSize,
                                    int16_t* out_decimalDigits, int16_t* out_nullable)
{
    return RunInFrame(Frame(FN_DESCRIBE_PARAM), [&]() -> int16_t {
        m_state->SQLDescribeParam(in_number, out_dataType, out_parameterSize, out_decimalDigits, out_nullable);
        DSI::ODBCSemantics* semantics = Driver::GetDriver()->GetSemantics();
        TAVRO_ASSERT(semantics);
        // The size is looked at only if the application asked for it; with a null pointer a size
        // of zero goes unnoticed here.
        if ((nullptr != out_parameterSize) && (0 == *out_parameterSize))
        {
            semantics->OnSqlDescribeParamReturnsZeroSize(*m_dsiStatement);
        }
        // The driver may adjust what the description reports.
        semantics->SQLDescribeParamPostHook(*m_dsiStatement, in_number, out_dataType, out_parameterSize,
                                            out_decimalDigits, out_nullable,
                                            *m_IPD->GetRecordOrDefault(in_number)->GetMetadata());
        return SQL_SUCCESS;
    });
}

int16_t Statement::EndTransaction(int16_t in_completionType, bool in_keepExecutedState)
{
    return RunInFrame(Frame(FN_END_TRANSACTION), [&]() -> int16_t {
        return Apply(m_state->EndTransaction(in_completionType, in_keepExecutedState));
    });
}

int16_t Statement::SQLExecDirectW(void* in_text, int32_t in_length)
{
    return RunInFrame(Frame(FN_EXEC_DIRECT), [&]() -> int16_t {
        // SQL_NTS, which is -3, stands for a null-terminated text and is let through. A length of
        // 0 or -1 is refused, and 5 is accepted. Raising inside the frame turns the refusal into a
        // diagnostic record and SQL_ERROR.
        if ((in_length <= 0) && (SQL_NTS != in_length))
        {
            TAVROTHROW(ErrorException(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, Support::ODBC_ERROR,
                                      tavro_wstring(L"InvalidStrOrBuffLen")));
        }
        return Apply(m_state->SQLExecDirectW(in_text, in_length));
    });
}

int16_t Statement::SQLExecute()
{
    return RunInFrame(Frame(FN_EXECUTE), [&]() -> int16_t { return Apply(m_state->SQLExecute()); });
}

int16_t Statement::SQLExtendedFetch(uint16_t in_orientation, int64_t in_offset, uint64_t* out_rowCount,
                                    uint16_t* out_rowStatus)
{
    return RunInFrame(Frame(FN_EXTENDED_FETCH), [&]() -> int16_t {
        return Apply(m_state->SQLExtendedFetch(in_orientation, in_offset, out_rowCount, out_rowStatus));
    });
}

int16_t Statement::SQLFetch()
{
    return RunInFrame(Frame(FN_FETCH), [&]() -> int16_t { return Apply(m_state->SQLFetch()); });
}

bool Statement::TrySQLFetchIdle(int16_t& out_result)
{
    // Makes the same state call as SQLFetch. On false the state was not called and out_result was
    // not set, so the caller goes on to SQLFetch.
    return TryRunIdle(
        Frame(FN_FETCH), [&]() -> int16_t { return Apply(m_state->SQLFetch()); }, out_result);
}

bool Statement::TrySQLFetchIdleGuardingAsNeeded(int16_t& out_result)
{
    // For a caller that has set up no floating-point guard: RunIdleCall sets it, or leaves it out
    // when the last fetch is known to do without.
    return TryRunIdleGuarded(
        Frame(FN_FETCH), IdleGuard::AS_NEEDED, [&]() -> int16_t { return Apply(m_state->SQLFetch()); }, out_result);
}

int16_t Statement::SQLFetchScroll(int16_t in_orientation, int64_t in_offset)
{
    return RunInFrame(Frame(FN_FETCH_SCROLL),
                      [&]() -> int16_t { return Apply(m_state->SQLFetchScroll(in_orientation, in_offset)); });
}

bool Statement::TrySQLFetchScrollIdle(int16_t in_orientation, int64_t in_offset, int16_t& out_result)
{
    // The counterpart of SQLFetchScroll for a caller that already holds the floating-point guard;
    // false means that SQLFetchScroll still has to be called.
    return TryRunIdle(
        Frame(FN_FETCH_SCROLL), [&]() -> int16_t { return Apply(m_state->SQLFetchScroll(in_orientation, in_offset)); },
        out_result);
}

bool Statement::TrySQLFetchScrollIdleGuardingAsNeeded(int16_t in_orientation, int64_t in_offset, int16_t& out_result)
{
    return TryRunIdleGuarded(
        Frame(FN_FETCH_SCROLL), IdleGuard::AS_NEEDED,
        [&]() -> int16_t { return Apply(m_state->SQLFetchScroll(in_orientation, in_offset)); }, out_result);
}

int16_t Statement::SQLFreeStmt(uint16_t in_option)
{
    return RunInFrame(Frame(FN_FREE_STMT), [&]() -> int16_t {
        // Only SQL_CLOSE marks the close. The other options, such as SQL_UNBIND, close no cursor,
        // and a SQLCancel during them should not try to interrupt one.
        ClosingCursorScope closing(m_isClosingCursor, SQL_CLOSE == in_option);
        return Apply(m_state->SQLFreeStmt(in_option));
    });
}

int16_t Statement::SQLGetCursorNameW(void* out_name, int16_t in_bufferLength, int16_t* out_nameLength)
{
    return RunInFrame(Frame(FN_GET_CURSOR_NAME), [&]() -> int16_t {
        m_state->SQLGetCursorNameW(out_name, in_bufferLength, out_nameLength);
        return SQL_SUCCESS;
    });
}

int16_t Statement::GetDataInFrame(uint16_t in_column, int16_t in_targetType, void* out_target, int64_t in_bufferLength,
                                  int64_t* out_indicator)
{
    // Caught here, before the frame's own handler, which would turn the end of the data into
    // SQL_ERROR with a record. Both the ordinary and the idle road come through this function and
    // so answer alike.
    try
    {
        return Apply(m_state->SQLGetData(in_column, in_targetType, out_target, in_bufferLength, out_indicator));
    }
    catch (NoDataException&)
    {
        // The column's data was all returned: no record.
        return SQL_NO_DATA;
    }
}

int16_t Statement::SQLGetData(uint16_t in_column, int16_t in_targetType, void* out_target, int64_t in_bufferLength,
                              int64_t* out_indicator)
{
    return RunInFrame(Frame(FN_GET_DATA), [&]() -> int16_t {
        return GetDataInFrame(in_column, in_targetType, out_target, in_bufferLength, out_indicator);
    });
}

bool Statement::TrySQLGetDataIdle(uint16_t in_column, int16_t in_targetType, void* out_target, int64_t in_bufferLength,
                                  int64_t* out_indicator, int16_t& out_result)
{
    return TryRunIdle(
        Frame(FN_GET_DATA),
        [&]() -> int16_t {
            // The frame of SQLGetData takes no connection lock and sends no step messages, which
            // TryRunIdleGuarded asserts. A change to that row of the table would rule out this
            // road.
            return GetDataInFrame(in_column, in_targetType, out_target, in_bufferLength, out_indicator);
        },
        out_result);
}

int16_t Statement::SQLGetStmtAttrW(int32_t in_attribute, void* out_value, int32_t in_bufferLength,
                                   int32_t* out_stringLength)
{
    const FrameSpec& frame = Frame(FN_GET_STMT_ATTR);
    return RunInFrame(frame, [&]() -> int16_t {
        LogAttribute(frame.m_function, "Attribute: %s (%d)", StatementNames::StmtAttrName(in_attribute),
                     static_cast<int>(in_attribute));
        m_state->SQLGetStmtAttrW(in_attribute, out_value, in_bufferLength, out_stringLength);
        return SQL_SUCCESS;
    });
}

int16_t Statement::SQLMoreResults()
{
    return RunInFrame(Frame(FN_MORE_RESULTS), [&]() -> int16_t { return Apply(m_state->SQLMoreResults()); });
}

int16_t Statement::SQLNumParams(int16_t* out_count)
{
    return RunInFrame(Frame(FN_NUM_PARAMS), [&]() -> int16_t {
        m_state->SQLNumParams(out_count);
        return SQL_SUCCESS;
    });
}

int16_t Statement::SQLNumResultCols(int16_t* out_count)
{
    return RunInFrame(Frame(FN_NUM_RESULT_COLS), [&]() -> int16_t {
        m_state->SQLNumResultCols(out_count);
        return SQL_SUCCESS;
    });
}

int16_t Statement::SQLParamData(void** out_value)
{
    // SQL_NEED_DATA leaves the frame as it is, and the state for the next value is installed
    // before the application sees the code.
    return RunInFrame(Frame(FN_PARAM_DATA), [&]() -> int16_t { return Apply(m_state->SQLParamData(out_value)); });
}

int16_t Statement::SQLPrepareW(void* in_text, int32_t in_length)
{
    return RunInFrame(Frame(FN_PREPARE), [&]() -> int16_t { return Apply(m_state->SQLPrepareW(in_text, in_length)); });
}

int16_t Statement::SQLPutData(void* in_data, int64_t in_length)
{
    // Each piece is a frame of its own. The locks are released between pieces, and records posted
    // for one piece are cleared when the next one arrives.
    return RunInFrame(Frame(FN_PUT_DATA), [&]() -> int16_t { return Apply(m_state->SQLPutData(in_data, in_length)); });
}

int16_t Statement::SQLRowCount(int64_t* out_rowCount)
{
    return RunInFrame(Frame(FN_ROW_COUNT), [&]() -> int16_t {
        m_state->SQLRowCount(out_rowCount);
        return SQL_SUCCESS;
    });
}

int16_t Statement::SQLSetCursorNameW(void* in_name, int16_t in_length)
{
    return RunInFrame(Frame(FN_SET_CURSOR_NAME), [&]() -> int16_t {
        m_state->SQLSetCursorNameW(in_name, in_length);
        return SQL_SUCCESS;
    });
}

int16_t Statement::SQLSetPos(uint64_t in_row, uint16_t in_operation, uint16_t in_lockType)
{
    return RunInFrame(Frame(FN_SET_POS),
                      [&]() -> int16_t { return Apply(m_state->SQLSetPos(in_row, in_operation, in_lockType)); });
}

int16_t Statement::SQLSetStmtAttrW(int32_t in_attribute, void* in_value, int32_t in_length)
{
    const FrameSpec& frame = Frame(FN_SET_STMT_ATTR);
    return RunInFrame(frame, [&]() -> int16_t {
        LogAttribute(frame.m_function, "Attribute: %s (%d)", StatementNames::StmtAttrName(in_attribute),
                     static_cast<int>(in_attribute));
        m_state->SQLSetStmtAttrW(in_attribute, in_value, in_length);
        return SQL_SUCCESS;
    });
}

int16_t Statement::ExecuteCatalogFunction(CatalogFunctionId in_function,
                                          const std::vector<Support::Variant>& in_arguments)
{
    // The catalog functions share one frame, so trace and log name ExecuteCatalogFunction for each
    // of them and in_function alone tells which one runs.
    return RunInFrame(Frame(FN_CATALOG_FUNCTION),
                      [&]() -> int16_t { return Apply(m_state->ExecuteCatalogFunction(in_function, in_arguments)); });
}

// What the catalog checks read.

const Support::AttributeData* Statement::GetInfo(uint16_t in_infoType) const
{
    return m_parentConnection->GetInfo(in_infoType);
}

bool Statement::HasSchemaSupport() const
{
    return DSI::DSIPropertyUtilities::HasSchemaSupport(m_parentConnection->GetDSIConnection());
}

uint64_t Statement::GetStatementAttribute(int32_t in_attribute) const
{
    const Support::AttributeData* value = m_attributes->GetAttribute(in_attribute);
    // A missing attribute reads as 0, which callers cannot tell from a stored 0.
    return (nullptr == value) ? 0 : value->GetUIntNativeValue();
}

tavro_wstring Statement::GetDriverFilterForNullCatalog(DSI::DSIMetadataTableID in_tableId) const
{
    return Driver::GetDriver()->GetSemantics()->GetFilterForNullCatalog(in_tableId, *m_dsiStatement);
}

} // namespace ODBC
} // namespace Tavro
