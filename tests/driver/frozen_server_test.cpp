// A server that stops answering: ferrow-hs2-server runs as a child process
// and is stopped (SIGSTOP) before the connect, before a statement or in the
// middle of a fetch. Every ODBC call through unixODBC must come back with
// the SQLSTATE of the bound that ended its wait, and SQLDisconnect must come
// back afterwards. A call still blocked after a few times its bound is
// reported and the server let go on, so that a fault fails the test instead
// of hanging it. What the server was sent is read from its call record once
// it has served the queued requests.
#include "TempDirectory.h"
#include "server_process_testing.h"
#include "te_tls_testing.h"
#include "unixodbc_testing.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <stdexcept>
#include <thread>
#include <string>
#include <utility>
#include <vector>

using namespace FerrowTest;

namespace {

// The server with its calls printed on exit, and without SASL unless the
// arguments name a mechanism: the server's own default is SASL, and a case
// that names none speaks the plain binary framing of its default keys.
class FrozenServerProcess : public ServerProcess
{
public:
    explicit FrozenServerProcess(const std::vector<std::string>& in_arguments,
                                 std::string in_transportKeys = "AuthMech=0;ThriftTransport=0")
        : ServerProcess(WithDefaults(in_arguments), std::move(in_transportKeys))
    {
    }

    // Ends the server; how often it served each call.
    std::map<std::string, int> Calls()
    {
        std::map<std::string, int> calls;
        for (const std::string& line : End())
        {
            ++calls[line.substr(0, line.find('\n'))];
        }
        return calls;
    }

private:
    static std::vector<std::string> WithDefaults(std::vector<std::string> in_arguments)
    {
        const bool namesSasl =
            std::any_of(in_arguments.begin(), in_arguments.end(),
                        [](const std::string& in_argument) { return 0 == in_argument.rfind("--sasl", 0); });
        in_arguments.insert(in_arguments.begin(), "--print-calls");
        if (!namesSasl)
        {
            in_arguments.push_back("--no-sasl");
        }
        return in_arguments;
    }
};

// A transport the server can serve: its arguments and the keys that reach it.
struct Transport
{
    std::string name;
    std::vector<std::string> arguments;
    std::string keys;
};

class FrozenServerTest : public UnixODBCTest
{
protected:
    static void SetUpTestSuite()
    {
        s_certificates = new TempDirectory("ferrow-frozen-server-");
        CertificateMaker maker(*s_certificates);
        s_madeCertificates = maker.Issue("localhost", "/CN=localhost", "subjectAltName=DNS:localhost,IP:127.0.0.1");
    }

    static void TearDownTestSuite()
    {
        delete s_certificates;
        s_certificates = nullptr;
    }

    static std::string Certificate(const std::string& in_name) { return *s_certificates / in_name; }

    // The five transports, each with arguments of its own (in_extra after
    // them) and the keys that reach it.
    static std::vector<Transport> Transports(const std::vector<std::string>& in_extra)
    {
        const std::vector<std::string> tls{"--tls-cert", Certificate("localhost.pem"), "--tls-key",
                                           Certificate("localhost.key")};
        const std::vector<std::string> plain{"--sasl", "PLAIN",           "--sasl-user",
                                             "frozen", "--sasl-password", "frozen-pass"};
        const std::vector<std::string> basic{"--http-user", "frozen", "--http-password", "frozen-pass"};
        const std::string login = ";UID=frozen;PWD=frozen-pass";
        const std::string trusted = ";SSL=1;TrustedCerts=" + Certificate("ca.pem");
        const std::string http = "AuthMech=3;ThriftTransport=2;HTTPPath=/cliservice" + login;
        std::vector<Transport> transports{
            {"binary", {}, "AuthMech=0;ThriftTransport=0"},
            {"SASL PLAIN", plain, "AuthMech=3;ThriftTransport=1" + login},
            {"TLS", tls, "AuthMech=0;ThriftTransport=0" + trusted},
            {"HTTP", Joined({"--http", "/cliservice"}, basic), http},
            {"HTTPS", Joined(Joined({"--https", "/cliservice"}, tls), basic), http + trusted},
        };
        for (Transport& transport : transports)
        {
            transport.arguments = Joined(transport.arguments, in_extra);
        }
        return transports;
    }

    static std::vector<std::string> Joined(std::vector<std::string> in_first, const std::vector<std::string>& in_second)
    {
        in_first.insert(in_first.end(), in_second.begin(), in_second.end());
        return in_first;
    }

    void SetUp() override
    {
        UnixODBCTest::SetUp();
        ASSERT_TRUE(s_madeCertificates) << FileText(Certificate("openssl.log"));
    }

    static TempDirectory* s_certificates;
    static bool s_madeCertificates;

    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI"}};
    }

    static std::string Keys(const FrozenServerProcess& in_server, const std::string& in_keys)
    {
        return "DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(in_server.Port()) + ";" +
               in_server.TransportKeys() + ";" + in_keys;
    }

    // in_call's result once it returned. When it has not returned after
    // in_guard, the failure is reported and the server let go on, so that the
    // call ends.
    static SQLRETURN ReturnsWithin(FrozenServerProcess& io_server, std::chrono::seconds in_guard, const char* in_what,
                                   const std::function<SQLRETURN()>& in_call)
    {
        std::future<SQLRETURN> result = std::async(std::launch::async, in_call);
        if (std::future_status::ready != result.wait_for(in_guard))
        {
            ADD_FAILURE() << in_what << " was still waiting on the stopped server after " << in_guard.count() << " s";
            io_server.Thaw();
        }
        return result.get();
    }

    SQLHDBC NewConnection()
    {
        SQLHDBC connection = SQL_NULL_HDBC;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
        return connection;
    }

