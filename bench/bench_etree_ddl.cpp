// CREATE TABLE AS SELECT of 1M rows of (INTEGER, DOUBLE, VARCHAR(32)) from
// a FakeRelation into a template that only adds up what it is given, beside
// a plain loop that reads the same relation and makes the same AppendRow and
// WriteData calls with the same values (target within 1.5 times).
#include "bench_etree_engine.h"
#include "bench_etree_row_copy.h"
#include "bench_reference.h"

#include "DSI/ITableTemplate.h"
#include "DSI/MemoryManager.h"
#include "DSI/MemoryManagerSettings.h"
#include "FakeRelation.h"
#include "MemoryEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/MemManager/MemScopeManager.h"
#include "SQLEngine/ETree/Statement/DDL/ETCreateTableAsSelectStatement.h"
#include "SQLEngine/TableSpecification.h"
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

// Adds up the lengths and offsets it is given, so that no call is left out.
class SummingTemplate : public Tavro::DSI::ITableTemplate
{
public:
    // Keeps a reference to the caller's total, so that variable has to outlive the template.
    explicit SummingTemplate(uint64_t& io_sum) : m_sum(io_sum) {}

    void AppendRow() override { ++m_sum; }
    bool WriteData(uint16_t in_column, Tavro::Support::SqlData* in_data, int64_t in_offset, bool) override
    {
        // Column 2 with a value of length 5 at offset 0 adds 7. Using all three arguments makes
        // the total depend on each of them.
        m_sum += in_column + in_data->GetLength() + static_cast<uint64_t>(in_offset);
        return false;
    }
    void Finish() override {}

private:
    // Held outside the object so that the total carries on from one template to the next.
    uint64_t& m_sum;
};

void BM_CreateTableAsSelect(benchmark::State& state)
{
    // All the objects of the run live inside the lambda, so they are destroyed before WithEngine
    // tears down the singletons and the platform.
    FerrowBench::WithEngine([&] {
        std::shared_ptr<FerrowTest::MemoryCatalog> catalog = FerrowTest::MemoryCatalog::Sample();
        FerrowTest::MemoryEngineContext engine(catalog);
        Tavro::DSI::MemoryManager memory(Tavro::DSI::MemoryManagerSettings::Compute(1, 32, 100, std::nullopt));
        // Any non-null executor: the statement does not call it.
        DSIExtExecutorContext context(engine.GetEngine().GetSharedContext(),
                                      reinterpret_cast<DSIExtQueryExecutor*>(&engine.GetEngine()));
        uint64_t sum = 0;
        // Gives the catalog a factory in place of real storage. Each call makes a new template,
        // and they all add to the same total. The lambda captures sum by reference, so it may only
        // be called while this scope is alive.
        catalog->m_tableTemplates = [&](const TableSpecification&) {
            return AutoPtr<Tavro::DSI::ITableTemplate>(new SummingTemplate(sum));
        };
        Tavro::Support::AutoVector<MemScopeManager> noChildren;
        // Stays false for the whole run. It is declared ahead of the statement, as noChildren is,
        // so both are destroyed after it.
        std::atomic<bool> isCanceled{false};
        // Built once, outside the timed loop, so constructing the tree is not measured. The source
        // relation has the same columns and rows as the one in BM_PlainCopyLoop.
        SharedPtr<ETCreateTableAsSelectStatement> statement(new ETCreateTableAsSelectStatement(
            engine.Get(), DDLTesting::Specification("SPARK", "default", "t", COLUMNS),
            AutoPtr<ETRelationalExpr>(new QueryRelation(COLUMNS, Rows())),
            AutoPtr<ETMemoryManager>(
                new ETMemoryManager(context, AutoPtr<MemScopeManager>(new MemScopeManager({}, noChildren)), memory)),
            isCanceled));
        for (auto _ : state)
        {
            // Each iteration runs the full begin, execute and end cycle on the same statement, so
            // the cost of starting and ending it is part of the figure.
            statement->BeginExecution(1);
            statement->ExecuteCurrentParamSet();
            statement->EndExecution();
        }
        // The total is not reset between iterations. It is unsigned, so it would wrap rather than
        // overflow, and its value is not checked.
        benchmark::DoNotOptimize(sum);
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_PlainCopyLoop(benchmark::State& state)
{
    FerrowBench::WithEngine([&] {
        QueryRelation relation(COLUMNS, Rows());
        // One request per column, made before timing starts and reused for each row.
        std::vector<ETDataRequest> requests = FerrowBench::WholeValueRequests(relation);
        uint64_t sum = 0;
        const ETMoveRequest next(Tavro::DSI::DSI_DIR_NEXT, 1);
        for (auto _ : state)
        {
            // Each pass gets its own template and ends it with Finish, while sum lives on outside
            // the loop.
            SummingTemplate table(sum);
            // Opened and closed within each pass, so that the next one reads the relation from its
            // first row again.
            relation.Open(ETRelationalExpr::Context());
            while (relation.Move(next))
            {
                table.AppendRow();
                for (uint16_t column = 0; column < requests.size(); ++column)
                {
                    // The requests are reused from row to row, so the offset is put back to the
                    // start of the value before each read.
                    requests[column].SetOffset(0);
                    relation.RetrieveData(column, requests[column]);
                    // The returned flag can be ignored, because SummingTemplate returns false for
                    // every call.
                    table.WriteData(column, requests[column].GetSqlData(), 0, false);
                }
            }
            relation.Close();
            table.Finish();
        }
        benchmark::DoNotOptimize(sum);
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

// The constant exists for its initializer, which registers the pair during static initialization.
const auto registered = FerrowBench::RegisterWithReference("BM_CreateTableAsSelect", BM_CreateTableAsSelect,
                                                           "plain copy loop", BM_PlainCopyLoop);

} // namespace
