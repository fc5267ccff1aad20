// The whole body of an export of the task route: the library gate under the
// export's name (its state only: the handle's count does the rest), the
// floating-point guard, then the dispatch of task class T
// with the arguments packed in their TaskParameters. A fetch on an idle
// statement decides on the guard itself: one that does no floating-point
// arithmetic needs none.
#pragma once

#include "ODBC/DoTask.h"
#include "ODBC/FPExceptionDisabler.h"
#include "ODBC/LibraryState.h"

#include <sql.h>

namespace Tavro {
namespace ODBC {

template <class T>
SQLRETURN TaskRoute(const char* in_functionName, void* in_handle, typename T::TaskParameters in_parameters,
                    LibraryState::GateKind in_gate = LibraryState::GateKind::ORDINARY)
{
    // No count in flight: the call touches nothing of the driver before its
    // handle's record counts it in (DoTask), and one that finds no object
    // counts itself in flight before it reports.
    SQLRETURN refused = SQL_ERROR;
    if (!LibraryState::PassGate(in_gate, in_functionName, __FILE__, __LINE__, refused))
    {
        return refused;
    }
    if constexpr (DoTaskImpl::HasIdleRoadGuardingAsNeeded<T>::value)
    {
        SQLRETURN result = SQL_ERROR;
        if (DoTaskImpl::TryIdleRoadGuardingAsNeeded<T>(in_functionName, in_handle, in_parameters, result))
        {
            return result;
        }
    }
    FPExceptionDisabler floatingPointGuard;
    return DoTask<T>(in_functionName, in_handle, in_parameters);
}

} // namespace ODBC
} // namespace Tavro
