// SQLCancel from another thread while SQLExecute runs on the statement: the
// running execution is told, runs to its end and the statement moves on as
// the execution's code says.
#include "ODBC/Statement.h"
#include "ODBC/StatementState4.h"

#include "query_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Tavro::ODBC;
using namespace FerrowTest;

namespace {

class StatementExecutionCancelTest : public QueryTest
{
};

TEST_F(StatementExecutionCancelTest, SQLCancelDuringSQLExecuteReachesTheRunningExecution)
{
    m_results = std::vector<TestResultEntry>{TestResultEntry::RowCount(1)};
    std::vector<unsigned char> text = ToWide("UPDATE t SET a = 1");
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLPrepareW(text.data(), SQL_NTS));
    m_executor->m_resultKind = 1;
    m_executor->m_holdExecute = true;

    std::atomic<int16_t> code(SQL_INVALID_HANDLE);
    std::thread runner([&] { code = m_statement.SQLExecute(); });
    m_executor->WaitUntilHeld();
    EXPECT_EQ(SQL_SUCCESS, m_statement.SQLCancel());
    runner.join();

    EXPECT_EQ(1, m_executor->m_cancels.load()) << "the data store heard of the cancel";
    EXPECT_EQ(SQL_SUCCESS, code.load()) << "a classic execution runs to its end";
    EXPECT_NE(nullptr, dynamic_cast<const StatementState4*>(m_statement.GetCurrentState()));

    // Idle again, a cancel has nothing to reach.
    EXPECT_EQ(SQL_SUCCESS, m_statement.SQLCancel());
    EXPECT_EQ(1, m_executor->m_cancels.load());
}

} // namespace
