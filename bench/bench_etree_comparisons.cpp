// Typed comparisons row by row, each beside a plain C++ loop over the same
// values: INTEGER LT and DOUBLE EQ over 10 million rows against a constant
// (target within 5 times the loop), VARCHAR(16) EQ under the binary collator
// beside trailing-blank trimming and memcmp (within 3 times), and INTEGER IN
// over a 100-row subquery beside a linear search of the same values (within
// 3 times).
#include "bench_etree_engine.h"
#include "bench_reference.h"

#include "ArrayColumnValue.h"
#include "DSI/DSIColumnMetadata.h"
#include "FakeRelation.h"
#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace ETreeTesting;
using FerrowBench::WithEngine;
using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;

// Each benchmark counts the rows that satisfy a condition, once through a condition node and once
// in plain C++, over columns that are generated once and then shared read-only. The node side
// binds its operands to a local row variable, opens the condition, lets CountMatches step that
// variable and evaluate, and closes the condition after the timed loop. Integer and double
// comparisons share one template on each side, while the text and subquery cases set up their own
// operands. Both sides of a pair must use the same values, constant and row count, because the
// counts are not compared with each other.
constexpr size_t ROWS = 10 * 1000 * 1000;
// The IN benchmarks use only the first 100,000 rows of the integer column, since a row may cost up
// to a hundred comparisons.
constexpr size_t IN_ROWS = 100 * 1000;
constexpr size_t SUBQUERY_ROWS = 100;

struct Columns
{
    // The text column is a tenth as long as the others, 1,000,000 rows, so its benchmarks take
    // their row count from the vector and not from ROWS.
    Columns() : m_integers(ROWS), m_doubles(ROWS), m_texts(ROWS / 10)
    {
        for (size_t row = 0; row < ROWS; ++row)
        {
            // 7919 and 1000 share no factor, so each run of 1000 rows holds every value from 0 to
            // 999 once, in scattered order. "Less than 500" therefore keeps exactly half the rows,
            // 5,000,000, without a long predictable run.
            m_integers[row] = static_cast<int32_t>((row * 7919) % 1000);
            // Yields 0 to 15.75 in steps of 0.25, all exact in binary, so testing for equality
            // with 2.5 is well defined. It holds where row % 64 is 10, which is 156,250 rows.
            m_doubles[row] = static_cast<double>(row % 64) / 4.0;
        }
        for (size_t row = 0; row < m_texts.size(); ++row)
        {
            // Adds zero to two trailing blanks. Row 42 gives "value 42" and row 139 gives the same
            // text with one blank, so equality has to ignore trailing blanks to find all 10,309
            // matches.
            m_texts[row] = "value " + std::to_string(row % 97) + std::string(row % 3, ' ');
        }
    }
    std::vector<int32_t> m_integers;
    std::vector<double> m_doubles;
    std::vector<std::string> m_texts;
};

const Columns& TheColumns()
{
    // Built on the first call. Callers fetch the columns before their timed loop, which keeps the
    // generation out of the measurement.
    static const Columns columns;
    return columns;
}

AutoPtr<Tavro::Support::SqlTypeMetadata> TypeOf(int16_t in_sqlType)
{
    return Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
        ->CreateNewSqlTypeMetadata(in_sqlType);
}

// Counts the rows the condition keeps over in_rows rows of the cursor.
size_t CountMatches(ETBooleanExpr& io_condition, size_t& io_row, size_t in_rows)
{
    size_t matches = 0;
    // Steps the caller's own variable, which must be the one the condition's operands were built
    // on; with another variable the operands would stay on one row. Starting at zero makes
    // repeated calls cover the same rows.
    for (io_row = 0; io_row < in_rows; ++io_row)
    {
        // Only ET_TRUE counts, so any other outcome drops the row, as a filter would.
        matches += (ET_TRUE == io_condition.Evaluate()) ? 1 : 0;
    }
    return matches;
}

