/*
 * Writes the effective connection settings to the driver log as a fixed sequence of readable
 * lines, and warns when the query cancellation test is switched on. LogConnectionSettings is the
 * entry point: it checks the log level once, then passes the same logger and settings through
 * helpers for the endpoint, authentication, time-outs, connect switches and result handling.
 * Boolean settings go through a small table of label, member pointer and wording, while numbers
 * and strings are logged directly. The helpers read the settings without changing them, and the
 * order of the calls is the order of the lines in the log.
 */
#include "driver/Core/DruneConnectionSettingsLog.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneEnums.h"
#include "driver/Utils/DruneUtils.h"

#include "Support/ILogger.h"
#include "Tools/trace.h"

namespace Tavro {
namespace Drune {

namespace {

// These tags are written into the log lines as class and function name. They do not match the
// functions in this file, so when tracing a log line back to the code, search for its label text
// rather than for the tag.
const char CLASS_NAME[] = "FOConnection";
const char SETTINGS_FUNCTION[] = "LogConnectionSettings";
const char CONNECT_FUNCTION[] = "Connect";
const char MAPS_FUNCTION[] = "LogConnectionSettingMaps";

// Returns string literals, so the pointer stays valid for any later use and nobody has to free it.
// The same holds for TrueText.
const char* EnabledText(bool in_flag)
{
    return in_flag ? "enabled" : "disabled";
}

const char* TrueText(bool in_flag)
{
    return in_flag ? "true" : "false";
}

// One switch line: its label and how it is worded.
struct SwitchLine
{
    // Used as a printf-style format with one string argument, so it needs exactly one %s and no
    // other conversion; a literal percent sign would have to be doubled.
    const char* format;
    // A pointer to member rather than a value: the table names which field to read, and the
    // settings object is supplied when the line is logged. It fits bool fields only, which is why
    // numeric and string settings are logged outside the tables.
    bool DruneSettings::*field;
    // True words the value as enabled or disabled, false as true or false. A field holding true
    // therefore logs as "Use async exec: enabled" with the flag set, but as "m_isHDInsight: true"
    // without it.
    bool enabledWording;
};

// Logs the lines in the order they are listed. in_function is just the tag for the log line, so
// one helper can serve groups that appear under different function names.
void LogSwitches(Support::ILogger& in_log, const char* in_function, const DruneSettings& in_settings,
                 std::initializer_list<SwitchLine> in_lines)
{
    for (const SwitchLine& line : in_lines)
    {
        // Reads the field the table entry points at from the settings object passed in.
        const bool value = in_settings.*line.field;
        in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function, line.format,
                       line.enabledWording ? EnabledText(value) : TrueText(value));
    }
}

// Written to the trace whatever the log level, and to the log at warning
// level.
void WarnOfCancellationTest(Support::ILogger& in_log, const DruneSettings& in_settings)
{
    // With the test off nothing is written at all, neither to the trace nor to the log, so callers
    // can call this unconditionally.
    if (!in_settings.m_isEnableQueryCancellationTest)
    {
        return;
    }
    // Adjacent literals are joined into one string, so the runs of spaces are part of the message.
    // Changing them changes the logged text.
    static const char WARNING[] = "WARNING: Query cancellation test feature has been enabled according to the   "
                                  "          EnableQueryCancellationTest configuration. This should only be used "
                                  "for testing             purposes.";
    // The text is passed as an argument to %s rather than as the format itself, so a percent sign
    // added to it later would not be taken for a conversion.
    TAVRO_TRACE(2, "%s::%s: %s", CLASS_NAME, SETTINGS_FUNCTION, WARNING);
    // A higher level means more output, so this holds at warning level and at the more detailed
    // levels above it, including info.
    if (in_log.GetLogLevel() >= Support::LOG_WARNING)
    {
        in_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, MAPS_FUNCTION, "%s", WARNING);
    }
}

// Logs how the server is found, then which server is used and how columns are shaped by default.
// The discovery lines depend on the mode; everything from the host on is logged in every mode.
void LogEndpoint(Support::ILogger& in_log, const DruneSettings& in_settings, const std::string& in_serverVersion)
{
    const char* f = MAPS_FUNCTION;
    const int32_t mode = in_settings.m_serviceDiscoveryMode;
    // The mode is signed and used as an array index, so both ends are checked. A value such as -1,
    // or one past the known range, is replaced by the index of the unknown entry, which means the
    // name table must keep an entry at that position.
    const bool knownMode = mode >= 0 && mode < DRUNE_UNKNOWN_SERVICE_DISCOVERY;
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Service Discovery Mode: %s",
                   DRUNE_SERVICE_DISCOVERY_MODE_NAMES[knownMode ? mode : DRUNE_UNKNOWN_SERVICE_DISCOVERY]);
    // m_discoveryHosts serves both discovery modes: here it is labelled as status endpoints, and
    // in the ZooKeeper branch as the ensemble. In any other mode neither group is logged.
    if (DRUNE_QLSD_SERVICE_DISCOVERY == mode)
    {
        in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "QLSD Status Endpoints: %s",
                       in_settings.m_discoveryHosts.c_str());
        in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "QLSDStatusRequestTimeout: %d(ms)",
                       in_settings.m_qlsdStatusRequestTimeoutMs);
    }
    else if (DRUNE_ZOOKEEPER_SERVICE_DISCOVERY == mode)
    {
        in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "ZooKeeper Ensemble: %s",
                       in_settings.m_discoveryHosts.c_str());
        in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "ZooKeeper Namespace: %s",
                       in_settings.m_zkNamespace.c_str());
        in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "ZooKeeper timeout: %d(ms)",
                       in_settings.m_zkSessionTimeoutMs);
    }
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Host: %s", in_settings.m_host.c_str());
    // The cast makes the argument an int, as %d requires, whatever integer type the field has. The
    // decimal scale, row limit and WebHDFS port are cast for the same reason.
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Port: %d", static_cast<int>(in_settings.m_port));
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Distro: %s", in_settings.m_distributionVendor.c_str());
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Server version: %s", in_serverVersion.c_str());
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Initial Schema: %s", in_settings.m_initialSchema.c_str());
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Default string column length: %d",
                   in_settings.m_defaultStringColumnLength);
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Decimal column scale: %d",
                   static_cast<int>(in_settings.m_decimalColumnScale));
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Binary column length: %d", in_settings.m_binaryColumnLength);
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Number of rows per result set fetch block: %d",
                   in_settings.m_rowsFetchedPerBlock);
}

