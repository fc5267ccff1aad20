// The fault-emulation keys as an application sees them: the product through
// unixODBC against the test server in this process, with the driver
// configuration's test switch on (or, built with
// FERROW_FAULT_EMULATION_SWITCH_OFF, off: then every key is ignored and
// named once in the log). Fetch, INSERT and SQLSTATE errors, the DELETE
// rewrite, the emulated HTTP answers and the cancellation test.
#include "te_tls_testing.h"
#include "unixodbc_testing.h"

#include <TestServer/HS2Server.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;
using FerrowTestServer::ServerOptions;
using FerrowTestServer::TransportKind;

namespace {

const char BINARY[] = "AuthMech=0;ThriftTransport=0;";
const char HTTP[] = "AuthMech=3;UID=ferrow;PWD=secret;ThriftTransport=2;HTTPPath=/cliservice;";
// Five rows, one per FetchResults page.
const char FIVE_ROWS[] = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5) "
                         "SELECT x FROM c";
const char SELECT_FIVE_ROWS[] = "SELECT x FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                "WHERE x < 5) SELECT x FROM c) AS t";
// Runs far longer than any test: only a cancel ends it.
const char LONG_COUNT[] = "SELECT count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                          "WHERE x < 1000000000) SELECT x FROM c) AS t";

#ifndef FERROW_FAULT_EMULATION_SWITCH_OFF
// A CA and a server certificate for 127.0.0.1, made once per program.
class Certificates : public ::testing::Environment
{
public:
    void SetUp() override
    {
        s_directory.reset(new TempDirectory("ferrow-fault-emulation-certs-"));
        CertificateMaker maker(*s_directory);
        s_made = maker.Issue("server", "/CN=127.0.0.1", "subjectAltName=DNS:localhost,IP:127.0.0.1");
    }
    void TearDown() override { s_directory.reset(); }
    static std::string At(const std::string& in_name) { return *s_directory / in_name; }
    static bool Made() { return s_made; }

private:
    static std::unique_ptr<TempDirectory> s_directory;
    static bool s_made;
};
std::unique_ptr<TempDirectory> Certificates::s_directory;
bool Certificates::s_made = false;
::testing::Environment* const s_certificates = ::testing::AddGlobalTestEnvironment(new Certificates());
#endif

struct Outcome
{
    SQLRETURN result = SQL_SUCCESS;
    Diagnostic diagnostic;
};

