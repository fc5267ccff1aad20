// Reading an engine query's rows through its results: a result set's Move
// and RetrieveData of 10 INTEGER columns over 10 million rows beside moving
// and reading the same relation directly (target within 1.3 times), and a
// coalesced query result over 100 parameter sets of 100,000 rows beside one
// result set over as many rows (target within 1.1 times).
#include "bench_etree_engine.h"
#include "bench_reference.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/MemoryManager.h"
#include "DSI/MemoryManagerSettings.h"
#include "MemoryDataEngine.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/MemManager/MemScopeManager.h"
#include "SQLEngine/ETree/Results/ETQueryResult.h"
#include "SQLEngine/ETree/Results/ETResultSet.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "catalog_testing.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;

// Must be a multiple of SETS, because the coalesced benchmark builds its sets from ROWS / SETS:
// 10,000,000 / 100 gives 100,000 rows each. With 3 sets the division would drop a row, while the
// item count would still report ROWS.
constexpr uint64_t ROWS = 10 * 1000 * 1000;
// Both the relation's column count and the bound of the reading loops, so the two sides of a
// comparison read the same number of cells.
constexpr uint16_t COLUMNS = 10;
constexpr uint64_t SETS = 100;

// A relation of generated INTEGER rows: cell (row, column) holds
// row + column, written straight into the consumer's holder.
class GeneratedRelation : public ETRelationalExpr
{
public:
    explicit GeneratedRelation(uint64_t in_rows) : m_rows(in_rows) {}

    void AcceptVisitor(ETNodeVisitor*) override {}
    ETNodeType GetNodeType() const override { return ET_NT_RX_TABLE; }
    size_t GetChildCount() const override { return 0; }
    ETNode* GetChild(size_t) override { return nullptr; }
    Tavro::Support::tavro_wstring GetLogString() const override
    {
        return Tavro::Support::tavro_wstring("GeneratedRelation");
    }
    // Leaves the position where it was; Open and Reset are what rewind it.
    void Close() override { m_isOpen = false; }
    bool IsOpen() override { return m_isOpen; }
    void Reset() override { m_position = 0; }
    void Open(const Context&) override
    {
        m_isOpen = true;
        m_position = 0;
    }
    uint16_t GetColumnCount() override { return COLUMNS; }
    bool GetRowCount(uint64_t& out_rowCount) override
    {
        out_rowCount = m_rows;
        return true;
    }
    bool IsOffsetSupported() override { return false; }
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override
    {
        // DoMove has already stepped onto the row, so rows count from 1: the first row holds 1 to
        // 10 in columns 0 to 9. The largest value, 10,000,000 + 9, still fits the 32-bit cast.
        const int32_t value = static_cast<int32_t>(m_position + in_column);
        // Copies four bytes and touches neither the length nor the null flag, so the holder must
        // be an INTEGER one that is already set up.
        std::memcpy(io_request.GetSqlData()->GetBuffer(), &value, sizeof(value));
        return false;
    }
    bool MarkCell(uint16_t) override { return false; }
    bool DoMove(const ETMoveRequest&) override
    {
        // The request is ignored: each call goes one row forward. With 3 rows the position runs 1,
        // 2, 3 and then stays at 3, so later calls keep returning false until a rewind; with 0
        // rows the first call returns false.
        if (m_position == m_rows)
        {
            return false;
        }
        ++m_position;
        return true;
    }
    uint32_t GetBookmarkSize() override { return 0; }
    void GetBookmark(unsigned char*) override {}
    bool GotoBookmark(const unsigned char*) override { return false; }

private:
    uint64_t m_rows;
    uint64_t m_position = 0;
    bool m_isOpen = false;
};

