// The aggregate node base, the DISTINCT machinery over the sorted temporary
// table, and SUM and AVG over every family, driven as the aggregation
// operator drives them.
#include "aggregate_testing.h"

#include "ExceptionTesting.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETAvgAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETAvgDistinctAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETSumAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETSumDistinctAggrFn.h"
#include "SQLEngine/ETree/Value/ETDistinctAggregateFn.h"
#include "SQLEngine/ETree/Value/ETDistinctValueStore.h"
#include "DSI/SwapFile.h"
#include "Support/TavroSettingReader.h"
#include "swap_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::TDWExactNumericType;

// The memory configuration of the swap tests: a budget of 1 MiB, which a
// few hundred thousand values overflow.
::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new FerrowTest::SwapEnvironment());

template <class Interval>
TestCell SecondCell(const char* in_text, uint32_t in_leading, uint32_t in_fraction)
{
    Interval value;
    value.Set(in_text, std::strlen(in_text), in_leading, in_fraction, true);
    return TestCell::Of(value);
}

// Counts the visits of CalculateValue and the distinct values it saw; a test
// may have it try GetDistinctValue off a value, or cancel after the first.
class RecordingDistinct : public ETDistinctAggregateFn<double, int32_t>
{
public:
    // The 4 is the size of an int32_t value. The node is labelled SE_FUNCT_SUM, but its result is
    // the number of distinct values, as CalculateValue shows.
    RecordingDistinct(SharedPtr<ETValueExpr> in_operand, SqlTypeMetadata* in_type, ExecutorScope& io_scope)
        : ETDistinctAggregateFn(std::move(in_operand), in_type, 4, SE_FUNCT_SUM, io_scope.Cancel(),
                                io_scope.Context()),
          m_scope(io_scope)
    {
    }

    Tavro::Support::tavro_wstring GetLogString() const override { return Tavro::Support::tavro_wstring("Recording"); }

    // The base calls this when a result is first asked for. It walks the store to the end and
    // returns true when there was no value, which makes the result NULL. The list is cleared
    // first, so a walk repeated after an error does not add to the old entries.
    bool CalculateValue(double& out_value) override
    {
        ++m_calculations;
        m_values.clear();
        // Before the first move no value is current; the same hook runs again after the last one,
        // so both ends of the walk are tried.
        if (m_readOffValue)
        {
            m_readOffValue();
        }
        // The move comes before each read: GetDistinctValue is valid only after a move that
        // returned true.
        while (MoveToNextDistinctValue())
        {
            int32_t value = 0;
            GetDistinctValue(value);
            m_values.push_back(value);
            if (m_cancelAfterFirst)
            {
                // The flag is set while a value is current, so it is the next
                // MoveToNextDistinctValue that meets it and raises.
                m_scope.Context()->SetIsCanceled(true);
            }
        }
        if (m_readOffValue)
        {
            m_readOffValue();
        }
        out_value = static_cast<double>(m_values.size());
        return m_values.empty();
    }

    void ReadOffValue()
    {
        int32_t value = 0;
        GetDistinctValue(value);
    }

    // Held by reference to set the cancel flag, so the scope has to outlive the node; in the tests
    // it is the fixture's member.
    ExecutorScope& m_scope;
    int m_calculations = 0;
    std::vector<int32_t> m_values;
    // Empty by default, and an empty function converts to false, so the hook is skipped unless a
    // test sets it.
    std::function<void()> m_readOffValue;
    bool m_cancelAfterFirst = false;
};

// Reads the operand request's maximum size, for the base's sizing rule.
class SizeProbe : public ETAggregateFn
{
public:
    SizeProbe(SharedPtr<ETValueExpr> in_operand, SqlTypeMetadata* in_type)
        : ETAggregateFn(std::move(in_operand), in_type, SE_FUNCT_MAX, SE_SET_QUANTIFIER_ALL)
    {
    }
    Tavro::Support::tavro_wstring GetLogString() const override { return Tavro::Support::tavro_wstring("SizeProbe"); }
    // These overrides only make the class concrete: the test builds the node and reads the size
    // that the base has put into the operand request.
    void Reset() override {}
    void Update() override {}
    bool RetrieveData(ETDataRequest&) override { return false; }
    int64_t MaxSize() const { return m_operandRequest.GetMaxSize(); }
};


class AggregateTest : public ::testing::Test
{
protected:
    ExecutorScope m_scope;
};