class ProductFaultEmulationTest : public UnixODBCTest
{
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        UnixODBCTest::SetUp();
#ifndef FERROW_FAULT_EMULATION_SWITCH_OFF
        // The [Driver] section is the file's last: the switch lands in it.
        std::ofstream(m_directory / "tavro.ferrowodbc.ini", std::ios::app) << "EnableTestSettings=1\n";
#endif
    }

    void TearDown() override
    {
        Disconnect();
        UnixODBCTest::TearDown();
        m_server.reset();
    }

    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI"}};
    }

    const char* LogLevel() const override { return "WARNING"; }

    void StartServer(TransportKind in_transport = TransportKind::Binary)
    {
        ServerOptions options;
        options.transport = in_transport;
#ifndef FERROW_FAULT_EMULATION_SWITCH_OFF
        if (TransportKind::Https == in_transport)
        {
            options.http.certificate = Certificates::At("server.pem");
            options.http.privateKey = Certificates::At("server.key");
        }
#endif
        if (TransportKind::Binary != in_transport)
        {
            options.http.auth = FerrowTestServer::HttpAuthKind::Basic;
            options.http.user = "ferrow";
            options.http.password = "secret";
        }
        m_server = std::make_unique<HS2Server>(options);
        m_port = m_server->Start();
    }

    // Pages of one row; without direct results every page is a
    // FetchResults call.
    Outcome Connect(const std::string& in_keys, const char* in_transport = BINARY)
    {
        Disconnect();
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        const std::string text = "DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(m_port) + ";" +
                                 in_transport + "UseNativeQuery=1;EnableDirectResults=0;RowsFetchedPerBlock=1;" +
                                 in_keys;
        Outcome outcome;
        outcome.result =
            SQLDriverConnect(m_connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        outcome.diagnostic = DiagnosticOf(SQL_HANDLE_DBC, m_connection);
        if (SQL_SUCCEEDED(outcome.result))
        {
            EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
        }
        return outcome;
    }

    void Disconnect()
    {
        if (SQL_NULL_HSTMT != m_statement)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, m_statement));
            m_statement = SQL_NULL_HSTMT;
        }
        if (SQL_NULL_HDBC != m_connection)
        {
            SQLDisconnect(m_connection);
            EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, m_connection));
            m_connection = SQL_NULL_HDBC;
        }
    }

    Outcome Execute(const std::string& in_statement)
    {
        Outcome outcome;
        outcome.result = SQLExecDirect(m_statement, Text(in_statement), SQL_NTS);
        outcome.diagnostic = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
        return outcome;
    }

    // Fetches until the end or the first failure: the rows fetched and the
    // failure.
    std::pair<int, Outcome> FetchAll()
    {
        int rows = 0;
        Outcome outcome;
        for (int guard = 0; guard < 100; ++guard)
        {
            outcome.result = SQLFetch(m_statement);
            if (SQL_SUCCESS != outcome.result)
            {
                if (SQL_NO_DATA != outcome.result)
                {
                    outcome.diagnostic = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
                }
                break;
            }
            ++rows;
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return {rows, outcome};
    }

    // The server's record of the statements it took with this text.
    size_t Executed(const std::string& in_statement) const
    {
        size_t count = 0;
        for (const auto& call : m_server->Calls())
        {
            count += ("ExecuteStatement" == call.call && in_statement == call.statement) ? 1 : 0;
        }
        return count;
    }

    std::string Logs() const { return DriverLogsIn(m_directory.Path()); }

    std::unique_ptr<HS2Server> m_server;
    int m_port = 0;
};

} // namespace

#ifndef FERROW_FAULT_EMULATION_SWITCH_OFF

// Without reconnects the emulated transport errors reach the application
// as they are; with them, the driver's recovery would heal them.
TEST_F(ProductFaultEmulationTest, FetchErrorsReachTheApplicationAtTheirPage)
{
    StartServer();
    ASSERT_EQ(SQL_SUCCESS, Connect("EnableErrorEmulation=1;FetchErrEmulationInfo=0;AutoReconnect=0").result);
    ASSERT_EQ(SQL_SUCCESS, Execute(SELECT_FIVE_ROWS).result);
    std::pair<int, Outcome> fetched = FetchAll();
    EXPECT_EQ(0, fetched.first);
    EXPECT_EQ(SQL_ERROR, fetched.second.result);
    EXPECT_EQ("08S01", fetched.second.diagnostic.m_state) << fetched.second.diagnostic.m_message;
    // A WITH query is never emulated.
    ASSERT_EQ(SQL_SUCCESS, Execute(FIVE_ROWS).result);
    fetched = FetchAll();
    EXPECT_EQ(5, fetched.first) << fetched.second.diagnostic.m_message;
    EXPECT_EQ(SQL_NO_DATA, fetched.second.result);

    // The driver error, raised before the third page is asked for.
    ASSERT_EQ(SQL_SUCCESS, Connect("EnableErrorEmulation=1;FetchErrEmulationInfo=2:1:0;AutoReconnect=0").result);
    const size_t pagesBefore = m_server->CallCount("FetchResults");
    ASSERT_EQ(SQL_SUCCESS, Execute(SELECT_FIVE_ROWS).result);
    fetched = FetchAll();
    EXPECT_EQ(SQL_ERROR, fetched.second.result);
    EXPECT_EQ("HY000", fetched.second.diagnostic.m_state);
    EXPECT_NE(std::string::npos, fetched.second.diagnostic.m_message.find("the fetch failed as configured"))
        << fetched.second.diagnostic.m_message;
    EXPECT_EQ(pagesBefore + 2, m_server->CallCount("FetchResults"));

    // Not an exception class at all: an error, and the process goes on.
    ASSERT_EQ(SQL_SUCCESS, Connect("EnableErrorEmulation=1;FetchErrEmulationInfo=0:0:3;AutoReconnect=0").result);
    ASSERT_EQ(SQL_SUCCESS, Execute(SELECT_FIVE_ROWS).result);
    fetched = FetchAll();
    EXPECT_EQ(SQL_ERROR, fetched.second.result);
    EXPECT_NE("", fetched.second.diagnostic.m_state);
}

