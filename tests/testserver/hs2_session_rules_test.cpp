// When the test server ends sessions and operations of its own accord, as
// HiveServer2 and the Spark Thrift Server do: a session ends with the binary
// connection (plain, SASL, TLS) that opened it, never over HTTP, and idle
// sessions and operations close after their time-outs. Clients: Thrift's own
// socket and HTTP client, the driver's TLS socket and SASL client.
#include "FakeLogger.h"
#include "hs2_client_testing.h"
#include "te_tls_testing.h"

#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TETSSLSocketFactory.h"
#include "ThriftExtension/TETSaslClientTransport.h"
#include "ThriftExtension/TETSocket.h"

#include <TestServer/HS2Server.h>

#include <gtest/gtest.h>

#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/THttpClient.h>

#include <chrono>
#include <thread>

namespace {

using namespace FerrowTestServerTesting;
using apache::thrift::transport::TETSocket;
using apache::thrift::transport::TETSSLSocketFactory;
using apache::thrift::transport::TTransport;
using FerrowTestServer::HS2Server;
using FerrowTestServer::ServerOptions;
using FerrowTestServer::TransportKind;
using hive::TOperationState;
using hive::TStatusCode;
using Tavro::ThriftExtension::TESettings;
using Tavro::ThriftExtension::TETSaslClientTransport;

// Runs far longer than any test: only a cancel ends it.
const char kLongCount[] = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000) "
                          "SELECT count(*) FROM c";