TEST_F(AggregateTest, TheBaseReportsItsKindsAndSizesLongOperandsToTheCachedPrefix)
{
    AutoPtr<SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
    SharedPtr<ETValueExpr> operand = Probe(Ints({1}));
    ETSumAggrFn<double, int32_t> sum(operand, integer.Get());
    EXPECT_EQ(16, sum.GetNodeType());
    EXPECT_EQ(1u, sum.GetChildCount());
    // The node shares the operand and does not copy it, so its child is the same object.
    EXPECT_EQ(operand.Get(), sum.GetChild(0));
    EXPECT_EQ(SE_SET_QUANTIFIER_ALL, sum.GetQuantifierType());
    EXPECT_EQ(SE_FUNCT_SUM, sum.GetAggregationType());
    EXPECT_EQ("ETSumAggrFn", sum.GetLogString().GetAsUTF8());

    ETAvgDistinctAggrFn<double, int32_t> distinct(operand, integer.Get(), 4, 0, m_scope.Cancel(), m_scope.Context());
    EXPECT_EQ(23, distinct.GetNodeType());
    EXPECT_EQ(SE_SET_QUANTIFIER_DISTINCT, distinct.GetQuantifierType());
    EXPECT_EQ(SE_FUNCT_AVG, distinct.GetAggregationType());

    const struct
    {
        // The long types are limited to 256 bytes, the prefix that a temporary table keeps in its
        // rows; for the others -1 asks for the whole value.
        int16_t m_type;
        int64_t m_maxSize;
    } sizes[] = {{SQL_LONGVARCHAR, 256}, {SQL_WLONGVARCHAR, 256}, {SQL_LONGVARBINARY, 256},
                 {SQL_VARCHAR, -1},      {SQL_WCHAR, -1},         {SQL_VARBINARY, -1}};
    for (const auto& size : sizes)
    {
        AutoPtr<SqlTypeMetadata> type = TypeOf(size.m_type);
        EXPECT_EQ(size.m_maxSize, SizeProbe(Probe({TestCell::Text("x")}), type.Get()).MaxSize()) << size.m_type;
    }
}

TEST_F(AggregateTest, CloseClosesTheOperandAndLeavesTheResetState)
{
    AutoPtr<SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
    AutoPtr<SqlTypeMetadata> result = TypeOf(SQL_DOUBLE);
    // Declared before the node, so the log still exists while the node and its operand are
    // destroyed.
    std::vector<std::string> calls;
    auto* probe = new ProbeValue(Ints({4, 5}), "operand");
    probe->m_calls = &calls;
    ETAvgAggrFn<double, int32_t> avg(Shared(probe), integer.Get());
    // Open and Close have to reach the operand once each and in this order, which the log below
    // shows.
    avg.Open();
    EXPECT_TRUE(avg.IsOpen());
    avg.Update();
    avg.Update();
    avg.Close();
    EXPECT_FALSE(avg.IsOpen());
    EXPECT_EQ((std::vector<std::string>{"operand Open", "operand Close"}), calls);
    ETDataRequest request(result.Get(), false);
    avg.RetrieveData(request);
    // Before Close the node held the sum 9 over two rows, a mean of 4.5; a NULL here shows that
    // both are forgotten, as after Reset.
    EXPECT_TRUE(request.GetSqlData()->IsNull());
}

TEST_F(AggregateTest, TheDistinctStoreVisitsEachValueOnceInOrderAndCalculatesOncePerGroup)
{
    AutoPtr<SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
    AutoPtr<SqlTypeMetadata> result = TypeOf(SQL_DOUBLE);
    // Group one: 5, NULL, 3, 5, 3; group two: empty; group three: 7, 7.
    RecordingDistinct node(Probe(Ints({5, std::nullopt, 3, 5, 3, 7, 7})), integer.Get(), m_scope);
    // The result is the number of distinct values: the five rows hold 3 and 5 twice each and a
    // NULL, which is left out.
    EXPECT_EQ(2.0, ValueOf<double>(*DriveGroup(node, 5, *result)));
    EXPECT_EQ((std::vector<int32_t>{3, 5}), node.m_values);
    EXPECT_EQ(1, node.m_calculations) << "the result is cached";

    // A group without rows still calculates once: CalculateValue finds nothing, returns true and
    // the result is NULL. The count goes from 1 to 2.
    EXPECT_FALSE(DriveGroup(node, 0, *result));
    EXPECT_TRUE(node.m_values.empty());
    EXPECT_EQ(2, node.m_calculations);

    EXPECT_EQ(1.0, ValueOf<double>(*DriveGroup(node, 2, *result)));
    // 3 and 5 are gone, so the store was emptied between the groups.
    EXPECT_EQ((std::vector<int32_t>{7}), node.m_values);

    // Close keeps the cached result; the next Reset forgets it.
    node.Close();
    ETDataRequest request(result.Get(), false);
    node.RetrieveData(request);
    // One calculation for each of the three groups; the read after Close takes the cached result
    // and adds none.
    EXPECT_EQ(3, node.m_calculations);
}

