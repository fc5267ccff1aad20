/*
 * Starts the process-wide objects on the first Initialize call and deletes them on the last
 * Uninitialize call, with s_initCount telling which call that is. StartUp goes from platform to
 * settings to driver, and then to what needs the driver: thread events, encodings and type
 * factories. TearDown serves both the normal end and a failed start, so it copes with slots that
 * were never filled. Each successful Initialize needs its own Uninitialize.
 */
#include "DSI/SharedSingletonManager.h"

#include "DSI/DSIDriver.h"
#include "DSI/DSIDriverFactory.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/SDKVersion.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DMCharacteristics.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/ILogger.h"
#include "Support/Platform.h"
#include "Support/Security/KerberosSecurity.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Step/StepUtilities.h"
#include "Support/Tavro.h"
#include "Support/TavroSettingReader.h"
#include "Support/ThreadPool.h"
#include "Support/TypedDataWrapper/SqlCDataPool.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/UtilityFactory.h"
#include "Support/tavro_wstring.h"
#include "Tools/trace.h"

#include <string>

namespace Tavro {
namespace DSI {

using namespace Support;

namespace {

const char LOG_NAMESPACE[] = "Tavro::DSI";
const char LOG_CLASS[] = "SharedSingletonManager";
const char LOG_VERSIONS[] = "LogVersions";

// Guards the count and the whole first start-up.
CriticalSection s_lock;
// Initialize calls not yet matched by Uninitialize; zero means that the next Initialize starts
// everything.
int32_t s_initCount = 0;
// Mode of the first start-up, which later calls must repeat while the count is above zero.
bool s_isServer = false;

// What the first start-up has started so far beside the singleton slots, so
// that a failure undoes exactly that.
struct StartedParts
{
    // Each flag is set only after its step has returned, so a step that throws is not undone.
    bool platform = false;
    bool settings = false;
};

template <class T>
void Install(T* in_instance)
{
    SingletonWrapperT<T>::SetInstance(in_instance);
}

template <class T>
void Install(AutoPtr<T> in_instance)
{
    SingletonWrapperT<T>::SetInstance(in_instance);
}

// The two version lines go to the trace when it is on and to the driver log
// at info level, whatever the log's level, unless the log is off.
void WriteVersionLines(IDriver& in_driver, ILogger* in_log, bool in_toLog)
{
    TAVRO_TRACE(3, "SDK Version: %02d.%02d.%02d.%02d", SDK_VERSION_MAJOR, SDK_VERSION_MINOR, SDK_VERSION_REVISION,
                SDK_VERSION_BUILD);
    if (in_toLog)
    {
        in_log->LogInfo(LOG_NAMESPACE, LOG_CLASS, LOG_VERSIONS, "SDK Version: %02d.%02d.%02d.%02d", SDK_VERSION_MAJOR,
                        SDK_VERSION_MINOR, SDK_VERSION_REVISION, SDK_VERSION_BUILD);
    }
    const std::string driverVersion =
        in_driver.GetProperty(DSI_DRIVER_DRIVER_VER)->GetWStringValue()->GetAsAnsiString(ENC_UTF_8);
    TAVRO_TRACE(3, "DSII Version: %s", driverVersion.c_str());
    if (in_toLog)
    {
        in_log->LogInfo(LOG_NAMESPACE, LOG_CLASS, LOG_VERSIONS, "DSII Version: %s", driverVersion.c_str());
    }
}

// Sets the log to info for the two version lines and then puts its level back: a log at LOG_ERROR
// goes to LOG_INFO, gets both lines and returns to LOG_ERROR. With the log off and no trace there
// is nothing to write.
void LogVersions(IDriver& in_driver)
{
    ILogger* log = nullptr;
    try
    {
        log = in_driver.GetDriverLog();
        // A null log counts as LOG_OFF, so the later LOG_OFF tests also cover the pointer.
        const LogLevel level = (nullptr == log) ? LOG_OFF : log->GetLogLevel();
        if (LOG_OFF == level && !tavro_trace_on())
        {
            return;
        }
        if (LOG_OFF != level)
        {
            log->SetLogLevel(LOG_INFO);
        }
        // The inner block swallows a failed write, so that control still reaches the line
        // restoring the level.
        try
        {
            WriteVersionLines(in_driver, log, LOG_OFF != level);
        }
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(log, LOG_NAMESPACE, LOG_CLASS, LOG_VERSIONS)
        if (LOG_OFF != level)
        {
            log->SetLogLevel(level);
        }
    }
    catch (...)
    {
        TAVRO_TRACE(1, "Wasn't able to log versions.");
        if (nullptr != log)
        {
            log->LogError(LOG_NAMESPACE, LOG_CLASS, LOG_VERSIONS, "Wasn't able to log versions.");
        }
    }
}

// Deletes what start-up made, in the order that later objects may still use
// earlier ones while they go. Slots that are empty are skipped.
void TearDown(const StartedParts& in_started)
{
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    if (nullptr != driver && !driver->IsDriverUnloading())
    {
        driver->SetDriverUnloadingFlag();
    }

    SingletonWrapperT<DMCharacteristics>::DeleteInstance();
    SingletonWrapperT<SqlCDataTypeUtilities>::DeleteInstance();
    SingletonWrapperT<SqlCTypeMetadataFactory>::DeleteInstance();
    SingletonWrapperT<SqlConverterFactory>::DeleteInstance();
    SingletonWrapperT<SqlDataFactory>::DeleteInstance();
    SingletonWrapperT<SqlDataTypeUtilities>::DeleteInstance();
    SingletonWrapperT<SqlTypeMetadataFactory>::DeleteInstance();
    SingletonWrapperT<TavroSecurity>::DeleteInstance();
    AutoPtr<SqlCDataPool> pool(SqlCDataPool::s_poolInstance);
    // Cleared before the pool goes, so nothing that runs during the deletion finds it. Attaching
    // null then lets go of the pool here instead of at the end of the function.
    SqlCDataPool::s_poolInstance = nullptr;
    pool.Attach(nullptr);

    if (nullptr != driver)
    {
        // The slot is emptied first, and the driver goes when the owning pointer leaves this
        // block, so the slot is never left with a deleted driver. Settings and platform are still
        // up at that moment.
        AutoPtr<IDriver> owned(driver);
        DSIDriverSingleton::SetInstance(nullptr, 0);
    }

    if (in_started.settings)
    {
        TavroSettingReader::Finalize();
    }

    // A pool still running keeps its slot: its workers may still need it.
    if (SingletonWrapperT<ThreadPool>::HasInstance() && SingletonWrapperT<ThreadPool>::GetInstance()->IsStopped())
    {
        SingletonWrapperT<ThreadPool>::DeleteInstance();
    }

    if (in_started.platform)
    {
        Platform::UninitializePlatform();
    }
}

// The driver from the registered factory, installed as the process-wide
// driver and logging the versions.
void StartDriver()
{
    uint64_t instanceID = 0;
    // This pointer owns the driver until SetInstance has succeeded. On failure it deletes the
    // driver, and since the slot is emptied first, TearDown finds no driver to delete a second
    // time.
    AutoPtr<DSIDriver> created = DSIDriverFactory(instanceID);
    DSIDriver* dsiDriver = created.Get();
    TAVRO_ASSERT(dsiDriver);

    if (nullptr != Platform::s_platform)
    {
        LogVersions(*dsiDriver);
    }
    try
    {
        DSIDriverSingleton::SetInstance(dsiDriver, instanceID);
    }
    catch (...)
    {
        // Installed before its properties were read: not left pointing at a
        // driver that is about to go.
        if (DSIDriverSingleton::GetDSIDriver() == dsiDriver)
        {
            DSIDriverSingleton::SetInstance(nullptr, 0);
        }
        throw;
    }
    // Owned through the process-wide slot from here on.
    created.Detach();
}

void InstallEncodings(IDriver& in_driver)
{
    // The database encodings come from the driver and the driver manager encoding from the
    // settings, so both must be up by now.
    tavro_wstring::SetDatabaseWCharEncoding(
        static_cast<EncodingType>(in_driver.GetProperty(DSI_DRIVER_DATABASE_WCHAR_ENCODING)->GetInt16Value()));
    tavro_wstring::SetDatabaseCharEncoding(
        static_cast<EncodingType>(in_driver.GetProperty(DSI_DRIVER_DATABASE_CHAR_ENCODING)->GetInt16Value()));
    try
    {
        tavro_wstring::SetDriverManagerEncoding(TavroSettingReader::GetDriverManagerEncoding());
        tavro_wstring::InitializeAppCharEncoding();
    }
    catch (const StartupInitException& e)
    {
        // The driver goes with the failed start-up: its log is the one that
        // can still tell which setting stopped it.
        if (ILogger* log = in_driver.GetDriverLog())
        {
            log->LogError("Tavro::DSI", "SharedSingletonManager", "Initialize", "%s",
                          e.GetLocalizableDiagnostic().GetMessageKey().GetAsUTF8().c_str());
        }
        throw;
    }
}

void InstallTypeSingletons(IDriver& in_driver)
{
    // The driver chooses the factories through its own utility factory, which is let go once the
    // slots are filled.
    AutoPtr<UtilityFactory> utilities = in_driver.CreateUtilityFactory();
    Install(utilities->CreateSqlConverterFactory());
    Install(utilities->CreateSqlDataFactory());
    Install(utilities->CreateSqlDataTypeUtilities());
    Install(utilities->CreateSqlTypeMetadataFactory());
    Install(utilities->CreateSqlCDataTypeUtilities());
    Install(utilities->CreateSqlCTypeMetadataFactory());
    // A pool that is already there is kept; overwriting the pointer would leak it.
    if (nullptr == SqlCDataPool::s_poolInstance)
    {
        AutoPtr<SqlCDataPool> pool(new SqlCDataPool());
        SqlCDataPool::s_poolInstance = pool.Detach();
    }
}

void StartUp(bool in_isServer, StartedParts& io_started)
{
    Platform::InitializePlatform(false);
    io_started.platform = true;

    if (in_isServer)
    {
        TavroSettingReader::InitializeInstance(tavro_wstring(L"tavroserver.ini"), tavro_wstring(L"TAVROINI"),
                                               tavro_wstring(L"Server"));
    }
    else
    {
        TavroSettingReader::InitializeInstance(tavro_wstring(L"tavro.ini"), tavro_wstring(L"TAVROINI"),
                                               tavro_wstring(L"Driver"));
    }
    io_started.settings = true;

    if (!in_isServer)
    {
        StepUtilities::GetStepKey();
        AutoPtr<DMCharacteristics> characteristics(new DMCharacteristics());
        Install(characteristics.Detach());
    }

    // Comes after the settings and before the steps below, since the event handler, the encodings
    // and the utility factory are taken from the driver.
    StartDriver();
    IDriver& driver = *DSIDriverSingleton::GetDSIDriver();

    Platform::SetLogToStdErr(TavroSettingReader::GetTraceToStdErr());

    AutoPtr<ThreadPool> threadPool(new ThreadPool());
    Install(threadPool.Detach());
    SingletonWrapperT<ThreadPool>::GetInstance()->SetThreadEventHandler(driver.GetEventHandler());

    AutoPtr<TavroSecurity> security(new TavroSecurity());
    Install(security.Detach());

    InstallEncodings(driver);
    InstallTypeSingletons(driver);
}

} // namespace

// The lock is held for the whole start-up, so a second thread waits until the first has finished
// or failed. The first call sees 0 and starts everything; the second sees 1, leaves the count at 2
// and returns after checking the mode. Mixing server and non-server use in one process aborts.
void SharedSingletonManager::Initialize(bool in_isServer)
{
    CriticalSectionLock lock(s_lock);
    if (0 != s_initCount++)
    {
        if (in_isServer != s_isServer)
        {
            tavro_abort(__func__, __FILE__, __LINE__, "Can't initialize Server with ODBC or OLEDB.");
        }
        return;
    }

    s_isServer = in_isServer;
    StartedParts started;
    try
    {
        StartUp(in_isServer, started);
    }
    catch (...)
    {
        // Undone entirely, so that a later call starts afresh instead of
        // reporting success without a driver.
        TAVRO_TRACE(1, "Start-up failed; undoing it");
        TearDown(started);
        // Only this call has been counted, because others wait at the lock, so zero is the true
        // count again.
        s_initCount = 0;
        throw;
    }
}

// The count before the decrement is taken under the lock, so just one caller sees 1. With two
// users, the first call goes from 2 to 1 and returns; the second goes from 1 to 0 and tears down.
void SharedSingletonManager::Uninitialize()
{
    int32_t countBefore = 0;
    {
        CriticalSectionLock lock(s_lock);
        TAVRO_ASSERT(s_initCount);
        countBefore = s_initCount--;
    }
    if (1 != countBefore)
    {
        return;
    }
    TAVRO_ASSERT(!s_initCount);

    // A count above zero implies a complete start-up, as a failed one resets it, so both parts are
    // there to undo.
    StartedParts started;
    started.platform = true;
    started.settings = true;
    TearDown(started);
}

int32_t SharedSingletonManager::GetInitCount()
{
    // Waits for a start-up in progress, so a count that a failure is about to reset is not seen.
    CriticalSectionLock lock(s_lock);
    return s_initCount;
}

} // namespace DSI
} // namespace Tavro
