// A simple CASE with five WHEN values over 10 million INTEGER rows, beside a
// plain switch over the same values (target within 8 times); the operand is
// read once per row (the reads_per_row counter).
#include "bench_etree_memory_engine.h"
#include "bench_reference.h"

#include "ArrayColumnValue.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIDriverSingleton.h"
#include "MemoryDataEngine.h"
#include "QuietWarningListener.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Value/ETSimpleCase.h"
#include "SQLEngine/ETree/Value/ETSimpleWhenClause.h"
#include "SQLEngine/Materializer/ETTavroMaterializer.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "catalog_testing.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <cstring>
#include <vector>

namespace {

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using FerrowBench::WithEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;

// Both sides turn the same column of integers into a sum: the expression tree evaluates a CASE
// node for each row, and the reference runs a compiled switch. The node's operand is a column that
// counts its own reads and takes its position from a local row variable, so assigning that
// variable is what moves the tree to the next row. Nodes, types and the request are built and
// opened before the timed loop, which leaves only evaluation to be measured. The WHEN list and the
// switch must describe the same mapping, or the two timings stop being comparable.
constexpr size_t ROWS = 10 * 1000 * 1000;
// The clauses are WHEN i THEN 10 * i for i from 0 to 4. Changing this count also means changing
// the cases in BM_PlainSwitch.
constexpr int32_t WHEN_COUNT = 5;

const std::vector<int32_t>& TheValues()
{
    static const std::vector<int32_t> values = [] {
        std::vector<int32_t> column(ROWS);
        for (size_t row = 0; row < ROWS; ++row)
        {
            // 7919 leaves 7 when divided by 8, so the column repeats 0, 7, 6, 5, 4, 3, 2, 1. Five
            // rows in eight match a WHEN and three fall through to the ELSE.
            column[row] = static_cast<int32_t>((row * 7919) % 8);
        }
        return column;
    }();
    return values;
}

class CountingColumn : public ArrayColumnValue<int32_t>
{
public:
    using ArrayColumnValue<int32_t>::ArrayColumnValue;
    bool RetrieveData(ETDataRequest& io_request) override
    {
        // Counts before delegating, so a read is counted whatever the base class returns.
        ++m_reads;
        return ArrayColumnValue<int32_t>::RetrieveData(io_request);
    }
    size_t m_reads = 0;
};

AutoPtr<Tavro::Support::SqlTypeMetadata> IntegerType()
{
    return Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
        ->CreateNewSqlTypeMetadata(SQL_INTEGER);
}

void BM_SimpleCaseOverRows(benchmark::State& state)
{
    FerrowBench::WithMemoryEngine([&](FerrowTest::MemoryDataEngine& engine) {
        {
            DSIExtExecutorContext context(engine.GetSharedContext(), reinterpret_cast<DSIExtQueryExecutor*>(&engine));
            FerrowTest::QuietWarningListener listener;
            context.SetWarningListener(&listener);
            ETTavroMaterializer materializer(&context);

            // The operand is built on this variable, and the timed loop moves it by assignment
            // alone. It is declared before the node so that it outlives it.
            size_t row = 0;
            // The raw pointer is kept only to read m_reads later; ownership goes to the SharedPtr
            // handed to the node, so it must not be used once the node is gone.
            CountingColumn* operand = new CountingColumn(TheValues(), row);
            // Owns the types behind the raw pointers in whenTypes. Growing this vector moves the
            // owners, not the type objects, so pointers taken earlier stay valid.
            std::vector<AutoPtr<Tavro::Support::SqlTypeMetadata>> types;
            std::vector<Tavro::Support::SqlTypeMetadata*> whenTypes;
            Tavro::DSI::DSIColumnMetadata column;
            std::vector<Tavro::DSI::DSIColumnMetadata*> columns;
            AutoPtr<ETValueList> whens(new ETValueList());
            for (int32_t i = 0; i < WHEN_COUNT; ++i)
            {
                whens->AppendNode(SharedPtr<ETValueExpr>(new ETSimpleWhenClause(
                    SharedPtr<ETValueExpr>(new ConstantValue<int32_t>(i)),
                    SharedPtr<ETValueExpr>(new ConstantValue<int32_t>(10 * i)))));
                types.push_back(IntegerType());
                whenTypes.push_back(types.back().Get());
                columns.push_back(&column);
            }
            // A sixth type, left out of whenTypes, which must hold one entry for each WHEN clause.
            types.push_back(IntegerType());
            ETSimpleCase node(SharedPtr<ETValueExpr>(operand), whens.Detach(),
                              SharedPtr<ETValueExpr>(new ConstantValue<int32_t>(-1)), &materializer,
                              types.back().Get(), whenTypes, columns);
            node.Open();
            ETDataRequest request(SQL_INTEGER, false);
            Tavro::Support::SqlData* data = request.GetSqlData();
            for (auto _ : state)
            {
                int64_t sum = 0;
                for (row = 0; row < ROWS; ++row)
                {
                    // The request is reused for all rows, so the null flag is cleared before each
                    // read.
                    data->SetNull(false);
                    node.RetrieveData(request);
                    int32_t value = 0;
                    std::memcpy(&value, data->GetBuffer(), sizeof(value));
                    sum += value;
                }
                benchmark::DoNotOptimize(sum);
            }
            // One read per row gives 1.0. Reading the operand again for each WHEN tried in order
            // would give 3.75: the values 0 to 4 take 1 to 5 tries and the other three take 5
            // each, 30 reads in 8 rows.
            state.counters["reads_per_row"] =
                static_cast<double>(operand->m_reads) / static_cast<double>(state.iterations() * ROWS);
            node.Close();
        }
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_PlainSwitch(benchmark::State& state)
{
    const std::vector<int32_t>& values = TheValues();
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (size_t row = 0; row < ROWS; ++row)
        {
            // The volatile forces a real load for each row, so the compiler cannot fold or
            // vectorise the switch away.
            volatile int32_t value = values[row];
            switch (value)
            {
            case 0: sum += 0; break;
            case 1: sum += 10; break;
            case 2: sum += 20; break;
            case 3: sum += 30; break;
            case 4: sum += 40; break;
            // Mirrors the ELSE value of -1. Eight consecutive rows therefore add 0 + 10 + 20 + 30
            // + 40 - 3 = 97 on either side.
            default: sum += -1; break;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

const auto g_simpleCase =
    FerrowBench::RegisterWithReference("BM_SimpleCaseOverRows", BM_SimpleCaseOverRows, "plain switch", BM_PlainSwitch);

} // namespace
