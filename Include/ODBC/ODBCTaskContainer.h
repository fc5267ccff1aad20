// What a connection and a statement share for running calls: the object's
// lock (with the condition on which calls wait while a synchronous one runs),
// the slot of the one asynchronous call pending on the object, the
// application's asynchronous switch and the flag of a synchronous call in
// progress. Every field is read and written under the object's lock.
#pragma once

#include "Support/ConditionVariable.h"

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

    bool IsOperationExecutingSynchronously() const { return m_operationExecutingSynchronously; }
    void SetOperationExecutingSynchronously(bool in_isExecuting) { m_operationExecutingSynchronously = in_isExecuting; }

private:
    mutable Support::ConditionVariable m_objectLock;
    IODBCTask* m_task;
    bool m_isAsyncEnabled;
    bool m_operationExecutingSynchronously;
};

} // namespace ODBC
} // namespace Tavro