    static SQLRETURN Connect(SQLHDBC in_connection, const std::string& in_text)
    {
        return SQLDriverConnect(in_connection, nullptr, Text(in_text), SQL_NTS, nullptr, 0, nullptr,
                                SQL_DRIVER_NOPROMPT);
    }

    // A case of a statement's bound: the keys of the connect, the query
    // time-out (0: none) and the SQLSTATE that ends the wait.
    struct StatementBound
    {
        const char* name;
        const char* keys;
        SQLULEN queryTimeout;
        const char* state;
    };

    // Connects with in_keys and allocates a statement under the case's query
    // time-out.
    void ConnectStatement(FrozenServerProcess& io_server, const std::string& in_keys, const StatementBound& in_case,
                          SQLHDBC& out_connection, SQLHSTMT& out_statement)
    {
        out_connection = NewConnection();
        ASSERT_EQ(SQL_SUCCESS, Connect(out_connection, Keys(io_server, in_keys)))
            << DiagnosticOf(SQL_HANDLE_DBC, out_connection).m_message << "; the server: " << io_server.State();
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, out_connection, &out_statement));
        if (0 != in_case.queryTimeout)
        {
            ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(out_statement, SQL_ATTR_QUERY_TIMEOUT,
                                                  reinterpret_cast<SQLPOINTER>(in_case.queryTimeout), 0));
        }
    }

    // The statement freed and the connection closed, neither left waiting
    // on the stopped server.
    static void ExpectStatementAndConnectionClose(FrozenServerProcess& io_server, SQLHSTMT in_statement,
                                                  SQLHDBC in_connection)
    {
        EXPECT_EQ(SQL_SUCCESS, ReturnsWithin(io_server, GUARD, "SQLFreeHandle of the statement",
                                             [&] { return SQLFreeHandle(SQL_HANDLE_STMT, in_statement); }));
        EXPECT_EQ(SQL_SUCCESS,
                  ReturnsWithin(io_server, GUARD, "SQLDisconnect", [&] { return SQLDisconnect(in_connection); }));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, in_connection));
    }

    // A query time-out's message names the wait it ended and the keys that
    // set it; it is no error of the server's.
    static void ExpectTheWaitNamed(const StatementBound& in_case, const char* in_call, const Diagnostic& in_diagnostic)
    {
        if (0 == in_case.queryTimeout)
        {
            return;
        }
        EXPECT_NE(std::string::npos, in_diagnostic.m_message.find(in_call)) << in_diagnostic.m_message;
        EXPECT_NE(std::string::npos, in_diagnostic.m_message.find("SQL_ATTR_QUERY_TIMEOUT")) << in_diagnostic.m_message;
        EXPECT_EQ(std::string::npos, in_diagnostic.m_message.find("server reported")) << in_diagnostic.m_message;
    }

    // A few times the bounds the cases set, which are 1 to 3 s.
    static constexpr std::chrono::seconds GUARD{8};

    // A session opened, a statement run and the session closed, after the
    // server came back: it is sound, and it has served what was queued
    // while it stood still before it serves this.
    void ExpectServerAnswers(FrozenServerProcess& io_server)
    {
        io_server.Thaw();
        SQLHDBC connection = NewConnection();
        ASSERT_EQ(SQL_SUCCESS, Connect(connection, Keys(io_server, "")))
            << DiagnosticOf(SQL_HANDLE_DBC, connection).m_message << "; the server: " << io_server.State();
        SQLHSTMT statement = SQL_NULL_HSTMT;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement));
        EXPECT_EQ((std::vector<std::string>{"42"}), RowsOf(statement, "SELECT 41 + 1"));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
    }
};

// Stopped before the connect: the TCP connect succeeds (the kernel still
// accepts), then no reply comes. The connect gives up once its bound has
// passed, after one session request for its one attempt.
TEST_F(FrozenServerTest, ConnectEndsAtItsBound)
{
    struct Case
    {
        const char* name;
        bool isSasl;
        const char* keys;
        SQLULEN loginTimeout; // 0: the attribute is not set
        const char* state;
        // Over SASL the handshake waits before any session is asked for.
        int openSessions;
    };
    const Case cases[] = {
        {"login time-out", false, "SocketTimeout=30", 2, "HYT00", 1},
        {"login time-out shorter than the socket's", false, "SocketTimeout=3", 1, "HYT00", 1},
        {"socket time-out", false, "SocketTimeout=2", 0, "HYT01", 1},
        {"connection test time-out", false, "ConnectionTestTimeout=2;SocketTimeout=30", 0, "HYT01", 1},
        {"connection test and login time-out", false, "ConnectionTestTimeout=2;SocketTimeout=30", 1, "HYT00", 1},
        {"login time-out over SASL", true, "SocketTimeout=30", 2, "HYT00", 0},
        {"socket time-out over SASL", true, "SocketTimeout=2", 0, "HYT01", 0},
        {"connection test time-out over SASL", true, "ConnectionTestTimeout=2;SocketTimeout=30", 0, "HYT01", 0},
    };
    for (const Case& one : cases)
    {
        SCOPED_TRACE(one.name);
        FrozenServerProcess server =
            one.isSasl
                ? FrozenServerProcess({"--sasl", "PLAIN", "--sasl-user", "frozen", "--sasl-password", "frozen-pass"},
                                      "AuthMech=3;ThriftTransport=1;UID=frozen;PWD=frozen-pass")
                : FrozenServerProcess({});
        ASSERT_GT(server.Port(), 0);
        server.Freeze();
        SQLHDBC connection = NewConnection();
        if (0 != one.loginTimeout)
        {
            ASSERT_EQ(SQL_SUCCESS, SQLSetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT,
                                                     reinterpret_cast<SQLPOINTER>(one.loginTimeout), 0));
        }
        const std::string text = Keys(server, one.keys);
        EXPECT_EQ(SQL_ERROR, ReturnsWithin(server, GUARD, "SQLDriverConnect", [&] {
                      const SQLRETURN connected = Connect(connection, text);
                      // A failed connect's handle goes too: its clean-up is
                      // part of what the application waits for.
                      EXPECT_EQ(one.state, StateOf(SQL_HANDLE_DBC, connection))
                          << DiagnosticOf(SQL_HANDLE_DBC, connection).m_message;
                      EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
                      return connected;
                  }));
        ExpectServerAnswers(server);
        const std::map<std::string, int> calls = server.Calls();
        // The connect's one attempt, and the check after it.
        EXPECT_EQ(one.openSessions + 1, calls.count("OpenSession") ? calls.at("OpenSession") : 0);
    }
}

