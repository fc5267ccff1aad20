// Latency from PostTask to the start of Run on the thread pool, the cost an
// asynchronous ODBC call pays before its work begins. Target: under 20 µs
// for a pool whose worker is idle.
//
// Both figures are mostly the kernel's wake-up of the sleeping worker: a
// worker re-posted to at once is woken from a shallow sleep; one that has
// slept for a while wakes from the CPU's deeper sleep states, which on an
// idle virtual machine costs tens of microseconds whatever the pool does.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "bench_reference.h"

#include "Support/ThreadPool.h"

using namespace Tavro::Support;
using Clock = std::chrono::steady_clock;

namespace {

class StampTask : public ITask
{
public:
    void Run() override
    {
        m_ranAt = Clock::now();
        m_ran.store(true, std::memory_order_release);
    }

    void Reset() { m_ran.store(false, std::memory_order_relaxed); }

    // Spins, so the poster's own wake-up is not part of the figure.
    Clock::time_point WaitUntilRan() const
    {
        while (!m_ran.load(std::memory_order_acquire))
        {
        }
        return m_ranAt;
    }

private:
    std::atomic<bool> m_ran{false};
    Clock::time_point m_ranAt;
};

double Seconds(Clock::duration in_duration)
{
    return std::chrono::duration<double>(in_duration).count();
}

// The least a pool can do: one std::thread waiting on a condition variable,
// handed one task under a mutex. The pool's figures are read against it.
class HandoffWorker
{
public:
    HandoffWorker() : m_thread([this] { Loop(); }) {}

    ~HandoffWorker()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    HandoffWorker(const HandoffWorker&) = delete;
    HandoffWorker& operator=(const HandoffWorker&) = delete;

    void Post(ITask& in_task)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_task = &in_task;
        }
        m_wake.notify_one();
    }

private:
    void Loop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (true)
        {
            m_wake.wait(lock, [this] { return m_stopping || m_task != nullptr; });
            if (m_stopping)
            {
                return;
            }
            ITask* task = m_task;
            m_task = nullptr;
            lock.unlock();
            task->Run();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    ITask* m_task = nullptr;
    bool m_stopping = false;
    std::thread m_thread;
};

// Posts one task per iteration, sleeping `in_sleep` first, and records the
// time from the post to the start of Run (or to the return of the post when
// `in_postCallOnly`).
template <class Poster>
void PostAndTime(benchmark::State& state, Poster& in_poster, std::chrono::microseconds in_sleep,
                 bool in_postCallOnly)
{
    StampTask task;
    for (auto _ : state)
    {
        if (in_sleep.count() > 0)
        {
            std::this_thread::sleep_for(in_sleep);
        }
        task.Reset();
        const Clock::time_point posted = Clock::now();
        in_poster.Post(task);
        const Clock::time_point returned = Clock::now();
        const Clock::time_point ran = task.WaitUntilRan();
        state.SetIterationTime(Seconds((in_postCallOnly ? returned : ran) - posted));
    }
}

class PoolPoster
{
public:
    PoolPoster() { m_pool.Start(); }
    ~PoolPoster() { m_pool.Stop(); }
    PoolPoster(const PoolPoster&) = delete;
    PoolPoster& operator=(const PoolPoster&) = delete;

    void Post(ITask& in_task) { m_pool.PostTask(in_task); }

private:
    ThreadPool m_pool;
};

template <class Poster>
void PostToRun(benchmark::State& state, std::chrono::microseconds in_sleep, bool in_postCallOnly)
{
    Poster poster;
    PostAndTime(state, poster, in_sleep, in_postCallOnly);
}

const std::chrono::microseconds NO_SLEEP{0};
const std::chrono::microseconds ASLEEP_FOR_A_WHILE{500};

// Times are taken by hand: the spinning wait for Run is not part of them.
void TimedByHand(std::pair<benchmark::internal::Benchmark*, benchmark::internal::Benchmark*> in_pair)
{
    for (benchmark::internal::Benchmark* one : {in_pair.first, in_pair.second})
    {
        one->UseManualTime()->Unit(benchmark::kMicrosecond);
    }
}

int RegisterWithReferences()
{
    const char* reference = "std::thread with mutex and condition variable";
    // One idle worker woken per post.
    TimedByHand(FerrowBench::RegisterWithReference(
        "PoolPostToRunIdleWorker", [](benchmark::State& s) { PostToRun<PoolPoster>(s, NO_SLEEP, false); },
        reference, [](benchmark::State& s) { PostToRun<HandoffWorker>(s, NO_SLEEP, false); }));
    // One worker that has been asleep for a while per post.
    TimedByHand(FerrowBench::RegisterWithReference(
        "PoolPostToRunSleepingWorker",
        [](benchmark::State& s) { PostToRun<PoolPoster>(s, ASLEEP_FOR_A_WHILE, false); }, reference,
        [](benchmark::State& s) { PostToRun<HandoffWorker>(s, ASLEEP_FOR_A_WHILE, false); }));
    // The time the post itself holds the caller.
    TimedByHand(FerrowBench::RegisterWithReference(
        "PoolPostCall", [](benchmark::State& s) { PostToRun<PoolPoster>(s, NO_SLEEP, true); }, reference,
        [](benchmark::State& s) { PostToRun<HandoffWorker>(s, NO_SLEEP, true); }));
    return 0;
}

const int registered = RegisterWithReferences();

} // namespace
