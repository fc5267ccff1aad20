// Quantified comparisons over a subquery of 10^4 rows in memory that never
// ends the walk early, each beside a plain loop over the same values:
// INTEGER > ALL beside a loop of the same comparison (target within 5
// times: a row costs the subquery's move and retrieval, two virtual calls),
// and VARCHAR(20) = ANY under the binary collator beside trailing-blank
// trimming and memcmp (within 3 times).
#include "bench_etree_engine.h"
#include "bench_reference.h"

#include "ArrayColumnRelation.h"
#include "ArrayColumnValue.h"
#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using FerrowBench::WithEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;

constexpr size_t ROWS = 10 * 1000;
// Above every row value, and equal to none.
constexpr int32_t INTEGER_BOUND = 1000 * 1000;
const char* const TEXT = "absent value";

std::vector<int32_t> Integers()
{
    std::vector<int32_t> values(ROWS);
    for (size_t row = 0; row < ROWS; ++row)
    {
        values[row] = static_cast<int32_t>((row * 7919) % 100000);
    }
    return values;
}

// Up to 20 characters, some with trailing blanks.
std::vector<std::string> Texts()
{
    std::vector<std::string> values(ROWS);
    for (size_t row = 0; row < ROWS; ++row)
    {
        values[row] = "value " + std::to_string(row) + std::string(row % 4, ' ');
    }
    return values;
}

// Evaluates the condition once per iteration: one walk of every row.
void WalkEveryRow(benchmark::State& state, ETBooleanExpr& io_condition, ETBoolean in_expected)
{
    io_condition.Open();
    for (auto _ : state)
    {
        const ETBoolean result = io_condition.Evaluate();
        if (in_expected != result)
        {
            state.SkipWithError("wrong answer");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    io_condition.Close();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

AutoPtr<Tavro::Support::SqlTypeMetadata> TypeOf(int16_t in_sqlType)
{
    return Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
        ->CreateNewSqlTypeMetadata(in_sqlType);
}

void BM_IntegerGreaterThanAll(benchmark::State& state)
{
    const std::vector<int32_t> values = Integers();
    WithEngine([&] {
        AutoPtr<Tavro::Support::SqlTypeMetadata> type = TypeOf(SQL_INTEGER);
        AutoPtr<ETBooleanExpr> condition = ETComparisonFactory::MakeNewQuantifiedComparison(
            SE_QUANT_ALL, SE_COMP_GT, type.Get(), Tavro::DSI::DSIColumnMetadata(),
            SharedPtr<ETValueExpr>(new ConstantValue<int32_t>(INTEGER_BOUND)),
            AutoPtr<ETRelationalExpr>(new ArrayColumnRelation<int32_t>(values)), false);
        WalkEveryRow(state, *condition, ET_TRUE);
    });
}

// The same comparison of the bound with every value, as plain C++; the
// bound is read through a volatile so that the loop cannot be folded.
void BM_PlainGreaterThanEvery(benchmark::State& state)
{
    const std::vector<int32_t> values = Integers();
    volatile int32_t bound = INTEGER_BOUND;
    for (auto _ : state)
    {
        const int32_t left = bound;
        bool holds = true;
        for (size_t row = 0; holds && (row < values.size()); ++row)
        {
            holds = left > values[row];
        }
        benchmark::DoNotOptimize(holds);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_VarcharEqualToAny(benchmark::State& state)
{
    const std::vector<std::string> values = Texts();
    WithEngine([&] {
        AutoPtr<Tavro::Support::SqlTypeMetadata> type = TypeOf(SQL_VARCHAR);
        type->SetLengthOrIntervalPrecision(20);
        AutoPtr<ETBooleanExpr> condition = ETComparisonFactory::MakeNewQuantifiedComparison(
            SE_QUANT_ANY, SE_COMP_EQ, type.Get(), Tavro::DSI::DSIColumnMetadata(),
            SharedPtr<ETValueExpr>(new TextValue(TEXT)),
            AutoPtr<ETRelationalExpr>(new ArrayColumnRelation<std::string>(values)), false);
        WalkEveryRow(state, *condition, ET_FALSE);
    });
}

size_t TrimmedLength(const std::string& in_text)
{
    size_t length = in_text.size();
    while ((0 < length) && ((' ' == in_text[length - 1]) || ('\t' == in_text[length - 1])))
    {
        --length;
    }
    return length;
}

void BM_PlainTrimAndMemcmpEach(benchmark::State& state)
{
    const std::vector<std::string> values = Texts();
    const std::string left = TEXT;
    for (auto _ : state)
    {
        bool found = false;
        for (size_t row = 0; !found && (row < values.size()); ++row)
        {
            const size_t leftLength = TrimmedLength(left);
            const size_t rightLength = TrimmedLength(values[row]);
            found = (leftLength == rightLength) && (0 == std::memcmp(left.data(), values[row].data(), leftLength));
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

const auto g_greaterThanAll = FerrowBench::RegisterWithReference("BM_IntegerGreaterThanAll", BM_IntegerGreaterThanAll,
                                                                 "plain C++ loop", BM_PlainGreaterThanEvery);
const auto g_equalToAny = FerrowBench::RegisterWithReference("BM_VarcharEqualToAny", BM_VarcharEqualToAny,
                                                             "trim and memcmp", BM_PlainTrimAndMemcmpEach);

} // namespace
