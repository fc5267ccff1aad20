// The product library through unixODBC against the test server in this
// process: SQLCancel from another thread ends a long statement over binary
// and over HTTP(S), a query time-out and a failed statement leave no operation
// open on the server, every server call the server holds back ends at the
// query time-out and at SQLCancel on every transport (on a fresh connection
// too), and statements of many megabytes are prepared.
#include "product_transports_testing.h"

#include <TestServer/HS2Server.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;
using FerrowTestServer::OperationRecord;
using FerrowTestServer::ServerOptions;
using FerrowTestServer::TransportKind;

namespace {

// Runs far longer than any test: only a cancel or a time-out ends it.
const char kLongCount[] = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000) "
                          "SELECT count(*) FROM c";

// TOperationState values.
constexpr std::int32_t kCanceledState = 3;
constexpr std::int32_t kErrorState = 5;

class ProductCancelTest : public ProductTransportTest
{
protected:
    // The server stops and starts again on its port (binary transport),
    // knowing none of the sessions and operations it had.
    void RestartServer()
    {
        ServerOptions options;
        options.port = m_server->Port();
        options.transport = m_serverOptions.transport;
        options.http = m_serverOptions.http;
        options.tls = m_serverOptions.tls;
        options.sasl = m_serverOptions.sasl;
        options.sessions = m_sessionRules;
        m_server.reset();
        m_server = std::make_unique<HS2Server>(options);
        ASSERT_EQ(options.port, m_server->Start());
    }
};

enum class CancelAt
{
    BeforeTheHandle, // while the server holds its ExecuteStatement reply
    WhilePolling
};

class ProductSqlCancelTest : public ProductCancelTest,
                             public ::testing::WithParamInterface<std::tuple<Transport, CancelAt>>
{
};

TEST_P(ProductSqlCancelTest, EndsALongStatementAndItsOperation)
{
    ConnectOver(std::get<0>(GetParam()));
    const std::size_t polls = m_server->CallCount("GetOperationStatus");
    SQLRETURN executed = SQL_SUCCESS;
    Diagnostic diagnostic;
    std::thread executing([&] {
        executed = SQLExecDirect(m_statement, Text(kLongCount), SQL_NTS);
        diagnostic = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
    });
    const bool isRunning = OperationOf(kLongCount).has_value() &&
                           (CancelAt::BeforeTheHandle == std::get<1>(GetParam()) || ServerTookAPoll(polls));
    const SQLRETURN cancelled = SQLCancel(m_statement);
    executing.join();
    ASSERT_TRUE(isRunning);
    EXPECT_EQ(SQL_SUCCESS, cancelled);
    EXPECT_EQ(SQL_ERROR, executed);
    EXPECT_EQ("HY008", diagnostic.m_state) << diagnostic.m_message;

    const std::optional<OperationRecord> record = OperationOf(kLongCount, true);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(kCanceledState, record->state);
    EXPECT_LE(1u, m_server->CallCount("CancelOperation"));
    EXPECT_FALSE(IsOpenOnServer(*record));
    ExpectTheHandleServesTheNextStatement();
}

INSTANTIATE_TEST_SUITE_P(TransportsAndMoments, ProductSqlCancelTest,
                         ::testing::Combine(::testing::Values(kBinary, kHttp, kHttps),
                                            ::testing::Values(CancelAt::BeforeTheHandle, CancelAt::WhilePolling)),
                         [](const ::testing::TestParamInfo<std::tuple<Transport, CancelAt>>& in_info) {
                             return std::string(std::get<0>(in_info.param).name) +
                                    (CancelAt::WhilePolling == std::get<1>(in_info.param) ? "WhilePolling"
                                                                                          : "BeforeTheHandle");
                         });

// A long statement cancelled half a second after it starts, round after
// round on one connection, no time-out key set: it reads as cancelled every
// time, and never as a time-out, since no wait has one (a bound a cancel set
// on a connection, or a deadline counted from a time-out of 0, would end a
// later wait early). FERROW_CANCEL_ROUNDS sets the rounds (default 15).
class ProductUnboundedCancelTest : public ProductCancelTest, public ::testing::WithParamInterface<Transport>
{
};

TEST_P(ProductUnboundedCancelTest, AStatementCancelledAtHalfASecondIsCancelledNeverTimedOut)
{
    ConnectOver(GetParam());
    const char* value = std::getenv("FERROW_CANCEL_ROUNDS");
    const int rounds = (nullptr != value && std::atoi(value) > 0) ? std::atoi(value) : 15;
    for (int round = 0; round < rounds && !HasFailure(); ++round)
    {
        SQLRETURN executed = SQL_SUCCESS;
        Diagnostic diagnostic;
        std::promise<void> started;
        std::thread executing([&] {
            started.set_value();
            executed = SQLExecDirect(m_statement, Text(kLongCount), SQL_NTS);
            diagnostic = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
        });
        started.get_future().wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const SQLRETURN cancelled = SQLCancel(m_statement);
        executing.join();
        EXPECT_EQ(SQL_SUCCESS, cancelled) << "round " << round;
        EXPECT_EQ(SQL_ERROR, executed) << "round " << round;
        EXPECT_EQ("HY008", diagnostic.m_state) << "round " << round << ": " << diagnostic.m_message;
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
    }
    ExpectTheHandleServesTheNextStatement();
}

INSTANTIATE_TEST_SUITE_P(Transports, ProductUnboundedCancelTest,
                         ::testing::Values(kBinary, kSasl, kTls, kHttp, kHttps),
                         [](const ::testing::TestParamInfo<Transport>& in_info) { return in_info.param.name; });

// Round after round, the first of each connection included: SQLCancel
// succeeds or, when it fails, says why; the statement always reads as
// cancelled, and its operation is cancelled before it is closed.
TEST_F(ProductCancelTest, RepeatedCancelsOverHttpsAnswerWithAReasonEveryTime)
{
    ConnectOver(kHttps);
    ASSERT_FALSE(HasFatalFailure());
    const std::string text = "DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(m_server->Port()) + ";" +
                             kHttps.keys + ";SSL=1;TrustedCerts=" + (*s_certificates / "ca.pem");
    for (int round = 0; round < 24; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        if (0 == round % 4)
        {
            // A fresh connection every few rounds.
            EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, m_statement));
            EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection));
            ASSERT_EQ(SQL_SUCCESS, SQLDriverConnect(m_connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr,
                                                    SQL_DRIVER_NOPROMPT))
                << DiagnosticOf(SQL_HANDLE_DBC, m_connection).m_message;
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
        }
        const std::size_t operationsBefore = m_server->Operations().size();
        SQLRETURN executed = SQL_SUCCESS;
        Diagnostic diagnostic;
        std::thread executing([&] {
            executed = SQLExecDirect(m_statement, Text(kLongCount), SQL_NTS);
            diagnostic = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
        });
        const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (m_server->Operations().size() <= operationsBefore && std::chrono::steady_clock::now() < guard)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const SQLRETURN cancelled = SQLCancel(m_statement);
        const Diagnostic cancelDiagnostic = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
        executing.join();
        EXPECT_TRUE(SQL_SUCCESS == cancelled || (SQL_ERROR == cancelled && "<none>" != cancelDiagnostic.m_state))
            << cancelled << " " << cancelDiagnostic.m_state << " " << cancelDiagnostic.m_message;
        EXPECT_EQ(SQL_ERROR, executed);
        EXPECT_EQ("HY008", diagnostic.m_state) << diagnostic.m_message;
    }
    const std::optional<OperationRecord> record = OperationOf(kLongCount, true);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(kCanceledState, record->state);
}

// The server fails the CancelOperation itself (an exception, or an error for
// an operation it no longer knows): SQLCancel still answers SQL_SUCCESS, the
// cancel being marked on the running statement, which reads as cancelled.
// Freeing a statement while another thread's call runs on it is refused
// (HY010), not done under the call: the call ends as it would, and the
// statement is freed after it. LibreOffice releases result sets on one
// thread while another still reads them.
TEST_F(ProductCancelTest, FreeingAStatementWhileACallRunsOnItIsRefused)
{
    ConnectOver(kBinary);
    ASSERT_FALSE(HasFatalFailure());
    const std::size_t polls = m_server->CallCount("GetOperationStatus");
    SQLRETURN executed = SQL_SUCCESS;
    std::thread executing([&] { executed = SQLExecDirect(m_statement, Text(kLongCount), SQL_NTS); });
    const bool isRunning = OperationOf(kLongCount).has_value() && ServerTookAPoll(polls);
    const SQLRETURN freed = SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
    // The refusal is the connection's, which frees its statements.
    const Diagnostic refusal = DiagnosticOf(SQL_HANDLE_DBC, m_connection);
    EXPECT_EQ(SQL_SUCCESS, SQLCancel(m_statement));
    executing.join();
    ASSERT_TRUE(isRunning);
    EXPECT_EQ(SQL_ERROR, freed);
    EXPECT_EQ("HY010", refusal.m_state) << refusal.m_message;
    EXPECT_EQ(SQL_ERROR, executed);
}

