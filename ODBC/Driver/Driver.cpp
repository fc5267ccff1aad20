/*
 * Owns the process-wide state of the ODBC driver: the DSI driver's services, the handle maps and
 * the environments. Construction runs the startup steps and records failure instead of throwing,
 * so that CreateEnvironment can refuse later. The first environment starts the shared services,
 * and freeing the last one closes the library, waits for calls on other threads and hands the
 * driver to the caller for deletion. The Register and Unregister methods keep the maps that the
 * lookup methods read.
 */
#include "ODBC/Driver.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIException.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "DSI/ODBCSemantics.h"
#include "DSI/SharedSingletonManager.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/ConnectionState.h"
#include "ODBC/DiagManager.h"
#include "ODBC/Environment.h"
#include "ODBC/FunctionEntrance.h"
#include "ODBC/LibraryState.h"
#include "ODBC/ODBCIniReader.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/AttributeData.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DMCharacteristics.h"
#include "Support/EncodingInfo.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/Platform.h"
#include "Support/Security/KerberosSecurity.h"
#include "Support/SingletonWrapperT.h"
#include "Support/ThreadSafeLazy.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/tavro_wstring.h"
#include "Tools/trace.h"

#include <sql.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace Tavro {
namespace ODBC {

using Support::AutoPtr;
using Support::CriticalSectionLock;
using Support::SingletonWrapperT;

// Holds true only until SetProcessWideFlags runs, which overwrites it from the DSI driver's
// property.
bool Driver::s_allowIncreasedStmtConc = true;

Driver* DriverSingleton::DoCreateInstance()
{
    return new Driver();
}

DriverSingleton Impl::s_driverSingleton;

using Impl::s_driverSingleton;

namespace {

const char* const LOG_NAMESPACE = "Tavro::ODBC";
const char* const LOG_CLASS = "Driver";

// The process-wide switches set from the DSI driver's properties, in the
// order they are written.
struct FlagSetting
{
    DSI::DSIDriverPropertyKey m_key;
    bool* m_flag;
};

// A new switch needs only a row here, as SetProcessWideFlags walks the table. It writes each flag,
// so a property the DSI driver does not know turns its flag off.
const FlagSetting FLAG_SETTINGS[] = {
    {DSI::DSI_DRIVER_KEEP_NUMSTRING_LEADING_ZERO, &Support::ConversionUtilities::s_keepNumstringLeadingZero},
    {DSI::DSI_DRIVER_NUMSTRING_TRUNCATE_ZERO, &Support::ConversionUtilities::s_numstringTruncateZero},
    {DSI::DSI_DRIVER_PAD_INTERVAL_LEADING_FIELD, &Support::ConversionUtilities::s_padIntervalLeadingField},
    {DSI::DSI_DRIVER_KEEP_ZERO_TIMESTAMP_FRACTION, &Support::ConversionUtilities::s_keepZeroTimestampFraction},
    {DSI::DSI_DRIVER_KEEP_ZERO_TIME_FRACTION, &Support::ConversionUtilities::s_keepZeroTimeFraction},
    {DSI::DSI_DRIVER_USE_STDLIB_STRTOD, &Support::ConversionUtilities::s_UseStdlibStrtod},
    {DSI::DSI_DRIVER_ALLOW_INCREASED_STMT_CONCURRENCY, &Driver::s_allowIncreasedStmtConc},
};

// Rethrows the exception being handled to test its type, so it may be called only from within a
// catch handler; with no exception in flight the bare throw would end the process.
bool IsStartupInitException()
{
    try
    {
        throw;
    }
    catch (const Support::StartupInitException&)
    {
        return true;
    }
    catch (...)
    {
        return false;
    }
}

// The null test is needed because a std::string cannot be built from a null pointer.
std::string EncodingName(Support::EncodingType in_encoding)
{
    const char* name = Support::EncodingInfo::GetEncodingName(in_encoding);
    return (nullptr == name) ? std::string("unknown") : std::string(name);
}

} // namespace

// Returns null for a property the DSI driver does not know, recognised by the message key of its
// exception. Any other DSI exception goes on to the caller.
Support::AttributeData* FindDriverProperty(DSI::IDriver& in_driver, DSI::DSIDriverPropertyKey in_key)
{
    try
    {
        return in_driver.GetProperty(in_key);
    }
    catch (const DSI::DSIException& e)
    {
        if (e.GetLocalizableDiagnostic().GetMessageKey() == Support::tavro_wstring(L"DSIDriverPropNotFound"))
        {
            return nullptr;
        }
        throw;
    }
}

Driver* Driver::GetDriver()
{
    return s_driverSingleton.GetInstance();
}

Driver* Driver::GetDriverUnchecked()
{
    return s_driverSingleton.GetInstanceUnlocked();
}

// Passes ownership out of the singleton holder. All environments must have been freed by then, as
// the assertion demands.
AutoPtr<Driver> Driver::TakeDriver()
{
    AutoPtr<Driver> result = s_driverSingleton.TakeDriver();
    TAVRO_ASSERT(result->m_environments.empty());
    return result;
}

// The members start in a state the destructor can handle, since Initialize may stop at any step
// without throwing. A driver that failed to start still exists, with m_isStartedUp false.
Driver::Driver()
    : m_log(nullptr),
      m_eventHandler(nullptr),
      m_handleMaps(HandleMapSet::Make()),
      m_hasConfigurationError(false),
      m_dsiDriver(nullptr),
      m_hasSharedSingletons(false),
      m_hasSharedServices(false),
      m_hasEventHandler(false),
      m_isStartedUp(false)
{
    Initialize();
}

Driver::~Driver()
{
    // Nothing it registered stays reachable through the maps it leaves.
    m_handleMaps.ForgetEveryObject();
    // An exception must not leave the destructor, so a failure in any step is only traced.
    // Services stop before the singletons are destroyed, the reverse of how they came up.
    try
    {
        StopSharedServices();
        // The installer library is the driver's for as long as it lives: a
        // driver manager that unloads us must not find it still mapped.
        ODBCIniReader::UnloadODBCInstLib();
        DestroySingletons();
    }
    catch (...)
    {
        // Set when no message could be obtained. Otherwise the message was allocated for this call
        // and has to be released with free.
        bool failed = false;
        const char* message = Support::tavro_getCurrentExceptionMessageNoFail(&failed);
        if (failed)
        {
            TAVRO_TRACE(1, "An Error Occurred During Driver Destruction.");
        }
        else
        {
            TAVRO_TRACE(1, "Uncaught Exception in Driver Destructor: %s", message);
            free(const_cast<char*>(message));
        }
    }
}

// Startup in two stages: the steps that make the driver usable, then the flags and the startup
// lines. Nothing is thrown to the constructor; each failure is reported and leaves m_isStartedUp
// false, except the encoding error that a second pass gets over.
void Driver::Initialize()
{
    try
    {
        TakeStartupSteps();
    }
    catch (...)
    {
        ReportStartupFailure();
        // Any other failure is final, and so is an encoding error raised before the DSI driver was
        // obtained, because the later steps all need it.
        if (!IsStartupInitException() || (nullptr == m_dsiDriver))
        {
            return;
        }
        // An illegal encoding setting is remembered and told to every new
        // environment; the steps after the one it interrupted still run, so
        // that the driver is whole.
        m_hasConfigurationError = true;
        try
        {
            // The second pass skips what the first completed, as the guards in TakeStartupSteps
            // show, and goes on past the point of interruption.
            TakeStartupSteps();
        }
        catch (...)
        {
            ReportStartupFailure();
            return;
        }
    }
    try
    {
        SetProcessWideFlags();
        WriteStartupLines();
    }
    catch (...)
    {
        ReportStartupFailure();
        // Takes back what TakeStartupSteps set, so a driver without its flags accepts no
        // environments.
        m_isStartedUp = false;
    }
}

// May run twice. Shared singletons, log, semantics and event handler are each guarded, so a second
// pass does not set them up again.
void Driver::TakeStartupSteps()
{
    if (!m_hasSharedSingletons)
    {
        DSI::SharedSingletonManager::Initialize(false);
        // Set only after Initialize returned, so that DestroySingletons does not uninitialise
        // something that never came up.
        m_hasSharedSingletons = true;
    }
    m_dsiDriver = DSI::DSIDriverSingleton::GetDSIDriver();
    if (nullptr == m_dsiDriver)
    {
        TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"DriverStartupIncomplete")));
    }
    if (nullptr == m_log)
    {
        m_log = m_dsiDriver->GetDriverLog();
    }
    InstallConnectionStates();
    if (m_odbcSemantics.IsNull())
    {
        m_odbcSemantics = m_dsiDriver->CreateODBCSemantics();
    }
    if (!m_hasEventHandler)
    {
        // The flag, not the pointer, records that the DSI driver was asked, so a null handler is
        // accepted and not asked for again.
        m_eventHandler = m_dsiDriver->GetEventHandler();
        m_hasEventHandler = true;
    }
    // A DSI driver that offers no log or no semantics leaves the driver unstarted without an
    // exception.
    m_isStartedUp = (nullptr != m_log) && !m_odbcSemantics.IsNull();
}

