// The arithmetic node bases (node types, logs, the fetch contract, the
// driver-functor paths), the numeric functors at the boundaries of every
// width, negation, and c + 1 > ? over a relation run twice with a new
// parameter value.
#include "FakeRelation.h"
#include "SQLEngine/ETree/Boolean/ComparisonAlgorithms/ETComparisonRelations.h"
#include "SQLEngine/ETree/Boolean/ETComparisonT.h"
#include "SQLEngine/ETree/ETMoveRequest.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETNumericArithmeticInstances.h"
#include "SQLEngine/ETree/Value/ETFixedLiteral.h"
#include "SQLEngine/ETree/Value/ETParameter.h"

#include "etree_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace Tavro::SQLEngine;
using namespace ETreeTesting;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlData;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::tavro_wstring;
using Tavro::Support::TDWExactNumericType;

namespace {

// A driver's addition of two INTEGER values that records what it saw: the
// calls, the NULL flags and the right value's length; NULL on either side
// gives NULL.
class RecordingAddition : public DSIExtBinaryValueFunctor
{
public:
    explicit RecordingAddition(std::vector<std::string>& io_seen) : m_seen(io_seen) {}

    bool Evaluate(ETDataRequest& io_data) override
    {
        SqlData* const left = m_left->GetSqlData();
        SqlData* const right = m_right->GetSqlData();
        m_seen.push_back(std::string(left->IsNull() ? "NULL" : "value") + " " + (right->IsNull() ? "NULL" : "value") +
                         " " + std::to_string(right->GetLength()));
        if (left->IsNull() || right->IsNull())
        {
            io_data.GetSqlData()->SetNull(true);
        }
        return false;
    }

private:
    std::vector<std::string>& m_seen;
};

class RecordingNegation : public DSIExtUnaryValueFunctor
{
public:
    explicit RecordingNegation(size_t& io_calls) : m_calls(io_calls) {}
    bool Evaluate(ETDataRequest& io_data) override
    {
        ++m_calls;
        *static_cast<int*>(io_data.GetSqlData()->GetBuffer()) = -*static_cast<int*>(m_data->GetSqlData()->GetBuffer());
        return false;
    }

private:
    size_t& m_calls;
};

SharedPtr<ETValueExpr> Script(std::vector<TestCell> in_cells, ProbeValue** out_probe = nullptr)
{
    ProbeValue* const probe = new ProbeValue(std::move(in_cells));
    if (out_probe)
    {
        *out_probe = probe;
    }
    return SharedPtr<ETValueExpr>(probe);
}

TEST(ArithmeticBaseTest, NodeTypeAndLogFollowTheOperator)
{
    struct Case
    {
        SEArithmeticExprType m_operator;
        ETNodeType m_nodeType;
        const char* m_log;
    };
    const Case cases[] = {{SE_ARITH_ADDITION, ET_NT_VX_ADD, "ETBinaryArithmeticExpr +"},
                          {SE_ARITH_SUBTRACTION, ET_NT_VX_SUBTRACT, "ETBinaryArithmeticExpr -"},
                          {SE_ARITH_MULTIPLICATION, ET_NT_VX_MULTIPLY, "ETBinaryArithmeticExpr *"},
                          {SE_ARITH_DIVISION, ET_NT_VX_DIVIDE, "ETBinaryArithmeticExpr \\"}};
    AutoPtr<SqlTypeMetadata> type = MetadataOf(SQL_INTEGER);
    for (const Case& c : cases)
    {
        ETBinaryArithmeticExprT<ETAddFunctorT<int, int, int>> node(
            c.m_operator, type.Get(), Script({TestCell::Int32(1)}), type.Get(), Script({TestCell::Int32(2)}));
        EXPECT_EQ(c.m_nodeType, node.GetNodeType());
        EXPECT_EQ(c.m_log, node.GetLogString().GetAsUTF8());
        EXPECT_EQ(2U, node.GetChildCount());
    }
    ETUnaryArithmeticExprT<ETNegateFunctorT<int>> negation(type.Get(), Script({TestCell::Int32(1)}));
    EXPECT_EQ(ET_NT_VX_NEGATE, negation.GetNodeType());
    EXPECT_EQ("ETUnaryArithmeticExpr - (unary)", negation.GetLogString().GetAsUTF8());

    ETBinaryArithmeticExprT<ETAddFunctorT<int, int, int>> negationAsBinary(
        SE_ARITH_NEGATION, type.Get(), Script({TestCell::Int32(1)}), type.Get(), Script({TestCell::Int32(2)}));
    EXPECT_TRUE(
        RaisesInternal("InvalidArgument", "", "ETBinaryArithmeticExpr", [&] { negationAsBinary.GetNodeType(); }));
    EXPECT_TRUE(
        RaisesInternal("InvalidArgument", "", "ETBinaryArithmeticExpr", [&] { negationAsBinary.GetLogString(); }));
    ETDataRequest result(SQL_INTEGER, false);
    EXPECT_FALSE(negationAsBinary.RetrieveData(result));
    EXPECT_EQ(3, *static_cast<int*>(result.GetSqlData()->GetBuffer()));
}

TEST(ArithmeticBaseTest, TypedNodeFetchesBothOperandsAndGivesNullBeforeAnyCheck)
{
    AutoPtr<SqlTypeMetadata> type = MetadataOf(SQL_INTEGER);
    for (const bool leftIsNull : {true, false})
    {
        ProbeValue* left = nullptr;
        ProbeValue* right = nullptr;
        ETBinaryArithmeticExprT<ETDivideFunctorT<int, int, int>> node(
            SE_ARITH_DIVISION, type.Get(), Script({leftIsNull ? TestCell::Null() : TestCell::Int32(1)}, &left),
            type.Get(), Script({leftIsNull ? TestCell::Int32(0) : TestCell::Null()}, &right));
        ETDataRequest result(SQL_INTEGER, false);
        EXPECT_FALSE(node.RetrieveData(result));
        EXPECT_TRUE(result.GetSqlData()->IsNull()) << "NULL / 0 and 1 / NULL are NULL";
        EXPECT_EQ(1U, left->m_retrieveCalls);
        EXPECT_EQ(1U, right->m_retrieveCalls);
    }
}

TEST(ArithmeticBaseTest, OperandThatFailsStopsTheFetch)
{
    AutoPtr<SqlTypeMetadata> type = MetadataOf(SQL_INTEGER);
    ProbeValue* right = nullptr;
    ETBinaryArithmeticExprT<ETAddFunctorT<int, int, int>> node(
        SE_ARITH_ADDITION, type.Get(), Script({TestCell::Failure()}), type.Get(), Script({TestCell::Int32(1)}, &right));
    ETDataRequest result(SQL_INTEGER, false);
    EXPECT_EQ("DivisionByZero", FerrowTest::RaisedKey([&] { node.RetrieveData(result); }));
    EXPECT_EQ(0U, right->m_retrieveCalls);
}

TEST(ArithmeticBaseTest, DriverFunctorSeesNullsAndEmptiedVariableOperands)
{
    AutoPtr<SqlTypeMetadata> text = MetadataOf(SQL_VARCHAR);
    std::vector<std::string> seen;
    ETBinaryArithmeticExpr node(SE_ARITH_ADDITION, text.Get(), Script({TestCell::Null(), TestCell::Text("x")}),
                                text.Get(), Script({TestCell::Text("abc"), TestCell::Untouched()}),
                                AutoPtr<DSIExtBinaryValueFunctor>(new RecordingAddition(seen)));
    ETDataRequest result(SQL_VARCHAR, false);
    node.RetrieveData(result);
    EXPECT_TRUE(result.GetSqlData()->IsNull());
    result.GetSqlData()->SetNull(false);
    node.RetrieveData(result);
    // The second right value writes nothing: the last row's "abc" is gone.
    EXPECT_EQ((std::vector<std::string>{"NULL value 3", "value value 0"}), seen);
}

TEST(ArithmeticBaseTest, UnaryDriverFunctorIsNotAskedForNull)
{
    AutoPtr<SqlTypeMetadata> type = MetadataOf(SQL_INTEGER);
    size_t calls = 0;
    ETUnaryArithmeticExpr node(type.Get(), Script({TestCell::Null(), TestCell::Int32(4)}),
                               AutoPtr<DSIExtUnaryValueFunctor>(new RecordingNegation(calls)));
    ETDataRequest result(SQL_INTEGER, false);
    node.RetrieveData(result);
    EXPECT_TRUE(result.GetSqlData()->IsNull());
    EXPECT_EQ(0U, calls);
    result.GetSqlData()->SetNull(false);
    node.RetrieveData(result);
    EXPECT_FALSE(result.GetSqlData()->IsNull());
    EXPECT_EQ(-4, *static_cast<int*>(result.GetSqlData()->GetBuffer()));
    EXPECT_EQ(1U, calls);
}

// The ODBC SQL type of each native numeric type.
template <class T>
struct SqlTypeOf;
#define ET_SQL_TYPE_OF(type, code, isUnsigned)       \
    template <>                                      \
    struct SqlTypeOf<type>                           \
    {                                                \
        static constexpr int16_t CODE = code;        \
        static constexpr bool UNSIGNED = isUnsigned; \
    };
ET_SQL_TYPE_OF(signed char, SQL_TINYINT, false)
ET_SQL_TYPE_OF(unsigned char, SQL_TINYINT, true)
ET_SQL_TYPE_OF(short, SQL_SMALLINT, false)
ET_SQL_TYPE_OF(unsigned short, SQL_SMALLINT, true)
ET_SQL_TYPE_OF(int, SQL_INTEGER, false)
ET_SQL_TYPE_OF(unsigned int, SQL_INTEGER, true)
ET_SQL_TYPE_OF(long long, SQL_BIGINT, false)
ET_SQL_TYPE_OF(unsigned long long, SQL_BIGINT, true)
ET_SQL_TYPE_OF(float, SQL_REAL, false)
ET_SQL_TYPE_OF(double, SQL_DOUBLE, false)
ET_SQL_TYPE_OF(TDWExactNumericType, SQL_NUMERIC, false)
#undef ET_SQL_TYPE_OF

// The outcome of one operation: the value, "NULL", or the raised error as
// "component|key|parameters".
template <class T>
struct Outcome
{
    T m_value{};
    std::string m_error;
};

template <class T>
AutoPtr<SqlTypeMetadata> TypeFor()
{
    return MetadataOf(SqlTypeOf<T>::CODE, SqlTypeOf<T>::UNSIGNED);
}

template <class Functor, class T>
Outcome<T> Apply(SEArithmeticExprType in_operator, const T& in_left, const T& in_right)
{
    AutoPtr<SqlTypeMetadata> type = TypeFor<T>();
    ETBinaryArithmeticExprT<Functor> node(in_operator, type.Get(), Script({TestCell::Of(in_left)}), type.Get(),
                                          Script({TestCell::Of(in_right)}));
    ETDataRequest result(type.Get(), true);
    Outcome<T> outcome;
    outcome.m_error = FerrowTest::RaisedErrorText([&] { EXPECT_FALSE(node.RetrieveData(result)); });
    outcome.m_value = *static_cast<const T*>(result.GetSqlData()->GetBuffer());
    return outcome;
}

template <class T>
Outcome<T> Add(T l, T r)
{
    return Apply<ETAddFunctorT<T, T, T>>(SE_ARITH_ADDITION, l, r);
}
template <class T>
Outcome<T> Subtract(T l, T r)
{
    return Apply<ETSubtractFunctorT<T, T, T>>(SE_ARITH_SUBTRACTION, l, r);
}
template <class T>
Outcome<T> Multiply(T l, T r)
{
    return Apply<ETMultiplyFunctorT<T, T, T>>(SE_ARITH_MULTIPLICATION, l, r);
}
template <class T>
Outcome<T> Divide(T l, T r)
{
    return Apply<ETDivideFunctorT<T, T, T>>(SE_ARITH_DIVISION, l, r);
}

template <class T>
Outcome<T> Negate(T in_value)
{
    AutoPtr<SqlTypeMetadata> type = TypeFor<T>();
    ETUnaryArithmeticExprT<ETNegateFunctorT<T>> node(type.Get(), Script({TestCell::Of(in_value)}));
    ETDataRequest result(type.Get(), true);
    Outcome<T> outcome;
    outcome.m_error = FerrowTest::RaisedErrorText([&] { EXPECT_FALSE(node.RetrieveData(result)); });
    outcome.m_value = *static_cast<const T*>(result.GetSqlData()->GetBuffer());
    return outcome;
}

// "4|ArithmeticOverflowError|precision|0|digits".
std::string Overflow(int in_precision, const std::string& in_digits)
{
    return "4|ArithmeticOverflowError|" + std::to_string(in_precision) + "|0|" + in_digits;
}

const std::string DIVISION_BY_ZERO = "4|DivisionByZero";

template <class T>
class IntegerArithmeticTest : public ::testing::Test
{
};
using IntegerTypes = ::testing::Types<signed char, unsigned char, short, unsigned short, int, unsigned int, long long,
                                      unsigned long long>;
TYPED_TEST_SUITE(IntegerArithmeticTest, IntegerTypes);

TYPED_TEST(IntegerArithmeticTest, ComputesInTheTypeAndRaisesOverflowAtItsBoundaries)
{
    using T = TypeParam;
    using Limits = std::numeric_limits<T>;
    const int precision = Limits::digits10 + 1;
    const auto digits = [](auto in_value) { return std::to_string(in_value); };
    // The exact results beyond the type, in a type wide enough for all widths.
    const long double max = static_cast<long double>(Limits::max());

    EXPECT_EQ(T(7), Add<T>(3, 4).m_value);
    EXPECT_EQ(T(12), Multiply<T>(3, 4).m_value);
    EXPECT_EQ(T(1), Subtract<T>(4, 3).m_value);
    EXPECT_EQ(T(3), Divide<T>(7, 2).m_value);
    EXPECT_EQ("", Add<T>(Limits::max() - 1, 1).m_error);

    const Outcome<T> sum = Add<T>(Limits::max(), 1);
    const Outcome<T> product = Multiply<T>(Limits::max(), 2);
    if constexpr (sizeof(T) < 8)
    {
        EXPECT_EQ(Overflow(precision, digits(static_cast<long long>(Limits::max()) + 1)), sum.m_error);
        EXPECT_EQ(Overflow(precision, digits(static_cast<long long>(Limits::max()) * 2)), product.m_error);
        EXPECT_EQ(Overflow(precision, digits(static_cast<long long>(Limits::min()) - 1)),
                  Subtract<T>(Limits::min(), 1).m_error);
    }
    else
    {
        EXPECT_EQ(Overflow(precision, std::is_signed<T>::value ? "9223372036854775808" : "18446744073709551616"),
                  sum.m_error);
        EXPECT_EQ(Overflow(precision, std::is_signed<T>::value ? "18446744073709551614" : "36893488147419103230"),
                  product.m_error);
        EXPECT_EQ(Overflow(precision, std::is_signed<T>::value ? "-9223372036854775809" : "-1"),
                  Subtract<T>(Limits::min(), 1).m_error);
    }
    EXPECT_GT(max, 0.0L);
    EXPECT_EQ(DIVISION_BY_ZERO, Divide<T>(1, 0).m_error);
    if constexpr (std::is_signed<T>::value)
    {
        EXPECT_EQ(T(-3), Divide<T>(7, -2).m_value);
        EXPECT_EQ(T(-3), Divide<T>(-7, 2).m_value);
        const std::string minimumDigits = digits(Limits::min()).substr(1);
        EXPECT_EQ(Overflow(precision, minimumDigits), Divide<T>(Limits::min(), -1).m_error);
        EXPECT_EQ(Limits::max(), Divide<T>(-Limits::max(), -1).m_value);
        EXPECT_EQ("4|NegateMinSignedIntegerError", Negate<T>(Limits::min()).m_error);
        EXPECT_EQ(Limits::max(), Negate<T>(-Limits::max()).m_value);
    }
    else
    {
        EXPECT_EQ(Overflow(precision, "-1"), Subtract<T>(0, 1).m_error);
    }
}

template <class T>
class FloatingArithmeticTest : public ::testing::Test
{
};
using FloatingTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(FloatingArithmeticTest, FloatingTypes);

TYPED_TEST(FloatingArithmeticTest, FollowsIeeeAndRefusesOnlyAZeroDivisor)
{
    using T = TypeParam;
    using Limits = std::numeric_limits<T>;
    EXPECT_EQ(Limits::infinity(), Add<T>(Limits::max(), Limits::max()).m_value);
    EXPECT_TRUE(std::isnan(Subtract<T>(Limits::infinity(), Limits::infinity()).m_value));
    EXPECT_EQ(T(-3.5), Divide<T>(7, -2).m_value);
    EXPECT_EQ(DIVISION_BY_ZERO, Divide<T>(1, T(0.0)).m_error);
    EXPECT_EQ(DIVISION_BY_ZERO, Divide<T>(1, T(-0.0)).m_error);
    // Divisors below the type's epsilon divide.
    const T tiny = std::is_same<T, float>::value ? T(1e-8F) : T(1e-17);
    const Outcome<T> quotient = Divide<T>(1, tiny);
    EXPECT_EQ("", quotient.m_error);
    EXPECT_EQ(T(1) / tiny, quotient.m_value);
    EXPECT_EQ(T(1), Divide<T>(Limits::min(), Limits::min()).m_value);
    EXPECT_TRUE(std::isnan(Divide<T>(1, Limits::quiet_NaN()).m_value));
    EXPECT_EQ(Limits::infinity(), Divide<T>(Limits::max(), Limits::denorm_min()).m_value);

    const Outcome<T> negatedZero = Negate<T>(T(0.0));
    EXPECT_EQ("", negatedZero.m_error);
    EXPECT_TRUE(std::signbit(negatedZero.m_value));
    const Outcome<T> negatedNaN = Negate<T>(Limits::quiet_NaN());
    EXPECT_TRUE(std::isnan(negatedNaN.m_value));
    EXPECT_TRUE(std::signbit(negatedNaN.m_value));
}

TEST(ExactNumericArithmeticTest, FetchesTestsAndNegatesLikeTheOthers)
{
    AutoPtr<SqlTypeMetadata> type = TypeFor<TDWExactNumericType>();
    ETBinaryArithmeticExprT<ETDivideFunctorT<TDWExactNumericType, TDWExactNumericType, TDWExactNumericType>> node(
        SE_ARITH_DIVISION, type.Get(), Script({TestCell::Null()}), type.Get(),
        Script({TestCell::Of(TDWExactNumericType(0))}));
    ETDataRequest result(type.Get(), true);
    EXPECT_FALSE(node.RetrieveData(result));
    EXPECT_TRUE(result.GetSqlData()->IsNull());

    const TDWExactNumericType value(tavro_wstring("12.50"), true);
    const Outcome<TDWExactNumericType> negated = Negate(value);
    EXPECT_EQ("", negated.m_error);
    EXPECT_TRUE(TDWExactNumericType(tavro_wstring("-12.50"), true) == negated.m_value);
}

// The column of a relation's current row, standing for a column reference.
class CurrentRowValue : public ProbeValue
{
public:
    CurrentRowValue(FakeRelation& in_relation) : ProbeValue({TestCell::Null()}), m_relation(in_relation) {}
    bool RetrieveData(ETDataRequest& io_request) override { return m_relation.RetrieveData(0, io_request); }

private:
    FakeRelation& m_relation;
};

TEST(ArithmeticSliceTest, ColumnPlusOneGreaterThanParameterRunsAgainWithANewValue)
{
    FakeRelation relation(
        {SQL_INTEGER},
        {{TestCell::Int32(1)}, {TestCell::Int32(2)}, {TestCell::Int32(3)}, {TestCell::Null()}, {TestCell::Int32(4)}});
    AutoPtr<SqlTypeMetadata> type = MetadataOf(SQL_INTEGER);
    const int first = 3;
    SharedPtr<ETParameterData> parameter(new ETParameterData(&first, sizeof(first), false, nullptr));
    ETCacheInvalidationListener cache;
    parameter->RegisterCacheInvalidationListener(&cache);
    SharedPtr<ETValueExpr> sum(new ETBinaryArithmeticExprT<ETAddFunctorT<int, int, int>>(
        SE_ARITH_ADDITION, type.Get(), SharedPtr<ETValueExpr>(new CurrentRowValue(relation)), type.Get(),
        SharedPtr<ETValueExpr>(new ETFixedLiteral<int>(tavro_wstring("1")))));
    ETComparisonT<ETGTFunctorT<int>> condition(SE_COMP_GT, type.Get(), sum,
                                               SharedPtr<ETValueExpr>(new ETParameter(parameter)));
    const auto matches = [&] {
        std::vector<int> rows;
        relation.Open(ETRelationalExpr::Context());
        for (int row = 1; relation.Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)); ++row)
        {
            if (ET_TRUE == condition.Evaluate())
            {
                rows.push_back(row);
            }
        }
        relation.Close();
        return rows;
    };
    cache.SetInvalidated(false);
    EXPECT_EQ((std::vector<int>{3, 5}), matches());
    const int second = 1;
    parameter->SetInputData(&second, sizeof(second));
    EXPECT_TRUE(cache.IsInvalidated());
    cache.SetInvalidated(false);
    parameter->SetInputData(&second, sizeof(second));
    EXPECT_FALSE(cache.IsInvalidated());
    EXPECT_EQ((std::vector<int>{1, 2, 3, 5}), matches());
}

} // namespace