TEST_F(ProductCancelTest, ACancelTheServerFailsStillEndsTheStatement)
{
    for (const char* const fault : {"call=CancelOperation,occurrence=0,kind=exception",
                                    "call=CancelOperation,occurrence=0,kind=error,message=Invalid OperationHandle"})
    {
        SCOPED_TRACE(fault);
        ConnectOver(kHttps, {fault});
        ASSERT_FALSE(HasFatalFailure());
        const std::size_t polls = m_server->CallCount("GetOperationStatus");
        SQLRETURN executed = SQL_SUCCESS;
        Diagnostic diagnostic;
        std::thread executing([&] {
            executed = SQLExecDirect(m_statement, Text(kLongCount), SQL_NTS);
            diagnostic = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
        });
        const bool isRunning = OperationOf(kLongCount).has_value() && ServerTookAPoll(polls);
        const SQLRETURN cancelled = SQLCancel(m_statement);
        executing.join();
        ASSERT_TRUE(isRunning);
        EXPECT_EQ(SQL_SUCCESS, cancelled);
        EXPECT_EQ(SQL_ERROR, executed);
        EXPECT_EQ("HY008", diagnostic.m_state) << diagnostic.m_message;
        EXPECT_LE(1u, m_server->CallCount("CancelOperation"));
        TearDown();
        UnixODBCTest::SetUp();
    }
}

class ProductFetchCancelTest : public ProductCancelTest, public ::testing::WithParamInterface<Transport>
{
};

