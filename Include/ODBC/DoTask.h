// The one dispatch of every task-routed export: finds the connection or
// statement behind the handle, serialises calls on it and runs the call on
// the calling thread or, where the function allows it and the application
// asked for it, as a task on the shared pool that later calls of the same
// function poll and collect.
//
// T, the task class, provides:
//   TaskParameters                     the export's arguments after the handle
//   HandleObject                       Connection or Statement (an
//                                      ODBCTaskContainer with GetDiagManager)
//   static constexpr uint16_t FUNCTION_ID;   the SQL_API_ number
//   static constexpr int ASYNC_SLOT;   its AsyncConfig slot, or NO_SLOT
//                                      (only for classes with a task base)
//   static SQLRETURN DoSynchronously(HandleObject&, const TaskParameters&);
//   T(HandleObject&, const TaskParameters&)  keeps what the run needs
//                                      (only for classes with a slot that
//                                      allows asynchronous runs)
//   static bool TryDoIdle(HandleObject&, const TaskParameters&, SQLRETURN&)
//                                      optional: runs the call when the
//                                      object is idle, admitting it itself;
//                                      false, nothing done, otherwise
//   static bool TryDoIdleGuardingAsNeeded(HandleObject&, const TaskParameters&, SQLRETURN&)
//                                      optional, beside TryDoIdle: the same
//                                      from an export that holds no
//                                      floating-point guard, the call taking
//                                      one itself unless it needs none
//
// The export has passed the library gate and holds the floating-point guard.
#pragma once

#include "ODBC/AsyncConfig.h"
#include "ODBC/EntryReporting.h"
#include "ODBC/FPExceptionDisabler.h"
#include "ODBC/IODBCTask.h"
#include "ODBC/LibraryState.h"
#include "ODBC/ObjectHandles.h"
#include "ODBC/ODBCTaskContainer.h"
#include "ODBC/ProfileLogger.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/ThreadPool.h"
#include "Tools/trace.h"

#include <sql.h>
#include <sqlext.h>

#include <cerrno>
#include <type_traits>

namespace Tavro {
namespace ODBC {

namespace DoTaskImpl {

/// What the call found under the object's lock.
enum class Pending
{
    NONE,
    STILL_EXECUTING,
    COLLECTED
};

/// With a task attached: HY010 for another function's task, else its state;
/// a completed task is detached and deleted, its code in out_result and its
/// records made the object's. Called with the object's lock held.
template <class TObject>
Pending CheckAttachedTask(TObject& io_container, uint16_t in_functionId, SQLRETURN& out_result)
{
    IODBCTask* task = io_container.GetTask();
    if (nullptr == task)
    {
        return Pending::NONE;
    }
    if (task->GetODBCFunctionID() != in_functionId)
    {
        throw Support::ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR,
                                      Support::tavro_wstring(L"FuncSeqErr"));
    }
    int16_t returnCode = SQL_STILL_EXECUTING;
    if (!task->IsCompleted(returnCode))
    {
        out_result = SQL_STILL_EXECUTING;
        return Pending::STILL_EXECUTING;
    }
    // Its run touches nothing of the task once it is completed.
    io_container.SetTask(nullptr);
    io_container.GetDiagManager().TakeTaskRecords();
    out_result = returnCode;
    return Pending::COLLECTED;
}

/// Ends the synchronous call marked by the dispatch, on every way out of
/// it: the flag is cleared and the waiters woken.
class SynchronousCall
{
public:
    explicit SynchronousCall(ODBCTaskContainer& io_container) : m_container(io_container) {}
    ~SynchronousCall() { m_container.EndSynchronousOperation(); }

