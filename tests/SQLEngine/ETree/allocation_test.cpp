// Evaluating a condition row after row touches the heap only when the tree
// is built: every node reuses its request and holder (comparisons and IN
// included). The same holds for the updates of the fixed-size aggregates.
#include "ArithmeticCondition.h"
#include "ArrayColumnValue.h"
#include "DSI/DSIColumnMetadata.h"
#include "FakeRelation.h"
#include "RowColumnValue.h"
#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETAvgAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETCountAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETExtremeAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETSumAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETVarianceAggrFn.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETConcatenationFunctors.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETDateTimeArithmeticInstances.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETIntervalArithmeticInstances.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETNumericArithmeticInstances.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "AllocationCounting.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <string>
#include <vector>

using namespace ETreeTesting;

// This test has no warm-up pass, unlike the tests built on the helpers below: the first evaluation
// of each row is already counted, so a node that reserved its memory lazily would fail here.
TEST(ConditionAllocationTest, EvaluatingRowsAllocatesNothing)
{
    const size_t rows = 1000;
    const NullableIntColumn a = MakeColumn(rows, 3);
    const NullableIntColumn b = MakeColumn(rows, 5);
    const NullableIntColumn c = MakeColumn(rows, 7);
    // The condition is built around this variable and the loop below moves it, so advancing `row`
    // is what moves a, b and c to the next row together. It is declared before the condition and
    // therefore outlives it.
    size_t row = 0;
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type =
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(SQL_INTEGER);
    Tavro::Support::AutoPtr<Tavro::SQLEngine::ETBooleanExpr> condition =
        MakeNullTestCondition(type.Get(), a, b, c, row);
    // Open comes before the probe is made, so whatever opening the tree costs stays out of the
    // count.
    condition->Open();

    size_t matches = 0;
    size_t expected = 0;
    // The probe is made last, after the columns, the tree and the counters exist. Moving it up
    // would count the building of the tree as if it were evaluation.
    const FerrowTest::AllocationProbe probe;
    for (row = 0; row < rows; ++row)
    {
        // Only ET_TRUE adds to the matches; any other outcome adds nothing. The plain function is
        // called with the same `row`, so the two sums are built from the same rows.
        matches += (Tavro::SQLEngine::ET_TRUE == condition->Evaluate()) ? 1 : 0;
        expected += PlainNullTest(a, b, c, row) ? 1 : 0;
    }
    // The count is checked ahead of the other expectations, so nothing those do on failure can be
    // added to it.
    EXPECT_EQ(0, probe.Count());
    EXPECT_EQ(expected, matches);
    // With the next line this demands a mix of results. A condition stuck on one row, or one that
    // gives the same answer for each row, would produce 0 or 1000 matches and fail.
    EXPECT_LT(0u, matches);
    EXPECT_GT(rows, matches);
}

namespace {

// Evaluates the condition over every row once to warm the holders up (a
// character holder grows to the longest value), then once more while
// counting allocations; answers the count and checks both passes agree.
size_t AllocationsOfSecondPass(Tavro::SQLEngine::ETBooleanExpr& io_condition, size_t& io_row, size_t in_rows)
{
    // This vector grows by push_back and so allocates, which is harmless because the probe does
    // not exist yet.
    std::vector<Tavro::SQLEngine::ETBoolean> first;
    // The loop variable is the caller's own, the one the value nodes under the condition were
    // built with. A local counter here would leave the condition looking at a single row.
    for (io_row = 0; io_row < in_rows; ++io_row)
    {
        first.push_back(io_condition.Evaluate());
    }
    // Sized up front, so the counted loop only assigns elements. A push_back there would allocate
    // and be blamed on the condition.
    std::vector<Tavro::SQLEngine::ETBoolean> second(in_rows);
    const FerrowTest::AllocationProbe probe;
    for (io_row = 0; io_row < in_rows; ++io_row)
    {
        second[io_row] = io_condition.Evaluate();
    }
    // The count is read before the vectors are compared, because a mismatch makes the test
    // framework build a message on the heap.
    const size_t allocations = probe.Count();
    EXPECT_EQ(first, second);
    return allocations;
}

} // namespace

