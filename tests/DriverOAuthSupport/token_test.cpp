// Token requests against real components started by the tests: the
// client-credentials grant and its replies, the exact request, the REST
// call's rules (https only, empty bodies, request types, headers), TLS
// verification with certificates made by openssl, the verification
// callbacks through an SSL-context callback, tinyproxy with and without
// credentials, and the masked libcurl trace.
#include "DriverOAuthSupport/OAuthProvider.h"
#include "DriverOAuthSupport/OAuthRESTAction.h"
#include "DriverOAuthSupport/OAuthSettings.h"
#include "DriverSupport/DSCURLSSLUtils.h"
#include "DriverSupport/DSCommonSSLUtils.h"
#include "DriverSupport/DSConnectionUtils.h"

#include "../DriverSupport/ds_testing.h"
#include "../DriverSupport/ssl_testing.h"
#include "ExceptionTesting.h"
#include "TraceFileTesting.h"
#include "oauth_testing.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

using Tavro::DriverOAuthSupport::ClientCredentialAuth;
using Tavro::DriverOAuthSupport::OAuthProvider;
using Tavro::DriverOAuthSupport::OAuthRESTAction;
using Tavro::DriverOAuthSupport::OAuthSettings;
using Tavro::DriverOAuthSupport::oauth_rest_settings;
using Tavro::DriverSupport::DSSSLSettings;
using Tavro::Support::tavro_wstring;
using namespace FerrowTest;

namespace {

typedef std::map<unsigned short, std::string> Reply;

class CurlEnvironment : public ::testing::Environment
{
public:
    // What the product does at start-up.
    void SetUp() override { ASSERT_EQ(CURLE_OK, curl_global_init(CURL_GLOBAL_ALL)); }
    void TearDown() override { curl_global_cleanup(); }
};

const ::testing::Environment* const CURL_ENVIRONMENT = ::testing::AddGlobalTestEnvironment(new CurlEnvironment);

// A value of the request's header (names without case), "" when absent.
std::string Header(const std::string& in_request, const std::string& in_name)
{
    const std::string head = in_request.substr(0, in_request.find("\n\n"));
    size_t start = 0;
    while (start < head.size())
    {
        const size_t end = std::min(head.find('\n', start), head.size());
        const std::string line = head.substr(start, end - start);
        const size_t colon = line.find(": ");
        if (std::string::npos != colon && 0 == strcasecmp(line.substr(0, colon).c_str(), in_name.c_str()))
        {
            return line.substr(colon + 2);
        }
        start = end + 1;
    }
    return "";
}

std::string Body(const std::string& in_request)
{
    const size_t split = in_request.find("\n\n");
    return (std::string::npos == split) ? "" : in_request.substr(split + 2);
}

// "METHOD path".
std::string RequestLine(const std::string& in_request)
{
    const size_t first = in_request.find('\n');
    const size_t second = in_request.find('\n', first + 1);
    return in_request.substr(0, first) + " " + in_request.substr(first + 1, second - first - 1);
}

class TokenTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_directory.reset(new TempDirectory("ferrow-oauth-certs-"));
        s_certificates.reset(new TestCertificates(*s_directory));
        if (!s_certificates->IsMade())
        {
            return;
        }
        s_server.reset(new TokenServer(At("ip.pem"), At("ip.key")));
        s_otherHost.reset(new TokenServer(At("other.pem"), At("other.key")));
        s_unknownCa.reset(new TokenServer(At("unknown-chain.pem"), At("unknown.key")));
    }

    static void TearDownTestSuite()
    {
        s_unknownCa.reset();
        s_otherHost.reset();
        s_server.reset();
        s_certificates.reset();
        s_directory.reset();
    }

    void SetUp() override { ASSERT_TRUE(s_server && s_server->Port() > 0); }

    static std::string At(const std::string& in_name) { return s_certificates->At(in_name); }

    // The settings of a connection whose token endpoint is the URL, trusting
    // the test CA.
    static OAuthSettings TokenSettings(const std::string& in_url, const std::string& in_scope = "")
    {
        OAuthSettings settings;
        settings.m_values[tavro_wstring("AuthorizationUrl")] = tavro_wstring(in_url);
        settings.m_values[tavro_wstring("Auth_Scope")] = tavro_wstring(in_scope);
        settings.m_clientCredentials.m_user = "client";
        settings.m_clientCredentials.m_password = "secret";
        settings.m_sslSettings.m_isSSL = true;
        settings.m_sslSettings.m_trustedCerts = At("ca.pem");
        return settings;
    }

    std::unique_ptr<ClientCredentialAuth> Provider(OAuthSettings in_settings)
    {
        std::unique_ptr<ClientCredentialAuth> provider(new ClientCredentialAuth(in_settings, &m_log));
        provider->SetClock([this]() { return m_now; });
        return provider;
    }

    // The error of one grant with the settings, "" when it succeeds (its reply map then in m_reply).
    std::string Grant(OAuthSettings in_settings)
    {
        m_reply.clear();
        std::unique_ptr<ClientCredentialAuth> provider = Provider(in_settings);
        return RaisedErrorText([&] { provider->DoAuth(m_reply); });
    }

    static std::unique_ptr<TempDirectory> s_directory;
    static std::unique_ptr<TestCertificates> s_certificates;
    static std::unique_ptr<TokenServer> s_server;
    static std::unique_ptr<TokenServer> s_otherHost;
    static std::unique_ptr<TokenServer> s_unknownCa;

    RecordingLogger m_log{Tavro::Support::LOG_INFO};
    uint64_t m_now = 1700000000;
    Reply m_reply;
};

