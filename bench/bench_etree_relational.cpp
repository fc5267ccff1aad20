// SELECT a, b FROM t WHERE c < ? over 10 million generated rows of three
// INTEGER columns: the execution tree (a projection over a filter over a
// table of the tests' in-memory engine, the condition a typed comparison of
// a column with a literal) beside SQLite running the statement over the same
// rows in an in-memory database. The target: at least SQLite's rows per
// second. "allocs" counts heap allocations per row of the measured loop: the
// tree makes none.
#include "bench_etree_engine.h"
#include "bench_reference.h"

#include "AllocationCounting.h"
#include "RelationalTrees.h"
#include "SqliteOracle.h"
#include "catalog_testing.h"

#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Relational/ETSelect.h"
#include "SQLEngine/ETree/Relational/ETTable.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;

constexpr uint64_t ROWS = 10 * 1000 * 1000;
// About half the rows: keys below 125 of 1000 (drawn skewed toward 0), each
// key k being k - 500.
constexpr int32_t THRESHOLD = -375;

const std::vector<FerrowTest::RandomColumnSpec> COLUMNS = {
    {"a", SQL_INTEGER, 0.05, 1000}, {"b", SQL_INTEGER, 0.05, 1000}, {"c", SQL_INTEGER, 0.05, 1000}};

const std::shared_ptr<FerrowTest::MemoryTypedRows>& TheRows()
{
    static const std::shared_ptr<FerrowTest::MemoryTypedRows> rows =
        FerrowTest::RandomRowGenerator().Generate(COLUMNS, ROWS);
    return rows;
}

int32_t IntegerOf(const ETDataRequest& in_request)
{
    int32_t value = 0;
    std::memcpy(&value, in_request.GetSqlData()->GetBuffer(), sizeof(value));
    return in_request.GetSqlData()->IsNull() ? 0 : value;
}

void BM_ProjectSelectTableRows(benchmark::State& state)
{
    FerrowBench::WithEngine([&] {
        FerrowTest::CatalogSetup setup;
        const FerrowTest::MemoryTableData data = FerrowTest::MakeGeneratedTable(L"t", COLUMNS, TheRows());
        ETTable* const table =
            new ETTable(SharedPtr<DSIExtResultSet>(new FerrowTest::MemoryTable(setup.m_connection, data)), false);
        DSIExtFunctorFactory functors;
        AutoPtr<ETBooleanExpr> condition =
            FerrowTest::CompareColumn(table, 2, SQL_INTEGER, SE_COMP_LT, std::to_string(THRESHOLD), functors);
        AEValueList described;
        AutoPtr<ETRelationalExpr> project = FerrowTest::ProjectColumns(
            AutoPtr<ETRelationalExpr>(new ETSelect(AutoPtr<ETRelationalExpr>(table), std::move(condition))), table,
            {0, 1}, described);
        ETDataRequest a(SQL_INTEGER, false);
        ETDataRequest b(SQL_INTEGER, false);
        ETRelationalExpr& root = *project;
        root.Open(ETRelationalExpr::Context());
        long allocations = 0;
        for (auto _ : state)
        {
            root.Reset();
            const FerrowTest::AllocationProbe probe;
            int64_t sum = 0;
            while (root.Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)))
            {
                a.GetSqlData()->SetNull(false);
                b.GetSqlData()->SetNull(false);
                root.RetrieveData(0, a);
                root.RetrieveData(1, b);
                sum += IntegerOf(a) + IntegerOf(b);
            }
            allocations += probe.Count();
            benchmark::DoNotOptimize(sum);
        }
        root.Close();
        state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations) / ROWS,
                                                      benchmark::Counter::kAvgIterations);
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_SqliteSelectRows(benchmark::State& state)
{
    FerrowBench::WithEngine([&] {
        FerrowTest::SqliteOracle sqlite;
        sqlite.Load("t", COLUMNS, *TheRows());
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(sqlite.GetDatabase(), "SELECT a, b FROM t WHERE c < ?", -1, &query, nullptr);
        sqlite3_bind_int(query, 1, THRESHOLD);
        for (auto _ : state)
        {
            int64_t sum = 0;
            while (SQLITE_ROW == sqlite3_step(query))
            {
                sum += sqlite3_column_int(query, 0) + sqlite3_column_int(query, 1);
            }
            sqlite3_reset(query);
            benchmark::DoNotOptimize(sum);
        }
        sqlite3_finalize(query);
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

const auto g_relational =
    FerrowBench::RegisterWithReference("BM_ProjectSelectTableRows", BM_ProjectSelectTableRows,
                                       "SQLite SELECT a, b FROM t WHERE c < ?", BM_SqliteSelectRows);

} // namespace
