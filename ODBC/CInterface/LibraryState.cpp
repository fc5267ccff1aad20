#include "ODBC/LibraryState.h"

#include "Support/CriticalSection.h"
#include "Tools/trace.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace Tavro {
namespace ODBC {
namespace LibraryState {

namespace Impl {

std::atomic<int32_t> s_driverState{NOT_INITIALIZED};

} // namespace Impl

using Impl::s_driverState;

namespace {

std::atomic<bool> s_fakeCleanupDuringStaticDestruction{false};
std::atomic<bool> s_staticDestructorsHaveRun{false};
// Set once the library was ready: when it is not initialised again, every
// handle the application held went with the last environment.
std::atomic<bool> s_hasBeenReady{false};

// Built before the object below, so destroyed after it.
Support::CriticalSection s_criticalSection;

// Its destructor runs when static destruction reaches this unit: from then
// on no call may create a driver, whose singletons are being torn down.
class NoticeStaticDestructorsRunning
{
public:
    NoticeStaticDestructorsRunning() = default;
    ~NoticeStaticDestructorsRunning() { s_staticDestructorsHaveRun.store(true); }
};

NoticeStaticDestructorsRunning s_noticeStaticDestructorsRunning;

extern "C" void MarkDriverDestroyed()
{
    s_driverState.store(DESTROYED);
}

bool RegisterMarkDriverDestroyed() noexcept
{
    // Without the handler the clean-up calls of an exiting process reach a
    // driver being torn down; nothing better can be done than to say so.
    if (0 != std::atexit(&MarkDriverDestroyed))
    {
        TAVRO_TRACE(1, "atexit() failed: the library cannot notice process exit");
        return false;
    }
    return true;
}

} // namespace

State Get() noexcept
{
    return static_cast<State>(s_driverState.load());
}

void Set(State in_state) noexcept
{
    if (READY == in_state)
    {
        s_hasBeenReady.store(true);
    }
    s_driverState.store(in_state);
}

void SetRelaxedCleanup(bool in_isRelaxed) noexcept
{
    s_fakeCleanupDuringStaticDestruction.store(in_isRelaxed);
}

bool HaveStaticDestructorsRun() noexcept
{
    return s_staticDestructorsHaveRun.load();
}

bool RegisterMarkDriverDestroyedOnce() noexcept
{
    // Registering at every time the library becomes ready would grow the
    // exit handlers without bound in a program that allocates and frees its
    // environment in a loop.
    static std::mutex s_registrationLock;
    static bool s_isRegistered = false;
    std::lock_guard<std::mutex> lock(s_registrationLock);
    if (!s_isRegistered)
    {
        s_isRegistered = RegisterMarkDriverDestroyed();
    }
    return s_isRegistered;
}

Support::CriticalSection& GetEntryLock() noexcept
{
    return s_criticalSection;
}

/// Kept out of line: every call passes the gate, and the ready case then
/// needs no frame.
[[gnu::noinline, gnu::cold]] bool RefuseAtGate(int32_t in_state, GateKind in_kind, const char* in_function,
                                               const char* in_file, int in_line, SQLRETURN& out_result) noexcept
{
    if ((GateKind::CLEANUP == in_kind) && s_fakeCleanupDuringStaticDestruction.load())
    {
        out_result = SQL_SUCCESS;
        return false;
    }
    if ((GateKind::ALLOCATE_ENVIRONMENT == in_kind) && (NOT_INITIALIZED == in_state) &&
        !s_staticDestructorsHaveRun.load())
    {
        return true;
    }
    // Not on standard error, which is the application's: without a driver
    // there is no log, so the line goes to the trace when it is on.
    if (tavro_trace_on())
    {
        tavro_trace(1, in_function, in_file, in_line, "%s",
                    (DESTROYED == in_state) ? "Driver already destroyed!" : "Driver not yet initialized!");
    }
    // A call that the driver manager passes on after another thread freed the
    // last environment names a handle that went with it.
    out_result = ((NOT_INITIALIZED == in_state) && s_hasBeenReady.load() &&
                  (GateKind::ALLOCATE_ENVIRONMENT != in_kind))
                     ? SQL_INVALID_HANDLE
                     : SQL_ERROR;
    return false;
}


} // namespace LibraryState
} // namespace ODBC
} // namespace Tavro