// SQLCancel while SQLFetch waits for a page the server holds back: the fetch
// reads as cancelled on every transport, and the handle serves on.
TEST_P(ProductFetchCancelTest, EndsARunningFetch)
{
    ConnectOver(GetParam(), {"call=FetchResults,occurrence=0,kind=delay,delay=3000"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0));
    ASSERT_EQ(SQL_SUCCESS,
              SQLExecDirect(m_statement,
                            Text("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
                                 "SELECT i FROM n"),
                            SQL_NTS))
        << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
    std::atomic<long> fetched{0};
    SQLRETURN result = SQL_SUCCESS;
    Diagnostic diagnostic;
    std::thread fetching([&] {
        while (SQL_SUCCESS == (result = SQLFetch(m_statement)))
        {
            ++fetched;
        }
        diagnostic = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
    });
    // Blocked once the count stops moving while a page is held back (a
    // hang guard of a minute).
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    long seen = -1;
    while (fetched.load() != seen && std::chrono::steady_clock::now() < guard)
    {
        seen = fetched.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const SQLRETURN cancelled = SQLCancel(m_statement);
    fetching.join();
    EXPECT_EQ(SQL_SUCCESS, cancelled);
    EXPECT_EQ(SQL_ERROR, result);
    EXPECT_EQ("HY008", diagnostic.m_state) << diagnostic.m_message;
    EXPECT_LT(fetched.load(), 1000000);
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
}

class ProductFetchLoopCancelTest : public ProductCancelTest, public ::testing::WithParamInterface<Transport>
{
};

// SQLCancel once, at a random moment, while another thread reads a long
// result row by row: the fetch it meets answers HY008 (or its row, had it
// finished; the loop may then read on to SQL_NO_DATA), never a sequence
// error. FERROW_FETCH_CANCEL_ROUNDS raises the rounds.
TEST_P(ProductFetchLoopCancelTest, AFetchTheCancelMeetsAnswersHY008OrItsRows)
{
    const char* configured = std::getenv("FERROW_FETCH_CANCEL_ROUNDS");
    const int rounds = (nullptr == configured) ? 15 : std::max(1, std::atoi(configured));
    ConnectOver(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    std::mt19937 random(20261231u);
    std::uniform_int_distribution<int> pause(50, 300);
    for (int round = 0; round < rounds && !HasFailure(); ++round)
    {
        ASSERT_EQ(SQL_SUCCESS,
                  SQLExecDirect(m_statement,
                                Text("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
                                     "SELECT i FROM n"),
                                SQL_NTS))
            << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        SQLRETURN result = SQL_SUCCESS;
        Diagnostic diagnostic;
        std::thread fetching([&] {
            while (SQL_SUCCESS == (result = SQLFetch(m_statement)))
            {
            }
            diagnostic = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        const SQLRETURN cancelled = SQLCancel(m_statement);
        fetching.join();
        EXPECT_TRUE(SQL_SUCCEEDED(cancelled)) << "round " << round + 1;
        if (SQL_NO_DATA != result)
        {
            EXPECT_EQ(SQL_ERROR, result) << "round " << round + 1;
            EXPECT_EQ("HY008", diagnostic.m_state) << "round " << round + 1 << ": " << diagnostic.m_message;
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
    // The statement serves on.
    ExpectTheHandleServesTheNextStatement();
}

INSTANTIATE_TEST_SUITE_P(Transports, ProductFetchLoopCancelTest, ::testing::Values(kBinary, kTls, kHttp, kHttps),
                         [](const ::testing::TestParamInfo<Transport>& in_info) { return in_info.param.name; });

INSTANTIATE_TEST_SUITE_P(Transports, ProductFetchCancelTest, ::testing::Values(kBinary, kHttp, kHttps),
                         [](const ::testing::TestParamInfo<Transport>& in_info) { return in_info.param.name; });

class ProductAbandonedOperationTest : public ProductCancelTest, public ::testing::WithParamInterface<Transport>
{
};

// An execution that ends in an error closes its server operation, whatever
// ended it; the application sees the execution's own error.
TEST_P(ProductAbandonedOperationTest, LeavesNoOperationOpenOnTheServer)
{
    struct Case
    {
        const char* statement;
        const char* fragment; // of the text the server ran
        SQLULEN queryTimeout;
        const char* sqlState;
        std::int32_t serverState;
    };
    const Case cases[] = {
        // Longer than the server's wait before its ExecuteStatement reply,
        // so that the time-out meets a known operation.
        {kLongCount, "1000000000", 2, "HYT00", kCanceledState},
        // Refused by SQLite while it runs, after the server took it.
        {"INSERT INTO strict_numbers VALUES (NULL)", "strict_numbers", 0, "42000", kErrorState},
    };
    ConnectOver(GetParam());
    // A definition the engine does not take goes to the server as written,
    // NOT NULL included (the data engine's own CREATE TABLE writes names and
    // types only).
    ASSERT_EQ(SQL_SUCCESS,
              SQLExecDirect(m_statement, Text("CREATE TABLE IF NOT EXISTS strict_numbers (i INT NOT NULL)"), SQL_NTS))
        << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
    for (const Case& c : cases)
    {
        ASSERT_EQ(SQL_SUCCESS,
                  SQLSetStmtAttr(m_statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(c.queryTimeout), 0));
        EXPECT_EQ(SQL_ERROR, SQLExecDirect(m_statement, Text(c.statement), SQL_NTS));
        const Diagnostic diagnostic = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
        EXPECT_EQ(c.sqlState, diagnostic.m_state) << c.statement << ": " << diagnostic.m_message;
        const std::optional<OperationRecord> record = OperationOf(c.fragment, true);
        ASSERT_TRUE(record.has_value()) << c.statement;
        EXPECT_EQ(c.serverState, record->state) << c.statement;
        EXPECT_FALSE(IsOpenOnServer(*record)) << c.statement;
        ASSERT_EQ(SQL_SUCCESS,
                  SQLSetStmtAttr(m_statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN{0}), 0));
        ExpectTheHandleServesTheNextStatement();
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, ProductAbandonedOperationTest, ::testing::Values(kBinary, kHttp, kHttps),
                         [](const ::testing::TestParamInfo<Transport>& in_info) { return in_info.param.name; });

// A server call held back far longer than any bound here: only the bound,
// or SQLCancel, ends the wait before the reply comes with its rows. Shorter
// than the hang guard, so that a wait the bound missed ends as a failure.
constexpr int kHoldMilliseconds = 30000;

// What ends a held call: the query time-out, or SQLCancel from another
// thread once the held call reached the server.
enum class Bound
{
    QueryTimeOut,
    Cancel
};

const char* NameOf(Bound in_bound)
{
    return Bound::QueryTimeOut == in_bound ? "query time-out" : "SQLCancel";
}

const char* StateFor(Bound in_bound)
{
    return Bound::QueryTimeOut == in_bound ? "HYT00" : "HY008";
}

// The function, then every row it answers: the first failure, else
// SQL_SUCCESS.
SQLRETURN WithItsRows(SQLHSTMT in_statement, SQLRETURN in_called)
{
    if (!SQL_SUCCEEDED(in_called))
    {
        return in_called;
    }
    SQLRETURN fetched = SQL_SUCCESS;
    while (SQL_SUCCEEDED(fetched = SQLFetch(in_statement)))
    {
    }
    return SQL_NO_DATA == fetched ? SQL_SUCCESS : fetched;
}

// How a call under a bound ended.
struct HeldOutcome
{
    SQLRETURN result;
    Diagnostic diagnostic;
    bool isAnsweredFirst; // the server answered a held call before the call returned
};

// A call of the application and the server call of it to hold back.
struct HeldCall
{
    const char* name;
    const char* held;
    std::function<SQLRETURN(SQLHSTMT)> run; // the call with its rows
};

SQLCHAR* Name(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

class ProductHeldCallTest : public ProductCancelTest, public ::testing::WithParamInterface<Transport>
{
protected:
    // in_run on the statement under the bound, while the server holds back
    // calls named in_held. A cancel comes once the held call has reached
    // the server; a call still running a minute later fails the test (the
    // hold ends well before).
    HeldOutcome RunHeld(SQLHSTMT in_statement, Bound in_bound, const char* in_held,
                        const std::function<SQLRETURN(SQLHSTMT)>& in_run)
    {
        const SQLULEN timeout = Bound::QueryTimeOut == in_bound ? 1 : 0;
        EXPECT_EQ(SQL_SUCCESS,
                  SQLSetStmtAttr(in_statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(timeout), 0));
        const int arrived = m_server->ArrivedCount(in_held);
        // Recorded once served: a held call only when its hold is over.
        const std::size_t answered = m_server->CallCount(in_held);
        std::future<HeldOutcome> running = std::async(std::launch::async, [&] {
            const SQLRETURN result = in_run(in_statement);
            return HeldOutcome{result, DiagnosticOf(SQL_HANDLE_STMT, in_statement),
                               m_server->CallCount(in_held) > answered};
        });
        if (Bound::Cancel == in_bound)
        {
            const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (m_server->ArrivedCount(in_held) <= arrived && std::chrono::steady_clock::now() < guard &&
                   std::future_status::timeout == running.wait_for(std::chrono::milliseconds(2)))
            {
            }
            EXPECT_EQ(SQL_SUCCESS, SQLCancel(in_statement));
        }
        if (std::future_status::ready != running.wait_for(std::chrono::minutes(1)))
        {
            ADD_FAILURE() << "still running a minute after the bound";
        }
        HeldOutcome outcome = running.get();
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(in_statement, SQL_CLOSE));
        EXPECT_EQ(SQL_SUCCESS,
                  SQLSetStmtAttr(in_statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN{0}), 0));
        return outcome;
    }

    // Every later call of the name held back.
    void HoldEvery(const char* in_call, int in_milliseconds = kHoldMilliseconds)
    {
        m_server->AddFault(FerrowTestServer::ParseFaultRule(
            std::string("call=") + in_call + ",occurrence=0,kind=delay,delay=" + std::to_string(in_milliseconds)));
    }

    // The next call of the name (and only it) held back for a second: a
    // call that must not be cut off waits for it whole.
    void HoldNext(const char* in_call)
    {
        m_server->AddFault(FerrowTestServer::ParseFaultRule(
            std::string("call=") + in_call + ",occurrence=" + std::to_string(m_server->ArrivedCount(in_call) + 1) +
            ",kind=delay,delay=1000"));
    }
};

// Without direct results the column descriptions of every result are a call
// of their own, and the rows of the key functions are fetched as pages:
// each wait, held back, ends at the query time-out with HYT00 and at SQLCancel
// with HY008, and the statement runs the next case.
TEST_P(ProductHeldCallTest, EveryHeldWaitEndsAtTheQueryTimeOutAndAtSQLCancel)
{
    const auto primaryKeys = [](SQLHSTMT in_statement) {
        return WithItsRows(in_statement, SQLPrimaryKeys(in_statement, nullptr, 0, Name("default"), SQL_NTS,
                                                        Name("all_types"), SQL_NTS));
    };
    const auto foreignKeys = [](SQLHSTMT in_statement) {
        return WithItsRows(in_statement,
                           SQLForeignKeys(in_statement, nullptr, 0, Name("default"), SQL_NTS, Name("all_types"),
                                          SQL_NTS, nullptr, 0, nullptr, 0, nullptr, 0));
    };
    const HeldCall calls[] = {
        {"SQLTables", "GetResultSetMetadata",
         [](SQLHSTMT in_statement) {
             return WithItsRows(in_statement, SQLTables(in_statement, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0));
         }},
        {"SQLColumns", "GetResultSetMetadata",
         [](SQLHSTMT in_statement) {
             return WithItsRows(in_statement, SQLColumns(in_statement, nullptr, 0, Name("default"), SQL_NTS,
                                                         Name("all_types"), SQL_NTS, nullptr, 0));
         }},
        {"SQLPrimaryKeys", "GetResultSetMetadata", primaryKeys},
        {"SQLForeignKeys", "GetResultSetMetadata", foreignKeys},
        {"SQLStatistics", "GetResultSetMetadata",
         [](SQLHSTMT in_statement) {
             return WithItsRows(in_statement, SQLStatistics(in_statement, nullptr, 0, Name("default"), SQL_NTS,
                                                            Name("all_types"), SQL_NTS, SQL_INDEX_ALL, SQL_QUICK));
         }},
        {"SELECT 42", "GetResultSetMetadata",
         [](SQLHSTMT in_statement) {
             return WithItsRows(in_statement, SQLExecDirect(in_statement, Name("SELECT 42"), SQL_NTS));
         }},
        {"SQLPrimaryKeys' rows", "FetchResults", primaryKeys},
        {"SQLForeignKeys' rows", "FetchResults", foreignKeys},
    };
    // The key functions ask the server at protocol V10 only with EnablePKFK.
    ConnectOver(GetParam(), {}, "EnableDirectResults=0;EnablePKFK=1");
    ASSERT_FALSE(HasFatalFailure());
    const char* held = "";
    for (const HeldCall& call : calls)
    {
        if (std::string(held) != call.held)
        {
            // Only the call of the case is held back.
            held = call.held;
            m_server->ClearFaults();
            HoldEvery(held);
        }
        for (const Bound bound : {Bound::QueryTimeOut, Bound::Cancel})
        {
            SCOPED_TRACE(std::string(call.name) + " held at " + call.held + ", ended by " + NameOf(bound));
            const HeldOutcome outcome = RunHeld(m_statement, bound, call.held, call.run);
            EXPECT_EQ(SQL_ERROR, outcome.result);
            EXPECT_EQ(StateFor(bound), outcome.diagnostic.m_state) << outcome.diagnostic.m_message;
            EXPECT_FALSE(outcome.isAnsweredFirst) << "the server's reply ended the wait, not the bound";
        }
    }
}

// The first call on a connection the statement opens for it (a second
// statement's; the next one after a cancel or a time-out gave up the
// statement's connection): the TLS and SASL handshakes and the HTTP connect
// happen within the call, and the call still ends at SQLCancel and at the
// query time-out.
TEST_P(ProductHeldCallTest, TheFirstCallOnAFreshConnectionEndsAtSQLCancelAndAtTheQueryTimeOut)
{
    const auto tables = [](SQLHSTMT in_statement) {
        return WithItsRows(in_statement, SQLTables(in_statement, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0));
    };
    ConnectOver(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    // The first statement keeps the connection the connect opened.
    ASSERT_EQ(SQL_SUCCESS, tables(m_statement)) << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
    HoldEvery("GetTables");
    for (const Bound bound : {Bound::Cancel, Bound::QueryTimeOut})
    {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement));
        for (const char* moment : {"a new statement's first call", "the call after the bound gave up the connection"})
        {
            SCOPED_TRACE(std::string(moment) + ", ended by " + NameOf(bound));
            const HeldOutcome outcome = RunHeld(statement, bound, "GetTables", tables);
            EXPECT_EQ(SQL_ERROR, outcome.result);
            EXPECT_EQ(StateFor(bound), outcome.diagnostic.m_state) << outcome.diagnostic.m_message;
            EXPECT_FALSE(outcome.isAnsweredFirst) << "the server's reply ended the wait, not the bound";
        }
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
    }
}

// SQLCancel while the server holds back an ExecuteStatement whose reply then
// carries the finished result (its state, columns and rows): the execution
// reads as cancelled, its operation does not stay open, and the handle
// serves on.
TEST_P(ProductHeldCallTest, ACancelDuringAHeldFinalExecuteIsReportedByTheExecute)
{
    ConnectOver(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    HoldNext("ExecuteStatement");
    const HeldOutcome outcome = RunHeld(m_statement, Bound::Cancel, "ExecuteStatement", [](SQLHSTMT in_statement) {
        return SQLExecDirect(in_statement, Name("SELECT 42 AS held"), SQL_NTS);
    });
    EXPECT_EQ(SQL_ERROR, outcome.result);
    EXPECT_EQ("HY008", outcome.diagnostic.m_state) << outcome.diagnostic.m_message;
    const std::optional<OperationRecord> record = OperationOf("SELECT 42 AS");
    ASSERT_TRUE(record.has_value());
    EXPECT_FALSE(IsOpenOnServer(*record));
    ExpectTheHandleServesTheNextStatement();
}

// What a held wait may take past its bound: the half second the driver
// allows itself, and as much again for a loaded machine. A wait the bound
// missed lasts until the server's 30 s hold ends.
constexpr std::chrono::milliseconds kPastTheBound(950);
// An execution's waits are held to less: a time-out counted in whole
// seconds, a second late, fails it.
constexpr std::chrono::milliseconds kPastTheTimeOutOfAnExecution(800);
constexpr std::chrono::seconds kQueryTimeOut(1);
constexpr std::chrono::seconds kLoginTimeOut(2);

using Clock = std::chrono::steady_clock;

// How a bounded call ended, and how long after its bound started: the call's
// start for a time-out, the moment of SQLCancel for a cancel.
struct TimedOutcome
{
    SQLRETURN result;
    Diagnostic diagnostic;
    Clock::duration sinceBoundStart;
};

double Seconds(Clock::duration in_duration)
{
    return std::chrono::duration<double>(in_duration).count();
}

class ProductBoundedWaitTest : public ProductHeldCallTest
{
protected:
    // in_run on a thread; under Bound::Cancel, SQLCancel on in_cancelled once
    // the server has received the held call (or handshake) named in_held.
    TimedOutcome RunBounded(Bound in_bound, const char* in_held, SQLSMALLINT in_diagnosticType,
                            SQLHANDLE in_diagnosticHandle, SQLHSTMT in_cancelled,
                            const std::function<SQLRETURN()>& in_run)
    {
        const int arrived = m_server->ArrivedCount(in_held);
        const Clock::time_point started = Clock::now();
        std::future<std::pair<SQLRETURN, Clock::time_point>> running = std::async(std::launch::async, [&] {
            const SQLRETURN result = in_run();
            return std::make_pair(result, Clock::now());
        });
        Clock::time_point boundStart = started;
        if (Bound::Cancel == in_bound)
        {
            const auto guard = Clock::now() + std::chrono::minutes(1);
            while (m_server->ArrivedCount(in_held) <= arrived && Clock::now() < guard &&
                   std::future_status::timeout == running.wait_for(std::chrono::milliseconds(2)))
            {
            }
            boundStart = Clock::now();
            EXPECT_EQ(SQL_SUCCESS, SQLCancel(in_cancelled));
        }
        if (std::future_status::ready != running.wait_for(std::chrono::minutes(1)))
        {
            ADD_FAILURE() << "still running a minute after the bound";
        }
        const auto ended = running.get();
        const Diagnostic diagnostic = SQL_SUCCEEDED(ended.first) && SQL_SUCCESS_WITH_INFO != ended.first
                                          ? Diagnostic()
                                          : DiagnosticOf(in_diagnosticType, in_diagnosticHandle);
        return TimedOutcome{ended.first, diagnostic, ended.second - boundStart};
    }

    static std::chrono::milliseconds LimitFor(Bound in_bound, std::chrono::seconds in_timeOut = kQueryTimeOut,
                                              bool in_isExecution = false)
    {
        if (Bound::Cancel == in_bound)
        {
            return kPastTheBound;
        }
        return std::chrono::milliseconds(in_timeOut) + (in_isExecution ? kPastTheTimeOutOfAnExecution : kPastTheBound);
    }

    static void SetQueryTimeOut(SQLHSTMT in_statement, Bound in_bound)
    {
        const SQLULEN seconds = Bound::QueryTimeOut == in_bound ? SQLULEN(kQueryTimeOut.count()) : 0;
        ASSERT_EQ(SQL_SUCCESS,
                  SQLSetStmtAttr(in_statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(seconds), 0));
    }
};

// A close the server holds back: SQLFreeStmt(SQL_CLOSE), SQLCloseCursor and
// the close inside SQLFreeHandle end at the query time-out, and the first two
// at SQLCancel, reporting success; the operation is closed with the session,
// and the statement serves on.
TEST_P(ProductBoundedWaitTest, AHeldCloseEndsWithinItsBoundAndTheSessionClosesTheOperation)
{
    struct Close
    {
        const char* name;
        bool freesTheHandle;
        std::function<SQLRETURN(SQLHSTMT)> close;
    };
    const Close closes[] = {
        {"SQLFreeStmt(SQL_CLOSE)", false, [](SQLHSTMT in_statement) { return SQLFreeStmt(in_statement, SQL_CLOSE); }},
        {"SQLCloseCursor", false, [](SQLHSTMT in_statement) { return SQLCloseCursor(in_statement); }},
        {"SQLFreeHandle", true, [](SQLHSTMT in_statement) { return SQLFreeHandle(SQL_HANDLE_STMT, in_statement); }},
    };
    ConnectOver(GetParam(), {}, "EnableDirectResults=0");
    ASSERT_FALSE(HasFatalFailure());
    HoldEvery("CloseOperation");
    int round = 0;
    for (const Close& close : closes)
    {
        for (const Bound bound : {Bound::QueryTimeOut, Bound::Cancel})
        {
            // A handle being freed is gone for another thread's SQLCancel.
            if (close.freesTheHandle && Bound::Cancel == bound)
            {
                continue;
            }
            SCOPED_TRACE(std::string(close.name) + " held, ended by " + NameOf(bound));
            SQLHSTMT statement = SQL_NULL_HSTMT;
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement));
            SetQueryTimeOut(statement, bound);
            const std::string selected = "SELECT " + std::to_string(7000 + ++round) + " AS";
            const std::string text = selected + " closing";
            ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(statement, Text(text), SQL_NTS))
                << DiagnosticOf(SQL_HANDLE_STMT, statement).m_message;
            ASSERT_EQ(SQL_SUCCESS, SQLFetch(statement));
            const TimedOutcome outcome = RunBounded(bound, "CloseOperation", SQL_HANDLE_STMT, statement, statement,
                                                    [&] { return close.close(statement); });
            EXPECT_EQ(SQL_SUCCESS, outcome.result) << outcome.diagnostic.m_state << " " << outcome.diagnostic.m_message;
            EXPECT_LT(outcome.sinceBoundStart, LimitFor(bound)) << Seconds(outcome.sinceBoundStart) << " s";
            // The driver quotes the alias.
            const std::optional<OperationRecord> record = OperationOf(selected);
            ASSERT_TRUE(record.has_value());
            EXPECT_TRUE(IsOpenOnServer(*record)) << "the held close was not what ended";
            if (!close.freesTheHandle)
            {
                // The next statement on the handle opens a connection of its own.
                m_server->ClearFaults();
                EXPECT_EQ(std::vector<std::string>{"42"}, RowsOf(statement, "SELECT 42"));
                EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
                HoldEvery("CloseOperation");
            }
        }
    }
    m_server->ClearFaults();
    const std::vector<OperationRecord> operations = m_server->Operations();
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, m_statement));
    m_statement = SQL_NULL_HSTMT;
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, m_connection));
    m_connection = SQL_NULL_HDBC;
    for (const OperationRecord& operation : operations)
    {
        EXPECT_FALSE(IsOpenOnServer(operation)) << operation.statement << " stays open after the session closed";
    }
}