std::unique_ptr<TempDirectory> TokenTest::s_directory;
std::unique_ptr<TestCertificates> TokenTest::s_certificates;
std::unique_ptr<TokenServer> TokenTest::s_server;
std::unique_ptr<TokenServer> TokenTest::s_otherHost;
std::unique_ptr<TokenServer> TokenTest::s_unknownCa;

const char* const GOOD_REPLY = R"({"access_token":"T0K","token_type":"Bearer","expires_in":600})";

} // namespace

TEST_F(TokenTest, ClientCredentialReplies)
{
    struct Case
    {
        int m_status;
        std::string m_body;
        std::string m_error;
        std::string m_lifetime;
    };
    const std::vector<Case> cases = {
        {200, GOOD_REPLY, "", "600"},
        {200, R"({"access_token":"T0K","token_type":"Bearer"})", "", "3600"},
        {200, R"({"access_token":"T0K","token_type":"Bearer","expires_in":0})", "", "3600"},
        // A negative lifetime would never expire.
        {200, R"({"access_token":"T0K","token_type":"Bearer","expires_in":-100})", "", "3600"},
        {200, R"({"access_token":"T0K"})", "870|OAuthAuthFail|Could not get access token or/and token type.", ""},
        {400, R"({"error":"invalid_client","error_description":"bad secret"})", "870|OAuthAuthFail|invalid_client:bad secret", ""},
        {400, R"({"error":"invalid_client"})", "870|OAuthAuthFail|invalid_client", ""},
        {400, R"({"error":"invalid_client","error_description":""})", "870|OAuthAuthFail|invalid_client", ""},
        {401, "{}", "870|OAuthAuthFail|response code: 401", ""},
        {500, "", "110|DSkParseErrorDocumentEmpty", ""},
        {502, "<html>Bad gateway</html>", "110|DSkParseErrorValueInvalid", ""},
        // JSON of other shapes than a token reply.
        {200, "[1,2]", "870|OAuthAuthFail|the reply is not a JSON object", ""},
        {200, R"("token")", "870|OAuthAuthFail|the reply is not a JSON object", ""},
        {200, R"({"access_token":5,"token_type":"Bearer"})", "870|OAuthAuthFail|the reply's member access_token is not a string", ""},
        {200, R"({"access_token":"T0K","token_type":"Bearer","expires_in":"600"})",
         "870|OAuthAuthFail|the reply's member expires_in is not a 32-bit whole number", ""},
        {200, R"({"access_token":"T0K","token_type":"Bearer","expires_in":1e99})",
         "870|OAuthAuthFail|the reply's member expires_in is not a 32-bit whole number", ""},
        {400, R"({"error":{"code":1}})", "870|OAuthAuthFail|the reply's member error is not a string", ""},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(std::to_string(entry.m_status) + " " + entry.m_body);
        s_server->Reply(entry.m_status, entry.m_body);
        EXPECT_EQ(entry.m_error, Grant(TokenSettings(s_server->Url(), "sql")));
        if (entry.m_error.empty())
        {
            EXPECT_EQ((Reply{{3, "sql"}, {4, "T0K"}, {5, "Bearer"}, {6, entry.m_lifetime}}), m_reply);
        }
    }
}