TEST_F(ProductFaultEmulationTest, TheFirstInsertFailsAfterTheServerTookItAndTheSecondSucceeds)
{
    StartServer();
    ASSERT_EQ(SQL_SUCCESS,
              Connect("EnableErrorEmulation=1;InsertStmtTTransportExceptionAtExecuteStatement=1;AutoReconnect=0")
                  .result);
    ASSERT_EQ(SQL_SUCCESS, Execute("CREATE TABLE emulated_rows (x INT)").result);
    const Outcome first = Execute("INSERT INTO emulated_rows VALUES (1)");
    EXPECT_EQ(SQL_ERROR, first.result);
    EXPECT_NE(std::string::npos, first.diagnostic.m_message.find("Error Emulation: Thrift Transport Exception."))
        << first.diagnostic.m_message;
    SQLFreeStmt(m_statement, SQL_CLOSE);
    // The connection may have been given up: a new one sees the row.
    ASSERT_EQ(SQL_SUCCESS, Connect("EnableErrorEmulation=1").result);
    EXPECT_EQ(std::vector<std::string>{"1"}, RowsOf(m_statement, "SELECT count(*) FROM emulated_rows"));
    EXPECT_TRUE(SQL_SUCCEEDED(Execute("INSERT INTO emulated_rows VALUES (2)").result));
    SQLFreeStmt(m_statement, SQL_CLOSE);
    EXPECT_EQ(std::vector<std::string>{"2"}, RowsOf(m_statement, "SELECT count(*) FROM emulated_rows"));
}

