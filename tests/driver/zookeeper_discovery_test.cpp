// ZooKeeper discovery against a real ZooKeeper server (the Debian
// "zookeeper" package) that the test program starts on 127.0.0.1 with a
// configuration in its temporary directory, and the test server that a
// discovered registration leads to.
#include "discovery_testing.h"

#include "driver/Core/DruneConnection.h"
#include "driver/HiveClient/DruneZooKeeperClient.h"

#include "DriverSupport/DriverID.h"
#include "Support/Variant.h"
#include "driver_id_writer.h"

#include "ExceptionTesting.h"
#include "hs2_client_testing.h"
#include "oauth_testing.h"

#include <TestServer/HS2Server.h>

#define THREADED
#include <zookeeper/zookeeper.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

using namespace FerrowTest;
using Tavro::Drune::DruneZooKeeperClient;

namespace {

// An edition whose driver-ID file offers both discovery modes, so that the
// connect procedure reads the ZooKeeper keys.
class DiscoveryEdition : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The directory stays a member because the driver-ID file in it has to be there when the
        // next line initializes the global driver ID; TearDown lets it go after the last test.
        m_directory.reset(new TempDirectory("ferrow-zookeeper-edition-"));
        const std::string path = *m_directory / "drune.did";
        WriteDriverIDFile(path, "<did><supported-service-discovery-modes>ZooKeeper,QLSD"
                                "</supported-service-discovery-modes></did>");
        Tavro::DriverSupport::DriverID::InitializeGlobalDriverID(Tavro::Support::tavro_wstring(path));
    }
    void TearDown() override { m_directory.reset(); }

private:
    std::unique_ptr<TempDirectory> m_directory;
};

// The edition comes first: the product information reads it.
::testing::Environment* const s_edition = ::testing::AddGlobalTestEnvironment(new DiscoveryEdition());
// Test settings on: the emulation keys are read.
::testing::Environment* const s_configuration =
    ::testing::AddGlobalTestEnvironment(new ProductConfiguration("EnableTestSettings=1\n"));

// "srvr" answered on the port.
bool AnswersSrvr(int in_port)
{
    // The probe connects, sends the four-letter command and collects the reply. A refused
    // connection or a short send leaves the answer empty, so the function returns false and the
    // start loop simply asks again.
    const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
    // A server still starting may take the connection and never answer: the
    // probe gives up and the caller asks again.
    const timeval patience = {2, 0};
    // The limit applies to each recv, not to the whole reply, so a silent server costs two seconds
    // per probe.
    setsockopt(socketFd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(in_port));
    std::string answer;
    // MSG_NOSIGNAL turns a connection the peer has already closed into a send error; otherwise
    // SIGPIPE could end the whole test program.
    if (0 == connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) &&
        4 == send(socketFd, "srvr", 4, MSG_NOSIGNAL))
    {
        char buffer[512];
        ssize_t count = 0;
        // ZooKeeper closes the connection after its reply, which ends the loop with 0; a time-out
        // ends it with -1. The reply may arrive in several pieces, hence the appending.
        while ((count = recv(socketFd, buffer, sizeof(buffer), 0)) > 0)
        {
            answer.append(buffer, static_cast<size_t>(count));
        }
    }
    close(socketFd);
    // A running server reports its role in a "Mode:" line. A server that accepts connections but
    // does not serve yet replies without that line, and so does not count as started.
    return std::string::npos != answer.find("Mode:");
}