TEST_F(AggregateTest, DistinctValuesReadOffAValueOrInTheWrongStateRaise)
{
    AutoPtr<SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
    AutoPtr<SqlTypeMetadata> result = TypeOf(SQL_DOUBLE);
    RecordingDistinct node(Probe(Ints({1})), integer.Get(), m_scope);
    // The lambda runs inside CalculateValue, before and after the walk, and catches the error
    // there, so the result is still calculated.
    node.m_readOffValue = [&] {
        EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetDistinctValue", "ETDistinctAggregateFn",
                                   [&] { node.ReadOffValue(); }));
    };
    EXPECT_EQ(1.0, ValueOf<double>(*DriveGroup(node, 1, *result)));

    // The store goes through a fixed order: AppendCell and WriteData for each value, then MoveNext
    // and RetrieveValue, then Reset. Several calls below leave this order on purpose and expect
    // InvalidOperation each time.
    ETDistinctValueStore store(integer.Get(), 4, 16384, 8, m_scope.Cancel(), m_scope.Context());
    ETDataRequest value(integer.Get(), true);
    *static_cast<int32_t*>(value.GetSqlData()->GetBuffer()) = 9;
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "WriteData", "ETDistinctValueStore",
                               [&] { store.WriteData(value.GetSqlData(), 0); }));
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "RetrieveValue", "ETDistinctValueStore",
                               [&] { store.RetrieveValue(value); }));
    store.AppendCell();
    store.WriteData(value.GetSqlData(), 0);
    // A written value is not readable until MoveNext has made it current.
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "RetrieveValue", "ETDistinctValueStore",
                               [&] { store.RetrieveValue(value); }));
    // The first MoveNext ends the writing phase, which is why the WriteData further down raises.
    ASSERT_TRUE(store.MoveNext());
    *static_cast<int32_t*>(value.GetSqlData()->GetBuffer()) = 0;
    // The buffer was set to 0 just before, so the 9 can only come from the store.
    store.RetrieveValue(value);
    EXPECT_EQ(9, *static_cast<int32_t*>(value.GetSqlData()->GetBuffer()));
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "WriteData", "ETDistinctValueStore",
                               [&] { store.WriteData(value.GetSqlData(), 0); }));
    EXPECT_FALSE(store.MoveNext());
    // Past the last value the store stays at its end; a further move is false again and raises
    // nothing.
    EXPECT_FALSE(store.MoveNext());
    store.Reset();
    EXPECT_FALSE(store.MoveNext()) << "an idle store sorts nothing and has no value";
}

TEST_F(AggregateTest, CancelDuringTheWalkRaisesAndARetryWalksAgain)
{
    AutoPtr<SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
    AutoPtr<SqlTypeMetadata> result = TypeOf(SQL_DOUBLE);
    RecordingDistinct node(Probe(Ints({1, 2, 3})), integer.Get(), m_scope);
    node.m_cancelAfterFirst = true;
    node.Reset();
    for (int row = 0; row < 3; ++row)
    {
        node.Update();
    }
    ETDataRequest request(result.Get(), false);
    // The first value is recorded and the cancel flag set; the next move then raises through
    // CalculateValue and RetrieveData.
    EXPECT_EQ("OperationCanceled", FerrowTest::Raised([&] { node.RetrieveData(request); })
                                       ->GetMessageKeyOrText()
                                       .GetAsUTF8());
    // Neither Reset nor Update is called again: the rows are still stored and no result was
    // cached, so the retry needs only the cleared flags.
    m_scope.Context()->SetIsCanceled(false);
    node.m_cancelAfterFirst = false;
    node.RetrieveData(request);
    // The walk started over at 1 and did not resume at 2; entries from the broken walk were
    // cleared.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), node.m_values);
    EXPECT_EQ(3.0, *static_cast<double*>(request.GetSqlData()->GetBuffer()));
}

// Counts the regular files directly in the swap directory; subdirectories are not entered. The
// directory has to exist, or the iterator throws.
size_t SwapFileCount()
{
    size_t count = 0;
    const std::string path = Tavro::Support::TavroSettingReader::GetSwapFilePath();
    for (const auto& entry : std::filesystem::directory_iterator(path))
    {
        count += entry.is_regular_file() ? 1 : 0;
    }
    return count;
}

