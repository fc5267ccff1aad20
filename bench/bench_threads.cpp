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
#include <thread>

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

// One idle worker woken per post.
void BM_PoolPostToRunIdleWorker(benchmark::State& state)
{
    ThreadPool pool;
    pool.Start();
    StampTask task;
    for (auto _ : state)
    {
        task.Reset();
        const Clock::time_point posted = Clock::now();
        pool.PostTask(task);
        state.SetIterationTime(Seconds(task.WaitUntilRan() - posted));
    }
    pool.Stop();
}
BENCHMARK(BM_PoolPostToRunIdleWorker)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One worker that has been asleep for a while per post.
void BM_PoolPostToRunSleepingWorker(benchmark::State& state)
{
    ThreadPool pool;
    pool.Start();
    StampTask task;
    for (auto _ : state)
    {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        task.Reset();
        const Clock::time_point posted = Clock::now();
        pool.PostTask(task);
        state.SetIterationTime(Seconds(task.WaitUntilRan() - posted));
    }
    pool.Stop();
}
BENCHMARK(BM_PoolPostToRunSleepingWorker)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The time PostTask itself holds the caller.
void BM_PoolPostCall(benchmark::State& state)
{
    ThreadPool pool;
    pool.Start();
    StampTask task;
    for (auto _ : state)
    {
        task.Reset();
        const Clock::time_point posted = Clock::now();
        pool.PostTask(task);
        state.SetIterationTime(Seconds(Clock::now() - posted));
        task.WaitUntilRan();
    }
    pool.Stop();
}
BENCHMARK(BM_PoolPostCall)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