// The ZooKeeper server of the test program, stopped by its process id.
class ZooKeeperServer : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The log level of the C client is process-wide, so it is set here, before the first
        // session of a Registry or of the driver.
        zoo_set_debug_level(ZOO_LOG_LEVEL_ERROR);
        s_directory.reset(new TempDirectory("ferrow-zookeeper-"));
        // ZooKeeper takes no port 0: a free one, and another when binding it
        // failed.
        for (int attempt = 0; attempt < 3 && 0 == s_port; ++attempt)
        {
            // Another process can take the port between this choice and ZooKeeper's bind, which is
            // why the choice lies inside the retry loop and the configuration is written anew for
            // each attempt.
            const int port = FreePort();
            const std::string configuration = *s_directory / "zoo.cfg";
            // By default ZooKeeper grants session time-outs of 2 to 20 ticks. With a tick of 500
            // ms that is 1000 to 10000 ms, so the 10000 ms the tests ask for is the largest value
            // granted. The admin server is off because it would bind a port of its own, and "srvr"
            // is admitted for AnswersSrvr.
            WriteWholeFile(configuration, "tickTime=500\ndataDir=" + (*s_directory / "data") +
                                              "\nclientPortAddress=127.0.0.1\nclientPort=" + std::to_string(port) +
                                              "\nadmin.enableServer=false\n4lw.commands.whitelist=srvr\n");
            // No JVM performance-data file: it would stay behind in /tmp.
            s_process.reset(new ChildProcess({"env", "JMXDISABLE=true", "SERVER_JVMFLAGS=-XX:-UsePerfData",
                                              "ZOO_LOG_DIR=" + s_directory->Path(),
                                              "/usr/share/zookeeper/bin/zkServer.sh", "start-foreground",
                                              configuration},
                                             *s_directory / "zookeeper.log"));
            // Each attempt has its own 60 seconds, so three attempts without an answer take about
            // three minutes before the assertion below fails.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (std::chrono::steady_clock::now() < deadline && 0 == s_port)
            {
                // The port is published only once the server has answered on it. A nonzero s_port
                // therefore means "ready" and ends both this loop and the attempt loop.
                if (AnswersSrvr(port))
                {
                    s_port = port;
                }
                else if (std::string::npos != ReadWholeFile(*s_directory / "zookeeper.log").find("Address already in use"))
                {
                    // Leaves s_port at 0, so the code below drops this process and the next
                    // attempt picks another port without waiting for the deadline.
                    break;
                }
                else
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                }
            }
            if (0 == s_port)
            {
                // The failed server has to go before the next attempt starts one on the same data
                // directory.
                s_process.reset();
            }
        }
        // A fatal failure in a global environment keeps googletest from running the tests, so no
        // test has to cope with a port of 0. The server's log is the message, since its directory
        // is gone afterwards.
        ASSERT_NE(0, s_port) << ReadWholeFile(*s_directory / "zookeeper.log");
    }

    void TearDown() override
    {
        // The process goes first: it still writes its data and its log into the directory.
        s_process.reset();
        s_directory.reset();
    }

    // Meaningful only after SetUp has succeeded; before that the port in it is 0.
    static std::string Ensemble() { return "127.0.0.1:" + std::to_string(s_port); }

private:
    // Static, like the port, because the fixtures reach the server through the class and hold no
    // pointer to the environment object.
    static std::unique_ptr<TempDirectory> s_directory;
    static std::unique_ptr<ChildProcess> s_process;

public:
    static int s_port;
};

std::unique_ptr<TempDirectory> ZooKeeperServer::s_directory;
std::unique_ptr<ChildProcess> ZooKeeperServer::s_process;
int ZooKeeperServer::s_port = 0;

::testing::Environment* const s_zookeeper = ::testing::AddGlobalTestEnvironment(new ZooKeeperServer());