// Must be called from within a catch handler, because both paths read the current exception. It is
// noexcept, so the path without a log has its own catch to keep a second failure from ending the
// process.
void Driver::ReportStartupFailure() noexcept
{
    if (nullptr != m_log)
    {
        Support::Impl::LogAndSwallowCurrentException(m_log, LOG_NAMESPACE, LOG_CLASS, "Initialize", __FILE__, __LINE__);
        return;
    }
    // Without a log the line goes to the trace (and to standard error only
    // when the driver-wide setting TraceToStdErr asks for it): a library
    // does not write to its host's terminal on its own.
    try
    {
        const Support::tavro_wstring message = Support::ErrorException::GetCurrentExceptionMessage();
        std::string line = "[ODBC] Driver initialization error: ";
        // Until this encoding is set, the message cannot be converted to ANSI, so it goes out as
        // UTF-8 with an explanation before it.
        const Support::EncodingType ansiEncoding = Support::tavro_wstring::s_appCharEncoding.load();
        if (Support::ENC_INVALID == ansiEncoding)
        {
            line += "Initialization failed before the ANSI character encoding was set. ";
            line += "Therefore the driver cannot print the error message properly: ";
            line += message.GetAsUTF8();
        }
        else
        {
            line += message.GetAsAnsiString(ansiEncoding);
        }
        Support::Platform::LogToStdErr(line);
    }
    catch (...)
    {
        TAVRO_TRACE(1, "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
    }
}

void Driver::SetProcessWideFlags()
{
    for (const FlagSetting& setting : FLAG_SETTINGS)
    {
        // Only the value 1 turns a switch on; an absent property or another number turns it off.
        const Support::AttributeData* value = FindDriverProperty(*m_dsiDriver, setting.m_key);
        *setting.m_flag = (nullptr != value) && (1 == value->GetUInt32Value());
    }
}

// Passes the line to the trace in any case and to the log only when its level is above
// LOG_WARNING.
void Driver::WriteStartupLine(const std::string& in_line)
{
    TAVRO_TRACE(3, "%s", in_line.c_str());
    if ((nullptr != m_log) && (m_log->GetLogLevel() > Support::LOG_WARNING))
    {
        m_log->LogInfo(LOG_NAMESPACE, LOG_CLASS, "Initialize", "%s", in_line.c_str());
    }
}

void Driver::WriteStartupLines()
{
    using Support::tavro_wstring;
    WriteStartupLine("Database CHAR Encoding: " + EncodingName(tavro_wstring::s_databaseCharEncoding.load()));
    WriteStartupLine("Database WCHAR Encoding: " + EncodingName(tavro_wstring::s_databaseWCharEncoding.load()));
    WriteStartupLine("Driver ANSI CHAR Encoding: " + EncodingName(tavro_wstring::s_appCharEncoding.load()));
    WriteStartupLine("Driver Manager WCHAR Encoding: " + EncodingName(tavro_wstring::s_driverManagerEncoding.load()));
    const Support::DMCharacteristics* manager = SingletonWrapperT<Support::DMCharacteristics>::GetInstance();
    WriteStartupLine("Detected Driver Manager: " + manager->GetDriverManagerName() + ", " +
                     manager->GetDriverManagerVersion());
    if ((Support::DRIVERMANAGER_UNKNOWN == manager->GetDriverManagerName()) && (nullptr != m_log))
    {
        // Wide text read in the wrong encoding garbles every connection
        // string and message: say what was assumed and how to change it.
        m_log->LogWarning(LOG_NAMESPACE, LOG_CLASS, "Initialize",
                          "No driver manager was recognised; its wide text (SQLWCHAR) is taken as %s. "
                          "If connections are refused or texts arrive garbled, set DriverManagerEncoding "
                          "(UTF-32 for iODBC, UTF-16 for unixODBC) in the driver configuration file.",
                          EncodingName(Support::tavro_wstring::s_driverManagerEncoding.load()).c_str());
    }
    const Support::Platform* platform = Support::Platform::s_platform;
    // Without a platform object the line is still written, with an empty name.
    const std::string locale = (nullptr == platform) ? std::string() : platform->GetLocaleName().GetAsUTF8();
    WriteStartupLine("Locale name: " + locale);
    // Goes to the log alone, not to the trace, hence the level test repeated from
    // WriteStartupLine.
    if ((nullptr != m_log) && (m_log->GetLogLevel() > Support::LOG_WARNING))
    {
        m_log->LogInfo(LOG_NAMESPACE, LOG_CLASS, "Initialize", "Bitness: 64-bit");
    }
}

// Creates, registers and returns an environment under the driver lock. Exceptions end here as
// SQL_ERROR with a log entry, as there is no environment yet to hold a diagnostic.
int16_t Driver::CreateEnvironment(void** out_handle)
{
    ODBC_FUNCTION_ENTRANCE(m_log, LOG_CLASS, "CreateEnvironment");
    CriticalSectionLock lock(m_driverLock);
    try
    {
        if (!m_isStartedUp)
        {
            TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"DriverStartupIncomplete")));
        }
        AutoPtr<DSI::IEnvironment> dsiEnvironment = m_dsiDriver->CreateEnvironment();
        // The new Environment takes over the DSI environment. The AutoPtr destroys it again if a
        // step before registration throws.
        AutoPtr<Environment> environment(new Environment(dsiEnvironment.Detach()));
        DSI::IEnvironment& created = environment->GetDSIEnvironment();
        created.RegisterWarningListener(&environment->GetDiagManager());
        created.SetProperty(DSI::DSI_ENV_DATA_ACCESS_API, Support::AttributeData::MakeNewInt32AttributeData(0));

        // Placed before registration, so that a failure to start the services leaves no handle
        // behind.
        StartSharedServices();

        // Room is made before the handle is issued, so emplace_back has nothing left to allocate.
        // Otherwise it could throw after registration and leave the map with a handle to an
        // environment that is destroyed.
        m_environments.reserve(m_environments.size() + 1);
        ODBC_FUNCTION_ENTRANCE(m_log, LOG_CLASS, "RegisterEnvironment");
        void* handle = m_handleMaps.m_environmentMap.AddEnvironment(environment.Get());
        m_environments.emplace_back(environment.Detach());
        *out_handle = handle;

        // The environment is usable in spite of the encoding error, so the caller gets its handle
        // with a warning and SQL_SUCCESS_WITH_INFO.
        if (m_hasConfigurationError)
        {
            PostConfigurationWarning(*m_environments.back());
            return SQL_SUCCESS_WITH_INFO;
        }
        return SQL_SUCCESS;
    }
    catch (...)
    {
        Support::Impl::LogAndSwallowCurrentException(m_log, LOG_NAMESPACE, LOG_CLASS, "CreateEnvironment", __FILE__,
                                                      __LINE__);
        return SQL_ERROR;
    }
}

