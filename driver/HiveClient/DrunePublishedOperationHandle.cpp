#include "driver/HiveClient/DrunePublishedOperationHandle.h"

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;

void DrunePublishedOperationHandle::Reset()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_handle.reset();
    m_isCancelKept = false;
}

void DrunePublishedOperationHandle::Withdraw()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_cancelsAnswered.wait(lock, [this] { return 0 == m_cancelsInFlight; });
    m_handle.reset();
}

bool DrunePublishedOperationHandle::Publish(const cli::TOperationHandle& in_handle)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_handle = in_handle;
    const bool isCancelKept = m_isCancelKept;
    m_isCancelKept = false;
    return isCancelKept;
}

std::optional<cli::TOperationHandle> DrunePublishedOperationHandle::GetOrKeepCancel()
{
    const std::lock_guard<std::mutex> lock(m_lock);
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
    const std::lock_guard<std::mutex> lock(m_lock);
    if (0 != m_cancelsInFlight && 0 == --m_cancelsInFlight)
    {
        m_cancelsAnswered.notify_all();
    }
}

} // namespace Drune
} // namespace Tavro
