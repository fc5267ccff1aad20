// The OCI token refresh handler: when it is due, the signed request (the
// signing string checked against the digest and a signature verified with
// the public key), failures counted up to silence, a reply that resets the
// count, a handler that outlives the settings it was given, and a debug log
// that never shows the token.
#include "driver/HiveClient/DruneOCITokenRefreshClient.h"

#include "DriverSupport/DSCURLInfoHelper.h"
#include "DriverSupport/DSHeartbeatClock.h"
#include "DriverSupport/DSHeartbeatManager.h"
#include "FakeLogger.h"
#include "oauth_testing.h"
#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TEUtils.h"

#include <curl/curl.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using FerrowTest::FakeLogger;
using Tavro::Drune::OCITokenRefreshHandler;
using Tavro::ThriftExtension::TESettings;

namespace {

const uint64_t NOW = 1700000000;

class FixedClock : public Tavro::DriverSupport::DSHeartbeatClock
{
public:
    uint64_t GetCurrentTimeMs(Tavro::Support::ILogger*) override { return m_seconds * 1000; }
    uint64_t m_seconds = NOW;
};

std::string LogText(const FakeLogger& in_log)
{
    std::string text;
    for (const FakeLogger::Record& record : in_log.Records())
    {
        text += record.text + "\n";
    }
    return text;
}

std::string Base64Url(const std::string& in_text)
{
    std::string text = in_text;
    Tavro::ThriftExtension::TEUtils::EncodeBase64(text);
    for (char& c : text)
    {
        c = ('+' == c) ? '-' : (('/' == c) ? '_' : c);
    }
    while (!text.empty() && '=' == text.back())
    {
        text.pop_back();
    }
    return text;
}

std::string Jwt(uint64_t in_expiry)
{
    return Base64Url("{\"alg\":\"RS256\"}") + "." + Base64Url("{\"exp\":" + std::to_string(in_expiry) + "}") + ".sig";
}

// A port nothing listens on.
int ClosedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

class OCITokenRefreshTest : public ::testing::Test
{
protected:
    OCITokenRefreshTest() : m_log(Tavro::Support::LOG_DEBUG)
    {
        m_settings.m_ociSettings.SetToken(Jwt(NOW + 3600));
        m_settings.m_ociSettings.m_tokenExpiry = NOW + 3600;
        m_settings.m_ociSettings.m_tokenRefreshUrl =
            "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/v1/authentication/refresh";
        m_settings.m_isSSL = false;
        m_settings.m_ociSettings.m_keyPair = Tavro::Support::SharedPtr<Tavro::ThriftExtension::TEAutoEVPPKey>(
            new Tavro::ThriftExtension::TEAutoEVPPKey(EVP_RSA_gen(2048)));
    }

    std::unique_ptr<OCITokenRefreshHandler> MakeHandler()
    {
        return std::make_unique<OCITokenRefreshHandler>(m_settings, m_log, m_clock);
    }

