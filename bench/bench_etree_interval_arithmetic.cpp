// Interval arithmetic nodes over 10^6 rows held in memory, each beside the
// value-class call the node makes, in a plain loop. Targets: DAY TO SECOND +
// DAY TO SECOND at p = 6 within 3 times a loop calling Add; YEAR TO MONTH *
// INTEGER within 3 times a loop calling operator*; DAY TO SECOND / DOUBLE and
// YEAR TO MONTH / INTEGER within 3 times loops calling Divide and operator/.
// No allocation per row. The dispatch is paid once per expression: 100,000
// calls of MakeNewIntervalExpression within 1.5 times constructing the same
// nodes directly.
#include "bench_etree_nodes.h"
#include "bench_reference.h"

#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETIntervalArithmeticInstances.h"
#include "SQLEngine/ETree/Value/ETArithmeticExprFactory.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <vector>

namespace {

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::TDWDaySecondInterval;
using Tavro::Support::TDWYearMonthInterval;

constexpr size_t ROWS = 1000 * 1000;
// Goes into the result type of the nodes and into the plain Add and Divide calls alike, so both
// sides keep the same number of fraction digits.
constexpr int16_t FRACTION_PRECISION = 6;

// A negative in_fraction, the default, leaves the precision as the factory set it. The factory
// singleton must exist before this is called.
AutoPtr<SqlTypeMetadata> TypeOf(int16_t in_sqlType, int16_t in_fraction = -1)
{
    AutoPtr<SqlTypeMetadata> type =
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(in_sqlType);
    if (type->IsIntervalType())
    {
        // Nine digits leave room for the results: the largest product, 9999 years 11 months times
        // 100, is 999,991 years 8 months.
        type->SetLengthOrIntervalPrecision(9);
    }
    if (in_fraction >= 0)
    {
        type->SetPrecision(in_fraction);
    }
    return type;
}

// Builds a vector of ROWS values, with the element type taken from what in_make returns. The call
// inside decltype is never executed.
template <class Make>
auto Column(Make in_make)
{
    std::vector<decltype(in_make(size_t{0}))> values;
    values.reserve(ROWS);
    for (size_t row = 0; row < ROWS; ++row)
    {
        values.push_back(in_make(row));
    }
    return values;
}

// The first call builds both vectors, whichever seed is asked for; later calls return references
// to them. Seed 0 selects the first, any other value the second.
const std::vector<TDWDaySecondInterval>& Spans(size_t in_seed)
{
    static const auto first = Column([](size_t row) {
        // The modulos keep each field in range, with the fraction below 1,000,000 to fit six
        // digits. Row 3 gives 3 days, 3 hours, 3 minutes, 21 seconds, fraction 23757, and true for
        // the sign.
        return TDWDaySecondInterval(static_cast<uint32_t>(row % 100000), static_cast<uint32_t>(row % 24),
                                    static_cast<uint32_t>(row % 60), static_cast<uint32_t>((row * 7) % 60),
                                    static_cast<uint32_t>((row * 7919) % 1000000), 0 == row % 3);
    });
    static const auto second = Column([](size_t row) {
        // The sign follows multiples of 5 here and of 3 above, so the additions meet every sign
        // combination: rows 0, 3, 5 and 1 give both, first only, second only and neither.
        return TDWDaySecondInterval(static_cast<uint32_t>(row % 1000), static_cast<uint32_t>((row * 5) % 24),
                                    static_cast<uint32_t>((row * 3) % 60), static_cast<uint32_t>(row % 60),
                                    static_cast<uint32_t>((row * 104729) % 1000000), 0 == row % 5);
    });
    return 0 == in_seed ? first : second;
}

const std::vector<TDWYearMonthInterval>& Terms()
{
    static const auto column = Column([](size_t row) {
        // Months stay between 0 and 11, and every fourth row has its sign flag set.
        return TDWYearMonthInterval(static_cast<uint32_t>(row % 10000), static_cast<uint32_t>(row % 12), 0 == row % 4);
    });
    return column;
}

const std::vector<int>& Factors()
{
    // Runs from -100 to 99 and includes zero (row 100), so it can't serve as a divisor. The cast
    // comes before the subtraction, which would wrap in size_t.
    static const auto column = Column([](size_t row) { return static_cast<int>(row % 200) - 100; });
    return column;
}

template <class Build>
void RunNode(benchmark::State& state, Build in_build)
{
    FerrowBench::RunNodeOverRows(state, ROWS, in_build);
}

void BM_DayToSecondSumNode(benchmark::State& state)
{
    using I = TDWDaySecondInterval;
    // The row is taken by reference so that one node can serve the whole run: its leaves read
    // whichever row is current. The result type goes out through the parameter because the node is
    // built with a raw pointer to it.
    RunNode(state, [](const size_t& row, AutoPtr<SqlTypeMetadata>& out_resultType) {
        out_resultType = TypeOf(SQL_INTERVAL_DAY_TO_SECOND, FRACTION_PRECISION);
        // Both operands have the same type as the result, so a single metadata object serves all
        // three roles.
        return FerrowBench::MakeColumnNode<ETAddIntervalSecondFunctorT<I, I, I>>(
            SE_ARITH_ADDITION, out_resultType.Get(), Spans(0), out_resultType.Get(), Spans(1), row);
    });
}

void BM_PlainDayToSecondAdd(benchmark::State& state)
{
    // The columns are fetched before the timed loop, so building them on first use is not
    // measured.
    const std::vector<TDWDaySecondInterval>& left = Spans(0);
    const std::vector<TDWDaySecondInterval>& right = Spans(1);
    for (auto _ : state)
    {
        for (size_t row = 0; row < ROWS; ++row)
        {
            TDWDaySecondInterval result = left[row].Add(right[row], FRACTION_PRECISION);
            // Makes the result count as used; without it the compiler could drop the whole
            // calculation.
            benchmark::DoNotOptimize(result);
        }
    }
    // Counts rows, not passes, so the rate is per addition.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_YearToMonthTimesIntegerNode(benchmark::State& state)
{
    using I = TDWYearMonthInterval;
    RunNode(state, [](const size_t& row, AutoPtr<SqlTypeMetadata>& out_resultType) {
        out_resultType = TypeOf(SQL_INTERVAL_YEAR_TO_MONTH);
        AutoPtr<SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
        // The right operand is a plain int column with its own SQL_INTEGER metadata, while the
        // result keeps the interval type of the left one.
        return FerrowBench::MakeColumnNode<ETMultiplyIntervalFunctorT<I, I, int>>(
            SE_ARITH_MULTIPLICATION, out_resultType.Get(), Terms(), integer.Get(), Factors(), row);
    });
}

void BM_PlainYearToMonthTimesInteger(benchmark::State& state)
{
    const std::vector<TDWYearMonthInterval>& terms = Terms();
    const std::vector<int>& factors = Factors();
    for (auto _ : state)
    {
        for (size_t row = 0; row < ROWS; ++row)
        {
            // No precision is passed, unlike for Add, because a year-to-month interval has no
            // fraction.
            TDWYearMonthInterval result = terms[row] * factors[row];
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

// Never zero, of both signs.
const std::vector<int>& Divisors()
{
    // The remainder is cast to int before the sign is applied, and adding 1 keeps zero out. Rows
    // 0, 1 and 99 give 1, -2 and -100, and row 100 starts again at 1.
    static const auto column =
        Column([](size_t row) { return (0 == row % 2 ? 1 : -1) * (static_cast<int>(row % 100) + 1); });
    return column;
}

const std::vector<double>& RealDivisors()
{
    static const auto column =
        Column([](size_t row) { return (0 == row % 3 ? -1.0 : 1.0) * (0.5 + static_cast<double>(row % 97) * 0.25); });
    return column;
}

void BM_DayToSecondByDoubleNode(benchmark::State& state)
{
    using I = TDWDaySecondInterval;
    RunNode(state, [](const size_t& row, AutoPtr<SqlTypeMetadata>& out_resultType) {
        out_resultType = TypeOf(SQL_INTERVAL_DAY_TO_SECOND, FRACTION_PRECISION);
        AutoPtr<SqlTypeMetadata> real = TypeOf(SQL_DOUBLE);
        // This functor is the counterpart of Divide with a fraction precision; the year-to-month
        // quotient below uses the general division functor, matching its operator/ loop.
        return FerrowBench::MakeColumnNode<ETDivideIntervalSecondFunctorT<I, I, double>>(
            SE_ARITH_DIVISION, out_resultType.Get(), Spans(0), real.Get(), RealDivisors(), row);
    });
}

void BM_PlainDayToSecondDivide(benchmark::State& state)
{
    const std::vector<TDWDaySecondInterval>& spans = Spans(0);
    const std::vector<double>& divisors = RealDivisors();
    for (auto _ : state)
    {
        for (size_t row = 0; row < ROWS; ++row)
        {
            TDWDaySecondInterval result = spans[row].Divide(divisors[row], FRACTION_PRECISION);
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_YearToMonthByIntegerNode(benchmark::State& state)
{
    using I = TDWYearMonthInterval;
    RunNode(state, [](const size_t& row, AutoPtr<SqlTypeMetadata>& out_resultType) {
        out_resultType = TypeOf(SQL_INTERVAL_YEAR_TO_MONTH);
        AutoPtr<SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
        // Reads Divisors and not Factors, since the latter contains zero.
        return FerrowBench::MakeColumnNode<ETDivideFunctorT<I, I, int>>(
            SE_ARITH_DIVISION, out_resultType.Get(), Terms(), integer.Get(), Divisors(), row);
    });
}

void BM_PlainYearToMonthByInteger(benchmark::State& state)
{
    const std::vector<TDWYearMonthInterval>& terms = Terms();
    const std::vector<int>& divisors = Divisors();
    for (auto _ : state)
    {
        for (size_t row = 0; row < ROWS; ++row)
        {
            TDWYearMonthInterval result = terms[row] / divisors[row];
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

// One benchmark iteration makes this many nodes, so the cost of the benchmark loop itself hardly
// counts.
constexpr size_t CALLS = 100 * 1000;

// CALLS quotient nodes over the same two leaves, made by in_make.
template <class Make>
void MakeNodes(benchmark::State& state, Make in_make)
{
    // Must come before the singletons and types. The inner scope ends before UninitializePlatform,
    // so the leaves, types and singletons are destroyed while the platform is still up.
    Tavro::Support::Platform::InitializePlatform();
    {
        // Declared ahead of the TypeOf calls, which fetch the type factory through its singleton,
        // and therefore destroyed after the types.
        FerrowTest::TypedDataSingletons singletons;
        AutoPtr<SqlTypeMetadata> yearMonth = TypeOf(SQL_INTERVAL_YEAR_TO_MONTH);
        AutoPtr<SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
        // Stays 0: the nodes are built but not evaluated, so only construction is measured.
        size_t row = 0;
        // The two leaves are made once and shared by the nodes. Fetching Terms and Divisors here
        // also builds those columns before timing starts.
        SharedPtr<ETValueExpr> interval(new ArrayColumnValue<TDWYearMonthInterval>(Terms(), row));
        SharedPtr<ETValueExpr> number(new ArrayColumnValue<int>(Divisors(), row));
        for (auto _ : state)
        {
            for (size_t call = 0; call < CALLS; ++call)
            {
                // The node is released at the end of each pass, so its destruction is timed too,
                // equally for both variants.
                SharedPtr<ETValueExpr> node = in_make(yearMonth.Get(), interval, integer.Get(), number);
                benchmark::DoNotOptimize(node.Get());
            }
        }
    }
    Tavro::Support::Platform::UninitializePlatform();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * CALLS));
}

void BM_IntervalFactoryCalls(benchmark::State& state)
{
    MakeNodes(state, [](SqlTypeMetadata* in_leftType, const SharedPtr<ETValueExpr>& in_left,
                        SqlTypeMetadata* in_rightType, const SharedPtr<ETValueExpr>& in_right) {
        // The functor is chosen at run time from the operator and the operand types; the direct
        // variant names it at compile time. The difference between the two is the price of that
        // choice.
        return MakeNewIntervalExpression<TDWYearMonthInterval>(SE_ARITH_DIVISION, in_leftType, in_left, in_rightType,
                                                               in_right);
    });
}

void BM_DirectQuotientNodes(benchmark::State& state)
{
    using I = TDWYearMonthInterval;
    MakeNodes(state, [](SqlTypeMetadata* in_leftType, const SharedPtr<ETValueExpr>& in_left,
                        SqlTypeMetadata* in_rightType, const SharedPtr<ETValueExpr>& in_right) {
        // The same operator, types and leaves go in as for the factory call, so the comparison
        // covers the dispatch alone. A change to one lambda needs the same change in the other.
        return SharedPtr<ETValueExpr>(new ETBinaryArithmeticExprT<ETDivideFunctorT<I, I, int>>(
            SE_ARITH_DIVISION, in_leftType, in_left, in_rightType, in_right));
    });
}

// These constants exist for their initialisers, which register each node benchmark with its plain
// loop before main runs.
const auto g_sum = FerrowBench::RegisterWithReference("BM_DayToSecondSumNode", BM_DayToSecondSumNode, "Add loop",
                                                      BM_PlainDayToSecondAdd);
const auto g_product =
    FerrowBench::RegisterWithReference("BM_YearToMonthTimesIntegerNode", BM_YearToMonthTimesIntegerNode,
                                       "operator* loop", BM_PlainYearToMonthTimesInteger);

const auto g_doubleQuotient = FerrowBench::RegisterWithReference(
    "BM_DayToSecondByDoubleNode", BM_DayToSecondByDoubleNode, "Divide loop", BM_PlainDayToSecondDivide);
const auto g_integerQuotient = FerrowBench::RegisterWithReference(
    "BM_YearToMonthByIntegerNode", BM_YearToMonthByIntegerNode, "operator/ loop", BM_PlainYearToMonthByInteger);
// Here the reference is another way to build the node, not a loop over rows, so the ratio concerns
// construction and not evaluation.
const auto g_dispatch = FerrowBench::RegisterWithReference("BM_IntervalFactoryCalls", BM_IntervalFactoryCalls,
                                                           "direct construction", BM_DirectQuotientNodes);

} // namespace
