// Interval arithmetic nodes: what every arithmetic node guarantees around its
// functor (operands pulled and cleared, NULL passed through, errors per row,
// children, node types, references), then the negation, the sums and
// differences, and the products by numbers of the nine interval classes.
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETIntervalArithmeticInstances.h"

#include "SQLEngine/SESqlEngineException.h"
#include "etree_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

using namespace Tavro::SQLEngine;
using namespace ETreeTesting;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlData;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::TDWDayHourInterval;
using Tavro::Support::TDWDayMinuteInterval;
using Tavro::Support::TDWDaySecondInterval;
using Tavro::Support::TDWExactNumericType;
using Tavro::Support::TDWHourMinuteInterval;
using Tavro::Support::TDWHourSecondInterval;
using Tavro::Support::TDWMinuteSecondInterval;
using Tavro::Support::TDWSecondInterval;
using Tavro::Support::TDWSingleFieldInterval;
using Tavro::Support::TDWYearMonthInterval;

namespace {

// An interval type of the metadata factory with the leading and the
// fractional-seconds precision chosen (-1 keeps the default).
AutoPtr<SqlTypeMetadata> IntervalType(int16_t in_sqlType, int in_leading = -1, int16_t in_fraction = -1)
{
    // Each call makes a fresh metadata object that the caller owns, so changing its precisions
    // here cannot leak into another test's type.
    AutoPtr<SqlTypeMetadata> type = MetadataOf(in_sqlType);
    // Zero counts as a real request, not as "keep the default": the product tests ask for a
    // leading precision of 0 to have each non-NULL result refused.
    if (in_leading >= 0)
    {
        type->SetLengthOrIntervalPrecision(static_cast<uint64_t>(in_leading));
    }
    // Kept apart from the leading precision because the classes without seconds pass -1 here,
    // while 0 is a valid choice for those with seconds and means whole seconds.
    if (in_fraction >= 0)
    {
        type->SetPrecision(in_fraction);
    }
    return type;
}

// The SQL type whose holder stores a number of type N.
template <class N>
AutoPtr<SqlTypeMetadata> NumberType()
{
    // The exact numeric and the two floating types have to be picked out by type before the final
    // branch, which goes by size alone: a float has the size of an int and would otherwise be
    // stored as SQL_INTEGER.
    if constexpr (std::is_same<N, TDWExactNumericType>::value)
    {
        return MetadataOf(SQL_NUMERIC);
    }
    else if constexpr (std::is_same<N, float>::value)
    {
        return MetadataOf(SQL_REAL);
    }
    else if constexpr (std::is_same<N, double>::value)
    {
        return MetadataOf(SQL_DOUBLE);
    }
    else
    {
        // Indexed by sizeof(N): 1 gives SQL_TINYINT, 2 SQL_SMALLINT, 4 SQL_INTEGER and 8
        // SQL_BIGINT. The zeros only fill the sizes in between, so the size can be the index
        // without any arithmetic.
        constexpr int16_t CODES[] = {0, SQL_TINYINT, SQL_SMALLINT, 0, SQL_INTEGER, 0, 0, 0, SQL_BIGINT};
        // The size says nothing about the sign, so it is passed separately: unsigned short and
        // short both become SQL_SMALLINT, the first with the unsigned flag set.
        return MetadataOf(CODES[sizeof(N)], std::is_unsigned<N>::value);
    }
}

// The fallback that is chosen when a class has no member named Fraction. The unnamed second
// parameter exists only to give the specialization below something to match.
template <class I, class = void>
struct HasSeconds : std::false_type
{
};
// Preferred whenever I::Fraction names a member, because void_t then yields void, the default of
// the second parameter. Otherwise the substitution fails silently and the fallback is used. An
// interval class thus counts as having seconds by its Fraction member alone; renaming that member
// would switch the functors chosen below without a compile error here.
template <class I>
struct HasSeconds<I, std::void_t<decltype(I::Fraction)>> : std::true_type
{
};

// The functors the interval factories choose for a class.
template <class I>
using SumOf = std::conditional_t<HasSeconds<I>::value, ETAddIntervalSecondFunctorT<I, I, I>, ETAddFunctorT<I, I, I>>;
// Has to branch on the same trait as SumOf, since Sum picks one or the other from the operator
// while its callers name only the interval class.
template <class I>
using DifferenceOf =
    std::conditional_t<HasSeconds<I>::value, ETSubtractIntervalSecondFunctorT<I, I, I>, ETSubtractFunctorT<I, I, I>>;
// The functor arguments are the result class, the interval operand's class and the number's C++
// type. Result and operand share one class here, so the tests never convert between interval
// classes.
template <class I, class N>
using ProductOf = std::conditional_t<HasSeconds<I>::value, ETMultiplyIntervalSecondFunctorT<I, I, N>,
                                     ETMultiplyIntervalFunctorT<I, I, N>>;
// The classes without seconds take the general division functor, whereas their products have an
// interval functor of their own.
template <class I, class N>
using QuotientOf =
    std::conditional_t<HasSeconds<I>::value, ETDivideIntervalSecondFunctorT<I, I, N>, ETDivideFunctorT<I, I, N>>;

// A result holder's value as the class writes it, or NULL.
template <class I>
std::string TextOf(SqlData& in_result)
{
    // Has to come before the buffer is read: a NULL row writes no value, so the buffer would still
    // show what an earlier row left there.
    if (in_result.IsNull())
    {
        return "NULL";
    }
    const I& value = *static_cast<const I*>(in_result.GetBuffer());
    if constexpr (HasSeconds<I>::value)
    {
        // Fraction is a bare count of units whose size the precision sets, so it cannot be written
        // without it: 25 at precision 2 is .25, and 2 at precision 6 is .000002.
        return value.ToString(in_result.GetMetadata()->GetPrecision());
    }
    else
    {
        return value.ToString();
    }
}

// Wraps scripted cells in an operand node. The name shows up in the node's log string and is added
// to io_destroyed when the probe dies, so that vector has to outlive each reference to the probe.
SharedPtr<ETValueExpr> Script(std::vector<TestCell> in_cells, ProbeValue** out_probe = nullptr,
                              const char* in_name = "ProbeValue", std::vector<std::string>* io_destroyed = nullptr)
{
    // The raw pointer is kept so that it can be handed out for reading call counts. It owns
    // nothing and is valid only while some SharedPtr still holds the probe.
    ProbeValue* const probe = new ProbeValue(std::move(in_cells), in_name, io_destroyed);
    if (out_probe)
    {
        *out_probe = probe;
    }
    // Takes over the first reference: a probe held only by this pointer has a count of 1, which
    // the reference test relies on.
    return SharedPtr<ETValueExpr>(probe);
}

// One text per row (the value, "NULL" or the raised error as
// "component|key|parameters") of a node over F, whose result is of class I;
// the caller's result holder is cleared before every row, as owners do.
template <class I, class F>
std::vector<std::string> Rows(SEArithmeticExprType in_operator, SqlTypeMetadata& in_leftType,
                              std::vector<TestCell> in_left, SqlTypeMetadata& in_rightType,
                              std::vector<TestCell> in_right, SqlTypeMetadata& in_resultType, size_t in_rows)
{
    // One node serves all the rows, so anything a row leaves behind in it would show in the next
    // one. It gets the addresses of the metadata passed in; a temporary such as *IntervalType(...)
    // in a call lives until the end of the full expression and so outlasts this function.
    ETBinaryArithmeticExprT<F> node(in_operator, &in_leftType, Script(std::move(in_left)), &in_rightType,
                                    Script(std::move(in_right)));
    // One request is shared by all the rows as well. A script may hold fewer cells than there are
    // rows, in which case its last cell is delivered again: one cell of 1-00 against 10 and then 3
    // is multiplied both times.
    ETDataRequest result(&in_resultType, true);
    std::vector<std::string> texts;
    for (size_t row = 0; row < in_rows; ++row)
    {
        // Without this the row after a NULL row would read as NULL too, as the node sets the flag
        // but does not clear it.
        result.GetSqlData()->SetNull(false);
        // Starts as true so that a call which forgets to report the outcome is caught below; a
        // call that raises leaves it at true.
        bool more = true;
        // An empty text means that nothing was raised. An error without parameters has no third
        // part, as in "4|DivisionByZero"; one with them reads "4|LeadingPrecisionExceeded|10".
        const std::string error = FerrowTest::RaisedErrorText([&] { more = node.RetrieveData(result); });
        // After an error the holder is not read, since its content depends on where the functor
        // stopped.
        texts.push_back(error.empty() ? TextOf<I>(*result.GetSqlData()) : error);
        // RetrieveData must return false, meaning no more data to fetch, on each row that
        // succeeds. A row that raised is exempt because its flag was never assigned.
        EXPECT_FALSE(more && error.empty());
    }
    return texts;
}

// One row of interval <op> interval at one type (leading precision 9).
template <class I>
std::string Sum(SEArithmeticExprType in_operator, int16_t in_sqlType, int16_t in_fraction, const I& in_left,
                const I& in_right)
{
    // One metadata object serves as left, right and result type, so all three agree on the unit of
    // the fraction. Nine digits are enough for the largest leading field the classes accept,
    // 999999999.
    AutoPtr<SqlTypeMetadata> type = IntervalType(in_sqlType, 9, in_fraction);
    // Any operator other than addition is treated as subtraction, so only ADD and SUB should be
    // passed.
    if (SE_ARITH_ADDITION == in_operator)
    {
        return Rows<I, SumOf<I>>(in_operator, *type, {TestCell::Of(in_left)}, *type, {TestCell::Of(in_right)}, *type,
                                 1)[0];
    }
    return Rows<I, DifferenceOf<I>>(in_operator, *type, {TestCell::Of(in_left)}, *type, {TestCell::Of(in_right)}, *type,
                                    1)[0];
}

// One row of interval times or divided by a number, the result of the
// interval's type at the leading precision given.
template <class I, class F, class N>
std::string ByNumber(SEArithmeticExprType in_operator, int16_t in_sqlType, int16_t in_fraction, const I& in_interval,
                     const N& in_number, int in_resultLeading)
{
    // The operand keeps nine leading digits whatever the caller asks for, so a precision error in
    // these rows can only come from the result's type.
    AutoPtr<SqlTypeMetadata> intervalType = IntervalType(in_sqlType, 9, in_fraction);
    AutoPtr<SqlTypeMetadata> numberType = NumberType<N>();
    // Shares the fraction precision with the operand, so that one unit of the result's fraction
    // equals one unit of the operand's.
    AutoPtr<SqlTypeMetadata> resultType = IntervalType(in_sqlType, in_resultLeading, in_fraction);
    // F is named by the caller, not derived from the operator: the two have to fit together,
    // because the functor does the arithmetic and the operator is only passed on to the node.
    return Rows<I, F>(in_operator, *intervalType, {TestCell::Of(in_interval)}, *numberType, {TestCell::Of(in_number)},
                      *resultType, 1)[0];
}

// N is deduced from the argument, so the way a literal is written picks both the functor and the
// SQL type of the operand: 3 is an SQL_INTEGER, 3LL an SQL_BIGINT, 0.1f an SQL_REAL and 1.5 an
// SQL_DOUBLE.
template <class I, class N>
std::string Product(int16_t in_sqlType, int16_t in_fraction, const I& in_interval, const N& in_number,
                    int in_resultLeading = 9)
{
    return ByNumber<I, ProductOf<I, N>>(SE_ARITH_MULTIPLICATION, in_sqlType, in_fraction, in_interval, in_number,
                                        in_resultLeading);
}

// The counterpart of Product, with the same deduction of N: changing 2 to 2.0 in a case moves it
// from integer to floating-point division.
template <class I, class N>
std::string Quotient(int16_t in_sqlType, int16_t in_fraction, const I& in_interval, const N& in_number,
                     int in_resultLeading = 9)
{
    return ByNumber<I, QuotientOf<I, N>>(SE_ARITH_DIVISION, in_sqlType, in_fraction, in_interval, in_number,
                                         in_resultLeading);
}

// ---- What every arithmetic node does around its functor ---------------------------

using YearMonthTimesInt =
    ETBinaryArithmeticExprT<ETMultiplyIntervalFunctorT<TDWYearMonthInterval, TDWYearMonthInterval, int>>;
using YearMonthNegation = ETUnaryArithmeticExprT<ETNegateFunctorT<TDWYearMonthInterval>>;

// The interval constructors take the fields from the leading one down and then the sign, with true
// for negative: (1, 6, true) is -1-06.
const TDWYearMonthInterval ONE_YEAR(1, 0, false);

// Runs one node over four rows and looks at both the texts and the number of pulls, so that a
// shortcut which skips the right operand after a NULL on the left would be noticed. Skipping it
// would put the two operands out of step in the rows that follow.
TEST(IntervalNodeTest, OperandsArePulledAndClearedEveryRowAndNullPassesThrough)
{
    // The node is handed raw pointers to the metadata, so the owning pointers are declared before
    // it and are destroyed after it.
    AutoPtr<SqlTypeMetadata> interval = IntervalType(SQL_INTERVAL_YEAR_TO_MONTH, 9);
    AutoPtr<SqlTypeMetadata> integer = MetadataOf(SQL_INTEGER);
    ProbeValue* left = nullptr;
    ProbeValue* right = nullptr;
    // Rows: left NULL; both values, delivered without touching the NULL flag;
    // right NULL; values again.
    YearMonthTimesInt node(
        SE_ARITH_MULTIPLICATION, interval.Get(),
        Script({TestCell::Null(), TestCell::Of(ONE_YEAR), TestCell::Of(ONE_YEAR), TestCell::Of(ONE_YEAR)}, &left),
        integer.Get(), Script({TestCell::Int32(2), TestCell::Int32(3), TestCell::Null(), TestCell::Int32(4)}, &right));
    ETDataRequest result(interval.Get(), true);
    std::vector<std::string> texts;
    std::vector<size_t> pulls;
    for (int row = 0; row < 4; ++row)
    {
        // Done by hand here because this test drives the node itself instead of going through
        // Rows.
        result.GetSqlData()->SetNull(false);
        EXPECT_FALSE(node.RetrieveData(result));
        texts.push_back(TextOf<TDWYearMonthInterval>(*result.GetSqlData()));
        // Packs both counts into one number, with the left one in the tens: after row three each
        // operand has been pulled three times, giving 33. Four rows stay far below the ten pulls
        // at which the digits would run together.
        pulls.push_back(left->m_retrieveCalls * 10 + right->m_retrieveCalls);
    }
    EXPECT_EQ((std::vector<std::string>{"NULL", "3-00", "NULL", "4-00"}), texts);
    EXPECT_EQ((std::vector<size_t>{11, 22, 33, 44}), pulls) << "both operands every row, also after a NULL";

    // The node and its functor only ever set the result's NULL flag.
    result.GetSqlData()->SetNull(true);
    // A fifth pull, past the end of both scripts, multiplies the last cells again. The operands
    // are not NULL, yet the flag set beforehand must survive.
    EXPECT_FALSE(node.RetrieveData(result));
    EXPECT_TRUE(result.GetSqlData()->IsNull());
    // Read straight from the buffer, because TextOf would stop at the NULL flag. The value is that
    // of the last cells, 1-00 x 4.
    EXPECT_EQ("4-00", static_cast<const TDWYearMonthInterval*>(result.GetSqlData()->GetBuffer())->ToString());
}

TEST(IntervalNodeTest, AFailingRowLeavesTheNodeUsable)
{
    // One digit serves for the operand and the result alike: 1-00 and 3-00 fit, while 1-00 x 10
    // gives ten years, two digits, and is refused with the 10 as the error's parameter.
    AutoPtr<SqlTypeMetadata> interval = IntervalType(SQL_INTERVAL_YEAR_TO_MONTH, 1);
    AutoPtr<SqlTypeMetadata> integer = MetadataOf(SQL_INTEGER);
    // An operand's own error, a product past the leading precision, a good row.
    EXPECT_EQ((std::vector<std::string>{"4|DivisionByZero", "4|LeadingPrecisionExceeded|10", "3-00"}),
              (Rows<TDWYearMonthInterval, ETMultiplyIntervalFunctorT<TDWYearMonthInterval, TDWYearMonthInterval, int>>(
                  SE_ARITH_MULTIPLICATION, *interval, {TestCell::Of(ONE_YEAR)}, *integer,
                  {TestCell::Failure(), TestCell::Int32(10), TestCell::Int32(3)}, *interval, 3)));
}

TEST(IntervalNodeTest, ChildrenNodeTypesAndLogStrings)
{
    AutoPtr<SqlTypeMetadata> interval = IntervalType(SQL_INTERVAL_YEAR_TO_MONTH);
    AutoPtr<SqlTypeMetadata> integer = MetadataOf(SQL_INTEGER);
    // The probes are given different names so that the child checks below can tell left from
    // right, which their shared default name would not allow.
    YearMonthTimesInt product(SE_ARITH_MULTIPLICATION, interval.Get(),
                              Script({TestCell::Of(ONE_YEAR)}, nullptr, "interval"), integer.Get(),
                              Script({TestCell::Int32(2)}, nullptr, "number"));
    EXPECT_EQ(2U, product.GetChildCount());
    EXPECT_EQ("interval", product.GetChild(0)->GetLogString().GetAsUTF8());
    EXPECT_EQ("number", product.GetChild(1)->GetLogString().GetAsUTF8());
    // Index 2 is the first one past the two operands. The error must be raised as an internal one,
    // and the node must survive it, as the retrieval that follows shows.
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETBinaryExprT", [&] { product.GetChild(2); }));
    ETDataRequest result(interval.Get(), true);
    EXPECT_FALSE(product.RetrieveData(result));
    EXPECT_EQ("2-00", TextOf<TDWYearMonthInterval>(*result.GetSqlData())) << "usable after the refused child";
    EXPECT_EQ(ET_NT_VX_MULTIPLY, product.GetNodeType());
    // The literal pins the number itself, next to the check of the enumerator's name: inserting an
    // enumerator before this one would pass the first check and fail this one.
    EXPECT_EQ(28, product.GetNodeType());
    // The operator's sign is part of the log string, so it tells apart nodes that are instances of
    // the same template.
    EXPECT_EQ("ETBinaryArithmeticExpr *", product.GetLogString().GetAsUTF8());

    ETBinaryArithmeticExprT<ETAddFunctorT<TDWYearMonthInterval, TDWYearMonthInterval, TDWYearMonthInterval>> sum(
        SE_ARITH_ADDITION, interval.Get(), Script({TestCell::Of(ONE_YEAR)}), interval.Get(),
        Script({TestCell::Of(ONE_YEAR)}));
    EXPECT_EQ(15, sum.GetNodeType());
    EXPECT_EQ("ETBinaryArithmeticExpr +", sum.GetLogString().GetAsUTF8());

    YearMonthNegation negation(interval.Get(), Script({TestCell::Of(ONE_YEAR)}, nullptr, "operand"));
    EXPECT_EQ(1U, negation.GetChildCount());
    EXPECT_EQ("operand", negation.GetChild(0)->GetLogString().GetAsUTF8());
    // Only the fact that something is raised matters here, as a unary node has no child at index
    // 1; the text of the error is left open.
    EXPECT_NE("", FerrowTest::RaisedErrorText([&] { negation.GetChild(1); }));
    EXPECT_EQ(30, negation.GetNodeType());
    EXPECT_EQ("ETUnaryArithmeticExpr - (unary)", negation.GetLogString().GetAsUTF8());
    // Uses the holder the product wrote 2-00 into. The negation must replace that value, and the
    // NULL flag needs no clearing because neither row was NULL.
    EXPECT_FALSE(negation.RetrieveData(result));
    EXPECT_EQ("-1-00", TextOf<TDWYearMonthInterval>(*result.GetSqlData()));
}

// The references an operand holds, read by taking one and giving it back.
size_t ReferencesOf(const ETValueExpr& in_node)
{
    // The extra reference is gone again once Release returns, and Release gives the count that
    // remains, so the result excludes this function's own reference. The caller must hold a
    // reference, or the release would destroy the node.
    in_node.Retain();
    return in_node.Release();
}

// Counts the references to an operand shared by two nodes and logs the order in which operands
// die. A node that released too few would leak the tree below it, and one that released too many
// would destroy an operand still in use.
TEST(IntervalNodeTest, DestroyingANodeReleasesOneReferencePerOperandRightFirst)
{
    AutoPtr<SqlTypeMetadata> interval = IntervalType(SQL_INTERVAL_YEAR_TO_MONTH);
    AutoPtr<SqlTypeMetadata> integer = MetadataOf(SQL_INTEGER);
    // Declared ahead of the probes because locals are destroyed in reverse order: the probe named
    // "shared" still writes its name here when the test ends.
    std::vector<std::string> destroyed;
    // The test keeps a reference of its own, so this operand outlives both nodes and its count can
    // be read after each of them has gone.
    SharedPtr<ETValueExpr> shared = Script({TestCell::Of(ONE_YEAR)}, nullptr, "shared", &destroyed);
    {
        YearMonthTimesInt first(SE_ARITH_MULTIPLICATION, interval.Get(), shared, integer.Get(),
                                Script({TestCell::Int32(2)}, nullptr, "right of first", &destroyed));
        // One reference is held by the test and one by the first node.
        EXPECT_EQ(2U, ReferencesOf(*shared));
        {
            // Held through the base class pointer, the way a tree holds its nodes, so the end of
            // the inner scope also checks destruction through that base.
            SharedPtr<ETValueExpr> second(
                new YearMonthTimesInt(SE_ARITH_MULTIPLICATION, interval.Get(), shared, integer.Get(),
                                      Script({TestCell::Int32(3)}, nullptr, "right", &destroyed)));
            EXPECT_EQ(3U, ReferencesOf(*shared));
        }
        // The second node was the sole owner of its right operand, which therefore dies with it;
        // the shared left operand merely loses one reference.
        EXPECT_EQ((std::vector<std::string>{"right"}), destroyed);
        EXPECT_EQ(2U, ReferencesOf(*shared));
    }
    EXPECT_EQ((std::vector<std::string>{"right", "right of first"}), destroyed);
    EXPECT_EQ(1U, ReferencesOf(*shared));

    // The last references: the right operand goes first, then the left one.
    destroyed.clear();
    {
        // Both operands are passed as temporaries, so this node holds the last reference to each
        // and the log shows its own release order.
        YearMonthTimesInt node(SE_ARITH_MULTIPLICATION, interval.Get(),
                               Script({TestCell::Of(ONE_YEAR)}, nullptr, "left", &destroyed), integer.Get(),
                               Script({TestCell::Int32(2)}, nullptr, "right", &destroyed));
        // Declared after the product, hence destroyed before it, which puts "operand" at the head
        // of the expected list.
        YearMonthNegation negation(interval.Get(), Script({TestCell::Of(ONE_YEAR)}, nullptr, "operand", &destroyed));
    }
    EXPECT_EQ((std::vector<std::string>{"operand", "right", "left"}), destroyed);
}

// A functor whose construction fails.
class FailingFunctor
{
public:
    // Takes one request per operand, as the node's functors do, and raises at once. The node is
    // then left half built, with its operands already handed over.
    FailingFunctor(ETDataRequest&, ETDataRequest&) { SETHROW(SE_ERR_DIVISION_BY_ZERO); }
    // Never called, since no object of this class is ever completed; it gives the class the call
    // operator that a functor must have.
    bool operator()(ETDataRequest&) const { return false; }
};

TEST(IntervalNodeTest, AFunctorThatFailsToConstructLeavesNothingBehind)
{
    AutoPtr<SqlTypeMetadata> interval = IntervalType(SQL_INTERVAL_YEAR_TO_MONTH);
    std::vector<std::string> destroyed;
    // The exception leaves the new expression, so the language destroys the parts of the node
    // already built and frees its memory. The SharedPtr is never constructed and could not do
    // that.
    EXPECT_EQ("4|DivisionByZero", FerrowTest::RaisedErrorText([&] {
                  SharedPtr<ETValueExpr> node(new ETBinaryArithmeticExprT<FailingFunctor>(
                      SE_ARITH_ADDITION, interval.Get(), Script({TestCell::Null()}, nullptr, "left", &destroyed),
                      interval.Get(), Script({TestCell::Null()}, nullptr, "right", &destroyed)));
              }));
    // Each operand is destroyed exactly once, in the same order as for a node that was fully
    // built. A missing name would mean a leaked reference.
    EXPECT_EQ((std::vector<std::string>{"right", "left"}), destroyed);
}

// ---- Negation -------------------------------------------------------------------

// The negation of each row's value through a negation node, or of the value
// through two nodes, one over the other.
template <class I>
std::vector<std::string> Negations(int16_t in_sqlType, int16_t in_fraction, std::vector<TestCell> in_cells,
                                   bool in_twice = false)
{
    AutoPtr<SqlTypeMetadata> type = IntervalType(in_sqlType, 9, in_fraction);
    // Read before the cells are moved into the script below; afterwards the size of the vector
    // could no longer be relied on.
    const size_t rows = in_cells.size();
    SharedPtr<ETValueExpr> node(
        new ETUnaryArithmeticExprT<ETNegateFunctorT<I>>(type.Get(), Script(std::move(in_cells))));
    if (in_twice)
    {
        // The outer node takes its reference to the inner one before the assignment drops the
        // local one, so the inner node stays alive as its operand.
        node = SharedPtr<ETValueExpr>(new ETUnaryArithmeticExprT<ETNegateFunctorT<I>>(type.Get(), node));
    }
    ETDataRequest result(type.Get(), true);
    std::vector<std::string> texts;
    for (size_t row = 0; row < rows; ++row)
    {
        // The flag has to be cleared for each row here too, or the row that follows a NULL cell
        // would read as NULL.
        result.GetSqlData()->SetNull(false);
        EXPECT_FALSE(node->RetrieveData(result));
        texts.push_back(TextOf<I>(*result.GetSqlData()));
    }
    return texts;
}

TEST(IntervalNegationTest, FlipsTheSignKeepsTheFieldsAndPassesNull)
{
    // The last row shows that the sign is independent of the leading field: 0-11 becomes -0-11,
    // which a sign carried by the number of years alone would lose.
    EXPECT_EQ((std::vector<std::string>{"1-06", "NULL", "-0-11"}),
              Negations<TDWYearMonthInterval>(SQL_INTERVAL_YEAR_TO_MONTH, -1,
                                              {TestCell::Of(TDWYearMonthInterval(1, 6, true)), TestCell::Null(),
                                               TestCell::Of(TDWYearMonthInterval(0, 11, false))}));
    EXPECT_EQ((std::vector<std::string>{"-1 02:03:04.5"}),
              Negations<TDWDaySecondInterval>(SQL_INTERVAL_DAY_TO_SECOND, 1,
                                              {TestCell::Of(TDWDaySecondInterval(1, 2, 3, 4, 5, false))}));
    // The sign is a flag beside the magnitude, so the largest value can be negated in both
    // directions without overflow.
    EXPECT_EQ((std::vector<std::string>{"-999999999", "999999999"}),
              Negations<TDWSingleFieldInterval>(SQL_INTERVAL_DAY, -1,
                                                {TestCell::Of(TDWSingleFieldInterval(999999999, false)),
                                                 TestCell::Of(TDWSingleFieldInterval(999999999, true))}));
    // The final argument stacks two negations, and the value comes back unchanged, fraction
    // included.
    EXPECT_EQ((std::vector<std::string>{"10:30:15.25"}),
              Negations<TDWHourSecondInterval>(SQL_INTERVAL_HOUR_TO_SECOND, 2,
                                               {TestCell::Of(TDWHourSecondInterval(10, 30, 15, 25, false))}, true));
    // The default-constructed interval is zero, and its negation must be written without a minus
    // sign.
    EXPECT_EQ((std::vector<std::string>{"-5 04", "0 00"}),
              Negations<TDWDayHourInterval>(
                  SQL_INTERVAL_DAY_TO_HOUR, -1,
                  {TestCell::Of(TDWDayHourInterval(5, 4, false)), TestCell::Of(TDWDayHourInterval())}));
}

TEST(IntervalNegationTest, ANullRowLeavesTheResultStorageAndZeroStaysZero)
{
    AutoPtr<SqlTypeMetadata> type = IntervalType(SQL_INTERVAL_MINUTE_TO_SECOND, 9, 3);
    ETUnaryArithmeticExprT<ETNegateFunctorT<TDWMinuteSecondInterval>> node(
        type.Get(), Script({TestCell::Null(), TestCell::Of(TDWMinuteSecondInterval())}));
    ETDataRequest result(type.Get(), true);
    // Refers to the holder's own storage, so each later check sees what the node wrote there, or
    // that it wrote nothing.
    TDWMinuteSecondInterval& stored = *static_cast<TDWMinuteSecondInterval*>(result.GetSqlData()->GetBuffer());
    // A recognizable value placed ahead of the NULL row; had the node written a zero or a computed
    // value, the comparison below would fail.
    stored = TDWMinuteSecondInterval(7, 8, 9, false);
    EXPECT_FALSE(node.RetrieveData(result));
    EXPECT_TRUE(result.GetSqlData()->IsNull());
    EXPECT_TRUE(TDWMinuteSecondInterval(7, 8, 9, false) == stored) << "a NULL row writes no value";

    result.GetSqlData()->SetNull(false);
    EXPECT_FALSE(node.RetrieveData(result));
    // Checked on the flag itself, as the written text alone need not reveal a zero that is marked
    // negative.
    EXPECT_FALSE(stored.IsNegative) << "the negation of zero is not a negative zero";
    EXPECT_TRUE(TDWMinuteSecondInterval() == stored);
}

// ---- Addition and subtraction ----------------------------------------------------

constexpr SEArithmeticExprType ADD = SE_ARITH_ADDITION;
constexpr SEArithmeticExprType SUB = SE_ARITH_SUBTRACTION;

// The rows exercise carries and borrows in each class, with operands chosen so that the result
// crosses a field boundary, changes sign or becomes zero.
TEST(IntervalSumTest, SumsAndDifferencesOfEveryClass)
{
    const struct
    {
        const char* m_what;
        // Each row instantiates a different template, so std::function gives them one common type.
        // The work is done when the loop calls it, not while the table is built, so a failure is
        // reported with the name of its case.
        std::function<std::string()> m_row;
        std::string m_expected;
    } cases[] = {
        {"1-11 + 0-02",
         [] {
             // In months this is 23 + 2 = 25, or two years and one month, so the sum has to carry
             // into the year.
             return Sum(ADD, SQL_INTERVAL_YEAR_TO_MONTH, -1, TDWYearMonthInterval(1, 11, false),
                        TDWYearMonthInterval(0, 2, false));
         },
         "2-01"},
        {"1-11 - 0-02",
         [] {
             // 23 - 2 = 21 months, which is 1-09; no borrow is needed.
             return Sum(SUB, SQL_INTERVAL_YEAR_TO_MONTH, -1, TDWYearMonthInterval(1, 11, false),
                        TDWYearMonthInterval(0, 2, false));
         },
         "1-09"},
        {"5 DAY - 7 DAY",
         [] {
             return Sum(SUB, SQL_INTERVAL_DAY, -1, TDWSingleFieldInterval(5, false), TDWSingleFieldInterval(7, false));
         },
         "-2"},
        {"-5 DAY + 7 DAY",
         [] {
             return Sum(ADD, SQL_INTERVAL_DAY, -1, TDWSingleFieldInterval(5, true), TDWSingleFieldInterval(7, false));
         },
         "2"},
        {"99 DAY + 1 DAY, no leading-precision check",
         [] {
             return Sum(ADD, SQL_INTERVAL_DAY, -1, TDWSingleFieldInterval(99, false), TDWSingleFieldInterval(1, false));
         },
         "100"},
        {"10:50 + 1:20",
         [] {
             // 650 + 80 = 730 minutes, which is 12:10.
             return Sum(ADD, SQL_INTERVAL_HOUR_TO_MINUTE, -1, TDWHourMinuteInterval(10, 50, false),
                        TDWHourMinuteInterval(1, 20, false));
         },
         "12:10"},
        {"10:50 - 11:00",
         [] {
             // 650 - 660 = -10 minutes. The hour field is 0, so the minus sign has to come from
             // the flag.
             return Sum(SUB, SQL_INTERVAL_HOUR_TO_MINUTE, -1, TDWHourMinuteInterval(10, 50, false),
                        TDWHourMinuteInterval(11, 0, false));
         },
         "-0:10"},
        {"DAY TO MINUTE 1 23:59 + 0 00:01",
         [] {
             // The one added minute carries twice: 59 minutes roll over into the hours, and 23
             // hours into the days.
             return Sum(ADD, SQL_INTERVAL_DAY_TO_MINUTE, -1, TDWDayMinuteInterval(1, 23, 59, false),
                        TDWDayMinuteInterval(0, 0, 1, false));
         },
         "2 00:00"},
        {"DAY TO HOUR 2 03 - 2 04",
         [] {
             return Sum(SUB, SQL_INTERVAL_DAY_TO_HOUR, -1, TDWDayHourInterval(2, 3, false),
                        TDWDayHourInterval(2, 4, false));
         },
         "-0 01"},
        {"p 6: 0.999999 + 0.000002",
         [] {
             // 999999 + 2 = 1000001 millionths: the carry turns into one whole second, and a
             // single unit of the fraction remains.
             return Sum(ADD, SQL_INTERVAL_DAY_TO_SECOND, 6, TDWDaySecondInterval(0, 0, 0, 0, 999999, false),
                        TDWDaySecondInterval(0, 0, 0, 0, 2, false));
         },
         "0 00:00:01.000001"},
        {"p 3: 1.200 - 2.500",
         [] {
             // 1200 - 2500 = -1300 thousandths. The written fraction keeps its trailing zeros, so
             // it always fills the precision unless it is zero.
             return Sum(SUB, SQL_INTERVAL_SECOND, 3, TDWSecondInterval(1, 200, false),
                        TDWSecondInterval(2, 500, false));
         },
         "-1.300"},
        {"HOUR TO SECOND p 1: 0:59:59.9 + 0:00:00.1",
         [] {
             // In tenths, 35999 + 1 = 36000, which is exactly one hour. A fraction of zero is left
             // out of the text altogether, even at precision 1.
             return Sum(ADD, SQL_INTERVAL_HOUR_TO_SECOND, 1, TDWHourSecondInterval(0, 59, 59, 9, false),
                        TDWHourSecondInterval(0, 0, 0, 1, false));
         },
         "1:00:00"},
        {"MINUTE TO SECOND 1:00 - 0:00.5 at p 1",
         [] {
             // 600 - 5 = 595 tenths of a second: the borrow goes from the minute through the
             // seconds into the fraction.
             return Sum(SUB, SQL_INTERVAL_MINUTE_TO_SECOND, 1, TDWMinuteSecondInterval(1, 0, 0, false),
                        TDWMinuteSecondInterval(0, 0, 5, false));
         },
         "0:59.5"},
        {"99,999 days 23:59:59 + 1 second",
         [] {
             // The carry runs through all the fields and adds a digit to the days, from five to
             // six.
             return Sum(ADD, SQL_INTERVAL_DAY_TO_SECOND, 0, TDWDaySecondInterval(99999, 23, 59, 59, 0, false),
                        TDWDaySecondInterval(0, 0, 0, 1, 0, false));
         },
         "100000 00:00:00"},
        {"3 DAY - 3 DAY",
         [] {
             return Sum(SUB, SQL_INTERVAL_DAY, -1, TDWSingleFieldInterval(3, false), TDWSingleFieldInterval(3, false));
         },
         "0"},
        {"999,999,999 years 11 months + 1 month",
         [] {
             // The year would need ten digits. The interval class refuses that itself, with an
             // error that differs from the one for the type's leading precision.
             return Sum(ADD, SQL_INTERVAL_YEAR_TO_MONTH, -1, TDWYearMonthInterval(999999999, 11, false),
                        TDWYearMonthInterval(0, 1, false));
         },
         "3|InvalidYearMonthIntervalValue|1000000000-00"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_expected, c.m_row()) << c.m_what;
    }

    // No leading-precision check: 99 + 1 at a leading precision of 2.
    AutoPtr<SqlTypeMetadata> narrow = IntervalType(SQL_INTERVAL_DAY, 2);
    EXPECT_EQ((std::vector<std::string>{"100"}),
              (Rows<TDWSingleFieldInterval, SumOf<TDWSingleFieldInterval>>(
                  ADD, *narrow, {TestCell::Of(TDWSingleFieldInterval(99, false))}, *narrow,
                  {TestCell::Of(TDWSingleFieldInterval(1, false))}, *narrow, 1)));

    // A zero difference is not marked negative.
    AutoPtr<SqlTypeMetadata> day = IntervalType(SQL_INTERVAL_DAY);
    ETBinaryArithmeticExprT<ETAddFunctorT<TDWSingleFieldInterval, TDWSingleFieldInterval, TDWSingleFieldInterval>> node(
        ADD, day.Get(), Script({TestCell::Of(TDWSingleFieldInterval(3, true))}), day.Get(),
        Script({TestCell::Of(TDWSingleFieldInterval(3, false))}));
    // Read through the holder and not as text, since it is the sign flag that is being checked.
    ETDataRequest result(day.Get(), true);
    node.RetrieveData(result);
    EXPECT_FALSE(static_cast<const TDWSingleFieldInterval*>(result.GetSqlData()->GetBuffer())->IsNegative);
}

TEST(IntervalSumTest, SecondsAddAtTheLeftPrecisionAndAnOverflowSparesTheNextRow)
{
    // The fraction unit is the left operand's (p = 1: 0.5 + 0.6 carries a
    // second), not the right one's (p = 6).
    AutoPtr<SqlTypeMetadata> operand = IntervalType(SQL_INTERVAL_SECOND, 9, 1);
    // Gives the result the same unit as the left operand, so the text can be compared directly: 5
    // + 6 = 11 tenths is 1.1. In millionths the same 11 units would never reach a second.
    AutoPtr<SqlTypeMetadata> result = IntervalType(SQL_INTERVAL_SECOND, 9, 1);
    EXPECT_EQ((std::vector<std::string>{"1.1"}), (Rows<TDWSecondInterval, SumOf<TDWSecondInterval>>(
                                                     ADD, *operand, {TestCell::Of(TDWSecondInterval(0, 5, false))},
                                                     *IntervalType(SQL_INTERVAL_SECOND, 9, 6),
                                                     {TestCell::Of(TDWSecondInterval(0, 6, false))}, *result, 1)));

    // The three rows are an overflow, a NULL and an ordinary sum, all through one node: 999999999
    // + 1 needs ten digits, whereas 999999 + 1 does not.
    EXPECT_EQ((std::vector<std::string>{"3|InvalidSecondIntervalValue|1000000000", "NULL", "1000000"}),
              (Rows<TDWSecondInterval, SumOf<TDWSecondInterval>>(
                  ADD, *IntervalType(SQL_INTERVAL_SECOND, 9, 0),
                  {TestCell::Of(TDWSecondInterval(999999999, 0, false)), TestCell::Null(),
                   TestCell::Of(TDWSecondInterval(999999, 0, false))},
                  *IntervalType(SQL_INTERVAL_SECOND, 9, 0),
                  {TestCell::Of(TDWSecondInterval(1, 0, false)), TestCell::Of(TDWSecondInterval(1, 0, false)),
                   TestCell::Of(TDWSecondInterval(1, 0, false))},
                  *IntervalType(SQL_INTERVAL_SECOND, 9, 0), 3)));
}

// ---- Multiplication by a number ---------------------------------------------------

const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
const double INFINITE = std::numeric_limits<double>::infinity();
// The last part is the operator's sign. This is the error for a product beyond the class's own
// range, as opposed to one that is merely too wide for the result type's leading precision.
const std::string OVERFLOW_ERROR = "3|IntervalArithOverflow|*";

TDWYearMonthInterval TwelveMonths()
{
    TDWYearMonthInterval value;
    // Written straight into the field, which gives a value that is out of range for a month, as 12
    // months should have been carried into a year.
    value.Month = 12;
    return value;
}

// A product is formed in the smallest field and cut toward zero, not rounded: 1-01 x 1.5 is 13 x
// 1.5 = 19.5 months, cut to 19, or 1-07, and 13 x -0.5 = -6.5 becomes -6, or -0-06.
TEST(IntervalProductTest, IntervalsWithoutSecondsTimesEveryNumericKind)
{
    // These constants are constexpr and passed by value, so the lambdas can use them without a
    // capture.
    constexpr int16_t YM = SQL_INTERVAL_YEAR_TO_MONTH;
    constexpr int16_t HM = SQL_INTERVAL_HOUR_TO_MINUTE;
    constexpr int16_t DM = SQL_INTERVAL_DAY_TO_MINUTE;
    constexpr int16_t DH = SQL_INTERVAL_DAY_TO_HOUR;
    constexpr int16_t DAY = SQL_INTERVAL_DAY;
    // The leading field is measured in digits once the product is known: 99-11 x 2 is 2398 months,
    // or 199-10, which is refused at precision 2 and accepted at 3. The range of the class comes
    // first: 100,000,000 days x 20 gives the overflow error. A leading 0 still counts as one
    // digit, so precision 0 refuses it.
    const struct
    {
        const char* m_what;
        std::function<std::string()> m_row;
        std::string m_expected;
    } cases[] = {
        {"1-01 x 1.5", [] { return Product(YM, -1, TDWYearMonthInterval(1, 1, false), 1.5); }, "1-07"},
        {"1-01 x -0.5", [] { return Product(YM, -1, TDWYearMonthInterval(1, 1, false), -0.5); }, "-0-06"},
        {"2-06 x -3", [] { return Product(YM, -1, TDWYearMonthInterval(2, 6, false), -3); }, "-7-06"},
        {"-1-06 x -2 (signed char)",
         [] { return Product(YM, -1, TDWYearMonthInterval(1, 6, true), static_cast<signed char>(-2)); }, "3-00"},
        {"99-11 x 2 at P 2",
         [] { return Product(YM, -1, TDWYearMonthInterval(99, 11, false), static_cast<unsigned char>(2), 2); },
         "4|LeadingPrecisionExceeded|199"},
        {"99-11 x 2 at P 3",
         [] { return Product(YM, -1, TDWYearMonthInterval(99, 11, false), static_cast<unsigned char>(2), 3); },
         "199-10"},
        {"4:59 x 2 at P 1 (d equal to P)",
         [] { return Product(HM, -1, TDWHourMinuteInterval(4, 59, false), static_cast<unsigned short>(2), 1); },
         "9:58"},
        {"4:59 x 3 at P 1",
         [] { return Product(HM, -1, TDWHourMinuteInterval(4, 59, false), static_cast<short>(3), 1); },
         "4|LeadingPrecisionExceeded|14"},
        {"10:30 x 0.1f", [] { return Product(HM, -1, TDWHourMinuteInterval(10, 30, false), 0.1f); }, "1:03"},
        {"0 05 x 2 at P 1",
         [] { return Product(DH, -1, TDWDayHourInterval(0, 5, false), static_cast<unsigned int>(2), 1); }, "0 10"},
        {"0 05 x 2 at P 0 (a leading 0 is one digit)",
         [] { return Product(DH, -1, TDWDayHourInterval(0, 5, false), static_cast<unsigned int>(2), 0); },
         "4|LeadingPrecisionExceeded|0"},
        {"100,000,000 days x 20: the operator's overflow, not the leading precision",
         [] { return Product(DH, -1, TDWDayHourInterval(100000000, 0, false), 20LL); }, OVERFLOW_ERROR},
        {"1 day x 0.5 exact",
         [] { return Product(DM, -1, TDWDayMinuteInterval(1, 0, 0, false), TDWExactNumericType(5, 1)); }, "0 12:00"},
        {"1 day x 0.0007 exact",
         [] { return Product(DM, -1, TDWDayMinuteInterval(1, 0, 0, false), TDWExactNumericType(7, 4)); }, "0 00:01"},
        {"500,000,000 DAY x 2", [] { return Product(DAY, -1, TDWSingleFieldInterval(500000000, false), 2LL); },
         OVERFLOW_ERROR},
        {"999,999,999 DAY x 1 at P 9",
         [] { return Product(DAY, -1, TDWSingleFieldInterval(999999999, false), 1ULL, 9); }, "999999999"},
        {"999,999,999 DAY x 1 at P 8",
         [] { return Product(DAY, -1, TDWSingleFieldInterval(999999999, false), 1ULL, 8); },
         "4|LeadingPrecisionExceeded|999999999"},
        {"2 MONTH x 2^63: formed in 128 bits, no wrap to zero",
         [] { return Product(SQL_INTERVAL_MONTH, -1, TDWSingleFieldInterval(2, false), 1ULL << 63); }, OVERFLOW_ERROR},
        {"12 months (an invalid operand) x 1", [] { return Product(YM, -1, TwelveMonths(), 1); }, OVERFLOW_ERROR},
        {"1-00 x NaN", [] { return Product(YM, -1, ONE_YEAR, NOT_A_NUMBER); }, OVERFLOW_ERROR},
        {"1-00 x infinity", [] { return Product(YM, -1, ONE_YEAR, INFINITE); }, OVERFLOW_ERROR},
    };
    // The exact numbers are given as digits and a scale: (5, 1) is 0.5 and (7, 4) is 0.0007. One
    // day is 1440 minutes, and 1440 x 0.0007 = 1.008, cut to a single minute.
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_expected, c.m_row()) << c.m_what;
    }
}

