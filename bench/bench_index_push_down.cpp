// Index push-down. SELECT a, b FROM t WHERE k = ? over 1 million generated
// rows of the tests' in-memory engine, whose table declares an index on k,
// prepared once and executed through the engine's query executor with index
// use on, beside the same with index use off (target: at least 100 times
// faster). And the choice of the index reads of a table with 10 indexes for
// the 20 filters of its WHERE clause, beside parsing and building the
// statement (target: less time).
#include "bench_etree_engine.h"
#include "bench_reference.h"

#include "MemoryEngineContext.h"
#include "OracleExecution.h"
#include "Parser/parser_testing.h"
#include "RandomRows.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "SQLEngine/AEAetBuilder.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEBooleanNodes.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtQueryExecutor.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/Materializer/ETPushDownContainer.h"
#include "SQLEngine/Materializer/ETPushDownFilter.h"
#include "SQLEngine/Materializer/ETTableMaterializer.h"
#include "SQLEngine/Materializer/ETTavroMaterializer.h"
#include "SQLEngine/Parser/PSParser.h"
#include "SQLEngine/Parser/PSRootParseNode.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;

constexpr uint64_t ROWS = 1000 * 1000;

const std::vector<FerrowTest::RandomColumnSpec> COLUMNS = {{"k", SQL_INTEGER, 0.01, 500 * 1000},
                                                           {"a", SQL_INTEGER, 0.05, 1000},
                                                           {"b", SQL_INTEGER, 0.05, 1000}};

const std::shared_ptr<FerrowTest::MemoryTypedRows>& TheRows()
{
    static const std::shared_ptr<FerrowTest::MemoryTypedRows> rows =
        FerrowTest::RandomRowGenerator().Generate(COLUMNS, ROWS);
    return rows;
}

// The converters the engine's conversions take, for one benchmark's run.
struct ConverterFactory
{
    ConverterFactory()
    {
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::SetInstance(
            new Tavro::Support::SqlConverterFactory());
    }
    ~ConverterFactory() { Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::DeleteInstance(); }
};

// The catalog holding t with its index on k (kept across runs, so that the
// index is sorted once), index use as asked.
std::shared_ptr<FerrowTest::MemoryCatalog> PointQueryCatalog(bool in_useIndexes)
{
    static const FerrowTest::MemoryIndexData index = FerrowTest::MemoryIndexData::Useable(L"t_k", {0});
    auto catalog = FerrowTest::MemoryCatalog::Sample();
    FerrowTest::MemoryTableData table = FerrowTest::MakeGeneratedTable(L"t", COLUMNS, TheRows());
    table.m_catalog.clear();
    table.m_schema.clear();
    table.m_indexes = {index};
    catalog->m_tables.push_back(std::move(table));
    catalog->m_engineSwitches[DSIEXT_ENGINE_USE_INDEXES] = in_useIndexes ? L"Y" : L"N";
    return catalog;
}

// Executes the prepared statement and reads every cell of its rows.
int64_t ExecuteAndRead(Tavro::DSI::IQueryExecutor& io_executor, const std::vector<FerrowTest::OracleValue>& in_keys,
                       Tavro::Support::SqlDataFactory& in_factory)
{
    FerrowTest::ExecuteOnce(io_executor, in_keys);
    Tavro::DSI::IResult& result = *io_executor.GetResults()->GetCurrentResult();
    Tavro::DSI::IColumns& columns = *result.GetSelectColumns();
    std::vector<AutoPtr<Tavro::Support::SqlData>> cells;
    for (uint16_t column = 0; column < columns.GetColumnCount(); ++column)
    {
        cells.push_back(in_factory.CreateNewSqlData(columns.GetColumn(column)->GetMetadata()));
    }
    result.SetCursorType(Tavro::DSI::DSI_FORWARD_ONLY);
    int64_t rows = 0;
    while (result.Move(Tavro::DSI::DSI_DIR_NEXT, 0))
    {
        for (uint16_t column = 0; column < cells.size(); ++column)
        {
            cells[column]->SetNull(false);
            result.RetrieveData(column, cells[column].Get(), 0, -1);
        }
        ++rows;
    }
    result.CloseCursor();
    io_executor.ClearCancel();
    return rows;
}

void BM_PointQuery(benchmark::State& state, bool in_useIndexes)
{
    FerrowBench::WithEngine([&] {
        const ConverterFactory converters;
        {
            FerrowTest::MemoryEngineContext context(PointQueryCatalog(in_useIndexes));
            AutoPtr<Tavro::DSI::IQueryExecutor> executor =
                context.GetEngine().Prepare(Tavro::Support::tavro_wstring("SELECT a, b FROM t WHERE k = ?"));
            Tavro::Support::SqlDataFactory& factory =
                *context.GetEngine().GetStatement()->GetParentConnection()->GetSqlDataFactory();
            // The first execution sorts the index; the rounds seek it.
            int32_t key = 0;
            ExecuteAndRead(*executor, {FerrowTest::OracleValue::Integer(key)}, factory);
            int64_t rows = 0;
            for (auto _ : state)
            {
                key = (key + 7919) % 500000;
                rows += ExecuteAndRead(*executor, {FerrowTest::OracleValue::Integer(key)}, factory);
            }
            state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
        }
    });
}

constexpr size_t PLAN_COLUMNS = 20;
constexpr size_t PLAN_INDEXES = 10;

