// The product library through unixODBC against the test server in this
// process, behind a TCP proxy standing for the load balancers, NAT gateways,
// firewalls and front ends between real users and their servers: the
// session survives a network that cuts idle connections, an ODBC connection
// holds one server connection per statement at the server, SQLDisconnect
// closes the session whatever happened to its connection, and one
// connection per client is enough.
#include "product_transports_testing.h"

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace FerrowTest;

namespace {

// A setting of the session: the instant of a wall-clock midnight is read in
// the session's time zone.
const char kMidnightQuery[] = "SELECT unix_timestamp(TIMESTAMP '2024-01-01 00:00:00') AS t";
const char kNewYorkMidnight[] = "1704085200";

// A bound far past any wait under test: the guard of a hang, not a timing.
constexpr std::chrono::seconds kGuard(20);

class ProductNetworkTest : public ProductTransportTest, public ::testing::WithParamInterface<Transport>
{
protected:
    void ConnectBehindProxy(const std::string& in_keys = "")
    {
        m_isBehindProxy = true;
        ConnectOver(GetParam(), {}, in_keys);
    }

    // A statement that must answer SQL_SUCCESS (no warning) with its row.
    void ExpectPlainAnswer(SQLHSTMT in_statement, int in_value)
    {
        const std::string query = "SELECT " + std::to_string(in_value) + " AS n";
        ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(in_statement, Text(query), SQL_NTS))
            << DiagnosticOf(SQL_HANDLE_STMT, in_statement).m_state << " "
            << DiagnosticOf(SQL_HANDLE_STMT, in_statement).m_message;
        EXPECT_EQ(std::vector<std::string>{std::to_string(in_value)}, ResultRows(in_statement));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(in_statement, SQL_CLOSE));
    }

    // SQLDisconnect of the fixture's connection, which must succeed within
    // the guard; the fixture then has no connection left to close.
    void Disconnect()
    {
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, m_statement));
        m_statement = SQL_NULL_HSTMT;
        std::future<SQLRETURN> disconnected =
            std::async(std::launch::async, [this] { return SQLDisconnect(m_connection); });
        ASSERT_EQ(std::future_status::ready, disconnected.wait_for(kGuard)) << "SQLDisconnect still waits";
        EXPECT_EQ(SQL_SUCCESS, disconnected.get());
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, m_connection));
        m_connection = SQL_NULL_HDBC;
    }

    // Until the proxy holds the count of open connections (the driver gives
    // connections back and the proxy sees closes on their own time), within
    // the guard.
    std::size_t OpenThroughProxy(std::size_t in_awaited) const
    {
        const auto guard = std::chrono::steady_clock::now() + kGuard;
        std::size_t open = m_proxy->Counts().open;
        while (open != in_awaited && std::chrono::steady_clock::now() < guard)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            open = m_proxy->Counts().open;
        }
        return open;
    }
};

// A middlebox cuts every connection idle for a second and a half; an
// application runs a statement every half second for six seconds. The
// statements keep the session's connection busy: no statement warns of a
// new session, the SET made first holds, the server opened one session.
TEST_P(ProductNetworkTest, ABusyApplicationKeepsItsSessionBehindAnIdleCut)
{
    ConnectBehindProxy();
    ASSERT_FALSE(HasFatalFailure());
    m_proxy->SetIdleCut(std::chrono::milliseconds(1500), IdleCut::ResetBoth);
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text("SET spark.sql.session.timeZone=America/New_York"), SQL_NTS))
        << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
    ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
    for (int round = 1; round <= 12; ++round)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ExpectPlainAnswer(m_statement, round);
    }
    EXPECT_EQ(std::vector<std::string>{kNewYorkMidnight}, RowsOf(m_statement, kMidnightQuery));
    EXPECT_EQ(1u, m_server->CallCount("OpenSession"));
    EXPECT_EQ(0u, m_server->SessionsClosedWithConnection());
    EXPECT_EQ(0u, m_proxy->Counts().cutIdle);
}

