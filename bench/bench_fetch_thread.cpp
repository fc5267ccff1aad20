// The background fetch thread's hand-over of row sets, with a client that
// returns prebuilt row sets at once, beside one thread fetching and reading
// the same row sets in a loop (target: under 10 µs per row set). With a
// fixed cost for fetching and for reading each row set, the pipeline's time
// per row set is printed beside the larger of the two costs alone: the
// closer the ratio is to 1, the more the two overlap (2 would be no overlap
// of equal costs).
#include "driver/Core/DruneSettings.h"
#include "driver/DataEngine/DruneFetchThread.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"

#include "Support/CriticalSection.h"

#include "bench_reference.h"
#include "execution_context_testing.h"
#include "fetching_client_testing.h"

#include "FakeLogger.h"

#include <chrono>
#include <memory>

namespace {

using Tavro::Drune::DruneFetchThread;
using Tavro::Drune::DruneQueryExecutionContext;
using Tavro::Drune::DruneRowSetBuffer;
using Clock = std::chrono::steady_clock;

// Busy for the given time: a fetch or read whose cost is fixed.
void Spin(std::chrono::microseconds in_cost)
{
    if (in_cost.count() <= 0)
    {
        return;
    }
    const Clock::time_point end = Clock::now() + in_cost;
    while (Clock::now() < end)
    {
    }
}

// Every fetch gives the next of an endless run of prebuilt row sets: it only
// stamps the buffer, after the fetch's fixed cost.
class PrebuiltClient : public DriverTest::FetchingClient
{
public:
    PrebuiltClient(Tavro::Support::ILogger* in_log, std::chrono::microseconds in_fetchCost)
        : FetchingClient(in_log), m_fetchCost(in_fetchCost)
    {
    }

    bool FetchNext(DruneRowSetBuffer& io_buffer, DruneQueryExecutionContext&) override
    {
        Spin(m_fetchCost);
        io_buffer.m_rowCount = ++m_rowSets;
        io_buffer.m_hasRows = true;
        return true;
    }

    void ThrowOnFetchFailure(DruneRowSetBuffer&) override {}

private:
    const std::chrono::microseconds m_fetchCost;
    int64_t m_rowSets = 0;
};

// The settings, logger, context and client a fetch thread runs over.
struct Fixture
{
    explicit Fixture(std::chrono::microseconds in_fetchCost)
        : settings(&lock, &lock, &cloudFetchLock),
          log(Tavro::Support::LOG_OFF),
          context(nullptr, cancel, false, nullptr, nullptr),
          client(&log, in_fetchCost)
    {
    }

    Tavro::Support::CriticalSection lock;
    Tavro::Support::CriticalSection cloudFetchLock;
    Tavro::Drune::DruneSettings settings;
    FerrowTest::FakeLogger log;
    std::atomic<bool> cancel{false};
    DriverTest::TestExecutionContext context;
    PrebuiltClient client;
};

// Row sets taken through the fetch thread, each read at the given cost.
void ThroughTheFetchThread(benchmark::State& io_state, std::chrono::microseconds in_fetchCost,
                           std::chrono::microseconds in_readCost)
{
    Fixture fixture(in_fetchCost);
    DruneFetchThread thread(fixture.context, &fixture.client, &fixture.log, fixture.settings);
    thread.StartFetching();
    DruneRowSetBuffer* buffer = nullptr;
    for (auto _ : io_state)
    {
        if (!thread.GetNextBuffer(buffer))
        {
            io_state.SkipWithError("the fetch thread ended");
            break;
        }
        benchmark::DoNotOptimize(buffer->m_rowCount);
        Spin(in_readCost);
    }
    thread.Stop();
    thread.Join();
    io_state.SetItemsProcessed(io_state.iterations());
}

// The same row sets fetched and read by one thread.
void InOneLoop(benchmark::State& io_state, std::chrono::microseconds in_fetchCost,
               std::chrono::microseconds in_readCost)
{
    Fixture fixture(in_fetchCost);
    std::unique_ptr<DruneRowSetBuffer> buffer(
        DruneRowSetBuffer::CreateRowSetBuffer(&fixture.log, &fixture.settings, true));
    for (auto _ : io_state)
    {
        fixture.client.FetchNext(*buffer, fixture.context);
        benchmark::DoNotOptimize(buffer->m_rowCount);
        Spin(in_readCost);
    }
    io_state.SetItemsProcessed(io_state.iterations());
}

const std::chrono::microseconds NO_COST(0);
const std::chrono::microseconds FETCH_COST(40);
const std::chrono::microseconds READ_COST(30);

const bool s_registered = [] {
    // The reader waits while the thread works: wall-clock time counts.
    const auto handOver = FerrowBench::RegisterWithReference(
        "FetchThread/HandOver", [](benchmark::State& io_state) { ThroughTheFetchThread(io_state, NO_COST, NO_COST); },
        "one thread fetching and reading", [](benchmark::State& io_state) { InOneLoop(io_state, NO_COST, NO_COST); });
    // Fetch 40 µs and read 30 µs per row set: overlapped, about 40 µs.
    const auto overlap = FerrowBench::RegisterWithReference(
        "FetchThread/Fetch40usRead30us",
        [](benchmark::State& io_state) { ThroughTheFetchThread(io_state, FETCH_COST, READ_COST); },
        "the larger cost alone", [](benchmark::State& io_state) { InOneLoop(io_state, FETCH_COST, NO_COST); });
    for (benchmark::internal::Benchmark* one : {handOver.first, handOver.second, overlap.first, overlap.second})
    {
        one->UseRealTime();
    }
    return true;
}();

} // namespace