// An executor context of the in-memory engine, a memory manager for the
// trees' budgets and the algebraic query whose columns the results describe.
class Harness
{
public:
    Harness() : m_memory(Tavro::DSI::MemoryManagerSettings::Compute(1, 32, 100, std::nullopt))
    {
        for (const auto key : {Tavro::DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE,
                               Tavro::DSI::DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE,
                               Tavro::DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH})
        {
            m_setup.m_driver.SetInt32Property(key, 65532);
        }
        // The process-wide instance points into this harness, so two harnesses must not be alive
        // together; the destructor clears the pointer before m_setup goes.
        Tavro::DSI::DSIDriverSingleton::SetInstance(&m_setup.m_driver, 1);
        m_engine = std::make_unique<FerrowTest::MemoryDataEngine>(&m_setup.m_statement,
                                                                  FerrowTest::MemoryCatalog::Sample(), true);
        m_engine->CreateContext();
        // Any non-null executor: the results do not call it.
        m_context = std::make_unique<DSIExtExecutorContext>(m_engine->GetSharedContext(),
                                                            reinterpret_cast<DSIExtQueryExecutor*>(m_engine.get()));
        // The query only goes along with each result set as its algebraic side. The rows read come
        // from GeneratedRelation, not from this table.
        m_query.Attach(new AEQuery(AutoPtr<AEQueryOperation>(new AETable(
            m_engine->OpenTable(Tavro::Support::tavro_wstring(L"SPARK"), Tavro::Support::tavro_wstring(L"default"),
                                Tavro::Support::tavro_wstring(L"people"), TABLE_OPEN_READ_ONLY)))));
    }
    ~Harness()
    {
        // Released in reverse order of creation, and by hand: left to the members' own
        // destructors, the query, context and engine would go only after this body, when the
        // driver instance is already cleared.
        m_query.Attach(nullptr);
        m_context.reset();
        m_engine.reset();
        Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0);
    }

    // Takes ownership of the relation, which must therefore come from new. The memory scopes are
    // empty, as the tree is a single leaf. The context and memory manager are the harness's, so
    // the trees are meant to be dropped before it.
    SharedPtr<ETQuery> TreeOver(ETRelationalExpr* in_relation)
    {
        Tavro::Support::AutoVector<MemScopeManager> noChildren;
        AutoPtr<ETMemoryManager> budget(
            new ETMemoryManager(*m_context, AutoPtr<MemScopeManager>(new MemScopeManager({}, noChildren)), m_memory));
        return SharedPtr<ETQuery>(new ETQuery(AutoPtr<ETRelationalExpr>(in_relation), std::move(budget)));
    }

    // The harness keeps ownership of the one query that all its result sets are given, while each
    // set gets a relation of its own and so a position of its own.
    AutoPtr<ETResultSet> ResultSetOver(uint64_t in_rows)
    {
        return AutoPtr<ETResultSet>(new ETResultSet(m_query.Get(), false, TreeOver(new GeneratedRelation(in_rows))));
    }

private:
    // Declared first so that it is destroyed last: the engine is built on its statement, and the
    // driver singleton points at its driver.
    FerrowTest::CatalogSetup m_setup;
    Tavro::DSI::MemoryManager m_memory;
    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
    std::unique_ptr<DSIExtExecutorContext> m_context;
    AutoPtr<AEQuery> m_query;
};

// Moves through every row of the result and reads each column; the sum
// keeps the reads alive.
int64_t ReadEveryCell(Tavro::DSI::IResult& io_result, Tavro::Support::SqlData& io_cell)
{
    // 64 bits are needed: row r adds 10r + 45, which over 10,000,000 rows comes to
    // 500,000,500,000,000.
    int64_t sum = 0;
    while (io_result.Move(Tavro::DSI::DSI_DIR_NEXT, 0))
    {
        for (uint16_t column = 0; column < COLUMNS; ++column)
        {
            // Passes the same 0 and -1 as the request in BM_RelationRows, so both loops ask for
            // the same piece of each cell.
            io_result.RetrieveData(column, &io_cell, 0, -1);
            int32_t value = 0;
            std::memcpy(&value, io_cell.GetBuffer(), sizeof(value));
            sum += value;
        }
    }
    return sum;
}

