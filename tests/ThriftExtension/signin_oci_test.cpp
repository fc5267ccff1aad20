// The OCI browser sign-in: the test's browser fetches the authorize address
// from an HTTPS identity stub of the test, which redirects it to the
// listener (port 8181) with the session token and an id_token carrying the
// request's nonce in the fragment; the browser then runs the page's script
// by hand. Later requests go to the test server signed with the new key,
// checked with the public key the stub received. The error hook and its
// login time-out run on a fake clock.
#include "signin_client_testing.h"

#include "ThriftExtension/TETCLIServiceOCIWebBasedAuthClient.h"
#include "ThriftExtension/TETHttpClient.h"
#include "ThriftExtension/TEUtils.h"

#include "testserver/HttpCredentialCheck.h"

#include <TestServer/HS2Server.h>
#include <thrift/protocol/TBinaryProtocol.h>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>

#include <gtest/gtest.h>

using namespace FerrowTest;
using namespace Tavro::ThriftExtension;
using FerrowTestServer::HS2Server;
using FerrowTestServer::HttpAuthKind;
using FerrowTestServer::ServerOptions;
using FerrowTestServer::TransportKind;
using Tavro::Support::LOG_TRACE;

namespace hive = apache::hive::service::cli::thrift;

namespace {

// Takes the first match of the quoted name, a colon and a quoted value with no blank between them,
// and returns an empty string when there is none. In {"n":"abc", "e":"AQAB"} the name e gives
// AQAB. The opening quote belongs to the pattern, so n does not match inside a longer key that
// merely ends in n.
std::string JsonString(const std::string& in_json, const std::string& in_name)
{
    std::smatch match;
    return std::regex_search(in_json, match, std::regex("\"" + in_name + "\":\"([^\"]*)\"")) ? match[1].str()
                                                                                              : std::string();
}

// The RSA public key of the JWK, as a PEM file.
bool WritePublicKey(const std::string& in_jwk, const std::string& in_path)
{
    // Modulus and exponent arrive as base64 of big-endian bytes, which is the order BN_bin2bn
    // reads. AQAB decodes to 01 00 01, so the exponent is 65537.
    const std::string n = FerrowTestServer::Base64Decoded(JsonString(in_jwk, "n"));
    const std::string e = FerrowTestServer::Base64Decoded(JsonString(in_jwk, "e"));
    BIGNUM* modulus = BN_bin2bn(reinterpret_cast<const unsigned char*>(n.data()), static_cast<int>(n.size()), nullptr);
    BIGNUM* exponent = BN_bin2bn(reinterpret_cast<const unsigned char*>(e.data()), static_cast<int>(e.size()), nullptr);
    OSSL_PARAM_BLD* builder = OSSL_PARAM_BLD_new();
    // The builder keeps pointers to the two numbers until OSSL_PARAM_BLD_to_param copies them, so
    // neither may be freed between the push and that call. They are released with everything else
    // at the end.
    OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_RSA_N, modulus);
    OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_RSA_E, exponent);
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(builder);
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* key = nullptr;
    // Both steps must succeed before key is set; after a failure it is still null, the file is not
    // touched and the function returns false.
    bool written = EVP_PKEY_fromdata_init(context) == 1 &&
                   EVP_PKEY_fromdata(context, &key, EVP_PKEY_PUBLIC_KEY, params) == 1;
    if (written)
    {
        FILE* file = std::fopen(in_path.c_str(), "w");
        written = file != nullptr && PEM_write_PUBKEY(file, key) == 1;
        if (file != nullptr)
        {
            std::fclose(file);
        }
    }
    // OpenSSL's free functions accept null, so one clean-up serves the failed and the successful
    // path alike.
    EVP_PKEY_free(key);
    EVP_PKEY_CTX_free(context);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(builder);
    BN_free(modulus);
    BN_free(exponent);
    return written;
}

std::string Decoded(const std::string& in_base64)
{
    return FerrowTestServer::Base64Decoded(in_base64);
}

