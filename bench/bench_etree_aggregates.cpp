// SUM and AVG nodes over rows held in memory, each beside the plain loop it
// replaces. Targets: SUM and AVG over 10 million INTEGER rows within 5 times
// a loop summing the same vector into a double; SUM over DECIMAL(18,2)
// within 1.5 times a loop of TDWExactNumericType::operator+=; SUM(DISTINCT)
// over a million integers that fit in memory within 10 times std::sort,
// std::unique and a sum over the same vector; MAX over INTEGER within 5
// times a plain maximum loop; VARIANCE over DOUBLE within 3 times a plain
// Welford loop; COUNT(*) within 5 times a loop counting the vector's rows;
// MAX over VARCHAR(20) under the binary collation within 3 times a loop of
// memcmp over the values without their trailing blanks.
#include "bench_reference.h"

#include "ArrayColumnValue.h"
#include "aggregate_testing.h"
#include "swap_testing.h"

#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETAvgAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETCountStarAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETExtremeCharAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETExtremeAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETSumAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETSumDistinctAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETVarianceAggrFn.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::TDWExactNumericType;

// Every node and loop here runs over this many rows except the distinct pair, which uses
// DISTINCT_ROWS. A node and its reference must share one count, as their items per second are
// compared.
constexpr size_t ROWS = 10 * 1000 * 1000;
constexpr size_t DISTINCT_ROWS = 1000 * 1000;

// One cached vector serves both row counts. A call with another size resizes and refills the
// vector that earlier callers still refer to, so a reference is good only until the next call with
// a different count.
const std::vector<int32_t>& Integers(size_t in_rows)
{
    static std::vector<int32_t> values;
    if (values.size() != in_rows)
    {
        values.resize(in_rows);
        for (size_t row = 0; row < in_rows; ++row)
        {
            // The product reaches about 7.9e10, so the remainder is taken in size_t and only then
            // narrowed. Row 0 gives -500000, row 1 gives -492081, and row 127 wraps to 5710 -
            // 500000 = -494290. As 1000003 is prime, values repeat only after 1000003 rows, so the
            // first DISTINCT_ROWS values are all different.
            values[row] = static_cast<int32_t>((row * 7919) % 1000003) - 500000;
        }
    }
    return values;
}

const std::vector<TDWExactNumericType>& Prices()
{
    static std::vector<TDWExactNumericType> values;
    if (values.empty())
    {
        values.reserve(ROWS);
        for (size_t row = 0; row < ROWS; ++row)
        {
            // 7919 shares no factor with 10000000, so the ROWS rows take each first argument from
            // 1 to 10000000 exactly once, in scattered order: row 0 gives 1, row 1 gives 7920, row
            // 1263 wraps to 1698.
            values.emplace_back(static_cast<long long>((row * 7919) % 10000000 + 1), 2);
        }
    }
    return values;
}

// The process's driver with a budget that holds a million values, and an
// executor context, for the whole of one benchmark.
class BenchScope
{
public:
    BenchScope()
    {
        m_environment.SetUp();
        // The limit is set after the environment is up and before the executor context is made, so
        // the context is created with the budget already in place.
        FerrowTest::SwapEnvironment::Driver().SetProperty(
            Tavro::DSI::DSI_DRIVER_MEMORY_MANAGER_MEMORY_LIMIT,
            Tavro::Support::AttributeData::MakeNewUIntNativeAttributeData(256));
        m_executor.reset(new ExecutorScope());
    }
    ~BenchScope()
    {
        // Members are destroyed only after this body ends, so without the explicit reset the
        // executor context would still exist while the environment is torn down.
        m_executor.reset();
        m_environment.TearDown();
    }

    FerrowTest::SwapEnvironment m_environment;
    std::unique_ptr<ExecutorScope> m_executor;
};

