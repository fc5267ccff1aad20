// The second half of the connect: once the session is open, which server
// this is and what the rest of the driver may rely on, decided from its
// Spark and Hive versions; then the reset snapshot and the settings log.
#include "driver/Core/DruneConnection.h"

#include "driver/Core/DruneConnectionSettingsLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/Core/DruneEnums.h"
#include "driver/Core/DruneServerIdentity.h"
#include "driver/HiveClient/DruneHiveClientFactory.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/IDruneHiveClient.h"
#include "driver/Utils/DruneUtils.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DriverSupport/DSConnectionSettingProperties.h"
#include "DriverSupport/DSConnectionUtils.h"
#include "DriverSupport/DSLogger.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/ILogger.h"
#include "Support/KeyName.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "ThriftExtension/TETHttpClient.h"
#include "ThriftExtension/TETSaslClientTransport.h"

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;
using DriverSupport::DSConnectionUtils;
using Support::tavro_wstring;

namespace {

const char CLASS_NAME[] = "FOConnection";
const char FUNCTION[] = "HandleConnect";

// Keys read after the connect: a present key overrides what the version
// rules decided.
struct AfterConnectReader
{
    // Both maps are held by reference, so a reader must not outlive the connect call whose
    // arguments they are.
    const DSI::DSIConnSettingRequestMap& map;
    const DriverSupport::DSConnectionSettingProperties& props;
    Support::ILogger* log;

    bool Bool(const char* in_key, bool& io_value) const
    {
        return DSConnectionUtils::ReadBooleanSetting(Support::KeyName(in_key), map, io_value, false, log, props);
    }
    bool UInt16(const char* in_key, uint16_t& io_value) const
    {
        return DSConnectionUtils::ReadUInt16Setting(Support::KeyName(in_key), map, io_value, false, log, props);
    }
    bool Text(const char* in_key, std::string& out_value) const
    {
        return DSConnectionUtils::ReadUTF8StringSetting(Support::KeyName(in_key), map, out_value, false, log, props);
    }
    // Present and false.
    bool IsOff(const char* in_key, bool in_default) const
    {
        // An absent key gives false whatever the default, so callers can use this to withdraw a
        // capability but not to grant one.
        bool value = in_default;
        return Bool(in_key, value) && !value;
    }
};

struct SparkVersion
{
    uint16_t major;
    uint16_t minor;
    uint16_t patch;

    // Compares major, then minor, then patch, and a later part counts only when those before it
    // are equal. 3.0.0 is at least 2.3 by its major alone, and 2.4.0 by its minor; 3.0.0 is not at
    // least 3.0.1.
    bool AtLeast(uint16_t in_major, uint16_t in_minor, uint16_t in_patch = 0) const
    {
        if (major != in_major)
        {
            return major > in_major;
        }
        return minor != in_minor ? minor > in_minor : patch >= in_patch;
    }
};

// The key names a message in the file registered for DRUNE_ERROR; it is not the text the user
// sees.
void ThrowNotSpark(const char* in_key)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR, tavro_wstring(in_key)));
}

// The socket time-out from now on: the post-connect one only for
// asynchronous execution that asks for it.
void ApplySocketTimeoutAfterConnect(DruneConnection& in_connection, const AfterConnectReader& in,
                                    int32_t in_socketTimeoutAfterConnect)
{
    DruneSettings& io = in_connection.GetSettings();
    const int32_t wanted =
        io.m_useAsyncExec && io.m_socketTimeoutAfterConnected ? in_socketTimeoutAfterConnect : 0;
    // With the time-out unchanged, the backend connections are left as they are.
    if (wanted == io.m_socketTimeout)
    {
        return;
    }
    // Coming from a time-out of 0, the default is to reset the connections instead of updating
    // them. The key can change that default, but for a Shark server the reset is used whatever the
    // key says.
    bool legacy = 0 == io.m_socketTimeout;
    in.Bool("UseLegacySocketTimeoutReset", legacy);
    if (DRUNE_SHARK_SERVER == io.m_serverType)
    {
        legacy = true;
    }
    // Stored before the factory is called, because neither way below passes the new value along.
    io.m_socketTimeout = wanted;
    if (!legacy)
    {
        in_connection.GetClientFactory()->UpdateHS2BackendCxnsSocketTimeout();
        return;
    }
    in_connection.GetClientFactory()->ResetBackendConnections();
    // After the reset, SSPI connections get a new client that is tested at once, so a failure
    // shows up here and not in the first statement.
    if (ThriftExtension::TETSaslClientTransport::IsUsingSaslSSPI())
    {
        in_connection.GetClientFactory()->CreateClient(nullptr)->TestConnection();
    }
}

} // namespace