// Writes registrations the way servers do, and removes them again.
class Registry
{
public:
    Registry()
    {
        // Returns at once, while the library connects on a thread of its own. With no watcher to
        // report the connection, the loop below polls the state for up to 20 seconds.
        m_handle = zookeeper_init(ZooKeeperServer::Ensemble().c_str(), nullptr, 10000, nullptr, nullptr, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (nullptr != m_handle && ZOO_CONNECTED_STATE != zoo_state(m_handle) &&
               std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // connection is recorded here and the test body still runs.
        EXPECT_TRUE(nullptr != m_handle && ZOO_CONNECTED_STATE == zoo_state(m_handle));
    }

    ~Registry()
    {
        // Backwards, because ZooKeeper refuses to delete a node that has children, and a parent is
        // always created before them. For "/a" and then "/a/b", "/a/b" goes first. Version -1
        // matches whatever version the node has.
        for (auto path = m_created.rbegin(); path != m_created.rend(); ++path)
        {
            EXPECT_EQ(ZOK, zoo_delete(m_handle, path->c_str(), -1)) << *path;
        }
        zookeeper_close(m_handle);
    }

    // A null value makes a node without data.
    void Create(const std::string& in_path, const char* in_value = "", int in_length = -2)
    {
        // Three cases: a null value gives -1, which ZooKeeper stores as no data; the default -2
        // means "measure the text", so "" gives 0 and "abc" gives 3; another length is passed on
        // as it is. The null test comes first because strlen must not see a null pointer.
        const int length = (nullptr == in_value) ? -1 : (-2 == in_length ? static_cast<int>(strlen(in_value)) : in_length);
        // Persistent nodes, since ephemeral ones cannot have children. They outlive the session,
        // which makes the destructor's deletion necessary: a node left behind would make a later
        // Create of the same path fail.
        ASSERT_EQ(ZOK, zoo_create(m_handle, in_path.c_str(), in_value, length, &ZOO_OPEN_ACL_UNSAFE, ZOO_PERSISTENT,
                                  nullptr, 0))
            << in_path;
        // Reached only when the node was created, so the destructor does not try to delete a path
        // that this object did not make.
        m_created.push_back(in_path);
    }

private:
    zhandle_t* m_handle = nullptr;
    // In order of creation, which the destructor relies on.
    std::vector<std::string> m_created;
};

// Each test gets its own Registry, so its nodes disappear when the test ends, even after a failed
// assertion. The server must already run when the fixture is constructed; the global environment
// sees to that.
class ZooKeeperDiscoveryTest : public DiscoveryTest
{
protected:
    ZooKeeperDiscoveryTest()
    {
        m_settings.m_discoveryHosts = ZooKeeperServer::Ensemble();
        m_settings.m_zkSessionTimeoutMs = 10000;
    }

    // Gives "" when discovery raised nothing, otherwise the error as text: a number, the message
    // key and the parameters, separated by "|". The result is written into m_settings, which is
    // also the input of the next call, so host, port and the ActivePassiveHA flag carry over
    // within a test.
    std::string Discover()
    {
        return RaisedErrorText([&] { DruneZooKeeperClient::DiscoverServerInstance(m_settings, m_log); });
    }

    Registry m_registry;
};

// Builds a binary NOSASL record. It is an active one only if in_api is "activeEndpoint"; the tests
// pass "passiveEndpoint" for the opposite. The padding has no meaning to discovery and just
// lengthens the data, and the port is a JSON string, not a number.
std::string ActiveRecord(const std::string& in_api, int in_port, size_t in_padding)
{
    return R"({"type":"JSONServiceRecord","internal":[{"api":")" + in_api +
           R"("}],"hive.server2.transport.mode":"binary","hive.server2.authentication":"NOSASL",)"
           R"("hive.server2.thrift.bind.host":"127.0.0.1","hive.server2.thrift.port":")" +
           std::to_string(in_port) + R"(","padding":")" + std::string(in_padding, 'p') + R"("})";
}

TEST_F(ZooKeeperDiscoveryTest, PlainRegistrationsAreTakenRoundRobin)
{
    m_registry.Create("/ferrow-plain");
    m_registry.Create("/ferrow-plain/serverUri=127.0.0.1:1111;version=3.1.2;sequence=0000000001");
    m_registry.Create("/ferrow-plain/serverUri=127.0.0.1:2222;version=3.1.2;sequence=0000000002");
    // Neither this child, whose port is not a number, nor "leader", which has no serverUri, may be
    // chosen. Discovery has to pass over them without raising.
    m_registry.Create("/ferrow-plain/serverUri=127.0.0.1:abc;sequence=0000000003");
    m_registry.Create("/ferrow-plain/leader");
    m_settings.m_zkNamespace = "/ferrow-plain";
    std::vector<uint16_t> ports;
    // Four calls over two usable servers give, for example, 2222, 1111, 2222, 1111. If the two
    // unusable children had a place in the rotation, results two calls apart would not match.
    // Which server comes first is left open.
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_EQ("", Discover());
        EXPECT_EQ("127.0.0.1", m_settings.m_host);
        ports.push_back(m_settings.m_port);
    }
    EXPECT_EQ((std::set<uint16_t>{1111, 2222}), std::set<uint16_t>(ports.begin(), ports.end()));
    EXPECT_NE(ports[0], ports[1]);
    EXPECT_EQ(ports[0], ports[2]);
    EXPECT_EQ(ports[1], ports[3]);
    EXPECT_FALSE(m_settings.m_zkForceActivePassiveHA);
    // At random, still one of the two.
    m_settings.m_enableZkRoundRobinStrategy = false;
    // A random choice may repeat a server, so no order can be expected, just membership.
    ASSERT_EQ("", Discover());
    EXPECT_TRUE(1111 == m_settings.m_port || 2222 == m_settings.m_port);
    EXPECT_NE(std::string::npos, LogText().find("Selected server URI from ZooKeeper: 127.0.0.1:")) << LogText();
}

