// Exact numeric, date-time and string arithmetic nodes over 10 million rows
// held in memory, each beside the value-class calls (or memcpy) the node
// makes, in a plain loop. Targets: NUMERIC(18,2) a * b and a / b within 1.3
// times the loop; DATE + INTERVAL DAY and TIMESTAMP + INTERVAL SECOND within
// 2 times; 16 + 16 byte concatenation within 4 times two memcpy into a
// reused buffer. No allocation per row besides the result's growth.
#include "bench_etree_nodes.h"
#include "bench_reference.h"

#include "ArrayColumnValue.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETConcatenationFunctors.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETDateTimeArithmeticInstances.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETNumericArithmeticInstances.h"
#include "Support/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "typed_data_singletons.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::TDWDate;
using Tavro::Support::TDWExactNumericType;
using Tavro::Support::TDWSecondInterval;
using Tavro::Support::TDWSingleFieldInterval;
using Tavro::Support::TDWTimestamp;

// Column builds vectors of exactly this length and the plain loops index them with no bounds
// check, so the column length and the loop bound must remain one and the same constant.
constexpr size_t ROWS = 10 * 1000 * 1000;

// A negative precision or scale leaves what the factory set, while zero is applied.
// TypeOf(SQL_INTERVAL_SECOND, 6), for instance, sets the precision and does not touch the scale.
// The caller owns the result and must keep it alive while the raw pointer from Get() is in use.
AutoPtr<SqlTypeMetadata> TypeOf(int16_t in_sqlType, int16_t in_precision = -1, int16_t in_scale = -1)
{
    AutoPtr<SqlTypeMetadata> type =
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(in_sqlType);
    if (in_precision >= 0)
    {
        type->SetPrecision(in_precision);
    }
    if (in_scale >= 0)
    {
        type->SetScale(in_scale);
    }
    return type;
}

// The element type is whatever the generator returns for a row number. The generator runs once per
// row in ascending order, and each value depends on the row number alone, so every run measures
// the same data.
template <class Make>
std::vector<typename std::result_of<Make(size_t)>::type> Column(Make in_make)
{
    std::vector<typename std::result_of<Make(size_t)>::type> values;
    values.reserve(ROWS);
    for (size_t row = 0; row < ROWS; ++row)
    {
        values.push_back(in_make(row));
    }
    return values;
}

// NUMERIC(18,2) values of up to 16 digits.
const std::vector<TDWExactNumericType>& Prices()
{
    // The column is built on the first call and shared by reference afterwards. Row 0 gives the
    // integer 1, row 1 gives 7920, and row 1263 wraps around to 1698. As 7919 and 10000000 have no
    // common factor, no integer repeats within the ten million rows.
    static const auto column =
        Column([](size_t row) { return TDWExactNumericType(static_cast<long long>((row * 7919) % 10000000 + 1), 2); });
    return column;
}
const std::vector<TDWExactNumericType>& Quantities()
{
    // Adding 1 keeps the value from 1 to 9973. These are the divisors of the division benchmarks,
    // so zero must not occur. Row 1 gives 104729 % 9973 + 1 = 5000.
    static const auto column =
        Column([](size_t row) { return TDWExactNumericType(static_cast<long long>((row * 104729) % 9973 + 1), 2); });
    return column;
}

// The callback receives the row counter by reference and passes it on to the leaves. It must not
// hand them a local copy, which would stay at one row while the counter moves on.
template <class Build>
void RunNode(benchmark::State& state, Build in_build)
{
    FerrowBench::RunNodeOverRows(state, ROWS, in_build);
}

// The functor type F and in_operator are given separately and must name the same operation. The
// operand metadata lives only until the callback returns, whereas the result type is handed out to
// the caller.
template <class F>
void RunExact(benchmark::State& state, SEArithmeticExprType in_operator)
{
    RunNode(state, [&](const size_t& row, AutoPtr<SqlTypeMetadata>& out_resultType) {
        AutoPtr<SqlTypeMetadata> operand = TypeOf(SQL_NUMERIC, 18, 2);
        out_resultType = TypeOf(SQL_NUMERIC, 38, 2);
        return FerrowBench::MakeColumnNode<F>(in_operator, operand.Get(), Prices(), operand.Get(), Quantities(), row);
    });
}

void BM_NumericMultiplyNode(benchmark::State& state)
{
    using T = TDWExactNumericType;
    RunExact<ETMultiplyFunctorT<T, T, T>>(state, SE_ARITH_MULTIPLICATION);
}

