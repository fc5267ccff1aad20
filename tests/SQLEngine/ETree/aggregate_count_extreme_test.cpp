// COUNT, COUNT(DISTINCT), COUNT(*) and MIN and MAX over fixed-size values,
// driven as the aggregation operator drives them.
#include "aggregate_testing.h"

#include "ExceptionTesting.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETCountAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETCountDistinctAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETCountStarAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETExtremeAggrFn.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::TDWExactNumericType;
using Tavro::Support::TDWSingleFieldInterval;

class CountExtremeTest : public ::testing::Test
{
protected:
    // Supplies the cancel and context arguments that the DISTINCT node needs; the other nodes here
    // do without them.
    ExecutorScope m_scope;
};

// COUNT(*) is no ETAggregateFn: the same group protocol by hand.
int64_t CountStarOf(ETCountStarAggrFn& io_node, size_t in_rows)
{
    // Reset, one Update per row, then a single retrieval. Update takes no argument and there is no
    // operand, so only the number of calls can matter.
    AutoPtr<SqlTypeMetadata> bigint = TypeOf(SQL_BIGINT);
    io_node.Reset();
    for (size_t row = 0; row < in_rows; ++row)
    {
        io_node.Update();
    }
    ETDataRequest request(bigint.Get(), false);
    // Marked NULL beforehand, so the check below proves that the node clears the flag itself. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    request.GetSqlData()->SetNull(true);
    EXPECT_FALSE(io_node.RetrieveData(request));
    EXPECT_FALSE(request.GetSqlData()->IsNull());
    return *static_cast<const int64_t*>(request.GetSqlData()->GetBuffer());
}

TEST_F(CountExtremeTest, CountsSkipNullsCountStarCountsRowsAndEmptyGroupsGiveZero)
{
    struct Case
    {
        const char* m_name;
        std::vector<std::optional<int32_t>> m_values;
        uint64_t m_count;
        uint64_t m_distinct;
    };
    // For 5, NULL, 5 the three nodes must differ: COUNT gives 2, DISTINCT gives 1 and COUNT(*)
    // gives 3, which is taken from the number of values.
    const Case cases[] = {
        {"5, NULL, 5", {5, std::nullopt, 5}, 2, 1},
        {"empty", {}, 0, 0},
        {"all NULL", {std::nullopt, std::nullopt}, 0, 0},
        {"1, 2, 2, 3", {1, 2, 2, 3}, 4, 3},
    };
    AutoPtr<SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
    AutoPtr<SqlTypeMetadata> counted = TypeOf(SQL_BIGINT);
    counted->SetIsUnsigned(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // Each node gets an operand of its own, because reading uses the cells up; a shared one
        // would hand the second node what the first had left.
        ETCountAggrFn count(Probe(Ints(c.m_values)), integer.Get());
        ETCountDistinctAggrFn distinct(Probe(Ints(c.m_values)), integer.Get(), 4, m_scope.Cancel(),
                                       m_scope.Context());
        ETCountStarAggrFn star;
        const auto counts = DriveGroup(count, c.m_values.size(), *counted);
        const auto distincts = DriveGroup(distinct, c.m_values.size(), *counted);
        // DriveGroup reports a NULL result as an empty optional, so this has to stop the test
        // before the values are dereferenced.
        ASSERT_TRUE(counts && distincts) << "a count is never NULL";
        EXPECT_EQ(c.m_count, ValueOf<uint64_t>(*counts));
        EXPECT_EQ(c.m_distinct, ValueOf<uint64_t>(*distincts));
        EXPECT_EQ(static_cast<int64_t>(c.m_values.size()), CountStarOf(star, c.m_values.size()));
        EXPECT_EQ(SE_FUNCT_COUNT, count.GetAggregationType());
        EXPECT_EQ(SE_SET_QUANTIFIER_ALL, count.GetQuantifierType());
        EXPECT_EQ(SE_SET_QUANTIFIER_DISTINCT, distinct.GetQuantifierType());
    }
}

TEST_F(CountExtremeTest, ASecondGroupStartsFromZero)
{
    AutoPtr<SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
    AutoPtr<SqlTypeMetadata> counted = TypeOf(SQL_BIGINT);
    // One operand serves both groups: the first reads 1, 2, 3 and the second reads the remaining
    // NULL. A count carried over would show as 3 instead of 0.
    ETCountAggrFn count(Probe(Ints({1, 2, 3, std::nullopt})), integer.Get());
    EXPECT_EQ(3u, ValueOf<uint64_t>(*DriveGroup(count, 3, *counted)));
    EXPECT_EQ(0u, ValueOf<uint64_t>(*DriveGroup(count, 1, *counted)));
    ETCountStarAggrFn star;
    EXPECT_EQ(7, CountStarOf(star, 7));
    EXPECT_EQ(2, CountStarOf(star, 2));
}

