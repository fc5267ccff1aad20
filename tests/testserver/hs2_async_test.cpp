// Statements the test server runs asynchronously: RUNNING while SQLite
// works, stopped by a cancel, a close or the session's end, other sessions
// served meanwhile; and statements of many megabytes.
#include "hs2_client_testing.h"

#include <chrono>
#include <thread>

namespace FerrowTestServerTesting {
namespace {

using FerrowTestServer::HS2Server;
using FerrowTestServer::OperationRecord;
using FerrowTestServer::ServerOptions;
using hive::TOperationState;
using hive::TStatusCode;

// Runs far longer than any test: only a cancel ends it.
const char kLongCount[] = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000) "
                          "SELECT count(*) FROM c";

class AsyncServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_server = std::make_unique<HS2Server>(ServerOptions());
        m_connection = std::make_unique<Connection>(m_server->Start());
    }

    HS2Server& Server() { return *m_server; }
    Connection& Client() { return *m_connection; }

    // The long statement, started and seen running.
    hive::TOperationHandle StartLongCount(const hive::TSessionHandle& session)
    {
        const hive::TExecuteStatementResp reply = Client().Execute(session, kLongCount, true);
        EXPECT_EQ(reply.status.statusCode, TStatusCode::SUCCESS_STATUS) << reply.status.errorMessage;
        EXPECT_EQ(Client().Status(reply.operationHandle).operationState, TOperationState::RUNNING_STATE);
        return reply.operationHandle;
    }

    OperationRecord RecordOf(const std::string& statement) const
    {
        for (const OperationRecord& record : m_server->Operations())
        {
            if (record.statement == statement)
            {
                return record;
            }
        }
        ADD_FAILURE() << "no operation ran " << statement;
        return {};
    }

    // The record of the long statement once its worker ended; a hang guard
    // of many times the stop bound.
    OperationRecord EndedLongCount() const
    {
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        OperationRecord record = RecordOf(kLongCount);
        while (record.endedMs == 0 && std::chrono::steady_clock::now() < guard)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            record = RecordOf(kLongCount);
        }
        return record;
    }

    std::int64_t ReceivedMs(const std::string& call) const
    {
        for (const auto& record : m_server->Calls())
        {
            if (record.call == call)
            {
                return record.receivedMs;
            }
        }
        ADD_FAILURE() << "no " << call << " was served";
        return 0;
    }

private:
    std::unique_ptr<HS2Server> m_server;
    std::unique_ptr<Connection> m_connection;
};

TEST_F(AsyncServerTest, CancelStopsARunningStatementWhileOtherSessionsWork)
{
    const auto session = Client().Session();
    const auto op = StartLongCount(session);

    // Another session on another connection changes the schema meanwhile.
    Connection other(Server().Port());
    const auto otherSession = other.Session();
    other.Run(otherSession, "CREATE TABLE made_meanwhile (i INT)");
    other.Run(otherSession, "INSERT INTO made_meanwhile VALUES (41), (1)");
    EXPECT_EQ(CellText(other.Fetch(other.Run(otherSession, "SELECT sum(i) FROM made_meanwhile"), 10).results, 0, 0),
              "42");
    EXPECT_EQ(Client().Status(op).operationState, TOperationState::RUNNING_STATE);

    const auto cancelled =
        Call(Client().client, &hive::TCLIServiceClient::CancelOperation, About<hive::TCancelOperationReq>(op));
    EXPECT_EQ(cancelled.status.statusCode, TStatusCode::SUCCESS_STATUS) << cancelled.status.errorMessage;
    EXPECT_EQ(Client().Status(op).operationState, TOperationState::CANCELED_STATE);
    const OperationRecord record = RecordOf(kLongCount);
    EXPECT_TRUE(record.async);
    EXPECT_EQ(record.state, TOperationState::CANCELED_STATE);
    ASSERT_NE(record.endedMs, 0);
    // Ended by the cancel, not by running out: a count of 10^9 rows would
    // still be running; the server answers the cancel once it stopped.
    EXPECT_GE(record.endedMs, ReceivedMs("CancelOperation"));
    EXPECT_EQ(Client().Fetch(op, 10).status.statusCode, TStatusCode::ERROR_STATUS);

    // The session is free again for its next statement.
    EXPECT_EQ(CellText(Client().Fetch(Client().Run(session, "SELECT 6 * 7"), 10).results, 0, 0), "42");
    EXPECT_EQ(Client().CloseOperation(op).statusCode, TStatusCode::SUCCESS_STATUS);
}