// Covers an integer comparison, a character comparison and an IN predicate. The helper only checks
// that two passes agree, so this test guards allocation and repeatability, not the truth of each
// answer.
TEST(ConditionAllocationTest, ComparingRowsAllocatesNothing)
{
    using namespace Tavro::SQLEngine;
    using Tavro::Support::AutoPtr;
    using Tavro::Support::SharedPtr;
    Tavro::Support::SqlTypeMetadataFactory* types =
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance();
    AutoPtr<Tavro::Support::SqlTypeMetadata> integer = types->CreateNewSqlTypeMetadata(SQL_INTEGER);
    AutoPtr<Tavro::Support::SqlTypeMetadata> varchar = types->CreateNewSqlTypeMetadata(SQL_VARCHAR);
    DSIExtFunctorFactory functors;
    const Tavro::DSI::DSIColumnMetadata column;
    // For the comparison with 5 these hold values below, above and equal to it: 1, 3 and 2 are
    // less, 9 and 7 are greater, and 5 occurs twice.
    const std::vector<int32_t> integers = {5, 1, 9, 3, 7, 5, 2};
    // The lengths go up and down: one character, five with trailing blanks, none, eight, two, one.
    // A character holder that grows on demand must have reached the longest text in the first
    // pass, and must not give its memory back for the shorter ones.
    const std::vector<std::string> texts = {"a", "abc  ", "", "abcdefgh", "ab", "x"};
    // One variable drives the three expressions in turn. The helper restarts it at 0 for each
    // pass, so the value left by an earlier expression does not matter.
    size_t row = 0;

    AutoPtr<ETBooleanExpr> lessThan = ETComparisonFactory::MakeNewComparison(
        SE_COMP_LT, integer.Get(), column, SharedPtr<ETValueExpr>(new ArrayColumnValue<int32_t>(integers, row)),
        SharedPtr<ETValueExpr>(new ConstantValue<int32_t>(5)), &functors, false);
    EXPECT_EQ(0u, AllocationsOfSecondPass(*lessThan, row, integers.size()));

    // The left side follows `row`, while the right side is built without it and stays at the one
    // text.
    AutoPtr<ETBooleanExpr> textEqual = ETComparisonFactory::MakeNewComparison(
        SE_COMP_EQ, varchar.Get(), column, SharedPtr<ETValueExpr>(new TextValue(texts, row)),
        SharedPtr<ETValueExpr>(new TextValue("abc")), &functors, true);
    EXPECT_EQ(0u, AllocationsOfSecondPass(*textEqual, row, texts.size()));

    std::vector<FakeRelation::Row> subqueryRows;
    // Of the integers above, 1, 3 and 2 are in this list while 5, 9 and 7 are not, so rows that
    // find a match and rows that must look through the whole list both occur.
    for (int32_t value : {4, 3, 2, 1})
    {
        subqueryRows.push_back({TestCell::Int32(value)});
    }
    // The rows are moved into the relation, so `subqueryRows` must not be read after this
    // statement.
    AutoPtr<ETBooleanExpr> in = ETComparisonFactory::MakeNewInPredicate(
        integer.Get(), column, SharedPtr<ETValueExpr>(new ArrayColumnValue<int32_t>(integers, row)),
        AutoPtr<ETRelationalExpr>(new FakeRelation({SQL_INTEGER}, std::move(subqueryRows))), &functors, false);
    // The IN predicate is opened before the helper runs, whereas the two comparisons above are
    // evaluated without it. Any cost of opening therefore falls before both passes.
    in->Open();
    EXPECT_EQ(0u, AllocationsOfSecondPass(*in, row, integers.size()));
}

TEST(ConditionAllocationTest, ComputingRowsAllocatesNothing)
{
    using namespace Tavro::SQLEngine;
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> integer =
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(SQL_INTEGER);
    const std::vector<int32_t> values = {5, 1, 9, 3, 7, 5, 2};
    // Column plus one gives 6, 2, 10, 4, 8, 6 and 3, so against a bound of 5 the rows holding 5,
    // 9, 7 and 5 satisfy the condition: four matches. The parameter is built from the address of
    // this local, which is declared first and so outlives it.
    const int32_t bound = 5;
    Tavro::Support::SharedPtr<ETParameterData> parameter(new ETParameterData(&bound, sizeof(bound), false, nullptr));
    size_t row = 0;
    Tavro::Support::AutoPtr<ETBooleanExpr> condition =
        MakeColumnPlusOneGreaterThanParameter(integer.Get(), values, row, parameter);
    EXPECT_EQ(0u, AllocationsOfSecondPass(*condition, row, values.size()));
    size_t matches = 0;
    // A third, uncounted pass checks the answers themselves, since the helper only proves that its
    // own two passes agree. A node that was wrong the same way twice would get past it.
    for (row = 0; row < values.size(); ++row)
    {
        matches += (ET_TRUE == condition->Evaluate()) ? 1 : 0;
    }
    EXPECT_EQ(PlainColumnPlusOneGreaterThan(values, bound), matches);
}