TEST(IntervalProductTest, ZeroProductsAreZero)
{
    AutoPtr<SqlTypeMetadata> day = IntervalType(SQL_INTERVAL_DAY);
    AutoPtr<SqlTypeMetadata> integer = MetadataOf(SQL_INTEGER);
    // The operand is minus five days, so a sign taken from the operands alone would leave the zero
    // marked as negative.
    ETBinaryArithmeticExprT<ETMultiplyIntervalFunctorT<TDWSingleFieldInterval, TDWSingleFieldInterval, int>> node(
        SE_ARITH_MULTIPLICATION, day.Get(), Script({TestCell::Of(TDWSingleFieldInterval(5, true))}), integer.Get(),
        Script({TestCell::Int32(0)}));
    ETDataRequest result(day.Get(), true);
    node.RetrieveData(result);
    const TDWSingleFieldInterval& product =
        *static_cast<const TDWSingleFieldInterval*>(result.GetSqlData()->GetBuffer());
    EXPECT_TRUE(TDWSingleFieldInterval(0, false) == product);
    // A separate check of the flag, which does not depend on how the comparison above treats the
    // sign of a zero.
    EXPECT_FALSE(product.IsNegative);
}

// The smallest field is now the fraction, so cutting happens at the type's precision: at p 1, 1 s
// x 0.33 is 10 x 0.33 = 3.3 tenths, cut to 0.3, and 2.5 s x 1.25 = 3.125 s is cut to 3.1.
TEST(IntervalProductTest, IntervalsWithSecondsTimesEveryNumericKind)
{
    constexpr int16_t S = SQL_INTERVAL_SECOND;
    const struct
    {
        const char* m_what;
        std::function<std::string()> m_row;
        std::string m_expected;
    } cases[] = {
        {"1.5 s x 3 at p 1", [] { return Product(S, 1, TDWSecondInterval(1, 5, false), 3); }, "4.5"},
        {"33.3 s x 3 at P 2", [] { return Product(S, 1, TDWSecondInterval(33, 3, false), 3LL, 2); }, "99.9"},
        {"33.3 s x 4 at P 2", [] { return Product(S, 1, TDWSecondInterval(33, 3, false), 4LL, 2); },
         "4|LeadingPrecisionExceeded|133"},
        {"0.4 s x 2 at P 1",
         [] { return Product(S, 1, TDWSecondInterval(0, 4, false), static_cast<unsigned char>(2), 1); }, "0.8"},
        {"0.4 s x 2 at P 0",
         [] { return Product(S, 1, TDWSecondInterval(0, 4, false), static_cast<unsigned char>(2), 0); },
         "4|LeadingPrecisionExceeded|0"},
        {"1 s x 0.33", [] { return Product(S, 1, TDWSecondInterval(1, 0, false), 0.33); }, "0.3"},
        {"1 s x -0.33", [] { return Product(S, 1, TDWSecondInterval(1, 0, false), -0.33); }, "-0.3"},
        {"2.5 s x 1.25 exact",
         [] { return Product(S, 1, TDWSecondInterval(2, 5, false), TDWExactNumericType(125, 2)); }, "3.1"},
        {"MINUTE TO SECOND 10:30 x 2.5f",
         [] { return Product(SQL_INTERVAL_MINUTE_TO_SECOND, 0, TDWMinuteSecondInterval(10, 30, 0, false), 2.5f); },
         "26:15"},
        {"DAY TO SECOND 1 12:00:00 x 3 (short)",
         [] {
             // 36 hours x 3 = 108 hours, which is four days and twelve hours.
             return Product(SQL_INTERVAL_DAY_TO_SECOND, 0, TDWDaySecondInterval(1, 12, 0, 0, 0, false),
                            static_cast<short>(3));
         },
         "4 12:00:00"},
        {"DAY TO SECOND -1 00:00:00.5 x -2 (signed char)",
         [] {
             // Two negative factors give a positive product, and the two halves of a second add up
             // to a whole one, so no fraction is written.
             return Product(SQL_INTERVAL_DAY_TO_SECOND, 1, TDWDaySecondInterval(1, 0, 0, 0, 5, true),
                            static_cast<signed char>(-2));
         },
         "2 00:00:01"},
        {"HOUR TO SECOND 1:00:00.25 x 4 (unsigned short) at p 2",
         [] {
             // Four times 25 hundredths carries exactly one second.
             return Product(SQL_INTERVAL_HOUR_TO_SECOND, 2, TDWHourSecondInterval(1, 0, 0, 25, false),
                            static_cast<unsigned short>(4));
         },
         "4:00:01"},
        {"HOUR TO SECOND 10:00:00 x 10 (unsigned int) at P 2",
         [] {
             // The product is 100 hours, three digits against a precision of 2; the operand's own
             // ten hours would have fitted.
             return Product(SQL_INTERVAL_HOUR_TO_SECOND, 0, TDWHourSecondInterval(10, 0, 0, 0, false),
                            static_cast<unsigned int>(10), 2);
         },
         "4|LeadingPrecisionExceeded|100"},
        {"MINUTE TO SECOND 0:01 x 2^40 (unsigned long long)",
         [] { return Product(SQL_INTERVAL_MINUTE_TO_SECOND, 0, TDWMinuteSecondInterval(0, 1, 0, false), 1ULL << 40); },
         OVERFLOW_ERROR},
        {"SECOND x NaN", [] { return Product(S, 1, TDWSecondInterval(1, 0, false), NOT_A_NUMBER); }, OVERFLOW_ERROR},
        {"SECOND x infinity", [] { return Product(S, 1, TDWSecondInterval(1, 0, false), -INFINITE); }, OVERFLOW_ERROR},
    };
    // The fraction plays no part in the leading-precision check: 33.3 s x 3 = 99.9 passes at two
    // digits, while 33.3 s x 4 = 133.2 is refused and reports 133.
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_expected, c.m_row()) << c.m_what;
    }
}

