// The background fetch thread against a scripted client: which buffers are
// filled and handed out for each script of server answers (rows, end, a
// recoverable error, a recorded failure, an exception), retries, cancel,
// stopping a thread that waits for its permit, and a long run with random
// pauses on both sides.
#include "driver/DataEngine/DruneFetchThread.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"

#include "Support/CriticalSection.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ReusedThreadPool.h"
#include "Support/Thread.h"
#include "execution_context_testing.h"
#include "fetching_client_testing.h"

#include "ExceptionTesting.h"
#include "FakeLogger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using FerrowTest::FakeLogger;
using FerrowTest::RaisedKey;
using Tavro::Drune::DruneFetchThread;
using Tavro::Drune::DruneQueryExecutionContext;
using Tavro::Drune::DruneRowSetBuffer;
using Tavro::Support::ErrorException;

namespace {

// What the server gives for one FetchNext.
enum class Answer
{
    Rows,        // a row set
    End,         // no more rows
    Recoverable, // a row set whose fetch failed with an expired token
    Failure,     // a lost connection, recorded in the buffer
    Throw,       // FetchNext raises a driver error after writing the buffer
    ThrowOther   // FetchNext raises a standard exception
};

// Answers FetchNext from a script (End once it runs out) and stamps every
// buffer it fills with the number of the call in m_rowCount. Records which
// buffer each call filled.
class ScriptedClient : public DriverTest::FetchingClient
{
public:
    ScriptedClient(Tavro::Support::ILogger* in_log, std::vector<Answer> in_script)
        : FetchingClient(in_log), m_script(std::move(in_script))
    {
    }

    // Runs on the fetch thread before each answer.
    std::function<void()> m_pause;

    // The execution's reply holds the whole result: no thread is started.
    bool m_isHeldWhole = false;

    bool IsResultHeldWhole(DruneQueryExecutionContext&) override { return m_isHeldWhole; }

    bool FetchNext(DruneRowSetBuffer& io_buffer, DruneQueryExecutionContext&) override
    {
        Answer answer = Answer::End;
        int64_t number = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_filled.push_back(&io_buffer);
            m_fillingThreads.push_back(std::this_thread::get_id());
            number = static_cast<int64_t>(m_filled.size());
            if (m_filled.size() <= m_script.size())
            {
                answer = m_script[m_filled.size() - 1];
            }
        }
        m_called.notify_all();
        if (m_pause)
        {
            m_pause();
        }
        io_buffer.m_rowCount = number;
        io_buffer.m_hasRows = Answer::End != answer;
        io_buffer.m_isOAuthTokenExpired = Answer::Recoverable == answer;
        io_buffer.m_isFetchTransportError = Answer::Failure == answer;
        if (Answer::Throw == answer)
        {
            throw ErrorException(Tavro::Support::DIAG_GENERAL_ERROR, Tavro::Drune::DRUNE_ERROR,
                                 Tavro::Support::tavro_wstring(L"DruneGenericRSFetchError"));
        }
        if (Answer::ThrowOther == answer)
        {
            throw std::runtime_error("lost page");
        }
        return io_buffer.m_hasRows;
    }

    void ThrowOnFetchFailure(DruneRowSetBuffer& in_buffer) override
    {
        if (in_buffer.m_isFetchTransportError)
        {
            throw ErrorException(Tavro::Support::DIAG_COMM_LINK_FAILURE, Tavro::Drune::DRUNE_ERROR,
                                 Tavro::Support::tavro_wstring(L"DruneConnFailedWithError"));
        }
        if (in_buffer.m_isOAuthTokenExpired)
        {
            throw ErrorException(Tavro::Support::DIAG_GENERAL_ERROR, Tavro::Drune::DRUNE_ERROR,
                                 Tavro::Support::tavro_wstring(L"DruneFetchTokenError"));
        }
    }

    // Waits until the thread has begun at least in_count calls.
    void WaitForCalls(size_t in_count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_called.wait(lock, [&] { return m_filled.size() >= in_count; });
    }