namespace {

// Retrieves the node's value for every row twice into one result holder (the
// first pass lets a character result grow to its longest value) and answers
// the allocations of the second pass.
size_t ValueAllocationsOfSecondPass(Tavro::SQLEngine::ETValueExpr& io_node, Tavro::Support::SqlTypeMetadata* in_type,
                                    size_t& io_row, size_t in_rows)
{
    // One holder serves both passes. With a fresh holder for the second pass, a long character
    // result would have to grow again inside the counted loop.
    Tavro::SQLEngine::ETDataRequest result(in_type, true);
    for (io_row = 0; io_row < in_rows; ++io_row)
    {
        io_node.RetrieveData(result);
    }
    // Made only after the first pass has finished, so growth of the result and of the operands'
    // holders is not counted.
    const FerrowTest::AllocationProbe probe;
    for (io_row = 0; io_row < in_rows; ++io_row)
    {
        io_node.RetrieveData(result);
    }
    return probe.Count();
}

// Builds a binary node that runs functor F over two columns. Both operands share the reference
// `in_row`, so they advance in step; the caller's variable must outlive the node, and both vectors
// need an element for each row visited. The node is given SE_ARITH_ADDITION whatever F is, so its
// operator says nothing about which functor it runs.
template <class F, class L, class R>
Tavro::Support::SharedPtr<Tavro::SQLEngine::ETValueExpr>
ColumnNode(Tavro::Support::SqlTypeMetadata* in_leftType, const std::vector<L>& in_left,
           Tavro::Support::SqlTypeMetadata* in_rightType, const std::vector<R>& in_right, const size_t& in_row)
{
    using namespace Tavro::SQLEngine;
    return Tavro::Support::SharedPtr<ETValueExpr>(new ETBinaryArithmeticExprT<F>(
        SE_ARITH_ADDITION, in_leftType,
        Tavro::Support::SharedPtr<ETValueExpr>(new ArrayColumnValue<L>(in_left, in_row)), in_rightType,
        Tavro::Support::SharedPtr<ETValueExpr>(new ArrayColumnValue<R>(in_right, in_row))));
}

} // namespace