TEST_F(ZooKeeperDiscoveryTest, ActivePassiveHARecordsSkipChildrenWithoutDataAndGrowTheBuffer)
{
    m_registry.Create("/ferrow-hs2ActivePassiveHA");
    m_registry.Create("/ferrow-hs2ActivePassiveHA/instances");
    // A null value makes a node with no data at all, unlike the zero-length data that "" gives
    // further down.
    m_registry.Create("/ferrow-hs2ActivePassiveHA/instances/instance-a", nullptr);
    m_registry.Create("/ferrow-hs2ActivePassiveHA/instances/instance-b", ActiveRecord("passiveEndpoint", 1, 0).c_str());
    // Over two buffer sizes: read three times.
    m_registry.Create("/ferrow-hs2ActivePassiveHA/instances/instance-c",
                      ActiveRecord("activeEndpoint", 10777, 2100).c_str());
    m_settings.m_zkNamespace = "/ferrow-hs2ActivePassiveHA";
    // Starts from SASL so that the BINARY expected below can only have come from the record.
    m_settings.m_transportMode = Tavro::ThriftExtension::TE_TRANSPORT_SASL;
    ASSERT_EQ("", Discover());
    EXPECT_EQ("127.0.0.1", m_settings.m_host);
    EXPECT_EQ(10777, m_settings.m_port);
    EXPECT_EQ(Tavro::ThriftExtension::TE_TRANSPORT_BINARY, m_settings.m_transportMode);
    // The test never sets this flag: discovery turned it on from the namespace name. It is still
    // on for the second namespace below.
    EXPECT_TRUE(m_settings.m_zkForceActivePassiveHA);
    EXPECT_NE(std::string::npos, LogText().find("HS2 Intractivce Instance znode ")) << LogText();

    // Whatever order the children come in, one without data is no record.
    m_registry.Create("/ferrow-nodataActivePassiveHA");
    m_registry.Create("/ferrow-nodataActivePassiveHA/instances");
    m_registry.Create("/ferrow-nodataActivePassiveHA/instances/absent", nullptr);
    m_registry.Create("/ferrow-nodataActivePassiveHA/instances/empty", "");
    m_registry.Create("/ferrow-nodataActivePassiveHA/instances/passive", ActiveRecord("passiveEndpoint", 1, 0).c_str());
    m_settings.m_zkNamespace = "/ferrow-nodataActivePassiveHA";
    // No data, empty data and a passive record are each passed over, and what is left is no active
    // record. The message names the namespace and the ensemble.
    EXPECT_EQ("100|DruneZkNoActiveRecordError|/ferrow-nodataActivePassiveHA|" + ZooKeeperServer::Ensemble(),
              Discover());
}