// A server that opens the session but holds back the reply to the server
// identity the connect asks for next: the login time-out bounds the whole
// connect, not only its first call.
TEST_F(FrozenServerTest, LoginTimeOutBoundsTheWholeConnect)
{
    FrozenServerProcess server({"--fault", "call=GetInfo,occurrence=1,kind=delay,delay=600000"});
    ASSERT_GT(server.Port(), 0);
    SQLHDBC connection = NewConnection();
    ASSERT_EQ(SQL_SUCCESS, SQLSetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(2), 0));
    const std::string text = Keys(server, "SocketTimeout=30");
    EXPECT_EQ(SQL_ERROR, ReturnsWithin(server, GUARD, "SQLDriverConnect", [&] {
                  const SQLRETURN connected = Connect(connection, text);
                  EXPECT_EQ("HYT00", StateOf(SQL_HANDLE_DBC, connection))
                      << DiagnosticOf(SQL_HANDLE_DBC, connection).m_message;
                  EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
                  return connected;
              }));
    ExpectServerAnswers(server);
}

// Connected, then stopped before a statement: the statement ends at its
// bound on every transport, without being sent again, and the connection
// closes afterwards.
TEST_F(FrozenServerTest, StatementEndsAtItsBoundAndDisconnectFollows)
{
    const StatementBound cases[] = {
        {"query time-out", "SocketTimeout=30", 1, "HYT00"},
        {"socket time-out after connect", "SocketTimeoutAfterConnected=1;SocketTimeout=2", 0, "HYT01"},
    };
    for (const Transport& transport : Transports({}))
    {
        for (const StatementBound& one : cases)
        {
            SCOPED_TRACE(transport.name + ", " + one.name);
            FrozenServerProcess server(transport.arguments, transport.keys);
            ASSERT_GT(server.Port(), 0);
            SQLHDBC connection = SQL_NULL_HDBC;
            SQLHSTMT statement = SQL_NULL_HSTMT;
            ConnectStatement(server, one.keys, one, connection, statement);
            if (HasFatalFailure())
            {
                return;
            }
            server.Freeze();
            EXPECT_EQ(SQL_ERROR, ReturnsWithin(server, GUARD, "SQLExecDirect", [&] {
                          const SQLRETURN executed = SQLExecDirect(statement, Text("SELECT 1"), SQL_NTS);
                          EXPECT_EQ(one.state, StateOf(SQL_HANDLE_STMT, statement))
                              << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
                          return executed;
                      }));
            ExpectStatementAndConnectionClose(server, statement, connection);
            ExpectServerAnswers(server);
            const std::map<std::string, int> calls = server.Calls();
            // The statement once, and the check's; at V10 each of the two
            // connects asks the server's identity with a `set -v` of its own.
            EXPECT_EQ(4, calls.count("ExecuteStatement") ? calls.at("ExecuteStatement") : 0);
        }
    }
}

// Stopped between two pages of a result, or answering but holding back the
// second page far longer than any bound: the fetch that needs the next page
// ends at its bound with an error on every transport, not with a run of
// reconnects each as long, nor with the whole wait.
TEST_F(FrozenServerTest, FetchEndsAtItsBoundAndDisconnectFollows)
{
    const StatementBound cases[] = {
        {"query time-out", "SocketTimeout=30", 2, "HYT00"},
        {"socket time-out after connect", "SocketTimeoutAfterConnected=1;SocketTimeout=2", 0, "HYT01"},
    };
    struct Stall
    {
        const char* name;
        std::vector<std::string> arguments;
        bool isFrozen;
    };
    const Stall stalls[] = {
        {"frozen", {"--no-direct-results"}, true},
        // The second page of the server's whole life: on the extension
        // profile a connect fetches nothing (at V10 its `set -v` does).
        {"page held back",
         {"--profile", "spark-extensions", "--no-direct-results", "--fault",
          "call=FetchResults,occurrence=2,kind=delay,delay=60000"},
         false},
    };
    for (const Stall& stall : stalls)
    {
        for (const Transport& transport : Transports(stall.arguments))
        {
            for (const StatementBound& one : cases)
            {
                SCOPED_TRACE(std::string(stall.name) + ", " + transport.name + ", " + one.name);
                FrozenServerProcess server(transport.arguments, transport.keys);
                ASSERT_GT(server.Port(), 0);
                SQLHDBC connection = SQL_NULL_HDBC;
                SQLHSTMT statement = SQL_NULL_HSTMT;
                ConnectStatement(server, std::string(one.keys) + ";RowsFetchedPerBlock=10", one, connection, statement);
                if (HasFatalFailure())
                {
                    return;
                }
                ASSERT_EQ(SQL_SUCCESS,
                          SQLExecDirect(statement,
                                        Text("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < "
                                             "100000) SELECT x FROM n"),
                                        SQL_NTS))
                    << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
                ASSERT_EQ(SQL_SUCCESS, SQLFetch(statement));
                EXPECT_EQ("1", ColumnText(statement, 1));
                if (stall.isFrozen)
                {
                    server.Freeze();
                }
                long fetched = 1;
                EXPECT_EQ(SQL_ERROR, ReturnsWithin(server, GUARD, "SQLFetch", [&] {
                              SQLRETURN result = SQL_SUCCESS;
                              while (SQL_SUCCESS == (result = SQLFetch(statement)))
                              {
                                  ++fetched;
                              }
                              const Diagnostic diagnostic = DiagnosticOf(SQL_HANDLE_STMT, statement);
                              EXPECT_EQ(one.state, diagnostic.m_state) << diagnostic.m_message;
                              ExpectTheWaitNamed(one, "FetchResults", diagnostic);
                              return result;
                          }));
                EXPECT_LT(fetched, 100000);
                ExpectStatementAndConnectionClose(server, statement, connection);
                ExpectServerAnswers(server);
                const std::map<std::string, int> calls = server.Calls();
                if (!stall.isFrozen)
                {
                    // The operation the bound ended was cancelled, then
                    // closed (besides the check's close). A frozen server
                    // can take neither within the bound.
                    EXPECT_LE(1, calls.count("CancelOperation") ? calls.at("CancelOperation") : 0);
                    EXPECT_LE(2, calls.count("CloseOperation") ? calls.at("CloseOperation") : 0);
                }
            }
        }
    }
}

