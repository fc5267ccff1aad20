// The connection factory against the test server, started in this process
// on 127.0.0.1 at port 0 (it never links the driver's transports): binary,
// SASL PLAIN and TLS connections with certificates made by openssl, a plain
// socket through tinyproxy, a server that stops answering, the HiveServer1
// half of the pool, and the branches that open nothing.
#include "hive_client_testing.h"
#include "oauth_testing.h"
#include "te_tls_testing.h"

#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneSocketDeadline.h"
#include "driver/HiveClient/DruneTCLIServiceClient.h"
#include "driver/HiveClient/DruneThriftHiveClient.h"

#include "ExceptionTesting.h"

#include <TestServer/HS2Server.h>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <chrono>
#include <csignal>
#include <sys/time.h>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;
using FerrowTestServer::ServerOptions;
using Tavro::Drune::DruneHiveCxnPool;
using Tavro::Drune::IDruneHiveClient;
using Tavro::Support::AutoPtr;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());

// "ca.pem" issues "right" (127.0.0.1 and localhost) and "wrong" (another
// host); "self" is signed by itself for 127.0.0.1.
class Certificates : public ::testing::Environment
{
public:
    // Runs once before the first test, because this environment is registered globally. The
    // SIGPIPE setting applies to the whole process and is not put back in TearDown.
    void SetUp() override
    {
        // The test server's own TLS sockets write to clients that refused
        // the handshake; as its program does, the process ignores SIGPIPE.
        std::signal(SIGPIPE, SIG_IGN);
        // Made here and deleted in TearDown, so the directory exists just while the tests run, not
        // during static initialisation or exit.
        s_directory = new TempDirectory("ferrow-cxn-factory-certs-");
        CertificateMaker maker(*s_directory);
        // The chain stops at the first certificate that fails, so s_made turns true only when the
        // three exist. A failure is kept here, not raised: UseTls asserts on it, and tests that
        // need no TLS still run.
        s_made = maker.Issue("right", "/CN=127.0.0.1", "subjectAltName=DNS:localhost,IP:127.0.0.1") &&
                 maker.Issue("wrong", "/CN=wrong.example", "subjectAltName=DNS:wrong.example") &&
                 maker.SelfSigned("self", "/CN=127.0.0.1", "subjectAltName=IP:127.0.0.1");
    }
    void TearDown() override
    {
        // Nothing may call At after this point, since it dereferences the pointer.
        delete s_directory;
        s_directory = nullptr;
    }

    // Valid between SetUp and TearDown. It joins a path and does not check that the file exists;
    // Made answers for the certificates.
    static std::string At(const std::string& in_name) { return *s_directory / in_name; }
    static bool Made() { return s_made; }

private:
    // Static because the tests reach the directory and the result through the class name, while
    // the environment object itself belongs to GoogleTest.
    static TempDirectory* s_directory;
    static bool s_made;
};

TempDirectory* Certificates::s_directory = nullptr;
bool Certificates::s_made = false;

::testing::Environment* const s_certificates = ::testing::AddGlobalTestEnvironment(new Certificates());

// Starts a real server for a test and points the fixture's settings at it. A test first adjusts
// ServerOptions, then calls Start or UseTls, then builds a pool, factory or ClientStack from
// m_settings.
class CxnFactoryServerTest : public ServerConnectionTest
{
protected:
    // The port is left out because it is known once Start has run. The 30 seconds bound a socket
    // wait if a server hangs; tests about time-outs set their own value.
    CxnFactoryServerTest()
    {
        m_settings.m_host = "127.0.0.1";
        m_settings.m_serverType = 2;
        m_settings.m_transportMode = Tavro::ThriftExtension::TE_TRANSPORT_BINARY;
        m_settings.m_socketTimeout = 30;
    }

    // Must run before anything connects, since it stores the port the server got. The options are
    // moved into the server, so faults, SASL and TLS have to be filled in beforehand. Calling it
    // again replaces the previous server.
    void Start(ServerOptions in_options = ServerOptions())
    {
        m_server = std::make_unique<HS2Server>(std::move(in_options));
        m_settings.m_port = static_cast<uint16_t>(m_server->Start());
    }

