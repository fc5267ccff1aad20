// GSSAPI between the test server and the driver's SASL client against a real
// MIT KDC: scripts/kdc/run-kdc-test.sh makes the realm, exports the keytab of
// the service "ferrow" on host "localhost" (KRB5_KTNAME) and runs these
// cases with the user's ticket. A query goes end to end without a security
// layer and with one whose packets are small enough that replies and
// requests are cut into several.
#include "FakeLogger.h"
#include "hs2_client_testing.h"

#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TETSaslClientTransport.h"
#include "ThriftExtension/TETSocket.h"

#include <TestServer/HS2Server.h>

#include <gtest/gtest.h>

namespace {

using namespace FerrowTestServerTesting;
using FerrowTestServer::HS2Server;
using FerrowTestServer::ServerOptions;
using Tavro::ThriftExtension::TESettings;
using Tavro::ThriftExtension::TETSaslClientTransport;

class KerberosKdc : public ::testing::Test
{
protected:
    KerberosKdc()
    {
        m_settings.m_saslAuthMech = Tavro::ThriftExtension::TE_SASL_KERBEROS;
        m_settings.m_krbServiceName = "ferrow";
        m_settings.m_krbHostFQDN = "_HOST";
    }

    // The server offering a security layer up to maxSsf (0: none) with
    // wrapped packets of at most maxBuffer bytes: whether the client wraps,
    // and a long text read back through a session.
    std::pair<bool, std::string> Query(unsigned maxSsf, unsigned maxBuffer)
    {
        ServerOptions options;
        options.sasl.mechanism = "GSSAPI";
        options.sasl.maxSsf = maxSsf;
        options.sasl.maxBuffer = maxBuffer;
        HS2Server server(options);
        const int port = server.Start();
        auto client = std::make_shared<TETSaslClientTransport>(
            std::make_shared<apache::thrift::transport::TETSocket>("127.0.0.1", port, m_settings), m_settings,
            "localhost", &m_log);
        Connection connection(client);
        const hive::TSessionHandle session = connection.Session();
        const hive::TOperationHandle op = connection.Run(session, "SELECT hex(zeroblob(3000))");
        const std::string text = CellText(connection.Fetch(op, 10).results, 0, 0);
        EXPECT_EQ(1u, server.CallCount("FetchResults"));
        return {client->IsWrapping(), text};
    }

    TESettings m_settings;
    FerrowTest::FakeLogger m_log{Tavro::Support::LOG_TRACE};
};

TEST_F(KerberosKdc, AQueryOverGssapiWithoutASecurityLayer)
{
    const auto outcome = Query(0, 65536);
    EXPECT_FALSE(outcome.first);
    EXPECT_EQ(std::string(6000, '0'), outcome.second);
}

TEST_F(KerberosKdc, AQueryOverGssapiWithASecurityLayerInPacketsSmallerThanTheReply)
{
    const auto outcome = Query(256, 1024);
    EXPECT_TRUE(outcome.first);
    EXPECT_EQ(std::string(6000, '0'), outcome.second);
}

} // namespace