// A connect whose OpenSession the server holds back ends at the login
// time-out with HYT00, counted once over every transport (TLS and HTTPS
// included), after one session request.
TEST_P(ProductBoundedWaitTest, AHeldSessionRequestEndsAtTheLoginTimeOutCountedOnce)
{
    ConnectOver(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    HoldEvery("OpenSession");
    const int requests = m_server->ArrivedCount("OpenSession");
    SQLHDBC connection = SQL_NULL_HDBC;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
    ASSERT_EQ(SQL_SUCCESS, SQLSetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT,
                                             reinterpret_cast<SQLPOINTER>(SQLULEN(kLoginTimeOut.count())), 0));
    const TimedOutcome outcome =
        RunBounded(Bound::QueryTimeOut, "OpenSession", SQL_HANDLE_DBC, connection, SQL_NULL_HSTMT, [&] {
            return SQLDriverConnect(connection, nullptr, Text(m_connectText), SQL_NTS, nullptr, 0, nullptr,
                                    SQL_DRIVER_NOPROMPT);
        });
    EXPECT_EQ(SQL_ERROR, outcome.result);
    EXPECT_EQ("HYT00", outcome.diagnostic.m_state) << outcome.diagnostic.m_message;
    EXPECT_LT(outcome.sinceBoundStart, LimitFor(Bound::QueryTimeOut, kLoginTimeOut))
        << Seconds(outcome.sinceBoundStart) << " s";
    EXPECT_EQ(requests + 1, m_server->ArrivedCount("OpenSession"));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
}

