// SQLCancel from another thread: it reaches a cancelable function while it
// runs, which then fails at its cancel check with its own records kept; it
// waits for a non-cancelable function; a cancelable function that ends
// while SQLCancel runs stays running for SQLCancel's whole call; a cancel on
// an idle statement does not cancel the next call.
#include "ODBC/Connection.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementState1.h"
#include "Support/Exceptions/ComponentId.h"

#include "../Support/threads_sync.h"
#include "connection_testbed.h"
#include "odbc_fixture.h"
#include "statement_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::ConnectionTestBed;
using FerrowTest::Records;
using ThreadsTest::Latch;

namespace {

// Runs the test's scripts for SQLMoreResults (a cancelable function),
// SQLGetStmtAttr (a non-cancelable one) and the state's part of SQLCancel.
class ScriptedState : public StatementState1
{
public:
    explicit ScriptedState(Statement* in_statement) : StatementState1(in_statement) {}

    // Runs the script on the caller's thread, inside the statement's own SQLMoreResults. A script
    // that throws skips the SQL_SUCCESS, which is how a cancel check turns into a failed call.
    TransitionResult SQLMoreResults() override
    {
        m_cancelable(*m_statement);
        return Stay(SQL_SUCCESS);
    }

    void SQLGetStmtAttrW(int32_t, void*, int32_t, int32_t*) override { m_nonCancelable(); }

    // The hook runs before the base class does its part, so a test can observe or hold up
    // SQLCancel while it is in progress.
    Tavro::Support::AutoPtr<StatementState> SQLCancel() override
    {
        m_onCancel();
        return StatementState1::SQLCancel();
    }

    // The scripts default to doing nothing, so a test sets just those it needs; calling an empty
    // std::function would throw instead.
    std::function<void(Statement&)> m_cancelable = [](Statement&) {};
    std::function<void()> m_nonCancelable = [] {};
    std::function<void()> m_onCancel = [] {};
};

class StatementCancelTest : public ::testing::Test
{
protected:
    // Hands the scripted state to the statement and keeps the raw pointer, through which the tests
    // replace the scripts afterwards. That pointer is good only while the statement keeps this
    // state.
    StatementCancelTest() : m_state(new ScriptedState(&m_statement)) { m_statement.TransitionState(m_state); }

    // Static, because it runs from a member initializer before the fixture is complete. It returns
    // the connection already connected, as the statement is allocated from it by the very next
    // initializer.
    static Connection& Connected(ConnectionTestBed& io_bed)
    {
        Connection& connection = io_bed.AllocConnection();
        ConnectionTestBed::Connect(connection);
        return connection;
    }

