/*
 * Holds work at a known point, checks what the thread, pool or lazy holder does meanwhile, then
 * lets the work go and checks what was recorded. The gate is a semaphore in GatedThread and a
 * promise, shared as a future, in most pool tasks. A call that is expected to block runs through
 * std::async, so that its blocking shows as a pending future. Pool tasks write to a Recorder,
 * which is read once the pool has stopped or gone. The counters in Counted outlive a single test,
 * so tests compare them with a value read beforehand. Cases that end the process run as death
 * tests.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "Support/AutoPtr.h"
#include "Support/AutoThreadEventHandler.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ReusedThreadPool.h"
#include "Support/Semaphore.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Thread.h"
#include "Support/ThreadPool.h"
#include "Support/ThreadSafeLazy.h"
#include "threads_sync.h"

using namespace Tavro::Support;
using namespace ThreadsTest;

namespace {

// Gives the key as a std::string, so that EXPECT_EQ compares its text with a literal and prints
// both on a mismatch.
std::string KeyOf(const ErrorException& in_exception)
{
    return in_exception.GetMessageKeyOrText().GetAsUTF8();
}

// Runs DoExecute until released (by Release, or by Stop unless told
// otherwise), then optionally throws; on a thread of its own or, given a
// pool, on the pool's workers.
class GatedThread : public Thread
{
public:
    // With in_stopReleases false, DoStop only counts the request and the run goes on until
    // Release. Tests use this for a run that does not react to Stop.
    explicit GatedThread(bool in_throwAtEnd = false, bool in_stopReleases = true,
                         ReusedThreadPool* in_pool = nullptr)
        : Thread(nullptr, in_pool), m_throwAtEnd(in_throwAtEnd), m_stopReleases(in_stopReleases)
    {
    }

    // Ends the run here and not in the base destructor: DoExecute uses the semaphores and counters
    // of this class, and once this destructor is done a virtual call no longer reaches the DoStop
    // below.
    ~GatedThread() override
    {
        if (!m_stopReleases)
        {
            // Enough for a stopped run and a later one still waiting.
            m_release.Up();
            m_release.Up();
        }
        // Must come before Join: when m_stopReleases is set, it is DoStop that lets a waiting
        // DoExecute go on, and Join would wait for that run.
        Stop();
        Join();
    }

    void Release() { m_release.Up(); }
    // Takes the one unit that each run adds to m_running, so one call belongs to one run. After a
    // restart it waits for the new run, provided the earlier run's unit was taken.
    bool WaitUntilRunning() { return m_running.Down(10000); }
    int GetRuns() const { return m_runs.load(); }
    int GetStops() const { return m_stops.load(); }
    int GetFinished() const { return m_finished.load(); }

protected:
    // m_runs is raised before m_running, so a test back from WaitUntilRunning finds the run
    // already counted. m_finished is raised before the throw, so a run that ends in an exception
    // counts as finished too.
    void DoExecute() override
    {
        ++m_runs;
        m_running.Up();
        m_release.Down();
        ++m_finished;
        if (m_throwAtEnd)
        {
            throw std::runtime_error("DoExecute failed");
        }
    }

    void DoStop() override
    {
        // Counted even when the run is not released, so that a test can see that the request
        // arrived.
        ++m_stops;
        if (m_stopReleases)
        {
            m_release.Up();
        }
    }

private:
    // Both flags are fixed at construction, so the run and a stopping thread can read them without
    // a lock.
    const bool m_throwAtEnd;
    const bool m_stopReleases;
    Semaphore m_running;
    // Taken by DoExecute; given by Release, by DoStop when m_stopReleases is set, and by the
    // destructor when it is not.
    Semaphore m_release;
    // The counters are atomic because the run raises them while the test thread reads them.
    std::atomic<int> m_runs{0};
    std::atomic<int> m_stops{0};
    std::atomic<int> m_finished{0};
};

// Lets a test write a task's body as a lambda. What the lambda captures by reference has to live
// until the task has run or the pool has dropped it.
class FunctionTask : public ITask
{
public:
    explicit FunctionTask(std::function<void()> in_body) : m_body(std::move(in_body)) {}
    void Run() override { m_body(); }

private:
    std::function<void()> m_body;
};

// What the tasks of one test did, in the order they did it.
class Recorder
{
public:
    void Add(int in_task)
    {
        // Guards both containers together, as tasks on several workers may add at the same time.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_order.push_back(in_task);
        m_threads.insert(std::this_thread::get_id());
    }

    // Returns a copy made under the lock, so the caller can compare it without holding the mutex.
    std::vector<int> Order()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_order;
    }

    // Counts distinct thread ids: six tasks on one worker give 1, three tasks held side by side
    // give 3. An id may be reused after its thread ends, so the tests that expect several workers
    // keep them running together.
    size_t ThreadCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads.size();
    }

private:
    std::mutex m_mutex;
    std::vector<int> m_order;
    std::set<std::thread::id> m_threads;
};

} // namespace

// ---------------------------------------------------------------- Thread

// The Thread cases, on a thread of its own and on a pool's workers.
class ThreadModeTest : public ::testing::TestWithParam<bool>
{
protected:
    // The pool exists in both modes but is handed out only when the parameter is true, so one test
    // body serves both.
    ReusedThreadPool* Pool() { return GetParam() ? &m_pool : nullptr; }

    // Declared first: destroyed after the threads of a case.
    ReusedThreadPool m_pool;
};

// Bool() yields false and true, and the lambda turns them into name endings, so a failing case
// reads like OwnAndPooled/ThreadModeTest.<case>/Pooled.
INSTANTIATE_TEST_SUITE_P(OwnAndPooled, ThreadModeTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& in_info) {
                             return in_info.param ? "Pooled" : "OwnThread";
                         });

// Ends the first run through DoStop and the second through Release, so both ways out of DoExecute
// are covered on the same object.
TEST_P(ThreadModeTest, RunsStopsAndJoinsAndCanBeStartedAgain)
{
    GatedThread thread(false, true, Pool());
    thread.Join(); // without Start: returns at once
    EXPECT_FALSE(thread.IsRunning());

    thread.Start();
    ASSERT_TRUE(thread.WaitUntilRunning());
    EXPECT_TRUE(thread.IsRunning());
    thread.Stop();
    EXPECT_EQ(1, thread.GetStops());
    // Expected to be false as soon as Stop returns, before any Join. A false result is therefore
    // no proof that DoExecute has returned; Join is.
    EXPECT_FALSE(thread.IsRunning());
    thread.Join();
    thread.Join(); // after the end: returns at once

    thread.Start();
    ASSERT_TRUE(thread.WaitUntilRunning());
    thread.Release();
    thread.Join();
    EXPECT_EQ(2, thread.GetRuns());
    EXPECT_FALSE(thread.IsRunning()) << "cleared when DoExecute returns";
}

TEST_P(ThreadModeTest, StartWhileRunningRaisesThreadAlreadyStarted)
{
    // The run waits for its release, so the second Start is certain to meet a run that has not
    // ended.
    GatedThread thread(false, true, Pool());
    thread.Start();
    try
    {
        thread.Start();
        // FAIL returns from the test at this point, so the release below is skipped and the
        // destructor of GatedThread ends the run.
        FAIL() << "a second Start must raise";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("ThreadAlreadyStarted", KeyOf(e));
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey());
    }
    thread.Release();
    thread.Join();
    // Still 1: the refused Start must not have begun a run of its own.
    EXPECT_EQ(1, thread.GetRuns());
}

TEST_P(ThreadModeTest, ExceptionFromDoExecuteEndsTheThreadNormally)
{
    // DoExecute throws on the thread that runs it. An exception leaving a thread's function would
    // end the whole process, so getting as far as the Join is already part of the check.
    GatedThread thread(true, true, Pool());
    thread.Start();
    ASSERT_TRUE(thread.WaitUntilRunning());
    thread.Release();
    EXPECT_NO_THROW(thread.Join());
    EXPECT_FALSE(thread.IsRunning());
}

TEST_P(ThreadModeTest, SecondJoinerWaitsUntilTheThreadHasEnded)
{
    GatedThread thread(false, true, Pool());
    thread.Start();
    ASSERT_TRUE(thread.WaitUntilRunning());

    // std::launch::async is needed: a deferred future answers wait_for with neither ready nor
    // timeout, so StaysPending and IsReadySoon would both be false.
    std::future<void> firstJoin = std::async(std::launch::async, [&thread] { thread.Join(); });
    ASSERT_TRUE(StaysPending(firstJoin)); // the first joiner is now waiting on the thread
    std::future<void> secondJoin = std::async(std::launch::async, [&thread] { thread.Join(); });
    EXPECT_TRUE(StaysPending(secondJoin)) << "a second Join returned while the thread still runs";

    thread.Release();
    EXPECT_TRUE(IsReadySoon(firstJoin));
    EXPECT_TRUE(IsReadySoon(secondJoin));
    EXPECT_EQ(1, thread.GetRuns());
}

// Stop only asks DoExecute to end; a Start that followed it at once used to
// begin a second run beside the first and lose the first one's handle.
TEST_P(ThreadModeTest, StartAfterStopWithoutJoinWaitsForThePreviousRun)
{
    GatedThread thread(false, false, Pool());
    thread.Start();
    ASSERT_TRUE(thread.WaitUntilRunning());
    thread.Stop(); // this DoStop does not end the run
    std::future<void> restarted = std::async(std::launch::async, [&thread] { thread.Start(); });
    EXPECT_TRUE(StaysPending(restarted)) << "a second run began while the first still ran";

    // Ends only the first run. The Start that waits in the other thread can then begin the second,
    // which needs the Release further down.
    thread.Release();
    ASSERT_TRUE(IsReadySoon(restarted));
    // Rethrows here whatever Start threw in the other thread; a future that holds an exception is
    // ready as well.
    restarted.get();
    ASSERT_TRUE(thread.WaitUntilRunning());
    // Read while the second run is held at its gate: exactly one finished run shows that the first
    // ended before the second began.
    EXPECT_EQ(1, thread.GetFinished());
    thread.Release();
    thread.Join();
    EXPECT_EQ(2, thread.GetFinished()) << "Join returned before the second run ended";
    EXPECT_FALSE(thread.IsRunning());
}

TEST(ThreadTest, ThreadIdsDifferBetweenThreadsAndAreStableWithinOne)
{
    const unsigned int here = Thread::GetThreadId();
    EXPECT_EQ(here, Thread::GetThreadId());
    // This thread is still alive while the other reads its id, so the two cannot be equal through
    // reuse of an ended thread's id.
    const unsigned int there = std::async(std::launch::async, [] { return Thread::GetThreadId(); }).get();
    EXPECT_NE(here, there);
}

TEST(ThreadTest, DetachedThreadRunsTheFunctionWithItsArgument)
{
    std::promise<int> result;
    struct Call
    {
        std::promise<int>* m_result;
        int m_value;
    } call{&result, 42};
    // A detached thread cannot be joined, so the promise is what tells the test that the function
    // ran. The 42 shows that the argument pointer arrived unchanged.
    Thread::StartDetachedThread([](void* in_argument) {
        Call* c = static_cast<Call*>(in_argument);
        c->m_result->set_value(c->m_value);
    }, &call);
    std::future<int> value = result.get_future();
    ASSERT_TRUE(IsReadySoon(value));
    EXPECT_EQ(42, value.get());
}

// ---------------------------------------------------------------- ThreadPool

TEST(ThreadPoolTest, PostingToAnInactivePoolRaises)
{
    ThreadPool pool;
    FunctionTask task([] {});
    EXPECT_TRUE(pool.IsStopped());
    EXPECT_FALSE(pool.IsSynchronous());
    // Round 0 posts to a pool that was never started, round 1 to one that was started and stopped
    // again. Both must be refused alike.
    for (int round = 0; round < 2; ++round)
    {
        try
        {
            pool.PostTask(task);
            FAIL() << "posting to a stopped pool must raise";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ("CannotPostTaskToInactiveThreadPool", KeyOf(e));
            EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey());
            EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId());
        }
        pool.Start();
        pool.Stop();
    }
}

// The starts in force go 1, 2, 1, and at 1 the pool still takes the task. The second Stop brings
// them to 0, after which a post is refused. The recorder needs no latch, as the last Stop returns
// after the queued task has run.
TEST(ThreadPoolTest, StartsAndStopsAreCounted)
{
    ThreadPool pool;
    Recorder recorder;
    FunctionTask task([&recorder] { recorder.Add(1); });
    pool.Start();
    pool.Start();
    pool.Stop();
    EXPECT_FALSE(pool.IsStopped());
    pool.PostTask(task);
    pool.Stop();
    EXPECT_TRUE(pool.IsStopped());
    EXPECT_EQ(std::vector<int>{1}, recorder.Order());
    EXPECT_THROW(pool.PostTask(task), ErrorException);
}

TEST(ThreadPoolTest, OneWorkerRunsTasksInPostingOrder)
{
    ThreadPool pool(1);
    pool.Start();
    Recorder recorder;
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    // Held by pointer so that a task keeps its address while the vector grows; the pool has been
    // given a reference to it.
    std::vector<std::unique_ptr<FunctionTask>> tasks;
    for (int i = 1; i <= 6; ++i)
    {
        // Takes i by value because the loop changes it, and gives each task its own copy of the
        // shared future to wait on.
        tasks.push_back(std::make_unique<FunctionTask>([&recorder, opened, i] {
            // Holds the only worker at task 1 until all six are posted. Without it each task could
            // be done before the next post, and the order would prove nothing about the queue.
            if (1 == i)
            {
                opened.wait();
            }
            recorder.Add(i);
        }));
        pool.PostTask(*tasks.back());
    }
    // The last Stop returns only once everything queued before it has run.
    std::future<void> stopped = std::async(std::launch::async, [&pool] { pool.Stop(); });
    EXPECT_TRUE(StaysPending(stopped));
    gate.set_value();
    ASSERT_TRUE(IsReadySoon(stopped));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}), recorder.Order());
    EXPECT_EQ(1u, recorder.ThreadCount());
}

TEST(ThreadPoolTest, TasksPostedWhileOthersRunGetTheirOwnWorkers)
{
    ThreadPool pool;
    pool.Start();
    Latch allRunning(3);
    Recorder recorder;
    std::atomic<int> metTogether{0};
    std::vector<std::unique_ptr<FunctionTask>> tasks;
    for (int i = 1; i <= 3; ++i)
    {
        tasks.push_back(std::make_unique<FunctionTask>([&, i] {
            // No task leaves before all three have arrived. With fewer than three workers the
            // latch would stay above zero, Wait would time out and add 0, and the sum would miss
            // 3.
            metTogether += allRunning.ArriveAndWait() ? 1 : 0;
            recorder.Add(i);
        }));
        pool.PostTask(*tasks.back());
    }
    // Returns after the queued tasks have run, so the counters can be read and the tasks destroyed
    // afterwards.
    pool.Stop();
    EXPECT_EQ(3, metTogether.load());
    EXPECT_EQ(3u, recorder.ThreadCount());
}

namespace {

// Whether a worker of the pool is inside its idle wait within MUST_HAPPEN.
bool SomeWorkerFallsAsleep(const ThreadPool& in_pool)
{
    // Uses the steady clock, so that a change of the system time can neither cut the wait short
    // nor stretch it.
    const auto deadline = std::chrono::steady_clock::now() + MUST_HAPPEN;
    while (0 == in_pool.GetIdleThreadCount())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

} // namespace

// An idle worker that has been woken for one task still counts as idle until
// it takes that task; a second task posted in that moment must not queue
// behind the first.
TEST(ThreadPoolTest, TaskPostedWhileTheIdleWorkerWakesDoesNotWaitBehindAnother)
{
    ThreadPool pool;
    pool.Start();
    // Whether the second post falls into the moment of waking depends on timing, so the situation
    // is set up three times on the same pool.
    for (int round = 0; round < 3; ++round)
    {
        Latch warmedUp(1);
        FunctionTask warmUp([&warmedUp] { warmedUp.CountDown(); });
        pool.PostTask(warmUp);
        ASSERT_TRUE(warmedUp.Wait());
        // The case needs a worker already in its idle wait: if it were still finishing the
        // warm-up, the posts below would not meet a waking worker.
        ASSERT_TRUE(SomeWorkerFallsAsleep(pool));

        std::promise<void> secondRan;
        std::future<void> secondDone = secondRan.get_future();
        std::promise<void> gate;
        std::shared_future<void> opened = gate.get_future().share();
        Latch longDone(1);
        FunctionTask longTask([opened, &longDone] {
            opened.wait();
            longDone.CountDown();
        });
        FunctionTask quickTask([&secondRan] { secondRan.set_value(); });
        // The two posts follow each other directly, so that the second can arrive before the woken
        // worker has taken the first.
        pool.PostTask(longTask);
        pool.PostTask(quickTask);
        // Kept in a variable and checked only after the gate is open and both tasks have
        // signalled. If quickTask did queue behind longTask, opening the gate lets both finish,
        // and the round reports a failure instead of hanging.
        const bool ranAlongside = IsReadySoon(secondDone);
        gate.set_value();
        secondDone.wait();
        ASSERT_TRUE(longDone.Wait());
        EXPECT_TRUE(ranAlongside) << "round " << round << ": the second task waited for the first";
    }
    pool.Stop();
}

namespace {

// Lowers the address-space limit for the extent of a block so that no new
// thread stack fits, while small allocations still do. New threads ask for
// stacks larger than any stack that the C library keeps from ended threads
// for reuse, so the refusal does not depend on the tests run before.
class NoRoomForAnotherThread
{
public:
    // Both settings are process-wide: the default thread attributes and the address-space limit.
    // The old values are saved before anything changes, as the destructor puts them back.
    NoRoomForAnotherThread()
    {
        pthread_attr_t larger;
        // Each step runs only if the one before succeeded, so m_lowered tells whether the larger
        // stack size is really in force.
        m_lowered = (0 == pthread_getattr_default_np(&m_savedDefault)) &&
                    (0 == pthread_getattr_default_np(&larger)) &&
                    (0 == pthread_attr_setstacksize(&larger, STACK_SIZE)) &&
                    (0 == pthread_setattr_default_np(&larger));
        pthread_attr_destroy(&larger);
        getrlimit(RLIMIT_AS, &m_saved);
        rlimit lowered = m_saved;
        // 2u << 20 is 2 MiB of headroom: room for small allocations, but far less than the 256 MiB
        // stack a new thread now asks for. Only the soft limit changes, which a process may raise
        // again up to its hard limit.
        lowered.rlim_cur = CurrentAddressSpace() + (2u << 20);
        // The limit is left alone when the stack size could not be set, because a thread with a
        // smaller, reused stack might then still start.
        m_lowered = m_lowered && (0 == setrlimit(RLIMIT_AS, &lowered));
    }

    ~NoRoomForAnotherThread()
    {
        setrlimit(RLIMIT_AS, &m_saved);
        pthread_setattr_default_np(&m_savedDefault);
        pthread_attr_destroy(&m_savedDefault);
    }

    // A copy would put the old settings back at its own end, while the original still counts on
    // the lowered ones, and would destroy the saved attributes twice.
    NoRoomForAnotherThread(const NoRoomForAnotherThread&) = delete;
    NoRoomForAnotherThread& operator=(const NoRoomForAnotherThread&) = delete;

    bool IsLowered() const { return m_lowered; }

private:
    // 256 MiB, that is 268435456 bytes. Address space is claimed for a stack when the thread is
    // created, whether or not it is ever used.
    static constexpr size_t STACK_SIZE = size_t(256) << 20;

    // The first number in statm is the total size of the process in pages, while RLIMIT_AS is in
    // bytes: 1000 pages of 4096 bytes give 4096000.
    static rlim_t CurrentAddressSpace()
    {
        std::ifstream statm("/proc/self/statm");
        rlim_t pages = 0;
        statm >> pages;
        return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    }

    pthread_attr_t m_savedDefault;
    rlimit m_saved;
    // The test asserts this before it posts, so that a limit that could not be set is not mistaken
    // for a pool that failed to report.
    bool m_lowered = false;
};

} // namespace

// Every worker is busy, so the task needs a new one: when the system refuses
// it, the post fails and nothing is queued.
TEST(ThreadPoolTest, PostNeedingAWorkerTheSystemRefusesRaisesAndQueuesNothing)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' own address-space reservations defeat the limit";
#endif
    ThreadPool pool;
    pool.Start();
    Recorder recorder;
    Latch firstRunning(1);
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    FunctionTask first([&] {
        firstRunning.CountDown();
        opened.wait();
        recorder.Add(1);
    });
    FunctionTask second([&recorder] { recorder.Add(2); });
    pool.PostTask(first);
    // The first task has to occupy its worker before the limit comes down. Otherwise the second
    // post might find an idle worker and need no new thread.
    ASSERT_TRUE(firstRunning.Wait());

    // Declared outside the limited block so that the outcome is checked, and the pool stopped,
    // after the usual limits are back.
    bool raised = false;
    std::string key;
    {
        NoRoomForAnotherThread limit;
        ASSERT_TRUE(limit.IsLowered());
        try
        {
            pool.PostTask(second);
        }
        catch (const ErrorException& e)
        {
            raised = true;
            key = KeyOf(e);
        }
    }
    gate.set_value();
    pool.Stop();
    EXPECT_TRUE(raised) << "the refused worker was not reported";
    EXPECT_EQ("ThreadCreationFailed", key);
    // Stop has run whatever was queued, so a 2 here would mean that the refused post had left its
    // task behind.
    EXPECT_EQ(std::vector<int>{1}, recorder.Order()) << "the task was queued all the same";
}

TEST(ThreadPoolTest, CancelledTaskNeverRuns)
{
    // With a single worker held by the first task, the second and third are certain to be still in
    // the queue when they are cancelled or left.
    ThreadPool pool(1);
    pool.Start();
    Recorder recorder;
    Latch firstRunning(1);
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    FunctionTask first([&] {
        firstRunning.CountDown();
        opened.wait();
        recorder.Add(1);
    });
    FunctionTask second([&recorder] { recorder.Add(2); });
    FunctionTask third([&recorder] { recorder.Add(3); });
    pool.PostTask(first);
    ASSERT_TRUE(firstRunning.Wait());
    pool.PostTask(second);
    pool.PostTask(third);

    EXPECT_FALSE(pool.CancelTask(first)) << "a task already taken cannot be cancelled";
    EXPECT_TRUE(pool.CancelTask(second));
    // The first cancel took the task out of the queue, so there is nothing left to cancel and the
    // answer is false.
    EXPECT_FALSE(pool.CancelTask(second));
    gate.set_value();
    pool.Stop();
    // Task 2 was taken out, and task 3, posted after it, still runs.
    EXPECT_EQ((std::vector<int>{1, 3}), recorder.Order());
}

TEST(ThreadPoolTest, DestroyingAStartedPoolEndsItsWorkersWithoutRunningTheQueue)
{
    // All that the tasks use is declared before the pool, so on leaving the test it is destroyed
    // after it.
    Recorder recorder;
    Latch firstRunning(1);
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    FunctionTask first([&] {
        firstRunning.CountDown();
        opened.wait();
        recorder.Add(1);
    });
    FunctionTask second([&recorder] { recorder.Add(2); });

    auto pool = std::make_unique<ThreadPool>(1);
    pool->Start();
    pool->PostTask(first);
    ASSERT_TRUE(firstRunning.Wait());
    pool->PostTask(second);
    // The destructor is expected to block while the first task holds the worker, so it runs on
    // another thread and this one stays free to open the gate.
    std::future<void> destroyed = std::async(std::launch::async, [&pool] { pool.reset(); });
    EXPECT_TRUE(StaysPending(destroyed)) << "the running task must end first";
    gate.set_value();
    ASSERT_TRUE(IsReadySoon(destroyed));
    // Unlike the last Stop, which runs the queue to its end, destruction drops the second task.
    EXPECT_EQ(std::vector<int>{1}, recorder.Order());
}

TEST(ThreadPoolDeathTest, StopWithoutStartEndsTheProcess)
{
    // In this style the child starts the test program afresh instead of only forking, which
    // matters in a program that has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ThreadPool pool;
    // The pattern is searched for in what the child writes to stderr, so it ties the death to the
    // check on the start count and not to some other crash.
    EXPECT_DEATH(pool.Stop(), "m_startCount");
}

TEST(ThreadPoolDeathTest, ExceptionEscapingATaskEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pool is made inside the statement, so its worker belongs to the child that dies; threads
    // of the parent would not exist there.
    EXPECT_DEATH(
        {
            ThreadPool pool;
            pool.Start();
            FunctionTask failing([] { throw std::runtime_error("task failed"); });
            pool.PostTask(failing);
            pool.Stop();
        },
        "Unexpected exception occurred: task failed");
}

namespace {

// Null except while the events test has its latch: the latch lives on that test's stack, and a
// later event must not reach it.
std::atomic<Latch*> g_workerEnds{nullptr};
std::atomic<int> g_workerStarts{0};

// Called on worker threads, hence the atomics. Every event other than the started one counts as
// the end of a worker.
void CountThreadEvents(ThreadEventID in_event, void* in_argument)
{
    // The handler is registered without an argument, so null is what it must be given.
    EXPECT_EQ(nullptr, in_argument);
    if (THREAD_EVENT_STARTED == in_event)
    {
        ++g_workerStarts;
    }
    else if (Latch* ends = g_workerEnds.load())
    {
        ends->CountDown();
    }
}

} // namespace

// ---------------------------------------------------------------- ReusedThreadPool

TEST(ReusedThreadPoolTest, RunsOneAfterAnotherBorrowTheSameWorkers)
{
    ReusedThreadPool pool;
    GatedThread thread(false, true, &pool);
    // A count for the whole process that earlier threads have raised too, so only the difference
    // at the end says anything.
    const uint64_t before = Thread::GetStartedThreadCount();
    for (int run = 0; run < 50; ++run)
    {
        thread.Start();
        ASSERT_TRUE(thread.WaitUntilRunning());
        EXPECT_EQ(1u, pool.GetRunCount());
        thread.Release();
        thread.Join();
        EXPECT_EQ(0u, pool.GetRunCount()) << "a joined run is no longer the pool's";
        // The join returns once the run has ended, maybe before its worker
        // is back among the idle ones (on a loaded machine, several runs
        // long): the next run is posted once it is, so that it finds it.
        while (0u == pool.GetIdleWorkerCount())
        {
            std::this_thread::yield();
        }
    }
    EXPECT_EQ(50, thread.GetFinished());
    // A thread per run would make 50.
    EXPECT_EQ(1u, Thread::GetStartedThreadCount() - before);
}

TEST(ReusedThreadPoolTest, RunsGoingAtOnceHaveAWorkerEach)
{
    ReusedThreadPool pool;
    // Declared after the pool, so the threads are destroyed, and with that stopped and joined,
    // while the pool still exists. They are held by pointer because atomics make GatedThread
    // impossible to move.
    std::vector<std::unique_ptr<GatedThread>> threads;
    for (int i = 0; i < 4; ++i)
    {
        threads.emplace_back(new GatedThread(false, true, &pool));
        threads.back()->Start();
    }
    // Each waits in its run for a release: none waits for a worker.
    for (auto& thread : threads)
    {
        EXPECT_TRUE(thread->WaitUntilRunning());
    }
    // All four runs are held at their gates here, so the count is steady and not a matter of
    // timing.
    EXPECT_EQ(4u, pool.GetRunCount());
    for (auto& thread : threads)
    {
        thread->Release();
        thread->Join();
    }
    EXPECT_EQ(0u, pool.GetRunCount());
}

// What the driver's unload relies on: runs still going are stopped (a run
// waiting for work wakes and ends), a run inside a blocking call is waited
// for, and nothing starts afterwards.
TEST(ReusedThreadPoolTest, ShutdownStopsTheRunsStillGoingAndWaitsForThem)
{
    ReusedThreadPool pool;
    GatedThread waiting(false, true, &pool);
    GatedThread blocked(false, false, &pool); // Stop does not release it
    waiting.Start();
    blocked.Start();
    ASSERT_TRUE(waiting.WaitUntilRunning());
    ASSERT_TRUE(blocked.WaitUntilRunning());

    std::future<void> shutdown = std::async(std::launch::async, [&pool] { pool.Shutdown(); });
    EXPECT_TRUE(StaysPending(shutdown)) << "Shutdown returned while a run was still inside its call";
    // StaysPending has just given the stopped run its time to end, so the count is read without a
    // wait of its own.
    EXPECT_EQ(1, waiting.GetFinished()) << "the run waiting for work was not stopped";
    EXPECT_EQ(1, blocked.GetStops());

    blocked.Release();
    ASSERT_TRUE(IsReadySoon(shutdown));
    shutdown.get();
    EXPECT_EQ(1, blocked.GetFinished());
    EXPECT_FALSE(waiting.IsRunning());
    EXPECT_FALSE(blocked.IsRunning());
    // Both runs have ended, so these joins must return although the pool is shut down.
    waiting.Join();
    blocked.Join();

    try
    {
        waiting.Start();
        FAIL() << "a start after the shutdown must raise";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("CannotPostTaskToInactiveThreadPool", KeyOf(e));
    }
    // The refused Start must leave the object as if never started. If it still counted as running,
    // the Join below would wait for a run that never comes.
    EXPECT_FALSE(waiting.IsRunning());
    EXPECT_NO_THROW(waiting.Join());
    EXPECT_EQ(1, waiting.GetRuns());
    pool.Shutdown(); // a second one does nothing
}

// Registers the process-wide pool, so it runs in a process of its own (each
// discovered test does).
TEST(ThreadPoolEventsTest, WorkersOfEveryPoolReportToTheProcessWideHandler)
{
    ThreadPool* processWide = new ThreadPool();
    processWide->SetThreadEventHandler(CountThreadEvents);
    // The wrapper takes the pool over, so it is not deleted here.
    SingletonWrapperT<ThreadPool>::SetInstance(processWide);
    EXPECT_EQ(&CountThreadEvents, processWide->GetThreadEventHandler());

    Latch ends(2);
    // Set before the second pool starts, so that no end of a worker can be missed.
    g_workerEnds = &ends;
    {
        ThreadPool pool;
        pool.Start();
        // Each task waits for the other, so one worker cannot run both in turn and exactly two
        // have to start.
        Latch bothRunning(2);
        FunctionTask a([&bothRunning] { bothRunning.ArriveAndWait(); });
        FunctionTask b([&bothRunning] { bothRunning.ArriveAndWait(); });
        pool.PostTask(a);
        pool.PostTask(b);
        pool.Stop();
    }
    EXPECT_TRUE(ends.Wait());
    // An exact number rather than a difference: it holds only if no worker reported to this
    // handler before.
    EXPECT_EQ(2, g_workerStarts.load());
    // Cleared before the latch goes out of scope, as the handler stays registered.
    g_workerEnds = nullptr;
}

// ---------------------------------------------------------------- singletons

namespace {

struct Counted
{
    static std::atomic<int> s_created;
    static std::atomic<int> s_destroyed;
    explicit Counted(int in_value = 0) : m_value(in_value) { ++s_created; }
    // Lets a test see a deletion made inside a holder: it reads the count before and expects one
    // more after.
    ~Counted() { ++s_destroyed; }
    int m_value;
};
std::atomic<int> Counted::s_created{0};
std::atomic<int> Counted::s_destroyed{0};

// Creation waits until every contender has asked, so they all meet it.
class ContendedLazy : public ThreadSafeLazy<Counted, ContendedLazy>
{
public:
    // Keeps only a reference, so the latch has to outlive the holder.
    explicit ContendedLazy(Latch& in_allAsked) : m_allAsked(in_allAsked) {}
    std::atomic<int> m_creations{0};

protected:
    // Counts the call before waiting, so a second thread that got in here would show up in
    // m_creations. The counter is atomic for just that case.
    Counted* DoCreateInstance() override
    {
        ++m_creations;
        m_allAsked.Wait();
        return new Counted(7);
    }

private:
    Latch& m_allAsked;
};

struct Recipe
{
    int m_value;
};

class LazyFromRecipe : public ThreadSafeLazy<Counted, LazyFromRecipe, AutoPtr_DefaultDeallocator<Counted>, Recipe>
{
protected:
    using ThreadSafeLazy::DoCreateInstance;
    // Declaring this overload would hide the base's version without arguments; the using
    // declaration above keeps that one callable. The recipe is read without a null check, so
    // callers have to pass one.
    Counted* DoCreateInstance(const Recipe* in_recipe) override { return new Counted(in_recipe->m_value); }
};

// Hands out a static object, which must never be deleted; NonDeleter keeps the holder from trying
// when it is destroyed.
class NeverFreed : public ThreadSafeLazy<Counted, NeverFreed, NonDeleter<Counted>>
{
protected:
    Counted* DoCreateInstance() override { return &s_static; }

public:
    static Counted s_static;
};
Counted NeverFreed::s_static(3);

class FailingOnce : public ThreadSafeLazy<Counted, FailingOnce>
{
protected:
    Counted* DoCreateInstance() override
    {
        // The first call sees 0 and throws; the second sees 1 and creates the instance.
        if (0 == m_attempts++)
        {
            throw std::runtime_error("not yet");
        }
        return new Counted(5);
    }

private:
    int m_attempts = 0;
};

// Overrides neither form of DoCreateInstance, so a request for an instance ends up in the base's
// own version.
class WithoutHook : public ThreadSafeLazy<Counted, WithoutHook>
{
};

} // namespace

TEST(ThreadSafeLazyTest, ContendersCreateTheInstanceOnce)
{
    constexpr int CONTENDERS = 8;
    Latch allAsked(CONTENDERS);
    Latch start(CONTENDERS);
    ContendedLazy lazy(allAsked);
    std::vector<std::future<Counted*>> results;
    for (int i = 0; i < CONTENDERS; ++i)
    {
        results.push_back(std::async(std::launch::async, [&] {
            start.ArriveAndWait();
            // Has to come before GetInstance: the creating thread waits inside it for all eight
            // counts, and a contender that counted only afterwards could be blocked by that very
            // creation.
            allAsked.CountDown();
            return lazy.GetInstance();
        }));
    }
    Counted* first = results[0].get();
    ASSERT_NE(nullptr, first);
    for (int i = 1; i < CONTENDERS; ++i)
    {
        EXPECT_EQ(first, results[i].get());
    }
    EXPECT_EQ(1, lazy.m_creations.load());
    EXPECT_EQ(7, first->m_value);
    EXPECT_EQ(first, lazy.GetInstanceUnlocked());
}

TEST(ThreadSafeLazyTest, HolderFreesThroughItsDeleter)
{
    const int destroyedBefore = Counted::s_destroyed.load();
    {
        LazyFromRecipe lazy;
        const Recipe recipe{11};
        Counted* made = lazy.GetInstance(&recipe);
        EXPECT_EQ(11, made->m_value);
        const Recipe other{12};
        // The instance already exists, so the second recipe is not used and the value stays 11.
        EXPECT_EQ(made, lazy.GetInstance(&other)) << "created once only";
    }
    // The holder went out of scope with the block and deleted its instance, which is the one extra
    // destruction.
    EXPECT_EQ(destroyedBefore + 1, Counted::s_destroyed.load());
    {
        NeverFreed lazy;
        EXPECT_EQ(&NeverFreed::s_static, lazy.GetInstance());
    }
    EXPECT_EQ(destroyedBefore + 1, Counted::s_destroyed.load()) << "NonDeleter frees nothing";
}

// After the throw the holder must not count as filled: the second call has to try the creation
// again instead of handing out a null pointer.
TEST(ThreadSafeLazyTest, FailedCreationLeavesTheHolderEmpty)
{
    FailingOnce lazy;
    EXPECT_THROW(lazy.GetInstance(), std::runtime_error);
    Counted* made = lazy.GetInstance();
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(5, made->m_value);
}

TEST(ThreadSafeLazyDeathTest, MissingInstanceOrHookEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WithoutHook lazy;
    // The pattern is a regular expression, so the parentheses of the check's text are escaped,
    // with each backslash doubled for the string literal.
    EXPECT_DEATH(lazy.GetInstanceUnlocked(), "!this->m_instance.IsNull\\(\\)");
    EXPECT_DEATH(lazy.GetInstance(), "Implement DoCreateInstance\\(\\) in your ThreadSafeLazy subclass");
    // The typed null selects the overload that takes a creator, which has a message of its own.
    EXPECT_DEATH(lazy.GetInstance(static_cast<const void*>(nullptr)),
                 "Implement DoCreateInstance\\(const TConcreteCreator\\*\\) in your ThreadSafeLazy subclass");
    // Has the hook with a recipe only, so a request without one must still end the process.
    LazyFromRecipe withCreatorOnly;
    EXPECT_DEATH(withCreatorOnly.GetInstance(),
                 "Implement DoCreateInstance\\(\\) in your ThreadSafeLazy subclass");
}

namespace {
// The wrapper keeps one instance per type, so each purpose has a type of its own and no instance
// set elsewhere gets in the way.
struct FirstSingle : Counted
{
};
struct SecondSingle : Counted
{
};
// Stays without an instance: the calls that use it run in the child processes of the death tests.
struct NeverSet
{
};
} // namespace

TEST(SingletonWrapperTest, SetReplacesAndDeletesThePreviousInstance)
{
    EXPECT_FALSE(SingletonWrapperT<FirstSingle>::HasInstance());
    const int destroyedBefore = Counted::s_destroyed.load();
    FirstSingle* first = new FirstSingle();
    SingletonWrapperT<FirstSingle>::SetInstance(first);
    EXPECT_EQ(first, SingletonWrapperT<FirstSingle>::GetInstance());
    // Replacing deletes the previous instance. If the same pointer were not recognised, the
    // wrapper would be left holding a deleted object.
    SingletonWrapperT<FirstSingle>::SetInstance(first);
    EXPECT_EQ(destroyedBefore, Counted::s_destroyed.load()) << "setting the held instance again keeps it";

    AutoPtr<FirstSingle> holder(new FirstSingle());
    FirstSingle* second = holder.Get();
    // The holder gives its instance up, so only one owner is left to delete it. The first instance
    // goes at the same moment, which is the one destruction expected below.
    SingletonWrapperT<FirstSingle>::SetInstance(holder);
    EXPECT_TRUE(holder.IsNull()) << "taken out of the holder";
    EXPECT_EQ(second, SingletonWrapperT<FirstSingle>::GetInstance());
    EXPECT_EQ(destroyedBefore + 1, Counted::s_destroyed.load());
    EXPECT_FALSE(SingletonWrapperT<SecondSingle>::HasInstance()) << "one instance per type";
}

TEST(SingletonWrapperDeathTest, GetBeforeSetAndNullSetEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(SingletonWrapperT<NeverSet>::GetInstance(), "s_instance");
    // The cast picks the overload for a plain pointer; the empty holder below goes through the
    // other one, which has its own check.
    EXPECT_DEATH(SingletonWrapperT<NeverSet>::SetInstance(static_cast<NeverSet*>(nullptr)), "in_instance");
    AutoPtr<NeverSet> empty;
    EXPECT_DEATH(SingletonWrapperT<NeverSet>::SetInstance(empty), "!in_instance.IsNull\\(\\)");
}
