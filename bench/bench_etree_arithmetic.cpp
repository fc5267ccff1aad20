// c + 1 > ? over 10 million INTEGER rows (a typed comparison over a typed
// addition, a literal and a parameter) beside the same condition as a plain
// C++ loop over the column with the same overflow check; target within 6
// times the loop, and no allocation per row (checked by the execution tree's
// allocation test).
#include "bench_reference.h"

#include "ArithmeticCondition.h"
#include "Support/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "typed_data_singletons.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <vector>

namespace {

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;

constexpr size_t ROWS = 10 * 1000 * 1000;
constexpr int32_t BOUND = 500;

const std::vector<int32_t>& TheColumn()
{
    static const std::vector<int32_t> column = [] {
        std::vector<int32_t> values(ROWS);
        for (size_t row = 0; row < ROWS; ++row)
        {
            values[row] = static_cast<int32_t>((row * 7919) % 1000);
        }
        return values;
    }();
    return column;
}

void BM_IntegerPlusOneGreaterThanParameter(benchmark::State& state)
{
    const std::vector<int32_t>& column = TheColumn();
    Tavro::Support::Platform::InitializePlatform();
    {
        FerrowTest::TypedDataSingletons singletons;
        Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type =
            Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                ->CreateNewSqlTypeMetadata(SQL_INTEGER);
        Tavro::Support::SharedPtr<ETParameterData> parameter(
            new ETParameterData(&BOUND, sizeof(BOUND), false, nullptr));
        size_t row = 0;
        Tavro::Support::AutoPtr<ETBooleanExpr> condition =
            MakeColumnPlusOneGreaterThanParameter(type.Get(), column, row, parameter);
        condition->Open();
        for (auto _ : state)
        {
            size_t matches = 0;
            for (row = 0; row < column.size(); ++row)
            {
                matches += (ET_TRUE == condition->Evaluate()) ? 1 : 0;
            }
            benchmark::DoNotOptimize(matches);
        }
        condition->Close();
    }
    Tavro::Support::Platform::UninitializePlatform();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_PlainIntegerPlusOneGreaterThan(benchmark::State& state)
{
    const std::vector<int32_t>& column = TheColumn();
    // Read through a volatile so that the loop cannot be folded.
    volatile int32_t bound = BOUND;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(PlainColumnPlusOneGreaterThan(column, bound));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

const auto g_plusOneGreaterThan =
    FerrowBench::RegisterWithReference("BM_IntegerPlusOneGreaterThanParameter", BM_IntegerPlusOneGreaterThanParameter,
                                       "plain C++ loop", BM_PlainIntegerPlusOneGreaterThan);

} // namespace