void BM_NumericDivideNode(benchmark::State& state)
{
    using T = TDWExactNumericType;
    RunExact<ETDivideFunctorT<T, T, T>>(state, SE_ARITH_DIVISION);
}

// Both columns are fetched before the timed loop, so building them on first use is not measured.
// The one result object is assigned over for each row instead of being constructed anew.
template <class Operation>
void RunExactLoop(benchmark::State& state, Operation in_operation)
{
    const std::vector<TDWExactNumericType>& left = Prices();
    const std::vector<TDWExactNumericType>& right = Quantities();
    TDWExactNumericType result;
    for (auto _ : state)
    {
        for (size_t row = 0; row < ROWS; ++row)
        {
            result = in_operation(left[row], right[row]);
            benchmark::DoNotOptimize(result.GetPrecision());
        }
    }
    // Counting rows rather than passes makes the reported rate one per row.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_PlainNumericMultiply(benchmark::State& state)
{
    // The product of two scale 2 values has four decimals, so it is brought back to the scale of
    // the node's result type: 1.23 * 4.56 = 5.6088 becomes 5.61.
    RunExactLoop(state, [](const TDWExactNumericType& l, const TDWExactNumericType& r) { return (l * r).Round(2); });
}

void BM_PlainNumericDivide(benchmark::State& state)
{
    // Division cuts the extra digits off where multiplication rounds them: 2.00 / 3.00 becomes
    // 0.66, not 0.67.
    RunExactLoop(state, [](const TDWExactNumericType& l, const TDWExactNumericType& r) { return (l / r).Truncate(2); });
}

const std::vector<TDWDate>& Dates()
{
    // Days stop at 28, so every combination is a valid date, February included. Row 30 gives
    // 1930-07-03.
    static const auto column = Column([](size_t row) {
        return TDWDate(static_cast<short>(1900 + row % 200), static_cast<unsigned short>(1 + row % 12),
                       static_cast<unsigned short>(1 + row % 28));
    });
    return column;
}
const std::vector<TDWSingleFieldInterval>& DayCounts()
{
    // The count is a magnitude from 0 to 999 and the sign is a separate flag, set on every third
    // row: row 3 is minus 3 days, row 4 is plus 4. Both directions are thus measured.
    static const auto column =
        Column([](size_t row) { return TDWSingleFieldInterval(static_cast<uint32_t>(row % 1000), 0 == row % 3); });
    return column;
}
const std::vector<TDWTimestamp>& Timestamps()
{
    // The last argument holds whole milliseconds in nanoseconds and stays below one second: row
    // 1234 gives 234 * 1000000 = 234000000.
    static const auto column = Column([](size_t row) {
        return TDWTimestamp(static_cast<short>(1900 + row % 200), static_cast<unsigned short>(1 + row % 12),
                            static_cast<unsigned short>(1 + row % 28), static_cast<unsigned short>(row % 24),
                            static_cast<unsigned short>(row % 60), static_cast<unsigned short>(row % 60),
                            static_cast<unsigned int>(row % 1000) * 1000000U);
    });
    return column;
}
const std::vector<TDWSecondInterval>& SecondCounts()
{
    // The fraction is in microseconds, 0 to 999999, which fits the precision of 6 given to the
    // node's interval type. Every third row is negative.
    static const auto column = Column([](size_t row) {
        return TDWSecondInterval(static_cast<uint32_t>(row % 100000), static_cast<uint32_t>(row % 1000000),
                                 0 == row % 3);
    });
    return column;
}

void BM_DatePlusIntervalDayNode(benchmark::State& state)
{
    RunNode(state, [](const size_t& row, AutoPtr<SqlTypeMetadata>& out_resultType) {
        // The result type is set first because it also serves as the type of the date operand
        // below.
        out_resultType = TypeOf(SQL_TYPE_DATE);
        AutoPtr<SqlTypeMetadata> days = TypeOf(SQL_INTERVAL_DAY);
        return FerrowBench::MakeColumnNode<ETIntervalFunctorAddDateAndIntervalDay>(
            SE_ARITH_ADDITION, out_resultType.Get(), Dates(), days.Get(), DayCounts(), row);
    });
}

void BM_PlainDatePlusDays(benchmark::State& state)
{
    const std::vector<TDWDate>& dates = Dates();
    const std::vector<TDWSingleFieldInterval>& days = DayCounts();
    for (auto _ : state)
    {
        for (size_t row = 0; row < ROWS; ++row)
        {
            // The unsigned magnitude is widened to a signed type, and the flag then picks the
            // direction. Row 3 takes 3 days from 1903-04-04 and gives 1903-04-01; row 4 adds 4
            // days to 1904-05-05 and gives 1904-05-09.
            const long long count = days[row].Value;
            TDWDate result = days[row].IsNegative ? dates[row] - count : dates[row] + count;
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_TimestampPlusIntervalSecondNode(benchmark::State& state)
{
    RunNode(state, [](const size_t& row, AutoPtr<SqlTypeMetadata>& out_resultType) {
        out_resultType = TypeOf(SQL_TYPE_TIMESTAMP);
        AutoPtr<SqlTypeMetadata> seconds = TypeOf(SQL_INTERVAL_SECOND, 6);
        return FerrowBench::MakeColumnNode<ETIntervalFunctorAddTimestampAndIntervalSecond>(
            SE_ARITH_ADDITION, out_resultType.Get(), Timestamps(), seconds.Get(), SecondCounts(), row);
    });
}

void BM_PlainTimestampPlusSeconds(benchmark::State& state)
{
    const std::vector<TDWTimestamp>& timestamps = Timestamps();
    const std::vector<TDWSecondInterval>& seconds = SecondCounts();
    for (auto _ : state)
    {
        for (size_t row = 0; row < ROWS; ++row)
        {
            const TDWSecondInterval& amount = seconds[row];
            // Converts microseconds to the nanoseconds the timestamp calls are given. The largest
            // value, 999999 * 1000 = 999999000, fits 32 bits and stays below a full second.
            const unsigned int nanoseconds = amount.Fraction * 1000U;
            TDWTimestamp result = amount.IsNegative ? timestamps[row].SubtractSeconds(amount.Second, nanoseconds)
                                                    : timestamps[row].AddSeconds(amount.Second, nanoseconds);
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

const std::vector<std::string>& Texts()
{
    // Each text has 16 bytes, all 'a' but one, whose position and letter follow the row: row 17
    // has 's' at index 1. The pattern repeats after 80 rows.
    static const auto column = Column([](size_t row) {
        std::string text(16, 'a');
        text[row % 16] = static_cast<char>('b' + row % 20);
        return text;
    });
    return column;
}

void BM_ConcatenationNode(benchmark::State& state)
{
    RunNode(state, [](const size_t& row, AutoPtr<SqlTypeMetadata>& out_resultType) {
        out_resultType = TypeOf(SQL_VARCHAR);
        // Both leaves read the same column at the same row, so the result is the text followed by
        // itself, 32 bytes. The single VARCHAR type describes both operands and the result.
        return SharedPtr<ETValueExpr>(new ETBinaryArithmeticExprT<ETAddCharFunctor>(
            SE_ARITH_ADDITION, out_resultType.Get(), SharedPtr<ETValueExpr>(new TextValue(Texts(), row)),
            out_resultType.Get(), SharedPtr<ETValueExpr>(new TextValue(Texts(), row))));
    });
}

void BM_PlainTwoMemcpy(benchmark::State& state)
{
    const std::vector<std::string>& texts = Texts();
    // Holds exactly two 16-byte texts. The copies below are not checked against it, so longer
    // values in Texts need a larger buffer.
    std::vector<char> buffer(32);
    for (auto _ : state)
    {
        for (size_t row = 0; row < ROWS; ++row)
        {
            std::memcpy(buffer.data(), texts[row].data(), texts[row].size());
            std::memcpy(buffer.data() + texts[row].size(), texts[row].data(), texts[row].size());
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

// The initialisers of these constants do the registering during static initialisation. Each ties a
// node benchmark to the plain loop over the same columns, so a change to one side's work must be
// repeated in the other.
const auto g_multiply = FerrowBench::RegisterWithReference("BM_NumericMultiplyNode", BM_NumericMultiplyNode,
                                                           "multiply and Round loop", BM_PlainNumericMultiply);
const auto g_divide = FerrowBench::RegisterWithReference("BM_NumericDivideNode", BM_NumericDivideNode,
                                                         "divide and Truncate loop", BM_PlainNumericDivide);
const auto g_dateDays = FerrowBench::RegisterWithReference("BM_DatePlusIntervalDayNode", BM_DatePlusIntervalDayNode,
                                                           "TDWDate loop", BM_PlainDatePlusDays);
const auto g_timestampSeconds =
    FerrowBench::RegisterWithReference("BM_TimestampPlusIntervalSecondNode", BM_TimestampPlusIntervalSecondNode,
                                       "TDWTimestamp loop", BM_PlainTimestampPlusSeconds);
const auto g_concatenation =
    FerrowBench::RegisterWithReference("BM_ConcatenationNode", BM_ConcatenationNode, "two memcpy", BM_PlainTwoMemcpy);

} // namespace
