// The connection factory's discovery loops end to end: status endpoints
// served by the scripted HTTP responder name test servers (binary and HTTP
// fronts, in-process) and closed ports; ZooKeeper is covered by
// zookeeper_discovery_test.cpp.
#include "discovery_testing.h"

#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/HiveClient/DruneHiveCxnFactory.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"

#include "ExceptionTesting.h"
#include "oauth_testing.h"

#include "Support/Security/KerberosCredentials.h"

#include <TestServer/HS2Server.h>

#include <gtest/gtest.h>

using namespace FerrowTest;
using Tavro::Drune::DruneHiveCxnFactory;
using Tavro::Drune::DruneTCLIServiceIf;
using Tavro::Support::AutoPtr;
namespace hive = apache::hive::service::cli::thrift;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());

// Begins each server's entry in the raised parameter. CountEntries counts its occurrences, and
// AllDiscoveredServersRefuse requires one at offset 0.
const char CONNECT_PREFIX[] = "\t\nError occurred while attempting to connect to host discovered via QLSD: ";

std::string Service(int in_port)
{
    return R"({"connection_host":"127.0.0.1","port":)" + std::to_string(in_port) + R"(,"status":1})";
}

class CxnFactoryDiscoveryTest : public DiscoveryTest
{
protected:
    // Members are built in declaration order after the base, whose m_log and m_environment are
    // used here. The body needs m_endpoint already constructed, since it writes that server's port
    // into the discovery address.
    CxnFactoryDiscoveryTest()
        : m_credentials(&m_log, nullptr, false), m_holder(m_environment->CreateConnection()), m_endpoint("-", "-")
    {
        m_settings.m_serviceDiscoveryMode = 2;
        m_settings.m_serverType = 2;
        m_settings.m_host = "";
        m_settings.m_discoveryHosts = "127.0.0.1:" + std::to_string(m_endpoint.Port());
    }

    // Builds a factory from the settings as they stand, so a test assigns m_settings first. The
    // factory also takes the current-database manager owned by m_holder and must not outlive the
    // fixture.
    AutoPtr<DruneHiveCxnFactory> MakeFactory()
    {
        return AutoPtr<DruneHiveCxnFactory>(
            new DruneHiveCxnFactory(m_settings, m_log, m_credentials, CurrentDatabase()));
    }

    // A session opened over the connection the factory made.
    static bool OpensASession(DruneTCLIServiceIf& io_connection)
    {
        hive::TOpenSessionReq request;
        hive::TOpenSessionResp reply;
        io_connection.OpenSession(reply, request);
        return hive::TStatusCode::SUCCESS_STATUS == reply.status.statusCode;
    }

    // Each search restarts one character past the last match. With entries at offsets 0 and 120,
    // the searches start at 0, 1 and 121, the last finds nothing, and the count is 2. An empty
    // string gives 0.
    static size_t CountEntries(const std::string& in_errors)
    {
        size_t count = 0;
        for (size_t at = in_errors.find(CONNECT_PREFIX); std::string::npos != at;
             at = in_errors.find(CONNECT_PREFIX, at + 1))
        {
            ++count;
        }
        return count;
    }

    // The product connection owns the current-database manager.
    Tavro::Drune::DruneCurrentDatabaseManager& CurrentDatabase()
    {
        // The cast is to a reference, so a connection of another type raises std::bad_cast instead
        // of yielding a null pointer.
        return *dynamic_cast<Tavro::Drune::DruneConnection&>(*m_holder).GetCurrentDatabaseManager();
    }

    Tavro::Support::TavroLocalCredentials m_credentials;
    AutoPtr<Tavro::DSI::IConnection> m_holder;
    TokenServer m_endpoint;
};