// Waits for what a server thread does in its own time (a connection's end,
// the idle checker); a guard against a hang, not a measure of time.
template <class Condition>
bool Eventually(Condition condition)
{
    // Makes up to 2000 checks with 5 ms of sleep after each failed one, so it gives up after ten
    // seconds or a little more. The check comes before the sleep, so a condition that already
    // holds costs no delay.
    for (int i = 0; i < 2000; ++i)
    {
        if (condition())
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// rfind with position 0 can match at index 0 alone, so the rest of the text is not searched. An
// empty prefix matches any text. The tests use it for error messages whose remainder they do not
// pin down.
bool Begins(const std::string& text, const std::string& prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Plain, SASL and TLS combine freely on the binary transport; HasTls and HasSasl split a value
// back into those two choices. Http answers false to both, so it runs here without TLS or SASL.
enum class Wire
{
    Binary,
    Sasl,
    Tls,
    SaslTls,
    Http
};

class SessionRules : public ::testing::Test
{
protected:
    // Runs once for the suite, so the tests share one set of certificate files. The outcome is
    // kept in s_made and asserted in SetUp, where a failure is reported for each test.
    static void SetUpTestSuite()
    {
        s_directory = std::make_unique<FerrowTest::TempDirectory>("ferrow-session-rules-");
        FerrowTest::CertificateMaker maker(*s_directory);
        s_made = maker.Issue("localhost", "/CN=localhost", "subjectAltName=DNS:localhost,IP:127.0.0.1");
    }

    static void TearDownTestSuite() { s_directory.reset(); }

    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test starts a server
        // without its certificate. The log of the failed run goes into the message.
        ASSERT_TRUE(s_made) << FerrowTest::FileText(*s_directory / "openssl.log");
        m_settings.m_trustedCerts = *s_directory / "ca.pem";
        m_settings.m_saslAuthMech = Tavro::ThriftExtension::TE_SASL_PLAIN;
        // The same user and password stand in Options() for the server; change both places
        // together, or the SASL cases no longer log in.
        m_settings.m_uid = "ferrow";
        m_settings.m_pwd = "secret";
    }

    static bool HasTls(Wire wire) { return Wire::Tls == wire || Wire::SaslTls == wire; }
    static bool HasSasl(Wire wire) { return Wire::Sasl == wire || Wire::SaslTls == wire; }

    // Builds the server's half of a wire, as Connect() builds the client's; both must get the same
    // Wire value. The session settings keep their defaults for the test to change. It dereferences
    // s_directory, so it may be called only while the suite is set up.
    static ServerOptions Options(Wire wire)
    {
        ServerOptions options;
        if (HasTls(wire))
        {
            options.tls.certificateFile = *s_directory / "localhost.pem";
            options.tls.keyFile = *s_directory / "localhost.key";
        }
        if (HasSasl(wire))
        {
            options.sasl.mechanism = "PLAIN";
            options.sasl.user = "ferrow";
            options.sasl.password = "secret";
        }
        if (Wire::Http == wire)
        {
            options.transport = TransportKind::Http;
        }
        return options;
    }

    // Builds the client's transport from the socket outwards: a plain or TLS socket first, then
    // SASL or a buffer around it. It writes to m_settings and m_tlsFactory, which the connections
    // of one test share.
    std::unique_ptr<Connection> Connect(int port, Wire wire)
    {
        if (Wire::Http == wire)
        {
            return std::make_unique<Connection>(std::make_shared<apache::thrift::transport::THttpClient>(
                std::make_shared<TSocket>("127.0.0.1", port), "127.0.0.1", "/cliservice"));
        }
        // Set on each call and before a socket is made from the settings, because m_settings
        // outlives the call and would otherwise keep the choice of an earlier wire.
        m_settings.m_isSSL = HasTls(wire);
        std::shared_ptr<TTransport> socket;
        if (HasTls(wire))
        {
            // Kept in the fixture so that the factory outlives this call. A second TLS connection
            // in the same test replaces it while the first socket may still be open.
            m_tlsFactory = std::make_shared<TETSSLSocketFactory>(m_settings, &m_log);
            // Connects by name, matching the DNS entry of the certificate issued in
            // SetUpTestSuite; the wires without TLS use the address.
            socket = m_tlsFactory->createSocket("localhost", port, nullptr);
        }
        else
        {
            socket = std::make_shared<TETSocket>("127.0.0.1", port, m_settings);
        }
        // SASL wraps whichever socket was made above, so with SaslTls its exchange runs inside
        // TLS. It takes the place of the buffered transport used below.
        if (HasSasl(wire))
        {
            return std::make_unique<Connection>(
                std::make_shared<TETSaslClientTransport>(socket, m_settings, "localhost", &m_log));
        }
        return std::make_unique<Connection>(std::make_shared<apache::thrift::transport::TBufferedTransport>(socket));
    }

    // Closes the connection and waits until the server has seen it end.
    static void CloseAndWait(HS2Server& server, std::unique_ptr<Connection>& connection)
    {
        // The count is read before the connection is dropped. Read afterwards, it might already
        // include this end, and the wait for a higher number would run out. With 0 ended before,
        // the wait is over at 1. Any other connection ending meanwhile would satisfy it too, so
        // close one at a time.
        const std::size_t ended = server.ConnectionsEnded();
        connection.reset();
        ASSERT_TRUE(Eventually([&] { return server.ConnectionsEnded() > ended; }));
    }

    static std::unique_ptr<FerrowTest::TempDirectory> s_directory;
    static bool s_made;
    TESettings m_settings;
    // Handed out by address to the TLS factory and the SASL transport, so it must outlive them.
    // Members are destroyed in reverse order, so the factory declared below goes first;
    // connections are locals of the test body and are gone by then.
    FerrowTest::FakeLogger m_log{Tavro::Support::LOG_TRACE};
    std::shared_ptr<TETSSLSocketFactory> m_tlsFactory;
};

std::unique_ptr<FerrowTest::TempDirectory> SessionRules::s_directory;
bool SessionRules::s_made = false;

// Matches the whole statement text, not a handle, so a test must keep the texts it asks about
// distinct among its open operations. Closed operations drop out of this list, while RecordOf can
// still find them.
bool IsOpen(const HS2Server& server, const std::string& statement)
{
    for (const auto& op : server.OpenOperations())
    {
        if (op.statement == statement)
        {
            return true;
        }
    }
    return false;
}

// The server's record of the one operation of that statement.
FerrowTestServer::OperationRecord RecordOf(const HS2Server& server, const std::string& statement)
{
    // Searches Operations(), which still holds an operation after it was closed; the tests read
    // the final state of closed statements this way. The first match wins, and without a match the
    // caller gets a default record.
    for (const auto& op : server.Operations())
    {
        if (op.statement == statement)
        {
            return op;
        }
    }
    return {};
}

// What GetInfo answers for the server's name ("" when it refuses).
std::string ServerName(Connection& connection, const hive::TSessionHandle& session)
{
    hive::TGetInfoReq request = About<hive::TGetInfoReq>(session);
    request.infoType = hive::TGetInfoType::CLI_SERVER_NAME;
    return Call(connection.client, &hive::TCLIServiceClient::GetInfo, request).infoValue.stringValue;
}

// Each case gives a session three things to lose: a temporary table, an unfetched result and a
// running statement. It then ends a connection that merely used the session, next the one that
// opened it, and looks at all three from a third connection.
TEST_F(SessionRules, ASessionEndsWithTheBinaryConnectionThatOpenedIt)
{
    // tie is the server's setting and closes the expected outcome. They differ in the HTTP row
    // alone, where the setting is on and the session must survive all the same.
    const struct
    {
        const char* name;
        Wire wire;
        bool tie;
        bool closes;
    } cases[] = {
        {"binary", Wire::Binary, true, true},
        {"SASL", Wire::Sasl, true, true},
        {"TLS", Wire::Tls, true, true},
        {"SASL over TLS", Wire::SaslTls, true, true},
        {"HTTP", Wire::Http, true, false},
        {"binary, tie off", Wire::Binary, false, false},
        {"SASL, tie off", Wire::Sasl, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ServerOptions options = Options(c.wire);
        options.sessions.tieToConnection = c.tie;
        // A new server for each case, so its counters start afresh. It is declared before the
        // connections and therefore destroyed after them.
        HS2Server server(options);
        const int port = server.Start();
        std::unique_ptr<Connection> opener = Connect(port, c.wire);
        const hive::TSessionHandle session = opener->Session();
        opener->Run(session, "CREATE TEMPORARY TABLE tied_rows (a INT)");
        // Its operation stays open because nobody fetches or closes it. The third connection later
        // fetches it and gets either 42 or an invalid handle, depending on the case.
        const hive::TOperationHandle unfetched = opener->Run(session, "SELECT 41 + 1");

        // Another connection uses the session, and its end closes nothing.
        std::unique_ptr<Connection> other = Connect(port, c.wire);
        EXPECT_EQ("Spark SQL", ServerName(*other, session));
        CloseAndWait(server, other);
        EXPECT_EQ(1u, server.OpenSessions().size());
        EXPECT_TRUE(IsOpen(server, "SELECT 41 + 1"));
        EXPECT_EQ(0u, server.SessionsClosedWithConnection());

        // The session's statements run one at a time: the long one last.
        const hive::TExecuteStatementResp running = opener->Execute(session, kLongCount, true);
        ASSERT_EQ(TStatusCode::SUCCESS_STATUS, running.status.statusCode) << running.status.errorMessage;
        CloseAndWait(server, opener);
        // Checked without a further wait, so it relies on the server closing the session before it
        // counts the connection as ended.
        EXPECT_EQ(c.closes ? 1u : 0u, server.SessionsClosedWithConnection());
        std::unique_ptr<Connection> later = Connect(port, c.wire);
        const hive::TFetchResultsResp page = later->Fetch(unfetched, 10);
        if (!c.closes)
        {
            EXPECT_EQ("Spark SQL", ServerName(*later, session));
            ASSERT_EQ(TStatusCode::SUCCESS_STATUS, page.status.statusCode) << page.status.errorMessage;
            EXPECT_EQ((std::vector<std::string>{"42"}), ColumnTexts(page.results, 0));
            EXPECT_EQ(RecordOf(server, kLongCount).state, TOperationState::RUNNING_STATE);
            // Statements of a session run one at a time, so without this cancel the SELECT below
            // would queue behind the long count.
            Call(later->client, &hive::TCLIServiceClient::CancelOperation,
                 About<hive::TCancelOperationReq>(running.operationHandle));
            EXPECT_EQ(TStatusCode::SUCCESS_STATUS,
                      later->Execute(session, "SELECT * FROM tied_rows").status.statusCode);
            continue;
        }
        // GetInfo, which no statement of the session holds up.
        hive::TGetInfoReq info = About<hive::TGetInfoReq>(session);
        info.infoType = hive::TGetInfoType::CLI_SERVER_NAME;
        const auto after = Call(later->client, &hive::TCLIServiceClient::GetInfo, info);
        EXPECT_EQ(TStatusCode::ERROR_STATUS, after.status.statusCode);
        EXPECT_TRUE(Begins(after.status.errorMessage, "Invalid SessionHandle: ")) << after.status.errorMessage;
        // The expectations above have already recorded the failure, so leaving the case here hides
        // nothing.
        if (TStatusCode::ERROR_STATUS != after.status.statusCode)
        {
            continue; // the session lives: its long statement would hold up the rest
        }
        EXPECT_TRUE(Begins(page.status.errorMessage, "Invalid OperationHandle: ")) << page.status.errorMessage;
        EXPECT_TRUE(server.OpenSessions().empty());
        EXPECT_TRUE(server.OpenOperations().empty());
        // The running statement was stopped, and the session's temporary
        // table dropped: another session may take its name.
        ASSERT_TRUE(Eventually([&] { return RecordOf(server, kLongCount).endedMs != 0; }));
        // Read after endedMs is set, so this is the state the statement ended in and not a passing
        // one.
        EXPECT_EQ(TOperationState::CANCELED_STATE, RecordOf(server, kLongCount).state);
        const hive::TSessionHandle next = later->Session();
        // Tried again until the name is free, since the table may be dropped a little later than
        // the session disappears. The wait stops at the first success, so the statement does not
        // run into its own table.
        EXPECT_TRUE(Eventually([&] {
            return TStatusCode::SUCCESS_STATUS ==
                   later->Execute(next, "CREATE TEMPORARY TABLE tied_rows (a INT)").status.statusCode;
        }));
    }
}

TEST_F(SessionRules, AnIdleSessionWithoutOperationsIsClosed)
{
    ServerOptions options;
    options.sessions.idleSessionTimeoutMs = 200;
    // Zero turns the operation time-out off. Otherwise the operation that keeps the busy session
    // alive would itself be closed after a while.
    options.sessions.idleOperationTimeoutMs = 0;
    options.sessions.checkIntervalMs = 10;
    HS2Server server(options);
    Connection client(server.Start());
    // Opened first and as idle, but an open operation keeps it.
    const hive::TSessionHandle busy = client.Session();
    // The statement has finished, but its operation was not closed, and that is enough to count as
    // open.
    client.Run(busy, "SELECT 1");
    const hive::TSessionHandle idle = client.Session();
    // Both sessions exist before the wait begins, so a size of 1 means that one of two was closed.
    // The requests that follow show which: the busy one still executes and the idle one is
    // refused.
    ASSERT_TRUE(Eventually([&] { return server.OpenSessions().size() == 1; }));
    EXPECT_EQ(TStatusCode::SUCCESS_STATUS, client.Execute(busy, "SELECT 2").status.statusCode);

    const auto executed = client.Execute(idle, "SELECT 1");
    EXPECT_EQ(TStatusCode::ERROR_STATUS, executed.status.statusCode);
    EXPECT_TRUE(Begins(executed.status.errorMessage, "Invalid SessionHandle: ")) << executed.status.errorMessage;
    hive::TGetInfoReq info = About<hive::TGetInfoReq>(idle);
    info.infoType = hive::TGetInfoType::CLI_SERVER_NAME;
    const auto answered = Call(client.client, &hive::TCLIServiceClient::GetInfo, info);
    EXPECT_TRUE(Begins(answered.status.errorMessage, "Invalid SessionHandle: ")) << answered.status.errorMessage;
    const auto closed =
        Call(client.client, &hive::TCLIServiceClient::CloseSession, About<hive::TCloseSessionReq>(idle));
    EXPECT_EQ(TStatusCode::ERROR_STATUS, closed.status.statusCode);
    // Closing an unknown session has a message of its own, unlike the "Invalid SessionHandle: "
    // that Execute and GetInfo give.
    EXPECT_EQ("Session does not exist!", closed.status.errorMessage);
    // The client is still connected, so a session closed by its time-out must not appear in this
    // counter.
    EXPECT_EQ(0u, server.SessionsClosedWithConnection());
}

TEST_F(SessionRules, AnIdleOperationIsClosedOnceItsStatementEnded)
{
    ServerOptions options;
    // Zero keeps both sessions open however long they idle, so whatever disappears here was closed
    // by the operation time-out.
    options.sessions.idleSessionTimeoutMs = 0;
    options.sessions.idleOperationTimeoutMs = 200;
    options.sessions.checkIntervalMs = 10;
    HS2Server server(options);
    Connection client(server.Start());
    const hive::TSessionHandle session = client.Session();
    // Started first, but running: not closed while it runs. A session runs
    // one statement at a time: it has one of its own.
    const hive::TOperationHandle running = client.Execute(client.Session(), kLongCount, true).operationHandle;
    const hive::TOperationHandle finished = client.Run(session, "SELECT 1");
    ASSERT_TRUE(Eventually([&] { return !IsOpen(server, "SELECT 1"); }));
    EXPECT_TRUE(IsOpen(server, kLongCount));

    const auto page = client.Fetch(finished, 10);
    EXPECT_EQ(TStatusCode::ERROR_STATUS, page.status.statusCode);
    EXPECT_TRUE(Begins(page.status.errorMessage, "Invalid OperationHandle: ")) << page.status.errorMessage;
    const auto status = client.Status(finished);
    EXPECT_TRUE(Begins(status.status.errorMessage, "Invalid OperationHandle: ")) << status.status.errorMessage;
    // As with sessions, closing has its own message, while Fetch and Status report the invalid
    // handle.
    EXPECT_EQ("Operation does not exist!", client.CloseOperation(finished).errorMessage);
    // The session stays.
    EXPECT_EQ(TStatusCode::SUCCESS_STATUS, client.Execute(session, "SELECT 2").status.statusCode);

    // Cancelled, the long statement is idle in its end state too.
    Call(client.client, &hive::TCLIServiceClient::CancelOperation, About<hive::TCancelOperationReq>(running));
    // The wait covers the cancel taking effect and then the 200 ms of idling that a finished
    // statement is granted.
    EXPECT_TRUE(Eventually([&] { return !IsOpen(server, kLongCount); }));
}

TEST_F(SessionRules, ANegativeOperationTimeOutClosesOperationsInAnyState)
{
    ServerOptions options;
    // The sign is the point: with 200 in the test before, the running count stayed open, and with
    // -200 it is closed while it runs.
    options.sessions.idleOperationTimeoutMs = -200;
    options.sessions.checkIntervalMs = 10;
    HS2Server server(options);
    Connection client(server.Start());
    const hive::TSessionHandle session = client.Session();
    const hive::TOperationHandle running = client.Execute(session, kLongCount, true).operationHandle;
    // Asks the server object and not the client, so no request touches the operation while it
    // should be idle.
    ASSERT_TRUE(Eventually([&] { return !IsOpen(server, kLongCount); }));
    // Leaving the open list and stopping are two events, so each has its own wait before the final
    // state is read.
    ASSERT_TRUE(Eventually([&] { return RecordOf(server, kLongCount).endedMs != 0; }));
    EXPECT_EQ(TOperationState::CANCELED_STATE, RecordOf(server, kLongCount).state);
    EXPECT_TRUE(Begins(client.Status(running).status.errorMessage, "Invalid OperationHandle: "));
}

} // namespace