// w(c0 ... c19) without rows; index i on (c<i>, c<i + 10>).
std::shared_ptr<FerrowTest::MemoryCatalog> PlanningCatalog()
{
    auto catalog = FerrowTest::MemoryCatalog::Sample();
    FerrowTest::MemoryTableData table{L"", L"", L"w", {}, {}};
    auto rows = std::make_shared<FerrowTest::MemoryTypedRows>();
    for (size_t column = 0; column < PLAN_COLUMNS; ++column)
    {
        table.m_columns.push_back(L"c" + std::to_wstring(column));
        rows->m_columns.push_back(FerrowTest::MemoryTypedColumn{SQL_INTEGER, sizeof(int32_t), {}, {}, {}});
        table.m_neededColumns.push_back(static_cast<uint16_t>(column));
    }
    table.m_typedRows = rows;
    for (size_t index = 0; index < PLAN_INDEXES; ++index)
    {
        table.m_indexes.push_back(FerrowTest::MemoryIndexData::Useable(L"w" + std::to_wstring(index),
                                          {static_cast<uint16_t>(index), static_cast<uint16_t>(index + 10)}));
    }
    catalog->m_tables.push_back(std::move(table));
    catalog->m_engineSwitches[DSIEXT_ENGINE_USE_INDEXES] = L"Y";
    catalog->m_isReusingOpenTables = true;
    return catalog;
}

// SELECT c0 FROM w WHERE c0 = 0 AND c1 IN (1, 2) AND c2 > 2 AND c3 = 3 ...:
// equalities, IN lists and ranges in turn over the 20 columns.
std::string PlanningQuery()
{
    std::string sql = "SELECT c0 FROM w WHERE ";
    for (size_t column = 0; column < PLAN_COLUMNS; ++column)
    {
        const std::string name = "c" + std::to_string(column);
        const std::string value = std::to_string(column);
        const std::string filter = (0 == column % 3)   ? name + " = " + value
                                   : (1 == column % 3) ? name + " IN (" + value + ", " + value + "1)"
                                                       : name + " > " + value;
        sql += (0 == column ? "" : " AND ") + filter;
    }
    return sql;
}

class PlanningBench
{
public:
    PlanningBench()
        : m_context(PlanningCatalog()),
          m_executor(m_context.GetEngine().GetSharedContext(),
                     // Nothing asks the executor for anything: any non-null one.
                     reinterpret_cast<DSIExtQueryExecutor*>(&m_context.GetEngine())),
          m_text(ParserTesting::Utf8(PlanningQuery()))
    {
        m_executor.SetWarningListener(m_context.GetEngine().GetStatement()->GetWarningListener());
    }

    AutoPtr<AEStatement> ParseAndBuild()
    {
        AutoPtr<PSRootParseNode> tree = PSParser::Parse(&m_connection, m_text, true);
        return AEAetBuilder::Build(tree->GetRootNode(), &m_context.GetEngine());
    }

    // The index read chosen for the statement's table and filters.
    void Plan(AEStatement& io_statement)
    {
        AETable* table = nullptr;
        AEBooleanExpr* condition = nullptr;
        for (AETreeWalker walker(&io_statement); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if (AE_NT_RX_TABLE == node->GetNodeType())
            {
                table = node->GetAsRelationalExpr()->GetAsTable();
            }
            else if (AE_NT_RX_SELECT == node->GetNodeType())
            {
                condition = node->GetAsRelationalExpr()->GetAsSelect()->GetSelectCond();
            }
        }
        std::vector<AEBooleanExpr*> conjuncts;
        CollectConjuncts(condition, conjuncts);
        std::vector<std::unique_ptr<ETPushDownFilter>> filters;
        ETPushDownContainer container(nullptr);
        for (AEBooleanExpr* conjunct : conjuncts)
        {
            filters.push_back(std::make_unique<ETPushDownFilter>(conjunct));
            container.AddFilter(filters.back().get());
        }
        m_executor.SetCurrentlyMaterializingStatement(&io_statement);
        ETTavroMaterializer materializer(&m_executor);
        AutoPtr<ETRelationalExpr> node = ETTableMaterializer(&materializer).AttemptPushDown(table, &container);
        benchmark::DoNotOptimize(node.Get());
        m_executor.SetCurrentlyMaterializingStatement(nullptr);
    }

private:
    static void CollectConjuncts(AEBooleanExpr* in_condition, std::vector<AEBooleanExpr*>& io_conjuncts)
    {
        if (AE_NT_BX_AND == in_condition->GetNodeType())
        {
            CollectConjuncts(in_condition->GetAsAnd()->GetLeftOperand(), io_conjuncts);
            CollectConjuncts(in_condition->GetAsAnd()->GetRightOperand(), io_conjuncts);
            return;
        }
        io_conjuncts.push_back(in_condition);
    }

    ConverterFactory m_converters;
    FerrowTest::MemoryEngineContext m_context;
    DSIExtExecutorContext m_executor;
    ParserTesting::LimitConnection m_connection;
    Tavro::Support::tavro_wstring m_text;
};

void BM_PlanIndexReads(benchmark::State& state)
{
    FerrowBench::WithEngine([&] {
        PlanningBench bench;
        AutoPtr<AEStatement> statement = bench.ParseAndBuild();
        for (auto _ : state)
        {
            bench.Plan(*statement);
        }
    });
}

void BM_ParseAndBuild(benchmark::State& state)
{
    FerrowBench::WithEngine([&] {
        PlanningBench bench;
        for (auto _ : state)
        {
            AutoPtr<AEStatement> statement = bench.ParseAndBuild();
            benchmark::DoNotOptimize(statement.Get());
        }
    });
}

const bool REGISTERED = [] {
    FerrowBench::RegisterWithReference(
        "IndexPushDown/PointQuery", [](benchmark::State& state) { BM_PointQuery(state, true); }, "Scan",
        [](benchmark::State& state) { BM_PointQuery(state, false); });
    FerrowBench::RegisterWithReference("IndexPushDown/Plan10Indexes20Filters", BM_PlanIndexReads, "ParseAndBuild",
                                       BM_ParseAndBuild);
    return true;
}();

} // namespace