TEST_F(TokenTest, TokenOfAReplyWithoutTypeIsKeptAndAuthErrorsAre28000)
{
    s_server->Reply(200, R"({"access_token":"T0K","scope":"granted"})");
    std::unique_ptr<ClientCredentialAuth> provider = Provider(TokenSettings(s_server->Url()));
    try
    {
        provider->DoAuth(m_reply);
        ADD_FAILURE() << "no error";
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        EXPECT_STREQ("28000", e.GetCustomState().c_str());
    }
    EXPECT_EQ("T0K", provider->GetAccessToken());

    // The reply's scope wins over the configured one.
    s_server->Reply(200, R"({"access_token":"T1","token_type":"Bearer","scope":"granted"})");
    EXPECT_EQ("", Grant(TokenSettings(s_server->Url(), "asked")));
    EXPECT_EQ("granted", m_reply[3]);
}

TEST_F(TokenTest, ExactRequest)
{
    OAuthSettings settings = TokenSettings(s_server->Url(), "sql read");
    settings.m_clientCredentials.m_user = "id 1";
    settings.m_clientCredentials.m_password = "& =+%";
    s_server->Reply(200, GOOD_REPLY);
    std::unique_ptr<ClientCredentialAuth> provider = Provider(settings);
    provider->DoAuth(m_reply);
    const std::string request = s_server->LastRequest();
    EXPECT_EQ("POST /token", RequestLine(request));
    EXPECT_EQ("application/x-www-form-urlencoded", Header(request, "Content-Type"));
    EXPECT_FALSE(provider->GetRESTAction().GetUserAgent().empty());
    EXPECT_EQ(provider->GetRESTAction().GetUserAgent(), Header(request, "User-Agent"));
    // Every name and value percent-encoded: the secret arrives whole.
    EXPECT_EQ("grant_type=client_credentials&client_id=id%201&client_secret=%26%20%3D%2B%25&scope=sql%20read",
              Body(request));

    // No scope, no scope parameter.
    s_server->Reply(200, GOOD_REPLY);
    EXPECT_EQ("", Grant(TokenSettings(s_server->Url())));
    EXPECT_EQ("grant_type=client_credentials&client_id=client&client_secret=secret", Body(s_server->LastRequest()));
    EXPECT_EQ(0u, m_reply.count(3));
}

TEST_F(TokenTest, OnlyHttpsIsFetched)
{
    // A plain HTTP endpoint that would answer.
    TokenServer plain("-", "-");
    plain.Reply(200, GOOD_REPLY);
    const std::string http = "http://127.0.0.1:" + std::to_string(plain.Port()) + "/token";
    for (const std::string& url : {http, std::string("file:///etc/hostname"), std::string("ftp://127.0.0.1/x")})
    {
        SCOPED_TRACE(url);
        const std::string error = Grant(TokenSettings(url));
        EXPECT_EQ(0u, error.find("870|OAuthAPIErr|")) << error;
        EXPECT_EQ("", plain.LastRequest());
    }
}

TEST_F(TokenTest, RestActionRequests)
{
    const oauth_rest_settings rest;
    OAuthRESTAction action(s_server->Url(""), rest, TokenSettings("").m_sslSettings, &m_log);
    std::string response;

    // Parameters set before the endpoint are lost; an empty body is sent
    // as such, never read from standard input.
    s_server->Reply(200, "{}");
    action.SetParameter("lost=1");
    action.SetEndpoint("/post");
    action.Post("text/plain", response);
    std::string request = s_server->LastRequest();
    EXPECT_EQ("POST /post", RequestLine(request));
    EXPECT_EQ("0", Header(request, "Content-Length"));
    EXPECT_EQ("", Header(request, "Transfer-Encoding"));
    EXPECT_EQ("", Body(request));
    EXPECT_EQ("text/plain", Header(request, "Content-Type"));
    EXPECT_EQ(200, action.GetResponseCode());
    EXPECT_EQ("{}", response);

    s_server->Reply(404, "missing");
    action.SetEndpoint("/get");
    action.SetParameter("a=1&b=2");
    action.DoAction(0, "application/json", response);
    request = s_server->LastRequest();
    EXPECT_EQ("GET /get?a=1&b=2", RequestLine(request));
    EXPECT_EQ(404, action.GetResponseCode());
    EXPECT_EQ("missing", response);

    EXPECT_EQ("870|OAuthAPIUnknownRequestType|2", RaisedErrorText([&] { action.DoAction(2, "x", response); }));

    OAuthRESTAction unreachable("https://127.0.0.1:" + std::to_string(FreePort()), rest, DSSSLSettings(), &m_log);
    EXPECT_EQ("870|OAuthAPIErr|Couldn't connect to server",
              RaisedErrorText([&] { unreachable.Post("text/plain", response); }));
}