// A statement's first SQLExecDirect on a connection of its own whose TLS
// handshake the server holds back (TLS and HTTPS; the other transports have
// none to hold): SQLCancel ends it with HY008, the query time-out with HYT00.
TEST_P(ProductBoundedWaitTest, AHeldHandshakeOfAStatementsFirstExecutionEndsWithinItsBound)
{
    if (!GetParam().isTls && TransportKind::Https != GetParam().kind)
    {
        GTEST_SKIP() << "no TLS handshake on this transport";
    }
    ConnectOver(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    // The first statement's open result keeps the connection the connect
    // opened: the next statement needs a new one.
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text("SELECT 1"), SQL_NTS));
    HoldEvery("TLSHandshake");
    for (const Bound bound : {Bound::Cancel, Bound::QueryTimeOut})
    {
        SCOPED_TRACE(std::string("ended by ") + NameOf(bound));
        SQLHSTMT statement = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement));
        SetQueryTimeOut(statement, bound);
        const TimedOutcome outcome = RunBounded(bound, "TLSHandshake", SQL_HANDLE_STMT, statement, statement, [&] {
            return SQLExecDirect(statement, Text("SELECT 42 AS handshaken"), SQL_NTS);
        });
        EXPECT_EQ(SQL_ERROR, outcome.result);
        EXPECT_EQ(StateFor(bound), outcome.diagnostic.m_state) << outcome.diagnostic.m_message;
        EXPECT_LT(outcome.sinceBoundStart, LimitFor(bound, kQueryTimeOut, true))
            << Seconds(outcome.sinceBoundStart) << " s";
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
    }
}

// An execution under the query time-out: a statement the server runs past
// it, one whose ExecuteStatement reply or status poll the server holds back,
// and one whose cancel after the time-out it holds: each ends with HYT00 at
// the time-out, and the next statement runs where the session is free.
TEST_P(ProductBoundedWaitTest, AnExecutionEndsAtItsQueryTimeOut)
{
    struct Case
    {
        const char* name;
        const char* held; // "" for none
        const char* statement;
        bool isSessionFree; // a held cancel leaves the statement running in the session
    };
    const Case cases[] = {
        {"a statement running past it", "", kLongCount, true},
        {"a held ExecuteStatement reply", "ExecuteStatement", "SELECT 42 AS held", true},
        {"a held status poll", "GetOperationStatus", kLongCount, true},
        {"a held cancel after it", "CancelOperation", kLongCount, false},
    };
    ConnectOver(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if ('\0' != *c.held)
        {
            HoldEvery(c.held);
        }
        SQLHSTMT statement = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement));
        SetQueryTimeOut(statement, Bound::QueryTimeOut);
        const TimedOutcome outcome = RunBounded(Bound::QueryTimeOut, c.held, SQL_HANDLE_STMT, statement, statement,
                                                [&] { return SQLExecDirect(statement, Text(c.statement), SQL_NTS); });
        EXPECT_EQ(SQL_ERROR, outcome.result);
        EXPECT_EQ("HYT00", outcome.diagnostic.m_state) << outcome.diagnostic.m_message;
        EXPECT_LT(outcome.sinceBoundStart, LimitFor(Bound::QueryTimeOut, kQueryTimeOut, true))
            << Seconds(outcome.sinceBoundStart) << " s";
        m_server->ClearFaults();
        if (c.isSessionFree)
        {
            EXPECT_EQ(std::vector<std::string>{"42"}, RowsOf(statement, "SELECT 42"));
        }
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
    }
}

// A page the server holds back whose operation's cancel is held as well (a
// server that stopped answering): the fetch ends at the query time-out, the
// cancel and close after it within what is left of the half second.
TEST_P(ProductBoundedWaitTest, AHeldPageEndsAtTheQueryTimeOutWhateverTheCancelAfterIt)
{
    // The second page is held: over a stream the first comes with the
    // result's columns.
    ConnectOver(GetParam(), {}, "EnableDirectResults=0;RowsFetchedPerBlock=1");
    ASSERT_FALSE(HasFatalFailure());
    SetQueryTimeOut(m_statement, Bound::QueryTimeOut);
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text("SELECT 42 AS paged UNION ALL SELECT 43"), SQL_NTS))
        << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
    HoldEvery("FetchResults");
    HoldEvery("CancelOperation");
    const TimedOutcome outcome = RunBounded(Bound::QueryTimeOut, "FetchResults", SQL_HANDLE_STMT, m_statement,
                                            m_statement, [&] { return SQLFetch(m_statement); });
    EXPECT_EQ(SQL_ERROR, outcome.result);
    EXPECT_EQ("HYT00", outcome.diagnostic.m_state) << outcome.diagnostic.m_message;
    EXPECT_LT(outcome.sinceBoundStart, LimitFor(Bound::QueryTimeOut)) << Seconds(outcome.sinceBoundStart) << " s";
    m_server->ClearFaults();
}

// A connect to a server that takes the connection but speaks another
// framing (SASL to a plain binary server) names the framing within the login
// time-out.
TEST_P(ProductBoundedWaitTest, AFramingMismatchIsNamedWithinTheLoginTimeOut)
{
    if (std::string("Binary") != GetParam().name)
    {
        GTEST_SKIP() << "one server framing is enough";
    }
    ConnectOver(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    SQLHDBC connection = SQL_NULL_HDBC;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
    ASSERT_EQ(SQL_SUCCESS, SQLSetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT,
                                             reinterpret_cast<SQLPOINTER>(SQLULEN(kLoginTimeOut.count())), 0));
    const std::string text = "DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(m_server->Port()) +
                             ";AuthMech=3;UID=u;PWD=p;ThriftTransport=1";
    const TimedOutcome outcome =
        RunBounded(Bound::QueryTimeOut, "OpenSession", SQL_HANDLE_DBC, connection, SQL_NULL_HSTMT, [&] {
            return SQLDriverConnect(connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr,
                                    SQL_DRIVER_NOPROMPT);
        });
    EXPECT_EQ(SQL_ERROR, outcome.result);
    EXPECT_EQ("HYT00", outcome.diagnostic.m_state) << outcome.diagnostic.m_message;
    EXPECT_NE(std::string::npos,
              outcome.diagnostic.m_message.find("sent nothing in answer to the driver's SASL framing"))
        << outcome.diagnostic.m_message;
    EXPECT_LT(outcome.sinceBoundStart, LimitFor(Bound::QueryTimeOut, kLoginTimeOut))
        << Seconds(outcome.sinceBoundStart) << " s";
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
}

