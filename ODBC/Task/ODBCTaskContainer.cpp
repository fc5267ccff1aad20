#include "ODBC/ODBCTaskContainer.h"

#include "ODBC/IODBCTask.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace ODBC {

ODBCTaskContainer::ODBCTaskContainer() : m_task(nullptr), m_admission(0) {}

ODBCTaskContainer::~ODBCTaskContainer()
{
    delete m_task;
}

void ODBCTaskContainer::OnTaskStarted() {}

void ODBCTaskContainer::OnTaskFinished() {}

IODBCTask* ODBCTaskContainer::SetTask(IODBCTask* in_task)
{
    TAVRO_ASSERT(!IsOperationExecutingSynchronously());
    if (in_task == m_task)
    {
        // Installing the task already held keeps it: deleting the old one
        // would delete the new one.
        return m_task;
    }
    Support::AutoPtr<IODBCTask> incoming(in_task);
    if ((nullptr == m_task) && (nullptr != in_task))
    {
        OnTaskStarted();
    }
    else if ((nullptr != m_task) && (nullptr == in_task))
    {
        OnTaskFinished();
    }
    Support::AutoPtr<IODBCTask> previous(m_task);
    m_task = incoming.Detach();
    SetFlag(TASK_HELD, nullptr != m_task);
    return m_task;
}

void ODBCTaskContainer::SetFlag(uint64_t in_flag, bool in_isSet)
{
    if (in_isSet)
    {
        m_admission.fetch_or(in_flag);
    }
    else
    {
        m_admission.fetch_and(~in_flag);
    }
}

void ODBCTaskContainer::AdmittingCall::Admit()
{
    TAVRO_ASSERT(!m_isAdmitted);
    const uint64_t before = m_container.m_admission.fetch_sub(ONE_ADMITTING - RUNNING_SYNCHRONOUSLY);
    TAVRO_ASSERT(0 == (before & RUNNING_SYNCHRONOUSLY));
    static_cast<void>(before);
    m_isAdmitted = true;
}

void ODBCTaskContainer::EndSynchronousOperation()
{
    if ((m_admission.fetch_and(~RUNNING_SYNCHRONOUSLY) & ADMISSION_PART) < ONE_ADMITTING)
    {
        return;
    }
    // A counted waiter holds the lock from before it looked at the flag
    // until its wait gives the lock up: the wake-up cannot come between.
    Support::CriticalSectionLock lock(m_objectLock);
    m_objectLock.NotifyAll();
}

bool ODBCTaskContainer::HasRunningTask() const
{
    Support::CriticalSectionLock lock(m_objectLock);
    int16_t returnCode = 0;
    return (nullptr != m_task) && !m_task->IsCompleted(returnCode);
}

} // namespace ODBC
} // namespace Tavro
