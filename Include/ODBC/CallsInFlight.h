// The calls in progress inside the library, per thread. The release of the
// last environment destroys the driver, its handle maps and its log; a call
// another thread makes at that moment (the driver manager passes a statement
// release on after another thread's disconnect freed everything) may already
// be past the gate. The release waits for such calls before it destroys.
//
// Each thread counts its own calls in a slot of its own, so that a call
// costs two plain stores: the release, rare, makes every thread's earlier
// stores visible at once (the kernel's process-wide barrier) before it reads
// the slots, and a call reads the library's state only after its store.
#pragma once

#include <atomic>
#include <cstdint>

namespace Tavro {
namespace ODBC {
namespace LibraryState {

/// The number of calls one thread is inside (its exports may nest).
struct alignas(64) CallSlot
{
    std::atomic<uint32_t> m_calls{0};
    std::atomic<bool> m_isTaken{false};
};

/// An export's call, counted from before its gate reads the state to its
/// return.
class CallInFlight
{
public:
    CallInFlight() noexcept;
    ~CallInFlight() noexcept;

    CallInFlight(const CallInFlight&) = delete;
    CallInFlight& operator=(const CallInFlight&) = delete;

private:
    CallSlot& m_slot;
};

/// While it lasts the thread's calls do not count: a call waiting for the
/// entry lock never holds up the release that holds it. Whoever takes the
/// lock reads the state again under it.
class CallsNotCounted
{
public:
    CallsNotCounted() noexcept;
    ~CallsNotCounted() noexcept;

    CallsNotCounted(const CallsNotCounted&) = delete;
    CallsNotCounted& operator=(const CallsNotCounted&) = delete;

private:
    CallSlot& m_slot;
    uint32_t m_calls;
};

/// Once the state has left READY: returns when no other thread is inside a
/// counted call.
void AwaitOtherThreadsCalls() noexcept;

} // namespace LibraryState
} // namespace ODBC
} // namespace Tavro