    // Starts a TLS server with the named certificate and turns TLS on in the client. The client
    // trusts ca.pem whichever certificate is served, so "self" can pass just through
    // m_allowSelfSignedServerCert, which the caller sets.
    void UseTls(const std::string& in_certificate)
    {
        ASSERT_TRUE(Certificates::Made()) << FileText(Certificates::At("openssl.log"));
        ServerOptions options;
        options.tls.certificateFile = Certificates::At(in_certificate + ".pem");
        options.tls.keyFile = Certificates::At(in_certificate + ".key");
        Start(options);
        m_settings.m_isSSL = true;
        m_settings.m_trustedCerts = Certificates::At("ca.pem");
    }

    // A client over a pool of real connections, with its own session
    // manager: the path every statement takes.
    struct ClientStack
    {
        // The members are built in the order of their declaration, not of this list: the session
        // manager needs the pool, and the client needs both. Reordering the declarations would
        // hand over objects not yet constructed.
        ClientStack(CxnFactoryServerTest& in_test)
            : pool(in_test.m_settings, in_test.m_log, in_test.m_credentials, in_test.CurrentDatabase()),
              sessions(in_test.m_log, in_test.m_settings, pool, in_test.CurrentDatabase(), nullptr, managers),
              client(in_test.m_log, in_test.m_settings, in_test.m_listener, nullptr, pool, sessions, managers)
        {
        }

        // Shared by the session manager and the client, so it is declared first and destroyed
        // last.
        std::vector<Tavro::Drune::DruneSSPropertyManager*> managers;
        DruneHiveCxnPool pool;
        Tavro::Drune::DruneSessionManager sessions;
        Tavro::Drune::DruneTCLIServiceClient client;
    };

    // The key the first connection's test raises, "" when it connects.
    std::string TestConnectionKey()
    {
        // A fresh stack for each call: settings changed since the last call take effect, and no
        // idle connection or open session of an earlier call can hide a failure to connect.
        ClientStack stack(*this);
        return RaisedKey([&] { stack.client.TestConnection(); });
    }

    // Belongs to the fixture, so it outlives the stacks and pools local to a test body; their
    // destructors can still talk to a running server.
    std::unique_ptr<HS2Server> m_server;
};

// Follows one statement from connect to close and then compares the server's complete record of
// calls, so an extra round trip fails the test as surely as a lost one.
TEST_F(CxnFactoryServerTest, BinaryConnectionOpensTheSessionAndRunsAStatement)
{
    Start();
    {
        ClientStack stack(*this);
        stack.client.TestConnection();
        EXPECT_EQ("Spark SQL", stack.client.GetServerName());
        EXPECT_FALSE(stack.client.GetServerVersion().empty());
        // Declared before the context that receives it, so it is still alive when the context
        // ends. It stays false: nothing here cancels.
        std::atomic<bool> cancel{false};
        std::unique_ptr<Tavro::Drune::DruneQueryExecutionContext> context(
            stack.client.CreateQueryExecutionContext("CREATE TABLE made_here (x INT)", cancel, true, nullptr, nullptr,
                                                     nullptr));
        stack.client.Execute(*context);
        EXPECT_TRUE(context->m_hasExecuted);
        // The server closed the operation with its direct results: the
        // context's end sends no CloseOperation.
        context.reset();
        // The borrowed wrapper is a temporary, so the loan lasts until the end of this statement:
        // the connection is held while the session closes on it and is given back before the pool
        // goes.
        stack.sessions.CloseSession(*stack.pool.GetHS2Cxn()->GetCxn());
    }
    // Read after the stack's block has ended, so calls sent by its destructors would be in the
    // list too. An entry is the call's name, followed by a space and the statement if there is
    // one, as in "ExecuteStatement CREATE TABLE made_here (x INT)".
    std::vector<std::string> calls;
    for (const FerrowTestServer::CallRecord& record : m_server->Calls())
    {
        calls.push_back(record.call + (record.statement.empty() ? "" : " " + record.statement));
    }
    // The exact list shows that no CloseOperation was sent and that the stack's end did not close
    // the session a second time.
    EXPECT_EQ((std::vector<std::string>{"OpenSession", "GetInfo", "GetInfo", "ExecuteStatement CREATE TABLE made_here (x INT)",
                                        "CloseSession"}),
              calls);
    EXPECT_TRUE(m_server->OpenSessions().empty());
}