// One client over HTTP with its logger and clock. The log is declared first because http and
// client take its address or reference when they are built, and members die in reverse order. The
// settings are used by reference: tests change them after construction and expect the client to
// notice, so they must outlive the stack. Tests that need the server call http->open() themselves;
// those that pass port 1 do not.
struct OciStack
{
    OciStack(int in_port, TESettings& io_settings)
        : log(LOG_TRACE),
          http(std::make_shared<TETHttpClient>(LoopbackSocket(in_port), "127.0.0.1", std::to_string(in_port),
                                               io_settings, nullptr, &log)),
          client(std::make_shared<apache::thrift::protocol::TBinaryProtocol>(http), io_settings, log)
    {
        client.SetClock(clock);
    }

    FakeLogger log;
    FakeClock clock;
    std::shared_ptr<TETHttpClient> http;
    TETCLIServiceOCIWebBasedAuthClient client;
};

class OciSignInTest : public ::testing::Test
{
protected:
    // Certificates and keys are costly to make, so one directory serves the whole suite. It has to
    // exist before the fixture's members are built, because their initializers call At(), which
    // dereferences s_directory.
    static void SetUpTestSuite()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        s_directory = new TempDirectory("ferrow-oci-signin-");
        CertificateMaker maker(*s_directory);
        EXPECT_TRUE(maker.Issue("localhost", "/CN=localhost", "subjectAltName=DNS:localhost"));
        // An RSA pair unrelated to the one the client generates. A server given other.pub
        // therefore refuses whatever this client signs, which is how the fall-back test gets its
        // refusals.
        EXPECT_EQ(0, std::system(("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out " +
                                  At("other.key") + " 2>/dev/null && openssl pkey -in " + At("other.key") +
                                  " -pubout -out " + At("other.pub") + " 2>/dev/null")
                                     .c_str()));
    }
    static void TearDownTestSuite()
    {
        delete s_directory;
        s_directory = nullptr;
    }
    // Opens a bare TCP connection to the identity port and drops it without a handshake.
    // ListenerClient merely records a failed connect, so this also works when nobody is listening
    // any more.
    void TearDown() override { ListenerClient(m_identity.Port()).Close(); }

    static std::string At(const std::string& in_name) { return *s_directory / in_name; }

    // Settings with the browser flow already requested. Tests of the fall-back clear
    // m_isBrowserAuthNeeded again. The 20 seconds are the value the time-out test later expects to
    // find unchanged, and the address carries the port of this test's own identity stub.
    TESettings OciSettings() const
    {
        TESettings settings = PlainSettings();
        settings.m_transportMode = TE_TRANSPORT_HTTP;
        settings.m_httpAuthType = TE_HTTP_AUTH_OCI;
        TEOCISettings& oci = settings.m_ociSettings;
        oci.m_isBrowserAuthNeeded = true;
        oci.m_webServerTimeout = 20;
        oci.m_authUrl = "https://localhost:" + std::to_string(m_identity.Port()) + "/v1/oauth2/authorize";
        return settings;
    }

    // The identity service: redirects the browser to the redirect address
    // with the session token and an id_token of the request's nonce.
    void ServeOneAuthorize()
    {
        m_identity.Serve([this](SSL* in_ssl) {
            AnswerOneRequest(
                in_ssl,
                [this](const std::string& in_target) {
                    // The nonce is copied from the request's own query, since the client draws a
                    // new one for each authorize query and a fixed value would not match. What
                    // follows the # stays in the browser and is not part of the request to port
                    // 8181, so the page's script has to pass it on.
                    const std::string fragment = "security_token=" + m_session + "&id_token=" +
                                                 Jwt("{\"nonce\":\"" + QueryValue(in_target, "nonce") + "\"}");
                    return HttpAnswer("302 Found", "Location: http://localhost:8181/#" + fragment + "\r\n", "");
                },
                &m_authorizeTarget);
        });
    }

    static inline TempDirectory* s_directory = nullptr;
    TlsPeer m_identity{At("localhost.pem"), At("localhost.key")};
    TestBrowser m_browser{At("ca.pem")};
    // The exp value here is the number that must come back as m_tokenExpiry.
    std::string m_session = Jwt("{\"exp\":1900000000,\"sub\":\"user\"}");
    std::string m_authorizeTarget;
};