// A server that holds back its answer to the status poll: the statement ends
// at its bound on every transport, and the operation is cancelled and closed
// on the server.
TEST_F(FrozenServerTest, AHeldBackStatusPollEndsAtItsBoundAndTheOperationCloses)
{
    const StatementBound cases[] = {
        {"query time-out", "SocketTimeout=30", 1, "HYT00"},
        {"socket time-out after connect", "SocketTimeoutAfterConnected=1;SocketTimeout=2", 0, "HYT01"},
    };
    for (const Transport& transport :
         Transports({"--no-direct-results", "--fault", "call=GetOperationStatus,occurrence=1,kind=delay,delay=60000"}))
    {
        for (const StatementBound& one : cases)
        {
            SCOPED_TRACE(transport.name + ", " + one.name);
            FrozenServerProcess server(transport.arguments, transport.keys);
            ASSERT_GT(server.Port(), 0);
            SQLHDBC connection = SQL_NULL_HDBC;
            SQLHSTMT statement = SQL_NULL_HSTMT;
            ConnectStatement(server, one.keys, one, connection, statement);
            if (HasFatalFailure())
            {
                return;
            }
            EXPECT_EQ(SQL_ERROR, ReturnsWithin(server, GUARD, "SQLExecDirect", [&] {
                          const SQLRETURN executed = SQLExecDirect(statement, Text("SELECT 1"), SQL_NTS);
                          const Diagnostic diagnostic = DiagnosticOf(SQL_HANDLE_STMT, statement);
                          EXPECT_EQ(one.state, diagnostic.m_state) << diagnostic.m_message;
                          ExpectTheWaitNamed(one, "GetOperationStatus", diagnostic);
                          return executed;
                      }));
            ExpectStatementAndConnectionClose(server, statement, connection);
            ExpectServerAnswers(server);
            const std::map<std::string, int> calls = server.Calls();
            EXPECT_LE(1, calls.count("CancelOperation") ? calls.at("CancelOperation") : 0);
            // The statement's and the check's.
            EXPECT_LE(2, calls.count("CloseOperation") ? calls.at("CloseOperation") : 0);
        }
    }
}

// A server that holds back its answer to a catalog request far longer than
// the query time-out: SQLTables and SQLColumns end at the time-out with
// HYT00 on every transport, the message naming the wait and the key, and the
// statement runs the next call.
TEST_F(FrozenServerTest, AHeldBackCatalogCallEndsAtTheQueryTimeOut)
{
    struct Catalog
    {
        const char* call;
        std::function<SQLRETURN(SQLHSTMT)> run;
    };
    const Catalog catalogs[] = {
        {"GetTables",
         [](SQLHSTMT in_statement) { return SQLTables(in_statement, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); }},
        {"GetColumns",
         [](SQLHSTMT in_statement) {
             return SQLColumns(in_statement, nullptr, 0, Text("default"), SQL_NTS, Text("%"), SQL_NTS, nullptr, 0);
         }},
    };
    const StatementBound bound{"query time-out", "SocketTimeout=30", 2, "HYT00"};
    for (const Catalog& catalog : catalogs)
    {
        for (const Transport& transport :
             Transports({"--fault", std::string("call=") + catalog.call + ",occurrence=1,kind=delay,delay=60000"}))
        {
            SCOPED_TRACE(transport.name + ", " + catalog.call);
            FrozenServerProcess server(transport.arguments, transport.keys);
            ASSERT_GT(server.Port(), 0);
            SQLHDBC connection = SQL_NULL_HDBC;
            SQLHSTMT statement = SQL_NULL_HSTMT;
            ConnectStatement(server, bound.keys, bound, connection, statement);
            if (HasFatalFailure())
            {
                return;
            }
            EXPECT_EQ(SQL_ERROR, ReturnsWithin(server, GUARD, catalog.call, [&] {
                          const SQLRETURN listed = catalog.run(statement);
                          const Diagnostic diagnostic = DiagnosticOf(SQL_HANDLE_STMT, statement);
                          EXPECT_EQ("HYT00", diagnostic.m_state) << diagnostic.m_message;
                          ExpectTheWaitNamed(bound, catalog.call, diagnostic);
                          return listed;
                      }));
            EXPECT_EQ((std::vector<std::string>{"1"}), RowsOf(statement, "SELECT 1"));
            ExpectStatementAndConnectionClose(server, statement, connection);
        }
    }
}

