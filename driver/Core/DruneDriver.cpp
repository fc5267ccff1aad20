#include "driver/Core/DruneDriver.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneEnvironment.h"
#include "driver/Core/DruneODBCSemantics.h"
#include "driver/HiveClient/DruneResultFileDownloadManager.h"

#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIMessageSource.h"
#include "DriverSupport/DSComponentId.h"
#include "DriverSupport/DSHeartbeatManager.h"
#include "DriverSupport/DSHeartbeatManagerFactory.h"
#include "DriverSupport/DSLogger.h"
#include "DriverSupport/DSLoggerFactory.h"
#include "DriverSupport/DSProductHelper.h"
#include "Support/AttributeData.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ReusedThreadPool.h"
#include "Support/TavroSettingReader.h"
#include "Support/EncodingInfo.h"
#include "Support/Security/KerberosInterfaces.h"
#include "Tools/trace.h"

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace Tavro {
namespace Drune {

using Support::AttributeData;
using Support::AutoPtr;
using Support::CriticalSectionLock;
using Support::tavro_wstring;

namespace {

const char CLASS_NAME[] = "FODriver";

// The least driver-wide memory limit, in MiB, under which the driver's own
// engine creates a temporary table, reads the catalog results, casts and
// joins (spilling beyond it); a lower "MemoryManagerMemoryLimit" is raised
// to it.
const uint64_t LOWEST_MEMORY_LIMIT_MB = 8;

void LogEntrance(Support::ILogger& in_log, const char* in_function)
{
    in_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function);
}

// The fetch pool of the driver now alive, for the exit handler below.
std::mutex s_poolAtExitLock;
Support::ReusedThreadPool* s_poolAtExit = nullptr;

// A process that exits with a fetch under way would tear the library's
// static objects down under the fetch: the fetches are stopped and waited
// for first. Registered after the library's static objects were built, the
// handler runs before they are destroyed.
extern "C" void ShutDownFetchesAtExit()
{
    std::lock_guard<std::mutex> lock(s_poolAtExitLock);
    if (nullptr != s_poolAtExit)
    {
        s_poolAtExit->Shutdown();
    }
}

void WatchAtExit(Support::ReusedThreadPool* in_pool)
{
    static const bool s_isRegistered = (0 == std::atexit(&ShutDownFetchesAtExit));
    if (!s_isRegistered)
    {
        TAVRO_TRACE(1, "atexit() failed: fetches under way at exit are not waited for");
    }
    std::lock_guard<std::mutex> lock(s_poolAtExitLock);
    s_poolAtExit = in_pool;
}

} // namespace

DruneDriver::DruneDriver(const tavro_wstring& in_vendorName, const tavro_wstring& in_driverName)
    : m_driverLog(DriverSupport::DSLoggerFactory::CreateLogger(
          DriverSupport::DSProductHelper::GetStandardizedDriverLogFileName()))
{
    LogEntrance(*m_driverLog, "FODriver");
    SetDriverPropertyValues(in_driverName);
    RegisterMessageFiles(in_vendorName);
    // Every transfer of the driver (result files, OAuth, REST) runs on the
    // global state made here; paired with the cleanup in the destructor.
    if (CURLE_OK != curl_global_init(CURL_GLOBAL_ALL))
    {
        throw std::runtime_error("libcurl could not be initialised");
    }
}

DruneDriver::~DruneDriver()
{
    LogEntrance(*m_driverLog, "~FODriver");
    {
        // First: a fetch still running uses the client, the heartbeat and
        // the download manager. Runs waiting for their reader are woken and
        // end; one inside a server call ends when the call returns.
        CriticalSectionLock lock(m_fetchThreadPoolLock);
        if (!m_fetchThreadPool.IsNull())
        {
            WatchAtExit(nullptr);
            m_fetchThreadPool->Shutdown();
        }
    }
    {
        CriticalSectionLock lock(m_downloadManagerLock);
        m_downloadManager.Attach(nullptr);
    }
    {
        CriticalSectionLock lock(m_heartbeatLock);
        StopHeartbeatManager(m_heartbeatManager);
        StopHeartbeatManager(m_ociTokenRefreshManager);
    }
    curl_global_cleanup();
}

void DruneDriver::SetDriverPropertyValues(const tavro_wstring& in_driverName)
{
    // SQL_DRIVER_NAME is the file name of the driver's library; the product's
    // name stands in only where the loader cannot name the image.
    const tavro_wstring fileName = Support::DirectoryUtil::GetImageFileName();
    SetProperty(DSI::DSI_DRIVER_DRIVER_NAME,
                AttributeData::MakeNewWStringAttributeData(fileName.IsEmpty() ? in_driverName : fileName));
    SetProperty(DSI::DSI_DRIVER_DRIVER_VER,
                AttributeData::MakeNewWStringAttributeData(DriverSupport::DSProductHelper::GetVersionNumber()));
    // The driver hands out UTF-8 for both the narrow and the wide types.
    SetProperty(DSI::DSI_DRIVER_DATABASE_CHAR_ENCODING, AttributeData::MakeNewInt16AttributeData(Support::ENC_UTF_8));
    SetProperty(DSI::DSI_DRIVER_DATABASE_WCHAR_ENCODING, AttributeData::MakeNewInt16AttributeData(Support::ENC_UTF_8));
    SetProperty(DSI::DSI_DRIVER_USE_LOCAL_CREDENTIALS, AttributeData::MakeNewUInt32AttributeData(1));
    RaiseMemoryLimitToTheLowest();
}

void DruneDriver::RaiseMemoryLimitToTheLowest()
{
    const uint64_t limit = GetProperty(DSI::DSI_DRIVER_MEMORY_MANAGER_MEMORY_LIMIT)->GetUIntNativeValue();
    if (limit >= LOWEST_MEMORY_LIMIT_MB)
    {
        return;
    }
    m_driverLog->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetDriverPropertyValues",
                            "MemoryManagerMemoryLimit=%llu is below the lowest limit the driver works in; %llu MB "
                            "is used.",
                            static_cast<unsigned long long>(limit),
                            static_cast<unsigned long long>(LOWEST_MEMORY_LIMIT_MB));
    SetProperty(DSI::DSI_DRIVER_MEMORY_MANAGER_MEMORY_LIMIT,
                AttributeData::MakeNewUIntNativeAttributeData(LOWEST_MEMORY_LIMIT_MB));
}