TEST_F(CxnFactoryServerTest, AFailingStatementRaisesTheServersError)
{
    Start();
    ClientStack stack(*this);
    std::atomic<bool> cancel{false};
    std::unique_ptr<Tavro::Drune::DruneQueryExecutionContext> context(
        stack.client.CreateQueryExecutionContext("DROP TABLE no_such_table", cancel, true, nullptr, nullptr, nullptr));
    // The server's analyser refused it: the error of the fallback to the
    // untranslated query; the refused operation is closed at once.
    EXPECT_EQ("DruneHQLSyntaxOrSemanticError", RaisedKey([&] { stack.client.Execute(*context); }));
    EXPECT_FALSE(context->m_hasExecuted);
    // The context is still alive here, so it was the failed Execute that closed the operation, not
    // the context's destructor.
    EXPECT_TRUE(m_server->OpenOperations().empty());
}

// The same server sees both attempts, so its OpenSession count tells them apart: it rises to 1
// with the right password and stays at 1 with the wrong one, which is refused before a session is
// requested.
TEST_F(CxnFactoryServerTest, SaslPlainSignsInWithTheRightPasswordOnly)
{
    ServerOptions options;
    options.sasl.mechanism = "PLAIN";
    options.sasl.user = "ferrow";
    options.sasl.password = "secret";
    Start(options);
    // The transport mode and the mechanism go together: the first selects SASL, the second says
    // which kind.
    m_settings.m_transportMode = Tavro::ThriftExtension::TE_TRANSPORT_SASL;
    m_settings.m_saslAuthMech = Tavro::ThriftExtension::TE_SASL_PLAIN;
    m_settings.m_uid = "ferrow";
    m_settings.m_pwd = "secret";
    EXPECT_EQ("", TestConnectionKey());
    EXPECT_EQ(1u, m_server->CallCount("OpenSession"));
    // Changing the setting is enough, because the next TestConnectionKey builds a new pool and
    // signs in anew.
    m_settings.m_pwd = "wrong";
    EXPECT_NE("", TestConnectionKey());
    EXPECT_EQ(1u, m_server->CallCount("OpenSession"));
}

TEST_F(CxnFactoryServerTest, SaslIsOnlyForHiveServer2)
{
    // A HiveServer1 connection over "SASL" gets the buffered transport, which
    // a server without SASL answers.
    ServerOptions options;
    options.hiveServer1 = true;
    Start(options);
    m_settings.m_serverType = 1;
    m_settings.m_transportMode = Tavro::ThriftExtension::TE_TRANSPORT_SASL;
    m_settings.m_saslAuthMech = Tavro::ThriftExtension::TE_SASL_PLAIN;
    DruneHiveCxnPool pool(m_settings, m_log, m_credentials, CurrentDatabase());
    EXPECT_NE(nullptr, pool.GetHS1Cxn()->GetCxn());
    // The test runs no statement of its own: the one execute comes from the pool preparing the new
    // connection, and its arrival proves that client and server agree on the transport.
    EXPECT_EQ(1u, m_server->CallCount("execute"));
}

// Each case gets its own server and checks two things: whether the client reports an error, and
// whether a session request got through the handshake.
TEST_F(CxnFactoryServerTest, TlsChecksTheServersCertificate)
{
    struct Case
    {
        const char* certificate;
        bool allowSelfSigned;
        bool connects;
    };
    // "right" passes on issuer and name. "wrong" has the trusted issuer but names another host, so
    // the name check alone must refuse it. "self" has the right address but no trusted issuer, and
    // passes just when self-signed certificates are allowed.
    const Case cases[] = {{"right", false, true}, {"wrong", false, false}, {"self", false, false}, {"self", true, true}};
    for (const Case& one : cases)
    {
        SCOPED_TRACE(std::string(one.certificate) + (one.allowSelfSigned ? " allowed" : ""));
        UseTls(one.certificate);
        // Written in every case, so the permission of one case cannot leak into the next.
        m_settings.m_allowSelfSignedServerCert = one.allowSelfSigned;
        const std::string key = TestConnectionKey();
        EXPECT_EQ(one.connects, key.empty()) << key;
        // The count is 0 or 1 because the server is new for this case. A refused certificate must
        // end the connection before OpenSession is sent.
        EXPECT_EQ(one.connects ? 1u : 0u, m_server->CallCount("OpenSession"));
        m_server.reset();
    }
}