TEST_F(AggregateTest, ManyDistinctValuesSpillAndComeBackInOrder)
{
    // 200,000 values, each twice, in a scrambled order.
    const int32_t distinct = 200000;
    std::vector<TestCell> cells;
    for (int32_t copy = 0; copy < 2; ++copy)
    {
        for (int32_t index = 0; index < distinct; ++index)
        {
            // 7919 shares no factor with 200,000, so index * 7919 modulo 200,000 takes each value
            // from 0 to 199,999 once. The shift by 100,000 gives -100,000 to 99,999, so negative
            // values are sorted too; index 1 becomes -92,081.
            cells.push_back(TestCell::Int32(static_cast<int32_t>((static_cast<int64_t>(index) * 7919) % distinct) -
                                            distinct / 2));
        }
    }
    AutoPtr<SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
    AutoPtr<SqlTypeMetadata> result = TypeOf(SQL_DOUBLE);
    const uint64_t swappedBefore = Tavro::Support::SwapFile::GetUsedSwapDiskSize();
    {
        // The inner block ends the node's life before the checks on the swap space below; what it
        // still holds would be counted there.
        RecordingDistinct node(Probe(std::move(cells)), integer.Get(), m_scope);
        EXPECT_EQ(distinct, ValueOf<double>(*DriveGroup(node, 2 * distinct, *result)));
        ASSERT_EQ(static_cast<size_t>(distinct), node.m_values.size());
        for (int32_t index = 0; index < distinct; ++index)
        {
            // Position and value are tied: entry 0 is -100,000 and the last is 99,999. This proves
            // order, no gap and no duplicate in one comparison.
            ASSERT_EQ(index - distinct / 2, node.m_values[index]) << index;
        }
        if (1 != FerrowTest::SwapEnvironment::Strategy())
        {
            EXPECT_LT(swappedBefore, Tavro::Support::SwapFile::GetUsedSwapDiskSize())
                << "the budget holds a few blocks only";
        }
        node.Reset();
    }
    EXPECT_EQ(swappedBefore, Tavro::Support::SwapFile::GetUsedSwapDiskSize());
    EXPECT_EQ(0u, SwapFileCount()) << "nothing is left in the swap directory";
}

// SUM and AVG over every family: one group of the operand's cells, the
// result read back as text.
struct FamilyCase
{
    const char* m_name;
    // A maker, not a node: each case needs its own template instance, and the node can be built
    // only once operand, type and scope exist.
    std::function<AutoPtr<ETAggregateFn>(SharedPtr<ETValueExpr>, SqlTypeMetadata*, ExecutorScope&)> m_make;
    // Functions again, so that each run gets metadata of its own, which Outcome keeps alive as
    // long as the node.
    std::function<AutoPtr<SqlTypeMetadata>()> m_operandType;
    std::function<AutoPtr<SqlTypeMetadata>()> m_resultType;
    std::vector<TestCell> m_cells;
    // "NULL", the value's text, or "raises " and the key and parameters.
    std::string m_expected;
};

// Returns a maker with the signature of m_make. The scope is accepted and ignored, so that plain
// and DISTINCT nodes fit in the same table.
template <template <class, class> class Node, class R, class T>
auto Plain()
{
    return [](SharedPtr<ETValueExpr> in_operand, SqlTypeMetadata* in_type, ExecutorScope&) {
        return AutoPtr<ETAggregateFn>(new Node<R, T>(std::move(in_operand), in_type));
    };
}

template <template <class, class> class Node, class R, class T>
auto Distinct()
{
    return [](SharedPtr<ETValueExpr> in_operand, SqlTypeMetadata* in_type, ExecutorScope& io_scope) {
        return AutoPtr<ETAggregateFn>(
            new Node<R, T>(std::move(in_operand), in_type, 16, io_scope.Cancel(), io_scope.Context()));
    };
}

// Separate from Distinct because this constructor takes one argument more, the result scale; the
// table passes 13 with a DECIMAL result of scale 13 and 0 in the other cases.
template <class R, class T>
auto AvgDistinct(int16_t in_scale)
{
    return [in_scale](SharedPtr<ETValueExpr> in_operand, SqlTypeMetadata* in_type, ExecutorScope& io_scope) {
        return AutoPtr<ETAggregateFn>(new ETAvgDistinctAggrFn<R, T>(std::move(in_operand), in_type, 16, in_scale,
                                                                    io_scope.Cancel(), io_scope.Context()));
    };
}

std::function<AutoPtr<SqlTypeMetadata>()> Type(int16_t in_sqlType, int64_t in_leading = -1, int16_t in_precision = -1,
                                                int16_t in_scale = -1)
{
    // Captured by value: the lambda runs after Type has returned, when its parameters no longer
    // exist.
    return [=] { return TypeOf(in_sqlType, in_leading, in_precision, in_scale); };
}

