// Calls refused while a statement's asynchronous call is outstanding, against
// a task that finishes at varied moments (the test driver holds the catalog
// call on the pool thread for a varying time): every refusal returns
// SQL_ERROR with its record, the record stays readable while the task runs
// and completes, and the task's own code and records come when the
// application collects them, whatever was refused meanwhile. 8-bit and wide
// forms alike. CTest runs every test in a process of its own (the library
// state is process-wide).
#include "DSI/DSIMetadataTableID.h"
#include "ODBC/ObjectHandles.h"
#include "ODBC/Statement.h"
#include "TestDataEngine.h"
#include "export_testing.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace FerrowTest;
using Tavro::ODBC::ObjectHandles;
using Tavro::ODBC::Statement;

namespace {

constexpr int ROUNDS = 300;

// How long the catalog call of the next task is held, in microseconds.
std::atomic<int> s_holdMicroseconds{0};

/// The SQLSTATEs of a handle's records, read as an application reads them.
std::vector<std::string> States(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    std::vector<std::string> states;
    for (SQLSMALLINT number = 1;; ++number)
    {
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR text[512] = {0};
        SQLSMALLINT length = 0;
        const SQLRETURN result =
            SQLGetDiagRec(in_handleType, in_handle, number, state, &native, text, sizeof(text), &length);
        if ((SQL_SUCCESS != result) && (SQL_SUCCESS_WITH_INFO != result))
        {
            return states;
        }
        states.emplace_back(reinterpret_cast<const char*>(state));
    }
}

/// Holds a catalog call on the pool thread until opened.
class Gate
{
public:
    void Close()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_isHeld = false;
        m_isOpen = false;
    }

    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_isOpen = true;
        m_changed.notify_all();
    }

    /// On the pool thread.
    void Hold()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_isHeld = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_isOpen; });
    }

    void WaitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_isHeld; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_isHeld = false;
    bool m_isOpen = true;
};

class AsyncRefusalsTest : public ExportsTest
{
protected:
    /// One export refused while SQLTables runs, with the handle whose
    /// records tell why.
    struct Refusal
    {
        const char* name;
        std::function<SQLRETURN()> call;
        SQLSMALLINT handleType;
        SQLHANDLE handle;
    };

    void SetUp() override
    {
        ExportsTest::SetUp();
        // After the base, which resets the test driver's script.
        TestCatalogScript::s_onCall = [] {
            std::this_thread::sleep_for(std::chrono::microseconds(s_holdMicroseconds.load()));
        };
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ASYNC_ENABLE,
                                              reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
    }

    void TearDown() override
    {
        // Nothing may run on the pool once the statement is gone.
        m_gate.Open();
        WaitForTheTask();
        ExportsTest::TearDown();
    }

    void WaitForTheTask()
    {
        while (TheStatement().HasRunningTask())
        {
            std::this_thread::yield();
        }
    }

    Statement& TheStatement() { return *ObjectHandles<Statement>::Map(m_statement); }

    SQLRETURN Tables() { return SQLTables(m_statement, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); }

    std::vector<Refusal> StatementRefusals()
    {
        return {
            {"SQLSetStmtAttr",
             [this] {
                 return SQLSetStmtAttr(m_statement, SQL_ATTR_METADATA_ID, reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0);
             },
             SQL_HANDLE_STMT, m_statement},
            {"SQLSetStmtAttrW",
             [this] {
                 return SQLSetStmtAttrW(m_statement, SQL_ATTR_METADATA_ID, reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0);
             },
             SQL_HANDLE_STMT, m_statement},
            {"SQLColumns", [this] { return SQLColumns(m_statement, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); },
             SQL_HANDLE_STMT, m_statement},
            {"SQLColumnsW", [this] { return SQLColumnsW(m_statement, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); },
             SQL_HANDLE_STMT, m_statement},
            {"SQLExecDirect",
             [this] { return SQLExecDirect(m_statement, reinterpret_cast<SQLCHAR*>(m_ansiText), SQL_NTS); },
             SQL_HANDLE_STMT, m_statement},
            {"SQLExecDirectW",
             [this] { return SQLExecDirectW(m_statement, reinterpret_cast<SQLWCHAR*>(m_wideText.data()), SQL_NTS); },
             SQL_HANDLE_STMT, m_statement},
            {"SQLPrepare", [this] { return SQLPrepare(m_statement, reinterpret_cast<SQLCHAR*>(m_ansiText), SQL_NTS); },
             SQL_HANDLE_STMT, m_statement},
            {"SQLPrepareW",
             [this] { return SQLPrepareW(m_statement, reinterpret_cast<SQLWCHAR*>(m_wideText.data()), SQL_NTS); },
             SQL_HANDLE_STMT, m_statement},
            {"SQLGetTypeInfo", [this] { return SQLGetTypeInfo(m_statement, SQL_ALL_TYPES); }, SQL_HANDLE_STMT,
             m_statement},
            {"SQLFetch", [this] { return SQLFetch(m_statement); }, SQL_HANDLE_STMT, m_statement},
        };
    }