TEST_F(ProductFaultEmulationTest, EveryExecutionReportsTheEmulatedSqlState)
{
    StartServer();
    ASSERT_EQ(SQL_SUCCESS, Connect("EnableErrorEmulation=1;ApiCallForSqlStateEmulation= ExecuteStatement ;"
                                   "EmulatedSqlState=42S02")
                               .result);
    for (const char* statement : {"SELECT 1", "SELECT 2"})
    {
        const Outcome executed = Execute(statement);
        EXPECT_EQ(SQL_ERROR, executed.result);
        EXPECT_EQ("42S02", executed.diagnostic.m_state);
        EXPECT_NE(std::string::npos, executed.diagnostic.m_message.find("SQLState emulation error."))
            << executed.diagnostic.m_message;
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
    const Outcome refused =
        Connect("EnableErrorEmulation=1;ApiCallForSqlStateEmulation=ExecuteStatement;EmulatedSqlState=42S0");
    EXPECT_EQ(SQL_ERROR, refused.result);
    EXPECT_NE(std::string::npos, refused.diagnostic.m_message.find("42S0")) << refused.diagnostic.m_message;
}

TEST_F(ProductFaultEmulationTest, ADeleteAnswersOneRowOfOneAndDeletexIsSentAsItIs)
{
    StartServer();
    // The driver is told that DELETE statements answer rows.
    ASSERT_EQ(SQL_SUCCESS,
              Connect("EnableErrorEmulation=1;ConvertDeleteStmtToSelect1=1;NonRowcountQueryPrefixes=DELETE").result);
    EXPECT_EQ(std::vector<std::string>{"1"}, RowsOf(m_statement, "DELETE FROM nowhere"));
    EXPECT_EQ(0u, Executed("DELETE FROM nowhere"));
    Execute("DELETEX FROM nowhere");
    SQLFreeStmt(m_statement, SQL_CLOSE);
    EXPECT_EQ(1u, Executed("DELETEX FROM nowhere"));
}

TEST_F(ProductFaultEmulationTest, EmulatedHttpAnswersEndTheCallAsTheRealAnswerWould)
{
    StartServer(TransportKind::Http);
    // The connection's first counted call is its OpenSession: a 429 that
    // names one second, waited, then the call sent once.
    const Outcome waited = Connect("EnableErrorEmulation=1;HTTPRetryRespEmulationInfo=0:429:1", HTTP);
    EXPECT_EQ(SQL_SUCCESS, waited.result) << waited.diagnostic.m_message;
    EXPECT_EQ(1u, m_server->CallCount("OpenSession"));
    if (SQL_SUCCEEDED(waited.result))
    {
        EXPECT_EQ(std::vector<std::string>{"7"}, RowsOf(m_statement, "SELECT 7"));
    }

    const Outcome timedOut =
        Connect("EnableErrorEmulation=1;HTTPRetryRespEmulationInfo=0:429:1,1:429:1;RateLimitRetryTimeout=1", HTTP);
    EXPECT_EQ(SQL_ERROR, timedOut.result);
    EXPECT_NE(std::string::npos, timedOut.diagnostic.m_message.find("retry time-out"))
        << timedOut.diagnostic.m_message;

    const Outcome missing = Connect("EnableErrorEmulation=1;HTTPRetryRespEmulationInfo=0:429:1:0", HTTP);
    EXPECT_EQ(SQL_ERROR, missing.result);
    EXPECT_EQ("08S01", missing.diagnostic.m_state) << missing.diagnostic.m_message;

    const Outcome serverError = Connect("EnableErrorEmulation=1;HTTPRetryRespEmulationInfo=0:500:1:1:1", HTTP);
    EXPECT_EQ(SQL_ERROR, serverError.result);
    EXPECT_NE(std::string::npos, serverError.diagnostic.m_message.find("Emulating server 500 with TEST_ERR_MSG"))
        << serverError.diagnostic.m_message;
    EXPECT_EQ(1u, m_server->CallCount("OpenSession")) << "no emulated call reached the server";
}

TEST_F(ProductFaultEmulationTest, AnArmedTlsErrorFailsTheFetchAsALostTlsLinkWould)
{
    ASSERT_TRUE(Certificates::Made());
    StartServer(TransportKind::Https);
    // One FetchResults skipped, the next one armed: the second page fails.
    const Outcome connected = Connect("SSL=1;TrustedCerts=" + Certificates::At("ca.pem") +
                                          ";AutoReconnect=0;EnableSslErrorEmulation=1;"
                                          "ThriftApiForSslErrorEmulation=fetchresults;"
                                          "NumThriftApiCallsToSkipBeforeSslErrorEmulation=1",
                                      HTTP);
    ASSERT_EQ(SQL_SUCCESS, connected.result) << connected.diagnostic.m_message;
    ASSERT_EQ(SQL_SUCCESS, Execute(FIVE_ROWS).result);
    const std::pair<int, Outcome> fetched = FetchAll();
    EXPECT_EQ(1, fetched.first);
    EXPECT_EQ(SQL_ERROR, fetched.second.result);
    EXPECT_EQ("08S01", fetched.second.diagnostic.m_state) << fetched.second.diagnostic.m_message;
    EXPECT_NE(std::string::npos, fetched.second.diagnostic.m_message.find("Emulated SSL error message"))
        << fetched.second.diagnostic.m_message;
}

TEST_F(ProductFaultEmulationTest, OnlyAQueryCancelledInTimePassesTheCancellationTest)
{
    StartServer();
    ASSERT_EQ(SQL_SUCCESS, Connect("EnableQueryCancellationTest=1").result);
    // Ran to its end: not cancelled.
    Outcome executed = Execute("SELECT 1");
    EXPECT_EQ(SQL_ERROR, executed.result);
    EXPECT_NE(std::string::npos, executed.diagnostic.m_message.find("the query was not cancelled"))
        << executed.diagnostic.m_message;
    SQLFreeStmt(m_statement, SQL_CLOSE);

    const auto cancelWhenRunning = [&](std::chrono::milliseconds in_after) {
        std::thread executing([&] { executed = Execute(LONG_COUNT); });
        // Cancel once the server holds the statement.
        while (0 == Executed(LONG_COUNT))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(in_after);
        EXPECT_EQ(SQL_SUCCESS, SQLCancel(m_statement));
        executing.join();
        SQLFreeStmt(m_statement, SQL_CLOSE);
    };
    cancelWhenRunning(std::chrono::milliseconds(0));
    EXPECT_EQ(SQL_ERROR, executed.result);
    EXPECT_EQ("HY008", executed.diagnostic.m_state) << executed.diagnostic.m_message;

    // Allowed no whole second: a cancel two seconds in is too late.
    StartServer();
    ASSERT_EQ(SQL_SUCCESS, Connect("EnableQueryCancellationTest=1;QueryCancellationTestMaxDuration=0").result);
    cancelWhenRunning(std::chrono::milliseconds(2000));
    EXPECT_EQ(SQL_ERROR, executed.result);
    EXPECT_NE(std::string::npos, executed.diagnostic.m_message.find("later than QueryCancellationTestMaxDuration"))
        << executed.diagnostic.m_message;
}

#else

namespace {

size_t Occurrences(const std::string& in_text, const std::string& in_part)
{
    size_t count = 0;
    for (size_t at = in_text.find(in_part); std::string::npos != at; at = in_text.find(in_part, at + 1))
    {
        ++count;
    }
    return count;
}

} // namespace

TEST_F(ProductFaultEmulationTest, WithTheSwitchOffEveryKeyIsIgnoredAndNamedOnce)
{
    StartServer();
    const char* const keys[] = {"EnableErrorEmulation", "FetchErrEmulationInfo", "SuppressReconnect",
                                "InsertStmtTTransportExceptionAtExecuteStatement", "ConvertDeleteStmtToSelect1",
                                "ApiCallForSqlStateEmulation", "EmulatedSqlState", "HTTPRetryRespEmulationInfo",
                                "EnableQueryCancellationTest", "QueryCancellationTestMaxDuration"};
    ASSERT_EQ(SQL_SUCCESS, Connect("EnableErrorEmulation=1;FetchErrEmulationInfo=0;SuppressReconnect=1;"
                                   "InsertStmtTTransportExceptionAtExecuteStatement=1;ConvertDeleteStmtToSelect1=1;"
                                   "ApiCallForSqlStateEmulation=ExecuteStatement;EmulatedSqlState=42S0;"
                                   "HTTPRetryRespEmulationInfo=0:500:1:1:1;EnableQueryCancellationTest=1;"
                                   "QueryCancellationTestMaxDuration=0")
                               .result);
    std::pair<int, Outcome> fetched;
    ASSERT_EQ(SQL_SUCCESS, Execute(SELECT_FIVE_ROWS).result);
    fetched = FetchAll();
    EXPECT_EQ(5, fetched.first) << fetched.second.diagnostic.m_message;
    ASSERT_EQ(SQL_SUCCESS, Execute("CREATE TABLE plain_rows (x INT)").result);
    SQLFreeStmt(m_statement, SQL_CLOSE);
    EXPECT_TRUE(SQL_SUCCEEDED(Execute("INSERT INTO plain_rows VALUES (1)").result));
    SQLFreeStmt(m_statement, SQL_CLOSE);
    EXPECT_EQ(std::vector<std::string>{"1"}, RowsOf(m_statement, "SELECT count(*) FROM plain_rows"));
    // Sent as written.
    Execute("DELETE FROM plain_rows");
    SQLFreeStmt(m_statement, SQL_CLOSE);
    EXPECT_EQ(1u, Executed("DELETE FROM plain_rows"));
    Disconnect();

    const std::string logs = Logs();
    const std::string warning = "Test settings ignored because EnableTestSettings is off";
    ASSERT_EQ(1u, Occurrences(logs, warning)) << logs;
    // "...: name, name, name" on one line.
    const size_t at = logs.find(warning);
    const size_t listAt = logs.find(": ", at) + 2;
    std::stringstream list(logs.substr(listAt, logs.find('\n', listAt) - listAt));
    std::vector<std::string> named;
    for (std::string name; std::getline(list, name, ',');)
    {
        named.push_back(name.substr(name.find_first_not_of(' ')));
    }
    for (const char* key : keys)
    {
        EXPECT_EQ(1, std::count(named.begin(), named.end(), key)) << key;
    }
    EXPECT_EQ(std::string::npos, logs.find("Error emulation feature has been enabled")) << logs;
}

#endif