// Runs one comparison of a column with a constant. T has to be the C++ type that matches
// in_sqlType, because the operands deliver values of T while the comparison is chosen by the SQL
// type.
template <class T>
void ComparisonOverRows(benchmark::State& state, int16_t in_sqlType, SEComparisonType in_comparisonType,
                        const std::vector<T>& in_values, T in_constant)
{
    WithEngine([&] {
        // The cursor, the type and the functor factory are declared before the condition, so they
        // are destroyed after it.
        size_t row = 0;
        AutoPtr<Tavro::Support::SqlTypeMetadata> type = TypeOf(in_sqlType);
        DSIExtFunctorFactory functors;
        AutoPtr<ETBooleanExpr> condition = ETComparisonFactory::MakeNewComparison(
            in_comparisonType, type.Get(), Tavro::DSI::DSIColumnMetadata(),
            SharedPtr<ETValueExpr>(new ArrayColumnValue<T>(in_values, row)),
            SharedPtr<ETValueExpr>(new ConstantValue<T>(in_constant)), &functors, false);
        // Opened once before timing starts; the iterations then evaluate the same open condition
        // again and again.
        condition->Open();
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(CountMatches(*condition, row, in_values.size()));
        }
        condition->Close();
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in_values.size()));
}

void BM_IntegerLessThanOverRows(benchmark::State& state)
{
    ComparisonOverRows<int32_t>(state, SQL_INTEGER, SE_COMP_LT, TheColumns().m_integers, 500);
}

// The same comparison of every value with the constant, as plain C++; the
// constant is read through a volatile so that the loop cannot be folded.
template <class T, class Relation>
void PlainComparison(benchmark::State& state, const std::vector<T>& in_values, T in_constant, Relation in_relation)
{
    volatile T bound = in_constant;
    for (auto _ : state)
    {
        // The volatile is read once per iteration, so the inner loop compares with an ordinary
        // local and pays for no extra load per row.
        const T constant = bound;
        size_t matches = 0;
        for (size_t row = 0; row < in_values.size(); ++row)
        {
            matches += in_relation(in_values[row], constant) ? 1 : 0;
        }
        benchmark::DoNotOptimize(matches);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in_values.size()));
}

void BM_PlainIntegerLessThan(benchmark::State& state)
{
    PlainComparison<int32_t>(state, TheColumns().m_integers, 500, std::less<int32_t>());
}

void BM_DoubleEqualOverRows(benchmark::State& state)
{
    ComparisonOverRows<double>(state, SQL_DOUBLE, SE_COMP_EQ, TheColumns().m_doubles, 2.5);
}

void BM_PlainDoubleEqual(benchmark::State& state)
{
    PlainComparison<double>(state, TheColumns().m_doubles, 2.5, std::equal_to<double>());
}

