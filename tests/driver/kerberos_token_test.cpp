// The Kerberos tokens of the HTTP Negotiate header. The principal rules run
// over credentials that record what they were asked for; the KerberosKdc
// cases run against a real MIT KDC (scripts/kdc/run-kdc-test.sh), whose
// service keytab lets an acceptor in this process take the first token.
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneKerberosTokenFactory.h"

#include "FakeLogger.h"
#include "Support/CriticalSection.h"
#include "Support/Security/KerberosInterfaces.h"
#include "Support/Security/KerberosSecurity.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Tavro;
using Support::AutoArrayPtr;
using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

// A context whose first token is the target's name.
class NamingContext : public Support::ISecurityContext
{
public:
    explicit NamingContext(std::string in_target) : m_target(std::move(in_target)) {}
    AutoArrayPtr<unsigned char> GetToken() override
    {
        // The token holds just the name's bytes with no terminator, so its length has to travel
        // with it. TakeToken depends on that.
        AutoArrayPtr<unsigned char> token(m_target.size());
        std::copy(m_target.begin(), m_target.end(), token.Get());
        return token;
    }
    // An empty token ends the exchange: these tests look at the first token alone.
    AutoArrayPtr<unsigned char> UpdateToken(AutoArrayPtr<unsigned char>) override { return {}; }
    void SetRequestMutualAuthentication(bool) override {}
    bool GetRequestMutualAuthentication() const override { return false; }
    void SetRequestDelegation(bool) override {}
    bool GetRequestDelegation() const override { return false; }

private:
    std::string m_target;
};

// Stands in for a Kerberos login. Whichever overload the factory picks, the target it asked for
// comes back as the token's bytes, so a test reads the principal straight from the token.
class NamingCredentials : public Support::ICredentials
{
public:
    AutoPtr<Support::ISecurityContext> GetSecurityContext(const tavro_wstring& in_target) override
    {
        return AutoPtr<Support::ISecurityContext>(new NamingContext(in_target.GetAsUTF8()));
    }
    AutoPtr<Support::ISecurityContext> GetSecurityContext(const tavro_wstring&, const tavro_wstring& in_target) override
    {
        // The first argument is dropped and only the target is passed on, so both overloads give
        // the same token.
        return GetSecurityContext(in_target);
    }
    tavro_wstring GetName() override { return tavro_wstring(); }
    void ExecuteAs(PrivilegedAction& in_action) override { in_action.DoAction(); }
};

// Settings together with the three locks they point to. The locks are declared first, so they are
// built before the settings and destroyed after them.
struct TokenSettings
{
    TokenSettings() : settings(&locks[0], &locks[1], &locks[2]) {}
    Support::CriticalSection locks[3];
    Drune::DruneSettings settings;
};

// Takes over the array that GetToken returns and frees it after copying. The call must come before
// length is read, since it fills length in. The bytes are copied by count because they carry no
// terminator.
std::string TakeToken(ThriftExtension::ITEKerberosTokenFactory& in_factory)
{
    size_t length = 0;
    std::unique_ptr<unsigned char[]> token(in_factory.GetToken(length));
    return std::string(reinterpret_cast<const char*>(token.get()), length);
}

TEST(KerberosTokenFactory, ThePrincipalFollowsTheKerberosSettings)
{
    struct Case
    {
        const char* host;
        const char* fqdn;
        const char* realm;
        const char* principal;
    };
    const Case cases[] = {
        {"Spark.Example.COM", "_HOST", "", "hive/spark.example.com"},
        {"Spark.Example.COM", "_HOST", "EXAMPLE.COM", "hive/spark.example.com@EXAMPLE.COM"},
        {"10.0.0.1", "Thrift.Example.com", "EXAMPLE.COM", "hive/thrift.example.com@EXAMPLE.COM"},
    };
    for (const Case& one : cases)
    {
        // A new record for each row, declared before the factory that is given pointers to it, to
        // the credentials and to the log, so the factory goes first.
        TokenSettings record;
        record.settings.m_krbServiceName = "hive";
        record.settings.m_host = one.host;
        record.settings.m_krbHostFQDN = one.fqdn;
        record.settings.m_krbRealm = one.realm;
        NamingCredentials credentials;
        FerrowTest::FakeLogger log(Support::LOG_DEBUG);
        Drune::DruneKerberosTokenFactory factory(&record.settings, &credentials, &log);
        EXPECT_EQ(one.principal, TakeToken(factory));
        EXPECT_EQ(one.principal, factory.GetServicePrincipalName());
    }
}

