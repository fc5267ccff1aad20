// SQLAllocHandle and SQLFreeHandle: the only calls that move the library
// state. The first environment creates the driver and makes the library
// ready; freeing the last one destroys the driver and makes it not
// initialised again. Environment and connection handles are allocated and
// freed under the entry lock, so that the driver is made and destroyed by one
// thread at a time; statements and descriptors rely on the handle maps and
// their connection.
#include "ODBC/HandleRelease.h"

#include "ODBC/ClosedCalls.h"
#include "ODBC/Connection.h"
#include "ODBC/Descriptor.h"
#include "ODBC/DiagManager.h"
#include "ODBC/Driver.h"
#include "ODBC/EntryReporting.h"
#include "ODBC/Environment.h"
#include "ODBC/EventHandlerHelper.h"
#include "ODBC/FPExceptionDisabler.h"
#include "ODBC/LibraryState.h"
#include "ODBC/ObjectHandles.h"
#include "ODBC/ProfileLogger.h"
#include "ODBC/Statement.h"
#include "ODBC/TaskReporting.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/Platform.h"
#include "Support/Tavro.h"
#include "Support/TavroSettingReader.h"
#include "Support/Variant.h"
#include "Support/tavro_wstring.h"
#include "Tools/trace.h"

#include <sql.h>
#include <sqlext.h>

#include <string>

namespace Tavro {
namespace ODBC {

namespace {

using LibraryState::GateKind;
using Support::AutoPtr;
using Support::ILogger;

const char* const ALLOC_NAME = "SQLAllocHandle";
const char* const FREE_NAME = "SQLFreeHandle";
const char* const RELEASE_TRACE_NAME = "DoSQLFreeHandle";
const char* const ENTRY_CLASS = EntryReporting::ENTRY_CLASS;

/// Environments and connections are allocated and freed under the entry
/// lock; statements and descriptors are not.
Support::CriticalSection* EntryLockFor(SQLSMALLINT in_handleType)
{
    return ((SQL_HANDLE_ENV == in_handleType) || (SQL_HANDLE_DBC == in_handleType)) ? &LibraryState::GetEntryLock()
                                                                                     : nullptr;
}

/// The entry lock for the handle type, if it takes one: while the thread
/// waits for it its calls do not count, so that it never holds up the
/// release of the last environment, which holds the lock.
class EntryLockHold
{
public:
    explicit EntryLockHold(SQLSMALLINT in_handleType) : m_lock(EntryLockFor(in_handleType))
    {
        if (nullptr != m_lock)
        {
            LibraryState::CallsNotCounted whileWaiting;
            m_lock->Enter();
        }
    }

    ~EntryLockHold()
    {
        if (nullptr != m_lock)
        {
            m_lock->Leave();
        }
    }

