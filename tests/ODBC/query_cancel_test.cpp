// SQLCancel reaches a query's execution from another thread while the
// statement's thread replaces that execution for the next run: the cancel
// must never find one that is being destroyed.
#include "ODBC/QueryManager.h"
#include "ODBC/SQLQueryManager.h"
#include "DSI/IParameterSetStatusSet.h"
#include "Support/CriticalSectionLock.h"

#include "query_testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Tavro::ODBC;
using FerrowTest::QueryTest;

namespace {

class QueryCancelTest : public QueryTest
{
};

// What SQLCancel does while a function runs: under the statement's cancel
// lock it asks the current query manager to cancel.
void CancelAsSQLCancelDoes(Statement& in_statement)
{
    Tavro::Support::CriticalSectionLock lock(in_statement.GetCancelCriticalSection());
    in_statement.GetQueryManager()->CancelOperation(true);
}

TEST_F(QueryCancelTest, CancelsFromAnotherThreadMeetOnlyLiveExecutions)
{
    constexpr int ROUNDS = 2000;
    SQLQueryManager& manager = Prepare(QueryExecutor::MODE_EXECUTE_DIRECT);
    QueryExecutor& executor = manager.GetQueryExecutor();
    executor.ResetAndCheckExecuteErrors();

    std::atomic<bool> cancelerReady(false);
    std::atomic<int> cancels(0);
    std::thread canceler([&] {
        cancelerReady = true;
        for (int i = 0; i < ROUNDS; ++i)
        {
            CancelAsSQLCancelDoes(m_statement);
            ++cancels;
        }
    });
    while (!cancelerReady)
    {
        std::this_thread::yield();
    }
    int resets = 0;
    while ((cancels < ROUNDS) || (resets < ROUNDS))
    {
        executor.ResetAndCheckExecuteErrors();
        ++resets;
    }
    canceler.join();

    // Each cancel that met an execution reached the data store once; a
    // classic execution outlives it, and its cancel is cleared before the
    // next run.
    EXPECT_LE(m_executor->m_cancels, ROUNDS);
    EXPECT_GE(m_executor->m_clearCancels, resets - 1);
    const int before = m_executor->m_cancels;
    CancelAsSQLCancelDoes(m_statement);
    EXPECT_EQ(before + 1, m_executor->m_cancels);
}

// SQLCancel while the data store executes: a classic execution passes it on
// and stays, so the run completes; the next run clears the cancel first.
TEST_F(QueryCancelTest, SQLCancelDuringAClassicExecuteReachesTheDataStoreAndKeepsTheExecution)
{
    constexpr int ROUNDS = 50;
    m_results = std::vector<FerrowTest::TestResultEntry>{FerrowTest::TestResultEntry::RowCount(1)};
    SQLQueryManager& manager = Prepare(QueryExecutor::MODE_EXECUTE_DIRECT);
    m_executor->m_holdExecute = true;
    m_executor->m_executeHook = [](FerrowTest::TestExecuteCall& in_call) {
        in_call.m_statuses->SetStatus(1, Tavro::DSI::DSI_PARAMSET_SUCCESS);
    };
    QueryExecutor& executor = manager.GetQueryExecutor();
    std::thread canceler([this] {
        for (int round = 1; round <= ROUNDS; ++round)
        {
            m_executor->WaitUntilHeld(round);
            CancelAsSQLCancelDoes(m_statement);
        }
    });
    for (int round = 1; round <= ROUNDS; ++round)
    {
        executor.ResetAndCheckExecuteErrors();
        EXPECT_EQ(SQL_SUCCESS, executor.Execute());
        EXPECT_TRUE(executor.HasResults());
    }
    canceler.join();
    EXPECT_EQ(ROUNDS, m_executor->m_cancels);
    EXPECT_EQ(ROUNDS - 1, m_executor->m_clearCancels);
}

} // namespace