void BM_VarcharEqualOverRows(benchmark::State& state)
{
    const std::vector<std::string>& values = TheColumns().m_texts;
    WithEngine([&] {
        size_t row = 0;
        AutoPtr<Tavro::Support::SqlTypeMetadata> type = TypeOf(SQL_VARCHAR);
        // Set before the comparison is built from this type. The longest text, such as "value 96"
        // with two blanks, has 10 characters and fits.
        type->SetLengthOrIntervalPrecision(16);
        DSIExtFunctorFactory functors;
        AutoPtr<ETBooleanExpr> condition = ETComparisonFactory::MakeNewComparison(
            SE_COMP_EQ, type.Get(), Tavro::DSI::DSIColumnMetadata(), SharedPtr<ETValueExpr>(new TextValue(values, row)),
            SharedPtr<ETValueExpr>(new TextValue("value 42")), &functors, false);
        condition->Open();
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(CountMatches(*condition, row, values.size()));
        }
        condition->Close();
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}

size_t TrimmedLength(const char* in_text, size_t in_length)
{
    // The length is tested first, so an empty or all-blank text ends at 0 without reading before
    // its start. "value 42" followed by two blanks goes from 10 to 8.
    while ((0 < in_length) && (' ' == in_text[in_length - 1]))
    {
        --in_length;
    }
    return in_length;
}

void BM_PlainTrimAndMemcmp(benchmark::State& state)
{
    const std::vector<std::string>& values = TheColumns().m_texts;
    const std::string constant = "value 42";
    for (auto _ : state)
    {
        size_t matches = 0;
        for (size_t row = 0; row < values.size(); ++row)
        {
            const std::string& value = values[row];
            const size_t left = TrimmedLength(value.data(), value.size());
            // The constant has no trailing blanks, but it is trimmed for each row so that the loop
            // does the work for both operands.
            const size_t right = TrimmedLength(constant.data(), constant.size());
            // Equal lengths are checked before memcmp, so the comparison stays within both texts.
            matches += ((left == right) && (0 == std::memcmp(value.data(), constant.data(), left))) ? 1 : 0;
        }
        benchmark::DoNotOptimize(matches);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}

std::vector<int32_t> SubqueryValues()
{
    std::vector<int32_t> values(SUBQUERY_ROWS);
    for (size_t index = 0; index < SUBQUERY_ROWS; ++index)
    {
        // Yields 0, 20, up to 1980. The column stays below 1000, so only the first 50 entries can
        // match: 5 percent of the rows, or 5,000 of the 100,000.
        values[index] = static_cast<int32_t>(index * 20);
    }
    return values;
}

void BM_IntegerInSubqueryOverRows(benchmark::State& state)
{
    const std::vector<int32_t>& values = TheColumns().m_integers;
    WithEngine([&] {
        std::vector<FakeRelation::Row> rows;
        for (int32_t value : SubqueryValues())
        {
            rows.push_back({TestCell::Int32(value)});
        }
        size_t row = 0;
        AutoPtr<Tavro::Support::SqlTypeMetadata> type = TypeOf(SQL_INTEGER);
        DSIExtFunctorFactory functors;
        // The condition takes ownership of the relation, and the rows are moved into it, so the
        // local vector is not used afterwards.
        AutoPtr<ETBooleanExpr> condition = ETComparisonFactory::MakeNewInPredicate(
            type.Get(), Tavro::DSI::DSIColumnMetadata(),
            SharedPtr<ETValueExpr>(new ArrayColumnValue<int32_t>(values, row)),
            AutoPtr<ETRelationalExpr>(new FakeRelation({SQL_INTEGER}, std::move(rows))), &functors, false);
        condition->Open();
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(CountMatches(*condition, row, IN_ROWS));
        }
        condition->Close();
    });
    // Uses IN_ROWS rather than the column's size, because CountMatches stops there.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * IN_ROWS));
}

void BM_PlainLinearSearch(benchmark::State& state)
{
    const std::vector<int32_t>& values = TheColumns().m_integers;
    const std::vector<int32_t> subquery = SubqueryValues();
    for (auto _ : state)
    {
        size_t matches = 0;
        for (size_t row = 0; row < IN_ROWS; ++row)
        {
            // A hit stops early, at the third entry for the value 40, while a miss walks all 100
            // entries. With 95 percent misses, nearly the whole list is searched for most rows.
            matches += (subquery.end() != std::find(subquery.begin(), subquery.end(), values[row])) ? 1 : 0;
        }
        benchmark::DoNotOptimize(matches);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * IN_ROWS));
}

// Pairs each condition benchmark with its plain counterpart; a new pair needs a registration here
// to be run.
const auto g_integerLessThan = FerrowBench::RegisterWithReference(
    "BM_IntegerLessThanOverRows", BM_IntegerLessThanOverRows, "plain C++ loop", BM_PlainIntegerLessThan);
const auto g_doubleEqual = FerrowBench::RegisterWithReference("BM_DoubleEqualOverRows", BM_DoubleEqualOverRows,
                                                              "plain C++ loop", BM_PlainDoubleEqual);
const auto g_varcharEqual = FerrowBench::RegisterWithReference("BM_VarcharEqualOverRows", BM_VarcharEqualOverRows,
                                                               "trim and memcmp", BM_PlainTrimAndMemcmp);
const auto g_integerIn = FerrowBench::RegisterWithReference(
    "BM_IntegerInSubqueryOverRows", BM_IntegerInSubqueryOverRows, "linear search", BM_PlainLinearSearch);

} // namespace
