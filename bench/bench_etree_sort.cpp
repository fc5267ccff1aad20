// The sort operator over generated rows of the tests' in-memory table, each
// beside its reference in the same run:
//
// - ORDER BY b, a over 1,000,000 rows of (a BIGINT, b VARCHAR(20)), every row
//   read back, beside SQLite's SELECT * FROM t ORDER BY b, a over the same
//   rows in an in-memory database: target within 2x of SQLite's time.
// - TOP 100 ORDER BY a over 10,000,000 rows through the heap table beside
//   std::partial_sort of the same keys: target within 5x. "allocs" counts the
//   heap allocations of one sort (the row buffers are one of them); it does
//   not grow with the rows. The heap reads the table in bulk; the scan of
//   the same rows one move and one read at a time, without a sort, is
//   measured too, for the cost of the row-by-row path.
//
// Generating the rows is outside the timing. Swap files go to a temporary
// directory removed at exit.
#include "bench_memory_settings.h"
#include "bench_etree_rows.h"
#include "bench_reference.h"

#include "AllocationCounting.h"
#include "MemoryDataEngine.h"
#include "RandomRows.h"
#include "SqliteOracle.h"
#include "catalog_testing.h"
#include "typed_data_singletons.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Relational/ETSort.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/SortedTemporaryTableWrapper.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TavroSettingReader.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tavro;
using namespace Tavro::SQLEngine;
using Support::AutoPtr;
using Support::SharedPtr;

const uint64_t SORT_ROWS = 1000000;
const uint64_t TOP_ROWS = 10000000;
const uint64_t TOP_COUNT = 100;

const std::vector<FerrowTest::RandomColumnSpec> COLUMNS = {{"a", SQL_BIGINT, 0.02, 500000},
                                                           {"b", SQL_VARCHAR, 0.02, 200000}};
const std::vector<FerrowTest::RandomColumnSpec> TOP_COLUMNS = {{"a", SQL_BIGINT, 0.0, 5000000}};

// The process's driver with the default memory settings and swap files in a
// directory of their own, the typed-data factories and converters, and an
// in-memory engine's context.
struct Fixture
{
    FerrowBench::SwapDirectory m_swap{"FERROW_BENCH_SORT_INI"};

    Fixture()
    {
        FerrowBench::UseDefaultMemorySettings(m_setup.m_driver);
        m_typedData.reset(new FerrowTest::TypedDataSingletons());
        Support::SingletonWrapperT<Support::SqlConverterFactory>::SetInstance(new Support::SqlConverterFactory());
        m_engine.reset(new FerrowTest::MemoryDataEngine(&m_setup.m_statement, FerrowTest::MemoryCatalog::Sample(),
                                                        true));
        m_engine->CreateContext();
    }

    ~Fixture()
    {
        m_engine.reset();
        Support::SingletonWrapperT<Support::SqlConverterFactory>::DeleteInstance();
        m_typedData.reset();
    }

    // A sort by the keys over a scan of the rows.
    AutoPtr<ETSort> SortOver(const std::vector<FerrowTest::RandomColumnSpec>& in_specs,
                             const std::shared_ptr<FerrowTest::MemoryTypedRows>& in_rows,
                             const std::vector<SESortSpec>& in_keys)
    {
        m_data.reset(new FerrowTest::MemoryTableData(FerrowTest::MakeGeneratedTable(L"t", in_specs, in_rows)));
        AutoPtr<ETRelationalExpr> table(new ETTable(
            SharedPtr<DSIExtResultSet>(new FerrowTest::MemoryTable(m_setup.m_connection, *m_data)), false));
        return AutoPtr<ETSort>(new ETSort(m_memory, std::move(table), FerrowBench::GeneratedColumns(in_specs), in_keys, 0, m_cancel,
                                          m_engine->GetContext()));
    }

