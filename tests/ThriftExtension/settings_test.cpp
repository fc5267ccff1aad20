// The transport settings records: defaults, logging, copies, the session tag
// and the retry emulation records.
#include "ThriftExtension/TESettings.h"

#include "te_testing.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstdint>
#include <limits>
#include <regex>

using namespace Tavro::ThriftExtension;
using namespace FerrowTest;
using Tavro::Support::LOG_DEBUG;
using Tavro::Support::LOG_INFO;
using Tavro::Support::LOG_TRACE;

TEST(TESettingsLogTest, ADefaultRecordShowsItsDefaultsByDisplayName)
{
    FakeLogger log(LOG_DEBUG);
    TESettings().LogSettings(log);
    for (const char* line : {"LogDebug|m_transportMode: SASL", "LogDebug|m_saslAuthMech: UNKNOWN",
                             "LogDebug|m_httpAuthType: NO_AUTHORIZATION", "LogDebug|m_krbADUserNameCase: UNCHANGED",
                             "LogDebug|m_krbHostFQDN: _HOST", "LogDebug|m_tcpKeepaliveTime: 10000",
                             "LogDebug|m_sslSettingg.m_checkCertRevocatio: false",
                             "LogDebug|m_maxNumHttpApiRtries: 3", "LogDebug|m_httpApiRetryInterval: -1",
                             "LogDebug|m_numThriftApiCallsToSkipBeforeSslErrorEmulation: 0",
                             "LogInfo|Custom HTTP headers:", "LogInfo|Server side properties:"})
    {
        EXPECT_TRUE(Logged(log, line)) << line;
    }
    // The record lines, then the HTTP record's and the test client's.
    const std::vector<std::string> lines = Lines(log);
    EXPECT_EQ("LogDebug|m_isCheckHttpConnectionHeader: true", lines.front());
    EXPECT_EQ("LogInfo|Server side properties:", lines.back());
    EXPECT_EQ(2, std::count(lines.begin(), lines.end(), "LogDebug|m_fetchHeartbeatInterval: 30"));
    for (const FakeLogger::Record& record : log.Records())
    {
        EXPECT_EQ(0u, record.where.find("Tavro::ThriftExtension|")) << record.where;
    }
}

TEST(TESettingsLogTest, TokenAuthorizationTypesHaveNoDisplayName)
{
    for (TEHTTPAuthorizationType type : {TE_HTTP_AUTH_TOKEN, TE_HTTP_AUTH_OCI})
    {
        FakeLogger log(LOG_DEBUG);
        TESettings settings;
        settings.m_httpAuthType = type;
        settings.m_transportMode = static_cast<TETransportMode>(7);
        settings.LogSettings(log);
        EXPECT_TRUE(Logged(log, "LogDebug|m_httpAuthType: UNKNOWN"));
        EXPECT_TRUE(Logged(log, "LogDebug|m_transportMode: UNKNOWN"));
    }
}

TEST(TESettingsLogTest, SixtyFourBitValuesPrintWhole)
{
    FakeLogger log(LOG_DEBUG);
    TESettings settings;
    settings.m_httpSettings.m_maxNumHttpApiRtries = std::numeric_limits<uint64_t>::max();
    settings.m_httpSettings.m_httpApiRetryInterval = std::numeric_limits<int64_t>::min();
    settings.m_httpSettings.m_httpRequestCount = 4294967296ULL;
    settings.m_queryTimeoutOverride = 4294967297ULL;
    settings.m_tcpKeepaliveTime = std::numeric_limits<uint64_t>::max();
    settings.LogSettings(log);
    for (const char* line : {"LogDebug|m_maxNumHttpApiRtries: 18446744073709551615",
                             "LogDebug|m_httpApiRetryInterval: -9223372036854775808",
                             "LogDebug|m_httpRequestCount: 4294967296", "LogDebug|m_queryTimeoutOverride: 4294967297",
                             "LogDebug|m_tcpKeepaliveTime: 18446744073709551615"})
    {
        EXPECT_TRUE(Logged(log, line)) << line;
    }
}