// Runs the work with a harness and an INTEGER holder.
void WithHarness(benchmark::State& state, const std::function<void(Harness&, Tavro::Support::SqlData&)>& in_work)
{
    // The holder is created after the harness and so goes before it. Both are made before the work
    // starts its timed loop, which keeps their cost out of the measurement.
    FerrowBench::WithEngine([&] {
        Harness harness;
        ETDataRequest cell(SQL_INTEGER, false);
        in_work(harness, *cell.GetSqlData());
    });
    // Counts ROWS per iteration whatever the work did, so each iteration must read exactly that
    // many rows, in one set or in several.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_ResultSetRows(benchmark::State& state)
{
    WithHarness(state, [&](Harness& io_harness, Tavro::Support::SqlData& io_cell) {
        AutoPtr<ETResultSet> resultSet = io_harness.ResultSetOver(ROWS);
        for (auto _ : state)
        {
            // One result set serves all iterations. The relation rewinds only in Open or Reset, so
            // each pass depends on the cursor being closed and set again; otherwise the position
            // would still be at the end and the next pass would read nothing.
            resultSet->SetCursorType(Tavro::DSI::DSI_FORWARD_ONLY);
            benchmark::DoNotOptimize(ReadEveryCell(*resultSet, io_cell));
            resultSet->CloseCursor();
        }
    });
}

void BM_RelationRows(benchmark::State& state)
{
    WithHarness(state, [&](Harness&, Tavro::Support::SqlData& io_cell) {
        // Lives on the stack, so it must not be given to TreeOver, which would delete it.
        GeneratedRelation generated(ROWS);
        // Read as a consumer reads it, through the relational base.
        ETRelationalExpr* relation = &generated;
        // Makes the compiler treat the pointer as unknown, so it cannot resolve the virtual calls
        // below to GeneratedRelation and inline them, which would make the reference
        // unrealistically fast.
        benchmark::DoNotOptimize(relation);
        for (auto _ : state)
        {
            // Rewinds the relation for this iteration.
            relation->Open(ETRelationalExpr::Context());
            int64_t sum = 0;
            while (relation->Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 0)))
            {
                for (uint16_t column = 0; column < COLUMNS; ++column)
                {
                    // Built anew for each cell around the shared holder, so its construction is
                    // part of the reference's cost.
                    ETDataRequest request(&io_cell, 0, -1);
                    relation->RetrieveData(column, request);
                    int32_t value = 0;
                    std::memcpy(&value, io_cell.GetBuffer(), sizeof(value));
                    sum += value;
                }
            }
            benchmark::DoNotOptimize(sum);
            relation->Close();
        }
    });
}

void BM_CoalescedQueryResultRows(benchmark::State& state)
{
    WithHarness(state, [&](Harness& io_harness, Tavro::Support::SqlData& io_cell) {
        for (auto _ : state)
        {
            // Building the 100 sets is kept out of the timing. Their release is not: the result is
            // destroyed at the end of the loop body, with the timer running.
            state.PauseTiming();
            ETQueryResult result(true);
            for (uint64_t set = 1; set <= SETS; ++set)
            {
                // Sets are numbered from 1 to 100 and added in that order, 100,000 rows each.
                result.AddResult(io_harness.ResultSetOver(ROWS / SETS), set);
            }
            state.ResumeTiming();
            result.SetCursorType(Tavro::DSI::DSI_FORWARD_ONLY);
            benchmark::DoNotOptimize(ReadEveryCell(result, io_cell));
            result.CloseCursor();
        }
    });
}

// The variables exist so that their initializers register the benchmarks before main runs.
const auto g_resultSet =
    FerrowBench::RegisterWithReference("BM_ResultSetRows", BM_ResultSetRows, "relation read directly", BM_RelationRows);
// BM_ResultSetRows serves twice: measured against the bare relation above, and as the reference
// here.
const auto g_coalesced = FerrowBench::RegisterWithReference("BM_CoalescedQueryResultRows", BM_CoalescedQueryResultRows,
                                                            "one result set", BM_ResultSetRows);

} // namespace
