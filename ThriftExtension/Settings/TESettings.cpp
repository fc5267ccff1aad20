/*
 * Holds the settings of a connection: the constructor gives the defaults, LogSettings writes the
 * values to the log, and a few accessors handle those that change while requests are running. The
 * access token and the custom HTTP headers are such values, and their accessors share one lock and
 * hand out copies. AddSessionTagHeader and RemoveSessionTagHeader put the session tag into those
 * headers and take it out again, depending on a flag in the HTTP settings.
 */
#include "ThriftExtension/TESettings.h"

#include "../Utils/TELogLines.h"

#include "ThriftExtension/TEUtils.h"

#include "Support/SecretRedaction.h"

#include "Support/CriticalSectionLock.h"

#include <cinttypes>
#include <cstdio>
#include <random>

namespace Tavro {
namespace ThriftExtension {

namespace {

// The display name of an enumerator, "UNKNOWN" where the table has none.
template <size_t N>
const char* DisplayName(const char* const (&in_names)[N], int32_t in_value)
{
    // N is deduced from the table, so the bound follows when entries are added. With the three
    // user name case entries, 2 gives UNCHANGED while 3 and -1 give UNKNOWN. The negative test
    // comes first, so the cast to size_t only sees values it can represent.
    return (in_value >= 0 && static_cast<size_t>(in_value) < N) ? in_names[in_value] : "UNKNOWN";
}

// Separate from DisplayName because this table holds tavro_wstring objects that need converting to
// UTF-8. The upper bound 2 is written out and has to change together with the size of
// TE_TRANSPORT_MODE_NAMES.
std::string TransportModeName(TETransportMode in_mode)
{
    return (in_mode >= 0 && in_mode <= 2) ? TE_TRANSPORT_MODE_NAMES[in_mode].GetAsUTF8() : std::string("UNKNOWN");
}

} // namespace

// TESettings::LogSettings calls this after its own debug lines, so these values follow the
// connection settings in the log.
void TETCLIServiceIfTestClientSettings::LogSettings(Support::ILogger& in_logger) const
{
    TELogLines lines(&in_logger, "TETCLIServiceIfTestClientSettings", "LogSettings");
    lines.Entrance();
    // With debug lines going nowhere their texts are not even made.
    if (lines.IsWritten(Support::LOG_DEBUG))
    {
        lines.Debug("m_thriftApiForSslErrorEmulation: %s", m_thriftApiForSslErrorEmulation.c_str());
        // The arguments pass through a printf-style format, so the conversion has to match the
        // type of the field; %d expects an int.
        lines.Debug("m_numThriftApiCallsToSkipBeforeSslErrorEmulation: %d",
                    m_numThriftApiCallsToSkipBeforeSslErrorEmulation);
        lines.Debug("m_isEnableSslErrorEmulation: %s", BoolText(m_isEnableSslErrorEmulation));
        lines.Debug("m_isDisableSslErrorEmulationAtDestruction: %s",
                    BoolText(m_isDisableSslErrorEmulationAtDestruction));
        lines.Debug("m_isEmulateSslError: %s", BoolText(m_isEmulateSslError));
    }
}

// Several defaults work in pairs. The login timeout and the query timeout override are 0 with
// their Set flags false, so a 0 that was set explicitly can be told from no setting at all. The
// Ruvuziroze catalog flag likewise has a SetByUser companion. Both key case conversions start off,
// which leaves neither chosen. The transport starts as SASL while the mechanism is still
// TE_SASL_UNKNOWN, so the mechanism has to be filled in separately.
TESettings::TESettings()
    : m_krbHostFQDN("_HOST"),
      m_tcpKeepaliveTime(10000),
      m_tcpKeepaliveInterval(3000),
      m_loginTimeout(0),
      m_saslTransportBufSize(2048),
      m_fetchHeartbeatInterval(30),
      m_webServerSocketBindRetryInterval(100),
      m_queryTimeoutOverride(0),
      m_saslAuthMech(TE_SASL_UNKNOWN),
      m_httpAuthType(TE_HTTP_AUTH_NONE),
      m_tokenAuthMode(0),
      m_tokenAuthFlow(2),
      m_krbADUserNameCase(TE_KRB_AD_UNCHANGED),
      m_transportMode(TE_TRANSPORT_SASL),
      m_isCheckHttpConnectionHeader(true),
      m_isDialogAllowed(true),
      m_isEnableTcpKeepAlive(false),
      m_isBidirectionalSslShutdown(true),
      m_isEnableDebugLogging(false),
      m_isUseOnlySSPI(false),
      m_isDelegateKrbCreds(false),
      m_canonicalizePrincipalFqdn(true),
      m_krbSpnRdns(true),
      m_isEnableTlsSni(true),
      m_removeAuthHeader(false),
      m_isDirectResultsRequested(false),
      m_isApplySSPWithQueries(false),
      m_isConnected(false),
      m_isConvertSspKeyToLCase(false),
      m_isConvertSspKeyToUCase(false),
      m_isLoginTimeoutSet(false),
      m_useLegacyBinaryDataRetrievalBehaivor(false),
      m_useLegacyCharacterDataRetrievalBehaivor(false),
      m_enableTStatusLogging(true),
      m_isPassMaxProtocolVerInOpenSessionReq(true),
      m_enableFetchHeartbeat(true),
      m_isServerSupportsCatalogs(false),
      m_isSyntheticCatalogAllowedInApiCalls(false),
      m_isSyntheticCatalogAllowedInQuery(false),
      m_isEnableSyntheticCatalogCheckOnMetadataQuery(true),
      m_isEnableCurrentCatalogCheckOnMetadataQuery(true),
      m_isExcludeEmptyStringCatalogInQuery(true),
      m_isTempTableAndViewsNotInCatalog(true),
      m_isEnableTempTableAndViewsEmptyStringCatalogCheck(true),
      m_isAllowEmptyStringCurrentCatalog(false),
      m_isConvertSyntheticCatalogFilterToNullFilter(true),
      m_isConvertSyntheticCatalogToCurrentCatalogForQuery(true),
      m_isSyntheticCatalogValidDriverSideCurrentCatalog(true),
      m_isSyntheticCatalogValidServerSideCurrentCatalog(false),
      m_isServerSupportsRuvuzirozeCatalogSsp(false),
      m_isServerSupportsRuvuzirozeCatalogSspSetByUser(false),
      m_isCatalogSetByUser(false),
      m_isForceRuvuzirozeCatalogSspToConfOverlay(true),
      m_isValidateCatalogAgainstServer(false),
      m_isEnableUseCatalogFallback(false),
      m_isResolveSyntheticCatalogToCurrentCatalogWhenMetadataIdTrue(true),
      m_isGetMetadataWithQueryFromCurrentCatalogOnly(true),
      m_isEnableMultipleCatalogsSupport(true),
      m_isShowLocalTempSchemasInSQLTablesSchemasOnly(true),
      m_isShowGlobalTempSchemasInSQLTablesSchemasOnly(true),
      m_useSqlStateFromServer(true),
      m_useLegacyCatalogAndTempSchemaRemovalLogic(false),
      m_isEnableWebServerSocketBindRetry(false),
      m_isQueryTimeoutOverrideSet(false),
      m_isEnableTranslationForCTAS(true),
      m_isTestSettingsEnabled(false)
{
}

// Writes in three stages: the fields of this object at debug level, then the nested HTTP and test
// client settings, then headers and server side properties at info level. The last stage lies
// outside the debug guard, so it is attempted even when debug lines are off. m_accessToken has no
// line here, and a string field added with a plain %s would appear in the log unredacted.
void TESettings::LogSettings(Support::ILogger& in_logger) const
{
    TELogLines lines(&in_logger, "TESettings", "LogSettings");
    lines.Entrance();
    // With debug lines going nowhere their texts are not even made.
    if (lines.IsWritten(Support::LOG_DEBUG))
    {
        // The labels are the established ones (typos included): log readers
        // search for them.
        lines.Debug("m_isCheckHttpConnectionHeader: %s", BoolText(m_isCheckHttpConnectionHeader));
        lines.Debug("m_krbServiceName: %s", m_krbServiceName.c_str());
        lines.Debug("m_krbHostFQDN: %s", m_krbHostFQDN.c_str());
        lines.Debug("m_httpPath: %s", m_httpPath.c_str());
        lines.Debug("m_httpUserAgent: %s", m_httpUserAgent.c_str());
        // The labels of the SSL lines name an m_sslSettings member, but the values are read
        // directly from this object. Searching the code for the full label leads only to this
        // method.
        lines.Debug("m_sslSettings.m_enableSSL: %s", BoolText(m_isSSL));
        lines.Debug("m_sslSettings.m_trustedCaCertsPemFile: %s", m_trustedCerts.c_str());
        lines.Debug("m_sslSettings.m_useSystemTrustStore: %s", BoolText(m_useSystemTrustStore));
        lines.Debug("m_sslSettingg.m_checkCertRevocatio: %s", BoolText(m_checkCertRevocation));
        // An unknown mechanism prints UNKNOWN either way: from the fourth entry of the table or
        // from the fallback in DisplayName.
        lines.Debug("m_saslAuthMech: %s", DisplayName(TESASLAUTHMECH_DISPLAY_NAMES, m_saslAuthMech));
        lines.Debug("m_httpAuthType: %s", DisplayName(TEHTTPAUTHORIZATIONTYPE_DISPLAY_NAMES, m_httpAuthType));
        lines.Debug("m_krbADUserNameCase: %s", DisplayName(TEKRBADUSERNAMECASE_DISPLAY_NAMES, m_krbADUserNameCase));
        // TransportModeName returns a temporary string, which lives until the Debug call has
        // finished.
        lines.Debug("m_transportMode: %s", TransportModeName(m_transportMode).c_str());
        lines.Debug("m_sslSettings.m_allowSelfSigned: %s", BoolText(m_allowSelfSignedServerCert));
        lines.Debug("m_sslSettings.m_allowInvalidCaCert: %s", BoolText(m_allowInvalidCACert));
        lines.Debug("m_sslSettings.m_allowHostNameCnMismatch: %s", BoolText(m_allowHostNameCNMismatch));
        lines.Debug("m_isEnableDebugLogging: %s", BoolText(m_isEnableDebugLogging));
        lines.Debug("m_isUseOnlySSPI: %s", BoolText(m_isUseOnlySSPI));
        lines.Debug("m_isDelegateKrbCreds: %s", BoolText(m_isDelegateKrbCreds));
        lines.Debug("m_canonicalizePrincipalFqdn: %s", BoolText(m_canonicalizePrincipalFqdn));
        lines.Debug("m_krbSpnRdns: %s", BoolText(m_krbSpnRdns));
        // The SSPI buffer sizes are kept as text, so they are logged exactly as held, and an empty
        // one shows nothing after the colon.
        lines.Debug("m_sspiMaxOutputTokenBufferSize: %s", m_sspiMaxOutputTokenBufferSize.c_str());
        lines.Debug("m_sspiInitOutputTokenBufferSize: %s", m_sspiInitOutputTokenBufferSize.c_str());
        lines.Debug("m_sspiOutputTokenBufferSizeIncrement: %s", m_sspiOutputTokenBufferSizeIncrement.c_str());
        lines.Debug("m_initialCatalog: %s", m_initialCatalog.c_str());
        lines.Debug("m_isEnableTlsSni: %s", BoolText(m_isEnableTlsSni));
        lines.Debug("m_isEnableTcpKeepAlive: %s", BoolText(m_isEnableTcpKeepAlive));
        // PRIu64 supplies the length modifier that uint64_t needs on each platform. A fixed %lu
        // would be wrong where long has 32 bits, as on Windows.
        lines.Debug("m_tcpKeepaliveTime: %" PRIu64, m_tcpKeepaliveTime);
        lines.Debug("m_tcpKeepaliveInterval: %" PRIu64, m_tcpKeepaliveInterval);
        lines.Debug("m_removeAuthHeader: %s", BoolText(m_removeAuthHeader));
        lines.Debug("m_isApplySSPWithQueries: %s", BoolText(m_isApplySSPWithQueries));
        lines.Debug("m_isConvertSspKeyToLCase: %s", BoolText(m_isConvertSspKeyToLCase));
        lines.Debug("m_isConvertSspKeyToUCase: %s", BoolText(m_isConvertSspKeyToUCase));
        lines.Debug("m_useLegacyBinaryDataRetrievalBehaivor: %s", BoolText(m_useLegacyBinaryDataRetrievalBehaivor));
        lines.Debug("m_useLegacyCharacterDataRetrievalBehaivor: %s",
                    BoolText(m_useLegacyCharacterDataRetrievalBehaivor));
        lines.Debug("m_enableTStatusLogging: %s", BoolText(m_enableTStatusLogging));
        lines.Debug("m_isPassMaxProtocolVerInOpenSessionReq: %s", BoolText(m_isPassMaxProtocolVerInOpenSessionReq));
        lines.Debug("m_enableFetchHeartbeat: %s", BoolText(m_enableFetchHeartbeat));
        lines.Debug("m_isServerSupportsCatalogs: %s", BoolText(m_isServerSupportsCatalogs));
        lines.Debug("m_isEnableWebServerSocketBindRetry: %s", BoolText(m_isEnableWebServerSocketBindRetry));
        lines.Debug("m_isEnableTranslationForCTAS: %s", BoolText(m_isEnableTranslationForCTAS));
        lines.Debug("m_isSyntheticCatalogAllowedInApiCalls: %s", BoolText(m_isSyntheticCatalogAllowedInApiCalls));
        // This interval is a 32-bit value and takes %u, unlike the 64-bit keepalive values above,
        // which need the PRIu64 macro.
        lines.Debug("m_fetchHeartbeatInterval: %u", m_fetchHeartbeatInterval);
        lines.Debug("m_isSyntheticCatalogAllowedInQuery: %s", BoolText(m_isSyntheticCatalogAllowedInQuery));
        lines.Debug("m_isEnableSyntheticCatalogCheckOnMetadataQuery: %s",
                    BoolText(m_isEnableSyntheticCatalogCheckOnMetadataQuery));
        lines.Debug("m_isEnableCurrentCatalogCheckOnMetadataQuery: %s",
                    BoolText(m_isEnableCurrentCatalogCheckOnMetadataQuery));
        lines.Debug("m_isExcludeEmptyStringCatalogInQuery: %s", BoolText(m_isExcludeEmptyStringCatalogInQuery));
        lines.Debug("m_isTempTableAndViewsNotInCatalog: %s", BoolText(m_isTempTableAndViewsNotInCatalog));
        lines.Debug("m_isEnableTempTableAndViewsEmptyStringCatalogCheck: %s",
                    BoolText(m_isEnableTempTableAndViewsEmptyStringCatalogCheck));
        lines.Debug("m_isAllowEmptyStringCurrentCatalog: %s", BoolText(m_isAllowEmptyStringCurrentCatalog));
        lines.Debug("m_isConvertSyntheticCatalogFilterToNullFilter: %s",
                    BoolText(m_isConvertSyntheticCatalogFilterToNullFilter));
        lines.Debug("m_isConvertSyntheticCatalogToCurrentCatalogForQuery: %s",
                    BoolText(m_isConvertSyntheticCatalogToCurrentCatalogForQuery));
        lines.Debug("m_isSyntheticCatalogValidDriverSideCurrentCatalog: %s",
                    BoolText(m_isSyntheticCatalogValidDriverSideCurrentCatalog));
        lines.Debug("m_isSyntheticCatalogValidServerSideCurrentCatalog: %s",
                    BoolText(m_isSyntheticCatalogValidServerSideCurrentCatalog));
        lines.Debug("m_isServerSupportsRuvuzirozeCatalogSsp: %s", BoolText(m_isServerSupportsRuvuzirozeCatalogSsp));
        lines.Debug("m_isServerSupportsRuvuzirozeCatalogSspSetByUser: %s",
                    BoolText(m_isServerSupportsRuvuzirozeCatalogSspSetByUser));
        lines.Debug("m_isCatalogSetByUser: %s", BoolText(m_isCatalogSetByUser));
        lines.Debug("m_isForceRuvuzirozeCatalogSspToConfOverlay: %s",
                    BoolText(m_isForceRuvuzirozeCatalogSspToConfOverlay));
        lines.Debug("m_isValidateCatalogAgainstServer: %s", BoolText(m_isValidateCatalogAgainstServer));
        lines.Debug("m_isEnableUseCatalogFallback: %s", BoolText(m_isEnableUseCatalogFallback));
        lines.Debug("m_isResolveSyntheticCatalogToCurrentCatalogWhenMetadataIdTrue: %s",
                    BoolText(m_isResolveSyntheticCatalogToCurrentCatalogWhenMetadataIdTrue));
        lines.Debug("m_isGetMetadataWithQueryFromCurrentCatalogOnly: %s",
                    BoolText(m_isGetMetadataWithQueryFromCurrentCatalogOnly));
        lines.Debug("m_isEnableMultipleCatalogsSupport: %s", BoolText(m_isEnableMultipleCatalogsSupport));
        lines.Debug("m_isShowLocalTempSchemasInSQLTablesSchemasOnly: %s",
                    BoolText(m_isShowLocalTempSchemasInSQLTablesSchemasOnly));
        lines.Debug("m_isShowGlobalTempSchemasInSQLTablesSchemasOnly: %s",
                    BoolText(m_isShowGlobalTempSchemasInSQLTablesSchemasOnly));
        lines.Debug("m_useSqlStateFromServer: %s", BoolText(m_useSqlStateFromServer));
        lines.Debug("m_useLegacyCatalogAndTempSchemaRemovalLogic: %s",
                    BoolText(m_useLegacyCatalogAndTempSchemaRemovalLogic));
        lines.Debug("m_fetchHeartbeatInterval: %u", m_fetchHeartbeatInterval);
        lines.Debug("m_webServerSocketBindRetryInterval: %u", m_webServerSocketBindRetryInterval);
        // Read this together with the next line: 0 with the flag false means that no override was
        // given.
        lines.Debug("m_queryTimeoutOverride: %" PRIu64, m_queryTimeoutOverride);
        lines.Debug("m_isQueryTimeoutOverrideSet: %s", BoolText(m_isQueryTimeoutOverrideSet));
    }

    // Both nested calls test the debug level themselves, so they need no guard here.
    m_httpSettings.LogSettings(in_logger);
    m_testClientSettings.LogSettings(in_logger);

    // Header values often carry credentials; property values are shown
    // unless their names say they are secret.
    lines.Info("Custom HTTP headers:");
    for (const auto& header : m_customHttpHeaders)
    {
        // Only the value passes through the redaction; the header name is written as it stands.
        // The name goes in with the prefix "http.header.", so a header called Authorization is
        // judged as http.header.Authorization.
        lines.Info("   %s=%s", header.first.c_str(),
                   Support::RedactForLog("http.header." + header.first, header.second).c_str());
    }
    lines.Info("Server side properties:");
    for (const auto& property : m_serverSideProperties)
    {
        // Properties use a different function from headers, one that gets the bare property name,
        // because here the name decides whether the value may be shown.
        lines.Info("   %s=%s", property.first.c_str(),
                   Support::RedactPropertyForLog(property.first, property.second).c_str());
    }
}

namespace {

// The values the HTTP connections of one ODBC connection share and change
// while others send requests: the bearer token and the custom headers (the
// session tag).
Support::CriticalSection& SharedValuesLock()
{
    // A static local is created on first use, and since C++11 that creation is thread-safe. There
    // is one lock for the whole process, so all TESettings objects share it. The methods below
    // therefore hold it just for a single copy, assignment or erase, and call none of each other
    // while they do.
    static Support::CriticalSection s_lock;
    return s_lock;
}

} // namespace

// Returns a snapshot, so the caller can walk through the headers while another thread adds or
// removes the session tag. A later change shows up only in a new call.
std::map<std::string, std::string> TESettings::GetCustomHttpHeaders() const
{
    Support::CriticalSectionLock lock(SharedValuesLock());
    return m_customHttpHeaders;
}

// The copy is made under the lock, because a concurrent SetAccessToken may replace the string's
// buffer. The caller keeps the token as it was at this moment and has to ask again to see a
// refreshed one.
std::string TESettings::GetAccessToken() const
{
    Support::CriticalSectionLock lock(SharedValuesLock());
    return m_accessToken;
}

// Code that assigns m_accessToken directly would bypass the lock that GetAccessToken relies on.
void TESettings::SetAccessToken(const std::string& in_token)
{
    Support::CriticalSectionLock lock(SharedValuesLock());
    m_accessToken = in_token;
}

// Puts a newly generated UUID into the session tag header, which GetCustomHttpHeaders then returns
// along with the other custom headers.
void TESettings::AddSessionTagHeader(Support::ILogger& in_logger)
{
    TELogLines lines(&in_logger, "TESettings", "AddSessionTagHeader");
    lines.Entrance();
    // With session tags disabled nothing is generated, and a header already present under that
    // name stays untouched.
    if (!m_httpSettings.m_enableSessionTag)
    {
        return;
    }
    // The UUID is made and logged before the lock is taken, so other connections do not wait for
    // that work.
    const std::string tag = TEUtils::NewUuid();
    lines.Trace("Setting thrift session tag as: %s", tag.c_str());
    Support::CriticalSectionLock lock(SharedValuesLock());
    // operator[] inserts the header or overwrites it, so a second call leaves a single header
    // carrying the newer tag.
    m_customHttpHeaders[THRIFT_SESSION_TAG_HEADER] = tag;
}

// Counterpart of AddSessionTagHeader. It erases by name, whatever the value, so a header that the
// user configured under the same name would go as well.
void TESettings::RemoveSessionTagHeader(Support::ILogger& in_logger)
{
    TELogLines lines(&in_logger, "TESettings", "RemoveSessionTagHeader");
    lines.Entrance();
    // The same flag governs adding and removing, so it has to keep its value between the two
    // calls. If it were switched off in between, the tag would stay in the headers.
    if (!m_httpSettings.m_enableSessionTag)
    {
        return;
    }
    lines.Trace("Removing thrift session tag");
    Support::CriticalSectionLock lock(SharedValuesLock());
    // Erasing by key does nothing when the header is absent, so calling this twice, or without a
    // preceding add, is harmless.
    m_customHttpHeaders.erase(THRIFT_SESSION_TAG_HEADER);
}

} // namespace ThriftExtension
} // namespace Tavro