TEST_F(OciSignInTest, TheBrowserFlowStoresTheTokenAndLaterRequestsAreSignedWithTheNewKey)
{
    // The server is told the transport and no key, because the key that requests will be signed
    // with does not exist until the sign-in has made it. The signature is checked afterwards on
    // the recorded request.
    HS2Server server([] {
        ServerOptions options;
        options.transport = TransportKind::Http;
        return options;
    }());
    server.Start();
    TESettings settings = OciSettings();
    OciStack stack(server.Port(), settings);
    stack.http->open();
    // A local page that guesses a nonce is refused first.
    m_browser.m_forgedTokenQueries = {"security_token=" + Jwt("{\"exp\":1}") + "&id_token=" +
                                      Jwt("{\"nonce\":\"guessed\"}")};
    ServeOneAuthorize();
    hive::TOpenSessionResp opened;
    const CaughtError error = Caught([&] { stack.client.OpenSession(opened, hive::TOpenSessionReq()); });
    ASSERT_FALSE(error.raised) << error.key << (error.params.empty() ? "" : error.params[0]);
    // The stub fills m_authorizeTarget while it serves, so it has to be joined before the
    // assertions read that string.
    m_identity.Join();
    EXPECT_EQ(hive::TStatusCode::SUCCESS_STATUS, opened.status.statusCode);
    EXPECT_EQ(std::vector<std::string>{}, m_browser.Errors());

    const TEOCISettings& oci = settings.m_ociSettings;
    EXPECT_EQ(m_session, oci.GetToken());
    EXPECT_EQ(1900000000, oci.m_tokenExpiry);
    // The two flags do different work. Done keeps a later call from starting the flow again, while
    // Needed stays true and so tells the error hook that the browser has already been tried.
    EXPECT_TRUE(oci.m_isBrowserAuthDone);
    EXPECT_TRUE(oci.m_isBrowserAuthNeeded);

    // The authorize request as the identity service saw it.
    EXPECT_EQ(0u, m_authorizeTarget.find("/v1/oauth2/authorize?action=login&client_id=iaas_console&response_type="
                                         "token+id_token&nonce="))
        << m_authorizeTarget;
    // The slashes and the scheme's colon are escaped in the redirect address but the colon before
    // the port is not. The key goes into the query exactly as m_publicKeyJwk holds it, in base64
    // form.
    EXPECT_NE(std::string::npos,
              m_authorizeTarget.find("&scope=openid&redirect_uri=http%3A%2F%2Flocalhost:8181&public_key=" +
                                     oci.m_publicKeyJwk));
    EXPECT_EQ(36u, QueryValue(m_authorizeTarget, "nonce").size());
    const std::string jwk = Decoded(QueryValue(m_authorizeTarget, "public_key"));
    EXPECT_TRUE(std::regex_match(jwk, std::regex("\\{\"kty\":\"RSA\",\"n\":\"[A-Za-z0-9+/=]+\", \"e\":\"AQAB\", "
                                                 "\"kid\":\"Ignored\"\\}")))
        << jwk;

    // Every request to the server verifies with the key the stub was sent.
    ASSERT_TRUE(WritePublicKey(jwk, At("received.pub")));
    FerrowTestServer::HttpOptions check;
    check.auth = HttpAuthKind::Oci;
    check.ociPublicKey = At("received.pub");
    auto verifier = FerrowTestServer::MakeCredentialCheck(check);
    auto requests = server.HttpRequests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_TRUE(verifier->Accepts(requests[0]));
    EXPECT_EQ("ST$" + m_session, requests[0].principal);
}

