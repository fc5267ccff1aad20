// Negotiate over HTTP against a real MIT KDC: the client's token comes from
// a token factory over the support library's GSSAPI context and is accepted
// by a GSSAPI acceptor holding the service's keytab. Run by
// scripts/kdc/run-kdc-test.sh, which makes the realm and obtains the ticket.
#include "http_client_testing.h"

#include "Support/Security/KerberosCredentialFactory.h"
#include "Support/Security/KerberosCredentials.h"
#include "Support/Security/KerberosSecurity.h"
#include "ThriftExtension/ITEKerberosTokenFactory.h"

#include <TestServer/HS2Server.h>
#include <thrift-generated/TCLIService.h>
#include <thrift/protocol/TBinaryProtocol.h>

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

using namespace FerrowTest;
using namespace Tavro::Support;
using namespace Tavro::ThriftExtension;

namespace {

// An unset variable and an empty one both come back as an empty string, because std::string must
// not be built from the null that getenv returns. SetUp can therefore test for either case with
// empty().
std::string Environment(const char* in_name)
{
    const char* value = std::getenv(in_name);
    return value ? std::string(value) : std::string();
}

// The length is passed explicitly and counts UTF-8 bytes, not characters.
tavro_wstring FromUTF8(const std::string& in_text)
{
    return tavro_wstring(in_text.c_str(), static_cast<int32_t>(in_text.size()), ENC_UTF_8);
}

// One new security context, and so one new token, per request.
class GssTokenFactory : public ITEKerberosTokenFactory
{
public:
    // The credentials are held by reference, so they must outlive this factory. The service name
    // is copied.
    GssTokenFactory(ICredentials& in_credentials, const std::string& in_service)
        : m_credentials(in_credentials), m_service(in_service)
    {
    }

    // The previous context is replaced on each call. The token buffer leaves with Detach, so the
    // caller owns it afterwards, as with the new[] array from FixedTokenFactory.
    unsigned char* GetToken(size_t& out_length) override
    {
        m_context = m_credentials.GetSecurityContext(FromUTF8(m_service));
        // This has to come before GetToken, since the request flags shape the token. Each request
        // carries one token and no answering token is fed back into the context, so mutual
        // authentication is not asked for.
        m_context->SetRequestMutualAuthentication(false);
        AutoArrayPtr<unsigned char> token = m_context->GetToken();
        // The length is read while the array still holds the buffer, before Detach gives it up.
        out_length = token.GetLength();
        return token.Detach();
    }

private:
    ICredentials& m_credentials;
    std::string m_service;
    AutoPtr<ISecurityContext> m_context;
};

// EVP_DecodeBlock writes three bytes for every four characters and counts padding as zero bytes,
// so the '=' signs are subtracted to get the true length. For "b2s=" it returns 3, one '=' is
// taken off, and the two bytes of "ok" are copied out.
AutoArrayPtr<unsigned char> Base64Decoded(const std::string& in_text)
{
    // The decoded form is shorter than the text, so a buffer of the text's size is large enough.
    AutoArrayPtr<unsigned char> bytes(in_text.size());
    const int length = EVP_DecodeBlock(bytes.Get(), reinterpret_cast<const unsigned char*>(in_text.data()),
                                       static_cast<int>(in_text.size()));
    const size_t padding = static_cast<size_t>(std::count(in_text.begin(), in_text.end(), '='));
    AutoArrayPtr<unsigned char> exact(static_cast<size_t>(length) - padding);
    std::memcpy(exact.Get(), bytes.Get(), exact.GetLength());
    return exact;
}

class KerberosKdc : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // MIT Kerberos keeps process-wide state it never frees: holding the
        // library open keeps it reachable for the leak checker.
        static void* const s_pinned = dlopen("libgssapi_krb5.so.2", RTLD_NOW | RTLD_LOCAL);
        (void)s_pinned;
    }

    void SetUp() override
    {
        m_user = Environment("FERROW_KRB5_USER");
        m_service = Environment("FERROW_KRB5_SERVICE");
        // A fatal failure here leaves SetUp before any credentials are requested, and GoogleTest
        // then skips the test body.
        ASSERT_FALSE(m_user.empty() || m_service.empty())
            << "run through scripts/kdc/run-kdc-test.sh, which sets up the realm";
        m_factory = m_security.CreateCredentialFactory(nullptr);
        m_local = m_factory->GetLocalCredentials();
    }

    // Members are destroyed in reverse order, so the credentials go before the factory that made
    // them, and the factory before m_security.
    TavroSecurity m_security;
    AutoPtr<ICredentialFactory> m_factory;
    AutoPtr<ICredentials> m_local;
    std::string m_user;
    std::string m_service;
};

