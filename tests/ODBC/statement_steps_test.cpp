// The step messages of the statement functions, seen by a host harness: this
// program exports the step hook (see statements.cmake) and plays the host.
// The connection lock is taken around the marked functions unless the driver
// allows more concurrency; the messages come either way, also on failure.
#include "ODBC/Connection.h"
#include "ODBC/Driver.h"
#include "ODBC/Statement.h"
#include "Tools/step.h"

#include "../Support/threads_sync.h"
#include "connection_testbed.h"
#include "odbc_fixture.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sqlext.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

pthread_key_t g_stepKey;
// Made before the driver starts, which looks the hook up.
const int g_keyCreated = pthread_key_create(&g_stepKey, nullptr);

} // namespace

extern "C" pthread_key_t* Tavro_GetStepKey()
{
    return &g_stepKey;
}

using namespace Tavro::ODBC;
using FerrowTest::ConnectionTestBed;
using FerrowTest::ToWide;

namespace {

/// The harness's end of one thread's step channel.
class Harness
{
public:
    Harness() : m_record{-1, ""}
    {
        EXPECT_EQ(0, g_keyCreated);
        int fds[2];
        EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds));
        m_record.skt = fds[0];
        m_harness = fds[1];
    }

    ~Harness()
    {
        close(m_record.skt);
        close(m_harness);
    }

    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    /// Run on the thread whose steps the harness follows.
    void Attach() { pthread_setspecific(g_stepKey, &m_record); }
    static void Detach() { pthread_setspecific(g_stepKey, nullptr); }

    std::string Next()
    {
        std::string message;
        char byte = 0;
        while ((1 == read(m_harness, &byte, 1)) && (0 != byte))
        {
            message += byte;
        }
        return message;
    }

    void Go()
    {
        const char go = 0;
        EXPECT_EQ(1, write(m_harness, &go, 1));
    }

    /// Every message until the one given, each answered.
    std::vector<std::string> AnswerUntil(const std::string& in_last)
    {
        std::vector<std::string> messages;
        do
        {
            messages.push_back(Next());
            Go();
        } while ((messages.back() != in_last) && !messages.back().empty());
        return messages;
    }

private:
    STEP m_record;
    int m_harness = -1;
};

class StatementStepsTest : public ::testing::TestWithParam<bool>
{
protected:
    StatementStepsTest() : m_previousSwitch(Driver::s_allowIncreasedStmtConc)
    {
        Driver::s_allowIncreasedStmtConc = GetParam();
    }

    ~StatementStepsTest() override { Driver::s_allowIncreasedStmtConc = m_previousSwitch; }

    static Connection& Connected(ConnectionTestBed& io_bed)
    {
        Connection& connection = io_bed.AllocConnection();
        ConnectionTestBed::Connect(connection);
        return connection;
    }

    bool m_previousSwitch;
    ConnectionTestBed m_bed;
    Connection& m_connection = Connected(m_bed);
    Statement& m_statement = ConnectionTestBed::AllocStatement(m_connection);
    Harness m_harness;
};

TEST_P(StatementStepsTest, LockMessagesComeAroundTheMarkedFunctionsAlsoWhenTheyFail)
{
    std::vector<unsigned char> text = ToWide("SELECT 1");
    std::vector<int16_t> results;
    std::thread application([&] {
        m_harness.Attach();
        results.push_back(m_statement.SQLPrepareW(text.data(), SQL_NTS));
        results.push_back(m_statement.SQLFreeStmt(SQL_CLOSE));
        results.push_back(m_statement.SQLExecDirectW(text.data(), SQL_NTS));
        results.push_back(m_statement.SQLParamData(nullptr));
        results.push_back(m_statement.SQLCloseCursor());
        Harness::Detach();
    });
    const std::vector<std::string> messages = m_harness.AnswerUntil("FreeConnectionLock_SQLCloseCursor");
    application.join();

    EXPECT_EQ((std::vector<std::string>{"GetConnectionLock_SQLPrepare", "FreeConnectionLock_SQLPrepare",
                                        "GetConnectionLock_SQLFreeStmt", "FreeConnectionLock_SQLFreeStmt",
                                        "SetCancelable_SQLExecDirect", "GetConnectionLock_SQLCloseCursor",
                                        "FreeConnectionLock_SQLCloseCursor"}),
              messages);
    // Preparing and executing are not built yet; closing finds no cursor.
    EXPECT_EQ((std::vector<int16_t>{SQL_ERROR, SQL_SUCCESS, SQL_ERROR, SQL_ERROR, SQL_ERROR}), results);
}

TEST_P(StatementStepsTest, TheConnectionLockIsHeldUnlessTheDriverAllowsMoreConcurrency)
{
    std::thread application([&] {
        m_harness.Attach();
        m_statement.SQLFreeStmt(SQL_CLOSE);
        Harness::Detach();
    });
    ASSERT_EQ("GetConnectionLock_SQLFreeStmt", m_harness.Next());

    // The statement function waits for the harness here, past the lock.
    ThreadsTest::Latch locked(1);
    std::thread other([&] {
        m_connection.GetCriticalSection().Enter();
        locked.CountDown();
        m_connection.GetCriticalSection().Leave();
    });
    const bool isLockFree = GetParam();
    EXPECT_EQ(isLockFree, locked.Wait(isLockFree ? ThreadsTest::MUST_HAPPEN : ThreadsTest::MUST_NOT_HAPPEN));
    m_harness.Go();
    EXPECT_EQ("FreeConnectionLock_SQLFreeStmt", m_harness.Next());
    m_harness.Go();
    application.join();
    other.join();
    EXPECT_TRUE(locked.Wait());
}

INSTANTIATE_TEST_SUITE_P(ConcurrencySwitch, StatementStepsTest, ::testing::Bool());

} // namespace