// SQLCancel from another thread while a call waits for a reply the server
// holds back (a page of a result, a catalog request): the call ends with
// HY008 long before the reply would come, on every transport, and the
// statement runs the next one.
TEST_F(FrozenServerTest, SQLCancelEndsACallThatWaitsForTheServer)
{
    struct Wait
    {
        const char* name;
        const char* fault;
        // Before the wait: the statement brought to it (may be empty).
        std::function<void(SQLHSTMT)> prepare;
        std::function<SQLRETURN(SQLHSTMT)> run;
    };
    const Wait waits[] = {
        {"fetch", "call=FetchResults,occurrence=2,kind=delay,delay=60000",
         [](SQLHSTMT in_statement) {
             ASSERT_EQ(SQL_SUCCESS,
                       SQLExecDirect(in_statement,
                                     Text("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < "
                                          "100000) SELECT x FROM n"),
                                     SQL_NTS))
                 << DiagnosticOf(SQL_HANDLE_STMT, in_statement).m_message;
             ASSERT_EQ(SQL_SUCCESS, SQLFetch(in_statement));
         },
         [](SQLHSTMT in_statement) {
             SQLRETURN result = SQL_SUCCESS;
             while (SQL_SUCCESS == (result = SQLFetch(in_statement)))
             {
             }
             return result;
         }},
        {"GetTables", "call=GetTables,occurrence=1,kind=delay,delay=60000", [](SQLHSTMT) {},
         [](SQLHSTMT in_statement) { return SQLTables(in_statement, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); }},
    };
    for (const Wait& wait : waits)
    {
        // The faults count the server's calls from its start: on the
        // extension profile a connect fetches nothing (at V10 its `set -v`
        // does).
        for (const Transport& transport :
             Transports({"--profile", "spark-extensions", "--no-direct-results", "--fault", wait.fault}))
        {
            SCOPED_TRACE(transport.name + ", " + wait.name);
            FrozenServerProcess server(transport.arguments, transport.keys);
            ASSERT_GT(server.Port(), 0);
            SQLHDBC connection = SQL_NULL_HDBC;
            SQLHSTMT statement = SQL_NULL_HSTMT;
            const StatementBound bound{"no bound", "", 0, ""};
            ConnectStatement(server, "SocketTimeout=30;RowsFetchedPerBlock=10", bound, connection, statement);
            if (HasFatalFailure())
            {
                return;
            }
            wait.prepare(statement);
            if (HasFatalFailure())
            {
                return;
            }
            std::future<SQLRETURN> waiting = std::async(std::launch::async, [&] { return wait.run(statement); });
            // Long enough for the call to reach the held-back reply; a cancel
            // that comes earlier ends the call all the same.
            std::this_thread::sleep_for(std::chrono::seconds(1));
            EXPECT_EQ(SQL_SUCCESS, SQLCancel(statement));
            if (std::future_status::ready != waiting.wait_for(GUARD))
            {
                ADD_FAILURE() << wait.name << " was still waiting " << GUARD.count() << " s after SQLCancel";
            }
            EXPECT_EQ(SQL_ERROR, waiting.get());
            const Diagnostic diagnostic = DiagnosticOf(SQL_HANDLE_STMT, statement);
            EXPECT_EQ("HY008", diagnostic.m_state) << diagnostic.m_message;
            EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(statement, SQL_CLOSE));
            EXPECT_EQ((std::vector<std::string>{"1"}), RowsOf(statement, "SELECT 1"));
            ExpectStatementAndConnectionClose(server, statement, connection);
        }
    }
}

// Stopped after a first statement took the connection the connect opened: a
// second statement's first call opens a connection of its own and waits in
// its TLS or SASL handshake, its HTTP request or its first reply. SQLCancel
// from another thread ends it with HY008, a query time-out with HYT00, on
// every transport.
TEST_F(FrozenServerTest, TheOpeningOfAStatementsConnectionEndsAtSQLCancelAndAtTheQueryTimeOut)
{
    const StatementBound bounds[] = {
        {"SQLCancel", "SocketTimeout=30", 0, "HY008"},
        {"query time-out", "SocketTimeout=30", 1, "HYT00"},
    };
    for (const Transport& transport : Transports({}))
    {
        for (const StatementBound& bound : bounds)
        {
            SCOPED_TRACE(transport.name + ", " + bound.name);
            FrozenServerProcess server(transport.arguments, transport.keys);
            ASSERT_GT(server.Port(), 0);
            SQLHDBC connection = SQL_NULL_HDBC;
            SQLHSTMT first = SQL_NULL_HSTMT;
            ConnectStatement(server, bound.keys, bound, connection, first);
            if (HasFatalFailure())
            {
                return;
            }
            EXPECT_EQ((std::vector<std::string>{"1"}), RowsOf(first, "SELECT 1"));
            SQLHSTMT second = SQL_NULL_HSTMT;
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, connection, &second));
            if (0 != bound.queryTimeout)
            {
                ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(second, SQL_ATTR_QUERY_TIMEOUT,
                                                      reinterpret_cast<SQLPOINTER>(bound.queryTimeout), 0));
            }
            server.Freeze();
            std::future<SQLRETURN> waiting = std::async(
                std::launch::async, [&] { return SQLTables(second, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); });
            if (0 == bound.queryTimeout)
            {
                // Long enough for the call to start; a cancel at any moment
                // of it ends it all the same.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                EXPECT_EQ(SQL_SUCCESS, SQLCancel(second));
            }
            if (std::future_status::ready != waiting.wait_for(GUARD))
            {
                ADD_FAILURE() << "SQLTables was still waiting " << GUARD.count() << " s after its bound";
                server.Thaw();
            }
            EXPECT_EQ(SQL_ERROR, waiting.get());
            const Diagnostic diagnostic = DiagnosticOf(SQL_HANDLE_STMT, second);
            EXPECT_EQ(bound.state, diagnostic.m_state) << diagnostic.m_message;
            server.Thaw();
            EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, second));
            ExpectStatementAndConnectionClose(server, first, connection);
        }
    }
}