TEST(IntervalProductTest, NullNeverRaisesAndARefusedProductIsLeftInTheResult)
{
    // Leading precision 0 refuses every product, yet a NULL on either side
    // gives NULL.
    AutoPtr<SqlTypeMetadata> second = IntervalType(SQL_INTERVAL_SECOND, 9, 1);
    AutoPtr<SqlTypeMetadata> integer = MetadataOf(SQL_INTEGER);
    // With no leading digits allowed, the first two rows can succeed only if NULL is settled
    // before the precision is looked at.
    AutoPtr<SqlTypeMetadata> result = IntervalType(SQL_INTERVAL_SECOND, 0, 1);
    using Functor = ETMultiplyIntervalSecondFunctorT<TDWSecondInterval, TDWSecondInterval, int>;
    // The left script runs out after two cells, so the third row uses 12 s again and multiplies it
    // by 2, giving the refused 24.
    EXPECT_EQ((std::vector<std::string>{"NULL", "NULL", "4|LeadingPrecisionExceeded|24"}),
              (Rows<TDWSecondInterval, Functor>(
                  SE_ARITH_MULTIPLICATION, *second, {TestCell::Null(), TestCell::Of(TDWSecondInterval(12, 0, false))},
                  *integer, {TestCell::Int32(2), TestCell::Null(), TestCell::Int32(2)}, *result, 3)));

    ETBinaryArithmeticExprT<Functor> node(SE_ARITH_MULTIPLICATION, second.Get(),
                                          Script({TestCell::Of(TDWSecondInterval(12, 0, false))}), integer.Get(),
                                          Script({TestCell::Int32(2)}));
    ETDataRequest request(result.Get(), true);
    // The precision is checked after the value has been written, so the error leaves 24 in the
    // holder with the NULL flag still clear. A caller must go by the error and not by the holder's
    // content.
    EXPECT_NE("", FerrowTest::RaisedErrorText([&] { node.RetrieveData(request); }));
    EXPECT_FALSE(request.GetSqlData()->IsNull());
    EXPECT_EQ("24", TextOf<TDWSecondInterval>(*request.GetSqlData()));
}