TEST(TESettingsLogTest, HeaderValuesAndSecretPropertiesNeverReachTheLog)
{
    FakeLogger log(LOG_TRACE);
    TESettings settings;
    settings.m_customHttpHeaders["X-Api-Key"] = "hdr-value-7Q2";
    // A name without a secret word: only the header prefix marks it secret.
    settings.m_customHttpHeaders["X-Tenant"] = "hdr-value-4R8";
    settings.m_serverSideProperties["spark.auth.token"] = "ssp-secret-9Z1";
    settings.m_serverSideProperties["spark.sql.shuffle.partitions"] = "8";
    settings.LogSettings(log);
    EXPECT_FALSE(AnyLineHolds(log, "hdr-value-7Q2"));
    EXPECT_FALSE(AnyLineHolds(log, "hdr-value-4R8"));
    EXPECT_FALSE(AnyLineHolds(log, "ssp-secret-9Z1"));
    EXPECT_TRUE(Logged(log, "LogInfo|   X-Api-Key=****"));
    EXPECT_TRUE(Logged(log, "LogInfo|   X-Tenant=****"));
    EXPECT_TRUE(Logged(log, "LogInfo|   spark.sql.shuffle.partitions=8"));
}

TEST(TESettingsLogTest, BelowDebugOnlyTheInfoLinesAreWritten)
{
    FakeLogger log(LOG_INFO);
    TESettings().LogSettings(log);
    EXPECT_EQ((std::vector<std::string>{"LogInfo|Custom HTTP headers:", "LogInfo|Server side properties:"}),
              Lines(log));
}

TEST(TEHTTPSettingsTest, DefaultRetryAfterEntriesAndTheirNames)
{
    const TEHTTPSettings http;
    ASSERT_EQ(2u, http.m_retryAfterSettings.size());
    const TERetryAfterSettings& limit = http.m_retryAfterSettings.at(TE_HTTP_RESPONSE_TOO_MANY_REQUESTS);
    const TERetryAfterSettings& unavailable = http.m_retryAfterSettings.at(TE_HTTP_RESPONSE_SERVICE_UNAVAILABLE);
    EXPECT_EQ(120u, limit.m_retryTimeout);
    EXPECT_EQ(900u, unavailable.m_retryTimeout);
    for (const TERetryAfterSettings* entry : {&limit, &unavailable})
    {
        EXPECT_TRUE(entry->m_isRetryEnabled);
        EXPECT_EQ(-1, entry->m_retryAfterValue);
        EXPECT_EQ(0u, entry->m_retryElapsed);
    }
    EXPECT_EQ("RateLimit", limit.GetRetryTypeName());
    EXPECT_EQ("TemporarilyUnavailable", unavailable.GetRetryTypeName());
    EXPECT_EQ("", TERetryAfterSettings(static_cast<TEHTTPResponseType>(500)).GetRetryTypeName());
}

TEST(TESettingsCopyTest, MapsAreCopiedDeep)
{
    TESettings source;
    source.m_customHttpHeaders["A"] = "1";
    source.m_serverSideProperties["p"] = "v";
    source.m_httpSettings.m_retriableHttpStatusCodes.insert(503);
    source.m_trustedCerts = "/ca.pem";
    TESettings copy(source);
    copy.m_customHttpHeaders["A"] = "2";
    copy.m_serverSideProperties.clear();
    copy.m_httpSettings.m_retriableHttpStatusCodes.insert(429);
    EXPECT_EQ("1", source.m_customHttpHeaders.at("A"));
    EXPECT_EQ(1u, source.m_serverSideProperties.size());
    EXPECT_EQ(1u, source.m_httpSettings.m_retriableHttpStatusCodes.size());
    EXPECT_EQ("/ca.pem", copy.m_trustedCerts);
}

