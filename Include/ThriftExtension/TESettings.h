// The transport settings of one server connection: TLS (the base), the HTTP
// proxy, HTTP, OCI and browser sign-in, Kerberos and SASL, keep-alive,
// catalog behaviour and the fault-emulation switches. Filled once per
// connect by the readers (TEConnectionUtils), logged once, then held by
// reference by every transport of the connection.
#pragma once

#include "ThriftExtension/TEEnums.h"
#include "ThriftExtension/TEHTTPSettings.h"
#include "ThriftExtension/TEOCISettings.h"

#include "DriverSupport/DSSSLSettings.h"
#include "Support/AtomicFlag.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace ThriftExtension {

struct TESAMLSettings
{
    std::string m_clientIdentifierHeader = "X-Hive-Client-Identifier";
    std::string m_clientIdentifier;
    std::string m_tokenResponsePortHeader = "X-Hive-Token-Response-Port";
    std::string m_tokenResponsePort;
    std::string m_location;
    std::set<std::string> m_tokenExpiredRetryApiNames;
    int32_t m_webServerTimeout = 120;
    uint16_t m_webServerPort = 0;
    bool m_isBrowserAuthNeeded = true;
    bool m_webServerTimeoutTakesPrecedence = false;
    bool m_testingAllowNonSsl = false;
    bool m_ignoreDriverNoPrompt = false;
    bool m_resetHttpTransportAfterBrowserAuth = true;
};

// TLS read-error emulation.
class TETCLIServiceIfTestClientSettings
{
public:
    TETCLIServiceIfTestClientSettings() = default;
    virtual ~TETCLIServiceIfTestClientSettings() = default;
    TETCLIServiceIfTestClientSettings(const TETCLIServiceIfTestClientSettings&) = default;
    TETCLIServiceIfTestClientSettings& operator=(const TETCLIServiceIfTestClientSettings&) = default;

    void LogSettings(Support::ILogger& in_logger) const;

    std::string m_thriftApiForSslErrorEmulation;
    int32_t m_numThriftApiCallsToSkipBeforeSslErrorEmulation = 0;
    uint32_t m_numThriftApiCallsSeen = 0;
    bool m_isEnableSslErrorEmulation = false;
    // Armed by the statement thread's client, taken by the TLS socket's
    // read, which may run on a fetch thread.
    Support::AtomicFlag m_isEmulateSslError;
    bool m_isDisableSslErrorEmulationAtDestruction = false;
};

class TESettings : public DriverSupport::DSSSLSettings
{
public:
    TESettings();

    // One line per member at debug level (and to the trace channel), then
    // the custom headers and server-side properties at info level with
    // header values and secret property values redacted.
    void LogSettings(Support::ILogger& in_logger) const;

    // Sets THRIFT_SESSION_TAG_HEADER to a new random version-4 UUID, when
    // the session tag is enabled.
    void AddSessionTagHeader(Support::ILogger& in_logger);
    void RemoveSessionTagHeader(Support::ILogger& in_logger);

    // The bearer token under one process-wide lock: the HTTP connections of
    // one ODBC connection share these settings, and each may renew or send
    // the token from its own statement's thread.
    std::string GetAccessToken() const;
    void SetAccessToken(const std::string& in_token);
    // The custom headers under the same lock: the session tag is added and
    // removed while other connections send requests.
    std::map<std::string, std::string> GetCustomHttpHeaders() const;