TEST(IntervalProductDeathTest, ASecondBearingProductNeedsAnIntervalOnTheLeft)
{
    // A GUID holder is large enough for the value, but is no interval.
    AutoPtr<SqlTypeMetadata> guid = MetadataOf(SQL_GUID);
    AutoPtr<SqlTypeMetadata> integer = MetadataOf(SQL_INTEGER);
    // The result type is a proper interval, which leaves the left operand's type as the one thing
    // that can end the process.
    AutoPtr<SqlTypeMetadata> result = IntervalType(SQL_INTERVAL_SECOND, 9, 1);
    // The statement runs in a child process, which must end with "IsIntervalType" in its error
    // output. The inner parentheses keep the commas of the template arguments from being read as
    // separators of macro arguments.
    EXPECT_DEATH((Rows<TDWSecondInterval, ETMultiplyIntervalSecondFunctorT<TDWSecondInterval, TDWSecondInterval, int>>(
                     SE_ARITH_MULTIPLICATION, *guid, {TestCell::Of(TDWSecondInterval(1, 0, false))}, *integer,
                     {TestCell::Int32(2)}, *result, 1)),
                 "IsIntervalType");
}

// ---- Division by a number ------------------------------------------------------

const std::string ZERO_DIVISOR = "4|DivisionByZero";
// Expected when the dividend itself is not a valid interval. A quotient that leaves the class's
// range, or a divisor that is NaN, gives OVERFLOW_ERROR instead, whose operator is the
// multiplication sign.
const std::string DIVISION_OVERFLOW = "3|IntervalArithOverflow|/";

