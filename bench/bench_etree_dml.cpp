// INSERT ... SELECT of 1M rows of (INTEGER, DOUBLE, VARCHAR(32)) from a
// FakeRelation into a driver table that only adds up what it is given,
// beside a plain loop that reads the same relation and makes the same
// AppendRow, WriteData and OnFinishRowUpdate calls with the same values
// (target within 1.3 times).
#include "bench_etree_engine.h"
#include "bench_etree_row_copy.h"
#include "bench_reference.h"

#include "DSI/DSIResultSetColumns.h"
#include "DSI/MemoryManager.h"
#include "DSI/MemoryManagerSettings.h"
#include "FakeRelation.h"
#include "MemoryEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtSimpleResultSet.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/MemManager/MemScopeManager.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/ETree/Statement/DML/ETDMLStatements.h"
#include "ddl_relation_testing.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using DDLTesting::ColumnSpec;
using DDLTesting::QueryRelation;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;

using FerrowBench::COLUMNS;
using FerrowBench::ROWS;
using FerrowBench::Rows;

void BM_InsertSelect(benchmark::State& state)
{
    // The lambda's locals, the statement among them, are gone before WithEngine shuts the platform
    // down.
    FerrowBench::WithEngine([&] {
        std::shared_ptr<FerrowTest::MemoryCatalog> catalog = FerrowTest::MemoryCatalog::Sample();
        FerrowTest::MemoryEngineContext engine(catalog);
        Tavro::DSI::MemoryManager memory(Tavro::DSI::MemoryManagerSettings::Compute(1, 32, 100, std::nullopt));
        // Any non-null executor: the statement does not call it.
        DSIExtExecutorContext context(engine.GetEngine().GetSharedContext(),
                                      reinterpret_cast<DSIExtQueryExecutor*>(&engine.GetEngine()));
        // Declared before the table and the statement that add to it, so it outlives both.
        uint64_t sum = 0;
        Tavro::Support::AutoVector<MemScopeManager> noChildren;
        std::atomic<bool> isCanceled{false};
        // Collects the operands of the insert by name. The Attach calls hand over newly created
        // objects, so nothing here has to delete them.
        ETDoInsert::Params params;
        params.m_table.Attach(new ETTable(SharedPtr<DSIExtResultSet>(new FerrowBench::SummingTable(sum)), false));
        params.m_tableColumns = DDLTesting::ColumnsOf(COLUMNS);
        // Built from the same columns and rows as the relation in BM_PlainInsertLoop, so both
        // sides read equal input.
        params.m_source.Attach(new QueryRelation(COLUMNS, Rows()));
        params.m_memoryManager.Attach(
            new ETMemoryManager(context, AutoPtr<MemScopeManager>(new MemScopeManager({}, noChildren)), memory));
        // Passed as a plain pointer, so the flag must stay alive as long as the statement; being
        // declared earlier in this scope, it is destroyed later.
        params.m_isCanceled = &isCanceled;
        // The parameters are moved into the statement, so params must not be used after this line.
        SharedPtr<ETInsert> statement(new ETInsert(std::move(params)));
        for (auto _ : state)
        {
            // The same statement, and with it the same table, is executed again in each iteration.
            // Building them is left out of the timing, but beginning and ending the execution is
            // included.
            statement->BeginExecution(1);
            statement->ExecuteCurrentParamSet();
            statement->EndExecution();
        }
        benchmark::DoNotOptimize(sum);
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_PlainInsertLoop(benchmark::State& state)
{
    FerrowBench::WithEngine([&] {
        QueryRelation relation(COLUMNS, Rows());
        // Prepared outside the timed loop, so that creating the requests does not count against
        // the per-row work.
        std::vector<ETDataRequest> requests = FerrowBench::WholeValueRequests(relation);
        uint64_t sum = 0;
        // One table serves all the iterations, just as the statement in BM_InsertSelect keeps a
        // single table.
        SharedPtr<FerrowBench::SummingTable> table(new FerrowBench::SummingTable(sum));
        const ETMoveRequest next(Tavro::DSI::DSI_DIR_NEXT, 1);
        for (auto _ : state)
        {
            relation.Open(ETRelationalExpr::Context());
            // Move returns false once the rows run out, which ends the pass.
            while (relation.Move(next))
            {
                // The calls for a row keep a fixed order: the row is appended, its columns are
                // written from 0 up, and OnFinishRowUpdate follows the last column.
                table->AppendRow();
                for (uint16_t column = 0; column < requests.size(); ++column)
                {
                    // A request still holds its state from the previous row, so reading starts
                    // again at offset 0, matching the offset given to WriteData.
                    requests[column].SetOffset(0);
                    relation.RetrieveData(column, requests[column]);
                    table->WriteData(column, requests[column].GetSqlData(), 0, false);
                }
                table->OnFinishRowUpdate();
            }
            // Lets the next iteration open the relation again and read it from the beginning.
            relation.Close();
        }
        // Makes the total count as used, so the compiler cannot drop the additions that lead to
        // it.
        benchmark::DoNotOptimize(sum);
    });
    // Each iteration copies the whole input, so the items are rows and the rate can be compared
    // with that of BM_InsertSelect.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

const auto registered =
    FerrowBench::RegisterWithReference("BM_InsertSelect", BM_InsertSelect, "plain insert loop", BM_PlainInsertLoop);

} // namespace
