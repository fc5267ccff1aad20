// Diagnostics and attribute listeners used from several threads at once, as
// an asynchronous task on the shared pool and the application do.
#include "DSI/DSIRowCountResult.h"
#include "ODBC/Attributes.h"
#include "ODBC/DiagManager.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ITask.h"
#include "Support/SingletonWrapperT.h"
#include "Support/ThreadPool.h"

#include "odbc_fixture.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::CountingMessageSource;
using FerrowTest::W;
using FerrowTest::WideBuffer;

namespace {

// Posts warnings, truncation batches and errors, then says it is done.
class PostingTask : public ITask
{
public:
    explicit PostingTask(DiagManager& in_diag) : m_diag(in_diag) {}

    void Run() override
    {
        const DiagManager::CellCoordinate cells[] = {{1, 1}, {2, 1}, {3, 2}};
        for (int i = 0; i < 200; ++i)
        {
            m_diag.PostWarning(DIAG_OPT_VAL_CHANGED, ODBC_ERROR, W("Changed"), i, -1);
            m_diag.PostTruncationWarnings(cells, 3);
            m_diag.PostError(DIAG_GENERAL_ERROR, ODBC_ERROR, W("Failed"), i, 1);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
        m_finished.notify_all();
    }

    void WaitUntilDone()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_finished.wait(lock, [this] { return m_done; });
    }

    bool IsDone()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_done;
    }

private:
    DiagManager& m_diag;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
};

TEST(DiagThreadsTest, APoolThreadPostsWhileTheApplicationReads)
{
    CountingMessageSource source;
    DiagManager diag(source, tavro_wstring(), tavro_wstring());
    ThreadPool& pool = *SingletonWrapperT<ThreadPool>::GetInstance();
    pool.Start();
    PostingTask task(diag);
    pool.PostTask(task);

    long reads = 0;
    long badReads = 0;
    while (!task.IsDone())
    {
        int32_t count = 0;
        diag.SQLGetDiagFieldW(0, SQL_DIAG_NUMBER, &count, 0, nullptr);
        if (count > 0)
        {
            WideBuffer state(6);
            const SQLRETURN rc = diag.SQLGetDiagRecW(1, state.Data(), nullptr, nullptr, 0, nullptr);
            // Errors rank first once any was posted; the first record is
            // always a whole record.
            if ((SQL_SUCCESS != rc) || (5 != state.Text().size()))
            {
                ++badReads;
            }
            ++reads;
        }
        (void)diag.HasWarning();
        (void)diag.HasError();
    }
    task.WaitUntilDone();
    pool.Stop();

    int32_t count = 0;
    diag.SQLGetDiagFieldW(0, SQL_DIAG_NUMBER, &count, 0, nullptr);
    EXPECT_EQ(200 * 5, count);
    EXPECT_EQ(0, badReads) << "of " << reads;
    EXPECT_TRUE(diag.HasError());
    EXPECT_EQ(1, source.Loads("StrRightTruncWarn"));
}

// A thread running a task keeps what it clears, posts and reads apart from
// the application's area, which takes it over, header included, only when
// the result is collected.
TEST(DiagThreadsTest, ATaskRunKeepsItsRecordsApartUntilCollected)
{
    CountingMessageSource source;
    DiagManager statement(source, tavro_wstring(), tavro_wstring());
    DiagManager connection(source, tavro_wstring(), tavro_wstring());
    statement.PostError(DIAG_FUNC_SQNCE_ERR, ODBC_ERROR, W("FuncSeqErr"), -1, -1);
    connection.PostError(DIAG_FUNC_SQNCE_ERR, ODBC_ERROR, W("FuncSeqErr"), -1, -1);

    std::thread run([&] {
        DiagManager::TaskRecording recording(statement);
        statement.Clear();
        connection.Clear();
        EXPECT_FALSE(statement.HasError());
        EXPECT_FALSE(connection.HasError());
        statement.PostWarning(DIAG_OPT_VAL_CHANGED, ODBC_ERROR, W("OptAttrValChangedWarn"), -1, -1);
        Tavro::DSI::DSISimpleRowCountResult result(7);
        statement.OnNewResult(result);
        EXPECT_TRUE(statement.HasWarning());
    });
    run.join();

    const auto states = [](DiagManager& in_diag) {
        std::vector<std::string> found;
        for (int16_t number = 1;; ++number)
        {
            WideBuffer state(6);
            if (SQL_SUCCESS != in_diag.SQLGetDiagRecW(number, state.Data(), nullptr, nullptr, 0, nullptr))
            {
                return found;
            }
            found.push_back(state.Text());
        }
    };
    int64_t rowCount = -2;
    statement.SQLGetDiagFieldW(0, SQL_DIAG_ROW_COUNT, &rowCount, 0, nullptr);
    EXPECT_EQ(0, rowCount);
    EXPECT_EQ(std::vector<std::string>{"HY010"}, states(statement));
    EXPECT_TRUE(statement.HasError());
    EXPECT_FALSE(statement.HasWarning());
    // Another object the run worked through was not the one called.
    EXPECT_EQ(std::vector<std::string>{"HY010"}, states(connection));

    statement.TakeTaskRecords();
    EXPECT_EQ(std::vector<std::string>{"01S02"}, states(statement));
    EXPECT_FALSE(statement.HasError());
    EXPECT_TRUE(statement.HasWarning());
    statement.SQLGetDiagFieldW(0, SQL_DIAG_ROW_COUNT, &rowCount, 0, nullptr);
    EXPECT_EQ(7, rowCount);
    // Taken once: a second collection finds nothing of the run left.
    statement.TakeTaskRecords();
    EXPECT_EQ(std::vector<std::string>{}, states(statement));
}

// Stores that take their own lock when told, as statement stores do.
class ListeningStore : public Attributes
{
public:
    ListeningStore() : Attributes(nullptr) {}

    void AttributeChanged(int32_t, void*, int32_t) override
    {
        CriticalSectionLock lock(m_criticalSection);
        ++m_told;
    }
    void GetAttribute(int32_t, void*, int32_t, int32_t*) override {}
    void SetAttribute(int32_t in_attribute, void* in_value, int32_t in_length) override
    {
        CriticalSectionLock lock(m_criticalSection);
        NotifyAttributeChanged(in_attribute, in_value, in_length);
    }

    std::atomic<long> m_told{0};
};

// Statements registering and unregistering (allocation and free, outside the
// connection's lock) race SQLSetConnectAttr notifying them.
TEST(DiagThreadsTest, ListenerRegistrationRacesNotification)
{
    ListeningStore connection;
    ListeningStore steady;
    connection.RegisterListener(&steady);
    std::atomic<bool> stop{false};

    std::vector<std::thread> statements;
    for (int t = 0; t < 3; ++t)
    {
        statements.emplace_back([&] {
            std::vector<ListeningStore> stores(20);
            while (!stop.load())
            {
                for (ListeningStore& store : stores)
                {
                    connection.RegisterListener(&store);
                }
                for (ListeningStore& store : stores)
                {
                    connection.UnregisterListener(&store);
                }
            }
        });
    }
    for (int i = 0; i < 2000; ++i)
    {
        connection.SetAttribute(108, nullptr, 0);
    }
    stop = true;
    for (std::thread& statement : statements)
    {
        statement.join();
    }
    EXPECT_EQ(2000, steady.m_told.load());
}

} // namespace
