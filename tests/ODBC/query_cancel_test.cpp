// SQLCancel reaches a query's execution from another thread while the
// statement's thread replaces that execution for the next run: the cancel
// must never find one that is being destroyed.
#include "ODBC/QueryManager.h"
#include "ODBC/SQLQueryManager.h"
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

} // namespace
