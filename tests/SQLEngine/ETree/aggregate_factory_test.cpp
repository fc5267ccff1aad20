// The aggregate factory: the class it builds for every function, quantifier,
// SQL type code and signedness, the arguments it hands on, and its refusals.
#include "aggregate_testing.h"

#include "DSI/DSIColumnMetadata.h"
#include "ExceptionTesting.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETAvgAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETAvgDistinctAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETCountAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETCountDistinctAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETExtremeAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETExtremeCharAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETSumAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETSumDistinctAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETVarianceAggrFn.h"
#include "SQLEngine/ETree/Value/ETAggrFnFactory.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <regex>
#include <set>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace {

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
namespace S = Tavro::Support;
using S::AutoPtr;
using S::SharedPtr;
using S::SqlTypeMetadata;
using S::TDWExactNumericType;
using Tavro::DSI::DSIColumnMetadata;

// Carries a type as an empty value, so that the generic visitor can pass it on and overload
// resolution can pick the matching Expected without an object of T being built.
template <class T>
struct Tag
{
};
// The three plain tags stand for codes that the walk gives no fixed-size native type: Text covers
// the character codes, Bytes the short binary ones, and Other those for which only the counts are
// built.
struct Text
{
};
struct Bytes
{
};
struct Other
{
};

// Every code the walk offers, with the native type each signedness holds.
template <class Visit>
void ForEachCode(Visit in_visit)
{
    // Visits a code twice, signed first; the second tag may differ, as for SQL_INTEGER with int
    // and unsigned int.
    auto both = [&](int16_t in_code, auto in_signed, auto in_unsigned) {
        in_visit(in_code, false, in_signed);
        in_visit(in_code, true, in_unsigned);
    };
    auto same = [&](int16_t in_code, auto in_tag) { both(in_code, in_tag, in_tag); };
    same(SQL_BIT, Tag<unsigned char>());
    both(SQL_TINYINT, Tag<signed char>(), Tag<unsigned char>());
    both(SQL_SMALLINT, Tag<short>(), Tag<unsigned short>());
    both(SQL_INTEGER, Tag<int>(), Tag<unsigned int>());
    both(SQL_BIGINT, Tag<long long>(), Tag<unsigned long long>());
    same(SQL_REAL, Tag<float>());
    same(SQL_FLOAT, Tag<double>());
    same(SQL_DOUBLE, Tag<double>());
    same(SQL_NUMERIC, Tag<TDWExactNumericType>());
    same(SQL_DECIMAL, Tag<TDWExactNumericType>());
    same(SQL_TYPE_DATE, Tag<S::TDWDate>());
    same(SQL_DATE, Tag<S::TDWDate>());
    same(SQL_TYPE_TIME, Tag<S::TDWTime>());
    same(SQL_TIME, Tag<S::TDWTime>());
    same(SQL_TYPE_TIMESTAMP, Tag<S::TDWTimestamp>());
    same(SQL_TIMESTAMP, Tag<S::TDWTimestamp>());
    // Five codes share one interval type because each has a single whole field; seconds are kept
    // apart below, with a type of their own.
    for (int16_t code : {SQL_INTERVAL_YEAR, SQL_INTERVAL_MONTH, SQL_INTERVAL_DAY, SQL_INTERVAL_HOUR,
                         SQL_INTERVAL_MINUTE})
    {
        same(code, Tag<S::TDWSingleFieldInterval>());
    }
    same(SQL_INTERVAL_SECOND, Tag<S::TDWSecondInterval>());
    same(SQL_INTERVAL_YEAR_TO_MONTH, Tag<S::TDWYearMonthInterval>());
    same(SQL_INTERVAL_DAY_TO_HOUR, Tag<S::TDWDayHourInterval>());
    same(SQL_INTERVAL_DAY_TO_MINUTE, Tag<S::TDWDayMinuteInterval>());
    same(SQL_INTERVAL_DAY_TO_SECOND, Tag<S::TDWDaySecondInterval>());
    same(SQL_INTERVAL_HOUR_TO_MINUTE, Tag<S::TDWHourMinuteInterval>());
    same(SQL_INTERVAL_HOUR_TO_SECOND, Tag<S::TDWHourSecondInterval>());
    same(SQL_INTERVAL_MINUTE_TO_SECOND, Tag<S::TDWMinuteSecondInterval>());
    for (int16_t code : {SQL_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR, SQL_WCHAR, SQL_WVARCHAR, SQL_WLONGVARCHAR})
    {
        same(code, Text());
    }
    same(SQL_BINARY, Bytes());
    same(SQL_VARBINARY, Bytes());
    // MAX and MIN are refused for these two codes; only COUNT and COUNT(*) give a node.
    same(SQL_LONGVARBINARY, Other());
    same(SQL_GUID, Other());
}