// A server that stops while statements of one connection run, over every
// transport: each statement ends at its query time-out, and after the server
// goes on the same session serves the next statements, its SET kept, the
// late replies read and dropped on the connections that waited for them:
// the driver opened no other session and closed no connection meanwhile.
TEST_F(FrozenServerTest, TheSessionGoesOnAfterTheServerStoodStill)
{
    for (const Transport& transport : Transports({}))
    {
        SCOPED_TRACE(transport.name);
        FrozenServerProcess server(transport.arguments, transport.keys);
        ASSERT_GT(server.Port(), 0);
        SQLHDBC connection = SQL_NULL_HDBC;
        SQLHSTMT statement = SQL_NULL_HSTMT;
        const StatementBound bound{"query time-out", "", 1, "HYT00"};
        ConnectStatement(server, "", bound, connection, statement);
        if (HasFatalFailure())
        {
            return;
        }
        EXPECT_EQ(SQL_SUCCESS,
                  SQLExecDirect(statement, Text("SET spark.sql.session.timeZone=America/New_York"), SQL_NTS))
            << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(statement, SQL_CLOSE));
        server.Freeze();
        for (int round = 0; round < 2; ++round)
        {
            const SQLRETURN waited = ReturnsWithin(server, GUARD, "SQLExecDirect", [&] {
                return SQLExecDirect(statement, Text("SELECT 41 + 1"), SQL_NTS);
            });
            EXPECT_EQ(SQL_ERROR, waited);
            EXPECT_EQ("HYT00", DiagnosticOf(SQL_HANDLE_STMT, statement).m_state)
                << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
        }
        server.Thaw();
        for (int round = 0; round < 3; ++round)
        {
            EXPECT_EQ(std::vector<std::string>{"1704085200"},
                      RowsOf(statement, "SELECT unix_timestamp(TIMESTAMP '2024-01-01 00:00:00') AS t"))
                << "round " << round;
        }
        ExpectStatementAndConnectionClose(server, statement, connection);
        const std::map<std::string, int> calls = server.Calls();
        EXPECT_EQ(1, calls.count("OpenSession") ? calls.at("OpenSession") : 0);
        EXPECT_EQ(1, calls.count("CloseSession") ? calls.at("CloseSession") : 0);
    }
}

// Killed between two pages of a result: the fetch that needs the next page
// fails as a lost connection (08S01) naming its cause, on every transport,
// once the reconnect has been tried.
TEST_F(FrozenServerTest, FetchFromAKilledServerIsALostConnection)
{
    for (const Transport& transport : Transports({"--no-direct-results"}))
    {
        SCOPED_TRACE(transport.name);
        FrozenServerProcess server(transport.arguments, transport.keys);
        ASSERT_GT(server.Port(), 0);
        SQLHDBC connection = NewConnection();
        ASSERT_EQ(SQL_SUCCESS, Connect(connection, Keys(server, "SocketTimeout=5;RowsFetchedPerBlock=10")))
            << DiagnosticOf(SQL_HANDLE_DBC, connection).m_message;
        SQLHSTMT statement = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement));
        ASSERT_EQ(SQL_SUCCESS,
                  SQLExecDirect(statement,
                                Text("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < "
                                     "100000) SELECT x FROM n"),
                                SQL_NTS))
            << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
        ASSERT_EQ(SQL_SUCCESS, SQLFetch(statement));
        server.Kill();
        long fetched = 1;
        EXPECT_EQ(SQL_ERROR, ReturnsWithin(server, GUARD, "SQLFetch", [&] {
                      SQLRETURN result = SQL_SUCCESS;
                      while (SQL_SUCCESS == (result = SQLFetch(statement)))
                      {
                          ++fetched;
                      }
                      const Diagnostic diagnostic = DiagnosticOf(SQL_HANDLE_STMT, statement);
                      EXPECT_EQ("08S01", diagnostic.m_state) << diagnostic.m_message;
                      // The cause follows (refused, or the connection closed
                      // while the server died), never a count of retries.
                      EXPECT_NE(std::string::npos, diagnostic.m_message.find("failed: ")) << diagnostic.m_message;
                      EXPECT_EQ(std::string::npos, diagnostic.m_message.find("Retry limit")) << diagnostic.m_message;
                      return result;
                  }));
        EXPECT_LT(fetched, 100000);
        ExpectStatementAndConnectionClose(server, statement, connection);
    }
}