TEST_F(ZooKeeperDiscoveryTest, ForcedActivePassiveHAAndMalformedRecords)
{
    m_registry.Create("/ferrow-forced");
    m_registry.Create("/ferrow-forced/instances");
    m_registry.Create("/ferrow-forced/instances/only", ActiveRecord("activeEndpoint", 10888, 0).c_str());
    m_settings.m_zkNamespace = "/ferrow-forced";
    // This namespace lacks "ActivePassiveHA" in its name, so the flag alone makes discovery look
    // under "instances" and read records.
    m_settings.m_zkForceActivePassiveHA = true;
    ASSERT_EQ("", Discover());
    EXPECT_EQ(10888, m_settings.m_port);

    m_registry.Create("/ferrow-broken");
    m_registry.Create("/ferrow-broken/instances");
    // The text stops where a value should begin. The parse error is raised as such and not turned
    // into "no active record", so a broken registration stays visible. The forced flag from above
    // still applies.
    m_registry.Create("/ferrow-broken/instances/bad", "{\"internal\":");
    m_settings.m_zkNamespace = "/ferrow-broken";
    EXPECT_EQ("100|JSONParseError|DSkParseErrorValueInvalid", Discover());
}

// The ensemble answered in each case: the message says what the namespace
// lacks and names it, never a failed connection.
TEST_F(ZooKeeperDiscoveryTest, NamespacesWithoutServers)
{
    // These nodes give the states told apart below: an existing namespace with no children, one
    // with plain registrations, an ActivePassiveHA one lacking "instances", and one whose
    // "instances" is empty. The namespaces "none" and "nothere" are deliberately not created.
    m_registry.Create("/ferrow-empty");
    m_registry.Create("/ferrow-plainonly");
    m_registry.Create("/ferrow-plainonly/serverUri=127.0.0.1:4444");
    m_registry.Create("/ferrow-noneActivePassiveHA");
    m_registry.Create("/ferrow-emptyActivePassiveHA");
    m_registry.Create("/ferrow-emptyActivePassiveHA/instances");
    const std::string ensemble = ZooKeeperServer::Ensemble();
    struct Case
    {
        const char* path;
        bool forceActivePassiveHA;
        std::string raised;
    };
    // A missing "instances" child and a missing namespace both look like an absent node when the
    // children are listed, yet they must give different messages: "/ferrow-plainonly" with the
    // flag on has no active record, while "/ferrow-none" does not exist.
    const Case cases[] = {
        // Exists, with children that are no registrations.
        {"/zookeeper", false, "100|DruneZkNoServerHostError"},
        {"/ferrow-none", false, "100|DruneZkNamespaceMissingError|/ferrow-none|" + ensemble},
        {"/ferrow-empty", false, "100|DruneZkNamespaceEmptyError|/ferrow-empty|" + ensemble},
        {"/ferrow-noneActivePassiveHA", false, "100|DruneZkNoActiveRecordError|/ferrow-noneActivePassiveHA|" + ensemble},
        {"/ferrow-emptyActivePassiveHA", false,
         "100|DruneZkNoActiveRecordError|/ferrow-emptyActivePassiveHA|" + ensemble},
        {"/ferrow-nothereActivePassiveHA", false,
         "100|DruneZkNamespaceMissingError|/ferrow-nothereActivePassiveHA|" + ensemble},
        // Forced on over plain registrations: no "instances" child.
        {"/ferrow-plainonly", true, "100|DruneZkNoActiveRecordError|/ferrow-plainonly|" + ensemble},
        {"/ferrow-none", true, "100|DruneZkNamespaceMissingError|/ferrow-none|" + ensemble},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        m_settings.m_zkNamespace = c.path;
        // Set in each round, because discovery itself switches the flag on for an ActivePassiveHA
        // name and it would carry over to the next case.
        m_settings.m_zkForceActivePassiveHA = c.forceActivePassiveHA;
        EXPECT_EQ(c.raised, Discover());
    }
    EXPECT_NE(std::string::npos, LogText().find("ZooKeeper API function zoo_get_children returned error (error code: "
                                                "-101) ZNONODE: Node does not exist"))
        << LogText();
}

// The message names the ensemble and the wait that ended: here the whole
// ZooKeeper session time-out, no login time-out being set.
TEST_F(ZooKeeperDiscoveryTest, AnEnsembleThatNeverAnswers)
{
    // Nothing listens on a port that was just free, so connections are refused and the session
    // never opens.
    m_settings.m_discoveryHosts = "127.0.0.1:" + std::to_string(FreePort());
    m_settings.m_zkSessionTimeoutMs = 1000;
    m_settings.m_zkNamespace = "/ferrow-plain";
    EXPECT_EQ("100|DruneZkConnError|" + m_settings.m_discoveryHosts +
                  "|no member of it opened a session within 1000 ms, the ZooKeeper session time-out (ZKSessionTimeout)",
              Discover());
}