TEST(RestCallbacksTest, LocationHeader)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Location: https://next/\r\n", "https://next/"},
        {"Location: \r\n", ""},
        {"Location:x", "kept"},
        {"location: https://next/\r\n", "kept"},
        {"Date: today\r\n", "kept"},
    };
    for (const auto& entry : cases)
    {
        std::string location = "kept";
        std::string header = entry.first;
        EXPECT_EQ(header.size(), Tavro::DriverOAuthSupport::OAuthWriteHeaderToString(&header[0], 1, header.size(),
                                                                                      &location));
        EXPECT_EQ(entry.second, location) << entry.first;
    }
}

TEST(RestCallbacksTest, TraceMasksCredentialsAndReadsOnlyTheGivenBytes)
{
    EXPECT_EQ("Authorization: **********\nHost: h\r\nproxy-authorization: **********\nCOOKIE: **********\n"
              "Set-Cookie: **********\nAuthorizationX: y\r\nno colon",
              Tavro::DriverOAuthSupport::MaskCredentialHeaders(
                  "Authorization: Basic c2VjcmV0\r\nHost: h\r\nproxy-authorization: Basic eA==\r\nCOOKIE: a=b\r\n"
                  "Set-Cookie: s=1\r\nAuthorizationX: y\r\nno colon"));

    RecordingLogger log(Tavro::Support::LOG_DEBUG);
    // Not terminated where the size ends.
    char data[] = "Host: hSECRET-BEYOND";
    Tavro::DriverOAuthSupport::OAuthLoggingCallback(nullptr, CURLINFO_HEADER_OUT, data, 7, &log);
    char tls[] = "\x17\x03\x03 secret record";
    Tavro::DriverOAuthSupport::OAuthLoggingCallback(nullptr, CURLINFO_SSL_DATA_OUT, tls, sizeof(tls) - 1, &log);
    char body[] = "client_secret=s";
    Tavro::DriverOAuthSupport::OAuthLoggingCallback(nullptr, CURLINFO_DATA_OUT, body, sizeof(body) - 1, &log);
    EXPECT_EQ((std::vector<std::string>{"DEBUG|Info type: CURLINFO_HEADER_OUT", "DEBUG|Info data: \nHost: h",
                                        "DEBUG|Info type: CURLINFO_SSL_DATA_OUT", "DEBUG|Info type: CURLINFO_DATA_OUT",
                                        "DEBUG|Byte size: \n15"}),
              log.Texts());
    EXPECT_EQ(0, Tavro::DriverOAuthSupport::OAuthLoggingCallback(nullptr, CURLINFO_TEXT, data, 4, nullptr));
}

TEST_F(TokenTest, CertificateVerification)
{
    struct Case
    {
        TokenServer* m_server;
        bool m_allowHostMismatch;
        bool m_systemStore;
        bool m_standardized;
        std::string m_error;
    };
    const std::vector<Case> cases = {
        {s_server.get(), false, false, true, ""},
        {s_unknownCa.get(), false, false, true, "110|DSServerHostAndCnSubjectMismatch"},
        {s_unknownCa.get(), false, false, false, "870|OAuthAPIErr|SSL peer certificate or SSH remote key was not OK"},
        {s_otherHost.get(), false, false, true, "110|DSServerHostAndCnSubjectMismatch"},
        {s_otherHost.get(), true, false, true, ""},
        // A host-name mismatch allowed still verifies the chain.
        {s_unknownCa.get(), true, false, true, "110|DSServerHostAndCnSubjectMismatch"},
        // The system store does not hold the test CA.
        {s_server.get(), false, true, true, "110|DSServerHostAndCnSubjectMismatch"},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.m_server->Url() + " " + std::to_string(entry.m_allowHostMismatch) +
                     std::to_string(entry.m_systemStore) + std::to_string(entry.m_standardized));
        OAuthSettings settings = TokenSettings(entry.m_server->Url());
        settings.m_sslSettings.m_allowHostNameCNMismatch = entry.m_allowHostMismatch;
        settings.m_sslSettings.m_useSystemTrustStore = entry.m_systemStore;
        settings.m_sslSettings.m_enableErrorMessageStandardization = entry.m_standardized;
        entry.m_server->Reply(200, GOOD_REPLY);
        EXPECT_EQ(entry.m_error, Grant(settings));
    }
}