    // The transports read this proxy; DSSSLSettings::m_proxySettings is the
    // driver-support record's own.
    DriverSupport::DSHttpProxySettings m_httpProxySettings;
    TEHTTPSettings m_httpSettings;
    TEOCISettings m_ociSettings;
    TESAMLSettings m_samlSettings;
    std::map<std::string, std::string> m_customHttpHeaders;
    std::map<std::string, std::string> m_serverSideProperties;
    TETCLIServiceIfTestClientSettings m_testClientSettings;
    std::string m_krbServiceName;
    std::string m_krbHostFQDN;
    std::string m_krbRealm;
    std::string m_uid;
    std::string m_pwd;
    std::string m_basicAuthCredentials;
    std::string m_accessToken;
    std::string m_httpPath;
    std::string m_httpUserAgent;
    std::string m_httpAuthCookies;
    std::string m_sspiMaxOutputTokenBufferSize;
    std::string m_sspiInitOutputTokenBufferSize;
    std::string m_sspiOutputTokenBufferSizeIncrement;
    std::string m_initialCatalog;
    uint64_t m_tcpKeepaliveTime;
    uint64_t m_tcpKeepaliveInterval;
    uint32_t m_loginTimeout;
    uint32_t m_saslTransportBufSize;
    uint32_t m_fetchHeartbeatInterval;
    uint32_t m_webServerSocketBindRetryInterval;
    uint64_t m_queryTimeoutOverride;
    TESASLAuthMech m_saslAuthMech;
    TEHTTPAuthorizationType m_httpAuthType;
    int32_t m_tokenAuthMode;
    int32_t m_tokenAuthFlow;
    TEKrbADUserNameCase m_krbADUserNameCase;
    TETransportMode m_transportMode;
    bool m_isCheckHttpConnectionHeader;
    bool m_isDialogAllowed;
    bool m_isEnableTcpKeepAlive;
    bool m_isBidirectionalSslShutdown;
    bool m_isEnableDebugLogging;
    bool m_isUseOnlySSPI;
    bool m_isDelegateKrbCreds;
    bool m_canonicalizePrincipalFqdn;
    bool m_krbSpnRdns;
    bool m_isEnableTlsSni;
    bool m_removeAuthHeader;
    bool m_isDirectResultsRequested;
    bool m_isApplySSPWithQueries;
    bool m_isConnected;
    bool m_isConvertSspKeyToLCase;
    bool m_isConvertSspKeyToUCase;
    bool m_isLoginTimeoutSet;
    bool m_useLegacyBinaryDataRetrievalBehaivor;
    bool m_useLegacyCharacterDataRetrievalBehaivor;
    bool m_enableTStatusLogging;
    bool m_isPassMaxProtocolVerInOpenSessionReq;
    bool m_enableFetchHeartbeat;
    bool m_isServerSupportsCatalogs;
    bool m_isSyntheticCatalogAllowedInApiCalls;
    bool m_isSyntheticCatalogAllowedInQuery;
    bool m_isEnableSyntheticCatalogCheckOnMetadataQuery;
    bool m_isEnableCurrentCatalogCheckOnMetadataQuery;
    bool m_isExcludeEmptyStringCatalogInQuery;
    bool m_isTempTableAndViewsNotInCatalog;
    bool m_isEnableTempTableAndViewsEmptyStringCatalogCheck;
    bool m_isAllowEmptyStringCurrentCatalog;
    bool m_isConvertSyntheticCatalogFilterToNullFilter;
    bool m_isConvertSyntheticCatalogToCurrentCatalogForQuery;
    bool m_isSyntheticCatalogValidDriverSideCurrentCatalog;
    bool m_isSyntheticCatalogValidServerSideCurrentCatalog;
    bool m_isServerSupportsRuvuzirozeCatalogSsp;
    bool m_isServerSupportsRuvuzirozeCatalogSspSetByUser;
    bool m_isCatalogSetByUser;
    bool m_isForceRuvuzirozeCatalogSspToConfOverlay;
    bool m_isValidateCatalogAgainstServer;
    bool m_isEnableUseCatalogFallback;
    bool m_isResolveSyntheticCatalogToCurrentCatalogWhenMetadataIdTrue;
    bool m_isGetMetadataWithQueryFromCurrentCatalogOnly;
    bool m_isEnableMultipleCatalogsSupport;
    bool m_isShowLocalTempSchemasInSQLTablesSchemasOnly;
    bool m_isShowGlobalTempSchemasInSQLTablesSchemasOnly;
    bool m_useSqlStateFromServer;
    bool m_useLegacyCatalogAndTempSchemaRemovalLogic;
    bool m_isEnableWebServerSocketBindRetry;
    bool m_isQueryTimeoutOverrideSet;
    bool m_isEnableTranslationForCTAS;

    // Not a connection key: the connection sets it from the driver-wide
    // "EnableTestSettings" before the readers run. Off, the readers skip the
    // testing and fault-emulation keys and add the names present to
    // m_ignoredTestSettings, which the connection logs once.
    bool m_isTestSettingsEnabled;
    std::set<std::string> m_ignoredTestSettings;
};

} // namespace ThriftExtension
} // namespace Tavro
