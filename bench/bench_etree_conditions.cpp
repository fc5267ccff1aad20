// a IS NOT NULL AND (b IS NULL OR NOT c IS NULL) over 10 million rows of
// three nullable INTEGER columns: the execution tree (three IS NULL tests
// over value nodes reading the current row, two NOTs, an AND and an OR)
// beside a plain loop computing the same boolean from the same arrays. The
// target is within 10 times the loop.
#include "bench_reference.h"

#include "RowColumnValue.h"
#include "Support/Platform.h"
#include "typed_data_singletons.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

namespace {

using namespace ETreeTesting;

constexpr size_t ROWS = 10 * 1000 * 1000;

struct Columns
{
    Columns() : m_a(MakeColumn(ROWS, 3)), m_b(MakeColumn(ROWS, 5)), m_c(MakeColumn(ROWS, 7)) {}
    NullableIntColumn m_a;
    NullableIntColumn m_b;
    NullableIntColumn m_c;
};

const Columns& TheColumns()
{
    static const Columns columns;
    return columns;
}

void BM_ConditionTreeOverRows(benchmark::State& state)
{
    Tavro::Support::Platform::InitializePlatform();
    {
        FerrowTest::TypedDataSingletons singletons;
        const Columns& columns = TheColumns();
        size_t row = 0;
        Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type =
            Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                ->CreateNewSqlTypeMetadata(SQL_INTEGER);
        Tavro::Support::AutoPtr<Tavro::SQLEngine::ETBooleanExpr> condition =
            MakeNullTestCondition(type.Get(), columns.m_a, columns.m_b, columns.m_c, row);
        condition->Open();
        for (auto _ : state)
        {
            size_t matches = 0;
            for (row = 0; row < ROWS; ++row)
            {
                matches += (Tavro::SQLEngine::ET_TRUE == condition->Evaluate()) ? 1 : 0;
            }
            benchmark::DoNotOptimize(matches);
        }
        condition->Close();
    }
    Tavro::Support::Platform::UninitializePlatform();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_PlainLoopOverRows(benchmark::State& state)
{
    const Columns& columns = TheColumns();
    for (auto _ : state)
    {
        size_t matches = 0;
        for (size_t row = 0; row < ROWS; ++row)
        {
            matches += PlainNullTest(columns.m_a, columns.m_b, columns.m_c, row) ? 1 : 0;
        }
        benchmark::DoNotOptimize(matches);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

const auto g_registered = FerrowBench::RegisterWithReference("BM_ConditionTreeOverRows", BM_ConditionTreeOverRows,
                                                             "plain C++ loop", BM_PlainLoopOverRows);

} // namespace