    FerrowTest::CatalogSetup m_setup;
    std::unique_ptr<FerrowTest::TypedDataSingletons> m_typedData;
    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
    std::unique_ptr<FerrowTest::MemoryTableData> m_data;
    FerrowBench::MemoryContext m_memory;
    std::atomic<bool> m_cancel{false};
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

const std::shared_ptr<FerrowTest::MemoryTypedRows>& SortRows()
{
    static const std::shared_ptr<FerrowTest::MemoryTypedRows> rows =
        FerrowTest::RandomRowGenerator().Generate(COLUMNS, SORT_ROWS);
    return rows;
}

const std::shared_ptr<FerrowTest::MemoryTypedRows>& TopRows()
{
    static const std::shared_ptr<FerrowTest::MemoryTypedRows> rows =
        FerrowTest::RandomRowGenerator().Generate(TOP_COLUMNS, TOP_ROWS);
    return rows;
}

void BM_SortTableRows(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    AutoPtr<ETSort> sort = fixture.SortOver(COLUMNS, SortRows(), {{1, true}, {0, true}});
    std::vector<ETDataRequest> requests;
    requests.emplace_back(SQL_BIGINT, false);
    requests.emplace_back(sort->GetColumn(1)->GetMetadata(), false);
    requests.back().SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    bool usedHeap = true;
    for (auto _ : state)
    {
        sort->Open(ETRelationalExpr::Context());
        benchmark::DoNotOptimize(FerrowBench::DrainRows(*sort, requests));
        usedHeap = sort->GetTable().UsesHeapTable();
        sort->Close();
    }
    state.counters["heap"] = usedHeap ? 1 : 0;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * SORT_ROWS));
}

void BM_SqliteOrderBy(benchmark::State& state)
{
    FerrowTest::SqliteOracle sqlite;
    sqlite.Load("t", COLUMNS, *SortRows());
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(sqlite.GetDatabase(), "SELECT * FROM t ORDER BY b, a", -1, &query, nullptr);
    for (auto _ : state)
    {
        uint64_t bytes = 0;
        while (SQLITE_ROW == sqlite3_step(query))
        {
            bytes += static_cast<uint64_t>(sqlite3_column_int64(query, 0)) & 0xff;
            bytes += static_cast<uint64_t>(sqlite3_column_bytes(query, 1));
        }
        sqlite3_reset(query);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_finalize(query);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * SORT_ROWS));
}

void BM_TopThroughHeapTable(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    AutoPtr<ETSort> sort = fixture.SortOver(TOP_COLUMNS, TopRows(), {{0, true}});
    std::vector<ETDataRequest> requests;
    requests.emplace_back(SQL_BIGINT, false);
    bool usedHeap = false;
    long allocations = 0;
    for (auto _ : state)
    {
        const FerrowTest::AllocationProbe probe;
        sort->Open(ETRelationalExpr::Context(DSI::DSI_FORWARD_ONLY, TOP_COUNT, true));
        allocations += probe.Count();
        benchmark::DoNotOptimize(FerrowBench::DrainRows(*sort, requests));
        usedHeap = sort->GetTable().UsesHeapTable();
        sort->Close();
    }
    state.counters["heap"] = usedHeap ? 1 : 0;
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * TOP_ROWS));
}

// The same rows read through the table without a sort, one move and one
// read per cell: the path of a source that cannot fetch in bulk.
void BM_ScanTableRows(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    fixture.m_data.reset(
        new FerrowTest::MemoryTableData(FerrowTest::MakeGeneratedTable(L"t", TOP_COLUMNS, TopRows())));
    ETTable table(SharedPtr<DSIExtResultSet>(new FerrowTest::MemoryTable(fixture.m_setup.m_connection,
                                                                         *fixture.m_data)),
                  false);
    std::vector<ETDataRequest> requests;
    requests.emplace_back(SQL_BIGINT, false);
    for (auto _ : state)
    {
        table.Open(ETRelationalExpr::Context());
        benchmark::DoNotOptimize(FerrowBench::DrainRows(table, requests));
        table.Close();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * TOP_ROWS));
}

void BM_PartialSortOfKeys(benchmark::State& state)
{
    const FerrowTest::MemoryTypedColumn& column = TopRows()->m_columns[0];
    std::vector<int64_t> keys(TOP_ROWS);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::memcpy(keys.data(), column.m_bytes.data(), TOP_ROWS * sizeof(int64_t));
        state.ResumeTiming();
        std::partial_sort(keys.begin(), keys.begin() + TOP_COUNT, keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * TOP_ROWS));
}

const bool g_registered = [] {
    for (const auto& pair :
         {FerrowBench::RegisterWithReference("BM_SortTableRows/1000000", BM_SortTableRows,
                                             "SQLite SELECT * FROM t ORDER BY b, a", BM_SqliteOrderBy),
          FerrowBench::RegisterWithReference("BM_TopThroughHeapTable/10000000", BM_TopThroughHeapTable,
                                             "std::partial_sort of the keys", BM_PartialSortOfKeys)})
    {
        pair.first->Unit(benchmark::kMillisecond)->Iterations(3);
        pair.second->Unit(benchmark::kMillisecond)->Iterations(3);
    }
    benchmark::RegisterBenchmark("BM_ScanTableRows/10000000 [row by row, no sort]", BM_ScanTableRows)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    return true;
}();

} // namespace
