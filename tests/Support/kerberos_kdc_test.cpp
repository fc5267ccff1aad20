// Kerberos credentials and security contexts against a real MIT KDC, through
// the system GSSAPI library. Run by scripts/kdc/run-kdc-test.sh, which makes
// the realm, obtains the tickets and selects the suite that fits each ticket
// cache. Initiator and acceptor run in this one process and exchange their
// tokens in memory.

#include "Support/Exceptions/ErrorException.h"
#include "Support/Security/KerberosCredentialFactory.h"
#include "Support/Security/KerberosCredentials.h"
#include "Support/Security/KerberosSecurity.h"

#include "exceptions_fakes.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

using namespace Tavro::Support;

namespace {

std::string Environment(const char* in_name)
{
    const char* value = std::getenv(in_name);
    return value ? std::string(value) : std::string();
}

struct Raised
{
    std::string key;
    std::string status;
};

Raised Raise(const std::function<void()>& in_operation)
{
    Raised raised;
    try
    {
        in_operation();
    }
    catch (const ErrorException& e)
    {
        raised.key = e.GetMessageKeyOrText().GetAsUTF8();
        if (!e.GetMessageParams().empty())
        {
            raised.status = e.GetMessageParams()[0].GetAsUTF8();
        }
    }
    return raised;
}

tavro_wstring FromUTF8(const std::string& in_text)
{
    return tavro_wstring(in_text.c_str(), static_cast<int32_t>(in_text.size()), ENC_UTF_8);
}

// The outcome of one in-memory handshake.
struct Handshake
{
    AutoPtr<ICredentials> client;
    int initiatorTokens = 0;
    int acceptorReplies = 0;
};

class KerberosRealmTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // MIT Kerberos keeps some process-wide state (found by the leak checker
        // once the library is unloaded) that it never frees. Holding the
        // library open keeps that state reachable; unloading itself is covered
        // by the unit tests.
        static void* const s_pinned = dlopen("libgssapi_krb5.so.2", RTLD_NOW | RTLD_LOCAL);
        (void)s_pinned;
    }

    void SetUp() override
    {
        m_user = Environment("FERROW_KRB5_USER");
        m_service = Environment("FERROW_KRB5_SERVICE");
        ASSERT_FALSE(m_user.empty() || m_service.empty())
            << "run through scripts/kdc/run-kdc-test.sh, which sets up the realm";
        m_factory = m_security.CreateCredentialFactory(&m_log);
        m_local = m_factory->GetLocalCredentials();
    }

    // Runs the handshake to the end: the initiator's tokens go to the
    // acceptor, its replies back, until neither side has anything to send.
    Handshake Run(ISecurityContext& in_context)
    {
        Handshake result;
        AutoArrayPtr<unsigned char> token = in_context.GetToken();
        for (int round = 0; round < 5 && !token.IsNull(); ++round)
        {
            ++result.initiatorTokens;
            AutoArrayPtr<unsigned char> reply;
            result.client = m_factory->GetAuthenticatedCredentials(std::move(token), reply);
            if (reply.IsNull())
            {
                break;
            }
            ++result.acceptorReplies;
            token = in_context.UpdateToken(std::move(reply));
        }
        return result;
    }

    void ExpectEstablished(const std::string& in_principal, bool in_mutual, bool in_delegation)
    {
        SCOPED_TRACE(std::string("mutual ") + (in_mutual ? "on" : "off") + ", delegation " +
                     (in_delegation ? "on" : "off"));
        AutoPtr<ISecurityContext> context = m_local->GetSecurityContext(FromUTF8(m_service));
        context->SetRequestMutualAuthentication(in_mutual);
        context->SetRequestDelegation(in_delegation);
        const Handshake handshake = Run(*context);
        ASSERT_FALSE(handshake.client.IsNull());
        EXPECT_EQ(1, handshake.initiatorTokens);
        // Only a mutual handshake has the service prove itself with a reply,
        // which the initiator then checked.
        EXPECT_EQ(in_mutual ? 1 : 0, handshake.acceptorReplies);
        EXPECT_TRUE(FromUTF8(in_principal) == handshake.client->GetName())
            << handshake.client->GetName().GetAsUTF8();
    }

    TavroSecurity m_security;
    FerrowTest::FakeLogger m_log{LOG_TRACE};
    AutoPtr<ICredentialFactory> m_factory;
    AutoPtr<ICredentials> m_local;
    std::string m_user;
    std::string m_service;
};

class KerberosKdc : public KerberosRealmTest
{
};

TEST_F(KerberosKdc, HandshakesEstablishWithTheRequestedFlags)
{
    EXPECT_EQ(m_user, m_local->GetName().GetAsUTF8());
    ExpectEstablished(m_user, true, false);
    ExpectEstablished(m_user, false, false);
    ExpectEstablished(m_user, true, true);

    bool established = false;
    for (const auto& record : m_log.Records())
    {
        established |= (record.operation == "LogInfo" &&
                        record.where == "Tavro::Support|TavroSecurityContext|UpdateToken" &&
                        record.text == "Security context has been established.");
    }
    EXPECT_TRUE(established);
}