    size_t CallCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_filled.size();
    }

    // The threads the calls ran on, in order.
    std::vector<std::thread::id> FillingThreads()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_fillingThreads;
    }

    // The filled buffers as letters, A for the first buffer seen.
    std::string FilledBuffers()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::map<const DruneRowSetBuffer*, char> letters;
        std::string text;
        for (const DruneRowSetBuffer* buffer : m_filled)
        {
            letters.emplace(buffer, static_cast<char>('A' + letters.size()));
            text += letters[buffer];
        }
        return text;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_called;
    std::vector<Answer> m_script;
    std::vector<const DruneRowSetBuffer*> m_filled;
    std::vector<std::thread::id> m_fillingThreads;
};

// A started fetch thread over a scripted client, stopped and joined at the
// end as its owner does; on a thread of its own or on the pool's workers.
class FetchThreadRun
{
public:
    FetchThreadRun(std::vector<Answer> in_script, Tavro::Support::LogLevel in_level,
                   Tavro::Support::ReusedThreadPool* in_pool = nullptr)
        : m_pool(in_pool),
          m_settings(&m_lock, &m_lock, &m_cloudFetchLock),
          m_log(in_level),
          m_context(nullptr, m_cancel, false, nullptr, nullptr),
          m_client(&m_log, std::move(in_script))
    {
    }

    ~FetchThreadRun() { StopAndJoin(); }

    // in_isReaderWaiting: started as a reader that waits for the first row
    // set does it.
    void Start(bool in_isReaderWaiting = false)
    {
        m_thread.reset(new DruneFetchThread(m_context, &m_client, &m_log, m_settings, m_pool));
        if (in_isReaderWaiting)
        {
            m_thread->StartFetchingForWaitingReader();
        }
        else
        {
            m_thread->StartFetching();
        }
    }

    void StopAndJoin()
    {
        if (m_thread)
        {
            m_thread->Stop();
            m_thread->Join();
        }
    }

    // GetNextBuffer with the held buffer: the stamp of the row set handed
    // out, "-" for no more rows, "!key" for an error.
    std::string Take()
    {
        bool isTaken = false;
        const std::string key = RaisedKey([&] { isTaken = m_thread->GetNextBuffer(m_held); });
        if (!key.empty())
        {
            return "!" + key;
        }
        return isTaken ? std::to_string(m_held->m_rowCount) : "-";
    }

    Tavro::Support::ReusedThreadPool* m_pool;
    Tavro::Support::CriticalSection m_lock;
    Tavro::Support::CriticalSection m_cloudFetchLock;
    Tavro::Drune::DruneSettings m_settings;
    FakeLogger m_log;
    std::atomic<bool> m_cancel{false};
    DriverTest::TestExecutionContext m_context;
    ScriptedClient m_client;
    std::unique_ptr<DruneFetchThread> m_thread;
    DruneRowSetBuffer* m_held = nullptr;
};

bool Logged(const FakeLogger& in_log, const std::string& in_operation, const std::string& in_text)
{
    for (const FakeLogger::Record& record : in_log.Snapshot())
    {
        if (in_operation == record.operation && in_text == record.text)
        {
            return true;
        }
    }
    return false;
}

const char RETRY_ACCEPTED[] = "Clearing recoverable errors and signaling fetch thread to continue.";
const char RETRY_REFUSED[] =
    "Attempted to retry after receiving a recoverable error, but buffer fetch and cache index do not match.";

// Reader steps: "take" expects the stamp of the row set handed out ("-" no
// more rows, "!key" an error); "cancel@n" sets the cancel flag once the
// thread has begun n fetches; "mark" sets the recoverable-error flag on the
// held buffer, as a reader retrying at the wrong time would pass it.
struct Sequence
{
    const char* name;
    std::vector<Answer> script;
    std::vector<std::string> steps;
    // The buffers the thread filled, in order.
    const char* filled;
    // The same when the reader's thread makes the attempts (a result held
    // whole), which refill the one buffer the reader has left; null where
    // the sequence needs a thread running ahead.
    const char* filledOnReaderThread;
    // The thread has ended by itself once the steps are done.
    bool ended;
    // A line the reader's side logs, at debug or warning level.
    const char* logged;
    // The buffers filled when the reader fetches the first two row sets
    // itself and the steps never reach a second one with rows, so that no
    // thread starts; null where the thread starts and fills as above.
    const char* filledReaderFirst = nullptr;
};

