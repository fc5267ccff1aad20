// Scalar-function nodes over 10 million values read from an in-memory leaf,
// each beside a plain loop doing the same arithmetic on the same vector.
// Targets: ROUND(double, 2) and MOD(int, 7) within 5 times their loops (two
// virtual calls per row), allocating nothing per row.
#include "bench_reference.h"

#include "ArrayColumnValue.h"
#include "scalar_fn_testing.h"
#include "typed_data_singletons.h"

#include "SQLEngine/ETree/Value/ScalarFunctions/ETModFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETRoundFn.h"
#include "Support/Platform.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlTypeMetadata;

constexpr size_t ROWS = 10 * 1000 * 1000;

struct BenchEnvironment
{
    BenchEnvironment() { Tavro::Support::Platform::InitializePlatform(); }
    ~BenchEnvironment() { Tavro::Support::Platform::UninitializePlatform(); }
};

void Environment()
{
    // The order matters: statics are destroyed in reverse, so the singletons go before the
    // platform is uninitialized. Later calls do nothing.
    static const BenchEnvironment environment;
    static const FerrowTest::TypedDataSingletons singletons;
}

const std::vector<double>& Doubles()
{
    // Filled on the first call and then shared, so the node and its loop read the same values.
    static std::vector<double> values;
    if (values.empty())
    {
        values.resize(ROWS);
        for (size_t row = 0; row < ROWS; ++row)
        {
            // The remainder lies in 0 to 1,000,002, giving values from -70,000 to about 72,857.4;
            // row 1 gives 7919 / 7 - 70,000, about -68,868.7.
            values[row] = static_cast<double>((row * 7919) % 1000003) / 7.0 - 70000.0;
        }
    }
    return values;
}

const std::vector<int>& Integers()
{
    static std::vector<int> values;
    if (values.empty())
    {
        values.resize(ROWS);
        for (size_t row = 0; row < ROWS; ++row)
        {
            // Cast before subtracting, as the unsigned remainder would wrap below zero. Row 1
            // gives 7919 - 500,000 = -492,081.
            values[row] = static_cast<int>((row * 7919) % 1000003) - 500000;
        }
    }
    return values;
}

// The node over every row into one request of the result type.
template <class R, class Fn, class A>
void RunNode(benchmark::State& state, const std::vector<A>& in_values, int in_second)
{
    Environment();
    // The leaf reads its current row through this variable, so the loop below moves it just by
    // counting. The second argument stays on row 0 of a one-element vector.
    size_t row = 0;
    const std::vector<int> second{in_second};
    const size_t secondRow = 0;
    FnCall<Fn> call(TypesOf<A, int>(),
                    {new InMemoryColumn<A>(in_values, row), new InMemoryColumn<int>(second, secondRow)});
    AutoPtr<SqlTypeMetadata> type = TypeFor<R>();
    ETDataRequest request(type.Get(), false);
    call->Open();
    // A fixed-size holder keeps its buffer in place.
    const R* const value = static_cast<const R*>(request.GetSqlData()->GetBuffer());
    for (auto _ : state)
    {
        R sum = 0;
        // Assigns the outer row on purpose: a new loop variable would leave the leaf on one row.
        for (row = 0; row < in_values.size(); ++row)
        {
            // The holder is reused, so a null flag left by one row must not carry over to the
            // next.
            request.GetSqlData()->SetNull(false);
            call->RetrieveData(request);
            sum += *value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in_values.size()));
}

void BM_RoundDoubleNode(benchmark::State& state)
{
    RunNode<double, ETRoundFn<double>>(state, Doubles(), 2);
}

// The formula the node applies, with its powers of the row's places.
void BM_PlainRoundLoop(benchmark::State& state)
{
    const std::vector<double>& values = Doubles();
    // Read through a volatile so that the compiler cannot treat the places as a constant and
    // compute the powers in advance.
    volatile int placesSource = 2;
    const int places = placesSource;
    for (auto _ : state)
    {
        double sum = 0;
        for (const double value : values)
        {
            const double up = std::pow(10.0, static_cast<double>(places));
            const double down = std::pow(10.0, -static_cast<double>(places));
            // With 2 places, 0.125 becomes floor(12.5 + 0.5) = 13 and then 0.13, while -0.125
            // becomes floor(-12) and then -0.12: halves go up, not away from zero.
            sum += down * std::floor(up * value + 0.5);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}

void BM_ModIntNode(benchmark::State& state)
{
    RunNode<int, ETModFn<int>>(state, Integers(), 7);
}

void BM_PlainModLoop(benchmark::State& state)
{
    const std::vector<int>& values = Integers();
    // With a divisor known at compile time the compiler would replace the division by cheaper
    // arithmetic.
    volatile int divisorSource = 7;
    const int divisor = divisorSource;
    for (auto _ : state)
    {
        int sum = 0;
        for (const int value : values)
        {
            // The remainder takes the sign of the value, so it lies in -6 to 6, and 10,000,000 of
            // them stay within 60,000,000 either way, which an int holds.
            sum += value % divisor;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}

// The node comes first and the loop it is compared with second; each pair reads the same vector.
const auto g_round =
    FerrowBench::RegisterWithReference("BM_RoundDoubleNode", BM_RoundDoubleNode, "plain loop", BM_PlainRoundLoop);
const auto g_mod = FerrowBench::RegisterWithReference("BM_ModIntNode", BM_ModIntNode, "plain loop", BM_PlainModLoop);

} // namespace