// Three nodes are checked in turn: an exact product, a timestamp moved by an interval and a joined
// string. Only allocations are asserted, not the computed values.
TEST(ConditionAllocationTest, ExactDateTimeAndStringRowsAllocateNothing)
{
    using namespace Tavro::SQLEngine;
    using Tavro::Support::TDWExactNumericType;
    using Tavro::Support::TDWTimestamp;
    Tavro::Support::SqlTypeMetadataFactory* types =
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance();
    size_t row = 0;

    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> numeric = types->CreateNewSqlTypeMetadata(SQL_NUMERIC);
    // Precision and scale are set before the node and the result holder are made from this
    // metadata.
    numeric->SetPrecision(18);
    numeric->SetScale(2);
    const std::vector<TDWExactNumericType> prices = {TDWExactNumericType(12345LL, 2), TDWExactNumericType(-7LL, 3),
                                                     TDWExactNumericType(999999LL, 1)};
    // The same vector is given for both sides, so each row multiplies a price by itself.
    Tavro::Support::SharedPtr<ETValueExpr> product =
        ColumnNode<ETMultiplyFunctorT<TDWExactNumericType, TDWExactNumericType, TDWExactNumericType>>(
            numeric.Get(), prices, numeric.Get(), prices, row);
    EXPECT_EQ(0u, ValueAllocationsOfSecondPass(*product, numeric.Get(), row, prices.size()));

    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> timestamp =
        types->CreateNewSqlTypeMetadata(SQL_TYPE_TIMESTAMP);
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> seconds =
        types->CreateNewSqlTypeMetadata(SQL_INTERVAL_SECOND);
    const std::vector<TDWTimestamp> times = {TDWTimestamp(2000, 1, 1, 0, 0, 0, 0),
                                             TDWTimestamp(1999, 12, 31, 23, 59, 59, 5)};
    // There is one amount for each timestamp because one row number indexes both vectors. 90000
    // seconds is more than the 86400 of a day, so the second row has to carry into the date.
    const std::vector<Tavro::Support::TDWSecondInterval> amounts = {Tavro::Support::TDWSecondInterval(5, 1, false),
                                                                    Tavro::Support::TDWSecondInterval(90000, 0, true)};
    Tavro::Support::SharedPtr<ETValueExpr> moved =
        ColumnNode<ETIntervalFunctorAddTimestampAndIntervalSecond>(timestamp.Get(), times, seconds.Get(), amounts, row);
    EXPECT_EQ(0u, ValueAllocationsOfSecondPass(*moved, timestamp.Get(), row, times.size()));

    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> varchar = types->CreateNewSqlTypeMetadata(SQL_VARCHAR);
    // The second text joined to itself is 600 characters long, far beyond the others, so the
    // result holder has to grow in the first pass and keep that size for the second.
    const std::vector<std::string> texts = {"a", std::string(300, 'x'), "", "abcdefgh"};
    // Spelled out rather than made by ColumnNode, which wraps its columns in ArrayColumnValue,
    // while text operands come from TextValue.
    Tavro::Support::SharedPtr<ETValueExpr> joined(new ETBinaryArithmeticExprT<ETAddCharFunctor>(
        SE_ARITH_ADDITION, varchar.Get(), Tavro::Support::SharedPtr<ETValueExpr>(new TextValue(texts, row)),
        varchar.Get(), Tavro::Support::SharedPtr<ETValueExpr>(new TextValue(texts, row))));
    EXPECT_EQ(0u, ValueAllocationsOfSecondPass(*joined, varchar.Get(), row, texts.size()));
}

TEST(ConditionAllocationTest, IntervalRowsAllocateNothing)
{
    using namespace Tavro::SQLEngine;
    using Tavro::Support::TDWDaySecondInterval;
    using Tavro::Support::TDWYearMonthInterval;
    Tavro::Support::SqlTypeMetadataFactory* types =
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance();
    size_t row = 0;

    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> daySecond =
        types->CreateNewSqlTypeMetadata(SQL_INTERVAL_DAY_TO_SECOND);
    daySecond->SetLengthOrIntervalPrecision(9);
    // Each span is added to itself. At six fractional digits, 999999 twice is 1999998, so one
    // second is carried and 999998 remains; the second span exercises the small value with the
    // flag set.
    const std::vector<TDWDaySecondInterval> spans = {TDWDaySecondInterval(1, 2, 3, 4, 999999, false),
                                                     TDWDaySecondInterval(0, 0, 0, 0, 2, true)};
    Tavro::Support::SharedPtr<ETValueExpr> sum =
        ColumnNode<ETAddIntervalSecondFunctorT<TDWDaySecondInterval, TDWDaySecondInterval, TDWDaySecondInterval>>(
            daySecond.Get(), spans, daySecond.Get(), spans, row);
    EXPECT_EQ(0u, ValueAllocationsOfSecondPass(*sum, daySecond.Get(), row, spans.size()));

    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> yearMonth =
        types->CreateNewSqlTypeMetadata(SQL_INTERVAL_YEAR_TO_MONTH);
    yearMonth->SetLengthOrIntervalPrecision(9);
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> integer = types->CreateNewSqlTypeMetadata(SQL_INTEGER);
    // One year eleven months is 23 months, times 3 is 69 months or 5 years 9 months. Twenty years
    // times 7 is 140 years, three leading digits, which the precision of 9 leaves room for.
    const std::vector<TDWYearMonthInterval> terms = {TDWYearMonthInterval(1, 11, false),
                                                     TDWYearMonthInterval(20, 0, true)};
    const std::vector<int> factors = {3, -7};
    Tavro::Support::SharedPtr<ETValueExpr> product =
        ColumnNode<ETMultiplyIntervalFunctorT<TDWYearMonthInterval, TDWYearMonthInterval, int>>(
            yearMonth.Get(), terms, integer.Get(), factors, row);
    EXPECT_EQ(0u, ValueAllocationsOfSecondPass(*product, yearMonth.Get(), row, terms.size()));

    // The factors now serve as divisors. Neither 23 months by 3 nor 240 months by 7 divides
    // evenly, so both rows leave a remainder.
    Tavro::Support::SharedPtr<ETValueExpr> quotient =
        ColumnNode<ETDivideFunctorT<TDWYearMonthInterval, TDWYearMonthInterval, int>>(yearMonth.Get(), terms,
                                                                                       integer.Get(), factors, row);
    EXPECT_EQ(0u, ValueAllocationsOfSecondPass(*quotient, yearMonth.Get(), row, terms.size()));
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> real = types->CreateNewSqlTypeMetadata(SQL_DOUBLE);
    const std::vector<double> divisors = {2.5, -0.75};
    Tavro::Support::SharedPtr<ETValueExpr> secondsQuotient =
        ColumnNode<ETDivideIntervalSecondFunctorT<TDWDaySecondInterval, TDWDaySecondInterval, double>>(
            daySecond.Get(), spans, real.Get(), divisors, row);
    EXPECT_EQ(0u, ValueAllocationsOfSecondPass(*secondsQuotient, daySecond.Get(), row, spans.size()));
}