// Clears earlier diagnostics first, so that the configuration warning stands alone on the new
// environment.
void Driver::PostConfigurationWarning(Environment& io_environment)
{
    Support::ErrorException warning(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR,
                                    Support::tavro_wstring(L"DriverConfigurationWarningEncoding"));
    DiagManager& diagnostics = io_environment.GetDiagManager();
    diagnostics.Clear();
    diagnostics.PostWarning(warning, Support::DIAG_GENERAL_ERROR);
    if ((nullptr != m_log) && (m_log->GetLogLevel() >= Support::LOG_ERROR))
    {
        m_log->LogError(LOG_NAMESPACE, LOG_CLASS, "CreateEnvironment", warning);
    }
}

// Frees one environment and, if it was the last, shuts the library down. io_driver is filled only
// in that last case; otherwise it is left untouched, which tells the caller that the driver lives
// on.
int16_t Driver::FreeEnvironment(void* in_handle, AutoPtr<Driver>& io_driver)
{
    ODBC_FUNCTION_ENTRANCE(m_log, LOG_CLASS, "FreeEnvironment");
    {
        // Held for this block only. Waiting below with the lock still held would block a thread
        // that needs it to finish its own call.
        CriticalSectionLock lock(m_driverLock);
        ODBC_FUNCTION_ENTRANCE(m_log, LOG_CLASS, "GetEnvironment");
        Environment* environment = m_handleMaps.m_environmentMap.MapEnvironmentHandle(in_handle);
        if (nullptr == environment)
        {
            return SQL_INVALID_HANDLE;
        }
        const auto found = std::find_if(m_environments.begin(), m_environments.end(),
                                        [environment](const std::unique_ptr<Environment>& in_held) {
                                            return in_held.get() == environment;
                                        });
        TAVRO_ASSERT(found != m_environments.end());
        // Moved out of the vector first, so that erasing the slot does not destroy the
        // environment. The handle then leaves the map before the object goes, and no lookup can
        // find it half destroyed.
        std::unique_ptr<Environment> freed = std::move(*found);
        m_environments.erase(found);
        ODBC_FUNCTION_ENTRANCE(m_log, LOG_CLASS, "UnregisterEnvironment");
        m_handleMaps.m_environmentMap.RemoveEnvironment(in_handle);
        freed.reset();
        if (!m_environments.empty())
        {
            return SQL_SUCCESS;
        }
    }
    // The last environment: no new call passes the gate, and those other
    // threads already began (on handles that went with it) still find the
    // driver where they look for it until they return. Then the driver
    // leaves the holder for the caller, who deletes it once this call has
    // returned.
    LibraryState::Set(LibraryState::NOT_INITIALIZED);
    LibraryState::AwaitOtherThreadsCalls();
    io_driver = s_driverSingleton.TakeDriver();
    return SQL_SUCCESS;
}

