// The statement lock, kept in the statement's admission word (the task
// container's, owner half) beside the cancel marks: a fetch on an idle
// statement takes the lock, is admitted and marked cancelable in one
// compare-and-swap, and ends all three in one, where a separate mutex would
// add two locked operations to every call. Every other user takes the lock
// through Enter and Leave, which set and clear the same bit, so the two
// roads exclude each other. The holder thread and its depth are kept beside
// the word and touched by the holder only; a thread that finds the lock held
// waits on a condition of its own, counted in the word so that the holder's
// release (either road) sees it and wakes it.
#pragma once

#include "ODBC/HandleLock.h"
#include "Support/ConditionVariable.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace Tavro {
namespace ODBC {

class StatementLock final : public HandleLock
{
public:
    /// The lock's bits, at the top of the word: held, then the count of
    /// threads waiting for it.
    static constexpr uint64_t HELD = uint64_t(1) << 48;
    static constexpr uint64_t ONE_WAITER = uint64_t(1) << 49;
    static constexpr uint64_t WAITERS = ~uint64_t(0) << 49;
    static constexpr uint64_t LOCK_PART = HELD | WAITERS;

    explicit StatementLock(std::atomic<uint64_t>& io_word);

    void Enter() override;
    void Leave() override;
    bool TryEnter() override;

    /// The calling thread set HELD itself, with other bits, in one
    /// compare-and-swap on the word: it now holds the lock once.
    void OnTakenInWord()
    {
        m_owner.store(pthread_self(), std::memory_order_relaxed);
        m_depth = 1;
    }

    /// The holder, entered once, is about to clear HELD in a
    /// compare-and-swap of its own; should that fail, OnTakenInWord makes it
    /// the holder again.
    void OnReleasingInWord()
    {
        m_depth = 0;
        m_owner.store(NO_OWNER, std::memory_order_relaxed);
    }

    /// How many times the lock was taken through Enter or TryEnter (not
    /// counting a holder entering again, nor the fetch road's own taking):
    /// every statement call but an idle-road fetch, and every call on a
    /// descriptor that shares the lock, changes it. Read and changed by the
    /// holder only.
    uint64_t GetEntryCount() const { return m_entryCount; }

    /// Whether the calling thread holds the lock.
    bool IsHeldByCurrentThread() const
    {
        return 0 != pthread_equal(pthread_self(), m_owner.load(std::memory_order_relaxed));
    }

private:
    // No running thread has this identity (the platform gives none the
    // zero value).
    static constexpr pthread_t NO_OWNER = pthread_t();

    bool TryTake();
    void WaitWhileHeld();

    std::atomic<uint64_t>& m_word;
    // Written by the holder only: its own identity after taking the lock,
    // NO_OWNER before releasing it. Only the holder can read its own
    // identity there.
    std::atomic<pthread_t> m_owner;
    // Touched by the holder only; handed over through the word.
    uint32_t m_depth;
    // Touched by the holder only, like the depth.
    uint64_t m_entryCount;
    Support::ConditionVariable m_waitRoom;
};

} // namespace ODBC
} // namespace Tavro