template <class T>
constexpr bool IS_NATIVE = std::is_arithmetic<T>::value;
template <class T>
constexpr bool IS_EXACT = std::is_same<T, TDWExactNumericType>::value;
// True for the intervals that end in a seconds field. Each of them also satisfies IS_INTERVAL, so
// SumOrAvg has to test this one first.
template <class T>
constexpr bool IS_SECOND = std::is_same<T, S::TDWSecondInterval>::value ||
                           std::is_same<T, S::TDWDaySecondInterval>::value ||
                           std::is_same<T, S::TDWHourSecondInterval>::value ||
                           std::is_same<T, S::TDWMinuteSecondInterval>::value;
template <class T>
constexpr bool IS_DATETIME = std::is_same<T, S::TDWDate>::value || std::is_same<T, S::TDWTime>::value ||
                             std::is_same<T, S::TDWTimestamp>::value;
// Defined by exclusion: a type added to the walk that is neither arithmetic, exact nor a date or
// time counts as an interval here.
template <class T>
constexpr bool IS_INTERVAL = !IS_NATIVE<T> && !IS_EXACT<T> && !IS_DATETIME<T>;

// The class each function builds over T: none (refused) as typeid(void).
template <template <class, class> class Plain, template <class, class> class Second, class T>
std::type_index SumOrAvg()
{
    // Arithmetic operands are expected to accumulate in a double, since Make passes false as the
    // last factory input; the fixture of the SQLite comparison passes the result type's
    // IsIntegerType there.
    if constexpr (IS_NATIVE<T>)
        return typeid(Plain<double, T>);
    else if constexpr (IS_SECOND<T>)
        return typeid(Second<T, T>);
    else if constexpr (IS_EXACT<T> || IS_INTERVAL<T>)
        return typeid(Plain<T, T>);
    else
        return typeid(void);
}

template <template <class, class> class Native, class Exact, class T>
std::type_index Statistic()
{
    // Intervals fall to the refusal here, unlike in SumOrAvg. Exact is a finished class, not a
    // template, because it serves the one exact numeric type.
    if constexpr (IS_NATIVE<T>)
        return typeid(Native<double, T>);
    else if constexpr (IS_EXACT<T>)
        return typeid(Exact);
    else
        return typeid(void);
}

template <class T>
std::type_index Expected(SEAggrFunctionID in_function, bool in_distinct, Tag<T>)
{
    switch (in_function)
    {
    case SE_FUNCT_COUNT:
    case SE_FUNCT_COUNT_STAR:
        return in_distinct ? typeid(ETCountDistinctAggrFn) : typeid(ETCountAggrFn);
    case SE_FUNCT_MAX:
        return typeid(ETMaxAggrFn<T>);
    case SE_FUNCT_MIN:
        return typeid(ETMinAggrFn<T>);
    case SE_FUNCT_SUM:
        return in_distinct ? SumOrAvg<ETSumDistinctAggrFn, ETSumDistinctIntervalSecondAggrFn, T>()
                           : SumOrAvg<ETSumAggrFn, ETSumIntervalSecondAggrFn, T>();
    case SE_FUNCT_AVG:
        return in_distinct ? SumOrAvg<ETAvgDistinctAggrFn, ETAvgDistinctIntervalSecondAggrFn, T>()
                           : SumOrAvg<ETAvgAggrFn, ETAvgIntervalSecondAggrFn, T>();
    // The sample and population forms share a class, so the type alone cannot tell them apart; the
    // walk checks the node's log text for that.
    case SE_FUNCT_STDDEV:
    case SE_FUNCT_STDDEV_POP:
        return in_distinct ? Statistic<ETStdDevDistinctAggrFn, ETStdDevDistinctExactNumAggrFn, T>()
                           : Statistic<ETStdDevAggrFn, ETStdDevExactNumAggrFn, T>();
    case SE_FUNCT_VARIANCE:
    case SE_FUNCT_VARIANCE_POP:
        return in_distinct ? Statistic<ETVarDistinctAggrFn, ETVarDistinctExactNumAggrFn, T>()
                           : Statistic<ETVarAggrFn, ETVarExactNumAggrFn, T>();
    }
    return typeid(void);
}