TEST_F(TokenTest, NoTrustedCertsAndNoDefaultFileMeansTheSystemStore)
{
    // Read as a connection without "TrustedCerts" is: nothing lies beside
    // the test program, so no file is handed to libcurl (which would fail
    // to load it) and the system store refuses the test CA.
    OAuthSettings settings = TokenSettings(s_server->Url());
    settings.m_sslSettings = DSSSLSettings();
    Tavro::DriverSupport::DSConnectionUtils::ReadSslConnectionSettings(
        Settings({}), settings.m_sslSettings, nullptr,
        Tavro::DriverSupport::DSSSLProperties(nullptr, tavro_wstring(""), nullptr, false, false, false, false), true,
        ConnectionStringOnly());
    ASSERT_EQ("", settings.m_sslSettings.m_trustedCerts);
    s_server->Reply(200, GOOD_REPLY);
    EXPECT_EQ("110|DSServerHostAndCnSubjectMismatch", Grant(settings));
}

namespace {

// The settings the SSL-context callback saw last (the REST action's copy).
DSSSLSettings* g_contextSettings = nullptr;

void AttachSettings(const SSL* in_ssl, int in_where, int /* in_ret */)
{
    if (0 != (in_where & SSL_CB_HANDSHAKE_START))
    {
        SSL_set_ex_data(const_cast<SSL*>(in_ssl), Tavro::DriverSupport::DSCommonSSLUtils::GetSslSettingsUserDataIdx(),
                        SSL_CTX_get_app_data(SSL_get_SSL_CTX(in_ssl)));
    }
}

// What a transport's SSL-context callback does: the verification callback
// for the settings, and the settings attached to each SSL object.
CURLcode TestSslContextCallback(CURL*, void* in_context, void* in_settings)
{
    using namespace Tavro::DriverSupport;
    SSL_CTX* context = static_cast<SSL_CTX*>(in_context);
    DSSSLSettings* settings = static_cast<DSSSLSettings*>(in_settings);
    g_contextSettings = settings;
    SSL_CTX_set_app_data(context, settings);
    SSL_CTX_set_info_callback(context, AttachSettings);
    SSL_CTX_set_options(context, DSCommonSSLUtils::GetSSslProtocolVersionRestrictionFlag(settings->m_minTls));
    int (*callback)(int, X509_STORE_CTX*) = SslDefaultVerifyCertCallback;
    if (settings->m_allowInvalidCACert && settings->m_allowSelfSignedServerCert)
    {
        callback = SslAllowInvalidCaAndAllowSelfSignedCallback;
    }
    else if (settings->m_allowSelfSignedServerCert)
    {
        callback = SslAllowSelfSignedCertVerifyCallback;
    }
    else if (settings->m_allowInvalidCACert)
    {
        callback = SslAllowInvalidCaCallback;
    }
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, callback);
    return CURLE_OK;
}

} // namespace