Environment* Driver::GetEnvironment(void* in_handle)
{
    ODBC_FUNCTION_ENTRANCE(m_log, LOG_CLASS, "GetEnvironment");
    return m_handleMaps.m_environmentMap.MapEnvironmentHandle(in_handle);
}

// The map makes up the handle and returns it, whereas statements and descriptors are registered
// under handles their callers already have.
void* Driver::RegisterConnection(Connection* in_connection)
{
    ODBC_FUNCTION_ENTRANCE(m_log, LOG_CLASS, "RegisterConnection");
    return m_handleMaps.m_connectionMap.AddConnection(in_connection);
}

void Driver::UnregisterConnection(void* in_handle)
{
    ODBC_FUNCTION_ENTRANCE(m_log, LOG_CLASS, "UnregisterConnection");
    m_handleMaps.m_connectionMap.RemoveConnection(in_handle);
}

void Driver::RegisterStatement(void* in_handle, Statement* in_statement)
{
    ODBC_FUNCTION_ENTRANCE(m_log, LOG_CLASS, "RegisterStatement");
    m_handleMaps.m_statementMap.AddStatement(in_handle, in_statement);
}

void Driver::UnregisterStatement(void* in_handle)
{
    ODBC_FUNCTION_ENTRANCE(m_log, LOG_CLASS, "UnregisterStatement");
    m_handleMaps.m_statementMap.RemoveStatement(in_handle);
}