// An unset variable reads as empty, because a std::string must not be built from a null pointer.
// The caller then tests for empty alone.
std::string Environment(const char* in_name)
{
    const char* value = std::getenv(in_name);
    return nullptr == value ? std::string() : std::string(value);
}

class KerberosKdc : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // MIT Kerberos keeps process-wide state it never frees; holding the
        // library open keeps it reachable for the leak checker.
        static void* const s_pinned = dlopen("libgssapi_krb5.so.2", RTLD_NOW | RTLD_LOCAL);
        (void)s_pinned;
    }

    Support::TavroSecurity m_security;
    FerrowTest::FakeLogger m_log{Support::LOG_DEBUG};
};

TEST_F(KerberosKdc, AnAcceptorHoldingTheKeytabAcceptsTheFirstToken)
{
    // "service/host@REALM" of the realm the script made.
    const std::string service = Environment("FERROW_KRB5_SERVICE");
    // Fails with a hint when the script did not set the variable, before the name is cut apart
    // below.
    ASSERT_FALSE(service.empty()) << "run through scripts/kdc/run-kdc-test.sh";
    // For "hive/node.example@REALM" slash is 4 and at is 17. The service is the first 4
    // characters, the host the 17 - 4 - 1 = 12 characters from position 5, and the realm starts at
    // position 18.
    const size_t slash = service.find('/');
    const size_t at = service.find('@');
    ASSERT_TRUE(std::string::npos != slash && std::string::npos != at);

    TokenSettings record;
    record.settings.m_krbServiceName = service.substr(0, slash);
    // The host as the connection names it, in another case.
    std::string host = service.substr(slash + 1, at - slash - 1);
    for (char& c : host)
    {
        // The cast to unsigned char comes first because toupper is undefined for negative values,
        // which a plain char can hold.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    record.settings.m_host = host;
    record.settings.m_krbHostFQDN = "_HOST";
    record.settings.m_krbRealm = service.substr(at + 1);

    AutoPtr<Support::ICredentialFactory> credentialFactory = m_security.CreateCredentialFactory(&m_log);
    AutoPtr<Support::ICredentials> local = credentialFactory->GetLocalCredentials();
    Drune::DruneKerberosTokenFactory factory(&record.settings, local.Get(), &m_log);
    for (int round = 0; round < 2; ++round)
    {
        // Every call starts a new context: each token is accepted alone.
        size_t length = 0;
        // The caller owns the array. Wrapping it in an AutoArrayPtr below hands it on, and the
        // null check between the two leaves nothing to free when it fails.
        unsigned char* bytes = factory.GetToken(length);
        ASSERT_NE(nullptr, bytes);
        AutoArrayPtr<unsigned char> reply;
        AutoPtr<Support::ICredentials> client =
            credentialFactory->GetAuthenticatedCredentials(AutoArrayPtr<unsigned char>(bytes, length), reply);
        ASSERT_FALSE(client.IsNull()) << "round " << round;
        // The acceptor reads the client's name out of the token, which shows that the token was
        // made for the user the script logged in.
        EXPECT_EQ(Environment("FERROW_KRB5_USER"), client->GetName().GetAsUTF8());
    }
    // The host went in as upper case, so equality with the script's name shows that the factory
    // lowered it again.
    EXPECT_EQ(service, factory.GetServicePrincipalName());
}

} // namespace