// Shared by the three overloads below, which differ only in the tag. A MAX or MIN that matches
// neither text nor bytes breaks out to the void result, as SUM, AVG and the statistics do through
// default.
template <class Kind>
std::type_index VariableExpected(SEAggrFunctionID in_function, bool in_distinct, Kind)
{
    constexpr bool isText = std::is_same<Kind, Text>::value;
    constexpr bool isBytes = std::is_same<Kind, Bytes>::value;
    switch (in_function)
    {
    case SE_FUNCT_COUNT:
    case SE_FUNCT_COUNT_STAR:
        return in_distinct ? typeid(ETCountDistinctAggrFn) : typeid(ETCountAggrFn);
    case SE_FUNCT_MAX:
        if (isText)
            return typeid(ETExtremeCharAggrFn<ETMaxCharFunctor>);
        if (isBytes)
            return typeid(ETExtremeCharAggrFn<ETMaxBinaryFunctor>);
        break;
    case SE_FUNCT_MIN:
        if (isText)
            return typeid(ETExtremeCharAggrFn<ETMinCharFunctor>);
        if (isBytes)
            return typeid(ETExtremeCharAggrFn<ETMinBinaryFunctor>);
        break;
    default:
        break;
    }
    return typeid(void);
}
// These non-template overloads stand beside the one for Tag<T>, so the visitor can write one call
// of Expected for any tag it is given.
std::type_index Expected(SEAggrFunctionID in_function, bool in_distinct, Text in_kind)
{
    return VariableExpected(in_function, in_distinct, in_kind);
}
std::type_index Expected(SEAggrFunctionID in_function, bool in_distinct, Bytes in_kind)
{
    return VariableExpected(in_function, in_distinct, in_kind);
}
std::type_index Expected(SEAggrFunctionID in_function, bool in_distinct, Other in_kind)
{
    return VariableExpected(in_function, in_distinct, in_kind);
}

// Retain adds one and Release gives back the count that is left, so the pair leaves the count as
// it was and returns the number of holders. The parameter is a reference so that the call itself
// adds none.
size_t ReferencesOf(const SharedPtr<ETValueExpr>& in_node)
{
    in_node->Retain();
    return in_node->Release();
}

class AggregateFactoryTest : public ::testing::Test
{
protected:
    // The node built, or the error raised, for one combination.
    struct Outcome
    {
        SharedPtr<ETAggregateFn> m_node;
        std::string m_error;
    };

    // Takes the function as a plain int32_t so that a test can pass a bare number as the id. After
    // a raised error m_node stays null and m_error holds the text; after success m_error is empty.
    Outcome Make(int32_t in_function, SESetQuantifier in_quantifier, SqlTypeMetadata* in_operand,
                 int16_t in_resultScale = 3)
    {
        const ETAggrFnInputs inputs{static_cast<SEAggrFunctionID>(in_function),
                                    in_quantifier,
                                    in_operand,
                                    16,
                                    in_resultScale,
                                    &m_column,
                                    false};
        Outcome outcome;
        outcome.m_error = FerrowTest::RaisedErrorText([&] {
            outcome.m_node = ETAggrFnFactory::MakeNewAggrFn(inputs, m_operand, m_scope.Cancel(), m_scope.Context());
        });
        return outcome;
    }

    ExecutorScope m_scope;
    DSIColumnMetadata m_column{DSIColumnMetadata::GetDefaultCollation()};
    // An operand without cells is enough for tests that only build; TheResultScaleIsHandedOn
    // replaces it with one that has rows. The reference counts rely on the fixture being its only
    // lasting holder.
    SharedPtr<ETValueExpr> m_operand = Probe({});
};

// Ten functions, each tried with ALL and DISTINCT, are the 20 forms in the total below; a function
// added here changes that number.
constexpr SEAggrFunctionID ALL_FUNCTIONS[] = {SE_FUNCT_AVG,         SE_FUNCT_COUNT, SE_FUNCT_COUNT_STAR,
                                              SE_FUNCT_MAX,         SE_FUNCT_MIN,   SE_FUNCT_STDDEV,
                                              SE_FUNCT_STDDEV_POP,  SE_FUNCT_SUM,   SE_FUNCT_VARIANCE,
                                              SE_FUNCT_VARIANCE_POP};

bool IsPopulation(SEAggrFunctionID in_function)
{
    return SE_FUNCT_STDDEV_POP == in_function || SE_FUNCT_VARIANCE_POP == in_function;
}

// Tests a range of enumerators and takes SUM out of it, so it depends on their order: a function
// moved or inserted between STDDEV and VARIANCE_POP would count as a statistic.
bool IsStatistic(SEAggrFunctionID in_function)
{
    return SE_FUNCT_STDDEV <= in_function && SE_FUNCT_VARIANCE_POP >= in_function && SE_FUNCT_SUM != in_function;
}

