#include "driver/HiveClient/DrunePublishedOperationHandle.h"

#include "Support/CriticalSectionLock.h"

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;

void DrunePublishedOperationHandle::Reset()
{
    Support::CriticalSectionLock lock(m_lock);
    m_handle.reset();
    m_isCancelKept = false;
}

void DrunePublishedOperationHandle::Withdraw()
{
    Support::CriticalSectionLock lock(m_lock);
    while (0 != m_cancelsInFlight)
    {
        m_lock.Wait();
    }
    m_handle.reset();
}

bool DrunePublishedOperationHandle::Publish(const cli::TOperationHandle& in_handle)
{
    Support::CriticalSectionLock lock(m_lock);
    m_handle = in_handle;
    const bool isCancelKept = m_isCancelKept;
    m_isCancelKept = false;
    return isCancelKept;
}

std::optional<cli::TOperationHandle> DrunePublishedOperationHandle::GetOrKeepCancel()
{
    Support::CriticalSectionLock lock(m_lock);
    if (!m_handle)
    {
        m_isCancelKept = true;
    }
    else
    {
        ++m_cancelsInFlight;
    }
    return m_handle;
}

void DrunePublishedOperationHandle::CancelAnswered()
{
    Support::CriticalSectionLock lock(m_lock);
    if (0 != m_cancelsInFlight && 0 == --m_cancelsInFlight)
    {
        m_lock.NotifyAll();
    }
}

} // namespace Drune
} // namespace Tavro
