// The engine's walk over 10,000 parameter sets of a trivial execution beside
// calling the execution directly for each set (target: the walk's overhead
// under 10 ms in all), and a 100 MB value pushed in 1 MB pieces joined into
// one beside one memcpy of 100 MB into a fresh allocation.
#include "bench_etree_engine.h"
#include "bench_reference.h"

#include "DSI/IParameterSet.h"
#include "DSI/IParameterSetIter.h"
#include "DSI/IParameterSetStatusSet.h"
#include "MemoryEngineContext.h"
#include "QuietWarningListener.h"
#include "SQLEngine/DSIExtExecutionContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtQueryExecutor.h"
#include "SQLEngine/ETree/Results/ETResultFactory.h"
#include "SQLEngine/ETree/Results/ETResults.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoArrayPtr;
using Tavro::Support::AutoPtr;

constexpr uint64_t SETS = 10000;
constexpr size_t PIECE = 1024 * 1024;
constexpr size_t PIECES = 100;

// The executor the contexts name; the factory below never asks it for
// anything.
class IdleExecutor : public DSIExtQueryExecutor
{
public:
    IdleExecutor() = default;
};

// Every set succeeded.
class AllSucceeded : public Tavro::DSI::IParameterSetStatusSet
{
public:
    explicit AllSucceeded(uint64_t in_count) : m_count(in_count) {}
    Tavro::DSI::DSIParamSetStatus GetStatus(uint64_t) override { return Tavro::DSI::DSI_PARAMSET_SUCCESS; }
    void SetStatus(uint64_t, Tavro::DSI::DSIParamSetStatus) override {}
    uint64_t GetStatusSetCount() const override { return m_count; }
    bool IsEmpty() override { return 0 == m_count; }

private:
    uint64_t m_count;
};

// Counts the sets it is asked to run.
class CountingExecution : public ETResultFactory::Execution
{
public:
    CountingExecution(ETResultFactory& in_factory, uint64_t in_count, uint64_t& io_runs)
        : Execution(in_factory, in_count), m_runs(io_runs)
    {
    }
    void ExecuteCurrentParameterSet(uint64_t in_set, const std::vector<Tavro::DSI::IParameterSource*>&,
                                    const std::vector<Tavro::DSI::IParameterSource*>&, PushedParamDataMap*) override
    {
        m_runs += in_set;
    }

private:
    uint64_t& m_runs;
};

class CountingFactory : public ETResultFactory
{
public:
    explicit CountingFactory(DSIExtExecutorContext& in_context) : ETResultFactory(in_context, false, false) {}

    Tavro::Support::tavro_wstring GetETreeLog() override { return Tavro::Support::tavro_wstring(); }
    AutoPtr<Execution> Execute(uint64_t in_count, bool, DSIExtExecutionContext&) override
    {
        return AutoPtr<Execution>(new CountingExecution(*this, in_count, m_runs));
    }
    AutoPtr<Tavro::DSI::IResults> GetResults(AutoPtr<Execution>, Tavro::DSI::IParameterSetStatusSet&) override
    {
        return AutoPtr<Tavro::DSI::IResults>(new ETResults());
    }

    uint64_t m_runs = 0;
};

class NoSources : public Tavro::DSI::IParameterSet
{
public:
    void GetParamSources(std::vector<Tavro::DSI::IParameterSource*>& out_sources) override { out_sources.clear(); }
    uint16_t GetTotalNumParams() override { return 0; }
};

class SetIter : public Tavro::DSI::IParameterSetIter
{
public:
    bool Next() override { return (m_position < SETS) ? (++m_position, true) : false; }
    Tavro::DSI::IParameterSet* GetParameterSet() override { return &m_set; }
    uint64_t GetParameterSetIndex() override { return m_position; }
    uint64_t GetParameterSetCount() override { return SETS; }
    bool IsEmpty() override { return false; }

private:
    uint64_t m_position = 0;
    NoSources m_set;
};