TEST_F(AggregateFactoryTest, EveryFunctionQuantifierTypeAndSignBuildsItsClassOrIsRefused)
{
    // The error text has four fields parted by bars; the third names the factory and the last is
    // the line that raised.
    const std::regex refusal("[0-9]+\\|InvalidArgument\\|ETAggrFnFactory\\|[0-9]+");
    size_t built = 0;
    size_t refused = 0;
    ForEachCode([&](int16_t in_code, bool in_isUnsigned, auto in_tag) {
        AutoPtr<SqlTypeMetadata> type = MetadataOf(in_code, in_isUnsigned);
        for (SEAggrFunctionID function : ALL_FUNCTIONS)
        {
            for (SESetQuantifier quantifier : {SE_SET_QUANTIFIER_ALL, SE_SET_QUANTIFIER_DISTINCT})
            {
                const bool distinct = SE_SET_QUANTIFIER_DISTINCT == quantifier;
                SCOPED_TRACE("function " + std::to_string(function) + (distinct ? " DISTINCT" : " ALL") +
                             " code " + std::to_string(in_code) + (in_isUnsigned ? " unsigned" : " signed"));
                const std::type_index expected = Expected(function, distinct, in_tag);
                const Outcome outcome = Make(function, quantifier, type.Get());
                if (std::type_index(typeid(void)) == expected)
                {
                    ++refused;
                    EXPECT_TRUE(std::regex_match(outcome.m_error, refusal)) << outcome.m_error;
                    EXPECT_TRUE(outcome.m_node.IsNull());
                    EXPECT_EQ(1U, ReferencesOf(m_operand)) << "a refusal keeps no reference";
                    continue;
                }
                ++built;
                // An ASSERT returns from this lambda only: the walk goes on with the next code,
                // and the combinations skipped are then missing from the total.
                ASSERT_EQ("", outcome.m_error);
                ASSERT_FALSE(outcome.m_node.IsNull());
                // typeid gives the dynamic class only for an lvalue of polymorphic type, hence the
                // dereferenced reference instead of the pointer.
                const ETAggregateFn& node = *outcome.m_node;
                EXPECT_EQ(expected, std::type_index(typeid(node)))
                    << "built " << typeid(node).name() << ", expected " << expected.name();
                // Two holders: the fixture and the node. The outcome dies at the end of each pass,
                // which brings the count back to one for the next combination.
                EXPECT_EQ(2U, ReferencesOf(m_operand)) << "the node shares its operand";
                if (IsStatistic(function))
                {
                    const std::string log = node.GetLogString().GetAsUTF8();
                    const std::string suffix = IsPopulation(function) ? " - Population" : " - Sample";
                    // The min keeps the start position from wrapping below zero when the log text
                    // is shorter than the suffix; the comparison then fails normally.
                    EXPECT_EQ(suffix, log.substr(log.size() - std::min(log.size(), suffix.size()))) << log;
                }
            }
        }
    });
    // 39 codes, each signed and unsigned; 20 function forms.
    EXPECT_EQ(39U * 2U * 20U, built + refused);
    // The sum would also hold if the table expected no refusal at all; this makes sure that the
    // refusing branch was taken.
    EXPECT_LT(0U, refused);
}

// The result scale reaches the exact DISTINCT statistics and AVG(DISTINCT),
// which see 1.0 and 2.0 once each.
TEST_F(AggregateFactoryTest, TheResultScaleIsHandedOn)
{
    AutoPtr<SqlTypeMetadata> numeric = TypeOf(SQL_NUMERIC, -1, 5, 1);
    AutoPtr<SqlTypeMetadata> result = TypeOf(SQL_DECIMAL, -1, 38, 12);
    const std::vector<TestCell> cells = {Decimal("1.0"), Decimal("2.0"), Decimal("2.0")};
    // With 1.0 and 2.0 the mean is 1.5 and the squared deviations add up to 0.25 + 0.25 = 0.5;
    // divided by 2 - 1 this is the sample variance 0.5, and its root to 12 places is
    // 0.707106781187. Counting the second 2.0 would change all three.
    const struct
    {
        SEAggrFunctionID m_function;
        const char* m_text;
    } cases[] = {{SE_FUNCT_VARIANCE, "0.500000000000"},
                 {SE_FUNCT_STDDEV, "0.707106781187"},
                 {SE_FUNCT_AVG, "1.500000000000"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_text);
        // Each case gets a new probe, because driving a group moves the operand past its cells.
        m_operand = Probe(cells);
        // The 12 has to show up as the digits after the point in the expected texts; Make's
        // default of 3 would be too few.
        const Outcome outcome = Make(c.m_function, SE_SET_QUANTIFIER_DISTINCT, numeric.Get(), 12);
        ASSERT_EQ("", outcome.m_error);
        const auto value = DriveGroup(*outcome.m_node, cells.size(), *result);
        ASSERT_TRUE(value);
        EXPECT_EQ(c.m_text, ValueOf<TDWExactNumericType>(*value).ToString(true));
    }
}