INSTANTIATE_TEST_SUITE_P(Transports, ProductBoundedWaitTest, ::testing::Values(kBinary, kSasl, kTls, kHttp, kHttps),
                         [](const ::testing::TestParamInfo<Transport>& in_info) { return in_info.param.name; });

INSTANTIATE_TEST_SUITE_P(Transports, ProductHeldCallTest, ::testing::Values(kBinary, kSasl, kTls, kHttp, kHttps),
                         [](const ::testing::TestParamInfo<Transport>& in_info) { return in_info.param.name; });

// A setting of the session: the instant of a wall-clock midnight is read in
// the session's time zone.
const char kMidnightQuery[] = "SELECT unix_timestamp(TIMESTAMP '2024-01-01 00:00:00') AS t";
const char kNewYorkMidnight[] = "1704085200";
const char kUtcMidnight[] = "1704067200";

// How the first statement of a connection has a call cut short.
struct Cut
{
    const char* name;
    const char* held; // the server call held back (or dropped)
    Bound bound;
    bool isDropped;     // the server drops the connection instead of answering
    bool isClose;       // the cut call is the close of the statement's result
};

class ProductSessionKeptTest : public ProductHeldCallTest
{
protected:
    // The connection, its statement and the server go, for the next case.
    void Disconnect()
    {
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, m_statement));
        m_statement = SQL_NULL_HSTMT;
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, m_connection));
        m_connection = SQL_NULL_HDBC;
        m_server.reset();
    }

    std::string SessionOnServer() const
    {
        const std::vector<FerrowTestServer::OpenSessionRecord> sessions = m_server->OpenSessions();
        return 1 == sessions.size() ? sessions.front().session : "<" + std::to_string(sessions.size()) + " sessions>";
    }
};

// The server closes a session with the connection that opened it (binary,
// SASL and TLS): a statement whose call is cut short (SQLCancel of a held
// fetch, metadata request or close, a query time-out, a dropped reply) never
// costs the session, on a connection of its own or on the session's own
// connection. The statements after it run in the same session, a SET made
// before the cut holds after it, another statement's result opened before
// the cut reads to its last row, and the cut connection reads its late reply
// and serves again: the driver closes no connection. A reply the server drops
// by closing the session's connection ends the session on such a server, so
// that case runs on a connection of its own only.
TEST_P(ProductSessionKeptTest, ACallCutShortKeepsTheSessionItsSettingsAndTheOtherResults)
{
    constexpr int kOtherRows = 30000;
    const Cut cuts[] = {
        {"SQLCancel of a held fetch", "FetchResults", Bound::Cancel, false, false},
        {"a query time-out of a held fetch", "FetchResults", Bound::QueryTimeOut, false, false},
        {"SQLCancel of a held GetResultSetMetadata", "GetResultSetMetadata", Bound::Cancel, false, false},
        {"a query time-out of a held GetResultSetMetadata", "GetResultSetMetadata", Bound::QueryTimeOut, false,
         false},
        {"SQLCancel of a held CloseOperation", "CloseOperation", Bound::Cancel, false, true},
        {"a dropped FetchResults reply", "FetchResults", Bound::QueryTimeOut, true, false},
    };
    for (const bool isOnSessionCxn : {false, true})
    for (const Cut& cut : cuts)
    {
        if (isOnSessionCxn && cut.isDropped)
        {
            continue;
        }
        SCOPED_TRACE(std::string(cut.name) + (isOnSessionCxn ? ", on the session's connection" : ""));
        ConnectOver(GetParam(), {}, "EnableDirectResults=0;RowsFetchedPerBlock=1000");
        ASSERT_FALSE(HasFatalFailure());
        // The first statement of the connection, then another's result read
        // in part; on the session's connection, the cut statement's open
        // result holds that connection meanwhile, so the other result takes
        // another, and the cut statement gets it back.
        SetSessionTimeZone();
        if (isOnSessionCxn)
        {
            ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text("SELECT 1 AS holder"), SQL_NTS));
        }
        SQLHSTMT other = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &other));
        const std::string counting = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                                     std::to_string(kOtherRows) + ") SELECT x FROM c";
        ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(other, Text(counting), SQL_NTS))
            << DiagnosticOf(SQL_HANDLE_STMT, other).m_message;
        ASSERT_EQ(SQL_SUCCESS, SQLFetch(other));
        // Its reader fetches pages ahead: the held calls must be the cut
        // statement's alone.
        WaitForFetchesAhead();
        if (isOnSessionCxn)
        {
            ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
        }
        const std::string session = SessionOnServer();

        if (cut.isDropped)
        {
            m_server->AddFault(FerrowTestServer::ParseFaultRule(
                std::string("call=") + cut.held + ",occurrence=" + std::to_string(m_server->ArrivedCount(cut.held) + 1) +
                ",kind=drop"));
        }
        else
        {
            // Long past either bound, short enough that the server's held
            // replies are over before the next case.
            HoldEvery(cut.held, 4000);
        }
        const HeldOutcome outcome =
            RunHeld(m_statement, cut.bound, cut.held, [&cut](SQLHSTMT in_statement) {
                const SQLRETURN ran = WithItsRows(in_statement, SQLExecDirect(in_statement, Name("SELECT 1 AS cut"),
                                                                               SQL_NTS));
                return cut.isClose && SQL_SUCCEEDED(ran) ? SQLFreeStmt(in_statement, SQL_CLOSE) : ran;
            });
        if (cut.isClose || cut.isDropped)
        {
            // A close ends at its bound as a success; a dropped reply is
            // found again over a new connection.
            EXPECT_TRUE(SQL_SUCCEEDED(outcome.result)) << outcome.diagnostic.m_state << " "
                                                       << outcome.diagnostic.m_message;
        }
        else
        {
            EXPECT_EQ(SQL_ERROR, outcome.result);
            EXPECT_EQ(StateFor(cut.bound), outcome.diagnostic.m_state) << outcome.diagnostic.m_message;
        }
        m_server->ClearFaults();

        for (int round = 1; round <= 10; ++round)
        {
            EXPECT_EQ(std::vector<std::string>{std::to_string(round)},
                      RowsOf(m_statement, "SELECT " + std::to_string(round) + " AS n"))
                << "round " << round;
        }
        EXPECT_EQ(std::vector<std::string>{kNewYorkMidnight}, RowsOf(m_statement, kMidnightQuery));
        const std::vector<std::string> rest = ResultRows(other);
        ASSERT_EQ(static_cast<std::size_t>(kOtherRows - 1), rest.size());
        EXPECT_EQ(std::to_string(kOtherRows), rest.back());
        EXPECT_EQ(session, SessionOnServer());
        EXPECT_EQ(0u, m_server->SessionsClosedWithConnection());
        if (!cut.isDropped)
        {
            EXPECT_EQ(0u, m_server->ConnectionsEnded()) << "a cut connection was closed";
        }
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, other));
        Disconnect();
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, ProductSessionKeptTest, ::testing::Values(kBinary, kSasl, kTls, kHttp),
                         [](const ::testing::TestParamInfo<Transport>& in_info) { return in_info.param.name; });

// A session lost anyway (the server restarted): the statement that opened
// the new one succeeds with a warning naming what went with the old one, and
// another statement's result read in part answers 08S01 naming the lost
// session, not the server's word for an unknown operation.
TEST_F(ProductCancelTest, ASessionLostToARestartIsToldAndItsOpenResultAnswers08S01)
{
    ConnectOver(kBinary, {}, "EnableDirectResults=0;RowsFetchedPerBlock=1000");
    ASSERT_FALSE(HasFatalFailure());
    SetSessionTimeZone();
    SQLHSTMT other = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &other));
    ASSERT_EQ(SQL_SUCCESS,
              SQLExecDirect(other,
                            Text("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 30000) "
                                 "SELECT x FROM c"),
                            SQL_NTS))
        << DiagnosticOf(SQL_HANDLE_STMT, other).m_message;
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(other));
    // Its reader reads ahead before the restart, not while the server is down.
    WaitForFetchesAhead();
    const std::vector<FerrowTestServer::OpenSessionRecord> before = m_server->OpenSessions();
    ASSERT_EQ(1u, before.size());

    RestartBinaryServer();
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, SQLExecDirect(m_statement, Text("SELECT 7 AS n"), SQL_NTS))
        << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
    const Diagnostic reopened = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
    EXPECT_EQ("01000", reopened.m_state);
    for (const char* named : {"SET", "USE", "temporary views"})
    {
        EXPECT_NE(std::string::npos, reopened.m_message.find(named)) << reopened.m_message;
    }
    EXPECT_EQ(std::vector<std::string>{"7"}, ResultRows(m_statement));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
    // The next statement runs in the new session without a word, whose time
    // zone is the server's again.
    EXPECT_EQ(std::vector<std::string>{"8"}, RowsOf(m_statement, "SELECT 8 AS n"));
    EXPECT_EQ(std::vector<std::string>{kUtcMidnight}, RowsOf(m_statement, kMidnightQuery));

    SQLRETURN fetched = SQL_SUCCESS;
    int rows = 1;
    while (SQL_SUCCESS == (fetched = SQLFetch(other)))
    {
        ++rows;
    }
    EXPECT_EQ(SQL_ERROR, fetched);
    EXPECT_LT(rows, 30000);
    const Diagnostic lost = DiagnosticOf(SQL_HANDLE_STMT, other);
    EXPECT_EQ("08S01", lost.m_state) << lost.m_message;
    std::string message = lost.m_message;
    std::transform(message.begin(), message.end(), message.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string session = before.front().session;
    std::transform(session.begin(), session.end(), session.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_NE(std::string::npos, message.find(session)) << lost.m_message;
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, other));
}

