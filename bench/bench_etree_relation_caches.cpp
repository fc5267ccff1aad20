// The relation caches and the index seek over the tests' in-memory table,
// each beside its reference in the same run:
//
// - 1,000,000 rows of (a BIGINT, b VARCHAR(20)) replayed from the relational
//   cache (its row blocks filled once, outside the timing; each pass a Reset
//   and every row read) beside reading the same rows from the in-memory
//   table through a table scan: target within 2x. This program holds the
//   copy in memory (no cap on resident blocks, the default 2048 MB budget);
//   bench_etree_relation_caches_spilled replays it under a 1 MiB budget,
//   from swap files.
// - 100,000 seeks through the index operator over the tests' fake index of
//   a 100,000-row table, each seek a new outer key with its one entry read,
//   beside the same seeks made on the fake index directly: target within 2x.
//
// Generating the rows is outside the timing. Swap files go to a temporary
// directory removed at exit.
#include "bench_memory_settings.h"
#include "bench_etree_rows.h"
#include "bench_reference.h"

#include "MemoryDataEngine.h"
#include "RandomRows.h"
#include "catalog_testing.h"
#include "index_testing.h"
#include "typed_data_singletons.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/MemoryManager.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Relational/ETIndex.h"
#include "SQLEngine/ETree/Relational/ETRelationalCache.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "Support/AttributeData.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TavroSettingReader.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifndef FERROW_BENCH_SPILLED
#define FERROW_BENCH_SPILLED 0
#endif

namespace {

using namespace Tavro;
using namespace Tavro::SQLEngine;
using Support::AutoPtr;
using Support::SharedPtr;

const uint64_t CACHE_ROWS = 1000000;
const int32_t INDEX_ROWS = 100000;
const size_t SEEKS = 100000;

const std::vector<FerrowTest::RandomColumnSpec> COLUMNS = {{"a", SQL_BIGINT, 0.02, 500000},
                                                           {"b", SQL_VARCHAR, 0.02, 200000}};

// A statement whose memory context the copies reserve under: no query
// time-out.
class BenchStatement : public FerrowTest::LoggedStatement
{
public:
    using LoggedStatement::LoggedStatement;

    Support::AttributeData* GetProperty(DSI::DSIStmtPropertyKey in_key) override
    {
        return (DSI::DSI_STMT_QUERY_TIMEOUT == in_key) ? m_queryTimeout.Get() : nullptr;
    }

private:
    AutoPtr<Support::AttributeData> m_queryTimeout{Support::AttributeData::MakeNewUIntNativeAttributeData(0)};
};

// The process's driver with its memory settings and swap files in a
// directory of their own, the typed-data factories and converters, and an
// executor context over an in-memory engine's context.
struct Fixture
{
    FerrowBench::SwapDirectory m_swap{"FERROW_BENCH_CACHES_INI"};

    Fixture()
    {
        FerrowBench::UseSpillingOrDefaultMemorySettings(m_setup.m_driver, 0 != FERROW_BENCH_SPILLED);
        m_typedData.reset(new FerrowTest::TypedDataSingletons());
        Support::SingletonWrapperT<Support::SqlConverterFactory>::SetInstance(new Support::SqlConverterFactory());
        m_engine.reset(new FerrowTest::MemoryDataEngine(&m_statement, FerrowTest::MemoryCatalog::Sample(),
                                                        true));
        m_engine->CreateContext();
        // Any non-null executor: the context only hands it on.
        m_context.reset(new DSIExtExecutorContext(m_engine->GetSharedContext(),
                                                  reinterpret_cast<DSIExtQueryExecutor*>(m_engine.get())));
    }

    ~Fixture()
    {
        m_context.reset();
        m_engine.reset();
        Support::SingletonWrapperT<Support::SqlConverterFactory>::DeleteInstance();
        m_typedData.reset();
    }

    FerrowTest::CatalogSetup m_setup;
    BenchStatement m_statement{m_setup.m_connection};
    std::unique_ptr<FerrowTest::TypedDataSingletons> m_typedData;
    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
    std::unique_ptr<DSIExtExecutorContext> m_context;
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

const FerrowTest::MemoryTableData& CacheTable()
{
    static const FerrowTest::MemoryTableData table = FerrowTest::MakeGeneratedTable(
        L"t", COLUMNS, FerrowTest::RandomRowGenerator().Generate(COLUMNS, CACHE_ROWS));
    return table;
}

std::vector<ETDataRequest> CacheRequests(ETRelationalExpr& in_relation)
{
    std::vector<ETDataRequest> requests;
    requests.emplace_back(SQL_BIGINT, false);
    requests.emplace_back(in_relation.GetColumn(1)->GetMetadata(), false);
    requests.back().SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    return requests;
}

void BM_RelationalCacheReplay(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    AutoPtr<ETRelationalExpr> table(new ETTable(
        SharedPtr<DSIExtResultSet>(new FerrowTest::MemoryTable(fixture.m_setup.m_connection, CacheTable())), false));
    ETRelationalCache cache(std::move(table), FerrowBench::GeneratedColumns(COLUMNS), *fixture.m_context, false);
    cache.Open(ETRelationalExpr::Context());
    std::vector<ETDataRequest> requests = CacheRequests(cache);
    for (auto _ : state)
    {
        cache.Reset();
        benchmark::DoNotOptimize(FerrowBench::DrainRows(cache, requests));
    }
    cache.Close();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * CACHE_ROWS));
}