// Fails on the default visit, so the test passes only if the node dispatches to its own visit
// method.
class VisitRecorder : public ETNodeVisitor
{
public:
    void DefaultVisit(ETNode*) override { ADD_FAILURE() << "visited as another node"; }
    void VisitCountStarAggrFn(ETCountStarAggrFn* in_node) override { m_visited = in_node; }
    ETCountStarAggrFn* m_visited = nullptr;
};

TEST_F(CountExtremeTest, CountStarIsAnOpenLeafWithoutChildren)
{
    ETCountStarAggrFn star;
    // Checked before any Open and again after Close: with no operand to open, neither call changes
    // the state.
    EXPECT_TRUE(star.IsOpen());
    EXPECT_EQ(0u, star.GetChildCount());
    EXPECT_EQ(ET_NT_VX_COUNTSTAR, star.GetNodeType());
    // Pins the number as well as the name, so that inserting or reordering enumerators does not go
    // unnoticed.
    EXPECT_EQ(21, static_cast<int>(star.GetNodeType()));
    EXPECT_TRUE(star.IsValueExpr());
    EXPECT_EQ("ETCountStarAggrFn", star.GetLogString().GetAsUTF8());
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetChild", "ETCountStarAggrFn", [&] { star.GetChild(0); }));
    star.Open();
    star.Close();
    EXPECT_TRUE(star.IsOpen());
    VisitRecorder visitor;
    star.AcceptVisitor(&visitor);
    EXPECT_EQ(&star, visitor.m_visited);
}

// MIN or MAX of one group of cells, the result read back as the operand's
// type.
template <class T>
struct ExtremeCase
{
    const char* m_name;
    // The SQL type and the sign flag must agree with T: the metadata is built from these two, the
    // node from T, and nothing here compares them.
    int16_t m_sqlType;
    bool m_isUnsigned;
    bool m_isMax;
    std::vector<TestCell> m_cells;
    // Receives the group's result, empty when it is NULL.
    std::function<void(const std::optional<std::vector<unsigned char>>&)> m_check;
};

template <class T>
AutoPtr<ETAggregateFn> MakeExtreme(bool in_isMax, SharedPtr<ETValueExpr> in_operand, SqlTypeMetadata* in_type)
{
    // MIN and MAX are separate class templates, so the choice is made here once and the rest of
    // the test works through the base class.
    if (in_isMax)
    {
        return AutoPtr<ETAggregateFn>(new ETMaxAggrFn<T>(std::move(in_operand), in_type));
    }
    return AutoPtr<ETAggregateFn>(new ETMinAggrFn<T>(std::move(in_operand), in_type));
}

template <class T>
void RunExtremeCases(const std::vector<ExtremeCase<T>>& in_cases)
{
    for (const ExtremeCase<T>& c : in_cases)
    {
        SCOPED_TRACE(c.m_name);
        // Declared before the node, which gets a raw pointer to it, so it is destroyed after the
        // node. The same metadata describes both operand and result.
        AutoPtr<SqlTypeMetadata> type = TypeOf(c.m_sqlType);
        type->SetIsUnsigned(c.m_isUnsigned);
        AutoPtr<ETAggregateFn> node = MakeExtreme<T>(c.m_isMax, Probe(c.m_cells), type.Get());
        EXPECT_EQ(c.m_isMax ? SE_FUNCT_MAX : SE_FUNCT_MIN, node->GetAggregationType());
        // The group has as many rows as there are cells, so a case without cells runs an empty
        // group.
        c.m_check(DriveGroup(*node, c.m_cells.size(), *type));
    }
}

template <class T>
std::function<void(const std::optional<std::vector<unsigned char>>&)> Is(T in_expected)
{
    // The ASSERT leaves only this lambda, which is enough to protect the dereference. Comparing
    // with == also works for the floating-point cases, as their expected values (0.5, 2.0, -0.25)
    // are exact in binary.
    return [in_expected](const std::optional<std::vector<unsigned char>>& in_value) {
        ASSERT_TRUE(in_value);
        EXPECT_EQ(in_expected, ValueOf<T>(*in_value));
    };
}

