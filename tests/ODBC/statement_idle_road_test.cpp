// The fetch functions' road on an idle statement (SQLFetch, SQLFetchScroll
// and SQLGetData admitted and marked cancelable in one step): it is taken
// only when nothing else holds the statement, a SQLCancel from another
// thread reaches a call on it as on the ordinary road, a call ending while
// SQLCancel runs stays running for its whole call, and the statement is
// left idle afterwards.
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
#include <string>
#include <thread>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::ConnectionTestBed;
using FerrowTest::Records;
using ThreadsTest::Latch;

namespace {

// Runs the test's script for each fetch function and for the state's part
// of SQLCancel.
class ScriptedState : public StatementState1
{
public:
    explicit ScriptedState(Statement* in_statement) : StatementState1(in_statement) {}

    TransitionResult SQLFetch() override { return Run(); }

    TransitionResult SQLFetchScroll(int16_t, int64_t) override { return Run(); }

    TransitionResult SQLGetData(uint16_t, int16_t, void*, int64_t, int64_t*) override { return Run(); }

    Tavro::Support::AutoPtr<StatementState> SQLCancel() override
    {
        m_onCancel();
        return StatementState1::SQLCancel();
    }

    std::function<void(Statement&)> m_fetch = [](Statement&) {};
    std::function<void()> m_onCancel = [] {};

private:
    TransitionResult Run()
    {
        m_fetch(*m_statement);
        return Stay(SQL_SUCCESS);
    }
};

// One fetch function on its idle road: true when the road was taken.
struct IdleRoad
{
    const char* m_name;
    std::function<bool(Statement&, int16_t&)> m_run;
};

const std::vector<IdleRoad>& IdleRoads()
{
    static const std::vector<IdleRoad> roads = {
        {"SQLFetch",
         [](Statement& io_statement, int16_t& out_result) { return io_statement.TrySQLFetchIdle(out_result); }},
        {"SQLFetchScroll",
         [](Statement& io_statement, int16_t& out_result) {
             return io_statement.TrySQLFetchScrollIdle(SQL_FETCH_NEXT, 0, out_result);
         }},
        {"SQLGetData",
         [](Statement& io_statement, int16_t& out_result) {
             SQLINTEGER value = 0;
             SQLLEN indicator = 0;
             return io_statement.TrySQLGetDataIdle(1, SQL_C_SLONG, &value, 0, &indicator, out_result);
         }},
    };
    return roads;
}

class StatementIdleRoadTest : public ::testing::Test
{
protected:
    StatementIdleRoadTest() : m_state(new ScriptedState(&m_statement)) { m_statement.TransitionState(m_state); }

    static Connection& Connected(ConnectionTestBed& io_bed)
    {
        Connection& connection = io_bed.AllocConnection();
        ConnectionTestBed::Connect(connection);
        return connection;
    }

    // Nothing left marked: the next call may take the road again.
    void ExpectIdle() const
    {
        EXPECT_FALSE(m_statement.IsOperationExecutingSynchronously());
        EXPECT_FALSE(m_statement.IsInCancelableFunction());
    }