std::string Text(const std::vector<unsigned char>& in_bytes, const SqlTypeMetadata& in_type)
{
    using namespace Tavro::Support;
    // The result type decides how the bytes are read, so a new result type in the table needs a
    // case here; without one the default records a failure.
    switch (in_type.GetSqlType())
    {
        case SQL_DOUBLE:
        {
            char text[32];
            // 17 significant digits tell any two doubles apart, so 9007199254740992 and
            // 9007199254740994 stay different texts; the longest output fits in 32 characters.
            std::snprintf(text, sizeof text, "%.17g", ValueOf<double>(in_bytes));
            return text;
        }
        case SQL_DECIMAL:
        {
            const TDWExactNumericType value = ValueOf<TDWExactNumericType>(in_bytes);
            // The scale is part of the text, so a value that is right but has another scale fails.
            return value.ToString(true) + " scale " + std::to_string(value.GetScale());
        }
        case SQL_BIGINT:
            return std::to_string(ValueOf<long long>(in_bytes));
        case SQL_INTERVAL_DAY:
            return ValueOf<TDWSingleFieldInterval>(in_bytes).ToString();
        case SQL_INTERVAL_DAY_TO_HOUR:
            return ValueOf<TDWDayHourInterval>(in_bytes).ToString();
        case SQL_INTERVAL_HOUR_TO_MINUTE:
            return ValueOf<TDWHourMinuteInterval>(in_bytes).ToString();
        case SQL_INTERVAL_SECOND:
            return ValueOf<TDWSecondInterval>(in_bytes).ToString(in_type.GetPrecision());
        case SQL_INTERVAL_DAY_TO_SECOND:
            return ValueOf<TDWDaySecondInterval>(in_bytes).ToString(in_type.GetPrecision());
        default:
            ADD_FAILURE() << "no text for type " << in_type.GetSqlType();
            return std::string();
    }
}

std::string Outcome(const FamilyCase& in_case, ExecutorScope& io_scope)
{
    AutoPtr<SqlTypeMetadata> operandType = in_case.m_operandType();
    AutoPtr<SqlTypeMetadata> resultType = in_case.m_resultType();
    // Declared after the two types, so it is destroyed before them; it was built on the raw
    // pointer to the operand type.
    AutoPtr<ETAggregateFn> node = in_case.m_make(Probe(in_case.m_cells), operandType.Get(), io_scope);
    std::string outcome;
    const std::string raised = FerrowTest::RaisedErrorText([&] {
        const auto reads = DriveGroupTwice(*node, in_case.m_cells.size(), *resultType);
        outcome = reads[0] ? Text(*reads[0], *resultType) : "NULL";
        EXPECT_EQ(outcome, reads[1] ? Text(*reads[1], *resultType) : "NULL") << "a second read differs";
    });
    // Drops the first field of the error text up to the bar and keeps key and parameters: a text
    // of the form 1|LeadingPrecisionExceeded|2 becomes "raises LeadingPrecisionExceeded|2".
    return raised.empty() ? outcome : "raises " + raised.substr(raised.find('|') + 1);
}

