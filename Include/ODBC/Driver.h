// The ODBC layer's one process-wide object. The first environment allocation
// creates it: it starts the DSI layer and the shared singletons, takes the
// DSI driver's log, behaviour hooks and event handler, sets the process-wide
// conversion flags from the DSI driver's properties and writes the start-up
// facts to the log. It owns the environments and registers every object in
// the library's handle maps, which outlive it. Freeing the last environment
// hands the driver to the caller, who deletes it (tearing the shared
// singletons down); the next allocation creates a new one and starts
// everything again.
//
// A start-up that fails never ends the process: the failure is reported (to
// the driver log, or without one as an "[ODBC] Driver initialization error: "
// line on standard error), every environment allocation of that driver
// fails, and deleting the driver gives back exactly what it took, so the
// next allocation starts afresh.
#pragma once

#include "DSI/DSIDriverPropertyKey.h"
#include "ODBC/HandleGenerator.h"
#include "ODBC/HandleMaps.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/ThreadPool.h"
#include "Support/ThreadSafeLazy.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tavro {
namespace DSI {
class IDriver;
class ODBCSemantics;
} // namespace DSI

namespace Support {
class AttributeData;
class ILogger;
} // namespace Support

namespace ODBC {

class AppDescriptor;
class Connection;
class Descriptor;
class Environment;
class Statement;

/// The DSI driver's property, or null when the driver has none under that
/// key; every other failure of the lookup passes.
Support::AttributeData* FindDriverProperty(DSI::IDriver& in_driver, DSI::DSIDriverPropertyKey in_key);

class Driver
{
public:
    /// Statement functions and a connection's statement allocation and release
    /// may run without the connection's entry lock (DSI driver property
    /// DSI_DRIVER_ALLOW_INCREASED_STMT_CONCURRENCY equal to 1). Written at
    /// start-up only.
    static bool s_allowIncreasedStmtConc;

    /// The driver, created (and started) on first use.
    static Driver* GetDriver();

    /// The driver without a lock; it must exist (else the process ends).
    static Driver* GetDriverUnchecked();

    /// The driver without a lock when one exists, else null; never creates
    /// one. For the entry layer's lookups and log lines, which must not start
    /// a driver; inline, as every call makes one.
    static Driver* GetExistingDriver();

    /// Empties the holder and hands the driver, which must hold no
    /// environment, to the caller; the next GetDriver creates a new one.
    static Support::AutoPtr<Driver> TakeDriver();

    /// Gives back the thread pool start and the security use it took, then
    /// the shared singletons. Never throws. It holds no environment by then:
    /// it leaves the holder only through TakeDriver or with its last
    /// environment.
    ~Driver();

    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    /// SQL_SUCCESS, or SQL_SUCCESS_WITH_INFO with a "DriverConfigurationWarningEncoding"
    /// record when start-up met a configuration error; SQL_ERROR (nothing
    /// registered, nothing posted) on any failure, and always when start-up
    /// failed.
    int16_t CreateEnvironment(void** out_handle);

    /// SQL_INVALID_HANDLE for a handle that is no live environment. Freeing
    /// the last environment moves the driver itself into io_driver (deleting
    /// what it held); the caller deletes it after this call.
    int16_t FreeEnvironment(void* in_handle, Support::AutoPtr<Driver>& io_driver);

    Environment* GetEnvironment(void* in_handle);

    void* RegisterConnection(Connection* in_connection);
    void UnregisterConnection(void* in_handle);

    void* GenerateStatementHandle() { return m_handleMaps.m_statementMap.GenerateStatementHandle(); }
    void RegisterStatement(void* in_handle, Statement* in_statement);
    void UnregisterStatement(void* in_handle);

    void* GenerateDescriptorHandle() { return m_handleMaps.m_appDescriptorMap.GenerateDescriptorHandle(); }
    void RegisterAppDescriptor(void* in_handle, AppDescriptor* in_descriptor);
    void UnregisterAppDescriptor(void* in_handle);
    void RegisterImplDescriptor(void* in_handle, Descriptor* in_descriptor);
    void UnregisterImplDescriptor(void* in_handle);

    AppDescriptor* GetAppDescriptor(void* in_handle);
    /// An implementation descriptor first, else an application descriptor.
    Descriptor* GetDescriptor(void* in_handle);

    /// The call count of a descriptor handle's record, either kind; null for
    /// a handle never used.
    CallCount* DescriptorCallsOf(void* in_handle);

    /// The entry points map connection and statement handles directly.
    EnvironmentHandleMap& GetEnvironmentHandleMap() { return m_handleMaps.m_environmentMap; }
    ConnectionHandleMap& GetConnectionHandleMap() { return m_handleMaps.m_connectionMap; }
    StatementHandleMap& GetStatementHandleMap() { return m_handleMaps.m_statementMap; }

    /// The behaviour hooks; they exist once start-up has succeeded.
    DSI::ODBCSemantics* GetSemantics();

    /// The DSI driver's log; null when start-up did not get it.
    Support::ILogger* GetDSILog() const { return m_log; }

    /// The DSI driver's event handler, null when it has none.
    Support::ThreadEventHandler GetEventHandler() const { return m_eventHandler; }

    /// Start-up got the DSI driver, its log and its behaviour hooks.
    bool IsStartedUp() const { return m_isStartedUp; }

    /// Start-up met an illegal encoding setting.
    bool HasConfigurationError() const { return m_hasConfigurationError; }

private:
    friend class DriverSingleton;

    Driver();

    void Initialize();
    void TakeStartupSteps();
    void ReportStartupFailure() noexcept;
    void SetProcessWideFlags();
    void WriteStartupLines();
    void WriteStartupLine(const std::string& in_line);

    void StartSharedServices();
    void StopSharedServices();
    void DestroySingletons();
    /// The connection states C2 to C6, one object each for every connection.
    static void InstallConnectionStates();
    static void DeleteConnectionStates();
    void PostConfigurationWarning(Environment& io_environment);

    Support::CriticalSection m_driverLock;
    Support::ILogger* m_log;
    Support::AutoPtr<DSI::ODBCSemantics> m_odbcSemantics;
    Support::ThreadEventHandler m_eventHandler;
    // The library's maps, which outlive the driver (see HandleMaps.h).
    HandleMapSet& m_handleMaps;
    std::vector<std::unique_ptr<Environment>> m_environments;
    bool m_hasConfigurationError;

    // What start-up reached, so that the destructor gives back exactly that.
    DSI::IDriver* m_dsiDriver;
    bool m_hasSharedSingletons;
    bool m_hasSharedServices;
    bool m_hasEventHandler;
    bool m_isStartedUp;
};

// The lazily created holder of the driver. It never deletes the driver: the
// driver goes through TakeDriver, when its last environment is freed or its
// first one could not be made.
class DriverSingleton : public Support::ThreadSafeLazy<Driver, DriverSingleton, Support::NonDeleter<Driver>>
{
public:
    Support::AutoPtr<Driver> TakeDriver() { return Support::AutoPtr<Driver>(TakeInstance()); }

protected:
    Driver* DoCreateInstance() override;
};

namespace Impl {
extern DriverSingleton s_driverSingleton;
} // namespace Impl

inline Driver* Driver::GetExistingDriver()
{
    return Impl::s_driverSingleton.GetExistingInstance();
}

} // namespace ODBC
} // namespace Tavro
