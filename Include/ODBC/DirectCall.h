// The direct route of an exported call: the export maps its handle itself
// and calls the owning object on the calling thread, without a task. Around
// the call: the entrance and exit lines under the export's name, the start
// and end events of the data store's event handler (sent only for a handle
// that maps to a live object), the invalid-handle log line, and every
// exception turned into the handle's one record and SQL_ERROR.
//
// The export has passed the library gate and holds the floating-point guard.
// The object's own method clears its diagnostics; the route does not.
#pragma once

#include "ODBC/Driver.h"
#include "ODBC/EntryReporting.h"
#include "ODBC/EventHandlerHelper.h"
#include "ODBC/ObjectHandles.h"
#include "ODBC/ProfileLogger.h"
#include "ODBC/TaskReporting.h"

#include <sql.h>

#include <cstdint>

namespace Tavro {
namespace ODBC {

class Connection;
class Descriptor;
class Environment;
class Statement;

/// The start events by object kind; found by argument-dependent lookup, so
/// an object kind of its own declares its overload beside it.
void StartFunctionEvent(EventHandlerHelper& io_events, Environment& in_environment);
void StartFunctionEvent(EventHandlerHelper& io_events, Connection& in_connection);
void StartFunctionEvent(EventHandlerHelper& io_events, Statement& in_statement);
/// A descriptor's calls are its parent connection's.
void StartFunctionEvent(EventHandlerHelper& io_events, Descriptor& in_descriptor);

/// Runs in_call(TObject&) for the object behind the handle and returns its
/// result; in_check(TObject&) runs first, before the start event, and
/// refuses the call by raising. in_outOfMemory: how an allocation failure
/// is reported (HY001 by the exports that allocate buffers for converted
/// text, else HY000).
template <class TObject, class Check, class Call>
SQLRETURN DirectCall(const char* in_functionName, uint16_t in_functionId, void* in_handle,
                     TaskReporting::OutOfMemoryReport in_outOfMemory, Check in_check, Call in_call)
{
    ProfileLogger profile(in_functionName);
    // The gate has passed: the driver exists.
    EventHandlerHelper events(in_functionId, Driver::GetDriverUnchecked()->GetEventHandler());
    // Counted on the handle for the whole call, so that the object is not
    // destroyed under it, its report included.
    HandleCall<TObject> call(in_handle);
    try
    {
        TObject* object = call.Get();
        if (nullptr == object)
        {
            return EntryReporting::RefuseInvalidHandle<TObject>(profile.GetLog(), in_functionName);
        }
        in_check(*object);
        StartFunctionEvent(events, *object);
        return in_call(*object);
    }
    catch (...)
    {
        return EntryReporting::ReportCurrentException<TObject>(in_handle, in_functionName, in_outOfMemory);
    }
}

/// What some exports write for a handle they do not know: 0 into each
/// output that is given.
template <class... T>
void ClearOutputs(T*... out_values)
{
    ((nullptr != out_values ? static_cast<void>(*out_values = 0) : static_cast<void>(0)), ...);
}

template <class TObject, class Call>
SQLRETURN DirectCall(const char* in_functionName, uint16_t in_functionId, void* in_handle,
                     TaskReporting::OutOfMemoryReport in_outOfMemory, Call in_call)
{
    return DirectCall<TObject>(
        in_functionName, in_functionId, in_handle, in_outOfMemory, [](TObject&) {}, in_call);
}

} // namespace ODBC
} // namespace Tavro