// A login time-out bounds the whole discovery: each attempt's session
// time-out is cut to what is left of it, whatever ZKSessionTimeout says, on
// every member of the ensemble.
TEST_F(ZooKeeperDiscoveryTest, TheLoginDeadlineBoundsTheSessionTimeOut)
{
    // Two members, so that a time-out applied per member instead of to the whole discovery would
    // show.
    m_settings.m_discoveryHosts =
        "127.0.0.1:" + std::to_string(FreePort()) + ",127.0.0.1:" + std::to_string(FreePort());
    m_settings.m_zkSessionTimeoutMs = 60000;
    m_settings.m_zkNamespace = "/ferrow-plain";
    const auto started = std::chrono::steady_clock::now();
    // The deadline is a point in time on the steady clock and goes together with this flag.
    m_settings.m_isLoginDeadlineSet = true;
    m_settings.m_loginDeadline = started + std::chrono::seconds(2);
    // The wait is named with the bound that cut it.
    const std::string raised = Discover();
    // The milliseconds that follow depend on how much of the two seconds was left, so the text
    // before and after the number is compared, but not the number.
    const std::string head =
        "100|DruneZkConnError|" + m_settings.m_discoveryHosts + "|no member of it opened a session within ";
    EXPECT_EQ(0U, raised.find(head)) << raised;
    EXPECT_NE(std::string::npos,
              raised.find(" ms, what the login time-out (SQL_ATTR_LOGIN_TIMEOUT) left of the connect", head.size()))
        << raised;
    // Generous: the 60 s session time-out alone would wait far longer.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(40));
    // Discovery uses up its time instead of giving up early. It also means that the second
    // Discover below starts after the deadline.
    EXPECT_GE(std::chrono::steady_clock::now(), m_settings.m_loginDeadline);
    const std::string log = LogText();
    EXPECT_NE(std::string::npos, log.find("ZooKeeper discovery attempt 1 of 5: ensemble " + m_settings.m_discoveryHosts))
        << log;
    // The log shows the time-out actually used; the configured 60000 ms must not reach a session.
    EXPECT_EQ(std::string::npos, log.find("session time-out 60000 ms")) << log;
    // Once it has passed, no attempt starts.
    m_log.Clear();
    // The same settings again, now with nothing left. The log was cleared before this call, so the
    // absence of an attempt line below refers to it alone.
    EXPECT_EQ("100|DruneZkConnError|" + m_settings.m_discoveryHosts +
                  "|the login time-out (SQL_ATTR_LOGIN_TIMEOUT) ended the connect before discovery attempt 1",
              Discover());
    EXPECT_EQ(std::string::npos, LogText().find("ZooKeeper discovery attempt")) << LogText();
    EXPECT_NE(std::string::npos, LogText().find("The login time-out ended the ZooKeeper discovery")) << LogText();
}

TEST_F(ZooKeeperDiscoveryTest, AuthenticatedSessionsStillList)
{
    m_registry.Create("/ferrow-auth");
    m_registry.Create("/ferrow-auth/serverUri=127.0.0.1:3333");
    m_settings.m_zkNamespace = "/ferrow-auth";
    // The "digest" scheme takes a user and password joined by a colon. The nodes are open to
    // everyone, so this checks that adding credentials does not get in the way of listing, not
    // that they are required.
    m_settings.m_zkAuthScheme = "digest";
    m_settings.m_zkAuthCert = "ferrow:secret";
    ASSERT_EQ("", Discover());
    EXPECT_EQ(3333, m_settings.m_port);
}