// Two statements of one session: one streams a result longer than the rows
// the server holds at once while the other is cancelled. The cancel is the
// cancelled statement's alone: the streamed rows come whole and in order.
TEST_F(AsyncServerTest, CancellingOneStatementLeavesAnotherOfTheSessionStreaming)
{
    const auto session = Client().Session();
    constexpr int kRows = 25000;
    const auto streamed = Client().Run(session, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                                "WHERE x < " +
                                                    std::to_string(kRows) + ") SELECT x FROM c");
    std::vector<std::string> read = ColumnTexts(Client().Fetch(streamed, 1000).results, 0);
    ASSERT_EQ(read.size(), 1000u);

    for (int storm = 0; storm < 3; ++storm)
    {
        const auto op = StartLongCount(session);
        const auto cancelled =
            Call(Client().client, &hive::TCLIServiceClient::CancelOperation, About<hive::TCancelOperationReq>(op));
        EXPECT_EQ(cancelled.status.statusCode, TStatusCode::SUCCESS_STATUS) << cancelled.status.errorMessage;
        EXPECT_EQ(Client().Status(op).operationState, TOperationState::CANCELED_STATE);
        EXPECT_EQ(Client().CloseOperation(op).statusCode, TStatusCode::SUCCESS_STATUS);

        const auto page = Client().Fetch(streamed, 4000);
        ASSERT_EQ(page.status.statusCode, TStatusCode::SUCCESS_STATUS) << page.status.errorMessage;
        for (const std::string& text : ColumnTexts(page.results, 0))
        {
            read.push_back(text);
        }
    }
    for (;;)
    {
        const auto page = Client().Fetch(streamed, 4000);
        ASSERT_EQ(page.status.statusCode, TStatusCode::SUCCESS_STATUS) << page.status.errorMessage;
        const std::vector<std::string> texts = ColumnTexts(page.results, 0);
        if (texts.empty())
        {
            break;
        }
        read.insert(read.end(), texts.begin(), texts.end());
    }
    ASSERT_EQ(read.size(), static_cast<std::size_t>(kRows));
    for (int row = 0; row < kRows; ++row)
    {
        ASSERT_EQ(read[static_cast<std::size_t>(row)], std::to_string(row + 1)) << "row " << row;
    }
}

// Whatever ends the operation or its session stops the statement, and the
// server keeps no operation open for it.
TEST_F(AsyncServerTest, CloseAndSessionEndStopARunningStatement)
{
    enum class End
    {
        CloseOperation,
        CloseSession,
        StopServer
    };
    for (const End end : {End::CloseOperation, End::CloseSession, End::StopServer})
    {
        SetUp();
        const auto session = Client().Session();
        const auto op = StartLongCount(session);
        switch (end)
        {
        case End::CloseOperation:
            EXPECT_EQ(Client().CloseOperation(op).statusCode, TStatusCode::SUCCESS_STATUS);
            break;
        case End::CloseSession:
        {
            const auto closed =
                Call(Client().client, &hive::TCLIServiceClient::CloseSession, About<hive::TCloseSessionReq>(session));
            EXPECT_EQ(closed.status.statusCode, TStatusCode::SUCCESS_STATUS);
            break;
        }
        case End::StopServer:
            Server().Stop();
            break;
        }
        const OperationRecord record = EndedLongCount();
        EXPECT_NE(record.endedMs, 0) << static_cast<int>(end);
        EXPECT_EQ(record.state, TOperationState::CANCELED_STATE) << static_cast<int>(end);
        if (end != End::StopServer)
        {
            EXPECT_TRUE(Server().OpenOperations().empty()) << static_cast<int>(end);
        }
    }
}