void BM_ExecutionContextSets(benchmark::State& state)
{
    FerrowBench::WithEngine([&] {
        FerrowTest::MemoryEngineContext engine;
        IdleExecutor executor;
        DSIExtExecutorContext context(engine.GetEngine().GetSharedContext(), &executor);
        CountingFactory factory(context);
        AllSucceeded statuses(SETS);
        FerrowTest::QuietWarningListener warnings;
        for (auto _ : state)
        {
            SetIter inputs;
            SetIter outputs;
            DSIExtExecutionContext execution(context, &inputs, &outputs, nullptr, &statuses, factory, &warnings);
            AutoPtr<ETResults> results = execution.Execute();
            benchmark::DoNotOptimize(results.Get());
        }
        if (factory.m_runs != state.iterations() * (SETS * (SETS + 1) / 2))
        {
            state.SkipWithError("not every set ran once");
        }
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * SETS));
}

// The same sets run by calling the execution directly.
void BM_DirectExecutionCalls(benchmark::State& state)
{
    FerrowBench::WithEngine([&] {
        FerrowTest::MemoryEngineContext engine;
        IdleExecutor executor;
        DSIExtExecutorContext context(engine.GetEngine().GetSharedContext(), &executor);
        CountingFactory factory(context);
        const std::vector<Tavro::DSI::IParameterSource*> none;
        // A context of no sets, only for the factory's signature: it runs nothing.
        SetIter inputs;
        SetIter outputs;
        AllSucceeded noSets(0);
        FerrowTest::QuietWarningListener warnings;
        DSIExtExecutionContext unused(context, &inputs, &outputs, nullptr, &noSets, factory, &warnings);
        for (auto _ : state)
        {
            AutoPtr<ETResultFactory::Execution> execution = factory.Execute(SETS, false, unused);
            for (uint64_t set = 1; set <= SETS; ++set)
            {
                execution->ExecuteCurrentParameterSet(set, none, none, nullptr);
            }
            benchmark::DoNotOptimize(factory.m_runs);
        }
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * SETS));
}

std::vector<PushedParamData> MakePieces(const std::vector<unsigned char>& in_source)
{
    std::vector<PushedParamData> pieces;
    for (size_t index = 0; index < PIECES; ++index)
    {
        PushedParamData piece;
        piece.m_sqlType = SQL_VARBINARY;
        piece.m_length = static_cast<uint32_t>(PIECE);
        piece.m_data = AutoArrayPtr<unsigned char>(new unsigned char[PIECE], PIECE);
        std::memcpy(piece.m_data.Get(), in_source.data() + index * PIECE, PIECE);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

void BM_JoinPushedPieces(benchmark::State& state)
{
    const std::vector<unsigned char> source(PIECE * PIECES, 0x5A);
    Tavro::Support::SqlDataTypeUtilities types;
    for (auto _ : state)
    {
        state.PauseTiming();
        PushedParamDataMap pushed;
        pushed[1] = MakePieces(source);
        state.ResumeTiming();
        DSIExtQueryExecutor::FinalizePushedParams(pushed, types);
        benchmark::DoNotOptimize(pushed[1][0].m_data.Get());
        state.PauseTiming();
        if ((1 != pushed[1].size()) || (PIECE * PIECES != pushed[1][0].m_length))
        {
            state.SkipWithError("the pieces were not joined into one");
        }
        pushed.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * PIECE * PIECES));
}

void BM_OneMemcpy(benchmark::State& state)
{
    const std::vector<unsigned char> source(PIECE * PIECES, 0x5A);
    for (auto _ : state)
    {
        AutoArrayPtr<unsigned char> target(new unsigned char[source.size()], source.size());
        std::memcpy(target.Get(), source.data(), source.size());
        benchmark::DoNotOptimize(target.Get());
        state.PauseTiming();
        target = AutoArrayPtr<unsigned char>();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * PIECE * PIECES));
}

const auto setsRegistered = FerrowBench::RegisterWithReference("BM_ExecutionContextSets", BM_ExecutionContextSets,
                                                               "direct execution calls", BM_DirectExecutionCalls);
const auto joinRegistered = [] {
    auto pair = FerrowBench::RegisterWithReference("BM_JoinPushedPieces", BM_JoinPushedPieces, "one memcpy",
                                                   BM_OneMemcpy);
    pair.first->Unit(benchmark::kMillisecond);
    pair.second->Unit(benchmark::kMillisecond);
    return pair;
}();

} // namespace