// One server connection per statement at the server: ODBC connections
// running a statement at a time hold one each, from the connect on; K
// results open on one ODBC connection hold K.
TEST_P(ProductNetworkTest, AnODBCConnectionHoldsAServerConnectionPerStatementAtTheServer)
{
    ConnectBehindProxy();
    ASSERT_FALSE(HasFatalFailure());
    ExpectPlainAnswer(m_statement, 1);
    EXPECT_EQ(1u, OpenThroughProxy(1));
    std::vector<SQLHDBC> connections;
    std::vector<SQLHSTMT> statements;
    for (const std::size_t count : {8u, 32u})
    {
        SCOPED_TRACE(std::to_string(count) + " more connections");
        while (connections.size() < count)
        {
            SQLHDBC connection = SQL_NULL_HDBC;
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
            ASSERT_EQ(SQL_SUCCESS, SQLDriverConnect(connection, nullptr, Text(m_connectText), SQL_NTS, nullptr, 0,
                                                    nullptr, SQL_DRIVER_NOPROMPT))
                << DiagnosticOf(SQL_HANDLE_DBC, connection).m_message;
            SQLHSTMT statement = SQL_NULL_HSTMT;
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement));
            connections.push_back(connection);
            statements.push_back(statement);
        }
        for (int round = 1; round <= 3; ++round)
        {
            for (SQLHSTMT statement : statements)
            {
                ExpectPlainAnswer(statement, round);
            }
        }
        EXPECT_EQ(1u + count, OpenThroughProxy(1u + count));
    }
    for (std::size_t i = 0; i < connections.size(); ++i)
    {
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statements[i]));
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connections[i]));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connections[i]));
    }
    EXPECT_EQ(1u, OpenThroughProxy(1));

    // Three results open at once, each read in part.
    constexpr int kOpen = 3;
    SQLHSTMT open[kOpen] = {};
    for (SQLHSTMT& statement : open)
    {
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement));
        ASSERT_EQ(SQL_SUCCESS,
                  SQLExecDirect(statement,
                                Text("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000) "
                                     "SELECT x FROM c"),
                                SQL_NTS))
            << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
        ASSERT_EQ(SQL_SUCCESS, SQLFetch(statement));
    }
    EXPECT_EQ(static_cast<std::size_t>(kOpen), OpenThroughProxy(kOpen));
    for (SQLHSTMT statement : open)
    {
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
    }
}

// What the network or the server did to the session's connection before
// SQLDisconnect.
enum class Before
{
    ClientSideReset, // a middlebox forgot the flow: the driver's side reset, the server's left open
    SilentDrop,      // the flow dropped silently: neither side hears of it
    QueryTimeOut,    // a statement's reply did not come within its query time-out
    FrontEndClose    // an HTTP front end closed the idle keep-alive connection
};

struct DisconnectCase
{
    const char* name;
    Before before;
};

// SQLDisconnect sends CloseSession whatever happened before, over another
// connection when the session's cannot carry it, within a few seconds: the
// server has no session left open.
TEST_P(ProductNetworkTest, SQLDisconnectClosesTheSessionWhateverHappenedToItsConnection)
{
    const DisconnectCase cases[] = {
        {"the driver's side of the session's connection reset", Before::ClientSideReset},
        {"the session's connection dropped silently", Before::SilentDrop},
        {"a query time-out", Before::QueryTimeOut},
        {"an HTTP front end's close of the idle connection", Before::FrontEndClose},
    };
    for (const DisconnectCase& one : cases)
    {
        SCOPED_TRACE(one.name);
        if (Before::FrontEndClose == one.before && TransportKind::Binary == GetParam().kind)
        {
            continue;
        }
        m_shapeServer = [&one](ServerOptions& io_options) {
            if (Before::QueryTimeOut == one.before)
            {
                io_options.faults.push_back(
                    FerrowTestServer::ParseFaultRule("call=FetchResults,occurrence=0,kind=delay,delay=3000"));
            }
            if (Before::FrontEndClose == one.before)
            {
                io_options.http.idleCloseMs = 500;
            }
        };
        ConnectBehindProxy("EnableDirectResults=0");
        ASSERT_FALSE(HasFatalFailure());
        switch (one.before)
        {
        case Before::ClientSideReset:
            ExpectPlainAnswer(m_statement, 1);
            m_proxy->Reset(ProxySide::Client);
            break;
        case Before::SilentDrop:
            ExpectPlainAnswer(m_statement, 1);
            m_proxy->SetIdleCut(std::chrono::milliseconds(300), IdleCut::Silent);
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            // New connections go through again.
            m_proxy->SetIdleCut(std::chrono::milliseconds(0), IdleCut::Silent);
            break;
        case Before::FrontEndClose:
            ExpectPlainAnswer(m_statement, 1);
            // Past the front end's idle time.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            break;
        case Before::QueryTimeOut:
            ASSERT_EQ(SQL_SUCCESS,
                      SQLSetStmtAttr(m_statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(1), 0));
            {
                // The page is read at execution or at the first fetch.
                SQLRETURN late = SQLExecDirect(m_statement, Text("SELECT 1 AS late"), SQL_NTS);
                if (SQL_SUCCEEDED(late))
                {
                    late = SQLFetch(m_statement);
                }
                EXPECT_EQ(SQL_ERROR, late);
                EXPECT_EQ("HYT00", DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_state);
            }
            break;
        }
        Disconnect();
        EXPECT_EQ(1u, m_server->CallCount("CloseSession"));
        EXPECT_TRUE(m_server->OpenSessions().empty());
        m_proxy.reset();
        m_server.reset();
    }
}

