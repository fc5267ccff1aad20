#include "DriverSupport/DSHeartbeatManagerFactory.h"

#include "DriverSupport/DSComponentId.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ILogger.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace DriverSupport {

namespace {

const char* const LOG_CLASS = "DSHeartbeatManagerFactory";

} // namespace

DSHeartbeatManagerFactory::DSHeartbeatManagerFactory(Support::ILogger& in_logger) : m_logger(in_logger)
{
    m_logger.LogFunctionEntrance(DS_LOG_NAMESPACE, LOG_CLASS, "DSHeartbeatManagerFactory");
}

DSHeartbeatManagerFactory::~DSHeartbeatManagerFactory()
{
    m_logger.LogFunctionEntrance(DS_LOG_NAMESPACE, LOG_CLASS, "~DSHeartbeatManagerFactory");
    Support::CriticalSectionLock lock(m_lock);
    if (nullptr != m_threadPool.Get())
    {
        // The last Stop returns once every worker has ended.
        m_threadPool->Stop();
        TAVRO_ASSERT(m_threadPool->IsStopped());
        m_threadPool.Attach(nullptr);
    }
}

Support::AutoPtr<DSHeartbeatManager> DSHeartbeatManagerFactory::CreateHeartbeatManager(Support::ILogger& in_logger)
{
    m_logger.LogFunctionEntrance(DS_LOG_NAMESPACE, LOG_CLASS, "CreateHeartbeatManager");
    Support::AutoPtr<DSHeartbeatManager> manager(new DSHeartbeatManager(in_logger));
    manager->PostTo(GetThreadPool());
    return manager;
}

Support::ThreadPool& DSHeartbeatManagerFactory::GetThreadPool()
{
    m_logger.LogFunctionEntrance(DS_LOG_NAMESPACE, LOG_CLASS, "GetThreadPool");
    Support::CriticalSectionLock lock(m_lock);
    if (nullptr == m_threadPool.Get())
    {
        Support::AutoPtr<Support::ThreadPool> pool(new Support::ThreadPool());
        pool->Start();
        m_threadPool = std::move(pool);
    }
    return *m_threadPool;
}

} // namespace DriverSupport
} // namespace Tavro