// Quotients are cut toward zero in the smallest field, as products are: 1-05 is 17 months, 17 / 2
// = 8.5 gives 0-08, 17 / -2 gives -0-08, and 17 / 2.5 = 6.8 gives 0-06.
TEST(IntervalQuotientTest, EveryClassDividedByEveryNumericKind)
{
    constexpr int16_t YM = SQL_INTERVAL_YEAR_TO_MONTH;
    constexpr int16_t S = SQL_INTERVAL_SECOND;
    // Not constexpr and passed by reference, so the lambdas that use it need a capture; the
    // reference stays valid because the loop runs inside this function.
    const TDWYearMonthInterval oneFive(1, 5, false);
    const struct
    {
        const char* m_what;
        std::function<std::string()> m_row;
        std::string m_expected;
    } cases[] = {
        {"1-05 / 2", [&] { return Quotient(YM, -1, oneFive, 2); }, "0-08"},
        {"1-05 / -2", [&] { return Quotient(YM, -1, oneFive, -2); }, "-0-08"},
        {"1-05 / 2.5", [&] { return Quotient(YM, -1, oneFive, 2.5); }, "0-06"},
        {"1-05 / -2.5 exact", [&] { return Quotient(YM, -1, oneFive, TDWExactNumericType(-25, 1)); }, "-0-06"},
        {"-1-05 / -2 (signed char): positive",
         [] { return Quotient(YM, -1, TDWYearMonthInterval(1, 5, true), static_cast<signed char>(-2)); }, "0-08"},
        {"1 01:01 / 2 (unsigned short)",
         [] {
             // 1501 minutes / 2 = 750.5, cut to 750, which is 12:30.
             return Quotient(SQL_INTERVAL_DAY_TO_MINUTE, -1, TDWDayMinuteInterval(1, 1, 1, false),
                             static_cast<unsigned short>(2));
         },
         "0 12:30"},
        {"10 / 3 (unsigned char)",
         [] { return Quotient(SQL_INTERVAL_DAY, -1, TDWSingleFieldInterval(10, false), static_cast<unsigned char>(3)); },
         "3"},
        {"10:30 / 0.5f: larger than the dividend",
         [] { return Quotient(SQL_INTERVAL_HOUR_TO_MINUTE, -1, TDWHourMinuteInterval(10, 30, false), 0.5f); },
         "21:00"},
        {"5 00 / -2 (long long)",
         [] { return Quotient(SQL_INTERVAL_DAY_TO_HOUR, -1, TDWDayHourInterval(5, 0, false), -2LL); }, "-2 12"},
        {"10-00 / 0.1 at P 2: the leading precision",
         [] { return Quotient(YM, -1, TDWYearMonthInterval(10, 0, false), TDWExactNumericType(1, 1), 2); },
         "4|LeadingPrecisionExceeded|100"},
        {"500,000,000 DAY / 0.001: past the class's range, no wrap",
         [] { return Quotient(SQL_INTERVAL_DAY, -1, TDWSingleFieldInterval(500000000, false), 0.001); },
         OVERFLOW_ERROR},
        {"1 00:00:01.5 / 2.0 at p 1",
         [] {
             // 864015 tenths of a second / 2 = 432007.5, cut to 432007, so the fraction is 7 and
             // not 8.
             return Quotient(SQL_INTERVAL_DAY_TO_SECOND, 1, TDWDaySecondInterval(1, 0, 0, 1, 5, false), 2.0);
         },
         "0 12:00:00.7"},
        {"1 00:00:01.5 / -2.0 at p 1",
         [] {
             // The same cut with a negative divisor: toward zero again, so the magnitude matches
             // the case above.
             return Quotient(SQL_INTERVAL_DAY_TO_SECOND, 1, TDWDaySecondInterval(1, 0, 0, 1, 5, false), -2.0);
         },
         "-0 12:00:00.7"},
        {"7 s / 0.5 exact at p 0", [] { return Quotient(S, 0, TDWSecondInterval(7, 0, false), TDWExactNumericType(5, 1)); },
         "14"},
        {"10.5 s / 4 (short) at p 1",
         [] { return Quotient(S, 1, TDWSecondInterval(10, 5, false), static_cast<short>(4)); }, "2.6"},
        {"7 s / -2 (signed char) at p 6",
         [] { return Quotient(S, 6, TDWSecondInterval(7, 0, false), static_cast<signed char>(-2)); }, "-3.500000"},
        {"25:00:00 / 3 (unsigned long long)",
         [] { return Quotient(SQL_INTERVAL_HOUR_TO_SECOND, 0, TDWHourSecondInterval(25, 0, 0, 0, false), 3ULL); },
         "8:20:00"},
        {"10:00 / 7 (unsigned int) at p 3",
         [] {
             // 600000 thousandths / 7 = 85714.28..., cut to 85.714 seconds, which is 1:25.714.
             return Quotient(SQL_INTERVAL_MINUTE_TO_SECOND, 3, TDWMinuteSecondInterval(10, 0, 0, false),
                             static_cast<unsigned int>(7));
         },
         "1:25.714"},
        {"7 s / 2^63 (unsigned long long): a positive divisor",
         [] { return Quotient(S, 0, TDWSecondInterval(7, 0, true), 1ULL << 63); }, "0"},
        {"3:00 / 0.25f at P 1",
         [] {
             // 180 s / 0.25 = 720 s, or twelve minutes. Dividing by a fraction makes the value
             // grow, so quotients need the leading-precision check as much as products do.
             return Quotient(SQL_INTERVAL_MINUTE_TO_SECOND, 0, TDWMinuteSecondInterval(3, 0, 0, false), 0.25f, 1);
         },
         "4|LeadingPrecisionExceeded|12"},
        {"999,999,999 s / 0.1 exact", [] {
             // Ten times the dividend is far beyond the nine digits of the seconds field.
             return Quotient(S, 0, TDWSecondInterval(999999999, 0, false), TDWExactNumericType(1, 1));
         },
         OVERFLOW_ERROR},
        // An invalid operand (12 months) raises instead of ending the process.
        {"12 months / 2", [] { return Quotient(YM, -1, TwelveMonths(), 2); }, DIVISION_OVERFLOW},
        {"12 months / 2.0", [] { return Quotient(YM, -1, TwelveMonths(), 2.0); }, DIVISION_OVERFLOW},
        {"0:60.0 / 2 exact",
         [] {
             TDWMinuteSecondInterval sixtySeconds;
             // Set directly on the field, like the twelve months above, to get a value that no
             // carry has put in order.
             sixtySeconds.Second = 60;
             return Quotient(SQL_INTERVAL_MINUTE_TO_SECOND, 1, sixtySeconds, TDWExactNumericType(2));
         },
         DIVISION_OVERFLOW},
    };
    // In the case of 2^63 the dividend is minus seven seconds; the quotient is cut to zero and
    // written without a sign.
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_expected, c.m_row()) << c.m_what;
    }
}