// A middlebox that lets a client hold one connection at a time: the connect
// and a statement at a time run over it.
TEST_P(ProductNetworkTest, OneConnectionPerClientIsEnough)
{
    m_isBehindProxy = true;
    m_shapeProxy = [](TcpProxy& io_proxy) { io_proxy.SetMaxConnectionsPerClient(1); };
    ConnectOver(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    for (int round = 1; round <= 3; ++round)
    {
        ExpectPlainAnswer(m_statement, round);
    }
    EXPECT_EQ(0u, m_proxy->Counts().refusedByCap);
    Disconnect();
    EXPECT_EQ(1u, m_server->CallCount("CloseSession"));
}

// While a result read in part holds the session's connection, a second
// statement needs a server connection of its own; the server (or its front
// end) refuses it: the statement fails as a refused connect does, 08001
// naming the server's Host and Port, and the open result reads on.
TEST_P(ProductNetworkTest, ARefusedSecondConnectionNamesHostAndPortAsTheFirstWould)
{
    ConnectBehindProxy("EnableDirectResults=0;RowsFetchedPerBlock=1000");
    ASSERT_FALSE(HasFatalFailure());
    SQLHSTMT open = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &open));
    ASSERT_EQ(SQL_SUCCESS,
              SQLExecDirect(open,
                            Text("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000) "
                                 "SELECT x FROM c"),
                            SQL_NTS))
        << DiagnosticOf(SQL_HANDLE_STMT, open).m_message;
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(open));
    m_proxy->StopListening();
    // Without and with a query time-out, which bounds the opening of the
    // connection too (a connect that waits for its answer).
    for (const SQLULEN timeout : {0, 30})
    {
        SCOPED_TRACE(timeout);
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_QUERY_TIMEOUT,
                                              reinterpret_cast<SQLPOINTER>(timeout), 0));
        EXPECT_EQ(SQL_ERROR, SQLExecDirect(m_statement, Text("SELECT 7 AS n"), SQL_NTS));
        const Diagnostic refused = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
        EXPECT_EQ("08001", refused.m_state) << refused.m_message;
        EXPECT_EQ("[Tavro][ThriftExtension] (20220) The server 127.0.0.1:" + std::to_string(m_proxy->Port()) +
                      " refused the connection: nothing listens on that port, or a firewall refuses it. Check "
                      "Host and Port.",
                  refused.m_message);
    }
    int rows = 1;
    SQLRETURN fetched = SQL_SUCCESS;
    while (SQL_SUCCESS == (fetched = SQLFetch(open)))
    {
        ++rows;
    }
    EXPECT_EQ(SQL_NO_DATA, fetched) << DiagnosticOf(SQL_HANDLE_STMT, open).m_message;
    EXPECT_EQ(5000, rows);
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, open));
}

INSTANTIATE_TEST_SUITE_P(Transports, ProductNetworkTest, ::testing::Values(kBinary, kSasl, kTls, kHttp),
                         [](const ::testing::TestParamInfo<Transport>& in_info) { return in_info.param.name; });

} // namespace