    ConnectionTestBed m_bed;
    Connection& m_connection = Connected(m_bed);
    Statement& m_statement = ConnectionTestBed::AllocStatement(m_connection);
    ScriptedState* m_state;
};

TEST_F(StatementIdleRoadTest, ACallOnTheRoadIsAdmittedAndCancelableAndLeavesTheStatementIdle)
{
    for (const IdleRoad& road : IdleRoads())
    {
        SCOPED_TRACE(road.m_name);
        bool admitted = false;
        bool cancelable = false;
        m_state->m_fetch = [&](Statement& io_statement) {
            admitted = io_statement.IsOperationExecutingSynchronously();
            cancelable = io_statement.IsInCancelableFunction();
        };
        int16_t result = SQL_ERROR;

        EXPECT_TRUE(road.m_run(m_statement, result));

        EXPECT_EQ(SQL_SUCCESS, result);
        EXPECT_TRUE(admitted);
        EXPECT_TRUE(cancelable);
        ExpectIdle();
    }
}

// Each way the statement is not idle sends the call to the ordinary road,
// having done nothing.
TEST_F(StatementIdleRoadTest, AStatementThatIsNotIdleRefusesTheRoad)
{
    struct Case
    {
        const char* m_name;
        std::function<void()> m_make;
        std::function<void()> m_undo;
    };
    // A cancel on an idle statement leaves its mark for the next cancelable
    // call to clear, which the ordinary road does.
    const Case cases[] = {
        {"the asynchronous switch on", [&] { m_statement.SetAsyncExecution(true); },
         [&] { m_statement.SetAsyncExecution(false); }},
        {"a cancel still marked", [&] { EXPECT_EQ(SQL_SUCCESS, m_statement.SQLCancel()); },
         [&] { EXPECT_EQ(SQL_SUCCESS, m_statement.SQLFetch()); }},
    };
    for (const IdleRoad& road : IdleRoads())
    {
        for (const Case& test : cases)
        {
            SCOPED_TRACE(std::string(road.m_name) + ", " + test.m_name);
            bool ran = false;
            m_state->m_fetch = [&](Statement&) { ran = true; };
            test.m_make();
            int16_t result = 99;

            EXPECT_FALSE(road.m_run(m_statement, result));

            EXPECT_EQ(99, result);
            EXPECT_FALSE(ran);
            test.m_undo();
            ran = false;
            EXPECT_TRUE(road.m_run(m_statement, result));
            EXPECT_TRUE(ran);
            ExpectIdle();
        }
    }
}

TEST_F(StatementIdleRoadTest, TheStatementLockHeldByAnotherThreadRefusesTheRoad)
{
    for (const IdleRoad& road : IdleRoads())
    {
        SCOPED_TRACE(road.m_name);
        Latch held(1);
        Latch mayRelease(1);
        std::thread holder([&] {
            m_statement.GetCriticalSection().Enter();
            held.CountDown();
            mayRelease.Wait();
            m_statement.GetCriticalSection().Leave();
        });
        ASSERT_TRUE(held.Wait());
        int16_t result = 99;

        EXPECT_FALSE(road.m_run(m_statement, result));

        mayRelease.CountDown();
        holder.join();
        EXPECT_EQ(99, result);
        ExpectIdle();
    }
}

TEST_F(StatementIdleRoadTest, ACancelFromAnotherThreadReachesTheCallWhichFailsAtItsCheck)
{
    for (const IdleRoad& road : IdleRoads())
    {
        SCOPED_TRACE(road.m_name);
        Latch entered(1);
        Latch cancelReturned(1);
        m_state->m_fetch = [&](Statement& io_statement) {
            entered.CountDown();
            ASSERT_TRUE(cancelReturned.Wait());
            io_statement.CheckAndThrowCanceledOperation();
        };
        int16_t result = SQL_SUCCESS;
        bool taken = false;
        std::thread running([&] { taken = road.m_run(m_statement, result); });
        ASSERT_TRUE(entered.Wait());

        EXPECT_EQ(SQL_SUCCESS, m_statement.SQLCancel());

        cancelReturned.CountDown();
        running.join();
        EXPECT_TRUE(taken);
        EXPECT_EQ(SQL_ERROR, result);
        EXPECT_EQ(std::vector<std::string>{"HY008"}, Records(m_statement.GetDiagManager(), true));
        // The cancel's mark was the call's: the next call runs unharmed, on
        // the ordinary road that clears it.
        m_state->m_fetch = [](Statement& io_statement) { io_statement.CheckAndThrowCanceledOperation(); };
        EXPECT_EQ(SQL_SUCCESS, m_statement.SQLFetch());
        ExpectIdle();
    }
}

// The one step that ends the call is not taken while SQLCancel runs: the
// call waits for it, marked running, as on the ordinary road.
TEST_F(StatementIdleRoadTest, ACallEndingWhileTheCancelRunsStaysRunningForTheWholeCancel)
{
    for (const IdleRoad& road : IdleRoads())
    {
        SCOPED_TRACE(road.m_name);
        Latch entered(1);
        Latch mayReturn(1);
        Latch returned(1);
        m_state->m_fetch = [&](Statement&) {
            entered.CountDown();
            ASSERT_TRUE(mayReturn.Wait());
        };
        bool runningAtStart = false;
        bool returnedMeanwhile = true;
        bool runningAtEnd = false;
        m_state->m_onCancel = [&] {
            runningAtStart = m_statement.IsInCancelableFunction();
            mayReturn.CountDown();
            returnedMeanwhile = returned.Wait(ThreadsTest::MUST_NOT_HAPPEN);
            runningAtEnd = m_statement.IsInCancelableFunction();
        };
        int16_t result = SQL_ERROR;
        bool taken = false;
        std::thread running([&] {
            taken = road.m_run(m_statement, result);
            returned.CountDown();
        });
        ASSERT_TRUE(entered.Wait());

        EXPECT_EQ(SQL_SUCCESS, m_statement.SQLCancel());

        running.join();
        m_state->m_onCancel = [] {};
        EXPECT_TRUE(taken);
        EXPECT_TRUE(runningAtStart);
        EXPECT_FALSE(returnedMeanwhile);
        EXPECT_TRUE(runningAtEnd);
        EXPECT_EQ(SQL_SUCCESS, result);
        EXPECT_FALSE(m_statement.IsInCancelableFunction());
        EXPECT_FALSE(m_statement.IsOperationExecutingSynchronously());
        // The cancel's mark stays for the next call to clear.
        EXPECT_EQ(SQL_SUCCESS, m_statement.SQLFetch());
        ExpectIdle();
    }
}

} // namespace