TEST_F(CxnFactoryServerTest, APlainSocketTunnelsThroughTheProxy)
{
    Start();
    TinyProxy proxy("", "");
    m_settings.m_httpProxySettings.m_useProxy = true;
    m_settings.m_httpProxySettings.m_host = "127.0.0.1";
    m_settings.m_httpProxySettings.m_port = static_cast<uint16_t>(proxy.Port());
    EXPECT_EQ("", TestConnectionKey());
    EXPECT_EQ(1u, m_server->CallCount("OpenSession"));
    // The two checks above would also pass on a direct connection; the CONNECT line in the proxy's
    // log shows that the tunnel was used.
    EXPECT_NE(std::string::npos, proxy.Log().find("CONNECT")) << proxy.Log();
}

TEST_F(CxnFactoryServerTest, AServerThatStopsAnsweringRaisesATransportError)
{
    ServerOptions options;
    FerrowTestServer::FaultRule silence;
    silence.call = "OpenSession";
    silence.kind = FerrowTestServer::FaultKind::Delay;
    // Far longer than the client's 1 second, so the reply cannot arrive in time even on a slow
    // machine.
    silence.delayMilliseconds = 20000;
    options.faults.push_back(silence);
    Start(options);
    m_settings.m_socketTimeout = 1;
    // A read that times out before the server sent a byte.
    EXPECT_EQ("TEServerDidNotAnswer", TestConnectionKey());
}

// Reads the time-outs back from the operating system rather than from the driver's objects. The
// unit matters: 7 passed on as 7 milliseconds would read back as 0 whole seconds, not 7.
TEST_F(CxnFactoryServerTest, SocketsGetTheSocketTimeoutInMilliseconds)
{
    Start();
    // For SO_RCVTIMEO and SO_SNDTIMEO a value of 0 means that the socket waits without limit, so 0
    // has to come through unchanged.
    for (const int32_t seconds : {7, 0})
    {
        m_settings.m_socketTimeout = seconds;
        Tavro::Drune::DruneHiveCxnFactory factory(m_settings, m_log, m_credentials, CurrentDatabase());
        // Filled in by the factory. The test does not free it and uses it while cxn is alive.
        apache::thrift::transport::TSocket* socket = nullptr;
        std::unique_ptr<apache::hive::service::cli::thrift::TCLIServiceIf> cxn(
            factory.CreateNonThreadSafeHS2NonHttpCxn(socket));
        ASSERT_NE(nullptr, socket);
        timeval timeout{};
        socklen_t length = sizeof(timeout);
        ASSERT_EQ(0, getsockopt(socket->getSocketFD(), SOL_SOCKET, SO_RCVTIMEO, &timeout, &length));
        EXPECT_EQ(seconds, timeout.tv_sec);
        ASSERT_EQ(0, getsockopt(socket->getSocketFD(), SOL_SOCKET, SO_SNDTIMEO, &timeout, &length));
        EXPECT_EQ(seconds, timeout.tv_sec);
    }
}