TEST_F(TokenTest, VerificationCallbacksThroughTheSslContextCallback)
{
    // The unknown CA's chain ends in a self-signed root the store lacks.
    struct Case
    {
        bool m_allowSelfSigned;
        bool m_detailed;
        std::string m_error;
        int64_t m_recorded;
    };
    const std::vector<Case> cases = {
        {false, true, "110|DSServerHostAndCnSubjectMismatch", X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN},
        // Recorded whatever the detail setting says: the reason goes into the
        // message either way.
        {false, false, "110|DSServerHostAndCnSubjectMismatch", X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN},
        {true, true, "", X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(std::to_string(entry.m_allowSelfSigned) + std::to_string(entry.m_detailed));
        OAuthSettings settings = TokenSettings(s_unknownCa->Url());
        settings.m_restSettings.ssl_ctx_function = TestSslContextCallback;
        settings.m_sslSettings.m_allowSelfSignedServerCert = entry.m_allowSelfSigned;
        settings.m_sslSettings.m_allowDetailedSSLErrorMessages = entry.m_detailed;
        s_unknownCa->Reply(200, GOOD_REPLY);
        std::unique_ptr<ClientCredentialAuth> provider = Provider(settings);
        g_contextSettings = nullptr;
        EXPECT_EQ(entry.m_error, RaisedErrorText([&] { provider->DoAuth(m_reply); }));
        ASSERT_NE(nullptr, g_contextSettings);
        EXPECT_EQ(entry.m_recorded, g_contextSettings->m_certVerifyError);
        if (0 != entry.m_recorded && !entry.m_allowSelfSigned)
        {
            EXPECT_EQ("110|DSSslErrorMessage|self-signed certificate in certificate chain", RaisedErrorText([&] {
                          Tavro::DriverSupport::DSCommonSSLUtils::CheckAndThrowDetailedSSLErrorException(
                              *g_contextSettings);
                      }));
        }
    }
}

TEST_F(TokenTest, ThroughTinyproxy)
{
    TinyProxy open("", "");
    OAuthSettings settings = TokenSettings(s_server->Url());
    settings.m_restSettings.proxy_host = "127.0.0.1";
    settings.m_restSettings.proxy_port = static_cast<uint16_t>(open.Port());
    s_server->Reply(200, GOOD_REPLY);
    EXPECT_EQ("", Grant(settings));
    EXPECT_NE(std::string::npos, open.Log().find("CONNECT")) << open.Log();
    EXPECT_NE(std::string::npos, s_server->LastRequest().find("client_secret=secret"));
}

TEST_F(TokenTest, ThroughTinyproxyWithCredentialsNothingSecretIsLogged)
{
    TinyProxy guarded("proxyuser", "Pr0xyPa55");
    OAuthSettings settings = TokenSettings(s_server->Url());
    settings.m_clientCredentials.m_password = "Cl1entS3cret";
    settings.m_restSettings.proxy_host = "127.0.0.1";
    settings.m_restSettings.proxy_port = static_cast<uint16_t>(guarded.Port());

    s_server->Reply(200, GOOD_REPLY);
    const std::string refused = Grant(settings);
    EXPECT_EQ(0u, refused.find("870|OAuthAPIErr|")) << refused;
    EXPECT_EQ("", s_server->LastRequest());

    settings.m_restSettings.proxy_uid = "proxyuser";
    settings.m_restSettings.proxy_pwd = "Pr0xyPa55";
    m_log.SetLogLevel(Tavro::Support::LOG_DEBUG);
    m_log.Clear();
    s_server->Reply(200, GOOD_REPLY);
    EXPECT_EQ("", Grant(settings));
    std::string all;
    for (const std::string& record : m_log.Records())
    {
        all += record + "\n";
    }
    EXPECT_NE(std::string::npos, all.find("Proxy-Authorization: **********")) << all;
    EXPECT_NE(std::string::npos, all.find("Byte size: \n")) << all;
    // Run with the trace channel on, its file as well (CMakeLists.txt).
    const std::string trace = TraceFilePath().empty() ? std::string() : ReadFileFrom(TraceFilePath());
    if (!TraceFilePath().empty())
    {
        EXPECT_NE(std::string::npos, trace.find("Proxy-Authorization: **********")) << trace;
    }
    // The password, its Basic form, the client secret and the token.
    for (const char* secret : {"Pr0xyPa55", "cHJveHl1c2VyOlByMHh5UGE1NQ==", "Cl1entS3cret", "T0K\""})
    {
        EXPECT_EQ(std::string::npos, all.find(secret)) << secret;
        EXPECT_EQ(std::string::npos, trace.find(secret)) << secret;
    }
}

TEST_F(TokenTest, ExpiryOnTheInjectedClock)
{
    std::unique_ptr<ClientCredentialAuth> provider = Provider(TokenSettings(s_server->Url()));
    // Without a token (expiry 0), never expired.
    m_now = 4000000000;
    EXPECT_FALSE(provider->IsExpired());
    EXPECT_EQ(0u, provider->GetExpireTime());
    m_now = 1700000000;
    s_server->Reply(200, GOOD_REPLY);
    provider->DoAuth(m_reply);
    m_now += 100;
    EXPECT_EQ(500u, provider->GetExpireTime());
    m_now += 469;
    EXPECT_FALSE(provider->IsExpired());
    m_now += 2;
    EXPECT_TRUE(provider->IsExpired());
    m_now += 1000;
    EXPECT_EQ(0u, provider->GetExpireTime());
    // Never renewed behind the caller's back, and never contacting the
    // endpoint for it.
    s_server->Reply(200, GOOD_REPLY);
    EXPECT_EQ("T0K", provider->GetAccessToken());
    EXPECT_EQ("", s_server->LastRequest());
    EXPECT_EQ("870|OAuthNoRefreshToken", RaisedErrorText([&] { provider->RefreshAccessToken(true); }));
    EXPECT_EQ("870|OAuthNoRefreshToken", RaisedErrorText([&] { provider->ObtainAccessTokenFromRefreshToken(); }));
}

TEST_F(TokenTest, ProviderPerType)
{
    OAuthSettings settings = TokenSettings(s_server->Url());
    EXPECT_EQ("870|OAuthUnknownMech|2", RaisedErrorText([&] {
                  OAuthProvider::CreateOAuthProvider(Tavro::DriverOAuthSupport::OAUTH_TYPE_TOKEN_PASSTHROUGH, settings,
                                                     &m_log);
              }));
    Tavro::Support::AutoPtr<OAuthProvider> provider = OAuthProvider::CreateOAuthProvider(
        Tavro::DriverOAuthSupport::OAUTH_TYPE_CLIENT_CREDENTIALS, settings, &m_log);
    ASSERT_NE(nullptr, dynamic_cast<ClientCredentialAuth*>(provider.Get()));
    s_server->Reply(200, GOOD_REPLY);
    provider->DoAuth(m_reply);
    EXPECT_EQ("T0K", provider->GetAccessToken());
}

namespace {

// A provider holding a refresh token, as no provider of the driver does yet.
class RefreshingProvider : public OAuthProvider
{
public:
    RefreshingProvider(const OAuthSettings& in_settings, const std::string& in_url, const bool& in_refreshWhenExpired,
                       Tavro::Support::ILogger* in_logger)
        : OAuthProvider(in_url, in_settings.m_restSettings, in_settings.m_sslSettings, in_refreshWhenExpired,
                        in_logger)
    {
        m_tokenUrl = in_url;
        m_clientId = "client";
        m_clientSecret = "se&cret";
        m_refreshToken = "r+1";
    }

    void DoAuth(Reply&) override {}
};

} // namespace

TEST_F(TokenTest, RefreshTokenGrant)
{
    const bool refreshWhenExpired = true;
    RefreshingProvider provider(TokenSettings(s_server->Url()), s_server->Url(), refreshWhenExpired, &m_log);
    provider.SetClock([this]() { return m_now; });
    s_server->Reply(200, GOOD_REPLY);
    EXPECT_EQ("T0K", provider.GetAccessToken());
    EXPECT_EQ("client_id=client&client_secret=se%26cret&refresh_token=r%2B1&grant_type=refresh_token&prettyPrint=false",
              Body(s_server->LastRequest()));
    EXPECT_EQ(600u, provider.GetExpireTime());

    // A valid token is kept; an expired one is renewed.
    s_server->Reply(400, R"({"error":"invalid_grant","error_description":"expired"})");
    EXPECT_EQ("T0K", provider.GetAccessToken());
    EXPECT_EQ("", s_server->LastRequest());
    m_now += 571;
    EXPECT_EQ("870|OAuthAuthFail|invalid_grant", RaisedErrorText([&] { provider.GetAccessToken(); }));
    // The failed grant took the old token away: within its old lifetime the
    // endpoint is asked again.
    m_now -= 571;
    s_server->Reply(400, R"({"error":"invalid_grant"})");
    EXPECT_EQ("870|OAuthAuthFail|invalid_grant", RaisedErrorText([&] { provider.GetAccessToken(); }));
    EXPECT_NE("", s_server->LastRequest());
}
