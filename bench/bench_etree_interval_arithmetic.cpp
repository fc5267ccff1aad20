// Interval arithmetic nodes over 10^6 rows held in memory, each beside the
// value-class call the node makes, in a plain loop. Targets: DAY TO SECOND +
// DAY TO SECOND at p = 6 within 3 times a loop calling Add; YEAR TO MONTH *
// INTEGER within 3 times a loop calling operator*. No allocation per row.
#include "bench_etree_nodes.h"
#include "bench_reference.h"

#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETIntervalArithmeticInstances.h"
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
constexpr int16_t FRACTION_PRECISION = 6;

AutoPtr<SqlTypeMetadata> TypeOf(int16_t in_sqlType, int16_t in_fraction = -1)
{
    AutoPtr<SqlTypeMetadata> type =
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(in_sqlType);
    if (type->IsIntervalType())
    {
        type->SetLengthOrIntervalPrecision(9);
    }
    if (in_fraction >= 0)
    {
        type->SetPrecision(in_fraction);
    }
    return type;
}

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

const std::vector<TDWDaySecondInterval>& Spans(size_t in_seed)
{
    static const auto first = Column([](size_t row) {
        return TDWDaySecondInterval(static_cast<uint32_t>(row % 100000), static_cast<uint32_t>(row % 24),
                                    static_cast<uint32_t>(row % 60), static_cast<uint32_t>((row * 7) % 60),
                                    static_cast<uint32_t>((row * 7919) % 1000000), 0 == row % 3);
    });
    static const auto second = Column([](size_t row) {
        return TDWDaySecondInterval(static_cast<uint32_t>(row % 1000), static_cast<uint32_t>((row * 5) % 24),
                                    static_cast<uint32_t>((row * 3) % 60), static_cast<uint32_t>(row % 60),
                                    static_cast<uint32_t>((row * 104729) % 1000000), 0 == row % 5);
    });
    return 0 == in_seed ? first : second;
}

const std::vector<TDWYearMonthInterval>& Terms()
{
    static const auto column = Column([](size_t row) {
        return TDWYearMonthInterval(static_cast<uint32_t>(row % 10000), static_cast<uint32_t>(row % 12), 0 == row % 4);
    });
    return column;
}

const std::vector<int>& Factors()
{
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
    RunNode(state, [](const size_t& row, AutoPtr<SqlTypeMetadata>& out_resultType) {
        out_resultType = TypeOf(SQL_INTERVAL_DAY_TO_SECOND, FRACTION_PRECISION);
        return FerrowBench::MakeColumnNode<ETAddIntervalSecondFunctorT<I, I, I>>(
            SE_ARITH_ADDITION, out_resultType.Get(), Spans(0), out_resultType.Get(), Spans(1), row);
    });
}

void BM_PlainDayToSecondAdd(benchmark::State& state)
{
    const std::vector<TDWDaySecondInterval>& left = Spans(0);
    const std::vector<TDWDaySecondInterval>& right = Spans(1);
    for (auto _ : state)
    {
        for (size_t row = 0; row < ROWS; ++row)
        {
            TDWDaySecondInterval result = left[row].Add(right[row], FRACTION_PRECISION);
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_YearToMonthTimesIntegerNode(benchmark::State& state)
{
    using I = TDWYearMonthInterval;
    RunNode(state, [](const size_t& row, AutoPtr<SqlTypeMetadata>& out_resultType) {
        out_resultType = TypeOf(SQL_INTERVAL_YEAR_TO_MONTH);
        AutoPtr<SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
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
            TDWYearMonthInterval result = terms[row] * factors[row];
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

const auto g_sum = FerrowBench::RegisterWithReference("BM_DayToSecondSumNode", BM_DayToSecondSumNode, "Add loop",
                                                      BM_PlainDayToSecondAdd);
const auto g_product =
    FerrowBench::RegisterWithReference("BM_YearToMonthTimesIntegerNode", BM_YearToMonthTimesIntegerNode,
                                       "operator* loop", BM_PlainYearToMonthTimesInteger);

} // namespace