// The shorter of the socket time-out and the time left until the deadline should win, with 0
// counting as no time-out instead of as the shortest.
TEST_F(CxnFactoryServerTest, ALoginDeadlineBoundsTheSocketTimeout)
{
    Start();
    struct Case
    {
        int32_t socketSeconds;
        int deadlineSeconds;
        long leastSeconds; // SO_RCVTIMEO's whole seconds, from least to most
        long mostSeconds;
    };
    // The deadline is rounded up to the millisecond: 3 s ahead reads as 3 s
    // or a little less, never more.
    const Case cases[] = {{7, 3, 2, 3}, {0, 3, 2, 3}, {1, 3, 1, 1}};
    for (const Case& one : cases)
    {
        SCOPED_TRACE(one.socketSeconds);
        m_settings.m_socketTimeout = one.socketSeconds;
        m_settings.m_isLoginDeadlineSet = true;
        // Taken just before the factory is made, so that nearly the full 3 seconds remain when the
        // time-out is computed.
        m_settings.m_loginDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(one.deadlineSeconds);
        Tavro::Drune::DruneHiveCxnFactory factory(m_settings, m_log, m_credentials, CurrentDatabase());
        apache::thrift::transport::TSocket* socket = nullptr;
        std::unique_ptr<apache::hive::service::cli::thrift::TCLIServiceIf> cxn(
            factory.CreateNonThreadSafeHS2NonHttpCxn(socket));
        ASSERT_NE(nullptr, socket);
        timeval timeout{};
        socklen_t length = sizeof(timeout);
        ASSERT_EQ(0, getsockopt(socket->getSocketFD(), SOL_SOCKET, SO_RCVTIMEO, &timeout, &length));
        EXPECT_LE(one.leastSeconds, static_cast<long>(timeout.tv_sec));
        EXPECT_GE(one.mostSeconds, static_cast<long>(timeout.tv_sec));
        // Whole seconds alone would let 3.5 s pass as 3. If the seconds read 3, the microseconds
        // must be 0, which caps the wait at 3 s.
        EXPECT_TRUE(3 != timeout.tv_sec || 0 == timeout.tv_usec);
        // Once the connect is done the socket time-out alone counts again.
        m_settings.m_isLoginDeadlineSet = false;
        // Applied to the socket already open, it must undo the shortened value: the second case
        // goes from about 3 s back to 0, no limit.
        Tavro::Drune::DruneHiveCxnFactory::ApplySocketTimeout(*socket, m_settings);
        ASSERT_EQ(0, getsockopt(socket->getSocketFD(), SOL_SOCKET, SO_RCVTIMEO, &timeout, &length));
        EXPECT_EQ(one.socketSeconds, timeout.tv_sec);
    }
}

// Needs no server or fixture: the remaining time is passed in as an argument, so the edge cases do
// not depend on the clock.
TEST(SocketDeadline, BoundedWait)
{
    using Tavro::Drune::DruneSocketDeadline;
    using std::chrono::milliseconds;
    struct Case
    {
        int socketMilliseconds;
        // Finer than milliseconds, so the 1500 microsecond case reaches the function whole and the
        // rounding up to 2 is really tested.
        DruneSocketDeadline::Clock::duration remaining;
        int expected;
    };
    // The last row is 100 years, about 3.15 million million milliseconds, far above what an int
    // holds; it must be held at the largest int and not wrap to a small or negative wait.
    const Case cases[] = {
        {5000, milliseconds(2000), 2000},  // the deadline comes first
        {1000, milliseconds(2000), 1000},  // the socket time-out bounds one wait
        {0, milliseconds(2000), 2000},     // no socket time-out: the deadline alone
        {0, std::chrono::microseconds(1500), 2}, // rounded up, never ending early
        {5000, milliseconds(0), 1},        // passed: the shortest wait, never Thrift's "none"
        {5000, milliseconds(-300), 1},
        {0, std::chrono::hours(24 * 365 * 100), 2147483647}, // held at Thrift's int
    };
    for (const Case& one : cases)
    {
        EXPECT_EQ(one.expected, DruneSocketDeadline::BoundedWait(one.socketMilliseconds, one.remaining))
            << one.socketMilliseconds << " ms, " << std::chrono::duration_cast<milliseconds>(one.remaining).count();
    }
}

