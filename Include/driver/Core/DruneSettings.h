// The settings record of one connection: the transport settings it derives
// from, the OAuth and status-endpoint sign-in settings, every connection key
// the connect reads, the server's identity and version found after connect,
// the capability flags derived from them, and the fault-emulation settings
// of tests. Public data read directly by statements, data engines, backend
// clients and connection factories.
//
// The connection owns two records (the live one and the copy a reset
// restores) and the three locks both share. Only the fetch-capability flags
// change after connect from other threads: they are read and written under
// the fetch-capability lock.
#pragma once

#include "DriverOAuthSupport/OAuthSettings.h"
#include "DriverSupport/DSSSLSettings.h"
#include "ThriftExtension/TESettings.h"

#include "Support/AtomicFlag.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {
class CriticalSection;
class ILogger;
} // namespace Support

namespace Drune {

// The error a numbered fetch gets when fetch errors are emulated.
struct DruneFetchErrorEmulationInfo
{
    // 0 driver error, 1 transport error, 2 SASL buffer error, 3 a bare int.
    int32_t m_kind = 1;
    // Raised before the request is sent rather than after the reply.
    bool m_flag = false;
};

// The answer a numbered HTTP call gets when HTTP answers are emulated.
struct DruneHTTPRespEmulationInfo
{
    uint32_t m_httpStatus = 429;
    uint16_t m_retryAfter = 1;
    bool m_hasRetryAfter = true;
    bool m_throwTransportError = false;
};

struct DruneErrorEmulationSettings
{
    explicit DruneErrorEmulationSettings(Support::CriticalSection* in_emulationLock)
        : m_emulationCriticalSection(in_emulationLock)
    {
    }

    std::map<uint64_t, DruneFetchErrorEmulationInfo> m_fetchErrEmulationInfo;
    std::map<uint64_t, DruneHTTPRespEmulationInfo> m_httpRespEmulationInfo;
    std::string m_apiCallForSqlStateEmulation;
    std::string m_emulatedSqlState;
    // The connection's, shared by every copy of the record: taken while the
    // HTTP calls are counted, the operations marked for a failed status
    // poll change and the emulated Retry-After state is written, all of
    // which statements on several threads do at once.
    Support::CriticalSection* m_emulationCriticalSection;
    uint64_t m_expectedMaxBytesPerFetchRequest = 314572800;
    // The HTTP calls counted so far; under the lock above.
    uint64_t m_httpApiCallCount = 0;
    bool m_isReadingSysEnvTable = false;
    bool m_enableErrorEmulation = false;
    bool m_suppressReconnect = false;
    // One-shot: the first INSERT that triggers one clears it, whichever
    // statement's thread that is.
    Support::AtomicFlag m_insertStmtTTransportExceptionAtGetOperationStatus;
    Support::AtomicFlag m_insertStmtTTransportExceptionAtExecuteStatement;
    bool m_convertDeleteStmtToSelect1 = false;
    Support::AtomicFlag m_useBlockingExecuteStatementFor1stInsert;
    bool m_isExpectedMaxBytesPerFetchRequestSet = false;
    bool m_testOpenSessionReqMaxClientProtocolVer = false;
    bool m_enableTestSetAsyncPkFk = false;
    bool m_enableTestGetDirectResultsPkFk = false;
    bool m_enableTestGetOperationStatusOnAsyncPkFk = false;
};

// Straggler emulation of result-file downloads; the counters are changed
// under m_criticalSection by concurrent downloads.
class DruneCloudFetchTestSettings
{
public:
    explicit DruneCloudFetchTestSettings(Support::CriticalSection* in_lock) : m_criticalSection(in_lock) {}
    virtual ~DruneCloudFetchTestSettings() = default;
    DruneCloudFetchTestSettings(const DruneCloudFetchTestSettings&) = default;
    DruneCloudFetchTestSettings& operator=(const DruneCloudFetchTestSettings&) = default;

    Support::CriticalSection* m_criticalSection;
    uint32_t m_numStragglers = 0;
    uint32_t m_stragglerSleepDurationMs = 0;
    uint32_t m_numEmulationPerStraggler = 0;
    bool m_enableStragglerDownloadEmulation = false;
};

class DruneSettings : public ThriftExtension::TESettings
{
public:
    // The three locks are the connection's, shared by both its records.
    DruneSettings(Support::CriticalSection* in_fetchCapabilityLock, Support::CriticalSection* in_emulationLock,
                  Support::CriticalSection* in_cloudFetchTestLock);

    // Member by member, lock pointers and fetch flags included, without
    // taking the lock: the connection copies only while no statement runs.
    DruneSettings(const DruneSettings&) = default;
    DruneSettings& operator=(const DruneSettings&) = default;

    // The fetch path turns these off when the server refuses an orientation
    // or misreports start-row offsets; nothing turns them back on.
    void SetServerNotSupportsFetchPrior(Support::ILogger& in_log);
    void SetServerNotSupportsFetchFirst(Support::ILogger& in_log);
    void SetServerReportsIncorrectStartRowOffset(Support::ILogger& in_log);