// How a session goes while a statement's result waits for its first page.
enum class SessionLoss
{
    Restart, // the server restarts: every connection to it breaks too
    Dropped  // the server forgets the session and its operations; the connections hold
};

class ProductFirstPageLossTest : public ProductCancelTest, public ::testing::WithParamInterface<SessionLoss>
{
};

// A result whose operation went with its session before its first page was
// read, another statement having found the session gone and opened a new
// one: nothing of it was delivered, so it runs again in the new session and
// is read whole, never answering the server's word for an unknown operation.
// Over HTTP the first page is asked for by the first fetch (a stream asks
// for it with the result's columns).
TEST_P(ProductFirstPageLossTest, AResultLostWithItsSessionBeforeItsFirstPageRunsAgainInTheNewSession)
{
    ConnectOver(kHttp, {}, "EnableDirectResults=0;RowsFetchedPerBlock=1000");
    ASSERT_FALSE(HasFatalFailure());
    SQLHSTMT other = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &other));
    const std::size_t pagesBefore = m_server->CallCount("FetchResults");
    ASSERT_EQ(SQL_SUCCESS,
              SQLExecDirect(other,
                            Text("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
                                 "SELECT x AS unread FROM c"),
                            SQL_NTS))
        << DiagnosticOf(SQL_HANDLE_STMT, other).m_message;
    ASSERT_EQ(pagesBefore, m_server->CallCount("FetchResults")) << "a page was read before the session went";
    const std::size_t sessionsBefore = SessionLoss::Restart == GetParam() ? 0 : m_server->CallCount("OpenSession");
    if (SessionLoss::Restart == GetParam())
    {
        RestartServer();
    }
    else
    {
        m_server->AddFault(FerrowTestServer::ParseFaultRule(
            "call=ExecuteStatement,occurrence=" + std::to_string(m_server->ArrivedCount("ExecuteStatement") + 1) +
            ",kind=invalid-session"));
    }
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, SQLExecDirect(m_statement, Text("SELECT 7 AS n"), SQL_NTS))
        << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
    EXPECT_EQ(std::vector<std::string>{"7"}, ResultRows(m_statement));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));

    SQLRETURN fetched = SQL_SUCCESS;
    int rows = 0;
    while (SQL_SUCCEEDED(fetched = SQLFetch(other)))
    {
        ++rows;
    }
    const Diagnostic ended = DiagnosticOf(SQL_HANDLE_STMT, other);
    EXPECT_EQ(SQL_NO_DATA, fetched) << ended.m_state << " " << ended.m_message;
    EXPECT_EQ(3000, rows);
    // It ran in the session the other statement opened.
    EXPECT_EQ(sessionsBefore + 1, m_server->CallCount("OpenSession"));
    EXPECT_EQ(1u, m_server->OpenSessions().size());
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, other));
}

INSTANTIATE_TEST_SUITE_P(Losses, ProductFirstPageLossTest, ::testing::Values(SessionLoss::Restart, SessionLoss::Dropped),
                         [](const ::testing::TestParamInfo<SessionLoss>& in_info) {
                             return SessionLoss::Restart == in_info.param ? "Restart" : "Dropped";
                         });

// The records of the handle's last call.
std::vector<Diagnostic> RecordsOf(SQLSMALLINT in_type, SQLHANDLE in_handle)
{
    std::vector<Diagnostic> records;
    for (SQLSMALLINT record = 1;; ++record)
    {
        Diagnostic one = DiagnosticOf(in_type, in_handle, record);
        if ("<none>" == one.m_state)
        {
            return records;
        }
        records.push_back(one);
    }
}

// A session lost before a SQLPrepare that asks the server (to describe the
// result) is replaced there, with its warning; applications that read the
// warnings of SQLExecute alone read it on the SQLExecute that follows, once.
// A SQLExecDirect tells it once. On both roads.
class ProductPrepareRoadTest : public ProductCancelTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(ProductPrepareRoadTest, ASessionReplacedAtPrepareIsToldAgainAtTheExecuteAfterIt)
{
    ConnectOver(kBinary, {}, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    m_server->AddFault(FerrowTestServer::ParseFaultRule(
        "call=ExecuteStatement,occurrence=" + std::to_string(m_server->ArrivedCount("ExecuteStatement") + 1) +
        ",kind=invalid-session"));
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, SQLPrepare(m_statement, Text("SELECT 7 AS n"), SQL_NTS))
        << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
    const std::vector<Diagnostic> atPrepare = RecordsOf(SQL_HANDLE_STMT, m_statement);
    ASSERT_EQ(1u, atPrepare.size());
    EXPECT_EQ("01000", atPrepare[0].m_state);
    EXPECT_NE(std::string::npos, atPrepare[0].m_message.find("(10920)")) << atPrepare[0].m_message;

    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, SQLExecute(m_statement));
    const std::vector<Diagnostic> atExecute = RecordsOf(SQL_HANDLE_STMT, m_statement);
    ASSERT_EQ(1u, atExecute.size());
    EXPECT_EQ("01000", atExecute[0].m_state);
    EXPECT_EQ(atPrepare[0].m_message, atExecute[0].m_message);
    EXPECT_EQ(std::vector<std::string>{"7"}, ResultRows(m_statement));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
    // Once.
    EXPECT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
    EXPECT_EQ(std::vector<std::string>{"7"}, ResultRows(m_statement));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));

    m_server->AddFault(FerrowTestServer::ParseFaultRule(
        "call=ExecuteStatement,occurrence=" + std::to_string(m_server->ArrivedCount("ExecuteStatement") + 1) +
        ",kind=invalid-session"));
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, SQLExecDirect(m_statement, Text("SELECT 8 AS n"), SQL_NTS));
    const std::vector<Diagnostic> direct = RecordsOf(SQL_HANDLE_STMT, m_statement);
    ASSERT_EQ(1u, direct.size());
    EXPECT_NE(std::string::npos, direct[0].m_message.find("(10920)")) << direct[0].m_message;
    EXPECT_EQ(std::vector<std::string>{"8"}, ResultRows(m_statement));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
    EXPECT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text("SELECT 9 AS n"), SQL_NTS))
        << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
}

INSTANTIATE_TEST_SUITE_P(Roads, ProductPrepareRoadTest, ::testing::Values("UseNativeQuery=0", "UseNativeQuery=1"),
                         [](const ::testing::TestParamInfo<const char*>& in_info) {
                             return std::string(in_info.param).back() == '1' ? "Native" : "Translated";
                         });