namespace {

// Updates of one group after a first group has run; answers the allocations.
// Arguments beyond the operand and its metadata follow the result type.
template <class Node, class T, class... Extra>
long AllocationsOfUpdates(const std::vector<T>& in_values, int16_t in_sqlType, int16_t in_resultType,
                          Extra... in_extra)
{
    using namespace Tavro::SQLEngine;
    Tavro::Support::SqlTypeMetadataFactory* types =
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance();
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type = types->CreateNewSqlTypeMetadata(in_sqlType);
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> resultType =
        types->CreateNewSqlTypeMetadata(in_resultType);
    // The operand type alone is tested, yet both types are changed: callers that pass an interval
    // operand must also ask for an interval result.
    if (type->IsIntervalType())
    {
        type->SetLengthOrIntervalPrecision(9);
        resultType->SetLengthOrIntervalPrecision(9);
    }
    size_t row = 0;
    Node node(Tavro::Support::SharedPtr<ETValueExpr>(new ArrayColumnValue<T>(in_values, row)), type.Get(),
              in_extra...);
    ETDataRequest result(resultType.Get(), true);
    // Group 0 warms the node up and group 1 is measured. Both run Reset and then one Update per
    // value, so the second also shows that Reset leaves the node ready for use without new memory.
    for (int group = 0; group < 2; ++group)
    {
        // Reset stands before the probe, so its own cost is not part of the count.
        node.Reset();
        const FerrowTest::AllocationProbe probe;
        for (row = 0; row < in_values.size(); ++row)
        {
            node.Update();
        }
        // Returning here skips RetrieveData for the second group, so only the updates lie between
        // the probe and its reading.
        if (1 == group)
        {
            return probe.Count();
        }
        // Fetching the first group's result completes an ordinary Reset, Update, RetrieveData
        // cycle before the measured group begins.
        node.RetrieveData(result);
    }
    // The loop returns during its second round, so this is not reached; it satisfies the compiler,
    // and -1 could not pass for the expected 0 anyway.
    return -1;
}

// One group's values in each of the types the fixed-size aggregates take.
struct AggregateColumns
{
    // The integers have a default initializer, so they are complete before this body runs and the
    // other three columns can be derived from them.
    AggregateColumns()
    {
        for (const int32_t value : m_integers)
        {
            m_doubles.push_back(value * 0.5);
            m_decimals.emplace_back(static_cast<long long>(value) * 125, 2);
            // With 23:59:59.999999 behind the days, adding two such spans carries through each
            // field. The last argument is true only for even values, which here means only the
            // final 2, so a group mixes both settings of the flag.
            m_intervals.emplace_back(static_cast<uint32_t>(value), 23, 59, 59, 999999U, 0 == value % 2);
        }
    }

    const std::vector<int32_t> m_integers = {5, 1, 9, 3, 7, 5, 2};
    std::vector<double> m_doubles;
    std::vector<Tavro::Support::TDWExactNumericType> m_decimals;
    std::vector<Tavro::Support::TDWDaySecondInterval> m_intervals;
};

} // namespace