void BM_MemoryTableScan(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    ETTable table(SharedPtr<DSIExtResultSet>(new FerrowTest::MemoryTable(fixture.m_setup.m_connection, CacheTable())),
                  false);
    table.Open(ETRelationalExpr::Context());
    std::vector<ETDataRequest> requests = CacheRequests(table);
    for (auto _ : state)
    {
        table.Reset();
        benchmark::DoNotOptimize(FerrowBench::DrainRows(table, requests));
    }
    table.Close();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * CACHE_ROWS));
}

#if !FERROW_BENCH_SPILLED

// Rows (k, v) with k from 0 and v = 2k, both INTEGER.
const FerrowTest::MemoryTableData& IndexTable()
{
    static const FerrowTest::MemoryTableData table = [] {
        auto rows = std::make_shared<FerrowTest::MemoryTypedRows>();
        rows->m_columns.assign(2, FerrowTest::MemoryTypedColumn{SQL_INTEGER, 4, {}, {}, {}});
        for (int32_t key = 0; key < INDEX_ROWS; ++key)
        {
            const int32_t value = 2 * key;
            rows->m_columns[0].Append(&key, sizeof(key), false);
            rows->m_columns[1].Append(&value, sizeof(value), false);
        }
        rows->m_rowCount = static_cast<uint64_t>(INDEX_ROWS);
        FerrowTest::MemoryTableData data;
        data.m_name = L"t";
        data.m_columns = {L"k", L"v"};
        data.m_columnTypes = {FerrowTest::MemoryColumnType{SQL_INTEGER}, FerrowTest::MemoryColumnType{SQL_INTEGER}};
        data.m_typedRows = rows;
        return data;
    }();
    return table;
}

// The outer keys of the seeks, spread over the table.
const std::vector<std::optional<int32_t>>& OuterKeys()
{
    static const std::vector<std::optional<int32_t>> keys = [] {
        std::vector<std::optional<int32_t>> values;
        for (size_t seek = 0; seek < SEEKS; ++seek)
        {
            values.push_back(static_cast<int32_t>((seek * 7919) % static_cast<size_t>(INDEX_ROWS)));
        }
        return values;
    }();
    return keys;
}

void BM_IndexSeeks(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    SharedPtr<DSIExtResultSet> table(new FerrowTest::MemoryTable(fixture.m_setup.m_connection, IndexTable()));
    auto* index = new IndexTesting::FakeIndex(IndexTable(), *table->GetSelectColumns(), {0}, {0, 1});
    auto* generator = new IndexTesting::ScriptedGenerator(index->GetIndexMetadata(), OuterKeys());
    ETIndex node(table, AutoPtr<DSIExtIndex>(index), AutoPtr<ETSeekConditionGenerator>(generator), false);
    node.Open(ETRelationalExpr::Context());
    ETDataRequest request(SQL_INTEGER, false);
    for (auto _ : state)
    {
        generator->Restart();
        int64_t sum = 0;
        for (size_t seek = 0; seek < SEEKS; ++seek)
        {
            node.SeekAndReset();
            while (node.MoveToNextRow())
            {
                node.RetrieveData(1, request);
                int32_t value = 0;
                std::memcpy(&value, request.GetSqlData()->GetBuffer(), sizeof(value));
                sum += value;
            }
            generator->NextOuterRow();
        }
        benchmark::DoNotOptimize(sum);
    }
    node.Close();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * SEEKS));
}

void BM_FakeIndexSeeks(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    SharedPtr<DSIExtResultSet> table(new FerrowTest::MemoryTable(fixture.m_setup.m_connection, IndexTable()));
    IndexTesting::FakeIndex index(IndexTable(), *table->GetSelectColumns(), {0}, {0, 1});
    index.Open();
    ETDataRequest request(SQL_INTEGER, false);
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (const std::optional<int32_t>& key : OuterKeys())
        {
            // The condition the scripted generator builds for a new key.
            int32_t segment = *key;
            DSIExtSeekCondition condition(index.GetIndexMetadata(), 1, AutoPtr<DSIExtColumnCondition>());
            condition.SetSegment(0, DSIExtKeySegment(&segment, sizeof(segment)), false);
            index.Seek(&condition);
            while (index.MoveToNextRow())
            {
                index.RetrieveData(1, request.GetSqlData(), 0, -1);
                int32_t value = 0;
                std::memcpy(&value, request.GetSqlData()->GetBuffer(), sizeof(value));
                sum += value;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    index.Close();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * SEEKS));
}

#endif

const bool g_registered = [] {
    const std::string replay = FERROW_BENCH_SPILLED ? "BM_RelationalCacheReplay/1000000 [spilled, 1 MiB]"
                                                    : "BM_RelationalCacheReplay/1000000 [in memory]";
    auto cache = FerrowBench::RegisterWithReference(replay, BM_RelationalCacheReplay,
                                                    "the in-memory table's scan", BM_MemoryTableScan);
    cache.first->Unit(benchmark::kMillisecond)->Iterations(5);
    cache.second->Unit(benchmark::kMillisecond)->Iterations(5);
#if !FERROW_BENCH_SPILLED
    auto seeks = FerrowBench::RegisterWithReference("BM_IndexSeeks/100000", BM_IndexSeeks,
                                                    "the fake index sought directly", BM_FakeIndexSeeks);
    seeks.first->Unit(benchmark::kMillisecond)->Iterations(10);
    seeks.second->Unit(benchmark::kMillisecond)->Iterations(10);
#endif
    return true;
}();

} // namespace