    EntryLockHold(const EntryLockHold&) = delete;
    EntryLockHold& operator=(const EntryLockHold&) = delete;

private:
    Support::CriticalSection* m_lock;
};

void LogInfoLine(ILogger* in_log, const char* in_function, const char* in_text) noexcept
{
    try
    {
        if ((nullptr != in_log) && (in_log->GetLogLevel() >= Support::LOG_INFO))
        {
            in_log->LogInfo("", ENTRY_CLASS, in_function, "%s", in_text);
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(in_log, "", ENTRY_CLASS, in_function)
}

void LogErrorLine(ILogger* in_log, const char* in_namespace, const char* in_class, const char* in_function,
                  const char* in_text) noexcept
{
    try
    {
        if ((nullptr != in_log) && (in_log->GetLogLevel() >= Support::LOG_ERROR))
        {
            in_log->LogError(in_namespace, in_class, in_function, "%s", in_text);
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(in_log, in_namespace, in_class, in_function)
}

Support::ErrorException MakeError(Support::DiagState in_state, const wchar_t* in_key)
{
    return Support::ErrorException(in_state, Support::ODBC_ERROR, Support::tavro_wstring(in_key));
}

// ---------------------------------------------------------------------------
// Allocation

/// The driver that the first environment allocation made. Unless the library
/// became ready with it, it is destroyed when the call leaves, after the exit
/// line (which still goes to its log): declared before the profile logger.
class NewDriverHold
{
public:
    explicit NewDriverHold(bool in_isNew) : m_isNew(in_isNew), m_isKept(false) {}

    ~NewDriverHold()
    {
        if (m_isNew && !m_isKept && m_handedOver.IsNull() && (nullptr != Driver::GetExistingDriver()))
        {
            m_handedOver = Driver::TakeDriver();
        }
    }

    NewDriverHold(const NewDriverHold&) = delete;
    NewDriverHold& operator=(const NewDriverHold&) = delete;

    /// The library is ready with it.
    void Keep() { m_isKept = true; }

    /// Holds a driver that releasing its last environment handed over, to be
    /// destroyed with the hold.
    void Adopt(AutoPtr<Driver>& io_driver)
    {
        if (!io_driver.IsNull())
        {
            m_handedOver.Attach(io_driver.Detach());
        }
    }

private:
    bool m_isNew;
    bool m_isKept;
    AutoPtr<Driver> m_handedOver;
};

/// Releases an environment that the allocation registered but does not
/// hand out, and nulls the handle. A driver handed over with it (the
/// environment was its last) goes to the hold and the library is not
/// initialised any more.
void ReleaseUnusedEnvironment(Driver& io_driver, SQLHANDLE* io_handle, NewDriverHold& io_hold)
{
    if (nullptr != *io_handle)
    {
        AutoPtr<Driver> handedOver;
        io_driver.FreeEnvironment(*io_handle, handedOver);
        // A driver handed over left the library not initialised.
        if (!handedOver.IsNull())
        {
            io_hold.Adopt(handedOver);
        }
    }
    *io_handle = nullptr;
}

/// Whether the releasing calls of an unloading process succeed silently, read
/// afresh each time the library becomes ready. False when it cannot be read.
bool ReadRelaxedCleanupSetting(ILogger* in_log, bool& out_isRelaxed) noexcept
{
    const char* const function = "SetFakeCleanupDuringStaticDestruction";
    try
    {
        const std::string value = Support::TavroSettingReader::ReadSetting("RelaxedErrorReportingDuringUnload");
        out_isRelaxed = !value.empty() &&
                        Support::Variant(Support::tavro_wstring(value.data(), static_cast<int32_t>(value.size()),
                                                                Support::ENC_UTF_8))
                            .GetBoolValue();
        return true;
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(in_log, "<ANONYMOUS NAMESPACE>", "<NAMESPACE SCOPE>", function)
    return false;
}

/// The first environment exists: the library becomes ready, unless its
/// setting cannot be read or the exit handler cannot be registered; then the
/// environment is released again.
SQLRETURN CompleteFirstEnvironment(Driver& io_driver, ILogger* in_log, SQLRETURN in_created, SQLHANDLE* io_handle,
                                   NewDriverHold& io_hold)
{
    bool isRelaxed = false;
    if (ReadRelaxedCleanupSetting(in_log, isRelaxed))
    {
        LibraryState::SetRelaxedCleanup(isRelaxed);
        if (LibraryState::RegisterMarkDriverDestroyedOnce())
        {
            LibraryState::Set(LibraryState::READY);
            io_hold.Keep();
            return in_created;
        }
        TAVRO_TRACE(1, "atexit() failed:");
        LogErrorLine(in_log, "<GLOBAL NAMESPACE>", "<NAMESPACE SCOPE>", ALLOC_NAME, "atexit() failed:");
    }
    // Released here rather than through the release call, so that the driver
    // outlives this call's exit line.
    ReleaseUnusedEnvironment(io_driver, io_handle, io_hold);
    return SQL_ERROR;
}

SQLRETURN AllocateEnvironment(Driver& io_driver, ILogger* in_log, SQLHANDLE in_input, SQLHANDLE* out_handle,
                              bool in_isFirst, NewDriverHold& io_hold)
{
    LogInfoLine(in_log, ALLOC_NAME, "Allocating environment handle.");
    if (nullptr != in_input)
    {
        LogErrorLine(in_log, "", ENTRY_CLASS, ALLOC_NAME, "Invalid non-null handle.");
        return SQL_INVALID_HANDLE;
    }
    const SQLRETURN created = io_driver.CreateEnvironment(out_handle);
    if (!SQL_SUCCEEDED(created))
    {
        // A creation may fail after registering the environment and writing
        // its handle; neither may outlive the failure (nor the driver, for a
        // first environment).
        ReleaseUnusedEnvironment(io_driver, out_handle, io_hold);
        return created;
    }
    return in_isFirst ? CompleteFirstEnvironment(io_driver, in_log, created, out_handle, io_hold) : created;
}

SQLRETURN AllocateConnection(Driver& io_driver, ILogger* in_log, EventHandlerHelper& io_events, SQLHANDLE in_input,
                             SQLHANDLE* out_handle)
{
    LogInfoLine(in_log, ALLOC_NAME, "Allocating connection handle.");
    static_cast<void>(io_driver);
    HandleCall<Environment> call(in_input);
    Environment* environment = call.Get();
    if (nullptr == environment)
    {
        LogErrorLine(in_log, "", ENTRY_CLASS, ALLOC_NAME, ObjectHandles<Environment>::INVALID_HANDLE_TEXT);
        return SQL_INVALID_HANDLE;
    }
    io_events.StartEnvironmentFunction(&environment->GetDSIEnvironment());
    return environment->SQLAllocHandle(SQL_HANDLE_DBC, in_input, out_handle);
}

/// A statement or a descriptor, allocated by its connection.
SQLRETURN AllocateOnConnection(ILogger* in_log, EventHandlerHelper& io_events, SQLSMALLINT in_handleType,
                               SQLHANDLE in_input, SQLHANDLE* out_handle)
{
    if (SQL_HANDLE_STMT == in_handleType)
    {
        LogInfoLine(in_log, ALLOC_NAME, "Allocating statement handle.");
    }
    HandleCall<Connection> call(in_input);
    Connection* connection = call.Get();
    if (nullptr == connection)
    {
        LogErrorLine(in_log, "", ENTRY_CLASS, ALLOC_NAME, ObjectHandles<Connection>::INVALID_HANDLE_TEXT);
        return SQL_INVALID_HANDLE;
    }
    io_events.StartConnectionFunction(connection->GetDSIConnection());
    return connection->SQLAllocHandle(in_handleType, in_input, out_handle);
}

SQLRETURN AllocateByType(Driver& io_driver, ILogger* in_log, SQLSMALLINT in_handleType, SQLHANDLE in_input,
                         SQLHANDLE* out_handle, bool in_isFirst, NewDriverHold& io_hold)
{
    EventHandlerHelper events(SQL_API_SQLALLOCHANDLE, io_driver.GetEventHandler());
    switch (in_handleType)
    {
        case SQL_HANDLE_ENV:
            return AllocateEnvironment(io_driver, in_log, in_input, out_handle, in_isFirst, io_hold);
        case SQL_HANDLE_DBC:
            return AllocateConnection(io_driver, in_log, events, in_input, out_handle);
        case SQL_HANDLE_STMT:
        case SQL_HANDLE_DESC:
            return AllocateOnConnection(in_log, events, in_handleType, in_input, out_handle);
        default:
            return SQL_ERROR;
    }
}

/// The allocation under the entry lock (environments and connections). Only
/// an environment allocation may make a driver: another kind finding the
/// library not ready once it holds the lock has an input handle of no live
/// environment.
SQLRETURN AllocateUnderLock(SQLSMALLINT in_handleType, SQLHANDLE in_input, SQLHANDLE* out_handle)
{
    EntryLockHold lock(in_handleType);
    const LibraryState::State oldState = LibraryState::Get();
    if (LibraryState::READY != oldState)
    {
        if ((SQL_HANDLE_ENV != in_handleType) || (LibraryState::DESTROYED == oldState))
        {
            return (SQL_HANDLE_ENV == in_handleType) ? SQL_ERROR : SQL_INVALID_HANDLE;
        }
    }
    const bool isFirst = (LibraryState::NOT_INITIALIZED == oldState);
    NewDriverHold hold(isFirst);
    Driver* driver = isFirst ? Driver::GetDriver() : Driver::GetExistingDriver();
    if (nullptr == driver)
    {
        return SQL_INVALID_HANDLE;
    }
    ILogger* log = driver->GetDSILog();
    if (nullptr == log)
    {
        Support::Platform::LogToStdErr("[ODBC] Failed to initialize IDriver log, check that a non-null log is being "
                                       "returned for your IDriver instance.");
        return SQL_ERROR;
    }
    ProfileLogger profile(ALLOC_NAME);
    const SQLRETURN result = AllocateByType(*driver, log, in_handleType, in_input, out_handle, isFirst, hold);
    if ((SQL_ERROR == result) && (SQL_HANDLE_ENV != in_handleType))
    {
        *out_handle = nullptr;
    }
    return result;
}

/// Inside a catch block: an exception of an allocation, reported on the
/// input handle's object once the library is ready.
SQLRETURN ReportAllocationFailure(SQLSMALLINT in_handleType, SQLHANDLE in_input) noexcept
{
    if (LibraryState::READY != LibraryState::Get())
    {
        return SQL_ERROR;
    }
    ILogger* log = TaskReporting::GetDriverLog();
    try
    {
        Support::ErrorException error = Support::ErrorException::GetCurrentExceptionAsErrorException(Support::ODBC_ERROR);
        try
        {
            if (tavro_trace_on())
            {
                Support::Impl::TraceError(ALLOC_NAME, __FILE__, __LINE__, error);
            }
            if ((nullptr != log) && (log->GetLogLevel() >= Support::LOG_ERROR))
            {
                log->LogError("", ENTRY_CLASS, ALLOC_NAME, error);
            }
        }
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(log, "", ENTRY_CLASS, ALLOC_NAME)
        DiagManager* diagnostics = nullptr;
        if (SQL_HANDLE_ENV == in_handleType)
        {
            Support::Platform::LogToStdErr("[ODBC] Failed to allocate environment handle: " +
                                           error.GetMessageKeyOrText().GetAsUTF8());
        }
        else if (SQL_HANDLE_DBC == in_handleType)
        {
            diagnostics = EntryReporting::MapDiagnostics<Environment>(in_input);
        }
        else if ((SQL_HANDLE_STMT == in_handleType) || (SQL_HANDLE_DESC == in_handleType))
        {
            diagnostics = EntryReporting::MapDiagnostics<Connection>(in_input);
        }
        if (nullptr != diagnostics)
        {
            diagnostics->Clear();
            diagnostics->PostError(error);
        }
    }
    catch (...)
    {
        try
        {
            Support::Platform::LogToStdErr("[ODBC] Unknown error.");
        }
        catch (...)
        {
            // Nothing is left to report with.
        }
    }
    return SQL_ERROR;
}

/// Without a place for the new handle nothing is allocated (and no driver
/// made): HY009 on the input handle's object.
SQLRETURN RefuseNullOutputPointer(SQLSMALLINT in_handleType, SQLHANDLE in_input) noexcept
{
    if (LibraryState::READY != LibraryState::Get())
    {
        return SQL_ERROR;
    }
    ProfileLogger profile(ALLOC_NAME);
    const Support::tavro_wstring key(L"InvalidNullOutputHandlePtr");
    if (SQL_HANDLE_DBC == in_handleType)
    {
        EntryReporting::LogErrorMessage<Environment>(in_input, Support::DIAG_INVALID_NULL_PTR, key, ALLOC_NAME);
    }
    else if ((SQL_HANDLE_STMT == in_handleType) || (SQL_HANDLE_DESC == in_handleType))
    {
        EntryReporting::LogErrorMessage<Connection>(in_input, Support::DIAG_INVALID_NULL_PTR, key, ALLOC_NAME);
    }
    return SQL_ERROR;
}

SQLRETURN AllocateHandle(SQLSMALLINT in_handleType, SQLHANDLE in_input, SQLHANDLE* out_handle) noexcept
{
    if (nullptr == out_handle)
    {
        return RefuseNullOutputPointer(in_handleType, in_input);
    }
    *out_handle = nullptr;
    try
    {
        return AllocateUnderLock(in_handleType, in_input, out_handle);
    }
    catch (...)
    {
        *out_handle = nullptr;
        return ReportAllocationFailure(in_handleType, in_input);
    }
}

// ---------------------------------------------------------------------------
// Release

void TraceAndLogInfo(ILogger* in_log, const char* in_text) noexcept
{
    TAVRO_TRACE(3, "%s", in_text);
    LogInfoLine(in_log, FREE_NAME, in_text);
}

template <class TObject>
SQLRETURN RefuseUnknownHandle(ILogger* in_log) noexcept
{
    if (tavro_trace_on())
    {
        Support::Impl::TraceError(RELEASE_TRACE_NAME, __FILE__, __LINE__, "%s",
                                  ObjectHandles<TObject>::INVALID_HANDLE_TEXT);
    }
    LogErrorLine(in_log, "", ENTRY_CLASS, FREE_NAME, ObjectHandles<TObject>::INVALID_HANDLE_TEXT);
    return SQL_INVALID_HANDLE;
}

/// A task still held on the object's statements may be running on a pool
/// thread: deleting them under it is refused, the objects are kept.
void RefuseWhileTasksAreHeld(bool in_hasTask)
{
    if (in_hasTask)
    {
        throw MakeError(Support::DIAG_FUNC_SQNCE_ERR, L"FuncSeqErr");
    }
}

/// A call another thread makes on the object, or on one it holds, would
/// outlive it: the release is refused and the objects are kept. The refusal
/// is posted on the refused handle's diagnostics as a refusal, which the
/// running call does not take for a failure of its own.
template <class... TObjects>
SQLRETURN RefuseBesideOtherCalls(ILogger* in_log, TObjects&... io_objects) noexcept
{
    try
    {
        Support::ErrorException refusal = MakeError(Support::DIAG_FUNC_SQNCE_ERR, L"FuncSeqErr");
        LogErrorLine(in_log, "", ENTRY_CLASS, FREE_NAME, "Another thread's call is inside the handle.");
        (io_objects.GetDiagManager().PostRefusal(refusal), ...);
    }
    catch (...)
    {
        // The code alone tells the application, as for a report that
        // cannot be made anywhere else.
    }
    return SQL_ERROR;
}

/// An environment goes only after its connections: freeing it with one still
/// allocated is a sequence error, and every handle is kept. The entry lock,
/// which connections are allocated and freed under, is held.
void RefuseWhileConnectionsAreAllocated(Environment& in_environment)
{
    if (0 != in_environment.NumAssociatedConnections())
    {
        throw MakeError(Support::DIAG_FUNC_SQNCE_ERR, L"FuncSeqErr");
    }
}

SQLRETURN FreeEnvironment(Driver& io_driver, ILogger* in_log, SQLHANDLE in_handle, AutoPtr<Driver>& io_handedOver)
{
    TraceAndLogInfo(in_log, "Freeing environment handle.");
    ClosedCalls closed;
    {
        HandleCall<Environment> call(in_handle);
        Environment* environment = call.Get();
        if (nullptr == environment)
        {
            return SQL_INVALID_HANDLE;
        }
        RefuseWhileConnectionsAreAllocated(*environment);
        if (!closed.TryClose(io_driver.GetEnvironmentHandleMap().CallsOf(in_handle), 1))
        {
            return RefuseBesideOtherCalls(in_log, *environment);
        }
    }
    const SQLRETURN result = io_driver.FreeEnvironment(in_handle, io_handedOver);
    if (SQL_SUCCESS == result)
    {
        closed.Keep();
    }
    return result;
}

SQLRETURN FreeConnection(ILogger* in_log, EventHandlerHelper& io_events, SQLHANDLE in_handle)
{
    TraceAndLogInfo(in_log, "Freeing connection handle.");
    HandleCall<Connection> call(in_handle);
    Connection* connection = call.Get();
    if (nullptr == connection)
    {
        return RefuseUnknownHandle<Connection>(in_log);
    }
    io_events.StartConnectionFunction(connection->GetDSIConnection());
    RefuseWhileTasksAreHeld(connection->HasStatementWithTask());
    ClosedCalls closed;
    if (!closed.TryClose(Driver::GetDriverUnchecked()->GetConnectionHandleMap().CallsOf(in_handle), 1) ||
        !connection->TryCloseChildCalls(closed, true))
    {
        return RefuseBesideOtherCalls(in_log, *connection);
    }
    const SQLRETURN result = connection->GetParentEnvironment()->SQLFreeHandle(SQL_HANDLE_DBC, in_handle);
    if (SQL_SUCCESS == result)
    {
        closed.Keep();
    }
    return result;
}

/// Inside a catch block: the refusal of a statement's release, posted while
/// the release's own call still holds the statement. It is the one record of
/// the statement, which stays valid, and of its connection, from which
/// unixODBC reads a failed statement release.
SQLRETURN RefuseStatementRelease(ILogger* in_log, Statement& io_statement) noexcept
{
    Support::Impl::LogAndSwallowCurrentException(in_log, "", ENTRY_CLASS, FREE_NAME, __FILE__, __LINE__);
    const TaskReporting::ReportSite site{ENTRY_CLASS, FREE_NAME};
    for (DiagManager* diagnostics :
         {&io_statement.GetDiagManager(), &io_statement.GetParentConnection()->GetDiagManager()})
    {
        TaskReporting::RecordCurrentException(diagnostics, site, TaskReporting::OutOfMemoryReport::GENERAL_ERROR,
                                              TaskReporting::FailedReport::POST_GEN_ERR);
    }
    return SQL_ERROR;
}

SQLRETURN FreeStatement(ILogger* in_log, EventHandlerHelper& io_events, SQLHANDLE in_handle)
{
    TraceAndLogInfo(in_log, "Freeing statement handle.");
    HandleCall<Statement> call(in_handle);
    Statement* statement = call.Get();
    if (nullptr == statement)
    {
        return RefuseUnknownHandle<Statement>(in_log);
    }
    // A task still running on the pool, or any other call on the statement
    // or its descriptors, running or about to run, would outlive it: once
    // its records are closed none begins (the release's own call is inside
    // the statement's).
    ClosedCalls closed;
    try
    {
        io_events.StartStatementFunction(statement->GetDSIStatement());
        RefuseWhileTasksAreHeld(statement->HasRunningTask());
    }
    catch (...)
    {
        return RefuseStatementRelease(in_log, *statement);
    }
    if (!closed.TryCloseStatement(*statement, 1))
    {
        // On the connection too, from which unixODBC reads a failed
        // statement release.
        return RefuseBesideOtherCalls(in_log, *statement, *statement->GetParentConnection());
    }
    const SQLRETURN result = statement->GetParentConnection()->SQLFreeHandle(SQL_HANDLE_STMT, in_handle);
    if (SQL_SUCCESS == result)
    {
        closed.Keep();
    }
    return result;
}

SQLRETURN FreeDescriptor(ILogger* in_log, EventHandlerHelper& io_events, SQLHANDLE in_handle)
{
    TraceAndLogInfo(in_log, "Freeing descriptor handle.");
    HandleCall<Descriptor> call(in_handle);
    Descriptor* descriptor = call.Get();
    if (nullptr == descriptor)
    {
        return RefuseUnknownHandle<Descriptor>(in_log);
    }
    Connection* connection = descriptor->GetParentConnection();
    TAVRO_ASSERT(connection);
    io_events.StartConnectionFunction(connection->GetDSIConnection());
    return connection->SQLFreeHandle(SQL_HANDLE_DESC, in_handle);
}

/// Inside a catch block: the failure of a release, reported on the handle.
SQLRETURN ReportReleaseFailure(ILogger* in_log, SQLSMALLINT in_handleType, SQLHANDLE in_handle) noexcept
{
    Support::Impl::LogAndSwallowCurrentException(in_log, "", ENTRY_CLASS, FREE_NAME, __FILE__, __LINE__);
    using OOM = TaskReporting::OutOfMemoryReport;
    switch (in_handleType)
    {
        case SQL_HANDLE_ENV:
            return EntryReporting::ReportCurrentException<Environment>(in_handle, FREE_NAME, OOM::GENERAL_ERROR);
        case SQL_HANDLE_DBC:
            return EntryReporting::ReportCurrentException<Connection>(in_handle, FREE_NAME, OOM::GENERAL_ERROR);
        case SQL_HANDLE_STMT:
            return EntryReporting::ReportCurrentException<Statement>(in_handle, FREE_NAME, OOM::GENERAL_ERROR);
        case SQL_HANDLE_DESC:
            return EntryReporting::ReportCurrentException<Descriptor>(in_handle, FREE_NAME, OOM::GENERAL_ERROR);
        default:
            return SQL_ERROR;
    }
}

} // namespace

SQLRETURN DoSQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    // Declared first, destroyed last: the driver that freeing the last
    // environment hands over outlives the exit line written to its log.
    AutoPtr<Driver> handedOver;
    ProfileLogger profile(FREE_NAME);
    Driver* driver = Driver::GetExistingDriver();
    if (nullptr == driver)
    {
        // Another thread freed the last environment meanwhile: no handle of
        // the application is alive.
        return SQL_INVALID_HANDLE;
    }
    ILogger* log = driver->GetDSILog();
    EventHandlerHelper events(SQL_API_SQLFREEHANDLE, driver->GetEventHandler());
    try
    {
        switch (in_handleType)
        {
            case SQL_HANDLE_ENV:
                return FreeEnvironment(*driver, log, in_handle, handedOver);
            case SQL_HANDLE_DBC:
                return FreeConnection(log, events, in_handle);
            case SQL_HANDLE_STMT:
                return FreeStatement(log, events, in_handle);
            case SQL_HANDLE_DESC:
                return FreeDescriptor(log, events, in_handle);
            default:
                return SQL_ERROR;
        }
    }
    catch (...)
    {
        return ReportReleaseFailure(log, in_handleType, in_handle);
    }
}

SQLRETURN SQLFreeHandle_IMPL(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    FERROW_LIBRARY_GATE(GateKind::CLEANUP, "SQLFreeHandle_IMPL");
    FPExceptionDisabler floatingPointGuard;
    EntryLockHold lock(in_handleType);
    return DoSQLFreeHandle(in_handleType, in_handle);
}

} // namespace ODBC
} // namespace Tavro

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT HandleType, SQLHANDLE InputHandle, SQLHANDLE* OutputHandle)
{
    FERROW_LIBRARY_GATE((SQL_HANDLE_ENV == HandleType) ? Tavro::ODBC::LibraryState::GateKind::ALLOCATE_ENVIRONMENT
                                                       : Tavro::ODBC::LibraryState::GateKind::ORDINARY,
                        "SQLAllocHandle");
    FPExceptionDisabler floatingPointGuard;
    return Tavro::ODBC::AllocateHandle(HandleType, InputHandle, OutputHandle);
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT HandleType, SQLHANDLE Handle)
{
    return Tavro::ODBC::SQLFreeHandle_IMPL(HandleType, Handle);
}