// The order of the steps matters. The Spark version comes first and sets the defaults, and keys
// read afterwards override them. The Hive version follows the system table read, which may supply
// it, and the settings that depend on it come after that. The snapshot for a reset is taken near
// the end, so that it holds the final values.
void DruneConnection::DeriveServerCapabilities(const SettingsMap& in_settings,
                                               const DriverSupport::DSConnectionSettingProperties& in_properties,
                                               const ConnectValues& in_values)
{
    const AfterConnectReader in{in_settings, in_properties, m_log.Get()};
    DruneSettings& io = m_settings;

    bool isSpark = false;
    std::string version;
    GetServerNameAndVersion(isSpark, version);
    m_log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION, "Server version retrieved from server: %s",
                    version.c_str());
    io.m_sparkVersion = version;
    ParseVersionString(io.m_sparkVersion, *m_log, io.m_sparkMajorVersion, io.m_sparkMinorVersion,
                       &io.m_sparkPatchVersion);
    // The numbers are copied once. A Spark version that DeriveHiveVersion fills in later is text
    // only and is not parsed again here, so the rules below keep to what the server reported.
    const SparkVersion spark{io.m_sparkMajorVersion, io.m_sparkMinorVersion, io.m_sparkPatchVersion};

    // Catalog calls by query and the form of the system table.
    if (1 == spark.major && 5 == spark.minor)
    {
        io.m_useSetCommandForSystemTable = true;
        io.m_systemTableRequresRowParsing = false;
    }
    // Holds from 1.5.2 to the end of 2.x: 1.5.1 fails on its patch and 3.0 on its major. Below
    // that range the flags stay as they were.
    if ((spark.AtLeast(1, 5, 2) || spark.AtLeast(1, 6)) && spark.major <= 2)
    {
        io.m_getTablesWithQuery = true;
        io.m_getSchemasWithQuery = true;
        m_log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION,
                        "Connecting to Spark %s. Enabling Get 'Tables With Query' and 'Get Schemas With Query'.",
                        io.m_sparkVersion.c_str());
    }
    else if (spark.major >= 3)
    {
        // The key for tables is not read again below, so a given value must survive here. The
        // flags for columns and schemas can be cleared freely, as their keys are read further
        // down.
        if (!in_values.getTablesWithQueryGiven)
        {
            io.m_getTablesWithQuery = false;
        }
        io.m_isGetColumnsWithQuery = false;
        io.m_getSchemasWithQuery = false;
    }

    // Syntax that depends on the version.
    if (spark.major <= 1)
    {
        io.m_supportsInsertValues = false;
    }
    else if (spark.AtLeast(2, 1))
    {
        // Columns count from 0. From Spark 2.1 on, SHOW TABLES puts the database first, which
        // moves the table name to 1 and the temporary flag to 2.
        io.m_showTablesTableNameColIdx = 1;
        io.m_showTablesIsTempTableColIdx = 2;
        io.m_isSpark22OrLater = spark.AtLeast(2, 2);
    }
    // The key can only turn this off: once a version up to 1.x has cleared the flag, the key is
    // not read.
    if (io.m_supportsInsertValues)
    {
        in.Bool("SupportsInsertValues", io.m_supportsInsertValues);
    }

    {
        // Statements of this connection update these while they fetch.
        Support::CriticalSectionLock lock(*io.m_fetchCapabilityCriticalSection);
        if (in.IsOff("SupportsFetchPrior", io.IsServerSupportsFetchPrior()))
        {
            io.SetServerNotSupportsFetchPrior(*m_log);
        }
        // A key set to true does not help an old server: it is not "off", so the version test
        // below still runs and withdraws FETCH_FIRST before 2.1.
        if (in.IsOff("SupportsFetchFirst", io.IsServerSupportsFetchFirst()))
        {
            io.SetServerNotSupportsFetchFirst(*m_log);
        }
        else if (!spark.AtLeast(2, 1))
        {
            m_log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION,
                            "Server version (%s) is lower than 2.1.0. Setting FETCH_FIRST fetch orientation as "
                            "                not supported because server lower than version 2.1.0 treats "
                            "FETCH_FIRST as                 FETCH_NEXT.",
                            io.m_sparkVersion.c_str());
            io.SetServerNotSupportsFetchFirst(*m_log);
        }
        if (in.IsOff("ServerReportsCorrectStartRowOffset", io.IsServerReportsCorrectStartRowOffset()))
        {
            io.SetServerReportsIncorrectStartRowOffset(*m_log);
        }
    }
    // Read after the version rules so that a given index replaces the one chosen above.
    in.UInt16("ShowTablesTableNameColIdx", io.m_showTablesTableNameColIdx);
    in.UInt16("ShowTablesIsTempTableColIdx", io.m_showTablesIsTempTableColIdx);
    in.Bool("GetColumnsWithQuery", io.m_isGetColumnsWithQuery);
    in.Bool("GetSchemasWithQuery", io.m_getSchemasWithQuery);

    bool hiveVersionFromTable = false;
    if (!io.m_isLivyServer)
    {
        // Marks the time in which the system table is read, for the error emulation. It has to be
        // cleared on both ways out, or later statements would count as part of this read.
        io.m_errorEmulationSettings.m_isReadingSysEnvTable = true;
        try
        {
            SetConnectionPropertiesUsingSysEnvTable(isSpark, hiveVersionFromTable, in_values.throwIfSetDashVUsed);
        }
        catch (...)
        {
            io.m_errorEmulationSettings.m_isReadingSysEnvTable = false;
            throw;
        }
        io.m_errorEmulationSettings.m_isReadingSysEnvTable = false;
    }
    io.m_autoReconnect = true;
    in.Bool("AutoReconnect", io.m_autoReconnect);

    if (!isSpark)
    {
        m_log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION, "m_serverJavaCommand: %s.",
                        io.m_serverJavaCommand.c_str());
        // The test is case-sensitive, and a command without "HIVESERVER2", an empty one included,
        // gets the general message.
        ThrowNotSpark(std::string::npos != io.m_serverJavaCommand.find("HIVESERVER2")
                          ? "DruneConnectSparkDriverToHiveServerError"
                          : "DruneConnectSparkDriverToNonSparkServerError");
    }

    // Has to run before the version is published: when the server gave no Spark version, this step
    // may fill one in from the Hive version.
    DeriveHiveVersion(in_settings, in_properties, hiveVersionFromTable);
    SetStringConnectionProperty(DSI::DSI_CONN_DBMS_VER, io.m_sparkVersion.c_str());

    // An older protocol leaves the flag as it was; the key has the last word either way.
    if (GetSessionManager()->GetProtocolVersion() >= cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V4)
    {
        io.m_enablePKFK = true;
    }
    in.Bool("EnablePKFK", io.m_enablePKFK);

    io.m_isSpark2OrLater = spark.AtLeast(2, 0);
    io.m_isSpark3OrLater = spark.AtLeast(3, 0);
    io.m_isSparkLaterThan300 = spark.AtLeast(3, 0, 1);
    // Four functions share one threshold, Spark 2.3, but each has its own key, so one can be
    // overridden without the others.
    const bool nativeScalars = spark.AtLeast(2, 3);
    io.m_isSupportsAtan2ScalarFuncNatively = nativeScalars;
    io.m_isSupportsLeftScalarFuncNatively = nativeScalars;
    io.m_isSupportsRightScalarFuncNatively = nativeScalars;
    io.m_isSupportsCharScalarFuncNatively = nativeScalars;
    in.Bool("SupportsAtan2ScalarFuncNatively", io.m_isSupportsAtan2ScalarFuncNatively);
    in.Bool("SupportsLeftScalarFuncNatively", io.m_isSupportsLeftScalarFuncNatively);
    in.Bool("SupportsRightScalarFuncNatively", io.m_isSupportsRightScalarFuncNatively);
    in.Bool("SupportsCharScalarFuncNatively", io.m_isSupportsCharScalarFuncNatively);

    // Needs the numbers that DeriveHiveVersion has just parsed.
    io.m_hiveVersionClass = HiveVersionClass(io.m_hiveMajorVersion, io.m_hiveMinorVersion);
    UpdateSQLtoSQLConversionsConnectionProperties();
    EnableDisableAsyncExec(in_settings, in_properties);
    // True from Hive 0.14 on: 1.2 passes by its major, 0.14 by its minor, and 0.13 leaves the flag
    // as it was.
    if (0 != io.m_hiveMajorVersion || io.m_hiveMinorVersion >= 14)
    {
        io.m_enableTempTable = true;
    }

    // A given list is stripped of ODBC's reserved words, since SQL_KEYWORDS is meant to name only
    // the words a data source adds to them.
    if (in.Text("Keywords", m_keywords))
    {
        DruneUtils::RemoveODBCReservedWords(m_keywords);
    }
    else
    {
        DruneUtils::GetKeywordsString(io, m_keywords);
    }
    SetStringConnectionProperty(DSI::DSI_CONN_KEYWORDS, m_keywords.c_str());
    io.m_isConnectionEstablished = true;
    // What the transports' test clients wait for before their per-call
    // emulations; the disconnect's new record clears it.
    io.m_isConnected = true;

    io.m_mixedCaseIdentifier = spark.AtLeast(2, 1);
    in.Bool("MixedCaseIdentifier", io.m_mixedCaseIdentifier);

    // Follows EnableDisableAsyncExec, since the time-out chosen depends on whether execution is
    // asynchronous.
    ApplySocketTimeoutAfterConnect(*this, in, in_values.socketTimeoutAfterConnect);

    SetCurrentCatalog(GetCurrentDatabaseManager()->GetCurrentCatalog());
    // Settings changed after this copy are not part of what a reset restores. The cookie cache is
    // then renewed in the copy, not in the live settings.
    m_resetSettings = m_settings;
    apache::thrift::transport::TETHttpClient::ReinitializeCookiesCache(m_resetSettings);
    m_log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION, "Reinitialized cookies cache in connection settings.");
    SetConnectionPropertiesAfterConnect();
    LogConnectionSettings(*m_log, m_settings, in_values.establishTimeout, in_values.givenServerType,
                          m_settings.m_sparkVersion);
}