// Each refusal site names a line of its own; the factory's file is named.
TEST_F(AggregateFactoryTest, EachRefusalNamesItsOwnLine)
{
    AutoPtr<SqlTypeMetadata> interval = MetadataOf(SQL_INTERVAL_DAY, false);
    AutoPtr<SqlTypeMetadata> guid = MetadataOf(SQL_GUID, false);
    AutoPtr<SqlTypeMetadata> longBinary = MetadataOf(SQL_LONGVARBINARY, false);
    AutoPtr<SqlTypeMetadata> date = MetadataOf(SQL_TYPE_DATE, false);
    const struct
    {
        int32_t m_function;
        SESetQuantifier m_quantifier;
        SqlTypeMetadata* m_type;
    } sites[] = {
        {10, SE_SET_QUANTIFIER_ALL, date.Get()},
        {SE_FUNCT_MAX, SE_SET_QUANTIFIER_ALL, guid.Get()},
        {SE_FUNCT_MIN, SE_SET_QUANTIFIER_ALL, longBinary.Get()},
        {SE_FUNCT_AVG, SE_SET_QUANTIFIER_ALL, date.Get()},
        {SE_FUNCT_AVG, SE_SET_QUANTIFIER_DISTINCT, date.Get()},
        {SE_FUNCT_SUM, SE_SET_QUANTIFIER_ALL, date.Get()},
        {SE_FUNCT_SUM, SE_SET_QUANTIFIER_DISTINCT, date.Get()},
        {SE_FUNCT_STDDEV, SE_SET_QUANTIFIER_ALL, interval.Get()},
        {SE_FUNCT_STDDEV, SE_SET_QUANTIFIER_DISTINCT, interval.Get()},
        {SE_FUNCT_STDDEV_POP, SE_SET_QUANTIFIER_ALL, interval.Get()},
        {SE_FUNCT_STDDEV_POP, SE_SET_QUANTIFIER_DISTINCT, interval.Get()},
        {SE_FUNCT_VARIANCE, SE_SET_QUANTIFIER_ALL, interval.Get()},
        {SE_FUNCT_VARIANCE, SE_SET_QUANTIFIER_DISTINCT, interval.Get()},
        {SE_FUNCT_VARIANCE_POP, SE_SET_QUANTIFIER_ALL, interval.Get()},
        {SE_FUNCT_VARIANCE_POP, SE_SET_QUANTIFIER_DISTINCT, interval.Get()},
    };
    const std::regex refusal("[0-9]+\\|InvalidArgument\\|ETAggrFnFactory\\|([0-9]+)");
    std::set<std::string> lines;
    for (const auto& site : sites)
    {
        SCOPED_TRACE("function " + std::to_string(site.m_function) + " quantifier " +
                     std::to_string(site.m_quantifier));
        const Outcome outcome = Make(site.m_function, site.m_quantifier, site.m_type);
        // The match holds iterators into m_error, so outcome has to stay alive while match is
        // read.
        std::smatch match;
        ASSERT_TRUE(std::regex_match(outcome.m_error, match, refusal)) << outcome.m_error;
        // insert reports false for a line already in the set; the 15 rows must therefore yield 15
        // different lines.
        EXPECT_TRUE(lines.insert(match[1]).second) << "line " << match[1] << " twice";
        EXPECT_TRUE(outcome.m_node.IsNull());
        EXPECT_EQ(1U, ReferencesOf(m_operand));
    }
    // A quantifier other than DISTINCT counts as ALL.
    AutoPtr<SqlTypeMetadata> integer = MetadataOf(SQL_INTEGER, false);
    const Outcome odd = Make(SE_FUNCT_SUM, static_cast<SESetQuantifier>(7), integer.Get());
    ASSERT_FALSE(odd.m_node.IsNull());
    EXPECT_EQ(std::type_index(typeid(ETSumAggrFn<double, int>)), std::type_index(typeid(*odd.m_node)));
}

} // namespace
