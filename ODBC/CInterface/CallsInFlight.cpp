#include "ODBC/CallsInFlight.h"

#include <deque>
#include <mutex>
#include <new>
#include <thread>

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Tavro {
namespace ODBC {
namespace LibraryState {

using Impl::IS_SANITIZED_FOR_THREADS;

namespace {

/// Orders this thread's stores before its later loads, where the kernel's
/// barrier cannot stand in. Under ThreadSanitizer, which takes no fences,
/// every access of the protocol is sequentially consistent instead.
void FullFence() noexcept
{
#if !defined(__SANITIZE_THREAD__)
    std::atomic_thread_fence(std::memory_order_seq_cst);
#endif
}

long Membarrier(int in_command)
{
    return syscall(__NR_membarrier, in_command, 0, 0);
}

bool RegisterProcessBarrier() noexcept
{
    return !IS_SANITIZED_FOR_THREADS && (0 == Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED));
}

/// The slots of every thread that made a call. A slot outlives its thread
/// and is taken again by a later one.
class CallSlots
{
public:
    /// A slot of plain stores needs the release's process-wide barrier.
    CallSlot* Take(bool in_countsAtomically) noexcept
    {
        try
        {
            std::lock_guard<std::mutex> lock(m_lock);
            for (CallSlot& slot : m_slots)
            {
                if (!slot.m_isTaken.load(std::memory_order_relaxed))
                {
                    slot.m_isTaken.store(true, std::memory_order_relaxed);
                    return &slot;
                }
            }
            m_slots.emplace_back();
            m_slots.back().m_countsAtomically = in_countsAtomically;
            m_slots.back().m_isTaken.store(true, std::memory_order_relaxed);
            return &m_slots.back();
        }
        catch (...)
        {
            return nullptr;
        }
    }

    template <class TVisit>
    void ForEach(TVisit in_visit)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (CallSlot& slot : m_slots)
        {
            in_visit(slot);
        }
    }

private:
    std::mutex m_lock;
    std::deque<CallSlot> m_slots;
};

// Never destroyed: threads of the application (a runtime's workers, their
// clean-up at exit) may call in, or give their slot back, after static
// destruction has begun.
CallSlots& Slots()
{
    alignas(CallSlots) static unsigned char storage[sizeof(CallSlots)];
    static CallSlots* const slots = ::new (static_cast<void*>(storage)) CallSlots();
    return *slots;
}

/// Whether the release may order every thread's calls with the kernel's
/// process-wide barrier; decided once, before any call counts. Read before
/// it is decided (a call from another unit's static initialisation) it is
/// false, and the slot made then counts atomically, which needs no barrier.
const bool s_hasProcessBarrier = RegisterProcessBarrier();
/// Shared by the threads whose slot could not be made: they count with
/// atomic increments.
CallSlot s_sharedSlot;

} // namespace

namespace Impl {

__thread CallSlot* t_slot __attribute__((tls_model("initial-exec"))) = nullptr;

} // namespace Impl

using Impl::t_slot;

namespace {

/// Gives the thread's slot back when the thread ends.
class SlotRelease
{
public:
    ~SlotRelease()
    {
        if ((nullptr != t_slot) && (&s_sharedSlot != t_slot))
        {
            t_slot->m_isTaken.store(false, std::memory_order_release);
        }
        t_slot = nullptr;
    }
};

CallSlot& ThreadsSlot() noexcept
{
    return (nullptr != t_slot) ? *t_slot : Impl::TakeThreadsSlot();
}

} // namespace

CallSlot& Impl::TakeThreadsSlot() noexcept
{
    static thread_local SlotRelease release;
    (void)release;
    CallSlot* slot = Slots().Take(IS_SANITIZED_FOR_THREADS || !s_hasProcessBarrier);
    t_slot = (nullptr == slot) ? &s_sharedSlot : slot;
    return *t_slot;
}

CallsNotCounted::CallsNotCounted() noexcept : m_slot(ThreadsSlot()), m_calls(0)
{
    if (&s_sharedSlot == &m_slot)
    {
        // Its count is other threads' too: this thread's share stays in it.
        return;
    }
    m_calls = m_slot.m_calls.load(std::memory_order_relaxed);
    m_slot.m_calls.store(0, std::memory_order_release);
}

CallsNotCounted::~CallsNotCounted() noexcept
{
    if (&s_sharedSlot == &m_slot)
    {
        return;
    }
    // Taken up again under the entry lock, which the release holds.
    m_slot.m_calls.store(m_calls, std::memory_order_seq_cst);
}

void AwaitOtherThreadsCalls() noexcept
{
    if (!s_hasProcessBarrier || (0 != Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED)))
    {
        FullFence();
    }
    const CallSlot* const own = t_slot;
    Slots().ForEach([own](CallSlot& in_slot) {
        if (&in_slot == own)
        {
            return;
        }
        while (0 != in_slot.m_calls.load(std::memory_order_seq_cst))
        {
            std::this_thread::yield();
        }
    });
    // The shared slot holds this thread's calls too when it counts there.
    if (&s_sharedSlot != own)
    {
        while (0 != s_sharedSlot.m_calls.load(std::memory_order_seq_cst))
        {
            std::this_thread::yield();
        }
    }
}

} // namespace LibraryState
} // namespace ODBC
} // namespace Tavro