// Logs the server type twice: first the given one by name, then the internal one from the settings
// as a number. The two can differ, and seeing both shows how the mapping went.
void LogAuthentication(Support::ILogger& in_log, const DruneSettings& in_settings, int32_t in_givenServerType)
{
    const char* f = MAPS_FUNCTION;
    // Given types count from 1 while the name table counts from 0: type 1 reads entry 0 and type 4
    // reads entry 3. A 0 or a 5 is logged as "Unknown" instead of reading outside the table. A new
    // server type needs both a table entry and a higher limit here.
    const bool knownType = in_givenServerType >= 1 && in_givenServerType <= 4;
    // GetAsUTF8 yields a temporary string, which lives until the end of the full expression, so
    // the pointer from c_str() is valid during the call. It must not be kept in a variable for
    // later.
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Server Type: %s",
                   knownType ? DRUNE_SERVER_TYPE_NAMES[in_givenServerType - 1].GetAsUTF8().c_str() : "Unknown");
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Server Type mapped to internally: %d",
                   in_settings.m_serverType);
    const int32_t mech = in_settings.m_authMech;
    // Mechanisms count from 0, so unlike the server type the value is used as the index unchanged.
    const bool knownMech = mech >= 0 && mech < DRUNE_AUTH_MECH_COUNT;
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Authentication Mechanism: %s",
                   knownMech ? DRUNE_AUTH_MECH_DISPLAY_NAMES[mech].GetAsUTF8().c_str() : "Unknown");
    // Only the details that belong to the mechanism in use are logged. For user name and password,
    // the line carries the user name and leaves the password out.
    if (DRUNE_AM_USER_NAME == mech || DRUNE_AM_USER_NAME_AND_PASSWORD == mech)
    {
        in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "User name: %s", in_settings.m_uid.c_str());
    }
    else if (DRUNE_AM_KERBEROS == mech)
    {
        in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Realm: %s", in_settings.m_krbRealm.c_str());
        in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Host FQDN: %s", in_settings.m_krbHostFQDN.c_str());
        in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Service name: %s", in_settings.m_krbServiceName.c_str());
    }
}