TEST(FetchThreadTest, HandsOutEachFilledBufferOnceInOrder)
{
    using A = Answer;
    const Sequence sequences[] = {
        {"no rows", {A::End}, {"-", "-"}, "A", "A", true, nullptr, "A"},
        {"one row set", {A::Rows, A::End}, {"1", "-", "-"}, "AB", "AA", true, nullptr, "AA"},
        {"three row sets",
         {A::Rows, A::Rows, A::Rows, A::End},
         {"1", "2", "3", "-", "-"},
         "ABAB",
         "AAAA",
         true,
         nullptr},
        {"recoverable error retried",
         {A::Rows, A::Recoverable, A::Rows, A::End},
         {"1", "!DruneFetchTokenError", "3", "-"},
         "ABAB",
         "AAAA",
         true,
         RETRY_ACCEPTED},
        {"recoverable error retried twice",
         {A::Recoverable, A::Recoverable, A::Rows, A::End},
         {"!DruneFetchTokenError", "!DruneFetchTokenError", "3", "-"},
         "ABAB",
         "AAAA",
         true,
         RETRY_ACCEPTED},
        {"retry while the thread is ahead",
         {A::Rows, A::Rows},
         {"1", "mark", "-", "-"},
         "AB",
         "A",
         false,
         RETRY_REFUSED,
         "A"},
        {"fetch throws on the second fill",
         {A::Rows, A::Throw, A::Rows},
         {"1", "!DruneGenericRSFetchError", "!DruneGenericRSFetchError"},
         "AB",
         "AA",
         true,
         nullptr,
         "AA"},
        {"fetch throws a standard exception",
         {A::ThrowOther},
         {"!lost page", "!lost page"},
         "A",
         "A",
         true,
         nullptr,
         "A"},
        {"recorded failure read again without a retry",
         {A::Rows, A::Failure, A::Rows},
         {"1", "!DruneConnFailedWithError", "!DruneConnFailedWithError"},
         "AB",
         "AA",
         false,
         nullptr},
        {"cancel while the thread waits for a permit",
         {A::Rows, A::Rows, A::Rows},
         {"cancel@1", "1", "-", "-"},
         "A",
         nullptr,
         true,
         nullptr},
    };
    // One pool for every sequence: its workers go from run to run.
    Tavro::Support::ReusedThreadPool pool;
    enum class Where
    {
        OwnThread,
        Pool,
        ReaderThread,
        // The reader waits for the first row set and fetches the first two
        // itself; a pool's worker fetches the rest.
        ReaderFirst
    };
    for (const Where where : {Where::OwnThread, Where::Pool, Where::ReaderThread, Where::ReaderFirst})
    {
        const bool isHeldWhole = Where::ReaderThread == where;
        const bool isReaderFirst = Where::ReaderFirst == where;
        for (const Sequence& sequence : sequences)
        {
            // A reader fetching first starts no thread for a result of one
            // row set: it fills what the reader's thread alone would.
            const bool isOneRowSet = (nullptr != sequence.filledReaderFirst);
            const char* const expectedFills = isHeldWhole                    ? sequence.filledOnReaderThread
                                              : isReaderFirst && isOneRowSet ? sequence.filledReaderFirst
                                                                             : sequence.filled;
            // A step before the first take needs a thread fetching at once.
            if ((nullptr == expectedFills) || (isReaderFirst && 0 == sequence.steps.front().rfind("cancel@", 0)))
            {
                continue;
            }
            std::string filled = expectedFills;
            if (isReaderFirst && !isOneRowSet)
            {
                // The reader's two attempts refill one buffer: the thread
                // starts on the other, and its buffers swap letters.
                for (size_t fill = 0; fill < filled.size(); ++fill)
                {
                    filled[fill] = (fill < 2) ? 'A' : ('A' == filled[fill] ? 'B' : 'A');
                }
            }
            const bool isThreadStarted = !isHeldWhole && !(isReaderFirst && isOneRowSet);
            SCOPED_TRACE(std::string(sequence.name) + (isHeldWhole            ? ", on the reader's thread"
                                                       : isReaderFirst        ? ", the first on the reader's thread"
                                                       : Where::Pool == where ? ", on a pool's worker"
                                                                              : ", on a thread"));
            FetchThreadRun run(sequence.script, Tavro::Support::LOG_DEBUG,
                               (Where::Pool == where || isReaderFirst) ? &pool : nullptr);
            run.m_client.m_isHeldWhole = isHeldWhole;
            run.Start(isReaderFirst);
            EXPECT_EQ(!isHeldWhole && !isReaderFirst, run.m_thread->IsOnOwnThread());
            std::vector<std::string> taken;
            for (const std::string& step : sequence.steps)
            {
                if (0 == step.rfind("cancel@", 0))
                {
                    run.m_client.WaitForCalls(std::stoul(step.substr(7)));
                    run.m_cancel = true;
                }
                else if ("mark" == step)
                {
                    run.m_held->m_isOAuthTokenExpired = true;
                }
                else
                {
                    taken.push_back(step);
                    EXPECT_EQ(step, run.Take()) << "take " << taken.size();
                }
            }
            EXPECT_EQ(!sequence.ended && isThreadStarted, run.m_thread->IsRunning());
            run.m_client.WaitForCalls(filled.size());
            run.StopAndJoin();
            EXPECT_EQ(filled, run.m_client.FilledBuffers());
            if (nullptr != sequence.logged)
            {
                EXPECT_TRUE(
                    Logged(run.m_log, RETRY_ACCEPTED == sequence.logged ? "LogDebug" : "LogWarning", sequence.logged));
            }
            else
            {
                EXPECT_FALSE(Logged(run.m_log, "LogWarning", RETRY_REFUSED));
            }
        }
    }
}

