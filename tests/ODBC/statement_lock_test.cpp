// The statement lock kept in the statement's admission word: recursive for
// its holder, a thread finding it held waits and is woken when it is left,
// and the lock excludes a fetch on the idle road and is excluded by one,
// whether the other user is a descriptor call of the statement's own
// descriptors or a frame; SQLCancel does not wait for it.
#include "ODBC/AppDescriptor.h"
#include "ODBC/Connection.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/ImplicitAppDescriptor.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementLock.h"
#include "ODBC/StatementState1.h"

#include "../Support/threads_sync.h"
#include "connection_testbed.h"
#include "odbc_fixture.h"
#include "statement_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace Tavro::ODBC;
using FerrowTest::ConnectionTestBed;
using FerrowTest::Records;
using ThreadsTest::IsReadySoon;
using ThreadsTest::Latch;

namespace {

bool TryEnterOnAnotherThread(HandleLock& io_lock)
{
    bool entered = false;
    std::thread other([&] {
        entered = io_lock.TryEnter();
        if (entered)
        {
            io_lock.Leave();
        }
    });
    other.join();
    return entered;
}

TEST(StatementLockTest, TheHolderEntersAgainAndTheLockIsFreeOnlyAfterItsLastLeave)
{
    std::atomic<uint64_t> word(0);
    StatementLock lock(word);

    lock.Enter();
    lock.Enter();
    EXPECT_TRUE(lock.TryEnter());
    EXPECT_TRUE(lock.IsHeldByCurrentThread());
    EXPECT_EQ(StatementLock::HELD, word.load());
    for (int left = 0; left < 2; ++left)
    {
        EXPECT_FALSE(TryEnterOnAnotherThread(lock)) << "after " << left << " leaves";
        lock.Leave();
    }
    EXPECT_FALSE(TryEnterOnAnotherThread(lock));
    lock.Leave();

    EXPECT_FALSE(lock.IsHeldByCurrentThread());
    EXPECT_EQ(0u, word.load());
    EXPECT_TRUE(TryEnterOnAnotherThread(lock));
}

TEST(StatementLockTest, TheLockLeavesTheRestOfTheWordAsItFoundIt)
{
    const uint64_t others = (uint64_t(5) << 32) | 9u;
    std::atomic<uint64_t> word(others);
    StatementLock lock(word);

    lock.Enter();
    EXPECT_EQ(others | StatementLock::HELD, word.load());
    lock.Leave();

    EXPECT_EQ(others, word.load());
}

TEST(StatementLockTest, AThreadFindingTheLockHeldWaitsAndIsWokenByTheLastLeave)
{
    std::atomic<uint64_t> word(0);
    StatementLock lock(word);
    lock.Enter();
    lock.Enter();
    std::atomic<bool> entered(false);
    std::future<void> waiter = std::async(std::launch::async, [&] {
        lock.Enter();
        entered = true;
        lock.Leave();
    });
    // Counted as a waiter in the word, then left waiting through the first
    // leave.
    while (0 == (word.load() & StatementLock::WAITERS))
    {
        std::this_thread::yield();
    }
    lock.Leave();
    EXPECT_FALSE(entered.load());
    EXPECT_EQ(std::future_status::timeout, waiter.wait_for(ThreadsTest::MUST_NOT_HAPPEN));

    lock.Leave();

    ASSERT_TRUE(IsReadySoon(waiter));
    waiter.get();
    EXPECT_TRUE(entered.load());
    EXPECT_EQ(0u, word.load());
}

TEST(StatementLockTest, ContendingThreadsEachHoldTheLockAlone)
{
    std::atomic<uint64_t> word(0);
    StatementLock lock(word);
    int holders = 0;
    int maxHolders = 0;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
            {
                HandleLockHolder outer(lock);
                HandleLockHolder inner(lock);
                ++holders;
                maxHolders = std::max(maxHolders, holders);
                ++counter;
                --holders;
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }

    EXPECT_EQ(1, maxHolders);
    EXPECT_EQ(4 * 2000, counter);
    EXPECT_EQ(0u, word.load());
}

// Runs the test's script for SQLFetch and for the state's part of SQLCancel.
class ScriptedState : public StatementState1
{
public:
    explicit ScriptedState(Statement* in_statement) : StatementState1(in_statement) {}