TEST(TEOCISettingsCopyTest, TheCopySharesTheKeyAndLeavesTheAuthorizeQuery)
{
    TEOCISettings source;
    source.m_keyPair = new TEAutoEVPPKey(EVP_PKEY_new());
    source.m_tokenRefreshBuffer = 77;
    source.m_webServerTimeout = 9;
    source.m_authQuery = "state=abc";
    source.SetToken("tok");
    TEAutoEVPPKey* key = source.m_keyPair.Get();
    // Retain answers the count after it: one more than the holders.
    const uint32_t before = key->Retain() - 1;
    key->Release();

    TEOCISettings copy(source);
    EXPECT_EQ(key, copy.m_keyPair.Get());
    EXPECT_EQ(before + 1, key->Retain() - 1);
    key->Release();
    EXPECT_EQ(77u, copy.m_tokenRefreshBuffer);
    EXPECT_EQ(9, copy.m_webServerTimeout);
    EXPECT_EQ("tok", copy.GetToken());
    EXPECT_EQ("", copy.m_authQuery);

    TEOCISettings assigned;
    assigned.m_authQuery = "mine";
    assigned = source;
    EXPECT_EQ("mine", assigned.m_authQuery);
    EXPECT_EQ("tok", assigned.GetToken());
    EXPECT_NE(&source.m_tokenLock, &copy.m_tokenLock);
}

TEST(TESessionTagTest, AddReplacesRemoveErasesAndOffChangesNothing)
{
    FakeLogger log(LOG_TRACE);
    TESettings settings;
    const std::regex uuidV4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    settings.AddSessionTagHeader(log);
    const std::string first = settings.m_customHttpHeaders.at(THRIFT_SESSION_TAG_HEADER);
    settings.AddSessionTagHeader(log);
    ASSERT_EQ(1u, settings.m_customHttpHeaders.size());
    const std::string second = settings.m_customHttpHeaders.at("X-Thriftserver-Session-Tag");
    EXPECT_TRUE(std::regex_match(first, uuidV4)) << first;
    EXPECT_TRUE(std::regex_match(second, uuidV4)) << second;
    EXPECT_NE(first, second);
    EXPECT_TRUE(Logged(log, "LogTrace|Setting thrift session tag as: " + second));

    settings.RemoveSessionTagHeader(log);
    EXPECT_TRUE(settings.m_customHttpHeaders.empty());
    EXPECT_TRUE(Logged(log, "LogTrace|Removing thrift session tag"));

    settings.m_httpSettings.m_enableSessionTag = false;
    settings.AddSessionTagHeader(log);
    EXPECT_TRUE(settings.m_customHttpHeaders.empty());
    settings.m_customHttpHeaders[THRIFT_SESSION_TAG_HEADER] = "kept";
    settings.RemoveSessionTagHeader(log);
    EXPECT_EQ("kept", settings.m_customHttpHeaders.at(THRIFT_SESSION_TAG_HEADER));
}

TEST(TERetryEmulationRecordTest, CountAnswersCycleThroughTheCodesThenOneRealAnswer)
{
    FakeLogger log(LOG_TRACE);
    TEHttpApiRetryEmulationTestSetting setting({503, 500}, 2, &log, true);
    TETHttpTestClientSettings target;
    std::vector<std::string> seen;
    for (int call = 0; call < 6; ++call)
    {
        setting.ApplyEmulationSettings(target);
        seen.push_back(target.m_isEmulating ? target.m_statusLine : "real");
    }
    EXPECT_EQ((std::vector<std::string>{"HTTP/1.1 500 TEST", "HTTP/1.1 503 TEST", "real", "HTTP/1.1 500 TEST",
                                        "HTTP/1.1 503 TEST", "real"}),
              seen);
    EXPECT_TRUE(target.m_isSendToServer);
    EXPECT_TRUE(Logged(log, "LogTrace|The max number of emulation had already been reached.Emulation is not being "
                            "applied and m_numEmulationRmaining is being reset to 2."));

    // A copy carries the position in the list.
    setting.ApplyEmulationSettings(target);
    TEHttpApiRetryEmulationTestSetting copy(setting);
    copy.ApplyEmulationSettings(target);
    EXPECT_EQ("HTTP/1.1 503 TEST", target.m_statusLine);

    const CaughtError empty = Caught([&] { TEHttpApiRetryEmulationTestSetting({}, 1, &log, true); });
    EXPECT_EQ("TETestError", empty.key);
}