// One group of every row through the node, read once.
template <class Make>
void RunGroup(benchmark::State& state, int16_t in_operandType, int16_t in_resultType, size_t in_rows, Make in_make)
{
    // Declared first and so destroyed last: the node, the types and the request below are all gone
    // before the environment is torn down.
    BenchScope scope;
    {
        // The shared cursor. The factory receives it by reference and the leaf columns read
        // through it, so moving it moves the node's input. It must be declared before the node and
        // outlive it.
        size_t row = 0;
        AutoPtr<SqlTypeMetadata> operandType = TypeOf(in_operandType, -1, 18, 2);
        AutoPtr<SqlTypeMetadata> resultType = TypeOf(in_resultType, -1, 134, 2);
        // The factory gets the operand type as a mutable pointer and may adjust it before building
        // the node, as the VARCHAR benchmark does with the octet length.
        auto node = in_make(row, operandType.Get(), *scope.m_executor);
        ETDataRequest result(resultType.Get(), true);
        for (auto _ : state)
        {
            // The same node serves every iteration, so each pass has to follow the order Reset,
            // one Update per row, one RetrieveData. Without the Reset, rows of earlier passes
            // would be part of the group.
            node->Reset();
            // This assigns the outer row; a new loop variable of the same name would leave the
            // columns reading row 0 throughout. After the loop row equals in_rows, one past the
            // end, so the operand cannot be read again until the next pass.
            for (row = 0; row < in_rows; ++row)
            {
                node->Update();
            }
            // The request is reused too, so its null flag is cleared before the node writes the
            // new result.
            result.GetSqlData()->SetNull(false);
            node->RetrieveData(result);
            benchmark::DoNotOptimize(result.GetSqlData()->GetBuffer());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in_rows));
}

// The node class is itself the template argument, so SUM and AVG share this body. A class fits if
// it takes a result and an operand type and is constructed from an operand and its metadata.
template <template <class, class> class Node>
void BM_IntegerNode(benchmark::State& state)
{
    const std::vector<int32_t>& values = Integers(ROWS);
    RunGroup(state, SQL_INTEGER, SQL_DOUBLE, ROWS, [&](const size_t& in_row, SqlTypeMetadata* in_type, ExecutorScope&) {
        return AutoPtr<ETAggregateFn>(
            new Node<double, int32_t>(SharedPtr<ETValueExpr>(new InMemoryColumn<int32_t>(values, in_row)), in_type));
    });
}