// A reader waiting for the first row set fetches the first two on its own
// thread; the thread, started then, fetches the rest ahead of it. A result
// that ends before a second row set with rows starts no thread.
TEST(FetchThreadTest, AWaitingReaderFetchesTheFirstTwoRowSetsAndTheThreadTheRest)
{
    Tavro::Support::ReusedThreadPool pool;
    for (Tavro::Support::ReusedThreadPool* threadPool :
         {static_cast<Tavro::Support::ReusedThreadPool*>(nullptr), &pool})
    {
        SCOPED_TRACE(nullptr == threadPool ? "on a thread of its own" : "on a pool's worker");
        FetchThreadRun run({Answer::Rows, Answer::Rows, Answer::Rows, Answer::Rows}, Tavro::Support::LOG_WARNING,
                           threadPool);
        run.Start(true);
        EXPECT_EQ(0u, run.m_client.CallCount());
        EXPECT_EQ("1", run.Take());
        EXPECT_FALSE(run.m_thread->IsOnOwnThread());
        EXPECT_EQ("2", run.Take());
        EXPECT_TRUE(run.m_thread->IsOnOwnThread());
        EXPECT_EQ("3", run.Take());
        EXPECT_EQ("4", run.Take());
        EXPECT_EQ("-", run.Take());
        run.StopAndJoin();
        const std::vector<std::thread::id> threads = run.m_client.FillingThreads();
        ASSERT_EQ(5u, threads.size());
        for (size_t call = 0; call < threads.size(); ++call)
        {
            EXPECT_EQ(call < 2, std::this_thread::get_id() == threads[call]) << "call " << call + 1;
        }
        // The reader's two attempts refill one buffer; the thread makes the
        // second for the row set it fetches while the reader holds the first.
        EXPECT_EQ("AABAB", run.m_client.FilledBuffers());
    }
    const std::string failed = "!DruneGenericRSFetchError";
    const std::vector<std::pair<std::vector<Answer>, std::vector<std::string>>> withoutThread = {
        {{Answer::End}, {"-", "-"}},
        {{Answer::Throw}, {failed, failed}},
        {{Answer::Rows, Answer::End}, {"1", "-", "-"}},
        {{Answer::Rows, Answer::Throw}, {"1", failed, failed}}};
    for (const auto& script : withoutThread)
    {
        FetchThreadRun run(script.first, Tavro::Support::LOG_WARNING);
        const uint64_t started = Tavro::Support::Thread::GetStartedThreadCount();
        run.Start(true);
        std::vector<std::string> taken;
        for (size_t take = 0; take < script.second.size(); ++take)
        {
            taken.push_back(run.Take());
        }
        EXPECT_EQ(script.second, taken);
        EXPECT_FALSE(run.m_thread->IsOnOwnThread());
        EXPECT_FALSE(run.m_thread->IsRunning());
        EXPECT_EQ(started, Tavro::Support::Thread::GetStartedThreadCount());
        const std::vector<std::thread::id> threads = run.m_client.FillingThreads();
        EXPECT_EQ(script.first.size(), threads.size());
        for (const std::thread::id& thread : threads)
        {
            EXPECT_EQ(std::this_thread::get_id(), thread);
        }
    }
}