    /// One round: SQLTables started with its catalog call held for in_hold
    /// microseconds, every refusal made while it runs and once more after
    /// it completed, then the task collected. The call fails with HYC00
    /// unless in_hasRows.
    void RunRound(const std::vector<Refusal>& in_refusals, int in_round, int in_hold, bool in_hasRows)
    {
        SCOPED_TRACE("round " + std::to_string(in_round) + ", held " + std::to_string(in_hold) + " us");
        if (in_hasRows)
        {
            TestCatalogScript::s_rows[Tavro::DSI::DSI_TABLE_METADATA] = {};
        }
        else
        {
            TestCatalogScript::s_rows.clear();
        }
        s_holdMicroseconds = in_hold;
        ASSERT_EQ(SQL_STILL_EXECUTING, Tables());
        // A different export first in every round: the first comes closest
        // to the pool thread's start.
        const size_t count = in_refusals.size();
        for (size_t i = 0; i < count; ++i)
        {
            const Refusal& refusal = in_refusals[(static_cast<size_t>(in_round) + i) % count];
            ASSERT_EQ(SQL_ERROR, refusal.call()) << refusal.name;
            ASSERT_EQ(std::vector<std::string>{"HY010"}, States(refusal.handleType, refusal.handle)) << refusal.name;
        }
        // The last record stays what it was while the task completes.
        const Refusal& last = in_refusals[(static_cast<size_t>(in_round) + count - 1) % count];
        WaitForTheTask();
        ASSERT_EQ(std::vector<std::string>{"HY010"}, States(last.handleType, last.handle))
            << last.name << " after the task completed";
        // Refused once more after the task completed: the task's records
        // are not given up for it.
        const Refusal& after = in_refusals[static_cast<size_t>(in_round) % count];
        ASSERT_EQ(SQL_ERROR, after.call()) << after.name;
        ASSERT_EQ(std::vector<std::string>{"HY010"}, States(after.handleType, after.handle)) << after.name;

        if (in_hasRows)
        {
            ASSERT_EQ(SQL_SUCCESS, Tables());
            ASSERT_EQ(std::vector<std::string>{}, States(SQL_HANDLE_STMT, m_statement));
            ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
        }
        else
        {
            ASSERT_EQ(SQL_ERROR, Tables());
            ASSERT_EQ(std::vector<std::string>{"HYC00"}, States(SQL_HANDLE_STMT, m_statement));
        }
    }

    void RunRounds(const std::vector<Refusal>& in_refusals)
    {
        for (int round = 0; round < ROUNDS; ++round)
        {
            // 0 to 350 microseconds; every hold with and without rows.
            const int hold = ((round / 2) % 8) * 50;
            RunRound(in_refusals, round, hold, 0 == (round % 2));
            if (HasFatalFailure())
            {
                return;
            }
        }
    }

    Gate m_gate;
    char m_ansiText[9] = "SELECT 1";
    std::vector<unsigned char> m_wideText = Wide("SELECT 1");
};

TEST_F(AsyncRefusalsTest, StatementRefusalsKeepTheirRecordsAndTheTaskItsOwn)
{
    RunRounds(StatementRefusals());
}

// Releasing the connection is refused while one of its statements holds a
// task, which works on the connection too.
TEST_F(AsyncRefusalsTest, ConnectionRefusalKeepsItsRecord)
{
    RunRounds({{"SQLFreeHandle", [this] { return SQLFreeHandle(SQL_HANDLE_DBC, m_connection); }, SQL_HANDLE_DBC,
                m_connection}});
}

// Releasing the statement is refused only while the task runs: the catalog
// call is held until both releases were refused, which come before and while
// it is held.
TEST_F(AsyncRefusalsTest, ReleasingTheStatementWhileItsTaskRunsKeepsTheRecord)
{
    TestCatalogScript::s_rows[Tavro::DSI::DSI_TABLE_METADATA] = {};
    TestCatalogScript::s_onCall = [this] { m_gate.Hold(); };
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        m_gate.Close();
        ASSERT_EQ(SQL_STILL_EXECUTING, Tables());
        const bool heldFirst = (0 == (round % 2));
        if (heldFirst)
        {
            m_gate.WaitUntilHeld();
        }
        EXPECT_EQ(SQL_ERROR, SQLFreeHandle(SQL_HANDLE_STMT, m_statement));
        EXPECT_EQ(std::vector<std::string>{"HY010"}, States(SQL_HANDLE_STMT, m_statement));
        EXPECT_EQ(SQL_ERROR, SQLFreeStmt(m_statement, SQL_DROP));
        EXPECT_EQ(std::vector<std::string>{"HY010"}, States(SQL_HANDLE_STMT, m_statement));
        if (!heldFirst)
        {
            m_gate.WaitUntilHeld();
        }
        m_gate.Open();
        WaitForTheTask();
        EXPECT_EQ(std::vector<std::string>{"HY010"}, States(SQL_HANDLE_STMT, m_statement));
        ASSERT_EQ(SQL_SUCCESS, Tables());
        EXPECT_EQ(std::vector<std::string>{}, States(SQL_HANDLE_STMT, m_statement));
        ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
    }
}

} // namespace