TEST_F(AggregateTest, SumAndAvgOverEveryFamily)
{
    using namespace Tavro::Support;
    const auto integer = Type(SQL_INTEGER);
    // Integers are added exactly and rounded once on reading: 2^53 + 1 gives 9007199254740992,
    // while 2^53 + 1 + 1 gives 9007199254740994. Rounding after each addition would lose both
    // ones.
    const auto dbl = Type(SQL_DOUBLE);
    const auto decimal52 = Type(SQL_DECIMAL, -1, 5, 2);
    // 999999999 + 999999999 is 1999999998, ten digits against nine allowed, so SUM raises; for AVG
    // the limit applies after the division, so 999999999 is fine. The DISTINCT mean of 999999999
    // and 999999998 loses its half and is 999999998.
    const auto day9 = Type(SQL_INTERVAL_DAY, 9);
    // -1 and -2 average to -1.5; whole days are cut toward zero, which gives -1 and not -2.
    const auto day2 = Type(SQL_INTERVAL_DAY, 2);
    // 60 days + 50 days = 110 days needs three digits, so both sums raise, while the mean of 55
    // days fits. 1 day 1 hour and 2 days 2 hours are 75 hours, half is 37.5, cut to 37: 1 day 13
    // hours.
    const auto dayHour2 = Type(SQL_INTERVAL_DAY_TO_HOUR, 2);
    // 99:59 plus one minute carries into 100 hours, one digit more than the two allowed.
    const auto hourMinute2 = Type(SQL_INTERVAL_HOUR_TO_MINUTE, 2);
    // 1.000001 and 2.000000 add up to 3.000001; half of it is 1.5000005, and six fraction digits
    // keep 1.500000.
    const auto second26 = Type(SQL_INTERVAL_SECOND, 2, 6);
    // One microsecond added to 23:59:59.999999 carries through every field into one day. In the
    // DISTINCT mean the repeated -1.000001 counts once: -3.000001 / 2 is -1.5000005, shown as
    // -1.500000.
    const auto daySecond36 = Type(SQL_INTERVAL_DAY_TO_SECOND, 3, 6);
    using Single = TDWSingleFieldInterval;
    const auto days = [](std::initializer_list<const char*> in_texts, uint32_t in_leading) {
        std::vector<TestCell> cells;
        for (const char* text : in_texts)
        {
            cells.push_back(IntervalCell<Single>(text, in_leading));
        }
        return cells;
    };
    // The sum is 5.00 over three rows, a mean of 1.6666666666667 at scale 13; DISTINCT keeps 1.00
    // and 2.00, so its sum is 3.00 and its mean 1.5. The NULL counts in neither.
    const std::vector<TestCell> decimals = {Decimal("1.00"), Decimal("2.00"), TestCell::Null(), Decimal("2.00")};
    // The range is checked on the final sum, not on the way: the largest value + 1 - 2 goes past
    // the range and comes back to 9223372036854775806, while the largest + 1 alone raises with the
    // exact sum in the error.
    const auto bigint = Type(SQL_BIGINT);
    const auto bigints = [](std::initializer_list<long long> in_values) {
        std::vector<TestCell> cells;
        for (long long value : in_values)
        {
            cells.push_back(TestCell::Of<long long>(value));
        }
        return cells;
    };
    const FamilyCase cases[] = {
        // Empty and all-NULL groups.
        {"SUM INTEGER, no rows", Plain<ETSumAggrFn, double, int32_t>(), integer, dbl, {}, "NULL"},
        {"AVG INTEGER, NULLs", Plain<ETAvgAggrFn, double, int32_t>(), integer, dbl, Ints({{}, {}}), "NULL"},
        {"SUM DISTINCT INTEGER, NULLs", Distinct<ETSumDistinctAggrFn, double, int32_t>(), integer, dbl,
         Ints({{}}), "NULL"},
        {"AVG DISTINCT DECIMAL, no rows", AvgDistinct<TDWExactNumericType, TDWExactNumericType>(13), decimal52,
         Type(SQL_DECIMAL, -1, 16, 13), {}, "NULL"},
        {"SUM INTERVAL SECOND, NULLs", Plain<ETSumIntervalSecondAggrFn, TDWSecondInterval, TDWSecondInterval>(),
         second26, second26, {TestCell::Null()}, "NULL"},
        {"AVG DISTINCT INTERVAL DAY, no rows", AvgDistinct<Single, Single>(0), day2, day2, {}, "NULL"},
        // Doubles.
        {"SUM BIGINT", Plain<ETSumAggrFn, double, long long>(), Type(SQL_BIGINT), dbl,
         {TestCell::Of<long long>(9007199254740993LL)}, "9007199254740992"},
        {"SUM BIT", Plain<ETSumAggrFn, double, unsigned char>(), Type(SQL_BIT), dbl,
         {TestCell::Of<unsigned char>(1), TestCell::Of<unsigned char>(0), TestCell::Of<unsigned char>(1)}, "2"},
        {"AVG INTEGER", Plain<ETAvgAggrFn, double, int32_t>(), integer, dbl, Ints({1, {}, 2}), "1.5"},
        {"SUM INTEGER skips NULL", Plain<ETSumAggrFn, double, int32_t>(), integer, dbl, Ints({2, {}, 3}), "5"},
        {"SUM DISTINCT INTEGER", Distinct<ETSumDistinctAggrFn, double, int32_t>(), integer, dbl,
         Ints({5, {}, 3, 5, 3}), "8"},
        {"AVG DISTINCT INTEGER", AvgDistinct<double, int32_t>(0), integer, dbl, Ints({5, {}, 3, 5, 3}), "4"},
        // Exact numerics.
        {"SUM DECIMAL(5,2)", Plain<ETSumAggrFn, TDWExactNumericType, TDWExactNumericType>(), decimal52,
         Type(SQL_DECIMAL, -1, 134, 2), {Decimal("1.25"), Decimal("2.50")}, "3.75 scale 2"},
        {"AVG DECIMAL(5,2)", Plain<ETAvgAggrFn, TDWExactNumericType, TDWExactNumericType>(), decimal52,
         Type(SQL_DECIMAL, -1, 16, 13), decimals, "1.6666666666667 scale 13"},
        {"AVG DISTINCT DECIMAL(5,2)", AvgDistinct<TDWExactNumericType, TDWExactNumericType>(13), decimal52,
         Type(SQL_DECIMAL, -1, 16, 13), decimals, "1.5000000000000 scale 13"},
        {"SUM DISTINCT DECIMAL(5,2)", Distinct<ETSumDistinctAggrFn, TDWExactNumericType, TDWExactNumericType>(),
         decimal52, Type(SQL_DECIMAL, -1, 134, 2), decimals, "3.00 scale 2"},
        // Intervals.
        {"SUM HOUR(2) TO MINUTE", Plain<ETSumAggrFn, TDWHourMinuteInterval, TDWHourMinuteInterval>(), hourMinute2,
         hourMinute2,
         {IntervalCell<TDWHourMinuteInterval>("99:59", 2), IntervalCell<TDWHourMinuteInterval>("0:01", 2)},
         "raises LeadingPrecisionExceeded|2"},
        {"SUM DAY(2) TO HOUR", Plain<ETSumAggrFn, TDWDayHourInterval, TDWDayHourInterval>(), dayHour2, dayHour2,
         {IntervalCell<TDWDayHourInterval>("60 00", 2), IntervalCell<TDWDayHourInterval>("50 00", 2)},
         "raises LeadingPrecisionExceeded|2"},
        {"SUM DISTINCT DAY(2) TO HOUR", Distinct<ETSumDistinctAggrFn, TDWDayHourInterval, TDWDayHourInterval>(),
         dayHour2, dayHour2,
         {IntervalCell<TDWDayHourInterval>("60 00", 2), IntervalCell<TDWDayHourInterval>("50 00", 2)},
         "raises LeadingPrecisionExceeded|2"},
        {"AVG DAY(2) TO HOUR", Plain<ETAvgAggrFn, TDWDayHourInterval, TDWDayHourInterval>(), dayHour2, dayHour2,
         {IntervalCell<TDWDayHourInterval>("60 00", 2), IntervalCell<TDWDayHourInterval>("50 00", 2)}, "55 00"},
        {"AVG DAY TO HOUR", Plain<ETAvgAggrFn, TDWDayHourInterval, TDWDayHourInterval>(), dayHour2, dayHour2,
         {IntervalCell<TDWDayHourInterval>("1 01", 2), IntervalCell<TDWDayHourInterval>("2 02", 2)}, "1 13"},
        {"SUM DAY", Plain<ETSumAggrFn, Single, Single>(), day2, day2, days({"5", "-7"}, 2), "-2"},
        {"AVG DAY negative", Plain<ETAvgAggrFn, Single, Single>(), day2, day2, days({"-1", "-2"}, 2), "-1"},
        {"AVG SECOND(2,6)", Plain<ETAvgIntervalSecondAggrFn, TDWSecondInterval, TDWSecondInterval>(), second26,
         second26,
         {SecondCell<TDWSecondInterval>("1.000001", 2, 6), SecondCell<TDWSecondInterval>("2.000000", 2, 6)},
         "1.500000"},
        {"SUM DAY(3) TO SECOND(6) carries",
         Plain<ETSumIntervalSecondAggrFn, TDWDaySecondInterval, TDWDaySecondInterval>(), daySecond36, daySecond36,
         {SecondCell<TDWDaySecondInterval>("0 23:59:59.999999", 3, 6),
          SecondCell<TDWDaySecondInterval>("0 00:00:00.000001", 3, 6)},
         "1 00:00:00"},
        {"AVG DISTINCT DAY(3) TO SECOND(6)",
         Distinct<ETAvgDistinctIntervalSecondAggrFn, TDWDaySecondInterval, TDWDaySecondInterval>(), daySecond36,
         daySecond36,
         {SecondCell<TDWDaySecondInterval>("-0 00:00:01.000001", 3, 6),
          SecondCell<TDWDaySecondInterval>("-0 00:00:01.000001", 3, 6),
          SecondCell<TDWDaySecondInterval>("-0 00:00:02.000000", 3, 6)},
         "-0 00:00:01.500000"},
        // The sums of large values stay exact: the mean of valid values is
        // valid, and a sum past the largest leading field is an error.
        {"AVG DAY(9) of large values", Plain<ETAvgAggrFn, Single, Single>(), day9, day9,
         days({"999999999", "999999999"}, 9), "999999999"},
        {"AVG DISTINCT DAY(9) of large values", AvgDistinct<Single, Single>(0), day9, day9,
         days({"999999999", "999999998"}, 9), "999999998"},
        {"SUM DAY(9) of large values", Plain<ETSumAggrFn, Single, Single>(), day9, day9,
         days({"999999999", "999999999"}, 9), "raises LeadingPrecisionExceeded|9"},
        {"SUM DISTINCT DAY(9) of large values", Distinct<ETSumDistinctAggrFn, Single, Single>(), day9, day9,
         days({"999999999", "999999998"}, 9), "raises LeadingPrecisionExceeded|9"},
        // Integer sums typed BIGINT are exact and never wrap: past the range
        // the engine's overflow error, as its `+` raises, of either sign; a
        // partial sum out of the range that comes back gives the exact sum.
        {"SUM BIGINT past the largest", Plain<ETSumAggrFn, long long, long long>(), bigint, bigint,
         bigints({LLONG_MAX, 1}), "raises ArithmeticOverflowError|19|0|9223372036854775808"},
        {"SUM BIGINT past the smallest", Plain<ETSumAggrFn, long long, long long>(), bigint, bigint,
         bigints({LLONG_MIN, -1}), "raises ArithmeticOverflowError|19|0|-9223372036854775809"},
        {"SUM BIGINT of three 2^62", Plain<ETSumAggrFn, long long, long long>(), bigint, bigint,
         bigints({1LL << 62, 1LL << 62, 1LL << 62}), "raises ArithmeticOverflowError|19|0|13835058055282163712"},
        {"SUM BIGINT back into the range", Plain<ETSumAggrFn, long long, long long>(), bigint, bigint,
         bigints({LLONG_MAX, 1, -2}), "9223372036854775806"},
        {"SUM BIGINT at the smallest", Plain<ETSumAggrFn, long long, long long>(), bigint, bigint,
         bigints({LLONG_MIN + 1, -1}), "-9223372036854775808"},
        {"SUM DISTINCT BIGINT past the largest", Distinct<ETSumDistinctAggrFn, long long, long long>(), bigint,
         bigint, bigints({LLONG_MAX, 1, 1}), "raises ArithmeticOverflowError|19|0|9223372036854775808"},
        {"SUM INTEGER typed BIGINT", Plain<ETSumAggrFn, long long, int32_t>(), integer, bigint,
         Ints({INT_MAX, INT_MAX, {}}), "4294967294"},
        // Integers read as a double are summed exactly, rounded once.
        {"AVG BIGINT of the largest", Plain<ETAvgAggrFn, double, long long>(), bigint, dbl,
         bigints({LLONG_MAX, LLONG_MAX}), "9.2233720368547758e+18"},
        {"SUM BIGINT as a double, small after large", Plain<ETSumAggrFn, double, long long>(), bigint, dbl,
         bigints({1LL << 53, 1, 1}), "9007199254740994"},
    };
    for (const FamilyCase& familyCase : cases)
    {
        EXPECT_EQ(familyCase.m_expected, Outcome(familyCase, m_scope)) << familyCase.m_name;
    }
}