    // The flags as concurrent result sets must read them: under the lock, or
    // atomic.
    bool IsServerSupportsFetchPrior() const;
    bool IsServerSupportsFetchFirst() const;
    bool IsServerReportsCorrectStartRowOffset() const;

    DriverOAuthSupport::OAuthSettings m_oauthSettings;
    DriverSupport::DSUidPwdSettings m_qlsdUidPwdSettings;
    DriverSupport::DSSSLSettings m_qlsdSslSettings;
    DruneErrorEmulationSettings m_errorEmulationSettings;
    bool m_enableDirectResultsTesting = false;
    bool m_fetchPerformanceBaselineTest = false;
    DruneCloudFetchTestSettings m_cloudFetchTestSettings;
    std::vector<std::string> m_nonRowcountQueryPrefixes{"--", "/*"};
    std::set<uint16_t> m_resultFileUrlExpiryHttpCodes;
    Support::tavro_wstring m_isEnableCloudFetchResultFileSizeCheck;
    std::string m_host;
    std::string m_initialSchema = "default";
    std::string m_distributionVendor = "UNKNOWN";
    std::string m_delegationUID;
    std::string m_hdfsTempTableDir = "/tmp/tavro";
    std::string m_hdfsTempTableDirUrlEncoded;
    std::string m_hdfsUser = "hdfs";
    std::string m_connectionUuid;
    std::string m_tableRowTerminator = "\n";
    std::string m_tableFieldDelimiter = "\t";
    std::string m_webHdfsHost;
    std::string m_hdfsTimestampFilePath;
    std::string m_serverJavaCommand;
    std::string m_discoveryHosts;
    std::string m_zkNamespace = "/";
    std::string m_zkUriLookupKey = "serverUri";
    std::string m_zkAuthScheme;
    std::string m_zkAuthCert;
    std::string m_zkEmulatedAuthentication;
    std::string m_zkEmulatedTransportMode;
    std::string m_zkEmulatedSSL;
    std::string m_globalTempViewSchemaName = "global_temp";
    uint64_t m_fetchRetryLimit = 10;
    // Resuming a fetch after a lost connection or an HTTP retry; no key turns
    // it off.
    bool m_isFetchResumeEnabled = true;
    uint64_t m_connectionUuidLength = 0;
    int64_t m_maxBytesPerFetchReq = 314572800;
    int32_t m_defaultStringColumnLength = 255;
    int32_t m_binaryColumnLength = 32767;
    int32_t m_rowsFetchedPerBlock = 10000;
    int32_t m_socketTimeout = 60;
    // The socket time-out of the connect ("SocketTimeout"), kept for the
    // close of the session at disconnect, when the socket may have none.
    int32_t m_sessionCloseTimeout = 60;
    // While a connect runs under a login or connection-establishment
    // time-out: the moment the earlier ends, which bounds every wait of the
    // sockets meanwhile. Not a key.
    bool m_isLoginDeadlineSet = false;
    std::chrono::steady_clock::time_point m_loginDeadline;
    int32_t m_odbcVersion = 3;
    uint32_t m_sysTblRowLimit = 2048;
    // Bytes of the longest value read from the system environment table; its
    // value column is made at least this wide, so that sorting or grouping
    // the rows keeps every value whole.
    uint64_t m_sysEnvLongestValueLength = 0;
    // Every value of the table was measured (at connect, or before the
    // connection's first query on the table).
    bool m_isSysEnvLongestValueKnown = false;
    int32_t m_asyncExecPollInterval = 100;
    uint32_t m_tempTableTTL = 10;
    uint32_t m_errMsgMaxLen = 0;
    int32_t m_connectionEstablishmentTimeout = 0;
    // Seconds, for statements without a query time-out of their own; 0 for
    // none. Set at connect for Windows Azure HDInsight Service only.
    int32_t m_defaultQueryTimeout = 0;
    int32_t m_zkSessionTimeoutMs = 60000;
    int32_t m_qlsdStatusRequestTimeoutMs = 60000;
    std::string m_hiveVersion;
    std::string m_sparkVersion = "UNKNOWN";
    int32_t m_hiveVersionClass = 0;
    int32_t m_serviceDiscoveryMode = 0;
    int32_t m_serverType = 3;
    int32_t m_qlsdAuthMech = 0;
    int32_t m_maxConsecutiveResultFileDownloadRetries = 10;
    uint32_t m_resultFileLinkExpiryBuffer = 10;
    int16_t m_decimalColumnScale = 10;
    uint16_t m_webHdfsPort = 50070;
    uint16_t m_port = 10000;
    uint16_t m_hiveMajorVersion = 0;
    uint16_t m_hiveMinorVersion = 7;
    uint16_t m_maxNumIdleCxns = 5;
    uint16_t m_showTablesTableNameColIdx = 0;
    uint16_t m_showTablesIsTempTableColIdx = 1;
    double m_stragglerDownloadMultiplier = 1.5;
    double m_stragglerDownloadQuantile = 0.6;
    uint64_t m_stragglerDownloadPadding = 5;
    uint64_t m_maximumStragglersPerQuery = 10;
    int32_t m_queryCancellationTestMaxDuration = 4;
    uint16_t m_sparkMajorVersion = 0;
    uint16_t m_sparkMinorVersion = 8;
    uint16_t m_sparkPatchVersion = 0;
    bool m_isSpark22OrLater = false;
    bool m_qlsdUseConnectionHost = true;
    bool m_fastSQLPrepare = false;
    bool m_useNativeQuery = false;
    bool m_fixUnquotedDefaultSchemaName = true;
    bool m_enableTempTable = false;
    bool m_useAsyncExec = false;
    bool m_isGetColumnsWithQuery = true;
    bool m_getTablesWithQuery = false;
    bool m_isHiveVersionParsed = false;
    bool m_useUnicodeSqlCharacterTypes = false;
    bool m_showSystemTable = false;
    bool m_disableTranslatedToOriginalQueryFallback = false;
    bool m_disableHS1QueryCleanup = false;
    bool m_isHDInsight = false;
    bool m_useSetCommandForSystemTable = false;
    bool m_systemTableRequresRowParsing = true;
    bool m_disableLimitZero = false;
    bool m_invalidSessionAutoRecover = true;
    bool m_updatableColumns = true;
    bool m_socketTimeoutAfterConnected = false;
    bool m_getSchemasWithQuery = false;
    bool m_applyFastSQLPrepareToAllQueries = false;
    bool m_autoReconnect = true;
    bool m_enableUniqueColumnName = true;
    bool m_enablePKFK = false;
    bool m_enableZkRoundRobinStrategy = true;
    bool m_zkForceActivePassiveHA = false;
    bool m_zkEnableEmulation = false;
    bool m_zkSettingsTakePrecedence = true;
    bool m_qlsdFollowRedirect = true;
    bool m_enableFetchRetry = true;
    uint16_t m_maxCommentLen = 512;
    // "MetadataCacheLifetime": seconds a table's columns read for one
    // statement serve the connection's later ones; 0 reads them for each.
    uint32_t m_metadataCacheLifetime = 60;
    std::string m_serverName;
    // The server's version as the session's OpenSession reply gave it; empty
    // until then.
    std::string m_serverVersion;
    // UseNativeQuery as given ("2" lets the session's protocol decide).
    std::string m_useNativeQueryText;
    bool m_enableDirectResults = true;
    bool m_mixedCaseIdentifier = false;
    bool m_enableArrow = true;
    bool m_reportEmptyTableTypeAsTable = true;
    bool m_supportsShowViews = false;
    bool m_isArrowTimestampAsString = true;
    bool m_isSupportsAtan2ScalarFuncNatively = false;
    bool m_supportsInsertValues = true;
    bool m_isSupportsLeftScalarFuncNatively = false;
    bool m_isSupportsRightScalarFuncNatively = false;
    bool m_isSupportsCharScalarFuncNatively = false;
    bool m_isSetEqualsCommandReturnsResults = false;
    bool m_reexecuteInsertAfterReconnect = false;
    bool m_execWithSameOpHdlAfterReconnect = true;
    bool m_isSpark2OrLater = false;
    bool m_isSpark3OrLater = false;
    bool m_isSparkLaterThan300 = false;
    bool m_isEnableQueryResultDownload = true;
    bool m_isEnableQueryResultLZ4Compression = true;
    bool m_isEnableCurlDebugLogging = false;
    bool m_isSslRequiredForQueryResultDownload = true;
    bool m_isDownloadResultFileAsync = true;
    bool m_isConsiderAllResultFileDownloadErrorsRetriable = true;
    bool m_checkResultFileLinkExpiry = true;
    int32_t m_authMech = 2;
    int32_t m_oauthFlow = 0;
    bool m_isLivyServer = false;
    // Set once a connect has derived the server's capabilities.
    bool m_isConnectionEstablished = false;
    bool m_isEnableStragglerDownloadMitigation = false;
    bool m_isEnableSynchronousDownloadFallback = false;
    bool m_isEnableAsyncQueryCancellation = true;
    bool m_isEnableQueryCancellationTest = false;
    bool m_throwOnPKFKRestriction = false;
    // The connection's; guards the three flags below, but for the reads of
    // the last one.
    Support::CriticalSection* m_fetchCapabilityCriticalSection;
    bool m_supportsFetchFirst = true;
    bool m_supportsFetchPrior = true;
    // Read at every fetch of every statement: atomic, so its reads take no
    // lock; it is only ever turned off.
    Support::AtomicFlag m_serverReportsCorrectStartRowOffset{true};
};

} // namespace Drune
} // namespace Tavro