// The server stops while a result is read, and its reader fails to connect
// again; once the server is back, the next SQLFetch tries again and names
// what the restart lost (the result of the session, 08S01), never the failed
// reconnect of before. Another statement runs in a new session.
TEST_F(ProductCancelTest, AResultReadAcrossARestartNamesTheLostSessionOnceTheServerIsBack)
{
    ConnectOver(kBinary, {}, "EnableDirectResults=0;RowsFetchedPerBlock=1000");
    ASSERT_FALSE(HasFatalFailure());
    SQLHSTMT other = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &other));
    ASSERT_EQ(SQL_SUCCESS,
              SQLExecDirect(other,
                            Text("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 30000) "
                                 "SELECT x FROM c"),
                            SQL_NTS))
        << DiagnosticOf(SQL_HANDLE_STMT, other).m_message;
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(other));
    WaitForFetchesAhead();
    const std::string session = m_server->OpenSessions().front().session;
    const int port = m_server->Port();
    m_server.reset();
    SQLRETURN fetched = SQL_SUCCESS;
    int rows = 1;
    while (SQL_SUCCESS == (fetched = SQLFetch(other)))
    {
        ++rows;
    }
    EXPECT_EQ(SQL_ERROR, fetched);
    EXPECT_LT(rows, 30000);
    const Diagnostic down = DiagnosticOf(SQL_HANDLE_STMT, other);
    EXPECT_EQ("08S01", down.m_state) << down.m_message;

    ServerOptions options;
    options.port = port;
    options.transport = TransportKind::Binary;
    m_server = std::make_unique<HS2Server>(options);
    ASSERT_EQ(port, m_server->Start());
    EXPECT_EQ(SQL_ERROR, SQLFetch(other));
    const Diagnostic back = DiagnosticOf(SQL_HANDLE_STMT, other);
    EXPECT_EQ("08S01", back.m_state) << back.m_message;
    // No statement has opened a new session yet: the result is named by its
    // operation and its session.
    EXPECT_NE(std::string::npos, back.m_message.find("(10922)")) << back.m_message;
    std::string message = back.m_message;
    std::transform(message.begin(), message.end(), message.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string lost = session;
    std::transform(lost.begin(), lost.end(), lost.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_NE(std::string::npos, message.find(lost)) << back.m_message;
    EXPECT_EQ(std::string::npos, back.m_message.find("Reconnecting")) << back.m_message;
    EXPECT_EQ(std::string::npos, back.m_message.find("refused")) << back.m_message;
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, other));
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, SQLExecDirect(m_statement, Text("SELECT 1 AS n"), SQL_NTS))
        << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
    EXPECT_EQ(std::vector<std::string>{"1"}, ResultRows(m_statement));
}

// With InvalidSessionAutoRecover=0 a session lost to a restart fails each
// statement after it with 08S01 saying the session is gone and which key
// would have opened a new one, not as a failure of the statement.
TEST_F(ProductCancelTest, WithoutAutoRecoverALostSessionIsNamedWithItsKey)
{
    ConnectOver(kBinary, {}, "InvalidSessionAutoRecover=0");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(std::vector<std::string>{"1"}, RowsOf(m_statement, "SELECT 1 AS n"));
    RestartBinaryServer();
    ASSERT_FALSE(HasFatalFailure());
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(SQL_ERROR, SQLExecDirect(m_statement, Text("SELECT 7 AS n"), SQL_NTS));
        const Diagnostic lost = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
        EXPECT_EQ("08S01", lost.m_state) << lost.m_message;
        EXPECT_NE(std::string::npos, lost.m_message.find("InvalidSessionAutoRecover")) << lost.m_message;
        EXPECT_NE(std::string::npos, lost.m_message.find("no longer knows this connection's session"))
            << lost.m_message;
    }
    EXPECT_EQ(0u, m_server->CallCount("OpenSession"));
}

// Until the server holds no operation of the text, or a minute has passed.
bool ServerClosed(const HS2Server& in_server, const std::string& in_fragment)
{
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < guard)
    {
        const auto open = in_server.OpenOperations();
        if (std::none_of(open.begin(), open.end(), [&](const FerrowTestServer::OpenOperationRecord& in_operation) {
                return std::string::npos != in_operation.statement.find(in_fragment);
            }))
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A server that closes sessions idle for its time-out: the next statement
// opens a new session with the warning, in the server's own time zone again.
TEST_F(ProductCancelTest, ASessionTheServerExpiredIsReopenedWithAWarning)
{
    m_sessionRules.idleSessionTimeoutMs = 300;
    m_sessionRules.idleOperationTimeoutMs = 0;
    m_sessionRules.checkIntervalMs = 50;
    ConnectOver(kBinary);
    ASSERT_FALSE(HasFatalFailure());
    SetSessionTimeZone();
    EXPECT_EQ(std::vector<std::string>{kNewYorkMidnight}, RowsOf(m_statement, kMidnightQuery));
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!m_server->OpenSessions().empty() && std::chrono::steady_clock::now() < guard)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(m_server->OpenSessions().empty()) << "the server kept the idle session";

    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, SQLExecDirect(m_statement, Text(kMidnightQuery), SQL_NTS))
        << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
    const Diagnostic reopened = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
    EXPECT_EQ("01000", reopened.m_state);
    EXPECT_NE(std::string::npos, reopened.m_message.find("(10920)")) << reopened.m_message;
    EXPECT_EQ(std::vector<std::string>{kUtcMidnight}, ResultRows(m_statement));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
    EXPECT_EQ(1u, m_server->OpenSessions().size());
}

// A server that closes a result left unread for its time-out: the rows read
// ahead are delivered, then the next page answers 08S01 naming the result;
// the session goes on.
TEST_F(ProductCancelTest, AResultTheServerExpiredAnswers08S01AndTheSessionGoesOn)
{
    m_sessionRules.idleSessionTimeoutMs = 0;
    m_sessionRules.idleOperationTimeoutMs = 300;
    m_sessionRules.checkIntervalMs = 50;
    ConnectOver(kBinary, {}, "EnableDirectResults=0;RowsFetchedPerBlock=1000");
    ASSERT_FALSE(HasFatalFailure());
    const std::string counting = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 30000) "
                                 "SELECT x AS expiring FROM c";
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text(counting), SQL_NTS))
        << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement));
    WaitForFetchesAhead();
    ASSERT_TRUE(ServerClosed(*m_server, "expiring")) << "the server kept the unread result";

    SQLRETURN fetched = SQL_SUCCESS;
    int rows = 1;
    while (SQL_SUCCESS == (fetched = SQLFetch(m_statement)))
    {
        ++rows;
    }
    EXPECT_EQ(SQL_ERROR, fetched);
    EXPECT_LT(rows, 30000);
    const Diagnostic lost = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
    EXPECT_EQ("08S01", lost.m_state) << lost.m_message;
    EXPECT_NE(std::string::npos, lost.m_message.find("(10922)")) << lost.m_message;
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
    // The session was not the server's to expire: the next statement runs
    // in it without a word.
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text("SELECT 5 AS n"), SQL_NTS))
        << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
    EXPECT_EQ(std::vector<std::string>{"5"}, ResultRows(m_statement));
}

// A result the server closed after it sat idle before a page of it was
// read, in a session the server still knows: 08S01 naming the result, not
// the server's word for an unknown operation. Over HTTP the first page is
// asked for by the first fetch.
TEST_F(ProductCancelTest, AResultTheServerExpiredBeforeItsFirstPageAnswers08S01)
{
    m_sessionRules.idleSessionTimeoutMs = 0;
    m_sessionRules.idleOperationTimeoutMs = 300;
    m_sessionRules.checkIntervalMs = 50;
    ConnectOver(kHttp, {}, "EnableDirectResults=0");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text("SELECT 'expiring' AS t"), SQL_NTS))
        << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
    ASSERT_TRUE(ServerClosed(*m_server, "expiring")) << "the server kept the unread result";
    EXPECT_EQ(SQL_ERROR, SQLFetch(m_statement));
    const Diagnostic lost = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
    EXPECT_EQ("08S01", lost.m_state) << lost.m_message;
    EXPECT_NE(std::string::npos, lost.m_message.find("(10922)")) << lost.m_message;
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
    EXPECT_EQ(std::vector<std::string>{"6"}, RowsOf(m_statement, "SELECT 6 AS n"));
}

// SQLPrepare describes the statement through the server before it runs;
// statements of one and ten megabytes are described and run.
TEST_F(ProductCancelTest, PreparesStatementsOfManyMegabytes)
{
    ConnectOver(kBinary);
    for (const std::size_t size : {std::size_t{1} << 20, std::size_t{10} << 20})
    {
        const std::string query = "SELECT length('" + std::string(size, 'x') + "') AS n, 'tail' AS t";
        ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, Text(query), static_cast<SQLINTEGER>(query.size())))
            << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        SQLSMALLINT columns = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
        EXPECT_EQ(2, columns) << size;
        ASSERT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        EXPECT_EQ(std::vector<std::string>{std::to_string(size) + "|tail"}, ResultRows(m_statement)) << size;
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
    }
}

} // namespace