TEST_F(KerberosKdc, TheNegotiateHeaderCarriesATokenTheServiceAccepts)
{
    // Declared before the session, which keeps only a raw pointer to it, so that the factory is
    // destroyed last.
    GssTokenFactory tokens(*m_local, m_service);
    TESettings settings = PlainSettings();
    settings.m_httpAuthType = TE_HTTP_AUTH_NEGOTIATE;
    // One scripted exchange for each of the two calls below.
    HttpSession session({Exchange{{Reply("HTTP/1.1 200 OK", "ok")}}, Exchange{{Reply("HTTP/1.1 200 OK", "ok")}}},
                        settings, &tokens);
    for (int call = 0; call < 2; ++call)
    {
        EXPECT_EQ("ok", CallAndRead(*session.client, 2).body);
    }
    const auto requests = session.responder.Requests();
    // Two calls must give exactly two requests: the token goes out with the first attempt, with no
    // unauthenticated round trip before it. MIT's acceptor keeps a replay cache by default, so a
    // repeated token could be refused below.
    ASSERT_EQ(2u, requests.size());
    for (const std::string& request : requests)
    {
        // The leading line break makes the match start at a header line. The token then runs from
        // the end of this prefix to the next line break.
        const std::string prefix = "\r\nAuthorization: Negotiate ";
        const size_t at = request.find(prefix);
        ASSERT_NE(std::string::npos, at) << request;
        const size_t start = at + prefix.size();
        AutoArrayPtr<unsigned char> reply;
        AutoPtr<ICredentials> client =
            m_factory->GetAuthenticatedCredentials(Base64Decoded(request.substr(start, request.find("\r\n", start) - start)), reply);
        ASSERT_FALSE(client.IsNull());
        // The acceptor takes this name from the token itself, so a match proves who signed in, not
        // just that a header was sent.
        EXPECT_EQ(m_user, client->GetName().GetAsUTF8());
    }
}

FerrowTestServer::ServerOptions NegotiateServer()
{
    FerrowTestServer::ServerOptions options;
    options.transport = FerrowTestServer::TransportKind::Http;
    options.http.auth = FerrowTestServer::HttpAuthKind::Negotiate;
    return options;
}

// End to end: the test server's GSSAPI acceptor holds the service's keytab
// (KRB5_KTNAME) and accepts the generated client's calls.
TEST_F(KerberosKdc, TheTestServerAcceptsTheNegotiatedCalls)
{
    FerrowTestServer::HS2Server server(NegotiateServer());
    server.Start();
    GssTokenFactory tokens(*m_local, m_service);
    TESettings settings = PlainSettings();
    settings.m_httpAuthType = TE_HTTP_AUTH_NEGOTIATE;
    // Shared ownership is needed because the protocol object below keeps the transport too. The
    // server and the token factory are declared earlier and so outlive it.
    auto http = std::make_shared<RecordingHttpClient>(LoopbackSocket(server.Port()), "127.0.0.1",
                                                      std::to_string(server.Port()), settings, &tokens, nullptr);
    // The generated client does not open its transport, so this must happen before the first call.
    http->open();
    namespace hive = apache::hive::service::cli::thrift;
    hive::TCLIServiceClient client(std::make_shared<apache::thrift::protocol::TBinaryProtocol>(http));
    for (int call = 0; call < 2; ++call)
    {
        hive::TOpenSessionResp reply;
        client.OpenSession(reply, hive::TOpenSessionReq());
        EXPECT_EQ(hive::TStatusCode::SUCCESS_STATUS, reply.status.statusCode);
    }
    const auto requests = server.HttpRequests();
    ASSERT_EQ(2u, requests.size());
    for (const auto& request : requests)
    {
        // A successful status shows only that the call was answered; the server's own record shows
        // that it was authenticated, and as whom.
        EXPECT_TRUE(request.authenticated);
        EXPECT_EQ(m_user, request.principal);
    }
}

// A token the acceptor cannot read is refused before the call.
TEST_F(KerberosKdc, TheTestServerRefusesAForeignToken)
{
    FerrowTestServer::HS2Server server(NegotiateServer());
    server.Start();
    // Its token is the plain text "krb-token", which is not a GSSAPI token.
    FixedTokenFactory tokens;
    TESettings settings = PlainSettings();
    settings.m_httpAuthType = TE_HTTP_AUTH_NEGOTIATE;
    RecordingHttpClient http(LoopbackSocket(server.Port()), "127.0.0.1", std::to_string(server.Port()), settings,
                             &tokens, nullptr);
    http.open();
    // Describe builds this text as the key, then the first parameter in brackets, so the full stop
    // belongs to the message and the last bracket to Describe. The error is thrown before the two
    // body bytes are read.
    EXPECT_EQ("TEAuthErrorWithDetails(The server refused the sign-in with HTTP status 401 (Unauthorized): "
        "check the Kerberos ticket and the Kerberos keys (KrbRealm, KrbHostFQDN, KrbServiceName).)",
              CallAndRead(http, 2).error);
    // The refused request is recorded as well, and a count of one shows that the client did not
    // try again after the 401.
    ASSERT_EQ(1u, server.HttpRequests().size());
    EXPECT_FALSE(server.HttpRequests()[0].authenticated);
}

} // namespace