void Driver::RegisterAppDescriptor(void* in_handle, AppDescriptor* in_descriptor)
{
    ODBC_FUNCTION_ENTRANCE(m_log, LOG_CLASS, "RegisterAppDescriptor");
    m_handleMaps.m_appDescriptorMap.AddDescriptor(in_handle, in_descriptor);
}

void Driver::UnregisterAppDescriptor(void* in_handle)
{
    ODBC_FUNCTION_ENTRANCE(m_log, LOG_CLASS, "UnregisterAppDescriptor");
    m_handleMaps.m_appDescriptorMap.RemoveDescriptor(in_handle);
}

void Driver::RegisterImplDescriptor(void* in_handle, Descriptor* in_descriptor)
{
    ODBC_FUNCTION_ENTRANCE(m_log, LOG_CLASS, "RegisterImplDescriptor");
    m_handleMaps.m_implDescriptorMap.AddDescriptor(in_handle, in_descriptor);
}

void Driver::UnregisterImplDescriptor(void* in_handle)
{
    ODBC_FUNCTION_ENTRANCE(m_log, LOG_CLASS, "UnregisterImplDescriptor");
    m_handleMaps.m_implDescriptorMap.RemoveDescriptor(in_handle);
}

AppDescriptor* Driver::GetAppDescriptor(void* in_handle)
{
    ODBC_FUNCTION_ENTRANCE(m_log, LOG_CLASS, "GetAppDescriptor");
    return m_handleMaps.m_appDescriptorMap.MapDescriptorHandle(in_handle);
}