    FixedClock m_clock;
    FakeLogger m_log;
    TESettings m_settings;
};

TEST_F(OCITokenRefreshTest, TheIntervalFollowsTheExpiryAndTheRetries)
{
    std::unique_ptr<OCITokenRefreshHandler> handler = MakeHandler();
    Tavro::ThriftExtension::TEOCISettings& oci = m_settings.m_ociSettings;
    struct Case
    {
        int64_t expiry;
        int32_t count;
        uint64_t interval;
    };
    const Case cases[] = {
        {static_cast<int64_t>(NOW) + 3600, 0, 3600 - 300}, // the buffer before the expiry
        {static_cast<int64_t>(NOW) + 100, 0, 0},           // inside the buffer
        {static_cast<int64_t>(NOW) - 100, 0, 0},           // already past
        {static_cast<int64_t>(NOW) + 3600, 1, 3},          // the retry interval
        {static_cast<int64_t>(NOW) + 3600, 5, 3},
        {static_cast<int64_t>(NOW) + 3600, 6, 2147483647}, // retries spent: silence
    };
    for (const Case& one : cases)
    {
        SCOPED_TRACE(std::to_string(one.expiry) + " " + std::to_string(one.count));
        oci.m_tokenExpiry = one.expiry;
        oci.m_tokenRefreshRetryCount = one.count;
        EXPECT_EQ(one.interval, handler->GetHeartbeatInterval());
    }
}

TEST_F(OCITokenRefreshTest, FiveFailuresAreRetriedThenTheHandlerFallsSilent)
{
    std::unique_ptr<OCITokenRefreshHandler> handler = MakeHandler();
    const std::string token = m_settings.m_ociSettings.GetToken();
    for (int attempt = 1; attempt <= 5; ++attempt)
    {
        handler->SendHeartbeat();
        EXPECT_EQ(attempt, m_settings.m_ociSettings.m_tokenRefreshRetryCount);
        EXPECT_EQ(3u, handler->GetHeartbeatInterval());
    }
    // The final failure is counted as well: no attempt every 3 s for ever.
    handler->SendHeartbeat();
    EXPECT_EQ(6, m_settings.m_ociSettings.m_tokenRefreshRetryCount);
    EXPECT_EQ(2147483647u, handler->GetHeartbeatInterval());
    EXPECT_EQ(token, m_settings.m_ociSettings.GetToken());
    EXPECT_NE(std::string::npos, LogText(m_log).find("Token cannot be refreshed after retried for 5 times."));
    // A reply with a new token resets the count.
    const std::string fresh = Jwt(NOW + 7200);
    handler->SetResponse("{\"token\": \"" + fresh + "\", \"other\": 1}");
    handler->ParseToken();
    EXPECT_EQ(fresh, m_settings.m_ociSettings.GetToken());
    EXPECT_EQ(static_cast<int64_t>(NOW) + 7200, m_settings.m_ociSettings.m_tokenExpiry);
    EXPECT_EQ(0, m_settings.m_ociSettings.m_tokenRefreshRetryCount);
    EXPECT_EQ(7200u - 300u, handler->GetHeartbeatInterval());
}

TEST_F(OCITokenRefreshTest, RepliesWithoutATokenAreRefused)
{
    std::unique_ptr<OCITokenRefreshHandler> handler = MakeHandler();
    const struct
    {
        const char* reply;
        const char* key;
    } cases[] = {
        {"", "JSONParseError"},
        {"{\"code\": \"NotAuthenticated\"}", "JSONMemberNotFoundError"},
        {"{\"token\": 7}", "JSONParseError"},
    };
    for (const auto& one : cases)
    {
        SCOPED_TRACE(one.reply);
        handler->SetResponse(one.reply);
        try
        {
            handler->ParseToken();
            ADD_FAILURE() << "accepted";
        }
        catch (const Tavro::Support::ErrorException& e)
        {
            EXPECT_EQ(one.key, e.GetMessageKeyOrText().GetAsUTF8());
        }
    }
}

TEST_F(OCITokenRefreshTest, TheRequestIsSignedOverTheSixLines)
{
    m_settings.m_ociSettings.m_tokenRefreshUrl = "https://auth.example:8443/v1/authentication/refresh";
    std::unique_ptr<OCITokenRefreshHandler> handler = MakeHandler();
    const std::string body = "{\"currentToken\" : \"" + m_settings.m_ociSettings.GetToken() + "\"}";
    handler->SetRequestBody(body);
    curl_slist* const list = handler->CreateHttpHeaders();
    std::vector<std::string> headers;
    for (const curl_slist* entry = list; nullptr != entry; entry = entry->next)
    {
        headers.push_back(entry->data);
    }
    curl_slist_free_all(list);
    ASSERT_EQ(5u, headers.size());
    std::string digest;
    Tavro::ThriftExtension::TEUtils::GenerateContentShaHeader(body, digest);
    ASSERT_EQ(0u, headers[0].rfind("date: ", 0));
    const std::string date = headers[0].substr(6);
    const std::string length = std::to_string(body.size());
    EXPECT_EQ("x-content-sha256: " + digest, headers[1]);
    EXPECT_EQ("content-type: application/json", headers[2]);
    EXPECT_EQ("content-length: " + length, headers[3]);
    const std::string signing = "(request-target): post /v1/authentication/refresh\ndate: " + date +
                                "\nhost: auth.example:8443\nx-content-sha256: " + digest +
                                "\ncontent-type: application/json\ncontent-length: " + length;
    EXPECT_EQ(signing, handler->GetSigningString());
    const std::string prefix = "Authorization: Signature headers=\"(request-target) date host x-content-sha256 "
                               "content-type content-length\",keyId=\"ST$" +
                               m_settings.m_ociSettings.GetToken() + "\",algorithm=\"rsa-sha256\",signature=\"";
    ASSERT_EQ(0u, headers[4].rfind(prefix, 0)) << headers[4];
    const std::string suffix = "\",version=\"1\"";
    ASSERT_GT(headers[4].size(), prefix.size() + suffix.size());
    EXPECT_EQ(suffix, headers[4].substr(headers[4].size() - suffix.size()));
    const std::string signature = headers[4].substr(prefix.size(), headers[4].size() - prefix.size() - suffix.size());
    // The signature verifies with the key's public half.
    unsigned char raw[512];
    const int rawLength = EVP_DecodeBlock(raw, reinterpret_cast<const unsigned char*>(signature.data()),
                                          static_cast<int>(signature.size()));
    ASSERT_GT(rawLength, 0);
    EVP_MD_CTX* const context = EVP_MD_CTX_new();
    ASSERT_EQ(1, EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr,
                                      m_settings.m_ociSettings.m_keyPair->Get()));
    // EVP_DecodeBlock counts the padding as zero bytes; a 2048-bit
    // signature is 256 bytes.
    EXPECT_EQ(1, EVP_DigestVerify(context, raw, 256, reinterpret_cast<const unsigned char*>(signing.data()),
                                  signing.size()));
    EVP_MD_CTX_free(context);
}