    TransitionResult SQLFetch() override
    {
        m_fetch(*m_statement);
        return Stay(SQL_SUCCESS);
    }

    std::function<void(Statement&)> m_fetch = [](Statement&) {};
};

class StatementLockOfAStatementTest : public ::testing::Test
{
protected:
    StatementLockOfAStatementTest() : m_state(new ScriptedState(&m_statement)) { m_statement.TransitionState(m_state); }

    static Connection& Connected(ConnectionTestBed& io_bed)
    {
        Connection& connection = io_bed.AllocConnection();
        ConnectionTestBed::Connect(connection);
        return connection;
    }

    // What a descriptor call on the statement's implicit ARD does under its
    // lock: reads a header field.
    uint64_t ReadArdArraySize()
    {
        SQLULEN size = 0;
        m_statement.GetImplicitARD()->GetField(nullptr, 0, SQL_DESC_ARRAY_SIZE, &size, 0, nullptr, false);
        return size;
    }

    // Nothing left marked or held: the next call may take the road again.
    void ExpectIdle()
    {
        EXPECT_FALSE(m_statement.IsOperationExecutingSynchronously());
        EXPECT_FALSE(m_statement.IsInCancelableFunction());
        EXPECT_TRUE(TryEnterOnAnotherThread(m_statement.GetCriticalSection()));
    }