// A standard exception reaches the reader as the driver's general error.
TEST(FetchThreadTest, AnExceptionOfFetchNextReachesTheReaderAsADriverError)
{
    FetchThreadRun run({Answer::Rows, Answer::ThrowOther}, Tavro::Support::LOG_WARNING);
    run.Start();
    EXPECT_EQ("1", run.Take());
    try
    {
        run.m_thread->GetNextBuffer(run.m_held);
        ADD_FAILURE() << "the failure of the fetch was lost";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(Tavro::Support::DIAG_GENERAL_ERROR, e.GetStateKey());
        EXPECT_EQ(Tavro::Drune::DRUNE_ERROR, e.GetComponentId());
    }
    // The reader still holds the last row set it was given.
    EXPECT_EQ(1, run.m_held->m_rowCount);
}

TEST(FetchThreadTest, StopEndsAThreadWaitingForItsPermit)
{
    FetchThreadRun run({Answer::Rows, Answer::Rows, Answer::Rows}, Tavro::Support::LOG_WARNING);
    run.Start();
    run.m_client.WaitForCalls(1);
    run.m_thread->Stop();
    run.m_thread->Join();
    EXPECT_FALSE(run.m_thread->IsRunning());
    EXPECT_EQ(1u, run.m_client.CallCount());
    // The row set fetched before the stop is still handed out, once, and
    // nothing waits for a thread that has ended.
    EXPECT_EQ("1", run.Take());
    EXPECT_EQ("-", run.Take());
    EXPECT_EQ(1u, run.m_client.CallCount());
}

// The driver's unload: the pool's shutdown ends a fetch that waits for its
// reader; the reader still gets the row set fetched before, and no more.
TEST(FetchThreadTest, APoolShutdownEndsAFetchWaitingForItsReader)
{
    Tavro::Support::ReusedThreadPool pool;
    FetchThreadRun run({Answer::Rows, Answer::Rows, Answer::Rows}, Tavro::Support::LOG_WARNING, &pool);
    run.Start();
    run.m_client.WaitForCalls(1);
    pool.Shutdown();
    EXPECT_FALSE(run.m_thread->IsRunning());
    EXPECT_EQ(0u, pool.GetRunCount());
    EXPECT_EQ("1", run.Take());
    EXPECT_EQ("-", run.Take());
    EXPECT_EQ(1u, run.m_client.CallCount());
}

TEST(FetchThreadTest, ACancelBeforeTheFirstFetchMakesNoServerCall)
{
    FetchThreadRun run({Answer::Rows}, Tavro::Support::LOG_WARNING);
    run.m_cancel = true;
    run.Start();
    EXPECT_EQ("-", run.Take());
    run.StopAndJoin();
    EXPECT_EQ(0u, run.m_client.CallCount());
}

// Both sides pause at random: each row set arrives once and in order, and
// the thread never writes the buffer the reader holds.
TEST(FetchThreadTest, TenThousandRowSetsArriveOnceAndInOrder)
{
    const int64_t count = 10000;
    FetchThreadRun run(std::vector<Answer>(count, Answer::Rows), Tavro::Support::LOG_WARNING);
    std::mt19937 fetchRandom(7);
    run.m_client.m_pause = [&fetchRandom] {
        if (0 == fetchRandom() % 4)
        {
            std::this_thread::sleep_for(std::chrono::microseconds(fetchRandom() % 50));
        }
    };
    run.Start();
    std::mt19937 readRandom(11);
    for (int64_t number = 1; number <= count; ++number)
    {
        ASSERT_EQ(std::to_string(number), run.Take());
        if (0 == readRandom() % 4)
        {
            std::this_thread::sleep_for(std::chrono::microseconds(readRandom() % 50));
        }
        ASSERT_EQ(number, run.m_held->m_rowCount) << "the held buffer was written";
    }
    EXPECT_EQ("-", run.Take());
    run.StopAndJoin();
    EXPECT_EQ(static_cast<size_t>(count + 1), run.m_client.CallCount());
}

} // namespace