// The server drops the connection at the session request, after the SASL or
// TLS handshake went through (HTTPS too): the connect fails (08001) naming a lost
// connection, never guessing at a framing the handshake showed to be right.
// (Binary and HTTP have no handshake: a close without an answer is what a
// server of another framing does too.)
TEST_F(FrozenServerTest, AConnectionLostAtTheSessionRequestIsNoFramingGuess)
{
    for (const Transport& transport : Transports({"--fault", "call=OpenSession,occurrence=1,kind=drop"}))
    {
        if ("SASL PLAIN" != transport.name && "TLS" != transport.name && "HTTPS" != transport.name)
        {
            continue;
        }
        SCOPED_TRACE(transport.name);
        FrozenServerProcess server(transport.arguments, transport.keys);
        ASSERT_GT(server.Port(), 0);
        SQLHDBC connection = NewConnection();
        const std::string text = Keys(server, "SocketTimeout=5");
        EXPECT_EQ(SQL_ERROR, ReturnsWithin(server, GUARD, "SQLDriverConnect", [&] {
                      const SQLRETURN connected = Connect(connection, text);
                      const Diagnostic diagnostic = DiagnosticOf(SQL_HANDLE_DBC, connection);
                      EXPECT_EQ("08001", diagnostic.m_state) << diagnostic.m_message;
                      EXPECT_EQ(std::string::npos, diagnostic.m_message.find("SSL")) << diagnostic.m_message;
                      EXPECT_EQ(std::string::npos, diagnostic.m_message.find("framing")) << diagnostic.m_message;
                      return connected;
                  }));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
    }
}

// Connected, then the server stops answering or goes away: SQLDisconnect
// still comes back, bounded by the socket time-out the connect was given.
TEST_F(FrozenServerTest, DisconnectFromAServerThatStoppedOrWentAway)
{
    struct Case
    {
        const char* name;
        void (ServerProcess::*stop)();
    };
    const Case cases[] = {
        {"stopped", &ServerProcess::Freeze},
        {"killed", &ServerProcess::Kill},
    };
    for (const Case& one : cases)
    {
        SCOPED_TRACE(one.name);
        FrozenServerProcess server({});
        ASSERT_GT(server.Port(), 0);
        SQLHDBC connection = NewConnection();
        ASSERT_EQ(SQL_SUCCESS, Connect(connection, Keys(server, "SocketTimeout=2")))
            << DiagnosticOf(SQL_HANDLE_DBC, connection).m_message;
        (server.*one.stop)();
        EXPECT_EQ(SQL_SUCCESS,
                  ReturnsWithin(server, GUARD, "SQLDisconnect", [&] { return SQLDisconnect(connection); }));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
    }
}

// SSL=1 against a server that speaks no TLS but would take each mechanism in
// the clear: whatever AuthMech says, the connect fails and no session is
// opened, so no credential went over the wire unencrypted.
TEST_F(FrozenServerTest, SslIsNeverDroppedForAnyMechanism)
{
    struct Case
    {
        const char* authMech;
        std::vector<std::string> arguments;
        const char* keys;
    };
    const std::vector<std::string> plain{"--sasl", "PLAIN"};
    const std::vector<std::string> http{"--http", "/cliservice"};
    const char* const httpKeys = "ThriftTransport=2;HTTPPath=/cliservice;UID=u;PWD=p";
    const Case cases[] = {
        {"0", {}, "ThriftTransport=0"}, {"2", plain, "ThriftTransport=1"},
        {"3", plain, "UID=u;PWD=p"},    {"4", plain, "UID=u;PWD=p"},
        {"5", http, httpKeys},          {"6", http, httpKeys},
        {"7", http, httpKeys},          {"8", http, httpKeys},
    };
    for (const Case& one : cases)
    {
        SCOPED_TRACE(std::string("AuthMech=") + one.authMech);
        FrozenServerProcess server(one.arguments, std::string("SSL=1;AuthMech=") + one.authMech + ";" + one.keys);
        ASSERT_GT(server.Port(), 0);
        SQLHDBC connection = NewConnection();
        const std::string text = Keys(server, "SocketTimeout=5");
        EXPECT_EQ(SQL_ERROR, ReturnsWithin(server, GUARD, "SQLDriverConnect", [&] {
                      const SQLRETURN connected = Connect(connection, text);
                      if (SQL_SUCCEEDED(connected))
                      {
                          SQLDisconnect(connection);
                      }
                      return connected;
                  }));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
        const std::map<std::string, int> calls = server.Calls();
        EXPECT_EQ(0u, calls.count("OpenSession"));
    }
}

// SSL=1 against a server that takes the connection but speaks no TLS, over
// the binary and the HTTP transport: the connect fails at once (well before
// the socket time-out) with 08001, saying that the server does not take part
// in TLS. (An HTTP server refuses the handshake's first bytes as a request.)
TEST_F(FrozenServerTest, SslAgainstAPlainServerSaysSoAtOnce)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> arguments;
        const char* keys;
    };
    const Case cases[] = {
        {"binary", {}, "SSL=1;AuthMech=0;ThriftTransport=0"},
        {"HTTP", {"--http", "/cliservice"}, "SSL=1;AuthMech=3;ThriftTransport=2;HTTPPath=/cliservice;UID=u;PWD=p"},
    };
    for (const Case& one : cases)
    {
        SCOPED_TRACE(one.name);
        FrozenServerProcess server(one.arguments, one.keys);
        ASSERT_GT(server.Port(), 0);
        SQLHDBC connection = NewConnection();
        // Longer than the guard: only a connect that knows the cause ends
        // within it.
        const std::string text = Keys(server, "SocketTimeout=30");
        EXPECT_EQ(SQL_ERROR, ReturnsWithin(server, GUARD, "SQLDriverConnect", [&] {
                      const SQLRETURN connected = Connect(connection, text);
                      const Diagnostic diagnostic = DiagnosticOf(SQL_HANDLE_DBC, connection);
                      EXPECT_EQ("08001", diagnostic.m_state) << diagnostic.m_message;
                      EXPECT_NE(std::string::npos, diagnostic.m_message.find("did not take part in the TLS handshake"))
                          << diagnostic.m_message;
                      return connected;
                  }));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
    }
}