TEST_F(KerberosKdc, NamedPrincipalSharesTheDefaultHandleWhateverItsCase)
{
    GSSAPIWrapper& gssApi = m_security.GetGSSAPIWrapper();
    TavroLocalCredentials credentials(&m_log, &gssApi, false);
    const gss_cred_id_t named = credentials.GetCredentialHandle(FromUTF8(m_user));
    EXPECT_EQ(named, credentials.GetCredentialHandle());
    std::string upper = m_user;
    for (char& c : upper)
    {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(named, credentials.GetCredentialHandle(FromUTF8(upper)));
    EXPECT_EQ(m_user, credentials.GetName().GetAsUTF8());

    AutoPtr<ISecurityContext> context = credentials.GetSecurityContext(FromUTF8(m_user), FromUTF8(m_service));
    context->SetRequestMutualAuthentication(true);
    EXPECT_FALSE(Run(*context).client.IsNull());
}

TEST_F(KerberosKdc, UnknownServiceFailsTheFirstStep)
{
    AutoPtr<ISecurityContext> context =
        m_local->GetSecurityContext(FromUTF8(Environment("FERROW_KRB5_MISSING_SERVICE")));
    const Raised raised = Raise([&] { context->GetToken(); });
    EXPECT_EQ("IntegratedSecurityAuthFailed", raised.key);
    EXPECT_NE(std::string::npos, raised.status.find("not found in Kerberos database")) << raised.status;
    EXPECT_NE(std::string::npos, raised.status.find("Mechanism Info: ")) << raised.status;
}

TEST_F(KerberosKdc, AcceptorRecoversFromAGarbageToken)
{
    AutoArrayPtr<unsigned char> garbage(16);
    std::memset(garbage.Get(), 0x60, garbage.GetLength());
    AutoArrayPtr<unsigned char> reply;
    EXPECT_EQ("IntegratedSecurityAuthFailed",
              Raise([&] { m_factory->GetAuthenticatedCredentials(std::move(garbage), reply); }).key);

    AutoPtr<ISecurityContext> context = m_local->GetSecurityContext(FromUTF8(m_service));
    context->SetRequestMutualAuthentication(true);
    EXPECT_FALSE(Run(*context).client.IsNull());
}

TEST_F(KerberosKdc, TicketForAnotherPrincipalIsRefusedByTheAcceptor)
{
    // The KDC issues a ticket for the user's own principal, but the acceptor's
    // keytab holds only the test service's key and cannot decrypt it.
    AutoPtr<ISecurityContext> context = m_local->GetSecurityContext(FromUTF8(m_user));
    AutoArrayPtr<unsigned char> token = context->GetToken();
    ASSERT_FALSE(token.IsNull());
    AutoArrayPtr<unsigned char> reply;
    const Raised raised = Raise([&] { m_factory->GetAuthenticatedCredentials(std::move(token), reply); });
    EXPECT_EQ("IntegratedSecurityAuthFailed", raised.key);
    EXPECT_NE(std::string::npos, raised.status.find("Mechanism Info: ")) << raised.status;
}

class KerberosNoCredentials : public KerberosRealmTest
{
};

TEST_F(KerberosNoCredentials, WithoutATicketCredentialsCannotBeAcquired)
{
    const Raised byName = Raise([&] { m_local->GetName(); });
    EXPECT_EQ("FailedToAcquireCredentials", byName.key);
    EXPECT_NE(std::string::npos, byName.status.find("Major: ")) << byName.status;

    const Raised byContext = Raise([&] { m_local->GetSecurityContext(FromUTF8(m_service)); });
    EXPECT_EQ("FailedToAcquireCredentials", byContext.key);

    const Raised byPrincipal = Raise([&] { m_local->GetSecurityContext(FromUTF8(m_user), FromUTF8(m_service)); });
    EXPECT_EQ("FailedToAcquireCredentials", byPrincipal.key);
}

class KerberosNonAscii : public KerberosRealmTest
{
};

TEST_F(KerberosNonAscii, NamesKeepTheirLetters)
{
    const std::string principal = Environment("FERROW_KRB5_UTF8_USER");
    ASSERT_FALSE(principal.empty());
    EXPECT_EQ(principal, m_local->GetName().GetAsUTF8());
    ExpectEstablished(principal, true, false);
}

class KerberosNotForwardable : public KerberosRealmTest
{
};

TEST_F(KerberosNotForwardable, DelegationThatCannotHappenFailsTheHandshake)
{
    AutoPtr<ISecurityContext> context = m_local->GetSecurityContext(FromUTF8(m_service));
    context->SetRequestDelegation(true);
    const Raised raised = Raise([&] { Run(*context); });
    EXPECT_EQ("IntegratedSecurityAuthFailed", raised.key);
    EXPECT_NE(std::string::npos, raised.status.find("credential delegation")) << raised.status;

    ExpectEstablished(m_user, true, false);
}

} // namespace