    ConnectionTestBed m_bed;
    Connection& m_connection = Connected(m_bed);
    Statement& m_statement = ConnectionTestBed::AllocStatement(m_connection);
    ScriptedState* m_state;
};

TEST_F(StatementLockOfAStatementTest, TheStatementAndItsImplicitDescriptorsShareOneLock)
{
    HandleLock& statementLock = m_statement.GetCriticalSection();

    EXPECT_EQ(&statementLock, &m_statement.GetImplicitARD()->GetCriticalSection());
    EXPECT_EQ(&statementLock, &m_statement.GetImplicitAPD()->GetCriticalSection());
    EXPECT_EQ(&statementLock, &m_statement.GetIRD()->GetCriticalSection());
    EXPECT_EQ(&statementLock, &m_statement.GetIPD()->GetCriticalSection());
}

TEST_F(StatementLockOfAStatementTest, AFetchOnTheIdleRoadEntersItsLockAgainThroughADescriptor)
{
    bool heldInside = false;
    bool freeForOthersInside = true;
    uint64_t arraySize = 0;
    m_state->m_fetch = [&](Statement& io_statement) {
        heldInside = io_statement.GetCriticalSection().IsHeldByCurrentThread();
        freeForOthersInside = TryEnterOnAnotherThread(io_statement.GetCriticalSection());
        arraySize = ReadArdArraySize();
    };
    int16_t result = SQL_ERROR;

    EXPECT_TRUE(m_statement.TrySQLFetchIdle(result));

    EXPECT_EQ(SQL_SUCCESS, result);
    EXPECT_TRUE(heldInside);
    EXPECT_FALSE(freeForOthersInside);
    EXPECT_EQ(1u, arraySize);
    EXPECT_FALSE(m_statement.GetCriticalSection().IsHeldByCurrentThread());
    ExpectIdle();
}

// The descriptor call waits for the fetch, which finds it counted and wakes
// it on its way out; then the fetch takes the road again.
TEST_F(StatementLockOfAStatementTest, ADescriptorCallFromAnotherThreadWaitsForAFetchOnTheIdleRoad)
{
    Latch entered(1);
    Latch mayReturn(1);
    m_state->m_fetch = [&](Statement&) {
        entered.CountDown();
        ASSERT_TRUE(mayReturn.Wait());
    };
    int16_t result = SQL_ERROR;
    bool taken = false;
    std::thread fetch([&] { taken = m_statement.TrySQLFetchIdle(result); });
    ASSERT_TRUE(entered.Wait());
    std::future<uint64_t> descriptorCall = std::async(std::launch::async, [&] { return ReadArdArraySize(); });

    EXPECT_EQ(std::future_status::timeout, descriptorCall.wait_for(ThreadsTest::MUST_NOT_HAPPEN));
    mayReturn.CountDown();
    fetch.join();

    ASSERT_TRUE(IsReadySoon(descriptorCall));
    EXPECT_EQ(1u, descriptorCall.get());
    EXPECT_TRUE(taken);
    EXPECT_EQ(SQL_SUCCESS, result);
    m_state->m_fetch = [](Statement&) {};
    EXPECT_TRUE(m_statement.TrySQLFetchIdle(result));
    ExpectIdle();
}

// Held by a descriptor call, the lock turns the idle road away and makes the
// ordinary road wait.
TEST_F(StatementLockOfAStatementTest, AFetchWaitsForADescriptorCallHoldingTheLock)
{
    Latch held(1);
    Latch mayRelease(1);
    std::thread descriptorCall([&] {
        HandleLockHolder lock(m_statement.GetImplicitARD()->GetCriticalSection());
        held.CountDown();
        ASSERT_TRUE(mayRelease.Wait());
    });
    ASSERT_TRUE(held.Wait());
    bool ran = false;
    m_state->m_fetch = [&](Statement&) { ran = true; };
    int16_t result = 99;

    EXPECT_FALSE(m_statement.TrySQLFetchIdle(result));
    std::future<int16_t> fetch = std::async(std::launch::async, [&] { return m_statement.SQLFetch(); });
    EXPECT_EQ(std::future_status::timeout, fetch.wait_for(ThreadsTest::MUST_NOT_HAPPEN));
    EXPECT_FALSE(ran);
    mayRelease.CountDown();
    descriptorCall.join();

    ASSERT_TRUE(IsReadySoon(fetch));
    EXPECT_EQ(SQL_SUCCESS, fetch.get());
    EXPECT_EQ(99, result);
    EXPECT_TRUE(ran);
    ExpectIdle();
}

// SQLCancel does not take the statement lock: it reaches a fetch on the
// idle road while a descriptor call waits for that lock, and all three end.
TEST_F(StatementLockOfAStatementTest, SQLCancelReachesAFetchWhileADescriptorCallWaitsForItsLock)
{
    Latch entered(1);
    Latch cancelReturned(1);
    m_state->m_fetch = [&](Statement& io_statement) {
        entered.CountDown();
        ASSERT_TRUE(cancelReturned.Wait());
        io_statement.CheckAndThrowCanceledOperation();
    };
    int16_t result = SQL_SUCCESS;
    bool taken = false;
    std::thread fetch([&] { taken = m_statement.TrySQLFetchIdle(result); });
    ASSERT_TRUE(entered.Wait());
    std::future<uint64_t> descriptorCall = std::async(std::launch::async, [&] { return ReadArdArraySize(); });
    std::future<int16_t> cancel = std::async(std::launch::async, [&] { return m_statement.SQLCancel(); });

    ASSERT_TRUE(IsReadySoon(cancel));
    EXPECT_EQ(SQL_SUCCESS, cancel.get());
    EXPECT_EQ(std::future_status::timeout, descriptorCall.wait_for(ThreadsTest::MUST_NOT_HAPPEN));
    cancelReturned.CountDown();
    fetch.join();

    ASSERT_TRUE(IsReadySoon(descriptorCall));
    EXPECT_EQ(1u, descriptorCall.get());
    EXPECT_TRUE(taken);
    EXPECT_EQ(SQL_ERROR, result);
    EXPECT_EQ(std::vector<std::string>{"HY008"}, Records(m_statement.GetDiagManager(), true));
    // The cancel's mark was the fetch's: the next one, on the ordinary road
    // that clears it, runs unharmed.
    m_state->m_fetch = [](Statement& io_statement) { io_statement.CheckAndThrowCanceledOperation(); };
    EXPECT_EQ(SQL_SUCCESS, m_statement.SQLFetch());
    ExpectIdle();
}

} // namespace