// Finds a descriptor of either kind, looking among the implementation descriptors first.
// GetAppDescriptor serves calls for which an implementation descriptor would be wrong.
Descriptor* Driver::GetDescriptor(void* in_handle)
{
    ODBC_FUNCTION_ENTRANCE(m_log, LOG_CLASS, "GetDescriptor");
    Descriptor* descriptor = m_handleMaps.m_implDescriptorMap.MapDescriptorHandle(in_handle);
    return (nullptr != descriptor) ? descriptor : m_handleMaps.m_appDescriptorMap.MapDescriptorHandle(in_handle);
}

CallCount* Driver::DescriptorCallsOf(void* in_handle)
{
    // One generator draws both kinds: a handle has a live record in one map
    // at most, and an implementation descriptor is found there first.
    if (nullptr != m_handleMaps.m_implDescriptorMap.MapDescriptorHandle(in_handle))
    {
        return m_handleMaps.m_implDescriptorMap.CallsOf(in_handle);
    }
    return m_handleMaps.m_appDescriptorMap.CallsOf(in_handle);
}

// The states are process-wide singletons shared by all connections. DeleteConnectionStates must
// delete whatever is installed here, so a state added to one belongs in the other too.
void Driver::InstallConnectionStates()
{
    SingletonWrapperT<ConnectionState2>::SetInstance(new ConnectionState2());
    SingletonWrapperT<ConnectionState3>::SetInstance(new ConnectionState3());
    SingletonWrapperT<ConnectionState4>::SetInstance(new ConnectionState4());
    SingletonWrapperT<ConnectionState5>::SetInstance(new ConnectionState5());
    SingletonWrapperT<ConnectionState6>::SetInstance(new ConnectionState6());
}

void Driver::DeleteConnectionStates()
{
    SingletonWrapperT<ConnectionState2>::DeleteInstance();
    SingletonWrapperT<ConnectionState3>::DeleteInstance();
    SingletonWrapperT<ConnectionState4>::DeleteInstance();
    SingletonWrapperT<ConnectionState5>::DeleteInstance();
    SingletonWrapperT<ConnectionState6>::DeleteInstance();
}

// Usable only after a successful start, since it asserts that the semantics exist.
DSI::ODBCSemantics* Driver::GetSemantics()
{
    TAVRO_ASSERT(!m_odbcSemantics.IsNull());
    return m_odbcSemantics.Get();
}

// Runs its body once per driver, on the first environment; later environments find the flag set.
// If the thread pool fails to start, the security reference is given back, so the next attempt
// begins from the same state.
void Driver::StartSharedServices()
{
    if (m_hasSharedServices)
    {
        return;
    }
    SingletonWrapperT<Support::TavroSecurity>::GetInstance()->AddRefAPI();
    try
    {
        SingletonWrapperT<Support::ThreadPool>::GetInstance()->Start();
    }
    catch (...)
    {
        SingletonWrapperT<Support::TavroSecurity>::GetInstance()->ReleaseRefAPI();
        throw;
    }
    m_hasSharedServices = true;
}

// The counterpart to StartSharedServices, in reverse order. The flag is cleared first, so a
// failing Stop is not repeated by another call.
void Driver::StopSharedServices()
{
    if (!m_hasSharedServices)
    {
        return;
    }
    m_hasSharedServices = false;
    SingletonWrapperT<Support::ThreadPool>::GetInstance()->Stop();
    SingletonWrapperT<Support::TavroSecurity>::GetInstance()->ReleaseRefAPI();
}

// The semantics object came from the DSI driver, so it is let go before the shared singletons are
// uninitialised. The DSI driver pointer is only cleared, not deleted, because its own singleton
// holds it.
void Driver::DestroySingletons()
{
    m_odbcSemantics.Attach(nullptr);
    DeleteConnectionStates();
    if (m_hasSharedSingletons)
    {
        m_hasSharedSingletons = false;
        DSI::SharedSingletonManager::Uninitialize();
    }
    m_dsiDriver = nullptr;
}

} // namespace ODBC
} // namespace Tavro