TEST_F(OCITokenRefreshTest, WithoutAKeyNothingIsSigned)
{
    m_settings.m_ociSettings.m_keyPair = Tavro::Support::SharedPtr<Tavro::ThriftExtension::TEAutoEVPPKey>();
    std::unique_ptr<OCITokenRefreshHandler> handler = MakeHandler();
    handler->SetRequestBody("{}");
    try
    {
        curl_slist_free_all(handler->CreateHttpHeaders());
        ADD_FAILURE() << "signed";
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        EXPECT_EQ("DruneFailedToGetPrivateKey", e.GetMessageKeyOrText().GetAsUTF8());
    }
}

TEST_F(OCITokenRefreshTest, AStoppedHandlerReadsNothingOfReleasedSettings)
{
    std::unique_ptr<TESettings> settings = std::make_unique<TESettings>(m_settings);
    std::unique_ptr<OCITokenRefreshHandler> handler =
        std::make_unique<OCITokenRefreshHandler>(*settings, m_log, m_clock);
    EXPECT_EQ(3600u - 300u, handler->GetHeartbeatInterval());
    handler->StopAndReleaseSettings();
    settings.reset();
    // Under AddressSanitizer a read of the released settings fails here.
    EXPECT_EQ(0u, handler->GetHeartbeatInterval());
    EXPECT_FALSE(handler->SendHeartbeat());
}