TEST_F(OciSignInTest, ARefusedSessionFallsBackToTheBrowserOnce)
{
    HS2Server server([] {
        ServerOptions options;
        options.transport = TransportKind::Http;
        options.http.auth = HttpAuthKind::Oci;
        options.http.ociPublicKey = At("other.pub");
        return options;
    }());
    server.Start();
    TESettings settings = OciSettings();
    TEOCISettings& oci = settings.m_ociSettings;
    // Configured credentials, which the server does not take.
    oci.m_isBrowserAuthNeeded = false;
    oci.m_user = "u";
    oci.m_tenancy = "t";
    oci.m_fingerprint = "f";
    OciStack stack(server.Port(), settings);
    // The configured identity needs a private key to sign with, and no key file is given, so a
    // generated pair stands behind the first request.
    stack.client.GenerateKeyPair();
    stack.http->open();
    ServeOneAuthorize();
    hive::TOpenSessionResp opened;
    const CaughtError error = Caught([&] { stack.client.OpenSession(opened, hive::TOpenSessionReq()); });
    // Two refusals are expected in a row. The first request is signed as t/u/f, the hook then
    // turns on the browser flow, and the second is signed with the session token. By then
    // m_isBrowserAuthNeeded is true, so the second refusal reaches the caller.
    m_identity.Join();
    // Refused again after the sign-in: no second fall-back.
    EXPECT_TRUE(error.raised);
    EXPECT_EQ(1u, m_browser.Urls().size());
    // The refused token is kept, because the hook clears it only when it does fall back.
    EXPECT_EQ(m_session, oci.GetToken());
    const auto requests = server.HttpRequests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(0u, requests[0].Header("authorization").find("Signature headers="));
    EXPECT_NE(std::string::npos, requests[0].Header("authorization").find("keyId=\"t/u/f\""));
    EXPECT_NE(std::string::npos, requests[1].Header("authorization").find("keyId=\"ST$" + m_session + "\""));
}

TEST_F(OciSignInTest, EachAuthorizeQueryHasANewNonceAndKey)
{
    TESettings settings = OciSettings();
    OciStack stack(1, settings);
    stack.client.BuildURI();
    // Query and key are copied out because the next BuildURI overwrites both in the same settings
    // object.
    const std::string first = settings.m_ociSettings.m_authQuery;
    const std::string firstKey = settings.m_ociSettings.m_publicKeyJwk;
    ASSERT_NE(nullptr, settings.m_ociSettings.m_keyPair.Get());
    stack.client.BuildURI();
    EXPECT_NE(QueryValue(first, "nonce"), QueryValue(settings.m_ociSettings.m_authQuery, "nonce"));
    EXPECT_NE(firstKey, settings.m_ociSettings.m_publicKeyJwk);
    EXPECT_EQ(stack.client.GetNonce(), QueryValue(settings.m_ociSettings.m_authQuery, "nonce"));
}

// Each early return is isolated by changing one condition at a time while m_isBrowserAuthNeeded
// stays true: first the flow is done, then the authentication type is another one. In the last
// step the flow is due but dialogs are forbidden, which raises an error instead of opening a
// browser.
TEST_F(OciSignInTest, TheSignInStepOnlyNotesTheTimeUnlessTheFlowIsDue)
{
    TESettings settings = OciSettings();
    settings.m_ociSettings.m_isBrowserAuthDone = true;
    OciStack stack(1, settings);
    stack.client.BrowserAuthenticationIfNeeded();
    settings.m_ociSettings.m_isBrowserAuthDone = false;
    settings.m_httpAuthType = TE_HTTP_AUTH_TOKEN;
    stack.client.BrowserAuthenticationIfNeeded();
    EXPECT_TRUE(m_browser.Urls().empty());
    settings.m_httpAuthType = TE_HTTP_AUTH_OCI;
    settings.m_isDialogAllowed = false;
    EXPECT_EQ("TEDriverNoPromptForOCIBrowserFlow", Caught([&] { stack.client.BrowserAuthenticationIfNeeded(); }).key);
}