// Creates connections whose settings must either be refused or put off the network traffic, then
// checks that the server recorded no call.
TEST_F(CxnFactoryServerTest, BranchesThatOpenNothing)
{
    Start();
    struct Case
    {
        int32_t mode;
        const char* host;
        bool force;
        Tavro::ThriftExtension::TETransportMode transport;
        // The complete error text, whose last part is the rejected mode; an empty string means
        // that nothing is raised.
        const char* raised;
    };
    const Case cases[] = {
        {5, "", false, Tavro::ThriftExtension::TE_TRANSPORT_BINARY, "100|DruneUnrecognizedServiceDiscoveryModeError|5"},
        {-1, "", false, Tavro::ThriftExtension::TE_TRANSPORT_BINARY, "100|DruneUnrecognizedServiceDiscoveryModeError|-1"},
        // An HTTP connection opens nothing until its first call.
        {0, "127.0.0.1", false, Tavro::ThriftExtension::TE_TRANSPORT_HTTP, ""},
    };
    for (const Case& one : cases)
    {
        SCOPED_TRACE(one.raised);
        m_settings.m_serviceDiscoveryMode = one.mode;
        m_settings.m_host = one.host;
        m_settings.m_transportMode = one.transport;
        Tavro::Drune::DruneHiveCxnFactory factory(m_settings, m_log, m_credentials, CurrentDatabase());
        // A connection that is created is deleted at once, so the check after the loop also covers
        // its destructor. When the factory throws, there is nothing to delete.
        EXPECT_EQ(one.raised, RaisedErrorText([&] { delete factory.CreateHS2Cxn(one.force); }));
    }
    EXPECT_TRUE(m_server->Calls().empty());
    // A server found earlier (or configured) is reused without discovery.
    m_settings.m_serviceDiscoveryMode = 1;
    m_settings.m_host = "127.0.0.1";
    // The loop's last case left the HTTP transport in the settings, which this binary server would
    // not answer.
    m_settings.m_transportMode = Tavro::ThriftExtension::TE_TRANSPORT_BINARY;
    EXPECT_EQ("", TestConnectionKey());
}

// Two clients use one pool in turn; the server's record shows which statements the pool added
// itself and that the second client added none.
TEST_F(CxnFactoryServerTest, HiveServer1ConnectionsArePreparedPooledAndRunStatements)
{
    ServerOptions options;
    options.hiveServer1 = true;
    Start(options);
    m_settings.m_serverType = 1;
    // Becomes the statement "set spark.ferrow.test=1", sent while the connection is prepared,
    // ahead of "use default".
    m_settings.m_serverSideProperties["spark.ferrow.test"] = "1";
    DruneHiveCxnPool pool(m_settings, m_log, m_credentials, CurrentDatabase());
    {
        // The block ends the first client while the pool lives on, which returns its connection
        // for the second client.
        Tavro::Drune::DruneThriftHiveClient client(m_log, m_settings, m_listener, nullptr, pool);
        client.TestConnection();
        std::atomic<bool> cancel{false};
        std::unique_ptr<Tavro::Drune::DruneQueryExecutionContext> context(
            client.CreateQueryExecutionContext("CREATE TABLE hs1_made (x INT)", cancel, true, nullptr, nullptr, nullptr));
        client.Execute(*context);
        std::unique_ptr<Tavro::Drune::DruneQueryExecutionContext> refused(
            client.CreateQueryExecutionContext("DROP TABLE no_such_table", cancel, true, nullptr, nullptr, nullptr));
        // The refusal is the server's answer to a statement, not a broken connection, so the
        // connection stays fit for reuse, as the count of 1 at the end confirms.
        EXPECT_EQ("DruneThriftHiveClientError", RaisedKey([&] { client.Execute(*refused); }));
    }
    // The idle connection comes back for the next client: nothing is
    // prepared again.
    {
        Tavro::Drune::DruneThriftHiveClient client(m_log, m_settings, m_listener, nullptr, pool);
        client.TestConnection();
        EXPECT_EQ("", client.GetServerName());
    }
    std::vector<std::string> calls;
    for (const FerrowTestServer::CallRecord& record : m_server->Calls())
    {
        calls.push_back(record.call + (record.statement.empty() ? "" : " " + record.statement));
    }
    // Hive 0.7 (the default) frees a result with no clean.
    EXPECT_EQ((std::vector<std::string>{"execute set spark.ferrow.test=1", "execute use default",
                                        "execute CREATE TABLE hs1_made (x INT)",
                                        "execute DROP TABLE no_such_table"}),
              calls);
    // One connection served both clients and survived the refused statement.
    EXPECT_EQ(1u, pool.GetHS1CxnCount());
}

