#pragma once

#include "DriverSupport/DSHeartbeatManager.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/ThreadPool.h"

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace DriverSupport {

// Makes heartbeat managers, each running on a worker of one pool without a
// thread limit until it is stopped. Destroy the factory only after every
// manager it made has been stopped: its destructor waits for the workers.
class DSHeartbeatManagerFactory
{
public:
    explicit DSHeartbeatManagerFactory(Support::ILogger& in_logger);

    // Stops the pool and waits for its workers to end.
    ~DSHeartbeatManagerFactory();

    DSHeartbeatManagerFactory(const DSHeartbeatManagerFactory&) = delete;
    DSHeartbeatManagerFactory& operator=(const DSHeartbeatManagerFactory&) = delete;

    // A new manager logging to in_logger, already posted to the pool, owned
    // by the caller. If the post fails, the manager is destroyed and the
    // error propagates.
    Support::AutoPtr<DSHeartbeatManager> CreateHeartbeatManager(Support::ILogger& in_logger);

    // The pool, created and started on first use.
    Support::ThreadPool& GetThreadPool();

private:
    Support::CriticalSection m_lock;
    Support::AutoPtr<Support::ThreadPool> m_threadPool;
    Support::ILogger& m_logger;
};

} // namespace DriverSupport
} // namespace Tavro