TEST_F(OciSignInTest, TheErrorHookAndTheLoginTimeOut)
{
    const Tavro::Support::ErrorException refused =
        Tavro::Support::ErrorException(Tavro::Support::DIAG_GENERAL_ERROR, 200,
                                       Tavro::Support::tavro_wstring("TEAuthErrorWithDetails"),
                                       std::vector<Tavro::Support::tavro_wstring>{Tavro::Support::tavro_wstring("x")});
    TESettings settings = OciSettings();
    TEOCISettings& oci = settings.m_ociSettings;
    OciStack stack(1, settings);
    const auto hook = [&] {
        // Every call gets its own copy, so nothing the hook does to the exception carries over to
        // the next call.
        Tavro::Support::ErrorException copy(refused);
        return Caught([&] { stack.client.HandleErrorException(copy); });
    };
    // The flow is on already, or a profile was named: no fall-back.
    EXPECT_EQ("TEAuthErrorWithDetails", hook().key);
    oci.m_isBrowserAuthNeeded = false;
    oci.m_profile = "DEFAULT";
    EXPECT_EQ("TEAuthErrorWithDetails", hook().key);
    oci.m_profile.clear();
    oci.SetToken("old");
    oci.m_isBrowserAuthDone = true;
    // Falling back means returning without an exception after resetting the state: the old token
    // is dropped, Needed is set and Done is cleared, so that the next attempt runs the flow. With
    // no login time-out set, the listener's 20 seconds stay as they are.
    EXPECT_FALSE(hook().raised);
    EXPECT_EQ("", oci.GetToken());
    EXPECT_TRUE(oci.m_isBrowserAuthNeeded);
    EXPECT_FALSE(oci.m_isBrowserAuthDone);
    EXPECT_EQ(20, oci.m_webServerTimeout);

    // The login time-out counts from the first call of the client.
    settings.m_httpAuthType = TE_HTTP_AUTH_NONE;
    // With this authentication type the call does nothing but note the start time, without which
    // there would be nothing to subtract from the login time-out.
    stack.client.BrowserAuthenticationIfNeeded();
    settings.m_isLoginTimeoutSet = true;
    settings.m_loginTimeout = 30;
    stack.clock.now += 12;
    // The previous fall-back set this flag, and a set flag makes the hook rethrow, so it is
    // cleared before each further try. Of the 30 seconds 12 are used, which leaves the listener
    // 18.
    oci.m_isBrowserAuthNeeded = false;
    EXPECT_FALSE(hook().raised);
    EXPECT_EQ(18, oci.m_webServerTimeout);
    EXPECT_TRUE(AnyLineHolds(stack.log, "Time used before falling back to token-based authentication: 12"));
    // Now 12 + 18 = 30 seconds are gone and nothing is left for the browser. The error names the
    // configured limit, not the time used.
    stack.clock.now += 18;
    oci.m_isBrowserAuthNeeded = false;
    const CaughtError late = hook();
    EXPECT_EQ("TEOCILoginTimeout", late.key);
    EXPECT_EQ(std::vector<std::string>{"30"}, late.params);
    // Zero means no limit: the same 30 elapsed seconds no longer raise, and the listener's
    // time-out becomes 0 too. With the precedence flag set, the listener keeps its own 7 seconds
    // instead.
    settings.m_loginTimeout = 0;
    oci.m_isBrowserAuthNeeded = false;
    EXPECT_FALSE(hook().raised);
    EXPECT_EQ(0, oci.m_webServerTimeout);
    oci.m_webServerTimeoutTakesPrecedence = true;
    oci.m_webServerTimeout = 7;
    oci.m_isBrowserAuthNeeded = false;
    EXPECT_FALSE(hook().raised);
    EXPECT_EQ(7, oci.m_webServerTimeout);
}

} // namespace