// The cases alternate between an interval without seconds and one with seconds, so both division
// functors meet zero divisors of integer, floating and exact kinds.
TEST(IntervalQuotientTest, OnlyAnExactZeroIsADivisionByZero)
{
    constexpr int16_t YM = SQL_INTERVAL_YEAR_TO_MONTH;
    constexpr int16_t DS = SQL_INTERVAL_DAY_TO_SECOND;
    const TDWYearMonthInterval ym(1, 5, false);
    const TDWDaySecondInterval ds(1, 0, 0, 1, 5, false);
    // A floating -0.0 compares equal to zero and is refused with the others, whereas a NaN
    // compares unequal to everything and gets through to the division. A subnormal divisor is not
    // zero either, but its quotient is far out of range. Zero divided by 1e-300 is a plain zero,
    // so a tiny divisor alone is no error.
    const struct
    {
        const char* m_what;
        std::function<std::string()> m_row;
        std::string m_expected;
    } cases[] = {
        {"exact 0", [&] { return Quotient(YM, -1, ym, TDWExactNumericType(0)); }, ZERO_DIVISOR},
        {"exact 0.00", [&] { return Quotient(DS, 1, ds, TDWExactNumericType(0, 2)); }, ZERO_DIVISOR},
        {"exact -0.000", [&] { return Quotient(YM, -1, ym, TDWExactNumericType(0ULL, 3, -1)); }, ZERO_DIVISOR},
        {"float 0", [&] { return Quotient(DS, 1, ds, 0.0f); }, ZERO_DIVISOR},
        {"float -0", [&] { return Quotient(YM, -1, ym, -0.0f); }, ZERO_DIVISOR},
        {"double 0", [&] { return Quotient(YM, -1, ym, 0.0); }, ZERO_DIVISOR},
        {"double -0", [&] { return Quotient(DS, 1, ds, -0.0); }, ZERO_DIVISOR},
        {"unsigned long long", [&] { return Quotient(YM, -1, ym, 0ULL); }, ZERO_DIVISOR},
        {"long long", [&] { return Quotient(DS, 1, ds, 0LL); }, ZERO_DIVISOR},
        {"unsigned int", [&] { return Quotient(DS, 1, ds, 0U); }, ZERO_DIVISOR},
        {"int", [&] { return Quotient(YM, -1, ym, 0); }, ZERO_DIVISOR},
        {"unsigned short", [&] { return Quotient(YM, -1, ym, static_cast<unsigned short>(0)); }, ZERO_DIVISOR},
        {"short", [&] { return Quotient(DS, 1, ds, static_cast<short>(0)); }, ZERO_DIVISOR},
        {"signed char", [&] { return Quotient(YM, -1, ym, static_cast<signed char>(0)); }, ZERO_DIVISOR},
        {"unsigned char", [&] { return Quotient(DS, 1, ds, static_cast<unsigned char>(0)); }, ZERO_DIVISOR},
        // Not zero: the division itself refuses the quotient.
        {"double NaN", [&] { return Quotient(YM, -1, ym, NOT_A_NUMBER); }, OVERFLOW_ERROR},
        {"float NaN", [&] { return Quotient(DS, 1, ds, std::numeric_limits<float>::quiet_NaN()); }, OVERFLOW_ERROR},
        {"smallest subnormal double",
         [&] { return Quotient(YM, -1, ym, std::numeric_limits<double>::denorm_min()); }, OVERFLOW_ERROR},
        {"smallest subnormal float",
         [&] { return Quotient(DS, 1, ds, std::numeric_limits<float>::denorm_min()); }, OVERFLOW_ERROR},
        {"1e-300 double on zero", [] { return Quotient(DS, 1, TDWDaySecondInterval(), 1e-300); }, "0 00:00:00"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_expected, c.m_row()) << c.m_what;
    }
}

