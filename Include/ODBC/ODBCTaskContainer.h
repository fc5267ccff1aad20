// What a connection and a statement share for running calls: the object's
// lock (with the condition on which calls wait while a synchronous one runs),
// the slot of the one asynchronous call pending on the object, the
// application's asynchronous switch and the flag of a synchronous call in
// progress. Every field is read and written under the object's lock, except
// that a synchronous call ends without it (EndSynchronousOperation).
#pragma once

#include "Support/ConditionVariable.h"

#include <atomic>
#include <cstdint>

namespace Tavro {
namespace ODBC {

class IODBCTask;

class ODBCTaskContainer
{
public:
    ODBCTaskContainer();

    /// A task was installed in the empty slot.
    virtual void OnTaskStarted();

    /// The installed task was removed, its result collected.
    virtual void OnTaskFinished();

    /// Deletes a task still held, without a hook. The owner must not destroy
    /// the container while HasRunningTask() holds: a pool thread may still be
    /// running the task.
    virtual ~ODBCTaskContainer();

    ODBCTaskContainer(const ODBCTaskContainer&) = delete;
    ODBCTaskContainer& operator=(const ODBCTaskContainer&) = delete;

    /// Installs the task (null empties the slot), deleting the one held, and
    /// returns it. Filling an empty slot calls OnTaskStarted, emptying a full
    /// one OnTaskFinished; replacing calls neither. When a hook throws, the
    /// given task is deleted, the slot keeps what it held and the exception
    /// passes. Never while a synchronous call runs (that ends the process).
    IODBCTask* SetTask(IODBCTask* in_task);

    IODBCTask* GetTask() const { return m_task; }

    /// A task is held whose run has not completed.
    bool HasRunningTask() const;

    /// The object's lock; calls wait on it while a synchronous call runs.
    Support::ConditionVariable& GetConditionVariable() const { return m_objectLock; }

    bool IsAsyncEnabled() const { return m_isAsyncEnabled; }
    void SetAsyncEnabled(bool in_isEnabled) { m_isAsyncEnabled = in_isEnabled; }

    bool IsOperationExecutingSynchronously() const { return m_operationExecutingSynchronously.load(); }

    /// Under the object's lock. Raising the flag takes part in no hand-over
    /// (every call that looks at it holds the lock), so it is a plain store,
    /// not the locked exchange a sequentially consistent one costs each call;
    /// only its clearing, in EndSynchronousOperation, pairs with the waiter
    /// count.
    void SetOperationExecutingSynchronously(bool in_isExecuting)
    {
        m_operationExecutingSynchronously.store(in_isExecuting, std::memory_order_release);
    }

    /// Clears the flag of the synchronous call, without the object's lock,
    /// and wakes the calls waiting for it; the lock is taken only when one
    /// is counted. Every call pays for this, and a waiter is rare.
    void EndSynchronousOperation();

    /// A call waiting for a synchronous one to end, counted while it looks
    /// at the flag and waits (under the object's lock). Counted before it
    /// looks: either the ending call sees it counted and wakes it, or it sees
    /// the flag cleared and does not wait.
    class CountedWaiter
    {
    public:
        explicit CountedWaiter(ODBCTaskContainer& io_container) : m_container(io_container)
        {
            m_container.m_waiterCount.fetch_add(1);
        }
        ~CountedWaiter() { m_container.m_waiterCount.fetch_sub(1); }

        CountedWaiter(const CountedWaiter&) = delete;
        CountedWaiter& operator=(const CountedWaiter&) = delete;

    private:
        ODBCTaskContainer& m_container;
    };

private:
    mutable Support::ConditionVariable m_objectLock;
    IODBCTask* m_task;
    bool m_isAsyncEnabled;
    // Cleared and read sequentially consistent, as the waiter count: the two
    // make the hand-over of EndSynchronousOperation and CountedWaiter.
    std::atomic<bool> m_operationExecutingSynchronously;
    std::atomic<uint32_t> m_waiterCount;
};

} // namespace ODBC
} // namespace Tavro
