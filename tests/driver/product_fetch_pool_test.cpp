// The fetch threads of the product's results through unixODBC against the
// test server in this process: statements run one after the other borrow
// the same few workers instead of a thread each; two open results fetch at
// once; a result closed in the middle of its fetch, and a process that
// unloads the driver or exits while a fetch is under way (a child program),
// end cleanly, also while the fetch waits on the server.
#include "unixodbc_testing.h"

#include <TestServer/HS2Server.h>

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>

extern char** environ;

using namespace FerrowTest;
using FerrowTestServer::HS2Server;
using FerrowTestServer::ParseFaultRule;

namespace {

const int PAGE_ROWS = 10;

// 1 to in_rows, in order.
std::string Numbers(int in_rows)
{
    return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + std::to_string(in_rows) +
           ") SELECT x FROM c";
}

// A thread's name, as the kernel keeps it.
std::string ThreadName(const std::string& in_id)
{
    std::ifstream comm("/proc/self/task/" + in_id + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The threads of this process now, but for the in-process server's
// statement workers, which come and go with every statement.
std::set<std::string> ThreadIds()
{
    std::set<std::string> ids;
    DIR* tasks = opendir("/proc/self/task");
    if (nullptr == tasks)
    {
        ADD_FAILURE() << "no /proc/self/task";
        return ids;
    }
    while (const dirent* entry = readdir(tasks))
    {
        if ('.' != entry->d_name[0] && FerrowTestServer::STATEMENT_WORKER_NAME != ThreadName(entry->d_name))
        {
            ids.insert(entry->d_name);
        }
    }
    closedir(tasks);
    return ids;
}

size_t NewIn(const std::set<std::string>& in_seen, const std::set<std::string>& in_before)
{
    size_t count = 0;
    for (const std::string& id : in_seen)
    {
        count += (0 == in_before.count(id)) ? 1 : 0;
    }
    return count;
}

class ProductFetchPoolTest : public UnixODBCTest
{
protected:
    ProductFetchPoolTest() : m_server(new HS2Server()), m_port(m_server->Start()) {}

    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        UnixODBCTest::SetUp();
    }

    void TearDown() override
    {
        if (SQL_NULL_HDBC != m_second)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_second));
            EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, m_second));
        }
        UnixODBCTest::TearDown();
    }

    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI"}};
    }

    // Without direct results every page is fetched by the fetch thread.
    std::string ConnectionText() const
    {
        return "DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(m_port) +
               ";AuthMech=0;ThriftTransport=0;UseNativeQuery=1;EnableDirectResults=0;RowsFetchedPerBlock=" +
               std::to_string(PAGE_ROWS) + ";";
    }

    void Connect(SQLHDBC& out_connection)
    {
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &out_connection));
        const SQLRETURN connected = SQLDriverConnect(out_connection, nullptr, Text(ConnectionText()), SQL_NTS,
                                                     nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        ASSERT_EQ(SQL_SUCCESS, connected) << DiagnosticOf(SQL_HANDLE_DBC, out_connection).m_message;
    }

    void ConnectWithStatement()
    {
        Connect(m_connection);
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    }

    // The next row's value, 0 at the end, -1 on an error.
    static SQLBIGINT NextValue(SQLHSTMT in_statement)
    {
        const SQLRETURN fetched = SQLFetch(in_statement);
        if (SQL_NO_DATA == fetched)
        {
            return 0;
        }
        SQLBIGINT value = 0;
        SQLLEN indicator = 0;
        if (SQL_SUCCESS != fetched ||
            SQL_SUCCESS != SQLGetData(in_statement, 1, SQL_C_SBIGINT, &value, 0, &indicator))
        {
            ADD_FAILURE() << DiagnosticOf(SQL_HANDLE_STMT, in_statement).m_message;
            return -1;
        }
        return value;
    }

    // The rows after the ones read, each checked to follow its predecessor;
    // the count of rows read in the end.
    static SQLBIGINT ReadRest(SQLHSTMT in_statement, SQLBIGINT in_last)
    {
        SQLBIGINT last = in_last;
        for (SQLBIGINT value = NextValue(in_statement); value > 0; value = NextValue(in_statement))
        {
            EXPECT_EQ(last + 1, value);
            last = value;
        }
        return last;
    }

    // Runs the child program in in_mode on this test's configuration and
    // server; its exit status, -1 when it did not end within the guard.
    int RunChild(const std::string& in_mode)
    {
        const std::string port = std::to_string(m_port);
        const char* arguments[] = {FERROW_FETCH_POOL_CHILD, port.c_str(), in_mode.c_str(), nullptr};
        pid_t child = 0;
        if (0 != posix_spawn(&child, FERROW_FETCH_POOL_CHILD, nullptr, nullptr, const_cast<char**>(arguments),
                             environ))
        {
            ADD_FAILURE() << "cannot start " << FERROW_FETCH_POOL_CHILD;
            return -1;
        }
        // A hang guard only, far above the few server calls the child makes.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int status = 0;
        while (0 == waitpid(child, &status, WNOHANG))
        {
            if (std::chrono::steady_clock::now() > giveUp)
            {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::unique_ptr<HS2Server> m_server;
    int m_port;
    SQLHDBC m_second = SQL_NULL_HDBC;
};

} // namespace

// Each statement's fetch runs while its first row is read: a thread made per
// statement shows up as a new thread at every statement.
TEST_F(ProductFetchPoolTest, StatementsInSequenceBorrowTheSameFewWorkers)
{
    ConnectWithStatement();
    const std::set<std::string> before = ThreadIds();
    std::set<std::string> seen;
    const int STATEMENTS = 100;
    const int ROWS = 3 * PAGE_ROWS + 5;
    for (int i = 0; i < STATEMENTS; ++i)
    {
        ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text(Numbers(ROWS)), SQL_NTS))
            << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        ASSERT_EQ(1, NextValue(m_statement));
        const std::set<std::string> now = ThreadIds();
        seen.insert(now.begin(), now.end());
        EXPECT_EQ(ROWS, ReadRest(m_statement, 1));
        ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
    }
    const size_t started = NewIn(seen, before);
    EXPECT_GE(started, 1u) << "no fetch worker was seen";
    // A worker handing back its run while the next statement starts may
    // make the pool grow; a thread per statement would be 100.
    EXPECT_LE(started, static_cast<size_t>(STATEMENTS / 10));
}

