// Conditions the engine's materializer builds from SQL text, run over rows:
// a + b * 2 > c AND (d LIKE 'k1%' OR e IN (10 literals)) filtering 1 million
// generated rows of the tests' in-memory engine, beside SQLite running the
// same WHERE over the same rows in memory (target: at least half SQLite's
// rows per second; "allocs" counts heap allocations per row: none); and
// materializing (and destroying) the condition e IN (10,000 literals),
// beside parsing and building the statement that holds it (target: less
// time).
#include "bench_etree_engine.h"
#include "bench_materializer_engine.h"
#include "bench_reference.h"

#include "AllocationCounting.h"
#include "MemoryEngineContext.h"
#include "Parser/parser_testing.h"
#include "QuietWarningListener.h"
#include "RandomRows.h"
#include "SqliteOracle.h"

#include "SQLEngine/AEAetBuilder.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtQueryExecutor.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/Relational/ETSelect.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/Materializer/ETTavroMaterializer.h"
#include "SQLEngine/Parser/PSParser.h"
#include "SQLEngine/Parser/PSRootParseNode.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;

constexpr uint64_t ROWS = 1000 * 1000;
constexpr size_t LONG_LIST = 10000;

const std::vector<FerrowTest::RandomColumnSpec> COLUMNS = {{"a", SQL_INTEGER, 0.05, 100},
                                                           {"b", SQL_INTEGER, 0.05, 100},
                                                           {"c", SQL_INTEGER, 0.05, 100},
                                                           {"d", SQL_VARCHAR, 0.05, 40},
                                                           {"e", SQL_INTEGER, 0.05, 100}};

const char* const CONDITION = "a + b * 2 > c AND (d LIKE 'k1%' OR e IN (-40, -31, -22, -13, -4, 5, 14, 23, 32, 41))";

const std::shared_ptr<FerrowTest::MemoryTypedRows>& TheRows()
{
    static const std::shared_ptr<FerrowTest::MemoryTypedRows> rows =
        FerrowTest::RandomRowGenerator().Generate(COLUMNS, ROWS);
    return rows;
}

// e IN (0, 1, ..., LONG_LIST - 1)
std::string LongList()
{
    std::string text = "e IN (";
    for (size_t item = 0; item < LONG_LIST; ++item)
    {
        text += (0 == item ? "" : ", ") + std::to_string(item);
    }
    return text + ")";
}

std::shared_ptr<FerrowTest::MemoryCatalog> Catalog()
{
    auto catalog = FerrowTest::MemoryCatalog::Sample();
    FerrowTest::MemoryTableData table = FerrowTest::MakeGeneratedTable(L"g", COLUMNS, TheRows());
    table.m_catalog.clear();
    table.m_schema.clear();
    catalog->m_tables.push_back(std::move(table));
    return catalog;
}

// The statements over g built from text, the materializer's executor
// context, and a scan of g's rows.
class ConditionBench : public FerrowBench::MaterializerBenchEngine
{
public:
    ConditionBench() : MaterializerBenchEngine(Catalog()) {}

    static Tavro::Support::tavro_wstring Text(const std::string& in_condition)
    {
        return ParserTesting::Utf8("SELECT a FROM g WHERE " + in_condition);
    }

    // The selection's condition, its table bound to the scan.
    static AESelect* SelectOf(AEStatement& in_statement)
    {
        for (AETreeWalker walker(&in_statement); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if (AE_NT_RX_SELECT == node->GetNodeType())
            {
                return node->GetAsRelationalExpr()->GetAsSelect();
            }
        }
        return nullptr;
    }

    AutoPtr<ETTable> Scan()
    {
        return AutoPtr<ETTable>(new ETTable(
            SharedPtr<DSIExtResultSet>(new FerrowTest::MemoryTable(*m_context.GetEngine().GetStatement()->GetParentConnection(),
                                                                   m_catalog->m_tables.back())),
            false));
    }
};

void BM_MaterializedConditionOverRows(benchmark::State& state)
{
    ConditionBench bench;
    AutoPtr<AEStatement> statement = bench.Build(ConditionBench::Text(CONDITION));
    AESelect* select = ConditionBench::SelectOf(*statement);
    AutoPtr<ETTable> table = bench.Scan();
    select->GetOperand()->SetMaterializedExpr(table.Get());
    ETTavroMaterializer materializer(&bench.GetExecutorContext());
    AutoPtr<ETBooleanExpr> condition = materializer.MaterializeBooleanExpr(select->GetSelectCond());
    ETSelect filter(AutoPtr<ETRelationalExpr>(table.Detach()), std::move(condition));
    filter.Open(ETRelationalExpr::Context());
    long allocations = 0;
    for (auto _ : state)
    {
        filter.Reset();
        const FerrowTest::AllocationProbe probe;
        int64_t kept = 0;
        while (filter.Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)))
        {
            ++kept;
        }
        allocations += probe.Count();
        benchmark::DoNotOptimize(kept);
        state.counters["kept"] = static_cast<double>(kept);
    }
    filter.Close();
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations) / ROWS, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_SqliteWhereOverRows(benchmark::State& state)
{
    FerrowBench::WithEngine([&] {
        FerrowTest::SqliteOracle sqlite;
        sqlite.Load("g", COLUMNS, *TheRows());
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(sqlite.GetDatabase(), (std::string("SELECT 1 FROM g WHERE ") + CONDITION).c_str(), -1,
                           &query, nullptr);
        for (auto _ : state)
        {
            int64_t kept = 0;
            while (SQLITE_ROW == sqlite3_step(query))
            {
                ++kept;
            }
            sqlite3_reset(query);
            benchmark::DoNotOptimize(kept);
            state.counters["kept"] = static_cast<double>(kept);
        }
        sqlite3_finalize(query);
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_MaterializeLongInList(benchmark::State& state)
{
    ConditionBench bench;
    AutoPtr<AEStatement> statement = bench.Build(ConditionBench::Text(LongList()));
    AESelect* select = ConditionBench::SelectOf(*statement);
    AutoPtr<ETTable> table = bench.Scan();
    select->GetOperand()->SetMaterializedExpr(table.Get());
    for (auto _ : state)
    {
        ETTavroMaterializer materializer(&bench.GetExecutorContext());
        AutoPtr<ETBooleanExpr> condition = materializer.MaterializeBooleanExpr(select->GetSelectCond());
        benchmark::DoNotOptimize(condition.Get());
    }
}

void BM_ParseAndBuildLongInList(benchmark::State& state)
{
    ConditionBench bench;
    const Tavro::Support::tavro_wstring text = ConditionBench::Text(LongList());
    for (auto _ : state)
    {
        AutoPtr<AEStatement> statement = bench.Build(text);
        benchmark::DoNotOptimize(statement.Get());
    }
}

const bool s_registered = [] {
    FerrowBench::RegisterWithReference("BM_MaterializedConditionOverRows", BM_MaterializedConditionOverRows,
                                       "SQLite WHERE over the same rows", BM_SqliteWhereOverRows);
    FerrowBench::RegisterWithReference("BM_MaterializeLongInList/10000", BM_MaterializeLongInList,
                                       "parse and build the statement", BM_ParseAndBuildLongInList);
    return true;
}();

} // namespace