void BM_PlainDoubleSum(benchmark::State& state)
{
    const std::vector<int32_t>& values = Integers(ROWS);
    for (auto _ : state)
    {
        // Partial sums stay below about 5e12 in magnitude, far under 2^53, so this total is exact.
        // The loop is also the reference for AVG, and has no division of its own.
        double sum = 0.0;
        for (const int32_t value : values)
        {
            sum += static_cast<double>(value);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_SumDecimalNode(benchmark::State& state)
{
    const std::vector<TDWExactNumericType>& values = Prices();
    RunGroup(state, SQL_DECIMAL, SQL_DECIMAL, ROWS, [&](const size_t& in_row, SqlTypeMetadata* in_type, ExecutorScope&) {
        return AutoPtr<ETAggregateFn>(new ETSumAggrFn<TDWExactNumericType, TDWExactNumericType>(
            SharedPtr<ETValueExpr>(new InMemoryColumn<TDWExactNumericType>(values, in_row)), in_type));
    });
}

void BM_PlainExactSum(benchmark::State& state)
{
    const std::vector<TDWExactNumericType>& values = Prices();
    for (auto _ : state)
    {
        TDWExactNumericType sum;
        for (const TDWExactNumericType& value : values)
        {
            sum += value;
        }
        // Passing the address makes the compiler keep the finished object in memory, so the
        // additions cannot be dropped.
        benchmark::DoNotOptimize(&sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_SumDistinctIntegerNode(benchmark::State& state)
{
    const std::vector<int32_t>& values = Integers(DISTINCT_ROWS);
    RunGroup(state, SQL_INTEGER, SQL_DOUBLE, DISTINCT_ROWS,
             [&](const size_t& in_row, SqlTypeMetadata* in_type, ExecutorScope& io_scope) {
                 // The one node here that needs the executor scope, for its cancel object and its
                 // context. With no repeats in the input, it has to keep all million values.
                 return AutoPtr<ETAggregateFn>(new ETSumDistinctAggrFn<double, int32_t>(
                     SharedPtr<ETValueExpr>(new InMemoryColumn<int32_t>(values, in_row)), in_type, 4,
                     io_scope.Cancel(), io_scope.Context()));
             });
}

void BM_PlainSortUniqueSum(benchmark::State& state)
{
    const std::vector<int32_t>& values = Integers(DISTINCT_ROWS);
    for (auto _ : state)
    {
        // The copy belongs to the timed work: sorting in place would hand later iterations input
        // that is already sorted.
        std::vector<int32_t> sorted(values);
        std::sort(sorted.begin(), sorted.end());
        const auto end = std::unique(sorted.begin(), sorted.end());
        double sum = 0.0;
        // std::unique leaves unspecified values behind its returned end, so the sum stops there
        // and not at sorted.end().
        for (auto it = sorted.begin(); it != end; ++it)
        {
            sum += static_cast<double>(*it);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * DISTINCT_ROWS));
}

void BM_MaxIntegerNode(benchmark::State& state)
{
    const std::vector<int32_t>& values = Integers(ROWS);
    RunGroup(state, SQL_INTEGER, SQL_INTEGER, ROWS, [&](const size_t& in_row, SqlTypeMetadata* in_type, ExecutorScope&) {
        return AutoPtr<ETAggregateFn>(
            new ETMaxAggrFn<int>(SharedPtr<ETValueExpr>(new InMemoryColumn<int32_t>(values, in_row)), in_type));
    });
}

void BM_PlainMax(benchmark::State& state)
{
    const std::vector<int32_t>& values = Integers(ROWS);
    for (auto _ : state)
    {
        // Starting from the first element, not 0, keeps the result right for all-negative input,
        // but needs a vector that is not empty.
        int32_t max = values.front();
        for (const int32_t value : values)
        {
            max = (max > value) ? max : value;
        }
        benchmark::DoNotOptimize(max);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

const std::vector<double>& Doubles()
{
    static std::vector<double> values;
    if (values.empty())
    {
        for (const int32_t value : Integers(ROWS))
        {
            // Dividing by 8 is exact in binary, giving values from -62500.0 to 62500.25. They are
            // copies, so a later resize of the integers does not touch them.
            values.push_back(static_cast<double>(value) / 8.0);
        }
    }
    return values;
}

void BM_VarianceDoubleNode(benchmark::State& state)
{
    const std::vector<double>& values = Doubles();
    RunGroup(state, SQL_DOUBLE, SQL_DOUBLE, ROWS, [&](const size_t& in_row, SqlTypeMetadata* in_type, ExecutorScope&) {
        return AutoPtr<ETAggregateFn>(new ETVarAggrFn<double, double>(
            SharedPtr<ETValueExpr>(new InMemoryColumn<double>(values, in_row)), in_type, false));
    });
}

void BM_PlainWelford(benchmark::State& state)
{
    const std::vector<double>& values = Doubles();
    for (auto _ : state)
    {
        double mean = 0.0;
        double m2 = 0.0;
        double count = 0.0;
        for (const double value : values)
        {
            count += 1.0;
            // The delta is taken from the old mean, while m2 below multiplies it by the distance
            // from the new one. For 2 then 4: the mean goes 2, 3, m2 goes 0, 2, and the variance
            // is 2 / (2 - 1) = 2.
            const double delta = value - mean;
            mean += delta / count;
            m2 += (value - mean) * delta;
        }
        // Dividing by count - 1 gives the sample variance and needs at least two rows.
        benchmark::DoNotOptimize(m2 / (count - 1.0));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_CountStarNode(benchmark::State& state)
{
    // COUNT(*) has no operand, so the factory ignores all its arguments and the cursor advances
    // without being read.
    RunGroup(state, SQL_INTEGER, SQL_BIGINT, ROWS, [&](const size_t&, SqlTypeMetadata*, ExecutorScope&) {
        return AutoPtr<ETCountStarAggrFn>(new ETCountStarAggrFn());
    });
}

void BM_PlainCount(benchmark::State& state)
{
    const std::vector<int32_t>& values = Integers(ROWS);
    for (auto _ : state)
    {
        long long count = 0;
        for (const int32_t& value : values)
        {
            // Making each row observable keeps the compiler from replacing the loop with the
            // vector's size.
            benchmark::DoNotOptimize(value);
            ++count;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

// Up to 20 characters, some with trailing blanks.
const std::vector<std::string>& Names()
{
    static std::vector<std::string> values;
    if (values.empty())
    {
        values.reserve(ROWS);
        for (const int32_t value : Integers(ROWS))
        {
            std::string name = "name-" + std::to_string(value);
            // The low two bits give 0 to 3 blanks, for negative values as well: -492081 & 3 is 3,
            // so row 1 is "name--492081" and three blanks. The longest name has 15 characters,
            // within the octet length of 20 set for the node.
            name.append(static_cast<size_t>(value & 3), ' ');
            values.push_back(name);
        }
    }
    return values;
}

// An in-memory character column: each row's bytes through the request.
class InMemoryText : public LeafValue
{
public:
    // Both arguments are kept as references: the vector and the cursor must outlive this column,
    // and the row is looked up anew at each retrieval.
    InMemoryText(const std::vector<std::string>& in_values, const size_t& in_row) : m_values(in_values), m_row(in_row)
    {
    }

    bool RetrieveData(ETDataRequest& io_request) override
    {
        const std::string& value = m_values[m_row];
        // The size includes trailing blanks, so dealing with them is left to the node, while the
        // reference loop trims them itself.
        return io_request.SatisfyWith(value.data(), static_cast<uint32_t>(value.size()));
    }

private:
    const std::vector<std::string>& m_values;
    const size_t& m_row;
};

void BM_MaxVarcharNode(benchmark::State& state)
{
    const std::vector<std::string>& values = Names();
    const Tavro::DSI::DSIColumnMetadata column(Tavro::DSI::DSIColumnMetadata::GetDefaultCollation());
    RunGroup(state, SQL_VARCHAR, SQL_VARCHAR, ROWS, [&](const size_t& in_row, SqlTypeMetadata* in_type, ExecutorScope&) {
        // The length has to be set before the node is constructed from this metadata.
        in_type->SetOctetLength(20);
        return AutoPtr<ETAggregateFn>(new ETExtremeCharAggrFn<ETMaxCharFunctor>(
            SharedPtr<ETValueExpr>(new InMemoryText(values, in_row)), in_type, column));
    });
}

size_t TrimmedLength(const std::string& in_value)
{
    size_t length = in_value.size();
    // The length test comes first, so an empty or all-blank value ends at 0 instead of indexing
    // before its start.
    while ((0 < length) && (' ' == in_value[length - 1]))
    {
        --length;
    }
    return length;
}

void BM_PlainTrimmedMemcmpMax(benchmark::State& state)
{
    const std::vector<std::string>& values = Names();
    for (auto _ : state)
    {
        const std::string* max = &values.front();
        size_t maxLength = TrimmedLength(*max);
        for (const std::string& value : values)
        {
            const size_t length = TrimmedLength(value);
            const int order = std::memcmp(value.data(), max->data(), std::min(length, maxLength));
            // With equal common bytes the longer value wins: "name-99999" beats "name-9999" after
            // nine equal bytes. Equal values keep the earlier one.
            if ((0 < order) || ((0 == order) && (length > maxLength)))
            {
                max = &value;
                maxLength = length;
            }
        }
        benchmark::DoNotOptimize(max);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

// These constants exist for their initializers, which register each pair before main runs. The
// same plain loop is registered once for SUM and once for AVG, so each has its reference beside
// it.
const auto g_sum = FerrowBench::RegisterWithReference("BM_SumIntegerNode", BM_IntegerNode<ETSumAggrFn>,
                                                      "double sum loop", BM_PlainDoubleSum);
const auto g_avg = FerrowBench::RegisterWithReference("BM_AvgIntegerNode", BM_IntegerNode<ETAvgAggrFn>,
                                                      "double sum loop", BM_PlainDoubleSum);
const auto g_decimal = FerrowBench::RegisterWithReference("BM_SumDecimalNode", BM_SumDecimalNode,
                                                          "TDWExactNumericType += loop", BM_PlainExactSum);
const auto g_distinct = FerrowBench::RegisterWithReference("BM_SumDistinctIntegerNode", BM_SumDistinctIntegerNode,
                                                           "sort, unique and sum", BM_PlainSortUniqueSum);
const auto g_max = FerrowBench::RegisterWithReference("BM_MaxIntegerNode", BM_MaxIntegerNode, "maximum loop",
                                                      BM_PlainMax);
const auto g_variance = FerrowBench::RegisterWithReference("BM_VarianceDoubleNode", BM_VarianceDoubleNode,
                                                           "Welford loop", BM_PlainWelford);
const auto g_countStar = FerrowBench::RegisterWithReference("BM_CountStarNode", BM_CountStarNode, "counting loop",
                                                            BM_PlainCount);
const auto g_maxVarchar = FerrowBench::RegisterWithReference("BM_MaxVarcharNode", BM_MaxVarcharNode,
                                                             "trimmed memcmp loop", BM_PlainTrimmedMemcmpMax);

} // namespace