TEST(CurlDebugLog, ShowsNeitherTheTokenNorTheBodies)
{
    FakeLogger log(Tavro::Support::LOG_DEBUG);
    const std::set<std::string> sensitive{"Authorization"};
    Tavro::DriverSupport::DSCURLDebugData data{&log, &sensitive, true};
    std::string headers = "POST /v1/authentication/refresh HTTP/1.1\r\nHost: auth.example\r\n"
                          "authorization: Signature keyId=\"ST$secret-token\"\r\ncontent-length: 30\r\n\r\n";
    std::string body = "{\"currentToken\" : \"secret-token\"}";
    Tavro::DriverSupport::DSCURLDebugCallback(nullptr, CURLINFO_HEADER_OUT, &headers[0], headers.size(), &data);
    Tavro::DriverSupport::DSCURLDebugCallback(nullptr, CURLINFO_DATA_OUT, &body[0], body.size(), &data);
    Tavro::DriverSupport::DSCURLDebugCallback(nullptr, CURLINFO_SSL_DATA_OUT, &body[0], body.size(), &data);
    Tavro::DriverSupport::DSCURLDebugCallback(nullptr, CURLINFO_DATA_IN, &body[0], body.size(), &data);
    const std::string text = LogText(log);
    EXPECT_EQ(std::string::npos, text.find("secret-token")) << text;
    EXPECT_NE(std::string::npos, text.find("authorization: **********\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("Host: auth.example")) << text;
    EXPECT_NE(std::string::npos, text.find("Byte size: \n" + std::to_string(body.size()))) << text;
    EXPECT_NE(std::string::npos, text.find("CURLINFO_SSL_DATA_OUT")) << text;
}

// The whole refresh over HTTPS against a scripted identity service: the
// signed POST of the current token, and the new token with the expiry the
// reply gives, which sets the next refresh time.
TEST_F(OCITokenRefreshTest, ARefreshOverHttpsStoresTheNewTokenAndItsExpiry)
{
    FerrowTest::TempDirectory directory("ferrow-oci-refresh-");
    FerrowTest::TestCertificates certificates(directory);
    ASSERT_TRUE(certificates.IsMade());
    FerrowTest::TokenServer server(certificates.At("ip.pem"), certificates.At("ip.key"));
    ASSERT_GT(server.Port(), 0);
    m_settings.m_isSSL = true;
    m_settings.m_useSystemTrustStore = false;
    m_settings.m_trustedCerts = certificates.At("ca.pem");
    m_settings.m_ociSettings.m_tokenRefreshUrl = server.Url("/v1/authentication/refresh");
    m_settings.m_ociSettings.m_tokenRefreshRetryCount = 2;
    const std::string current = m_settings.m_ociSettings.GetToken();
    const std::string fresh = Jwt(NOW + 5000);
    server.Reply(200, "{\"token\": \"" + fresh + "\"}");
    std::unique_ptr<OCITokenRefreshHandler> handler = MakeHandler();
    handler->SendHeartbeat();
    const std::string request = server.LastRequest();
    EXPECT_EQ(0u, request.rfind("POST\n/v1/authentication/refresh\n", 0)) << request;
    EXPECT_NE(std::string::npos, request.find("\n\n{\"currentToken\" : \"" + current + "\"}")) << request;
    EXPECT_NE(std::string::npos, request.find("keyId=\"ST$" + current + "\"")) << request;
    EXPECT_EQ(fresh, m_settings.m_ociSettings.GetToken());
    EXPECT_EQ(static_cast<int64_t>(NOW) + 5000, m_settings.m_ociSettings.m_tokenExpiry);
    EXPECT_EQ(0, m_settings.m_ociSettings.m_tokenRefreshRetryCount);
    EXPECT_EQ(5000u - 300u, handler->GetHeartbeatInterval());
}

} // namespace

// The client registers the handler with its manager once the connection
// holds a token that has not expired, never twice, and stops it when the
// connection's client goes, so that it leaves the manager.
class OCITokenRefreshClientTest : public OCITokenRefreshTest
{
protected:
    std::unique_ptr<Tavro::Drune::DruneOCITokenRefreshClient> MakeClient(Tavro::DriverSupport::DSHeartbeatManager& io_manager)
    {
        const auto protocol = std::make_shared<apache::thrift::protocol::TBinaryProtocol>(
            std::make_shared<apache::thrift::transport::TMemoryBuffer>());
        auto client = std::make_unique<Tavro::Drune::DruneOCITokenRefreshClient>(protocol, m_settings, m_log);
        client->SetRefreshManager(io_manager, m_clock);
        return client;
    }
};

TEST_F(OCITokenRefreshClientTest, ALiveTokenGetsOneHandlerThatIsReleasedWithTheClient)
{
    Tavro::DriverSupport::DSHeartbeatManager manager(m_log, m_clock);
    std::unique_ptr<Tavro::Drune::DruneOCITokenRefreshClient> client = MakeClient(manager);
    EXPECT_EQ(nullptr, client->GetRefreshHandler());
    client->RegisterTokenRefreshHandler();
    OCITokenRefreshHandler* const handler = client->GetRefreshHandler();
    ASSERT_NE(nullptr, handler);
    EXPECT_EQ(3600u - 300u, handler->GetHeartbeatInterval());
    client->RegisterTokenRefreshHandler();
    EXPECT_EQ(handler, client->GetRefreshHandler());

    EXPECT_EQ(1u, manager.GetHandlerCount());

    // The client stops its handler, which leaves the manager at once.
    client.reset();
    EXPECT_EQ(0u, manager.GetHandlerCount());
}

TEST_F(OCITokenRefreshClientTest, AnExpiredTokenGetsNoHandler)
{
    Tavro::DriverSupport::DSHeartbeatManager manager(m_log, m_clock);
    for (const uint64_t now : {NOW + 3600, NOW + 7200})
    {
        m_clock.m_seconds = now;
        std::unique_ptr<Tavro::Drune::DruneOCITokenRefreshClient> client = MakeClient(manager);
        client->RegisterTokenRefreshHandler();
        EXPECT_EQ(nullptr, client->GetRefreshHandler()) << now;
    }
    EXPECT_NE(std::string::npos, LogText(m_log).find("The token has expired, won't refresh it."));
}