    ConnectionTestBed m_bed;
    Connection& m_connection = Connected(m_bed);
    Statement& m_statement = ConnectionTestBed::AllocStatement(m_connection);
    // Declared last: its initializer takes the address of m_statement.
    ScriptedState* m_state;
};

TEST_F(StatementCancelTest, ACancelableFunctionIsReachedAndFailsAtItsCheck)
{
    Latch entered(1);
    Latch cancelReturned(1);
    bool waitedForCancel = false;
    // Posts a warning, reports that it is running, then holds until SQLCancel has returned before
    // it reaches its cancel check. The warning is there to show that the cancel leaves the
    // function's records alone.
    m_state->m_cancelable = [&](Statement& io_statement) {
        io_statement.GetDiagManager().PostWarning(DIAG_GENERAL_WARNING, ODBC_ERROR, tavro_wstring(L"FuncSeqErr"), -1,
                                                  -1);
        entered.CountDown();
        waitedForCancel = cancelReturned.Wait();
        io_statement.CheckAndThrowCanceledOperation();
    };

    int16_t result = SQL_SUCCESS;
    std::thread running([&] { result = m_statement.SQLMoreResults(); });
    // SQLCancel must find the function running; called earlier, it would meet an idle statement.
    ASSERT_TRUE(entered.Wait());
    // Returns while the function still runs, leaving its records alone.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, m_statement.SQLCancel());
    // Comes after SQLCancel has returned. Had SQLCancel waited for the function, this line could
    // not have been reached while the function was waiting for it.
    cancelReturned.CountDown();
    running.join();

    EXPECT_TRUE(waitedForCancel);
    EXPECT_EQ(SQL_ERROR, result);
    // Both records survive, and the error is listed ahead of the warning although the warning was
    // posted first.
    EXPECT_EQ((std::vector<std::string>{"HY008", "01000"}), Records(m_statement.GetDiagManager(), true));
}

TEST_F(StatementCancelTest, ANonCancelableFunctionIsWaitedFor)
{
    Latch entered(1);
    Latch cancelStarted(1);
    Latch stateCancelled(1);
    // Both threads append to the events, so the list needs its own lock.
    std::mutex eventsLock;
    std::vector<std::string> events;
    auto record = [&](const char* in_event) {
        std::lock_guard<std::mutex> lock(eventsLock);
        events.push_back(in_event);
    };
    // Starts as the opposite of what is expected, so a script that does not run fails the test.
    bool cancelledMeanwhile = true;
    m_state->m_nonCancelable = [&] {
        record("function runs");
        entered.CountDown();
        ASSERT_TRUE(cancelStarted.Wait());
        // This wait is meant to run out. If SQLCancel did not wait for the function, the state's
        // hook would open the latch and the result would be true.
        cancelledMeanwhile = stateCancelled.Wait(ThreadsTest::MUST_NOT_HAPPEN);
        record("function returns");
    };
    m_state->m_onCancel = [&] {
        record("state cancels");
        stateCancelled.CountDown();
    };

    int16_t result = SQL_ERROR;
    std::thread running([&] {
        uint64_t value = 0;
        result = m_statement.SQLGetStmtAttrW(SQL_ATTR_QUERY_TIMEOUT, &value, 0, nullptr);
    });
    ASSERT_TRUE(entered.Wait());
    int16_t cancelResult = SQL_ERROR;
    std::thread cancelling([&] {
        // Opened just before the call, so the function's wait begins when the cancel is about to
        // start.
        cancelStarted.CountDown();
        cancelResult = m_statement.SQLCancel();
    });
    running.join();
    cancelling.join();

    EXPECT_FALSE(cancelledMeanwhile);
    EXPECT_EQ(SQL_SUCCESS, result);
    EXPECT_EQ(SQL_SUCCESS, cancelResult);
    EXPECT_EQ((std::vector<std::string>{"function runs", "function returns", "state cancels"}), events);
}

// The function's exit changes its mark without the cancel lock only while
// no SQLCancel runs: one that ends meanwhile waits for SQLCancel to finish.
TEST_F(StatementCancelTest, AFunctionEndingWhileTheCancelRunsStaysRunningForTheWholeCancel)
{
    Latch entered(1);
    Latch mayReturn(1);
    Latch returned(1);
    m_state->m_cancelable = [&](Statement&) {
        entered.CountDown();
        ASSERT_TRUE(mayReturn.Wait());
    };
    bool runningAtStart = false;
    bool returnedMeanwhile = true;
    bool runningAtEnd = false;
    // Runs inside SQLCancel: it sees the function running, lets it end, gives it time to return,
    // and then looks at the mark again. The mark must still be set, as the function's exit is held
    // until SQLCancel is done.
    m_state->m_onCancel = [&] {
        runningAtStart = m_statement.IsInCancelableFunction();
        mayReturn.CountDown();
        returnedMeanwhile = returned.Wait(ThreadsTest::MUST_NOT_HAPPEN);
        runningAtEnd = m_statement.IsInCancelableFunction();
    };

    int16_t result = SQL_ERROR;
    std::thread running([&] {
        result = m_statement.SQLMoreResults();
        // Opened after SQLMoreResults as a whole has returned, its exit included, not merely after
        // the script has ended.
        returned.CountDown();
    });
    ASSERT_TRUE(entered.Wait());
    EXPECT_EQ(SQL_SUCCESS, m_statement.SQLCancel());
    running.join();

    EXPECT_TRUE(runningAtStart);
    EXPECT_FALSE(returnedMeanwhile);
    EXPECT_TRUE(runningAtEnd);
    EXPECT_EQ(SQL_SUCCESS, result);
    // With both calls over, the held-up exit has cleared the mark.
    EXPECT_FALSE(m_statement.IsInCancelableFunction());
}

TEST_F(StatementCancelTest, ACancelOnAnIdleStatementDoesNotCancelTheNextCall)
{
    bool checked = false;
    // The check would throw if the earlier cancel had been remembered, leaving checked false and
    // SQLMoreResults failed.
    m_state->m_cancelable = [&](Statement& io_statement) {
        io_statement.CheckAndThrowCanceledOperation();
        checked = true;
    };
    std::thread cancelling([&] { EXPECT_EQ(SQL_SUCCESS, m_statement.SQLCancel()); });
    // Joined before the next call, so the cancel is finished and does not overlap it.
    cancelling.join();

    EXPECT_EQ(SQL_SUCCESS, m_statement.SQLMoreResults());
    EXPECT_TRUE(checked);
    EXPECT_TRUE(Records(m_statement.GetDiagManager(), true).empty());
}

} // namespace