// Many connections, each on a thread of its own, while the server stands
// still for longer than their bounds and then goes on. Each connection keeps
// a result open, so that fetch heartbeats (when on) are due during the stop:
// the driver's one heartbeat thread serves them all. A statement during the
// stop ends at its own bound; once the server answers again, each
// connection's statement, catalog call and disconnect go through at once,
// none waiting for another connection's call or for a socket left with a
// longer time-out. Repeated, since a wait shared by connections shows only
// when their calls meet.
TEST_F(FrozenServerTest, ManyConnectionsKeepTheirBoundsThroughAStopAndGoOnAfterIt)
{
    constexpr int CONNECTIONS = 16;
    constexpr int ROUNDS = 3;
    constexpr SQLULEN QUERY_TIMEOUT = 3;
    // Longer than every bound of the connections.
    constexpr std::chrono::seconds STOP{5};
    // A few times the longest bound, well below the 60 s socket time-out
    // the connections did not ask for.
    constexpr std::chrono::seconds AFTER_GUARD{4 * GUARD};
    struct Variant
    {
        const char* name;
        const char* keys;
    };
    const Variant variants[] = {
        {"no heartbeats", ""},
        {"a heartbeat each second", ";EnableFetchHeartbeat=1;FetchHeartbeatInterval=1"},
    };
    struct Connection
    {
        SQLHDBC connection = SQL_NULL_HDBC;
        SQLHSTMT statement = SQL_NULL_HSTMT;
        SQLHSTMT openResult = SQL_NULL_HSTMT;
    };
    const std::string bounds = "SocketTimeout=2;SocketTimeoutAfterConnected=1;RowsFetchedPerBlock=10";
    const std::string manyRows = "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000) "
                                 "SELECT x FROM n";
    const StatementBound bound{"query time-out", "", QUERY_TIMEOUT, ""};
    for (const Variant& variant : variants)
    {
        SCOPED_TRACE(variant.name);
        FrozenServerProcess server({"--no-direct-results"});
        ASSERT_GT(server.Port(), 0);
        // Open through every round, so that the driver manager keeps the
        // driver loaded between them.
        SQLHDBC anchor = NewConnection();
        ASSERT_EQ(SQL_SUCCESS, Connect(anchor, Keys(server, bounds + variant.keys)))
            << DiagnosticOf(SQL_HANDLE_DBC, anchor).m_message << "; the server: " << server.State();
        for (int round = 0; round < ROUNDS; ++round)
        {
            SCOPED_TRACE("round " + std::to_string(round + 1));
            std::vector<Connection> connections(CONNECTIONS);
            for (Connection& one : connections)
            {
                ConnectStatement(server, bounds + variant.keys, bound, one.connection, one.statement);
                ASSERT_FALSE(HasFatalFailure());
                ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, one.connection, &one.openResult));
                ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(one.openResult, Text(manyRows), SQL_NTS))
                    << DiagnosticOf(SQL_HANDLE_STMT, one.openResult).m_message;
                ASSERT_EQ(SQL_SUCCESS, SQLFetch(one.openResult));
            }
            std::promise<void> resumed;
            const std::shared_future<void> isResumed = resumed.get_future().share();
            server.Freeze();
            std::vector<std::future<void>> threads;
            for (Connection& one : connections)
            {
                threads.push_back(std::async(std::launch::async, [&one, isResumed] {
                    EXPECT_EQ(SQL_ERROR, SQLExecDirect(one.statement, Text("SELECT 1"), SQL_NTS))
                        << "a statement on the stopped server did not fail";
                    const std::string state = StateOf(SQL_HANDLE_STMT, one.statement);
                    EXPECT_TRUE("HYT00" == state || "HYT01" == state)
                        << state << ": " << DiagnosticOf(SQL_HANDLE_STMT, one.statement).m_message;
                    isResumed.wait();
                    EXPECT_EQ((std::vector<std::string>{"1"}), RowsOf(one.statement, "SELECT 1"));
                    EXPECT_EQ(SQL_SUCCESS, SQLTables(one.statement, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0))
                        << DiagnosticOf(SQL_HANDLE_STMT, one.statement).m_message;
                    ResultRows(one.statement);
                    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, one.openResult));
                    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, one.statement));
                    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(one.connection))
                        << DiagnosticOf(SQL_HANDLE_DBC, one.connection).m_message;
                    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, one.connection));
                }));
            }
            // Holds the server still; no elapsed time is asserted.
            std::this_thread::sleep_for(STOP);
            server.Thaw();
            resumed.set_value();
            const auto guardEnd = std::chrono::steady_clock::now() + AFTER_GUARD;
            for (size_t i = 0; i < threads.size(); ++i)
            {
                if (std::future_status::ready != threads[i].wait_until(guardEnd))
                {
                    ADD_FAILURE() << "connection " << i << " was still waiting " << AFTER_GUARD.count()
                                  << " s after the server went on";
                }
                threads[i].get();
            }
        }
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(anchor)) << DiagnosticOf(SQL_HANDLE_DBC, anchor).m_message;
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, anchor));
        const std::map<std::string, int> calls = server.Calls();
        // Every connection's statement before the stop and after it, in
        // every round.
        EXPECT_LE(2 * CONNECTIONS * ROUNDS, calls.count("ExecuteStatement") ? calls.at("ExecuteStatement") : 0);
        EXPECT_LE(CONNECTIONS * ROUNDS, calls.count("GetTables") ? calls.at("GetTables") : 0);
    }
}

TempDirectory* FrozenServerTest::s_certificates = nullptr;
bool FrozenServerTest::s_madeCertificates = false;

} // namespace