void LogTimeouts(Support::ILogger& in_log, const DruneSettings& in_settings, int in_establishTimeout)
{
    const char* f = MAPS_FUNCTION;
    // Zero is worded as no time-out, since "0 seconds" would read as an immediate one; a value of
    // 30 gives "30 seconds". The socket time-out below is treated the same way.
    if (0 == in_establishTimeout)
    {
        in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Connection Establishment Timeout: No Timeout");
    }
    else
    {
        in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Connection Establishment Timeout: %d seconds",
                       in_establishTimeout);
    }
    if (0 == in_settings.m_socketTimeout)
    {
        in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Socket Timeout: No Timeout");
    }
    else
    {
        in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Socket Timeout: %d seconds", in_settings.m_socketTimeout);
    }
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "System environment table row limit: %d",
                   static_cast<int>(in_settings.m_sysTblRowLimit));
    // This interval is in milliseconds, while the two time-outs above are in seconds.
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Async exec poll interval: %d milliseconds",
                   in_settings.m_asyncExecPollInterval);
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "WebHDFS Host: %s", in_settings.m_webHdfsHost.c_str());
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "WebHDFS Port: %d", static_cast<int>(in_settings.m_webHdfsPort));
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "HDFS temp table dir: %s",
                   in_settings.m_hdfsTempTableDir.c_str());
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "HDFS user name: %s", in_settings.m_hdfsUser.c_str());
    // Checks the internal server type from the settings, not the given one logged by
    // LogAuthentication. For other types these two lines are left out.
    if (DRUNE_SHARK_SERVER2 == in_settings.m_serverType)
    {
        in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Delegation UID: %s", in_settings.m_delegationUID.c_str());
        in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Get Tables With Query: %s",
                       EnabledText(in_settings.m_getTablesWithQuery));
    }
}

void LogConnectSwitches(Support::ILogger& in_log, const DruneSettings& in_settings)
{
    const char* f = CONNECT_FUNCTION;
    // Wording varies within this table, so a line copied as a pattern needs its last member
    // checked as well as its label and field.
    LogSwitches(in_log, f, in_settings,
                {{"Use async exec: %s", &DruneSettings::m_useAsyncExec, true},
                 {"m_disableHS1QueryCleanup: %s", &DruneSettings::m_disableHS1QueryCleanup, false},
                 {"m_isHDInsight: %s", &DruneSettings::m_isHDInsight, false},
                 {"m_useSetCommandForSystemTable: %s", &DruneSettings::m_useSetCommandForSystemTable, true},
                 {"m_systemTableRequresRowParsing: %s", &DruneSettings::m_systemTableRequresRowParsing, false},
                 {"m_disableLimitZero: %s", &DruneSettings::m_disableLimitZero, false},
                 {"m_invalidSessionAutoRecover: %s", &DruneSettings::m_invalidSessionAutoRecover, true},
                 {"m_updatableColumns: %s", &DruneSettings::m_updatableColumns, true},
                 {"m_socketTimeoutAfterConnected: %s", &DruneSettings::m_socketTimeoutAfterConnected, true}});
    // Converting with std::to_string lets one %s fit whatever integer type the field has. The
    // setting is not a bool, so it splits the switches into two tables to keep its place between
    // them.
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "m_errMsgMaxLen: %s",
                   std::to_string(in_settings.m_errMsgMaxLen).c_str());
    LogSwitches(in_log, f, in_settings,
                {{"m_isGetColumnsWithQuery: %s", &DruneSettings::m_isGetColumnsWithQuery, true},
                 {"m_getSchemasWithQuery: %s", &DruneSettings::m_getSchemasWithQuery, true}});
}

