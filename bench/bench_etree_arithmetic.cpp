// c + 1 > ? over 10 million INTEGER rows (a typed comparison over a typed
// addition, a literal and a parameter) beside the same condition as a plain
// C++ loop over the column with the same overflow check; target within 6
// times the loop, and no allocation per row (checked by the execution tree's
// allocation test). The same condition over a factory-made addition must
// show the same per-row figure, and making 100,000 additions through the
// arithmetic factory must stay within 1.5 times constructing them directly.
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

void RunPlusOneGreaterThanParameter(benchmark::State& state, bool in_byFactory)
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
            MakeColumnPlusOneGreaterThanParameter(type.Get(), column, row, parameter, in_byFactory);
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

void BM_IntegerPlusOneGreaterThanParameter(benchmark::State& state)
{
    RunPlusOneGreaterThanParameter(state, false);
}

void BM_FactoryIntegerPlusOneGreaterThanParameter(benchmark::State& state)
{
    RunPlusOneGreaterThanParameter(state, true);
}

// 100,000 INTEGER additions made by the factory, beside constructing the same
// node class directly; target within 1.5 times.
constexpr size_t NODES = 100 * 1000;

template <class Make>
void RunNodeMaking(benchmark::State& state, Make in_make)
{
    Tavro::Support::Platform::InitializePlatform();
    {
        FerrowTest::TypedDataSingletons singletons;
        Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type =
            Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                ->CreateNewSqlTypeMetadata(SQL_INTEGER);
        Tavro::Support::SharedPtr<ETValueExpr> one(new ETFixedLiteral<int>(Tavro::Support::tavro_wstring("1")));
        for (auto _ : state)
        {
            for (size_t node = 0; node < NODES; ++node)
            {
                Tavro::Support::SharedPtr<ETValueExpr> sum = in_make(type.Get(), one);
                benchmark::DoNotOptimize(sum.Get());
            }
        }
    }
    Tavro::Support::Platform::UninitializePlatform();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * NODES));
}

void BM_MakeNewBinaryExpr(benchmark::State& state)
{
    DSIExtFunctorFactory functors;
    RunNodeMaking(state,
                  [&](Tavro::Support::SqlTypeMetadata* in_type, const Tavro::Support::SharedPtr<ETValueExpr>& in_one) {
                      return ETArithmeticExprFactory::MakeNewBinaryExpr(SE_ARITH_ADDITION, in_type, in_type, in_one,
                                                                        in_type, in_one, &functors);
                  });
}

void BM_ConstructAdditionNode(benchmark::State& state)
{
    RunNodeMaking(
        state, [](Tavro::Support::SqlTypeMetadata* in_type, const Tavro::Support::SharedPtr<ETValueExpr>& in_one) {
            return Tavro::Support::SharedPtr<ETValueExpr>(new ETBinaryArithmeticExprT<ETAddFunctorT<int, int, int>>(
                SE_ARITH_ADDITION, in_type, in_one, in_type, in_one));
        });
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

const auto g_factoryPlusOne = FerrowBench::RegisterWithReference(
    "BM_FactoryIntegerPlusOneGreaterThanParameter", BM_FactoryIntegerPlusOneGreaterThanParameter, "directly built node",
    BM_IntegerPlusOneGreaterThanParameter);

const auto g_factory = FerrowBench::RegisterWithReference("BM_MakeNewBinaryExpr", BM_MakeNewBinaryExpr,
                                                          "direct construction", BM_ConstructAdditionNode);

} // namespace