TEST(IntervalQuotientTest, NullComesFirstAndAZeroDivisorLeavesTheResultAsItWas)
{
    // Nine leading digits keep the precision check out of the way, so the errors in these rows can
    // only come from the divisor.
    AutoPtr<SqlTypeMetadata> ym = IntervalType(SQL_INTERVAL_YEAR_TO_MONTH, 9);
    AutoPtr<SqlTypeMetadata> integer = MetadataOf(SQL_INTEGER);
    using Functor = ETDivideFunctorT<TDWYearMonthInterval, TDWYearMonthInterval, int>;
    // NULL / 0, 1-05 / NULL, 1-05 / 0, then a good row.
    EXPECT_EQ((std::vector<std::string>{"NULL", "NULL", ZERO_DIVISOR, "0-08"}),
              (Rows<TDWYearMonthInterval, Functor>(
                  SE_ARITH_DIVISION, *ym,
                  {TestCell::Null(), TestCell::Of(TDWYearMonthInterval(1, 5, false)),
                   TestCell::Of(TDWYearMonthInterval(1, 5, false)), TestCell::Of(TDWYearMonthInterval(1, 5, false))},
                  *integer, {TestCell::Int32(0), TestCell::Null(), TestCell::Int32(0), TestCell::Int32(2)}, *ym, 4)));

    AutoPtr<SqlTypeMetadata> second = IntervalType(SQL_INTERVAL_SECOND, 9, 1);
    ETBinaryArithmeticExprT<ETDivideIntervalSecondFunctorT<TDWSecondInterval, TDWSecondInterval, int>> node(
        SE_ARITH_DIVISION, second.Get(), Script({TestCell::Of(TDWSecondInterval(9, 0, false))}), integer.Get(),
        Script({TestCell::Int32(0)}));
    ETDataRequest result(second.Get(), true);
    TDWSecondInterval& stored = *static_cast<TDWSecondInterval*>(result.GetSqlData()->GetBuffer());
    // A negative value unlike any quotient of 9 s, set beforehand so that any write to the holder
    // would show.
    stored = TDWSecondInterval(4, 2, true);
    // Unlike a product refused for its leading precision, a zero divisor raises before anything is
    // stored, so both the flag and the old value must be intact afterwards.
    EXPECT_EQ(ZERO_DIVISOR, FerrowTest::RaisedErrorText([&] { node.RetrieveData(result); }));
    EXPECT_FALSE(result.GetSqlData()->IsNull());
    EXPECT_TRUE(TDWSecondInterval(4, 2, true) == stored);
    // Pins the number of the division node type, as is done for the product, the sum and the
    // negation.
    EXPECT_EQ(24, node.GetNodeType());
}

// The division functor for intervals with seconds makes the same demand on its left operand as the
// multiplication functor, so the GUID holder must end the process here too.
TEST(IntervalQuotientDeathTest, ASecondBearingQuotientNeedsAnIntervalOnTheLeft)
{
    AutoPtr<SqlTypeMetadata> guid = MetadataOf(SQL_GUID);
    AutoPtr<SqlTypeMetadata> integer = MetadataOf(SQL_INTEGER);
    // Valid on purpose, as is the nonzero integer divisor, so neither can be the cause of the
    // expected end of the process.
    AutoPtr<SqlTypeMetadata> result = IntervalType(SQL_INTERVAL_SECOND, 9, 1);
    EXPECT_DEATH((Rows<TDWSecondInterval, ETDivideIntervalSecondFunctorT<TDWSecondInterval, TDWSecondInterval, int>>(
                     SE_ARITH_DIVISION, *guid, {TestCell::Of(TDWSecondInterval(1, 0, false))}, *integer,
                     {TestCell::Int32(2)}, *result, 1)),
                 "IsIntervalType");
}

} // namespace