template <class T>
std::function<void(const std::optional<std::vector<unsigned char>>&)> IsNull()
{
    return [](const std::optional<std::vector<unsigned char>>& in_value) { EXPECT_FALSE(in_value); };
}

TEST_F(CountExtremeTest, IntegersOrderBySignednessAndSkipNulls)
{
    // The byte of a signed -1 is 0xFF; compared as unsigned it would be 255 and beat 1. In the MIN
    // case a NULL comes first, so the starting value has to be the first non-NULL cell, 7, which
    // -3 then replaces.
    RunExtremeCases<signed char>({
        {"MAX signed -1, 1", SQL_TINYINT, false, true, {TestCell::Of<signed char>(-1), TestCell::Of<signed char>(1)},
         Is<signed char>(1)},
        {"MAX signed 0xFF, 1", SQL_TINYINT, false, true,
         {TestCell::Of<signed char>(static_cast<signed char>(-1)), TestCell::Of<signed char>(1)}, Is<signed char>(1)},
        {"MIN signed with NULLs", SQL_TINYINT, false, false,
         {TestCell::Null(), TestCell::Of<signed char>(7), TestCell::Null(), TestCell::Of<signed char>(-3)},
         Is<signed char>(-3)},
        {"MAX empty", SQL_TINYINT, false, true, {}, IsNull<signed char>()},
        {"MIN all NULL", SQL_TINYINT, false, false, {TestCell::Null(), TestCell::Null()}, IsNull<signed char>()},
    });
    // The same two bytes as in the signed MAX cases, now with the opposite winner: 255 over 1.
    RunExtremeCases<unsigned char>({
        {"MAX unsigned 255, 1", SQL_TINYINT, true, true,
         {TestCell::Of<unsigned char>(255), TestCell::Of<unsigned char>(1)}, Is<unsigned char>(255)},
        {"MIN unsigned 255, 1", SQL_TINYINT, true, false,
         {TestCell::Of<unsigned char>(255), TestCell::Of<unsigned char>(1)}, Is<unsigned char>(1)},
    });
    // The smallest value sits in the middle, and subtracting it from 4 would overflow, so only a
    // true comparison orders it correctly.
    RunExtremeCases<long long>({
        {"MIN bigint", SQL_BIGINT, false, false,
         {TestCell::Of<long long>(4), TestCell::Of<long long>(std::numeric_limits<long long>::min()),
          TestCell::Of<long long>(0)},
         Is<long long>(std::numeric_limits<long long>::min())},
    });
}

TEST_F(CountExtremeTest, NaNGivesWayAndIsTakenAsTheNewerValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN is not equal to itself, so Is<double> could never match it.
    const auto isNaN = [](const std::optional<std::vector<unsigned char>>& in_value) {
        ASSERT_TRUE(in_value);
        EXPECT_TRUE(std::isnan(ValueOf<double>(*in_value)));
    };
    // The held value stays only if it compares strictly better, and each comparison with NaN is
    // false. MAX over 1, NaN, 0.5 therefore goes from 1 to NaN, then to 0.5, and the earlier 1 is
    // forgotten. With NaN last, 1 outlasts 0.5 but gives way to NaN. MIN over 1, NaN, 2 ends at 2
    // in the same way.
    RunExtremeCases<double>({
        {"MAX 1, NaN, 0.5", SQL_DOUBLE, false, true,
         {TestCell::Of(1.0), TestCell::Of(nan), TestCell::Of(0.5)}, Is<double>(0.5)},
        {"MAX 1, 0.5, NaN", SQL_DOUBLE, false, true,
         {TestCell::Of(1.0), TestCell::Of(0.5), TestCell::Of(nan)}, isNaN},
        {"MIN 1, NaN, 2", SQL_DOUBLE, false, false, {TestCell::Of(1.0), TestCell::Of(nan), TestCell::Of(2.0)},
         Is<double>(2.0)},
    });
    RunExtremeCases<float>({
        {"MIN float", SQL_REAL, false, false, {TestCell::Of(2.5f), TestCell::Of(-0.25f)}, Is<float>(-0.25f)},
    });
}