void LogResultSettings(Support::ILogger& in_log, const DruneSettings& in_settings)
{
    const char* f = MAPS_FUNCTION;
    // The temporary table line appears only where the driver may simulate such tables at all; its
    // absence from a log therefore does not mean that the setting was disabled.
    if (DruneUtils::IsAllowDriverSimulatedTempTable())
    {
        in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "Enable temporary table: %s",
                       EnabledText(in_settings.m_enableTempTable));
    }
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "m_enableArrow: %s", EnabledText(in_settings.m_enableArrow));
    // The fetch size, download and compression settings are listed only when Arrow is on. With it
    // off, the log goes straight from "m_enableArrow: disabled" to the straggler settings, which
    // are logged either way.
    if (in_settings.m_enableArrow)
    {
        in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "m_maxBytesPerFetchReq: %s",
                       std::to_string(in_settings.m_maxBytesPerFetchReq).c_str());
        LogSwitches(
            in_log, f, in_settings,
            {{"m_isArrowTimestampAsString: %s", &DruneSettings::m_isArrowTimestampAsString, true},
             {"m_isEnableQueryResultDownload: %s", &DruneSettings::m_isEnableQueryResultDownload, true},
             {"m_isDownloadResultFileAsync: %s", &DruneSettings::m_isDownloadResultFileAsync, true},
             {"m_isEnableQueryResultLZ4Compression: %s", &DruneSettings::m_isEnableQueryResultLZ4Compression, true},
             {"m_isEnableCurlDebugLogging: %s", &DruneSettings::m_isEnableCurlDebugLogging, true},
             {"m_isSslRequiredForQueryResultDownload: %s", &DruneSettings::m_isSslRequiredForQueryResultDownload,
              true}});
        in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "m_maxConsecutiveResultFileDownloadRetries: %d",
                       in_settings.m_maxConsecutiveResultFileDownloadRetries);
        LogSwitches(in_log, f, in_settings,
                    {{"m_isConsiderAllResultFileDownloadErrorsRetriable: %s",
                      &DruneSettings::m_isConsiderAllResultFileDownloadErrorsRetriable, true}});
        // This setting holds text rather than a bool, so its value is logged as it stands and it
        // cannot join a switch table.
        in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "m_isEnableCloudFetchResultFileSizeCheck: %s",
                       in_settings.m_isEnableCloudFetchResultFileSizeCheck.GetAsUTF8().c_str());
    }
    LogSwitches(
        in_log, f, in_settings,
        {{"m_isEnableStragglerDownloadMitigation: %s", &DruneSettings::m_isEnableStragglerDownloadMitigation, true}});
    // A floating-point argument reaches a variadic call as a double, and in printf formats %lf
    // prints the same as %f.
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "m_stragglerDownloadMultiplier: %lf",
                   in_settings.m_stragglerDownloadMultiplier);
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "m_stragglerDownloadQuantile: %lf",
                   in_settings.m_stragglerDownloadQuantile);
    // The cast makes the argument match %llu on every platform, whatever the width of the field; a
    // mismatch in a variadic call would be undefined behaviour.
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "m_stragglerDownloadPadding: %llu",
                   static_cast<unsigned long long>(in_settings.m_stragglerDownloadPadding));
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "m_maximumStragglersPerQuery: %llu",
                   static_cast<unsigned long long>(in_settings.m_maximumStragglersPerQuery));
    LogSwitches(
        in_log, f, in_settings,
        {{"m_isEnableSynchronousDownloadFallback: %s", &DruneSettings::m_isEnableSynchronousDownloadFallback, true},
         {"m_isEnableAsyncQueryCancellation: %s", &DruneSettings::m_isEnableAsyncQueryCancellation, true},
         {"m_isEnableQueryCancellationTest: %s", &DruneSettings::m_isEnableQueryCancellationTest, true}});
    // Placed right after the switch line for the same setting, so that the warning follows it in
    // the log. When the test is off the call writes nothing.
    WarnOfCancellationTest(in_log, in_settings);
    // Logged whether or not the test is enabled, so this line alone does not show that the test is
    // active.
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, f, "m_queryCancellationTestMaxDuration: %d",
                   in_settings.m_queryCancellationTestMaxDuration);
    // The last group tells which scalar functions are marked as natively supported, along with key
    // restriction and SET command behaviour. New bool settings can be added as one more entry.
    LogSwitches(in_log, f, in_settings,
                {{"m_throwOnPKFKRestriction: %s", &DruneSettings::m_throwOnPKFKRestriction, true},
                 {"m_isSupportsAtan2ScalarFuncNatively: %s", &DruneSettings::m_isSupportsAtan2ScalarFuncNatively, true},
                 {"m_isSupportsLeftScalarFuncNatively: %s", &DruneSettings::m_isSupportsLeftScalarFuncNatively, true},
                 {"m_isSupportsRightScalarFuncNatively: %s", &DruneSettings::m_isSupportsRightScalarFuncNatively, true},
                 {"m_isSupportsCharScalarFuncNatively: %s", &DruneSettings::m_isSupportsCharScalarFuncNatively, true},
                 {"m_isSetEqualsCommandReturnsResults: %s", &DruneSettings::m_isSetEqualsCommandReturnsResults, true}});
}

} // namespace

