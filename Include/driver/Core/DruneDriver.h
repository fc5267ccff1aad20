// The product's driver object: the driver properties and message files, and
// the driver-wide services that live as long as the driver and are created
// on first use.
#pragma once

#include "DriverSupport/DSCommonDriver.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/tavro_wstring.h"

#include <atomic>
#include <cstdint>

namespace Tavro {
namespace Support {
class ReusedThreadPool;
} // namespace Support

namespace DriverSupport {
class DSHeartbeatManager;
class DSHeartbeatManagerFactory;
} // namespace DriverSupport

namespace Drune {

class DruneResultFileDownloadManager;

class DruneDriver : public DriverSupport::DSCommonDriver
{
public:
    // An empty vendor name leaves the message source's vendor name unset.
    DruneDriver(const Support::tavro_wstring& in_vendorName, const Support::tavro_wstring& in_driverName);

    // Ends the fetch threads still running, stops the heartbeat managers and
    // cleans libcurl up.
    ~DruneDriver() override;

    Support::AutoPtr<DSI::IEnvironment> CreateEnvironment() override;
    Support::ILogger* GetDriverLog() override;
    Support::AutoPtr<Support::ICredentialFactory> CreateCredentialFactory() override;
    // A new DruneODBCSemantics, owned by the caller.
    Support::AutoPtr<DSI::ODBCSemantics> CreateODBCSemantics() override;

    // The getters create their service on first use under a lock of the
    // driver; the pointer stays valid until the driver is destroyed.
    DriverSupport::DSHeartbeatManagerFactory* GetHeartbeatManagerFactory();
    DriverSupport::DSHeartbeatManager* GetHeartbeatManager();
    DriverSupport::DSHeartbeatManager* GetOCITokenRefreshManager();
    // in_log is not used: the manager logs to the driver log.
    DruneResultFileDownloadManager* GetResultDownloadManager(Support::ILogger& in_log);
    // The workers the fetch threads of every result run on.
    Support::ReusedThreadPool* GetFetchThreadPool();

    // The fetch workers of the process's product driver; null when the
    // process-wide driver is another one (a test's).
    static Support::ReusedThreadPool* FindFetchThreadPool();

private:
    void SetDriverPropertyValues(const Support::tavro_wstring& in_driverName);
    // A driver-wide memory limit below what the driver needs is raised to
    // that, with a log line.
    void RaiseMemoryLimitToTheLowest();
    void RegisterMessageFiles(const Support::tavro_wstring& in_vendorName);

    // The manager in io_manager, made through the factory when empty; the
    // heartbeat lock is taken before the factory lock.
    DriverSupport::DSHeartbeatManager* GetOrCreateHeartbeatManager(
        Support::AutoPtr<DriverSupport::DSHeartbeatManager>& io_manager, const char* in_function);
    void StopHeartbeatManager(Support::AutoPtr<DriverSupport::DSHeartbeatManager>& io_manager);

    // Declared first so that it outlives every service that logs to it.
    Support::AutoPtr<Support::ILogger> m_driverLog;
    // Destroyed after the managers, which run on its pool.
    Support::AutoPtr<DriverSupport::DSHeartbeatManagerFactory> m_heartbeatManagerFactory;
    Support::AutoPtr<DruneResultFileDownloadManager> m_downloadManager;
    Support::AutoPtr<DriverSupport::DSHeartbeatManager> m_heartbeatManager;
    Support::AutoPtr<DriverSupport::DSHeartbeatManager> m_ociTokenRefreshManager;
    Support::AutoPtr<Support::ReusedThreadPool> m_fetchThreadPool;
    // m_fetchThreadPool once made: it is kept for the driver's life, so
    // every later statement reads it without the lock.
    std::atomic<Support::ReusedThreadPool*> m_madeFetchThreadPool{nullptr};
    Support::CriticalSection m_fetchThreadPoolLock;
    Support::CriticalSection m_downloadManagerLock;
    Support::CriticalSection m_factoryLock;
    Support::CriticalSection m_heartbeatLock;
};

// The DSI start-up's creator of the product driver: the process id as the
// instance id, the product identity recorded, the Thrift runtime's own
// output off, then the driver for the vendor and driver names. Throws on
// failure, never returns null. The driver library registers it.
Support::AutoPtr<DSI::DSIDriver> CreateDruneDriver(uint64_t& out_instanceID);

} // namespace Drune
} // namespace Tavro