TEST_F(ZooKeeperDiscoveryTest, DiscoveryLeadsToTheTestServer)
{
    FerrowTestServer::HS2Server server;
    const int port = server.Start();
    m_registry.Create("/ferrow-live");
    m_registry.Create("/ferrow-live/serverUri=127.0.0.1:" + std::to_string(port) + ";version=3.5.1;sequence=0000000007");
    m_settings.m_zkNamespace = "/ferrow-live";
    ASSERT_EQ("", Discover());
    // Connects with the discovered port, not with the local variable, so the one open session
    // counted below proves that the registration led to this server.
    FerrowTestServerTesting::Connection connection(m_settings.m_port);
    const auto reply = connection.OpenSession();
    EXPECT_EQ(apache::hive::service::cli::thrift::TStatusCode::SUCCESS_STATUS, reply.status.statusCode);
    EXPECT_EQ(1u, server.OpenSessions().size());
}

// The keys as a connection string gives them, read by the connect
// procedure. Whether the connect itself goes on to discover depends on the
// build; the record holds the discovery settings either way.
Tavro::Drune::DruneSettings ReadByTheConnectProcedure(Tavro::DSI::IEnvironment& io_environment,
                                                      const std::vector<std::pair<const char*, std::string>>& in_keys)
{
    Tavro::Support::AutoPtr<Tavro::DSI::IConnection> holder(io_environment.CreateConnection());
    // A cast to a reference throws std::bad_cast when the type does not fit, so a wrong connection
    // class cannot go on as a null pointer.
    Tavro::Drune::DruneConnection& connection = dynamic_cast<Tavro::Drune::DruneConnection&>(*holder);
    Tavro::DSI::DSIConnSettingRequestMap map;
    for (const auto& key : in_keys)
    {
        map[Tavro::Support::tavro_wstring(key.first)] = Tavro::Support::Variant(Tavro::Support::tavro_wstring(key.second));
    }
    (void)RaisedErrorText([&] { connection.HandleConnect(map); });
    // Returned by value, since the connection is destroyed with its holder at the end of this
    // function.
    return connection.GetSettings();
}

TEST_F(ZooKeeperDiscoveryTest, ConnectionKeysLeadToTheRegisteredServer)
{
    FerrowTestServer::HS2Server server;
    const int port = server.Start();
    m_registry.Create("/ferrow-keys");
    m_registry.Create("/ferrow-keys/serverUri=127.0.0.1:" + std::to_string(port) + ";version=3.5.1");
    // What the connect procedure makes of the keys: "ZooKeeper" becomes mode 1, Host becomes the
    // discovery ensemble, "ferrow-keys" gains its leading slash, and the 10 seconds of
    // ZKSessionTimeout become 10000 ms.
    Tavro::Drune::DruneSettings settings = ReadByTheConnectProcedure(
        *m_environment, {{"ServiceDiscoveryMode", "ZooKeeper"},
                         {"Host", ZooKeeperServer::Ensemble()},
                         {"ZKNamespace", "ferrow-keys"},
                         {"ZKSessionTimeout", "10"},
                         {"AuthMech", "0"},
                         {"ThriftTransport", "0"}});
    EXPECT_EQ(1, settings.m_serviceDiscoveryMode);
    EXPECT_EQ(ZooKeeperServer::Ensemble(), settings.m_discoveryHosts);
    EXPECT_EQ("/ferrow-keys", settings.m_zkNamespace);
    EXPECT_EQ(10000, settings.m_zkSessionTimeoutMs);
    EXPECT_FALSE(settings.m_zkEnableEmulation);
    // Runs discovery on the returned settings, not on the fixture's m_settings, so the keys alone
    // decide what is looked up.
    ASSERT_EQ("", RaisedErrorText([&] { DruneZooKeeperClient::DiscoverServerInstance(settings, m_log); }));
    EXPECT_EQ("127.0.0.1", settings.m_host);
    EXPECT_EQ(port, settings.m_port);
}

