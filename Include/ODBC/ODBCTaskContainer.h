// What a connection and a statement share for running calls: the object's
// lock (with the condition on which calls wait while a synchronous one runs),
// the slot of the one asynchronous call pending on the object, the
// application's asynchronous switch and the flag of a synchronous call in
// progress. Every field is written under the object's lock, except that a
// call finding the object idle is admitted without it (TryAdmitAlone) and a
// synchronous call ends without it (EndSynchronousOperation).
//
// The admission word holds, beside the flag, whether a task is held,
// whether the switch is on and how many calls are being admitted under the
// lock: one atomic exchange on it admits a call on an idle object, and one
// ends it, where the lock would cost two. Its high half is the owner's, so
// that a statement can admit an idle call and mark it cancelable in one
// step.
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

    bool IsAsyncEnabled() const { return 0 != (m_admission.load() & ASYNC_ENABLED); }

    /// Under the object's lock.
    void SetAsyncEnabled(bool in_isEnabled) { SetFlag(ASYNC_ENABLED, in_isEnabled); }

    bool IsOperationExecutingSynchronously() const { return 0 != (m_admission.load() & RUNNING_SYNCHRONOUSLY); }

    /// Without the object's lock: marks a synchronous call running when no
    /// task is held, the switch is off, no call runs and none is being
    /// admitted, which is what a call admitted under the lock would find.
    /// False, with nothing changed, otherwise.
    bool TryAdmitAlone()
    {
        uint64_t idle = 0;
        return m_admission.compare_exchange_strong(idle, RUNNING_SYNCHRONOUSLY);
    }

    /// Clears the flag of the synchronous call, without the object's lock,
    /// and wakes the calls waiting for it; the lock is taken only when a call
    /// being admitted is counted. Every call pays for this, and a waiter is
    /// rare.
    void EndSynchronousOperation();

    /// A call being admitted under the object's lock, counted from before it
    /// looks at the flag until it is admitted or turned away: no call is
    /// admitted alone meanwhile, and either the ending call sees it counted
    /// and wakes it, or it sees the flag cleared and does not wait.
    class AdmittingCall
    {
    public:
        explicit AdmittingCall(ODBCTaskContainer& io_container) : m_container(io_container), m_isAdmitted(false)
        {
            m_container.m_admission.fetch_add(ONE_ADMITTING);
        }

        ~AdmittingCall()
        {
            if (!m_isAdmitted)
            {
                m_container.m_admission.fetch_sub(ONE_ADMITTING);
            }
        }

        /// Marks the synchronous call running and stops counting it, in one
        /// step; the flag is clear (no other call sets it while this one is
        /// counted and holds the lock).
        void Admit();

        AdmittingCall(const AdmittingCall&) = delete;
        AdmittingCall& operator=(const AdmittingCall&) = delete;

    private:
        ODBCTaskContainer& m_container;
        bool m_isAdmitted;
    };

protected:
    /// The word's high half belongs to the owner (a statement keeps its
    /// cancel marks there) and is changed only by the owner; the admission
    /// looks at the low half, except that a call is admitted alone only
    /// when the owner's half is clear too.
    static constexpr unsigned OWNER_SHIFT = 32;
    static constexpr uint64_t OWNER_PART = ~uint64_t(0) << OWNER_SHIFT;

    std::atomic<uint64_t>& SharedWord() { return m_admission; }
    const std::atomic<uint64_t>& SharedWord() const { return m_admission; }

    /// Without the object's lock: admits a synchronous call and sets the
    /// owner's marks in one step, when the whole word is clear (no task, no
    /// switch, no call running or being admitted, no marks). False, with
    /// nothing changed, otherwise.
    bool TryAdmitAloneMarked(uint64_t in_ownerMarks)
    {
        uint64_t idle = 0;
        return m_admission.compare_exchange_strong(idle, RUNNING_SYNCHRONOUSLY | in_ownerMarks);
    }

    /// Ends a call admitted that way and clears its marks in one step, when
    /// nothing else came meanwhile (no waiter, no change of the marks).
    /// False, with nothing changed, otherwise.
    bool TryEndAloneMarked(uint64_t in_ownerMarks)
    {
        uint64_t admitted = RUNNING_SYNCHRONOUSLY | in_ownerMarks;
        return m_admission.compare_exchange_strong(admitted, 0);
    }

private:
    static constexpr uint64_t RUNNING_SYNCHRONOUSLY = 1u;
    static constexpr uint64_t TASK_HELD = 2u;
    static constexpr uint64_t ASYNC_ENABLED = 4u;
    // The calls being admitted are counted from this bit up, below the
    // owner's half.
    static constexpr uint64_t ONE_ADMITTING = 8u;
    static constexpr uint64_t ADMISSION_PART = ~OWNER_PART;

    void SetFlag(uint64_t in_flag, bool in_isSet);

    mutable Support::ConditionVariable m_objectLock;
    IODBCTask* m_task;
    // Sequentially consistent throughout: admitting alone, ending and
    // counting are the hand-over between a call and the next.
    std::atomic<uint64_t> m_admission;
};

} // namespace ODBC
} // namespace Tavro