TEST_F(CountExtremeTest, IntervalsOrderBySignFirstAndDecimalsByValue)
{
    const auto day = [](const char* in_text) { return IntervalCell<TDWSingleFieldInterval>(in_text, 9); };
    const auto days = [](const char* in_text) {
        // The check runs later, inside RunExtremeCases, so it keeps its own copy of the expected
        // text.
        return [text = std::string(in_text)](const std::optional<std::vector<unsigned char>>& in_value) {
            ASSERT_TRUE(in_value);
            EXPECT_EQ(text, ValueOf<TDWSingleFieldInterval>(*in_value).ToString());
        };
    };
    // By magnitude alone 5 would beat 3, yet -5 is the minimum because the sign decides first.
    // Between two negatives the smaller magnitude is the greater value; both orders are tried so
    // that position cannot explain the result.
    RunExtremeCases<TDWSingleFieldInterval>({
        {"MIN -5 days, 3 days", SQL_INTERVAL_DAY, false, false, {day("-5"), day("3")}, days("-5")},
        {"MAX -5 days, -2 days", SQL_INTERVAL_DAY, false, true, {day("-5"), day("-2")}, days("-2")},
        {"MAX -2 days, -5 days", SQL_INTERVAL_DAY, false, true, {day("-2"), day("-5")}, days("-2")},
    });
    // Compares the text, not the number, since only the text tells -1.50 from -1.5.
    const auto decimal = [](const char* in_text) {
        return [text = std::string(in_text)](const std::optional<std::vector<unsigned char>>& in_value) {
            ASSERT_TRUE(in_value);
            EXPECT_EQ(text, ValueOf<TDWExactNumericType>(*in_value).ToString(true));
        };
    };
    // The scales differ on purpose. Without their scales 1.5, 1.25 and 1.499 would be 15, 125 and
    // 1499, and the wrong one would win; as text, "10" would sort before "9.99". In the last case
    // the values are equal, so the held one is not strictly greater and the later one replaces it.
    RunExtremeCases<TDWExactNumericType>({
        {"MAX 1.5, 1.25, 1.499", SQL_DECIMAL, false, true, {Decimal("1.5"), Decimal("1.25"), Decimal("1.499")},
         decimal("1.5")},
        {"MIN 10, 9.99, 10.001", SQL_DECIMAL, false, false, {Decimal("10"), Decimal("9.99"), Decimal("10.001")},
         decimal("9.99")},
        {"MAX -1.50, -1.5: the later equal value", SQL_DECIMAL, false, true, {Decimal("-1.50"), Decimal("-1.5")},
         decimal("-1.5")},
    });
}

TEST_F(CountExtremeTest, ASecondGroupAfterResetForgetsTheFirst)
{
    AutoPtr<SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
    // Three groups share these cells: 5 and 9 give 9, then 3 alone gives 3, which a leftover 9
    // would beat, and the NULL alone gives NULL.
    ETMaxAggrFn<int> max(Probe(Ints({5, 9, 3, std::nullopt})), integer.Get());
    EXPECT_EQ(9, ValueOf<int>(*DriveGroup(max, 2, *integer)));
    EXPECT_EQ(3, ValueOf<int>(*DriveGroup(max, 1, *integer)));
    EXPECT_FALSE(DriveGroup(max, 1, *integer));
    // After Close, a group without rows must still be NULL and not show a value from before.
    max.Close();
    EXPECT_FALSE(DriveGroup(max, 0, *integer));
}

TEST_F(CountExtremeTest, LogStringsNameTheClassFamilies)
{
    // The operands have no cells, which is fine here because only the name is asked for and
    // nothing is retrieved. The value type does not appear in the name: MAX over int and over a
    // timestamp give the same string.
    AutoPtr<SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
    AutoPtr<SqlTypeMetadata> timestamp = TypeOf(SQL_TYPE_TIMESTAMP);
    EXPECT_EQ("ETCountAggrFn", ETCountAggrFn(Probe({}), integer.Get()).GetLogString().GetAsUTF8());
    EXPECT_EQ("ETCountDistinctAggrFn",
              ETCountDistinctAggrFn(Probe({}), integer.Get(), 4, m_scope.Cancel(), m_scope.Context())
                  .GetLogString()
                  .GetAsUTF8());
    EXPECT_EQ("ETMaxAggrFn", ETMaxAggrFn<int>(Probe({}), integer.Get()).GetLogString().GetAsUTF8());
    EXPECT_EQ("ETMinAggrFn", ETMinAggrFn<int>(Probe({}), integer.Get()).GetLogString().GetAsUTF8());
    EXPECT_EQ("ETMaxAggrFn", ETMaxAggrFn<Tavro::Support::TDWTimestamp>(Probe({}), timestamp.Get())
                                 .GetLogString()
                                 .GetAsUTF8());
}

} // namespace
