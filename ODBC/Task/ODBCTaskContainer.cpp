#include "ODBC/ODBCTaskContainer.h"

#include "ODBC/IODBCTask.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace ODBC {

ODBCTaskContainer::ODBCTaskContainer()
    : m_task(nullptr), m_isAsyncEnabled(false), m_operationExecutingSynchronously(false), m_waiterCount(0)
{
}

ODBCTaskContainer::~ODBCTaskContainer()
{
    delete m_task;
}

void ODBCTaskContainer::OnTaskStarted()
{
}

void ODBCTaskContainer::OnTaskFinished()
{
}

IODBCTask* ODBCTaskContainer::SetTask(IODBCTask* in_task)
{
    TAVRO_ASSERT(!m_operationExecutingSynchronously);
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
    return m_task;
}

void ODBCTaskContainer::EndSynchronousOperation()
{
    m_operationExecutingSynchronously.store(false);
    if (0 == m_waiterCount.load())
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