void DruneDriver::RegisterMessageFiles(const tavro_wstring& in_vendorName)
{
    // The message files of the layers whose errors reach the application, with
    // the component id their errors carry.
    const struct
    {
        const char* fileName;
        int32_t componentId;
    } MESSAGE_FILES[] = {
        {DRUNE_MESSAGES_FILE_NAME, DRUNE_ERROR},
        {"ThriftExtensionMessages", 200},
        {DriverSupport::DS_MESSAGES_FILE, DriverSupport::DS_ERROR},
        {DriverSupport::DS_OAUTH_MESSAGES_FILE, DriverSupport::DS_OAUTH_ERROR},
    };
    for (const auto& file : MESSAGE_FILES)
    {
        GetDSIMessageSource().RegisterMessages(file.fileName, file.componentId);
    }
    if (!in_vendorName.IsEmpty())
    {
        GetDSIMessageSource().SetVendorName(in_vendorName);
    }
}

AutoPtr<DSI::IEnvironment> DruneDriver::CreateEnvironment()
{
    LogEntrance(*m_driverLog, "CreateEnvironment");
    return AutoPtr<DSI::IEnvironment>(new DruneEnvironment(this));
}

Support::ILogger* DruneDriver::GetDriverLog()
{
    return m_driverLog.Get();
}

AutoPtr<Support::ICredentialFactory> DruneDriver::CreateCredentialFactory()
{
    LogEntrance(*m_driverLog, "CreateCredentialFactory");
    return DSCommonDriver::CreateCredentialFactory();
}

AutoPtr<DSI::ODBCSemantics> DruneDriver::CreateODBCSemantics()
{
    LogEntrance(*m_driverLog, "CreateODBCSemantics");
    return AutoPtr<DSI::ODBCSemantics>(new DruneODBCSemantics());
}

DriverSupport::DSHeartbeatManagerFactory* DruneDriver::GetHeartbeatManagerFactory()
{
    LogEntrance(*m_driverLog, "GetHeartbeatManagerFactory");
    CriticalSectionLock lock(m_factoryLock);
    if (m_heartbeatManagerFactory.IsNull())
    {
        m_heartbeatManagerFactory.Attach(new DriverSupport::DSHeartbeatManagerFactory(*m_driverLog));
    }
    return m_heartbeatManagerFactory.Get();
}

DriverSupport::DSHeartbeatManager* DruneDriver::GetHeartbeatManager()
{
    return GetOrCreateHeartbeatManager(m_heartbeatManager, "GetHeartbeatManager");
}

DriverSupport::DSHeartbeatManager* DruneDriver::GetOCITokenRefreshManager()
{
    return GetOrCreateHeartbeatManager(m_ociTokenRefreshManager, "GetOCITokenRefreshManager");
}

DruneResultFileDownloadManager* DruneDriver::GetResultDownloadManager(Support::ILogger&)
{
    LogEntrance(*m_driverLog, "GetResultDownloadManager");
    CriticalSectionLock lock(m_downloadManagerLock);
    if (m_downloadManager.IsNull())
    {
        m_downloadManager.Attach(new DruneResultFileDownloadManager(*m_driverLog));
    }
    return m_downloadManager.Get();
}

Support::ReusedThreadPool* DruneDriver::GetFetchThreadPool()
{
    Support::ReusedThreadPool* const made = m_madeFetchThreadPool.load(std::memory_order_acquire);
    if (nullptr != made)
    {
        return made;
    }
    CriticalSectionLock lock(m_fetchThreadPoolLock);
    if (m_fetchThreadPool.IsNull())
    {
        m_fetchThreadPool.Attach(new Support::ReusedThreadPool());
        WatchAtExit(m_fetchThreadPool.Get());
        m_madeFetchThreadPool.store(m_fetchThreadPool.Get(), std::memory_order_release);
    }
    return m_fetchThreadPool.Get();
}

Support::ReusedThreadPool* DruneDriver::FindFetchThreadPool()
{
    DruneDriver* driver = dynamic_cast<DruneDriver*>(DSI::DSIDriverSingleton::GetDSIDriver());
    return (nullptr == driver) ? nullptr : driver->GetFetchThreadPool();
}

DriverSupport::DSHeartbeatManager* DruneDriver::GetOrCreateHeartbeatManager(
    AutoPtr<DriverSupport::DSHeartbeatManager>& io_manager, const char* in_function)
{
    LogEntrance(*m_driverLog, in_function);
    CriticalSectionLock lock(m_heartbeatLock);
    if (io_manager.IsNull())
    {
        io_manager = GetHeartbeatManagerFactory()->CreateHeartbeatManager(*m_driverLog);
    }
    return io_manager.Get();
}

void DruneDriver::StopHeartbeatManager(AutoPtr<DriverSupport::DSHeartbeatManager>& io_manager)
{
    if (!io_manager.IsNull())
    {
        io_manager->Stop();
        io_manager.Attach(nullptr);
    }
}

} // namespace Drune
} // namespace Tavro
