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
    /// Counted with atomic additions, which order themselves (the shared
    /// slot, no process-wide barrier, ThreadSanitizer); else with plain
    /// stores that only its thread makes. Set once, when the slot is made.
    bool m_countsAtomically = true;
};

namespace Impl {

// ThreadSanitizer does not see the kernel's barrier: under it every call
// counts with an atomic increment, which it does see.
#if defined(__SANITIZE_THREAD__)
constexpr bool IS_SANITIZED_FOR_THREADS = true;
#else
constexpr bool IS_SANITIZED_FOR_THREADS = false;
#endif

/// The calling thread's slot, null until its first call. Initial-exec: the
/// library is loaded at a driver manager's start or by dlopen with static
/// TLS room to spare, and every call reads it, where the general model would
/// call __tls_get_addr each time. __thread, not thread_local: a constant
/// pointer needs no initialisation, and thread_local would make every read
/// ask first whether the variable has an initialisation function.
extern __thread CallSlot* t_slot __attribute__((tls_model("initial-exec")));

/// The thread's first call: takes a slot for it (a slot shared by the
/// threads whose own could not be made, when none can be).
CallSlot& TakeThreadsSlot() noexcept;

} // namespace Impl

/// An export's call, counted from before its gate reads the state to its
/// return. Inline: every export makes one.
class CallInFlight
{
public:
    CallInFlight() noexcept : m_slot((nullptr != Impl::t_slot) ? *Impl::t_slot : Impl::TakeThreadsSlot())
    {
        if (m_slot.m_countsAtomically)
        {
            // A full barrier of its own: the state is read after it.
            m_slot.m_calls.fetch_add(1, std::memory_order_seq_cst);
            return;
        }
        // Only this thread writes its slot.
        m_slot.m_calls.store(m_slot.m_calls.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        // The state is read after the count is stored: the kernel's barrier,
        // which the release issues, stands in for a fence here.
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }

    ~CallInFlight() noexcept
    {
        if (m_slot.m_countsAtomically)
        {
            m_slot.m_calls.fetch_sub(1, std::memory_order_release);
            return;
        }
        m_slot.m_calls.store(m_slot.m_calls.load(std::memory_order_relaxed) - 1, std::memory_order_release);
    }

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