TEST(AggregateAllocationTest, UpdatesOfSumAndAvgAllocateNothing)
{
    using namespace Tavro::SQLEngine;
    using Tavro::Support::TDWDaySecondInterval;
    using Tavro::Support::TDWExactNumericType;
    const AggregateColumns columns;
    const std::vector<int32_t>& integers = columns.m_integers;
    const std::vector<TDWExactNumericType>& decimals = columns.m_decimals;
    const std::vector<TDWDaySecondInterval>& intervals = columns.m_intervals;
    // The extra parentheses are needed: without them the preprocessor would split the macro's
    // arguments at the commas inside the template argument list.
    EXPECT_EQ(0, (AllocationsOfUpdates<ETSumAggrFn<double, int32_t>>(integers, SQL_INTEGER, SQL_DOUBLE)));
    EXPECT_EQ(0, (AllocationsOfUpdates<ETAvgAggrFn<double, int32_t>>(integers, SQL_INTEGER, SQL_DOUBLE)));
    EXPECT_EQ(0, (AllocationsOfUpdates<ETSumAggrFn<TDWExactNumericType, TDWExactNumericType>>(decimals, SQL_DECIMAL, SQL_DECIMAL)));
    EXPECT_EQ(0, (AllocationsOfUpdates<ETAvgAggrFn<TDWExactNumericType, TDWExactNumericType>>(decimals, SQL_DECIMAL, SQL_DECIMAL)));
    EXPECT_EQ(0, (AllocationsOfUpdates<ETSumIntervalSecondAggrFn<TDWDaySecondInterval, TDWDaySecondInterval>>(
                     intervals, SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_DAY_TO_SECOND)));
    EXPECT_EQ(0, (AllocationsOfUpdates<ETAvgIntervalSecondAggrFn<TDWDaySecondInterval, TDWDaySecondInterval>>(
                     intervals, SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_DAY_TO_SECOND)));
}

// COUNT, MIN and MAX over fixed-size values, and the statistics, keep their
// running state in place: a row's update allocates nothing.
TEST(AggregateAllocationTest, UpdatesOfCountExtremesAndStatisticsAllocateNothing)
{
    using namespace Tavro::SQLEngine;
    using Tavro::Support::TDWDaySecondInterval;
    using Tavro::Support::TDWExactNumericType;
    const AggregateColumns columns;
    const std::vector<int32_t>& integers = columns.m_integers;
    const std::vector<double>& doubles = columns.m_doubles;
    const std::vector<TDWExactNumericType>& decimals = columns.m_decimals;
    const std::vector<TDWDaySecondInterval>& intervals = columns.m_intervals;
    EXPECT_EQ(0, (AllocationsOfUpdates<ETCountAggrFn>(integers, SQL_INTEGER, SQL_BIGINT)));
    EXPECT_EQ(0, (AllocationsOfUpdates<ETMaxAggrFn<int32_t>>(integers, SQL_INTEGER, SQL_INTEGER)));
    EXPECT_EQ(0, (AllocationsOfUpdates<ETMinAggrFn<double>>(doubles, SQL_DOUBLE, SQL_DOUBLE)));
    EXPECT_EQ(0, (AllocationsOfUpdates<ETMaxAggrFn<TDWExactNumericType>>(decimals, SQL_DECIMAL, SQL_DECIMAL)));
    EXPECT_EQ(0, (AllocationsOfUpdates<ETMinAggrFn<TDWDaySecondInterval>>(intervals, SQL_INTERVAL_DAY_TO_SECOND,
                                                                          SQL_INTERVAL_DAY_TO_SECOND)));
    // The trailing bool travels through `in_extra` to the node's constructor. The variance nodes
    // here get false and the standard deviation gets true, so both settings are run.
    EXPECT_EQ(0, (AllocationsOfUpdates<ETVarAggrFn<double, double>>(doubles, SQL_DOUBLE, SQL_DOUBLE, false)));
    EXPECT_EQ(0, (AllocationsOfUpdates<ETStdDevAggrFn<double, int32_t>>(integers, SQL_INTEGER, SQL_DOUBLE, true)));
    EXPECT_EQ(0, (AllocationsOfUpdates<ETVarExactNumAggrFn>(decimals, SQL_DECIMAL, SQL_DECIMAL, false)));
}