// Starts no server: rows are put into the buffer by hand, so the splitting and the refusals are
// tested without a connection.
TEST_F(CxnFactoryServerTest, HiveServer1RowsSplitIntoCellsAndItsRefusals)
{
    DruneHiveCxnPool pool(m_settings, m_log, m_credentials, CurrentDatabase());
    Tavro::Drune::DruneThriftHiveClient client(m_log, m_settings, m_listener, nullptr, pool);
    std::atomic<bool> cancel{false};
    std::unique_ptr<Tavro::Drune::DruneQueryExecutionContext> context(
        client.CreateQueryExecutionContext("SELECT 1", cancel, false, nullptr, nullptr, nullptr));
    Tavro::Drune::DruneRowSetBuffer buffer(&m_log, &m_settings);
    context->m_currentRowContext.Attach(new Tavro::Drune::DruneResultSetCurrentRowContext());
    context->m_currentRowContext->m_rowSetBuffer = &buffer;
    // An ordinary row is split at tabs, a sysEnv row at its first "=". Columns beyond the row's
    // cells become "NULL", and cells beyond the column count are dropped: "a", "b", "c", "d" in 3
    // columns loses "d". An empty cell that is present stays empty, so "a" with a trailing tab
    // gives "" and not "NULL".
    const struct
    {
        bool sysEnv;
        uint64_t columns;
        std::string row;
        std::vector<std::string> cells;
    } cases[] = {
        {false, 3, "a\tb", {"a", "b", "NULL"}},
        {false, 3, "a\t\tc", {"a", "", "c"}},
        {false, 3, "a\tb\tc\td", {"a", "b", "c"}},
        {false, 2, "a\t", {"a", ""}},
        {false, 2, "", {"", "NULL"}},
        // A value keeps the "=" it holds.
        {true, 2, "k=v=w", {"k", "v=w"}},
        {true, 2, "k", {"k", "NULL"}},
    };
    for (const auto& one : cases)
    {
        SCOPED_TRACE(one.row);
        context->m_isSysEnvTableQuery = one.sysEnv;
        context->m_currentRowContext->m_columnCount = one.columns;
        buffer.m_rowStrings.assign(1, one.row);
        // The same context serves all the cases, so parsing must replace the previous cells: the
        // fourth case expects 2 after the third left 3.
        client.ParseCurrentRow(*context);
        std::vector<std::string> cells;
        for (const auto& cell : context->m_currentRowContext->m_cellInfos)
        {
            cells.emplace_back(cell.first, cell.second);
        }
        EXPECT_EQ(one.cells, cells);
    }
    EXPECT_EQ("AsyncCancelQueryNotSupportedByHS1", RaisedKey([&] { client.AsyncCancelQuery(*context); }));
    EXPECT_EQ("DruneIllegalOperation", RaisedKey([&] { client.GetServerSideProperty("x"); }));
    // With no failure flag set on the buffer the check lets the fetch pass.
    EXPECT_EQ("", RaisedKey([&] { client.ThrowOnFetchFailure(buffer); }));
    // The generic failure first, then the server's, then the connection's.
    buffer.m_isFetchTransportError = true;
    // The flags are added one after another and not cleared, so each further check shows that the
    // new flag outranks those already set; the last one runs with three set and must still report
    // the generic failure.
    EXPECT_EQ("DruneConnFailedWithError", RaisedKey([&] { client.ThrowOnFetchFailure(buffer); }));
    buffer.m_isFetchFailed = true;
    EXPECT_EQ("DruneThriftHiveClientError", RaisedKey([&] { client.ThrowOnFetchFailure(buffer); }));
    buffer.m_isUnknownFetchError = true;
    EXPECT_EQ("DruneGenericRSFetchError", RaisedKey([&] { client.ThrowOnFetchFailure(buffer); }));
}

} // namespace
