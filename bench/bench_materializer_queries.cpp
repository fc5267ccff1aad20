// SELECT a, b + 1 FROM t WHERE c = ? AND d LIKE 'k%' over 1 million generated
// rows: SQL text prepared on the tests' in-memory engine, executed through
// the engine's query executor and every row read through its results,
// beside SQLite running the same query over the same rows in an in-memory
// database. The target: within twice SQLite's time.
#include "bench_etree_engine.h"
#include "bench_reference.h"

#include "OracleExecution.h"
#include "MemoryEngineContext.h"
#include "RandomRows.h"
#include "SqliteOracle.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using Tavro::Support::AutoPtr;

constexpr uint64_t ROWS = 1000 * 1000;
// A key drawn often: keys are skewed toward 0, key k being k - 4.
constexpr int32_t C_VALUE = -4;
const char* const QUERY = "SELECT a, b + 1 FROM t WHERE c = ? AND d LIKE 'k%'";

const std::vector<FerrowTest::RandomColumnSpec> COLUMNS = {{"a", SQL_INTEGER, 0.05, 1000},
                                                           {"b", SQL_INTEGER, 0.05, 1000},
                                                           {"c", SQL_INTEGER, 0.05, 8},
                                                           {"d", SQL_VARCHAR, 0.05, 100}};

const std::shared_ptr<FerrowTest::MemoryTypedRows>& TheRows()
{
    static const std::shared_ptr<FerrowTest::MemoryTypedRows> rows =
        FerrowTest::RandomRowGenerator().Generate(COLUMNS, ROWS);
    return rows;
}

int64_t IntegerOf(Tavro::Support::SqlData& in_cell)
{
    int32_t value = 0;
    std::memcpy(&value, in_cell.GetBuffer(), sizeof(value));
    return in_cell.IsNull() ? 0 : value;
}

void BM_EngineQueryRows(benchmark::State& state)
{
    FerrowBench::WithEngine([&] {
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::SetInstance(
            new Tavro::Support::SqlConverterFactory());
        {
            auto catalog = FerrowTest::MemoryCatalog::Sample();
            FerrowTest::MemoryTableData table = FerrowTest::MakeGeneratedTable(L"t", COLUMNS, TheRows());
            table.m_catalog.clear();
            table.m_schema.clear();
            catalog->m_tables.push_back(std::move(table));
            FerrowTest::MemoryEngineContext context(catalog);
            FerrowTest::MemoryDataEngine& engine = context.GetEngine();
            AutoPtr<Tavro::DSI::IQueryExecutor> executor = engine.Prepare(Tavro::Support::tavro_wstring(QUERY));
            Tavro::Support::SqlDataFactory& factory =
                *Tavro::Support::SingletonWrapperT<Tavro::Support::SqlDataFactory>::GetInstance();
            int64_t rows = 0;
            for (auto _ : state)
            {
                FerrowTest::ExecuteOnce(*executor, {FerrowTest::OracleValue::Integer(C_VALUE)});
                Tavro::DSI::IResult& result = *executor->GetResults()->GetCurrentResult();
                Tavro::DSI::IColumns& columns = *result.GetSelectColumns();
                AutoPtr<Tavro::Support::SqlData> a = factory.CreateNewSqlData(columns.GetColumn(0)->GetMetadata());
                AutoPtr<Tavro::Support::SqlData> b = factory.CreateNewSqlData(columns.GetColumn(1)->GetMetadata());
                result.SetCursorType(Tavro::DSI::DSI_FORWARD_ONLY);
                int64_t sum = 0;
                rows = 0;
                while (result.Move(Tavro::DSI::DSI_DIR_NEXT, 0))
                {
                    a->SetNull(false);
                    b->SetNull(false);
                    result.RetrieveData(0, a.Get(), 0, -1);
                    result.RetrieveData(1, b.Get(), 0, -1);
                    sum += IntegerOf(*a) + IntegerOf(*b);
                    ++rows;
                }
                benchmark::DoNotOptimize(sum);
                // The results go before the next execution, as the ODBC layer
                // takes them over and lets them go.
                result.CloseCursor();
                executor->ClearCancel();
            }
            state.counters["rows"] = static_cast<double>(rows);
        }
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::DeleteInstance();
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_SqliteQueryRows(benchmark::State& state)
{
    FerrowBench::WithEngine([&] {
        FerrowTest::SqliteOracle sqlite;
        sqlite.Load("t", COLUMNS, *TheRows());
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(sqlite.GetDatabase(), QUERY, -1, &query, nullptr);
        int64_t rows = 0;
        for (auto _ : state)
        {
            sqlite3_reset(query);
            sqlite3_bind_int(query, 1, C_VALUE);
            int64_t sum = 0;
            rows = 0;
            while (SQLITE_ROW == sqlite3_step(query))
            {
                sum += sqlite3_column_int(query, 0) + sqlite3_column_int(query, 1);
                ++rows;
            }
            benchmark::DoNotOptimize(sum);
        }
        sqlite3_finalize(query);
        state.counters["rows"] = static_cast<double>(rows);
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

const auto REGISTERED = FerrowBench::RegisterWithReference("EngineQuery/SelectWhereLike", BM_EngineQueryRows,
                                                           "SQLite", BM_SqliteQueryRows);

} // namespace
