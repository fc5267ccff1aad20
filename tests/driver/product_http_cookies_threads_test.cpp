// The product over HTTP through unixODBC, its statements on pooled HTTP
// connections of one ODBC connection: the test server gives each connection
// a session cookie of its own on its first reply, and every later request of
// that connection has to send that cookie back, also when other connections
// are made meanwhile and when statements run on several threads at once.
#include "unixodbc_testing.h"

#include <TestServer/HS2Server.h>

#include <csignal>
#include <map>
#include <string>
#include <thread>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;
using FerrowTestServer::HttpRequestRecord;
using FerrowTestServer::ServerOptions;

namespace {

const char COOKIE[] = "ferrowsession";

// Pages of 10 over 35 rows.
const char NUMBERS[] = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 35) SELECT x FROM c";

std::vector<std::string> Numbers(int in_count)
{
    std::vector<std::string> rows;
    for (int i = 1; i <= in_count; ++i)
    {
        rows.push_back(std::to_string(i));
    }
    return rows;
}

class ProductHttpCookiesTest : public UnixODBCTest
{
protected:
    ProductHttpCookiesTest() : m_server(new HS2Server(Options())), m_port(m_server->Start()) {}

    static ServerOptions Options()
    {
        ServerOptions options;
        options.transport = FerrowTestServer::TransportKind::Http;
        options.http.auth = FerrowTestServer::HttpAuthKind::Basic;
        options.http.user = "ferrow";
        options.http.password = "secret";
        options.http.sessionCookie = COOKIE;
        return options;
    }

    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        UnixODBCTest::SetUp();
    }

    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI"}};
    }

    void Connect()
    {
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        const std::string text = "DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(m_port) +
                                 ";AuthMech=3;UID=ferrow;PWD=secret;ThriftTransport=2;HTTPPath=/cliservice;"
                                 "UseNativeQuery=1;EnableDirectResults=0;RowsFetchedPerBlock=10;HTTPAuthCookies=" +
                                 COOKIE;
        const SQLRETURN connected =
            SQLDriverConnect(m_connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        ASSERT_EQ(SQL_SUCCESS, connected) << DiagnosticOf(SQL_HANDLE_DBC, m_connection).m_message;
    }

    SQLHSTMT NewStatement()
    {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement));
        return statement;
    }

    // The first column of the next in_count rows.
    static std::vector<std::string> Fetch(SQLHSTMT in_statement, int in_count)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < in_count && SQL_SUCCEEDED(SQLFetch(in_statement)); ++i)
        {
            rows.push_back(ColumnText(in_statement, 1));
        }
        return rows;
    }

    // Each request after the first of its connection sent back exactly the
    // cookie the server gave that connection; the number of connections.
    size_t ExpectEachConnectionKeptItsCookie() const
    {
        std::map<int, size_t> seen;
        for (const HttpRequestRecord& request : m_server->HttpRequests())
        {
            if (0 != seen[request.connection]++)
            {
                EXPECT_EQ(std::string(COOKIE) + "=c" + std::to_string(request.connection), request.Header("cookie"))
                    << "request " << request.number << " on connection " << request.connection;
            }
        }
        return seen.size();
    }

    std::unique_ptr<HS2Server> m_server;
    int m_port;
};

} // namespace

// A statement's connection keeps its cookie while another statement's new
// connection gets one of its own.
TEST_F(ProductHttpCookiesTest, ANewPooledConnectionLeavesTheCookiesOfTheOthers)
{
    Connect();
    SQLHSTMT first = NewStatement();
    SQLHSTMT second = NewStatement();
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(first, Text(NUMBERS), SQL_NTS));
    std::vector<std::string> firstRows = Fetch(first, 1);
    // Open while the first is: the second needs a connection of its own.
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(second, Text(NUMBERS), SQL_NTS));
    EXPECT_EQ(Numbers(35), Fetch(second, 100));
    for (const std::string& row : Fetch(first, 100))
    {
        firstRows.push_back(row);
    }
    EXPECT_EQ(Numbers(35), firstRows);
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, first));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, second));
    EXPECT_LE(2u, ExpectEachConnectionKeptItsCookie());
}

// Statements on several threads at once, each on its pooled connection.
TEST_F(ProductHttpCookiesTest, StatementsOnSeveralThreadsEachSendTheirConnectionsCookie)
{
    Connect();
    const size_t threads = 4;
    std::vector<std::vector<std::string>> results(threads);
    {
        std::vector<std::thread> workers;
        for (size_t t = 0; t < threads; ++t)
        {
            workers.emplace_back([this, t, &results] {
                SQLHSTMT statement = NewStatement();
                for (int round = 0; round < 3; ++round)
                {
                    if (!SQL_SUCCEEDED(SQLExecDirect(statement, Text(NUMBERS), SQL_NTS)))
                    {
                        results[t].push_back("<error " + StateOf(SQL_HANDLE_STMT, statement) + ">");
                        continue;
                    }
                    for (const std::string& row : Fetch(statement, 100))
                    {
                        results[t].push_back(row);
                    }
                    SQLFreeStmt(statement, SQL_CLOSE);
                }
                SQLFreeHandle(SQL_HANDLE_STMT, statement);
            });
        }
        for (std::thread& worker : workers)
        {
            worker.join();
        }
    }
    std::vector<std::string> expected;
    for (int round = 0; round < 3; ++round)
    {
        for (const std::string& row : Numbers(35))
        {
            expected.push_back(row);
        }
    }
    for (size_t t = 0; t < threads; ++t)
    {
        EXPECT_EQ(expected, results[t]) << "thread " << t;
    }
    EXPECT_LE(2u, ExpectEachConnectionKeptItsCookie());
}