// A statement that fails on its worker answers ERROR_STATE with SQLite's
// reason; one that succeeds answers its rows.
TEST_F(AsyncServerTest, AWorkerAnswersTheStatementsOutcome)
{
    struct Case
    {
        const char* statement;
        TOperationState::type state;
        const char* firstCell; // or the start of the error message
    };
    const Case cases[] = {
        {"SELECT 40 + 2", TOperationState::FINISHED_STATE, "42"},
        {"SELECT * FROM no_such_table", TOperationState::ERROR_STATE,
         "Error running query: [TABLE_OR_VIEW_NOT_FOUND] org.apache.spark.sql.AnalysisException"},
    };
    const auto session = Client().Session();
    for (const Case& c : cases)
    {
        const auto reply = Client().Execute(session, c.statement, true);
        ASSERT_EQ(reply.status.statusCode, TStatusCode::SUCCESS_STATUS);
        const auto status = Client().Status(reply.operationHandle);
        EXPECT_EQ(status.operationState, c.state) << c.statement;
        if (c.state == TOperationState::FINISHED_STATE)
        {
            EXPECT_EQ(CellText(Client().Fetch(reply.operationHandle, 10).results, 0, 0), c.firstCell);
        }
        else
        {
            EXPECT_EQ(status.errorMessage.rfind(c.firstCell, 0), 0u) << status.errorMessage;
        }
        EXPECT_TRUE(RecordOf(c.statement).async);
        EXPECT_EQ(RecordOf(c.statement).state, c.state);
    }
}

// Statements of one and ten megabytes, in the plain form and in the LIMIT 0
// form in which clients learn a prepared statement's columns.
TEST_F(AsyncServerTest, ServesStatementsOfManyMegabytes)
{
    const auto session = Client().Session();
    for (const std::size_t size : {std::size_t{1} << 20, std::size_t{10} << 20})
    {
        const std::string literal(size, 'x');
        const std::string query = "SELECT length('" + literal + "') AS n, 'tail' AS t";
        const auto plain = Client().Fetch(Client().Run(session, query), 10);
        EXPECT_EQ(CellText(plain.results, 0, 0), std::to_string(size));
        EXPECT_EQ(CellText(plain.results, 1, 0), "tail");

        const auto probe = Client().Run(session, "SELECT * FROM (" + query + ") LIMIT_ZERO LIMIT 0");
        const hive::TTableSchema schema = Client().Metadata(probe);
        ASSERT_EQ(schema.columns.size(), 2u);
        EXPECT_EQ(schema.columns[0].typeDesc.types.at(0).primitiveEntry.type, hive::TTypeId::INT_TYPE) << size;
        EXPECT_EQ(schema.columns[1].typeDesc.types.at(0).primitiveEntry.type, hive::TTypeId::STRING_TYPE) << size;
        EXPECT_TRUE(ColumnTexts(Client().Fetch(probe, 10).results, 0).empty());
    }
}

// --hold-running keeps a statement RUNNING past its work until the hold
// ends, then it is FINISHED with its rows; a cancel ends the hold.
TEST(HeldStatementTest, AStatementStaysRunningUntilItsHoldEndsOrACancel)
{
    for (const bool cancels : {false, true})
    {
        SCOPED_TRACE(cancels ? "cancelled" : "held to its end");
        ServerOptions options;
        // Past any test when cancelled; else past the server's wait before
        // an asynchronous reply, so that the reply finds it running.
        options.holdRunningMs = cancels ? 600000 : 1500;
        HS2Server server(options);
        Connection client(server.Start());
        const auto session = client.Session();
        const hive::TExecuteStatementResp started = client.Execute(session, "SELECT 6 * 7", true);
        ASSERT_EQ(started.status.statusCode, TStatusCode::SUCCESS_STATUS) << started.status.errorMessage;
        EXPECT_EQ(client.Status(started.operationHandle).operationState, TOperationState::RUNNING_STATE);
        if (cancels)
        {
            const auto cancelled = Call(client.client, &hive::TCLIServiceClient::CancelOperation,
                                        About<hive::TCancelOperationReq>(started.operationHandle));
            EXPECT_EQ(cancelled.status.statusCode, TStatusCode::SUCCESS_STATUS) << cancelled.status.errorMessage;
            EXPECT_EQ(client.Status(started.operationHandle).operationState, TOperationState::CANCELED_STATE);
            continue;
        }
        // A hang guard only: each poll waits for the statement a while.
        TOperationState::type state = TOperationState::RUNNING_STATE;
        for (int poll = 0; poll < 300 && state == TOperationState::RUNNING_STATE; ++poll)
        {
            state = client.Status(started.operationHandle).operationState;
        }
        EXPECT_EQ(state, TOperationState::FINISHED_STATE);
        EXPECT_EQ(CellText(client.Fetch(started.operationHandle, 10).results, 0, 0), "42");
    }
}

} // namespace
} // namespace FerrowTestServerTesting
