// Whether the library may serve a call: not initialised until the first
// environment creates the driver, ready while one exists, destroyed once the
// process has begun to exit. Every export asks the gate first; a refused call
// writes one line to the trace when it is on (the driver's log may be gone or
// not yet there; standard error is the application's) and touches nothing
// else.
#pragma once

#include "ODBC/CallsInFlight.h"

#include <sql.h>

#include <atomic>
#include <cstdint>

namespace Tavro {
namespace Support {
class CriticalSection;
} // namespace Support
} // namespace Tavro

namespace Tavro {
namespace ODBC {
namespace LibraryState {

enum State : int32_t
{
    NOT_INITIALIZED = 0,
    READY = 1,
    DESTROYED = 2
};

/// Which exception to the plain rule an export has at the gate.
enum class GateKind
{
    ORDINARY,
    /// Releasing calls (SQLFreeHandle, SQLDisconnect): succeed silently when
    /// relaxed reporting during unload is on.
    CLEANUP,
    /// SQLAllocHandle of an environment: the one call that may make the
    /// library ready, unless static destruction has begun.
    ALLOCATE_ENVIRONMENT
};

State Get() noexcept;

/// Moves the state; callers hold the entry layer's lock (allocation and
/// release of environments), apart from the exit handler.
void Set(State in_state) noexcept;

/// Whether the releasing calls succeed silently while the library is not
/// ready; taken from the driver-wide setting each time the library becomes
/// ready.
void SetRelaxedCleanup(bool in_isRelaxed) noexcept;

/// Whether the entry unit's static objects are being destroyed.
bool HaveStaticDestructorsRun() noexcept;

/// The exit handler: only marks the library destroyed, frees nothing.
/// Registered once per load, whatever the number of times the library
/// becomes ready. False when it is not registered (a registration that
/// failed is tried again by the next call).
bool RegisterMarkDriverDestroyedOnce() noexcept;

/// The entry layer's lock: allocation and release of environment and
/// connection handles hold it, and with it every change of the state and
/// the creation and destruction of the driver. Recursive. It outlives the
/// flag of static destruction, so a call refused by that flag never meets
/// a destroyed lock.
Support::CriticalSection& GetEntryLock() noexcept;

/// The answer of the gate to a call on a library that is not ready: true
/// for the allocation that may make it ready, else false with out_result set.
bool RefuseAtGate(int32_t in_state, GateKind in_kind, const char* in_function, const char* in_file, int in_line,
                  SQLRETURN& out_result) noexcept;

namespace Impl {
/// Read by every export without a lock; one aligned word.
extern std::atomic<int32_t> s_driverState;
} // namespace Impl

/// True when the call may go on. Otherwise out_result holds what the export
/// returns, and unless the call was a silent clean-up one trace line
/// "Driver ..." names the export's file, function and line. Inline: on
/// a ready library the gate is one load and one comparison in the export.
inline bool PassGate(GateKind in_kind, const char* in_function, const char* in_file, int in_line,
                     SQLRETURN& out_result) noexcept
{
    const int32_t state = Impl::s_driverState.load();
    if (__builtin_expect(READY == state, 1))
    {
        return true;
    }
    return RefuseAtGate(state, in_kind, in_function, in_file, in_line, out_result);
}

} // namespace LibraryState
} // namespace ODBC
} // namespace Tavro

/// The first statement of an export: counts the call in for the rest of the
/// export and returns its refusal when the library is not ready for it.
#define FERROW_LIBRARY_GATE(kind, function)                                                                         \
    ::Tavro::ODBC::LibraryState::CallInFlight ferrowCallInFlight_;                                                \
    do                                                                                                              \
    {                                                                                                               \
        SQLRETURN ferrowGateResult_ = SQL_ERROR;                                                                    \
        if (!::Tavro::ODBC::LibraryState::PassGate((kind), (function), __FILE__, __LINE__, ferrowGateResult_))       \
        {                                                                                                           \
            return ferrowGateResult_;                                                                               \
        }                                                                                                           \
    } while (0)