// A closed port is listed first: the connect reaches the live server after
// it. Over HTTP the client opens nothing until its first call, so the
// discovery loop builds it open to find out.
TEST_F(CxnFactoryDiscoveryTest, AClosedPortThenALiveServer)
{
    for (const bool http : {false, true})
    {
        SCOPED_TRACE(http ? "HTTP" : "binary");
        FerrowTestServer::ServerOptions options;
        options.transport = http ? FerrowTestServer::TransportKind::Http : FerrowTestServer::TransportKind::Binary;
        FerrowTestServer::HS2Server server(options);
        const int port = server.Start();
        // Picked while the server already holds its own port, which keeps the two apart.
        const int closed = FreePort();
        m_endpoint.Reply(200, "{\"services\":[" + Service(closed) + "," + Service(port) + "]}");
        m_settings.m_host = "";
        m_settings.m_transportMode = http ? Tavro::ThriftExtension::TE_TRANSPORT_HTTP
                                          : Tavro::ThriftExtension::TE_TRANSPORT_BINARY;
        m_settings.m_httpPath = "/cliservice";
        // Declared after the server and before the connection, so on leaving the pass the
        // connection goes first, then the factory, then the server.
        AutoPtr<DruneHiveCxnFactory> factory = MakeFactory();
        AutoPtr<DruneTCLIServiceIf> connection(factory->CreateHS2Cxn(true));
        ASSERT_NE(nullptr, connection.Get());
        // The test never assigns m_port, so a match shows that connecting wrote the discovered
        // port back into the settings.
        EXPECT_EQ(port, m_settings.m_port);
        EXPECT_TRUE(OpensASession(*connection));
        // Each pass starts its own server, so the count is 1 for both transports.
        EXPECT_EQ(1u, server.OpenSessions().size());
        EXPECT_NE(std::string::npos,
                  LogText().find("Error occurred while trying to connect to server 127.0.0.1:" + std::to_string(closed) +
                                 " discovered from QLSD status endpoint."))
            << LogText();
    }
}

TEST_F(CxnFactoryDiscoveryTest, AllDiscoveredServersRefuse)
{
    const int first = FreePort();
    const int second = first + 1;
    m_endpoint.Reply(200, "{\"services\":[" + Service(first) + "," + Service(second) + "]}");
    AutoPtr<DruneHiveCxnFactory> factory = MakeFactory();
    std::string parameter;
    try
    {
        AutoPtr<DruneTCLIServiceIf> connection(factory->CreateHS2Cxn(true));
        ADD_FAILURE() << "connected";
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        EXPECT_EQ("DruneUnableToConnectToAnyDiscoveredServersError", e.GetMessageKeyOrText().GetAsUTF8());
        // ASSERT leaves the test here on a mismatch, which keeps the index below within range.
        ASSERT_EQ(1u, e.GetMessageParams().size());
        parameter = e.GetMessageParams()[0].GetAsUTF8();
    }
    // One entry per server, in the order tried.
    EXPECT_EQ(2u, CountEntries(parameter)) << parameter;
    EXPECT_EQ(0u, parameter.find(std::string(CONNECT_PREFIX) + "127.0.0.1. Error Message: ")) << parameter;
    // Both entries name the same host, so the order of attempts is read from the ports in the log.
    EXPECT_LT(LogText().find(":" + std::to_string(first) + " discovered"),
              LogText().find(":" + std::to_string(second) + " discovered"));
}

TEST_F(CxnFactoryDiscoveryTest, NoServerDiscovered)
{
    // Each pair holds the endpoint's reply and the start of the error parameter expected for it.
    const std::pair<std::string, std::string> cases[] = {
        {"{\"services\":[]}", ""},
        {"not json", "\t\nError occurred while attempting to retrieve QLSD status information from end point "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        m_endpoint.Reply(200, c.first);
        m_settings.m_host = "";
        AutoPtr<DruneHiveCxnFactory> factory = MakeFactory();
        const std::string raised = RaisedErrorText([&] { AutoPtr<DruneTCLIServiceIf> cxn(factory->CreateHS2Cxn(true)); });
        // Requiring offset 0 makes this a prefix check on code, key and parameter. For the empty
        // list c.second adds nothing, so whatever follows the last bar is left unchecked.
        EXPECT_EQ(0u, raised.find("100|DruneUnableToDiscoverAnyServerError|" + c.second)) << raised;
    }
}

} // namespace