TEST_F(AggregateTest, ASumPastTheLargestLeadingFieldIsAnIntervalFieldOverflow)
{
    using Single = Tavro::Support::TDWSingleFieldInterval;
    AutoPtr<SqlTypeMetadata> day9 = TypeOf(SQL_INTERVAL_DAY, 9);
    ETSumAggrFn<Single, Single> sum(
        Probe({IntervalCell<Single>("999999999", 9), IntervalCell<Single>("999999999", 9)}), day9.Get());
    const auto raised = FerrowTest::Raised([&] { DriveGroup(sum, 2, *day9); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(Tavro::Support::DIAG_INTERVAL_FIELD_OVERFLOW, raised->GetStateKey()) << "SQLSTATE 22015";
}

TEST_F(AggregateTest, GroupsDoNotShareValuesAndAFailedExactAdditionCountsNothing)
{
    AutoPtr<SqlTypeMetadata> decimal = TypeOf(SQL_DECIMAL, -1, 5, 2);
    AutoPtr<SqlTypeMetadata> result = TypeOf(SQL_DECIMAL, -1, 16, 13);
    // 1e100 and 1e-100 cannot be aligned to one scale within 134 digits.
    ETAvgAggrFn<TDWExactNumericType, TDWExactNumericType> avg(
        Probe({Decimal("1.00"), Decimal("3.00"), Decimal("1e100"), Decimal("1e-100")}), decimal.Get());
    // Each call takes one row as its group. If the first value stayed in the sum, the second mean
    // would be 2 and not 3.
    EXPECT_EQ("1.0000000000000", ValueOf<TDWExactNumericType>(*DriveGroup(avg, 1, *result)).ToString(true));
    EXPECT_EQ("3.0000000000000", ValueOf<TDWExactNumericType>(*DriveGroup(avg, 1, *result)).ToString(true));

    avg.Reset();
    avg.Update();
    // The failing addition raises in Update already, and the error text has to carry the +
    // operator.
    EXPECT_NE(std::string::npos, FerrowTest::RaisedErrorText([&] { avg.Update(); }).find("|+"));
    ETDataRequest request(result.Get(), false);
    avg.RetrieveData(request);
    const TDWExactNumericType mean = *static_cast<const TDWExactNumericType*>(request.GetSqlData()->GetBuffer());
    // One row counted gives 1e100 / 1; had the failed row raised the count to two, the mean would
    // be 5e99.
    EXPECT_EQ(TDWExactNumericType("1e100", 5, true), mean) << "the sum and the count stayed as they were";
}

} // namespace
