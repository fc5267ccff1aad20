// The distinct operator alone over 10,000,000 sorted BIGINT keys in runs of
// ten, every run's value read, beside a plain loop counting the runs of the
// same array: target within 5x. "allocs" counts the heap allocations of one
// pass (the operator allocates nothing per row). The input is a relation
// over the array itself, so that the figure is the operator's own cost.
#include "bench_array_relation.h"
#include "bench_memory_settings.h"
#include "bench_reference.h"

#include "AllocationCounting.h"
#include "MemoryDataEngine.h"
#include "catalog_testing.h"
#include "engine_testing.h"
#include "typed_data_singletons.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Relational/ETDistinctMove.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace Tavro;
using namespace Tavro::SQLEngine;
using Support::AutoPtr;

const uint64_t ROWS = 10000000;
const uint64_t RUN_LENGTH = 10;

const std::vector<int64_t>& Keys()
{
    static const std::vector<int64_t> keys = [] {
        std::vector<int64_t> values(ROWS);
        for (uint64_t row = 0; row < ROWS; ++row)
        {
            values[row] = static_cast<int64_t>(row / RUN_LENGTH);
        }
        return values;
    }();
    return keys;
}

AutoPtr<DSI::IColumns> BigintColumn()
{
    AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns());
    columns->AddColumn(AutoPtr<DSI::IColumn>(new DSI::DSIResultSetColumn(
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            SQL_BIGINT),
        AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata()))));
    return AutoPtr<DSI::IColumns>(columns.Detach());
}

void BM_DistinctMoveRuns(benchmark::State& state)
{
    FerrowTest::CatalogSetup setup;
    FerrowBench::UseDefaultMemorySettings(setup.m_driver);
    {
        FerrowTest::TypedDataSingletons typedData;
        Support::SingletonWrapperT<Support::SqlConverterFactory>::SetInstance(new Support::SqlConverterFactory());
        {
            // Its memory is reserved under the statement's query time-out.
            FerrowTest::ListeningStatement statement(setup.m_connection);
            FerrowTest::MemoryDataEngine engine(&statement, FerrowTest::MemoryCatalog::Sample(), true);
            engine.CreateContext();
            // As the aggregation's grouping builds it: the keys are no long
            // data, so the input never moves back.
            ETDistinctMove distinct(AutoPtr<ETRelationalExpr>(new FerrowBench::ArrayRelation(Keys())), BigintColumn(),
                                    {0}, engine.GetContext(), true);
            ETDataRequest value(SQL_BIGINT, false);
            const ETMoveRequest next(DSI::DSI_DIR_NEXT, 1);
            long allocations = 0;
            uint64_t runs = 0;
            for (auto _ : state)
            {
                const FerrowTest::AllocationProbe probe;
                distinct.Open(ETRelationalExpr::Context());
                int64_t sum = 0;
                runs = 0;
                while (distinct.Move(next))
                {
                    distinct.RetrieveData(0, value);
                    int64_t key = 0;
                    std::memcpy(&key, value.GetSqlData()->GetBuffer(), sizeof(key));
                    sum += key;
                    ++runs;
                }
                benchmark::DoNotOptimize(sum);
                distinct.Close();
                allocations += probe.Count();
            }
            state.counters["runs"] = static_cast<double>(runs);
            state.counters["allocs"] =
                benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
        }
        Support::SingletonWrapperT<Support::SqlConverterFactory>::DeleteInstance();
    }
    DSI::DSIDriverSingleton::SetInstance(nullptr, 0);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_CountRunsLoop(benchmark::State& state)
{
    const std::vector<int64_t>& keys = Keys();
    uint64_t runs = 0;
    for (auto _ : state)
    {
        int64_t sum = 0;
        runs = 0;
        for (size_t row = 0; row < keys.size(); ++row)
        {
            if ((0 == row) || (keys[row] != keys[row - 1]))
            {
                sum += keys[row];
                ++runs;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["runs"] = static_cast<double>(runs);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

const auto REGISTERED =
    FerrowBench::RegisterWithReference("BM_DistinctMoveRuns/10000000", BM_DistinctMoveRuns, "plain loop",
                                       BM_CountRunsLoop);

} // namespace