// Call it once the settings are final and the server version is known, since it logs the values as
// they are at that moment. The establishment time-out, given server type and version are passed in
// separately and logged next to what the settings hold.
void LogConnectionSettings(Support::ILogger& in_log, const DruneSettings& in_settings, int in_establishTimeout,
                           int32_t in_givenServerType, const std::string& in_serverVersion)
{
    // A connect with the log below info level makes none of the info lines;
    // what is written whatever the level still is, in the same order.
    if (in_log.GetLogLevel() < Support::LOG_INFO)
    {
        // LogSettings is called on both paths, here and between authentication and time-outs
        // below, so it has to do its own level checks for any line it wants to hold back.
        in_settings.LogSettings(in_log);
        WarnOfCancellationTest(in_log, in_settings);
        return;
    }
    // This line carries a different function tag from the endpoint lines that follow it.
    in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, SETTINGS_FUNCTION, "ODBC VER: %d", in_settings.m_odbcVersion);
    LogEndpoint(in_log, in_settings, in_serverVersion);
    // These switches are logged under the same tag as the endpoint and authentication lines around
    // them, so the whole stretch reads as one block in the log.
    LogSwitches(in_log, MAPS_FUNCTION, in_settings,
                {{"Native Query: %s", &DruneSettings::m_useNativeQuery, true},
                 {"Unique column name: %s", &DruneSettings::m_enableUniqueColumnName, true},
                 {"Support INSERT INTO ... VALUES Syntax: %s", &DruneSettings::m_supportsInsertValues, true},
                 {"Enable primary key and foreign key: %s", &DruneSettings::m_enablePKFK, true},
                 {"Use Unicode SQL character types: %s", &DruneSettings::m_useUnicodeSqlCharacterTypes, true},
                 {"Return system table in catalog function calls: %s", &DruneSettings::m_showSystemTable, true},
                 {"Fast SQLPrepare: %s", &DruneSettings::m_fastSQLPrepare, true},
                 {"ApplyFastSQLPrepareToAllQueries: %s", &DruneSettings::m_applyFastSQLPrepareToAllQueries, true},
                 {"Fix unquoted default schema name: %s", &DruneSettings::m_fixUnquotedDefaultSchemaName, true},
                 {"Disable translated to original query fall-back: %s",
                  &DruneSettings::m_disableTranslatedToOriginalQueryFallback, true}});
    LogAuthentication(in_log, in_settings, in_givenServerType);
    in_settings.LogSettings(in_log);
    LogTimeouts(in_log, in_settings, in_establishTimeout);
    LogConnectSwitches(in_log, in_settings);
    // Comes last and includes the cancellation warning, which keeps LogSettings ahead of that
    // warning just as on the short path above.
    LogResultSettings(in_log, in_settings);
}

} // namespace Drune
} // namespace Tavro