// With "EnableTestSettings" on, the emulation reports what its record gave
// without asking ZooKeeper.
TEST_F(ZooKeeperDiscoveryTest, EmulationKeysRaiseTheEmulatedSettings)
{
    Tavro::Drune::DruneSettings settings =
        ReadByTheConnectProcedure(*m_environment, {{"ServiceDiscoveryMode", "ZooKeeper"},
                                                   {"Host", "127.0.0.1:1"},
                                                   {"ZKNamespace", "hs2ActivePassiveHA"},
                                                   {"ZKEnableEmulation", "1"},
                                                   {"ZKEmulatedAuthentication", "NOSASL"},
                                                   {"ZKEmulatedTransportMode", "binary"},
                                                   {"ZkEmulatedSSL", "false"},
                                                   {"AuthMech", "0"},
                                                   {"ThriftTransport", "0"}});
    EXPECT_TRUE(settings.m_zkEnableEmulation);
    // Position 0 means that the text begins this way. The rest of the message is left to
    // TheEmulatedRecordIsParsedAndReported, which compares it whole.
    EXPECT_EQ(0u, RaisedErrorText([&] { DruneZooKeeperClient::DiscoverServerInstance(settings, m_log); })
                      .find("100|DruneZkEmulatedSettings|m_host:zk-emulated-hs2.ferrow.test; m_port:10500; "
                            "m_transportMode:0;"));
}

} // namespace

// The ZooKeeper library's own lines (here of an ensemble that refuses the
// connection) go to the driver's log at the level they carry, as much as
// that log's level admits, and none reaches the application's standard error.
TEST_F(ZooKeeperDiscoveryTest, ZooKeepersOwnLinesGoToTheDriverLogNotToStandardError)
{
    m_settings.m_discoveryHosts = "127.0.0.1:" + std::to_string(FreePort());
    m_settings.m_zkSessionTimeoutMs = 1000;
    m_settings.m_zkNamespace = "/ferrow-plain";
    struct Case
    {
        Tavro::Support::LogLevel level;
        bool infoLines; // ZooKeeper's INFO lines arrive
    };
    // The same failing discovery runs at two levels: error lines must arrive in both, INFO lines
    // only when the driver's log admits them.
    const Case cases[] = {{Tavro::Support::LOG_DEBUG, true}, {Tavro::Support::LOG_ERROR, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        m_log.Clear();
        m_log.SetLogLevel(c.level);
        // mkstemp writes the chosen name into this array, so it has to be a writable copy, fresh
        // in each round.
        char errorFile[] = "/tmp/ferrow-zk-stderr-XXXXXX";
        const int capture = mkstemp(errorFile);
        ASSERT_LE(0, capture);
        // Text still buffered from earlier would otherwise land in the capture file.
        fflush(stderr);
        const int savedError = dup(2);
        // Redirects the descriptor itself, which also catches what a C library writes to stderr.
        // No assertion stands between here and the restoring dup2, so the test cannot return with
        // standard error still redirected.
        dup2(capture, 2);
        const std::string raised = Discover();
        // Flushed before descriptor 2 is restored, so that buffered lines are captured and not
        // lost to the check.
        fflush(stderr);
        dup2(savedError, 2);
        close(savedError);
        // Opened again by name to read from the start: the offset of the capture descriptor stands
        // behind what was written.
        std::ifstream captured(errorFile);
        const std::string errorText((std::istreambuf_iterator<char>(captured)), std::istreambuf_iterator<char>());
        close(capture);
        unlink(errorFile);

        EXPECT_EQ(0U, raised.find("100|DruneZkConnError|" + m_settings.m_discoveryHosts + "|")) << raised;
        EXPECT_EQ(std::string::npos, errorText.find("ZOO_")) << errorText;
        // For each level mark of the library, the logger operations that carried such lines.
        std::map<std::string, std::set<std::string>> operationsByMark;
        for (const FakeLogger::Record& record : m_log.Snapshot())
        {
            for (const char* mark : {":ZOO_ERROR@", ":ZOO_INFO@", ":ZOO_DEBUG@"})
            {
                if (std::string::npos != record.text.find(mark))
                {
                    operationsByMark[mark].insert(record.operation);
                }
            }
        }
        // An exact set: at least one error line arrived, and none came through another operation.
        EXPECT_EQ((std::set<std::string>{"LogError"}), operationsByMark[":ZOO_ERROR@"]) << LogText();
        // For a mark never seen, the lookup creates an empty set, which is just what the LOG_ERROR
        // round expects.
        EXPECT_EQ(c.infoLines ? std::set<std::string>{"LogInfo"} : std::set<std::string>{},
                  operationsByMark[":ZOO_INFO@"])
            << LogText();
    }
}