TEST_F(ProductFetchPoolTest, TwoOpenResultsFetchAtTheSameTime)
{
    ConnectWithStatement();
    Connect(m_second);
    SQLHSTMT other = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_second, &other));
    const std::set<std::string> before = ThreadIds();
    const SQLBIGINT ROWS = 40 * PAGE_ROWS;
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text(Numbers(ROWS)), SQL_NTS));
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(other, Text(Numbers(ROWS)), SQL_NTS));
    SQLBIGINT first = 0;
    SQLBIGINT second = 0;
    std::set<std::string> seen;
    for (SQLBIGINT row = 1; row <= ROWS; ++row)
    {
        first = NextValue(m_statement);
        second = NextValue(other);
        ASSERT_EQ(row, first);
        ASSERT_EQ(row, second);
        // The reader reads the first two pages itself and hands the rest to
        // a worker once the second has rows: both workers run from there.
        if (PAGE_ROWS + 1 == row)
        {
            seen = ThreadIds();
        }
    }
    EXPECT_EQ(0, NextValue(m_statement));
    EXPECT_EQ(0, NextValue(other));
    // Both fetches had a worker of their own while both results were open.
    EXPECT_GE(NewIn(seen, before), 2u);
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, other));
}

TEST_F(ProductFetchPoolTest, AResultClosedMidFetchEndsItsFetch)
{
    ConnectWithStatement();
    for (const bool isServerSlow : {false, true})
    {
        SCOPED_TRACE(isServerSlow ? "the fetch waits on the server" : "the fetch waits for the reader");
        if (isServerSlow)
        {
            m_server->AddFault(ParseFaultRule("call=FetchResults,occurrence=0,kind=delay,delay=300"));
        }
        for (int round = 0; round < 3; ++round)
        {
            ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text(Numbers(100 * PAGE_ROWS)), SQL_NTS));
            ASSERT_EQ(1, NextValue(m_statement));
            ASSERT_EQ(2, NextValue(m_statement));
            ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
        }
        // The statement and its connection carry on.
        ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text(Numbers(2 * PAGE_ROWS)), SQL_NTS));
        EXPECT_EQ(2 * PAGE_ROWS, ReadRest(m_statement, 0));
        ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
    }
}

// The child reads one row of a long result, so that its fetch is under way
// (its next row set filled and waiting for the reader, or its server call
// still out), then unloads the driver without closing the result, or exits.
TEST_F(ProductFetchPoolTest, UnloadingOrExitingWithAFetchUnderWayEndsCleanly)
{
    for (const bool isServerSlow : {false, true})
    {
        SCOPED_TRACE(isServerSlow ? "the fetch waits on the server" : "the fetch waits for the reader");
        if (isServerSlow)
        {
            m_server->AddFault(ParseFaultRule("call=FetchResults,occurrence=0,kind=delay,delay=500"));
        }
        for (const char* mode : {"unload", "exit"})
        {
            SCOPED_TRACE(mode);
            EXPECT_EQ(0, RunChild(mode));
        }
    }
}