// Publishes again what the settings and the keyword list already hold, without asking the server
// for its version, so both must have been filled in before.
void DruneConnection::SetServerDependentProperties()
{
    SetStringConnectionProperty(DSI::DSI_CONN_DBMS_VER, m_settings.m_sparkVersion.c_str());
    UpdateSQLtoSQLConversionsConnectionProperties();
    SetStringConnectionProperty(DSI::DSI_CONN_KEYWORDS, m_keywords.c_str());
    SetCurrentCatalog(GetCurrentDatabaseManager()->GetCurrentCatalog());
}

// Maps the version to a class from 0 to 4: up to 0.7 gives 0, 0.8 to 0.10 give 1, 0.11 gives 2,
// 0.12 gives 3, and 0.13 or any later major gives 4.
int32_t DruneConnection::HiveVersionClass(uint16_t in_hiveMajor, uint16_t in_hiveMinor)
{
    if (0 != in_hiveMajor || in_hiveMinor >= 13)
    {
        return 4;
    }
    if (in_hiveMinor >= 8)
    {
        return 12 == in_hiveMinor ? 3 : 11 == in_hiveMinor ? 2 : 1;
    }
    return 0;
}

void DruneConnection::DeriveHiveVersion(const SettingsMap& in_settings,
                                        const DriverSupport::DSConnectionSettingProperties& in_properties,
                                        bool in_hiveVersionFromTable)
{
    DruneSettings& io = m_settings;
    // Without a Spark version the derivation runs the other way, from Hive to Spark.
    if (io.m_sparkVersion.empty())
    {
        ParseHiveVersion();
        auto mapped = DRUNE_HIVE_TO_SPARK_VERSION_MAP.find(io.m_hiveMinorVersion);
        // The map is keyed by the minor number alone, so the major must be 0; otherwise 1.2 would
        // be looked up as 0.2. With no match the Spark version stays empty.
        if (0 == io.m_hiveMajorVersion && DRUNE_HIVE_TO_SPARK_VERSION_MAP.end() != mapped)
        {
            io.m_sparkVersion = mapped->second;
        }
        return;
    }
    bool useTableVersion = true;
    DSConnectionUtils::ReadBooleanSetting(Support::KeyName("UseHiveVersionFromSystemTable"), in_settings,
                                          useTableVersion, false, m_log.Get(), in_properties);
    // A version found in the system table is kept unless the key rejects it; in the other cases
    // the Spark version decides.
    if (!(in_hiveVersionFromTable && useTableVersion))
    {
        const SparkVersion spark{io.m_sparkMajorVersion, io.m_sparkMinorVersion, io.m_sparkPatchVersion};
        const char* derived = nullptr;
        // The higher threshold is tested first, as 2.4 meets both: it gives 1.2.1, while 1.4 gives
        // 0.13.1. Below 1.2 nothing is derived and the Hive version text stays as it was.
        if (spark.AtLeast(1, 5))
        {
            derived = "1.2.1";
        }
        else if (spark.AtLeast(1, 2))
        {
            derived = "0.13.1";
        }
        if (nullptr != derived)
        {
            io.m_hiveVersion = derived;
            m_log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION,
                            "Deriving Hive version as %s from Spark version %s.", derived, io.m_sparkVersion.c_str());
        }
    }
    // Runs for whichever text now stands, so that the major and minor numbers agree with it.
    ParseHiveVersion();
}

} // namespace Drune
} // namespace Tavro