    SynchronousCall(const SynchronousCall&) = delete;
    SynchronousCall& operator=(const SynchronousCall&) = delete;

private:
    ODBCTaskContainer& m_container;
};

template <class T>
SQLRETURN StartTask(typename T::HandleObject& io_object, const typename T::TaskParameters& in_parameters)
{
    io_object.GetDiagManager().Clear();
    Support::AutoPtr<IODBCTask> created(new T(io_object, in_parameters));
    IODBCTask* task = io_object.SetTask(created.Detach());
    try
    {
        Support::SingletonWrapperT<Support::ThreadPool>::GetInstance()->PostTask(*task);
    }
    catch (...)
    {
        // A task that never runs would leave every later call of the same
        // function polling it and every other one refused with HY010.
        io_object.SetTask(nullptr);
        throw;
    }
    return SQL_STILL_EXECUTING;
}

/// Under the object's lock: collects or refuses an attached task, waits
/// while a synchronous call runs, starts the call as a task where it may run
/// asynchronously. True when the call is to run synchronously, marked as
/// such; false with out_result set otherwise.
template <class T>
bool AdmitCall(typename T::HandleObject& io_object, typename T::TaskParameters& io_parameters, SQLRETURN& out_result)
{
    // The usual call: nothing held, running or waiting, no asynchronous
    // switch. The lock would find the same and mark the call the same way.
    if (io_object.TryAdmitAlone())
    {
        return true;
    }
    Support::ConditionVariable& objectLock = io_object.GetConditionVariable();
    Support::CriticalSectionLock lock(objectLock);
    ODBCTaskContainer::AdmittingCall admitting(io_object);
    for (;;)
    {
        // Looked at again after every wait: another waiter may have attached
        // a task meanwhile, which must neither be replaced nor run beside.
        if (Pending::NONE != CheckAttachedTask(io_object, T::FUNCTION_ID, out_result))
        {
            return false;
        }
        if (!io_object.IsOperationExecutingSynchronously())
        {
            break;
        }
        TAVRO_TRACE(2, "Waiting for synchronous operation to finish...");
        objectLock.Wait();
    }
    // A class without a task base (setting a connection attribute) has no
    // asynchronous route at all.
    if constexpr (std::is_base_of<IODBCTask, T>::value)
    {
        if (AsyncConfig::MayRunAsynchronously(T::ASYNC_SLOT) && io_object.IsAsyncEnabled())
        {
            out_result = StartTask<T>(io_object, io_parameters);
            return false;
        }
    }
    admitting.Admit();
    return true;
}

/// Whether task class T has a road of its own for an idle object.
template <class T, class = void>
struct HasIdleRoad : std::false_type
{
};

template <class T>
struct HasIdleRoad<T, std::void_t<decltype(&T::TryDoIdle)>> : std::true_type
{
};

/// Whether task class T has an idle road that guards the floating-point
/// environment itself, where needed.
template <class T, class = void>
struct HasIdleRoadGuardingAsNeeded : std::false_type
{
};

template <class T>
struct HasIdleRoadGuardingAsNeeded<T, std::void_t<decltype(&T::TryDoIdleGuardingAsNeeded)>> : std::true_type
{
};

/// Before the export's floating-point guard: the idle road of T when the
/// export's frame would write nothing (its lines format times) and the
/// handle maps to an idle object; the call guards itself where it needs to.
/// Everything up to that decision is integer and atomic work. False, with
/// nothing done, otherwise: the export then takes its guard and DoTask. An
/// exception is reported as DoTask reports it, under the guard.
template <class T>
bool TryIdleRoadGuardingAsNeeded(const char* in_functionName, void* in_handle,
                                 typename T::TaskParameters& io_parameters, SQLRETURN& out_result)
{
    using Object = typename T::HandleObject;
    // Counted first: the log the silence is read from is the driver's.
    HandleCall<Object> call(in_handle);
    Object* object = call.Get();
    if ((nullptr == object) || !ProfileLogger::IsSilent())
    {
        return false;
    }
    // What the guard does on the way in and out: callers read errno after
    // some library calls of their own and must not see one of the driver's.
    errno = 0;
    try
    {
        if (!T::TryDoIdleGuardingAsNeeded(*object, io_parameters, out_result))
        {
            return false;
        }
    }
    catch (...)
    {
        FPExceptionDisabler floatingPointGuard;
        out_result = EntryReporting::ReportCurrentException<Object>(in_handle, in_functionName,
                                                                    TaskReporting::OutOfMemoryReport::MEM_ALLOC_ERR);
        return true;
    }
    errno = 0;
    return true;
}

/// A handle of no object: nothing holds the driver, so the report counts
/// itself in flight and asks the gate again before it reads the driver's log.
template <class TObject>
SQLRETURN RefuseUnknownHandle(const char* in_functionName) noexcept
{
    LibraryState::CallInFlight inFlight;
    SQLRETURN refused = SQL_ERROR;
    if (!LibraryState::PassGate(LibraryState::GateKind::ORDINARY, in_functionName, __FILE__, __LINE__, refused))
    {
        return refused;
    }
    ProfileLogger profile(in_functionName);
    return EntryReporting::RefuseInvalidHandle<TObject>(profile.GetLog(), in_functionName);
}

/// The call admitted, then run on the calling thread without the object's
/// lock (other calls on the object wait for it, SQLCancel does not).
template <class T>
SQLRETURN Dispatch(typename T::HandleObject& io_object, typename T::TaskParameters& io_parameters)
{
    SQLRETURN result = SQL_ERROR;
    if constexpr (HasIdleRoad<T>::value)
    {
        if (T::TryDoIdle(io_object, io_parameters, result))
        {
            return result;
        }
    }
    if (!AdmitCall<T>(io_object, io_parameters, result))
    {
        return result;
    }
    SynchronousCall call(io_object);
    return T::DoSynchronously(io_object, io_parameters);
}

} // namespace DoTaskImpl

/// Runs the call of task class T on the object behind the handle; an
/// exception becomes the object's one record and SQL_ERROR.
template <class T>
SQLRETURN DoTask(const char* in_functionName, void* in_handle, typename T::TaskParameters& io_parameters)
{
    using Object = typename T::HandleObject;
    static_assert(std::is_base_of<ODBCTaskContainer, Object>::value, "tasks run on task containers");
    // Counted on the handle for the whole call, so that the object, and the
    // driver whose log the call writes to, are not destroyed under it, its
    // report included.
    HandleCall<Object> call(in_handle);
    Object* object = call.Get();
    if (nullptr == object)
    {
        return DoTaskImpl::RefuseUnknownHandle<Object>(in_functionName);
    }
    ProfileLogger profile(in_functionName);
    try
    {
        return DoTaskImpl::Dispatch<T>(*object, io_parameters);
    }
    catch (...)
    {
        return EntryReporting::ReportCurrentException<Object>(in_handle, in_functionName,
                                                              TaskReporting::OutOfMemoryReport::MEM_ALLOC_ERR);
    }
}

} // namespace ODBC
} // namespace Tavro
