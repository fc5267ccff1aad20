// The arithmetic factory: which node class each operator and type
// combination gets, in which operand order and with which operator, the
// refusals with their parameters, the driver's functors first, and rows
// evaluated through factory-made nodes.
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETConcatenationFunctors.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETDateTimeArithmeticInstances.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETIntervalArithmeticInstances.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETNumericArithmeticInstances.h"
#include "SQLEngine/ETree/Value/ETArithmeticExprFactory.h"

#include "etree_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <limits>
#include <regex>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

using namespace Tavro::SQLEngine;
using namespace ETreeTesting;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::TDWDate;
using Tavro::Support::TDWDayHourInterval;
using Tavro::Support::TDWDayMinuteInterval;
using Tavro::Support::TDWDaySecondInterval;
using Tavro::Support::TDWHourMinuteInterval;
using Tavro::Support::TDWHourSecondInterval;
using Tavro::Support::TDWExactNumericType;
using Tavro::Support::TDWMinuteSecondInterval;
using Tavro::Support::TDWSecondInterval;
using Tavro::Support::TDWSingleFieldInterval;
using Tavro::Support::TDWTimestamp;
using Tavro::Support::TDWYearMonthInterval;

namespace {

// A type code with its signedness, signed unless stated. This lets the tables write {SQL_INTEGER}
// for the signed type and {SQL_INTEGER, true} for the unsigned one.
struct Type
{
    int16_t m_code;
    bool m_isUnsigned = false;
};

// Their numeric values matter below: the tables expect 0 to 3 for the binary operators in this
// order, and the loops over operators run from 0 to 4, with 4 the negation.
constexpr SEArithmeticExprType ADD = SE_ARITH_ADDITION;
constexpr SEArithmeticExprType SUB = SE_ARITH_SUBTRACTION;
constexpr SEArithmeticExprType MUL = SE_ARITH_MULTIPLICATION;
constexpr SEArithmeticExprType DIV = SE_ARITH_DIVISION;
constexpr SEArithmeticExprType NEG = SE_ARITH_NEGATION;

// What the factory built: the class, the log name of its first child, and the
// operator a binary node was given; or the error raised.
struct Built
{
    const std::type_info* m_class = nullptr;
    std::string m_first;
    // Stays at -1 for a unary node and for a refused call, a value none of the four binary
    // operators has.
    int m_operator = -1;
    std::string m_error;
};

// An operand that only needs an identity: one NULL cell and a name that Describe reads back. When
// a list is passed, it lets a test see that the operand was destroyed.
SharedPtr<ETValueExpr> Leaf(const char* in_name, std::vector<std::string>* io_destroyed = nullptr)
{
    return SharedPtr<ETValueExpr>(new ProbeValue({TestCell::Null()}, in_name, io_destroyed));
}

Built Describe(const SharedPtr<ETValueExpr>& in_node)
{
    Built built;
    // typeid on the dereferenced node yields its dynamic class because the class is polymorphic,
    // so the exact template instance is recorded and not ETValueExpr.
    built.m_class = &typeid(*in_node);
    // The name of the first child shows the operand order: "right" means that the factory
    // exchanged the operands it was given.
    built.m_first = in_node->GetChild(0)->GetLogString().GetAsUTF8();
    // For a unary node the cast gives null and the operator keeps its -1.
    if (const ETBinaryArithmeticExpr* binary = dynamic_cast<const ETBinaryArithmeticExpr*>(in_node.Get()))
    {
        built.m_operator = binary->GetArithType();
    }
    return built;
}

// Runs one factory call and reports either the node's description or the error text. The node
// lives only inside the lambda, so it and whatever it owns are gone when this returns; the test of
// the driver's functors relies on that.
Built Make(SEArithmeticExprType in_operator, Type in_result, Type in_left, Type in_right,
           IFunctorFactory* in_functors = nullptr)
{
    AutoPtr<SqlTypeMetadata> result = MetadataOf(in_result.m_code, in_result.m_isUnsigned);
    AutoPtr<SqlTypeMetadata> left = MetadataOf(in_left.m_code, in_left.m_isUnsigned);
    AutoPtr<SqlTypeMetadata> right = MetadataOf(in_right.m_code, in_right.m_isUnsigned);
    Built built;
    // The text is stored once the lambda has ended, so Describe replacing the whole of `built`
    // inside it does no harm. The text is empty when nothing was raised.
    built.m_error = FerrowTest::RaisedErrorText([&] {
        // Negation uses the result type and the left operand only; the left and right types of
        // such a case are not passed on.
        SharedPtr<ETValueExpr> node =
            (NEG == in_operator)
                ? ETArithmeticExprFactory::MakeNewUnaryExpr(result.Get(), Leaf("left"), in_functors)
                : ETArithmeticExprFactory::MakeNewBinaryExpr(in_operator, result.Get(), left.Get(), Leaf("left"),
                                                             right.Get(), Leaf("right"), in_functors);
        // A failed ASSERT leaves only the lambda, so Make still returns, with a null class that
        // the caller can report.
        ASSERT_FALSE(node.IsNull());
        built = Describe(node);
    });
    return built;
}

// One row of a decision table: the call to make and what should come of it. A null class turns the
// row into an expected refusal, and then the operator at the end is not looked at.
struct Case
{
    SEArithmeticExprType m_operator;
    Type m_result;
    Type m_left;
    Type m_right;
    const std::type_info* m_class; // null when an error is expected
    std::string m_firstOrError;    // "left", "right", or the error text
    // Compared only for rows that expect a node; -1 stands for a unary one.
    int m_operatorGiven;
};

// Names a node class without constructing a node, so the tables can state their expectations as
// plain data.
template <class F>
const std::type_info* BinaryNode()
{
    return &typeid(ETBinaryArithmeticExprT<F>);
}
template <class T>
const std::type_info* NegationNode()
{
    return &typeid(ETUnaryArithmeticExprT<ETNegateFunctorT<T>>);
}

// The text of a refused binary operation, with the type names in the order the factory reports
// them. That is not always the order written: VARCHAR * INTERVAL YEAR TO MONTH names the interval
// first.
std::string E2(const std::string& in_left, const std::string& in_right, const std::string& in_operator)
{
    return "4|InvalidBinaryArithmeticOperandType|" + in_left + "|" + in_right + "|" + in_operator;
}
// The counterpart for a single operand. Here the type names carry the SQL_ prefix, as in
// SQL_VARCHAR, while the binary form uses VARCHAR.
std::string E1(const std::string& in_type, const std::string& in_operator)
{
    return "4|InvalidArithmeticOperandType|" + in_type + "|" + in_operator;
}

// Compares one table row with what Make reports. The label is attached to each expectation, since
// a failure inside a table of many rows could not be traced otherwise.
void Check(const Case& in_case, const std::string& in_what)
{
    const Built built = Make(in_case.m_operator, in_case.m_result, in_case.m_left, in_case.m_right);
    // The expected error text selects how strictly it is compared: empty accepts the
    // invalid-argument error with any numbers in it, a text ending in '|' is a prefix, and
    // anything else must match in full.
    if (!in_case.m_class)
    {
        if (in_case.m_firstOrError.empty())
        {
            // The internal invalid-argument error, naming this file's source.
            EXPECT_TRUE(std::regex_match(built.m_error,
                                         std::regex("[0-9]+\\|InvalidArgument\\|ETArithmeticExprFactory\\|[0-9]+")))
                << in_what << ": " << built.m_error;
        }
        else if ('|' == in_case.m_firstOrError.back())
        {
            // The source line ends the parameters.
            EXPECT_EQ(in_case.m_firstOrError, built.m_error.substr(0, in_case.m_firstOrError.size())) << in_what;
        }
        else
        {
            EXPECT_EQ(in_case.m_firstOrError, built.m_error) << in_what;
        }
        // Leaves before the checks for a built node, which would dereference the null expected
        // class.
        return;
    }
    EXPECT_EQ("", built.m_error) << in_what;
    // ASSERT rather than EXPECT, because the next statement dereferences this pointer. It ends
    // only this call, so the remaining rows of the table still run.
    ASSERT_TRUE(built.m_class) << in_what;
    // The type_info objects are compared by value. Two pointers for one type need not be equal, so
    // comparing the addresses would not be reliable.
    EXPECT_TRUE(*in_case.m_class == *built.m_class)
        << in_what << ": built " << built.m_class->name() << ", expected " << in_case.m_class->name();
    EXPECT_EQ(in_case.m_firstOrError, built.m_first) << in_what;
    EXPECT_EQ(in_case.m_operatorGiven, built.m_operator) << in_what;
}

TEST(ArithmeticFactoryTest, ChoosesTheNodeForEveryRowAndColumn)
{
    using Tavro::Support::TDWDate;
    const Type INTEGER{SQL_INTEGER};
    const Type UINTEGER{SQL_INTEGER, true};
    const Type DATE{SQL_TYPE_DATE};
    const Type TIME{SQL_TYPE_TIME};
    const Type TS{SQL_TYPE_TIMESTAMP};
    const Type VARCHAR{SQL_VARCHAR};
    const Type WVARCHAR{SQL_WVARCHAR};
    const Type DOUBLE{SQL_DOUBLE};
    const Type NUMERIC{SQL_NUMERIC};
    using Exact = TDWExactNumericType;
    // Each row gives operator, result, left, right, class, first child or error, and operator
    // given. In "INTEGER + DATE" the node works on a date plus an int, so the date must come first
    // and the first child is "right". For "TIMESTAMP - DATE" the left type picks the timestamp
    // pair, while "DATE - TIMESTAMP" picks the date pair.
    const std::vector<std::pair<std::string, Case>> cases = {
        {"REAL + REAL",
         {ADD, {SQL_REAL}, {SQL_REAL}, {SQL_REAL}, BinaryNode<ETAddFunctorT<float, float, float>>(), "left", 0}},
        {"FLOAT * FLOAT",
         {MUL,
          {SQL_FLOAT},
          {SQL_FLOAT},
          {SQL_FLOAT},
          BinaryNode<ETMultiplyFunctorT<double, double, double>>(),
          "left",
          2}},
        {"DOUBLE / DOUBLE",
         {DIV, DOUBLE, DOUBLE, DOUBLE, BinaryNode<ETDivideFunctorT<double, double, double>>(), "left", 3}},
        {"NUMERIC - NUMERIC",
         {SUB, NUMERIC, NUMERIC, NUMERIC, BinaryNode<ETSubtractFunctorT<Exact, Exact, Exact>>(), "left", 1}},
        {"DECIMAL negated", {NEG, {SQL_DECIMAL}, {SQL_DECIMAL}, {SQL_DECIMAL}, NegationNode<Exact>(), "left", -1}},
        {"INTEGER + INTEGER", {ADD, INTEGER, INTEGER, INTEGER, BinaryNode<ETAddFunctorT<int, int, int>>(), "left", 0}},
        // The result's signedness decides, not the operands'.
        {"INTEGER + INTEGER, unsigned result",
         {ADD, UINTEGER, INTEGER, INTEGER, BinaryNode<ETAddFunctorT<unsigned, unsigned, unsigned>>(), "left", 0}},
        {"TINYINT / TINYINT",
         {DIV,
          {SQL_TINYINT},
          {SQL_TINYINT},
          {SQL_TINYINT},
          BinaryNode<ETDivideFunctorT<signed char, signed char, signed char>>(),
          "left",
          3}},
        {"unsigned BIGINT * BIGINT",
         {MUL,
          {SQL_BIGINT, true},
          {SQL_BIGINT},
          {SQL_BIGINT},
          BinaryNode<ETMultiplyFunctorT<unsigned long long, unsigned long long, unsigned long long>>(),
          "left",
          2}},
        {"INTEGER negated", {NEG, INTEGER, INTEGER, INTEGER, NegationNode<int>(), "left", -1}},
        {"unsigned INTEGER negated", {NEG, UINTEGER, UINTEGER, UINTEGER, nullptr, "", -1}},
        {"INTEGER + DATE", {ADD, DATE, INTEGER, DATE, BinaryNode<ETAddFunctorT<TDWDate, TDWDate, int>>(), "right", 0}},
        {"DATE + SMALLINT",
         {ADD, DATE, DATE, {SQL_SMALLINT}, BinaryNode<ETAddFunctorT<TDWDate, TDWDate, short>>(), "left", 0}},
        // The integer's own signedness chooses the day count.
        {"DATE + unsigned TINYINT",
         {ADD,
          DATE,
          DATE,
          {SQL_TINYINT, true},
          BinaryNode<ETAddFunctorT<TDWDate, TDWDate, unsigned char>>(),
          "left",
          0}},
        {"TIMESTAMP - unsigned BIGINT",
         {SUB,
          TS,
          TS,
          {SQL_BIGINT, true},
          BinaryNode<ETSubtractFunctorT<TDWTimestamp, TDWTimestamp, unsigned long long>>(),
          "left",
          1}},
        {"INTERVAL HOUR + TIMESTAMP",
         {ADD, TS, {SQL_INTERVAL_HOUR}, TS, BinaryNode<ETIntervalFunctorAddTimestampAndIntervalHour>(), "right", 0}},
        {"TIMESTAMP + INTERVAL DAY TO SECOND",
         {ADD,
          TS,
          TS,
          {SQL_INTERVAL_DAY_TO_SECOND},
          BinaryNode<ETIntervalFunctorAddTimestampAndIntervalDayToSecond>(),
          "left",
          0}},
        {"DATE + INTERVAL YEAR TO MONTH",
         {ADD,
          DATE,
          DATE,
          {SQL_INTERVAL_YEAR_TO_MONTH},
          BinaryNode<ETIntervalFunctorAddDateAndIntervalYearToMonth>(),
          "left",
          0}},
        {"DATE - INTERVAL DAY",
         {SUB, DATE, DATE, {SQL_INTERVAL_DAY}, BinaryNode<ETIntervalFunctorSubtractDateAndIntervalDay>(), "left", 1}},
        {"TIMESTAMP - INTERVAL MINUTE TO SECOND",
         {SUB,
          TS,
          TS,
          {SQL_INTERVAL_MINUTE_TO_SECOND},
          BinaryNode<ETIntervalFunctorSubtractTimestampAndIntervalMinuteToSecond>(),
          "left",
          1}},
        {"DATE + INTERVAL HOUR",
         {ADD, DATE, DATE, {SQL_INTERVAL_HOUR}, nullptr, E2("TYPE_DATE", "INTERVAL_HOUR", "addition"), -1}},
        {"DATE - INTERVAL HOUR",
         {SUB, DATE, DATE, {SQL_INTERVAL_HOUR}, nullptr, E2("TYPE_DATE", "INTERVAL_HOUR", "subtraction"), -1}},
        {"DATE + DOUBLE", {ADD, DATE, DATE, DOUBLE, nullptr, E2("TYPE_DATE", "DOUBLE", "addition"), -1}},
        {"TIMESTAMP - DATE",
         {SUB, DOUBLE, TS, DATE, BinaryNode<ETSubtractFunctorT<double, TDWTimestamp, TDWTimestamp>>(), "left", 1}},
        {"DATE - TIMESTAMP",
         {SUB, DOUBLE, DATE, TS, BinaryNode<ETSubtractFunctorT<double, TDWDate, TDWDate>>(), "left", 1}},
        {"DATE - INTEGER",
         {SUB, DATE, DATE, INTEGER, BinaryNode<ETSubtractFunctorT<TDWDate, TDWDate, int>>(), "left", 1}},
        {"DATE * INTEGER", {MUL, DATE, DATE, INTEGER, nullptr, E2("TYPE_DATE", "INTEGER", "multiplication"), -1}},
        {"DATE negated", {NEG, DATE, DATE, DATE, NegationNode<TDWDate>(), "left", -1}},
        {"TIMESTAMP negated", {NEG, TS, TS, TS, NegationNode<TDWTimestamp>(), "left", -1}},
        {"TIME + INTERVAL HOUR",
         {ADD, TIME, TIME, {SQL_INTERVAL_HOUR}, BinaryNode<ETIntervalFunctorAddTimeAndIntervalHour>(), "left", 0}},
        {"TIME + INTERVAL MINUTE",
         {ADD, TIME, TIME, {SQL_INTERVAL_MINUTE}, BinaryNode<ETIntervalFunctorAddTimeAndIntervalMinute>(), "left", 0}},
        {"TIME + INTERVAL SECOND",
         {ADD, TIME, TIME, {SQL_INTERVAL_SECOND}, BinaryNode<ETIntervalFunctorAddTimeAndIntervalSecond>(), "left", 0}},
        {"TIME - INTERVAL HOUR TO MINUTE",
         {SUB,
          TIME,
          TIME,
          {SQL_INTERVAL_HOUR_TO_MINUTE},
          BinaryNode<ETIntervalFunctorSubtractTimeAndIntervalHourToMinute>(),
          "left",
          1}},
        {"TIME - INTERVAL HOUR TO SECOND",
         {SUB,
          TIME,
          TIME,
          {SQL_INTERVAL_HOUR_TO_SECOND},
          BinaryNode<ETIntervalFunctorSubtractTimeAndIntervalHourToSecond>(),
          "left",
          1}},
        {"TIME - INTERVAL MINUTE TO SECOND",
         {SUB,
          TIME,
          TIME,
          {SQL_INTERVAL_MINUTE_TO_SECOND},
          BinaryNode<ETIntervalFunctorSubtractTimeAndIntervalMinuteToSecond>(),
          "left",
          1}},
        {"TIME + INTERVAL DAY",
         {ADD, TIME, TIME, {SQL_INTERVAL_DAY}, nullptr, E2("TYPE_TIME", "INTERVAL_DAY", "addition"), -1}},
        {"TIME * INTEGER", {MUL, TIME, TIME, INTEGER, nullptr, E2("TYPE_TIME", "INTEGER", "multiplication"), -1}},
        {"TIME / INTEGER", {DIV, TIME, TIME, INTEGER, nullptr, E2("TYPE_TIME", "INTEGER", "division"), -1}},
        {"TIME negated", {NEG, TIME, TIME, TIME, nullptr, E1("SQL_TYPE_TIME", "negation"), -1}},
        {"VARCHAR + VARCHAR", {ADD, VARCHAR, VARCHAR, VARCHAR, BinaryNode<ETAddCharFunctor>(), "left", 0}},
        {"WVARCHAR + WVARCHAR", {ADD, WVARCHAR, WVARCHAR, WVARCHAR, BinaryNode<ETAddWCharFunctor>(), "left", 0}},
        {"CHAR - CHAR", {SUB, {SQL_CHAR}, {SQL_CHAR}, {SQL_CHAR}, nullptr, E2("CHAR", "CHAR", "subtraction"), -1}},
        {"VARCHAR negated", {NEG, VARCHAR, VARCHAR, VARCHAR, nullptr, E1("SQL_VARCHAR", "negation"), -1}},
        {"BIT + BIT", {ADD, {SQL_BIT}, {SQL_BIT}, {SQL_BIT}, nullptr, E2("BIT", "BIT", "addition"), -1}},
        {"BINARY * BINARY",
         {MUL, {SQL_BINARY}, {SQL_BINARY}, {SQL_BINARY}, nullptr, E2("BINARY", "BINARY", "multiplication"), -1}},
        {"GUID + GUID",
         {ADD,
          {SQL_GUID},
          {SQL_GUID},
          {SQL_GUID},
          nullptr,
          "4|InvalidSqlDataType|SQL_GUID|ETArithmeticExprFactory|",
          -1}},
        // The ODBC 2 codes count as the date-time codes.
        {"SQL_TIMESTAMP result",
         {ADD,
          {SQL_TIMESTAMP},
          {SQL_INTERVAL_MINUTE},
          TS,
          BinaryNode<ETIntervalFunctorAddTimestampAndIntervalMinute>(),
          "right",
          0}},
        {"SQL_DATE left",
         {SUB,
          DOUBLE,
          {SQL_DATE},
          {SQL_TIMESTAMP},
          BinaryNode<ETSubtractFunctorT<double, TDWDate, TDWDate>>(),
          "left",
          1}},
        // A number times an interval reaches the interval factory, the number
        // first, and becomes the interval times the number.
        {"INTEGER * INTERVAL DAY",
         {MUL,
          {SQL_INTERVAL_DAY},
          INTEGER,
          {SQL_INTERVAL_DAY},
          BinaryNode<ETMultiplyIntervalFunctorT<TDWSingleFieldInterval, TDWSingleFieldInterval, int>>(),
          "right",
          2}},
        {"INTERVAL DAY negated",
         {NEG, {SQL_INTERVAL_DAY}, {SQL_INTERVAL_DAY}, {SQL_INTERVAL_DAY}, NegationNode<TDWSingleFieldInterval>(),
          "left", -1}},
        {"INTEGER with an operator outside the enumeration",
         {static_cast<SEArithmeticExprType>(7), INTEGER, INTEGER, INTEGER, nullptr, "", -1}},
    };
    // Each row makes fresh metadata, operands and node, so the rows are independent and can be
    // reordered or extended freely.
    for (const auto& c : cases)
    {
        Check(c.second, c.first);
    }
}

// Follows the interval rules through the public factory. Classes holding seconds get the
// IntervalSecond functors and the others the general ones; a product keeps the interval as first
// child, so a number written first shows up as "right".
TEST(ArithmeticFactoryTest, IntervalFactoriesChooseTheNodeByOperatorAndNumber)
{
    using YM = TDWYearMonthInterval;
    using MS = TDWMinuteSecondInterval;
    const Type YEAR_MONTH{SQL_INTERVAL_YEAR_TO_MONTH};
    const Type MINUTE_SECOND{SQL_INTERVAL_MINUTE_TO_SECOND};
    const Type DAY_SECOND{SQL_INTERVAL_DAY_TO_SECOND};
    const Type SECOND{SQL_INTERVAL_SECOND};
    const Type INTEGER{SQL_INTEGER};
    // The name as the error texts spell it, without the SQL_ prefix.
    const std::string YM_NAME = "INTERVAL_YEAR_TO_MONTH";
    // The number's type code and signedness choose the last functor argument: BIT and unsigned
    // TINYINT both give unsigned char, FLOAT gives double. A product looks the same from both
    // sides, so "REAL * MINUTE TO SECOND" and its mirror expect one class and differ only in the
    // first child. Two intervals can be added or subtracted but not multiplied.
    const std::vector<std::pair<std::string, Case>> cases = {
        {"YEAR TO MONTH + YEAR TO MONTH",
         {ADD, YEAR_MONTH, YEAR_MONTH, YEAR_MONTH, BinaryNode<ETAddFunctorT<YM, YM, YM>>(), "left", 0}},
        {"YEAR TO MONTH - YEAR TO MONTH",
         {SUB, YEAR_MONTH, YEAR_MONTH, YEAR_MONTH, BinaryNode<ETSubtractFunctorT<YM, YM, YM>>(), "left", 1}},
        {"SECOND + SECOND",
         {ADD, SECOND, SECOND, SECOND,
          BinaryNode<ETAddIntervalSecondFunctorT<TDWSecondInterval, TDWSecondInterval, TDWSecondInterval>>(), "left",
          0}},
        {"DAY TO SECOND - DAY TO SECOND",
         {SUB, DAY_SECOND, DAY_SECOND, DAY_SECOND,
          BinaryNode<ETSubtractIntervalSecondFunctorT<TDWDaySecondInterval, TDWDaySecondInterval,
                                                      TDWDaySecondInterval>>(),
          "left", 1}},
        {"YEAR TO MONTH * INTEGER",
         {MUL, YEAR_MONTH, YEAR_MONTH, INTEGER, BinaryNode<ETMultiplyIntervalFunctorT<YM, YM, int>>(), "left", 2}},
        {"INTEGER * YEAR TO MONTH",
         {MUL, YEAR_MONTH, INTEGER, YEAR_MONTH, BinaryNode<ETMultiplyIntervalFunctorT<YM, YM, int>>(), "right", 2}},
        {"YEAR TO MONTH * BIT",
         {MUL, YEAR_MONTH, YEAR_MONTH, {SQL_BIT},
          BinaryNode<ETMultiplyIntervalFunctorT<YM, YM, unsigned char>>(), "left", 2}},
        {"YEAR TO MONTH * unsigned TINYINT",
         {MUL, YEAR_MONTH, YEAR_MONTH, {SQL_TINYINT, true},
          BinaryNode<ETMultiplyIntervalFunctorT<YM, YM, unsigned char>>(), "left", 2}},
        {"TINYINT * YEAR TO MONTH",
         {MUL, YEAR_MONTH, {SQL_TINYINT}, YEAR_MONTH, BinaryNode<ETMultiplyIntervalFunctorT<YM, YM, signed char>>(),
          "right", 2}},
        {"YEAR TO MONTH * unsigned BIGINT",
         {MUL, YEAR_MONTH, YEAR_MONTH, {SQL_BIGINT, true},
          BinaryNode<ETMultiplyIntervalFunctorT<YM, YM, unsigned long long>>(), "left", 2}},
        {"YEAR TO MONTH * FLOAT",
         {MUL, YEAR_MONTH, YEAR_MONTH, {SQL_FLOAT}, BinaryNode<ETMultiplyIntervalFunctorT<YM, YM, double>>(), "left",
          2}},
        {"YEAR TO MONTH * DECIMAL",
         {MUL, YEAR_MONTH, YEAR_MONTH, {SQL_DECIMAL},
          BinaryNode<ETMultiplyIntervalFunctorT<YM, YM, TDWExactNumericType>>(), "left", 2}},
        {"MINUTE TO SECOND * REAL",
         {MUL, MINUTE_SECOND, MINUTE_SECOND, {SQL_REAL},
          BinaryNode<ETMultiplyIntervalSecondFunctorT<MS, MS, float>>(), "left", 2}},
        {"REAL * MINUTE TO SECOND",
         {MUL, MINUTE_SECOND, {SQL_REAL}, MINUTE_SECOND,
          BinaryNode<ETMultiplyIntervalSecondFunctorT<MS, MS, float>>(), "right", 2}},
        {"unsigned SMALLINT * MINUTE TO SECOND",
         {MUL, MINUTE_SECOND, {SQL_SMALLINT, true}, MINUTE_SECOND,
          BinaryNode<ETMultiplyIntervalSecondFunctorT<MS, MS, unsigned short>>(), "right", 2}},
        {"SECOND negated", {NEG, SECOND, SECOND, SECOND, NegationNode<TDWSecondInterval>(), "left", -1}},
        {"YEAR TO MONTH * YEAR TO MONTH",
         {MUL, YEAR_MONTH, YEAR_MONTH, YEAR_MONTH, nullptr, E2(YM_NAME, YM_NAME, "multiplication"), -1}},
        {"YEAR TO MONTH * VARBINARY",
         {MUL, YEAR_MONTH, YEAR_MONTH, {SQL_VARBINARY}, nullptr, E2(YM_NAME, "VARBINARY", "multiplication"), -1}},
        {"VARCHAR * YEAR TO MONTH: the interval named first",
         {MUL, YEAR_MONTH, {SQL_VARCHAR}, YEAR_MONTH, nullptr, E2(YM_NAME, "VARCHAR", "multiplication"), -1}},
        {"DAY TO SECOND * DAY TO SECOND",
         {MUL, DAY_SECOND, DAY_SECOND, DAY_SECOND, nullptr,
          E2("INTERVAL_DAY_TO_SECOND", "INTERVAL_DAY_TO_SECOND", "multiplication"), -1}},
        {"YEAR TO MONTH / INTEGER",
         {DIV, YEAR_MONTH, YEAR_MONTH, INTEGER, BinaryNode<ETDivideFunctorT<YM, YM, int>>(), "left", 3}},
        {"YEAR TO MONTH / 0: a node, the error comes per row",
         {DIV, YEAR_MONTH, YEAR_MONTH, {SQL_BIGINT, true},
          BinaryNode<ETDivideFunctorT<YM, YM, unsigned long long>>(), "left", 3}},
        {"HOUR TO SECOND / DECIMAL",
         {DIV, {SQL_INTERVAL_HOUR_TO_SECOND}, {SQL_INTERVAL_HOUR_TO_SECOND}, {SQL_DECIMAL},
          BinaryNode<ETDivideIntervalSecondFunctorT<Tavro::Support::TDWHourSecondInterval,
                                                    Tavro::Support::TDWHourSecondInterval, TDWExactNumericType>>(),
          "left", 3}},
        // Operands held as another class would be read past their storage.
        {"DAY TO SECOND + SECOND", {ADD, DAY_SECOND, DAY_SECOND, SECOND, nullptr, "", -1}},
        {"INTEGER * SECOND with a DAY TO SECOND result", {MUL, DAY_SECOND, INTEGER, SECOND, nullptr, "", -1}},
    };
    for (const auto& c : cases)
    {
        Check(c.second, c.first);
    }
}

// Calls the two factory templates directly and watches the reference counts. A built node must add
// one reference to each operand it keeps, and a refusal must add none, or operands would leak or
// be destroyed too early.
TEST(ArithmeticFactoryTest, IntervalFactoriesTakeOneReferencePerOperandOnlyWhenTheyBuild)
{
    AutoPtr<SqlTypeMetadata> interval = MetadataOf(SQL_INTERVAL_DAY);
    AutoPtr<SqlTypeMetadata> text = MetadataOf(SQL_VARCHAR);
    SharedPtr<ETValueExpr> left = Leaf("left");
    SharedPtr<ETValueExpr> right = Leaf("right");
    // Retain followed by Release leaves the count as it was, and Release answers what remains,
    // which makes the pair a way to read the count.
    const auto references = [](const SharedPtr<ETValueExpr>& in_node) {
        in_node->Retain();
        return in_node->Release();
    };
    {
        // The inner scope ends the node's life. While it exists each operand is held by the local
        // and by the node, hence 2; after the brace only the local is left, hence 1.
        SharedPtr<ETValueExpr> node =
            MakeNewIntervalExpression<TDWSingleFieldInterval>(SUB, interval.Get(), left, interval.Get(), right);
        EXPECT_EQ(2U, references(left));
        EXPECT_EQ(2U, references(right));
    }
    EXPECT_EQ(1U, references(left));
    // An interval times a VARCHAR is refused. The counts read afterwards must still be 1, although
    // both operands had already been handed to the factory.
    EXPECT_NE("", FerrowTest::RaisedErrorText([&] {
                  MakeNewIntervalExpression<TDWSingleFieldInterval>(MUL, interval.Get(), left, text.Get(), right);
              }));
    EXPECT_EQ(1U, references(left));
    EXPECT_EQ(1U, references(right));
    // Negation ignores the right arguments.
    SharedPtr<ETValueExpr> negation =
        MakeNewIntervalSecondsExpression<TDWSecondInterval>(NEG, MetadataOf(SQL_INTERVAL_SECOND).Get(), left, nullptr,
                                                            SharedPtr<ETValueExpr>());
    // One child proves that the empty right operand was not stored as a second one.
    EXPECT_EQ(1U, negation->GetChildCount());
    // An operator outside the enumeration is an invalid argument.
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETArithmeticExprFactory", [&] {
        MakeNewIntervalExpression<TDWSingleFieldInterval>(static_cast<SEArithmeticExprType>(9), interval.Get(), left,
                                                          interval.Get(), right);
    }));
    // Two is the unchanged count here, not a gain: `negation` is still alive and holds the left
    // operand beside the local. The failed call added nothing.
    EXPECT_EQ(2U, references(left));
}

// ---- Every operator against every type code, for each interval class ------------

template <class I, class = void>
struct HasSeconds : std::false_type
{
};
// Chosen only when the class has a member called Fraction; otherwise the decltype fails to form,
// this specialization drops out and the primary template answers false. This one trait steers both
// the expected functors and the choice of factory below.
template <class I>
struct HasSeconds<I, std::void_t<decltype(I::Fraction)>> : std::true_type
{
};

// The node the interval dispatch tables give for the interval class T, the
// operator and the other operand's type code (on the right; on the left for a
// number times an interval), or null for a refusal.
template <class T, class N>
const std::type_info* ExpectedByNumber(SEArithmeticExprType in_operator)
{
    using namespace Tavro::Support;
    // Callers pass multiplication or division only, and whatever is not a multiplication is taken
    // as a division.
    if (SE_ARITH_MULTIPLICATION == in_operator)
    {
        return HasSeconds<T>::value ? BinaryNode<ETMultiplyIntervalSecondFunctorT<T, T, N>>()
                                    : BinaryNode<ETMultiplyIntervalFunctorT<T, T, N>>();
    }
    // The two families are not symmetrical. Without seconds, a product has its own interval
    // functor, but a quotient uses the general ETDivideFunctorT; with seconds, both have a functor
    // of their own.
    return HasSeconds<T>::value ? BinaryNode<ETDivideIntervalSecondFunctorT<T, T, N>>()
                                : BinaryNode<ETDivideFunctorT<T, T, N>>();
}

// The expected outcome for one type code, written out independently of the factory. Null means
// that the factory must refuse the code. It covers multiplication and division; sums and negation
// are checked separately.
template <class T>
const std::type_info* ExpectedForCode(SEArithmeticExprType in_operator, int in_code)
{
    // The codes are plain numbers, so renumbering TDWType makes the sweep fail here until this
    // list is brought into line.
    switch (in_code)
    {
    // A bit is read as an unsigned char, so it shares the node of the unsigned TINYINT.
    case 45: // BIT
    case 52: // UTINYINT
        return ExpectedByNumber<T, unsigned char>(in_operator);
    case 49: // NUMERIC
    case 50: // DECIMAL
        return ExpectedByNumber<T, TDWExactNumericType>(in_operator);
    case 51:
        return ExpectedByNumber<T, signed char>(in_operator);
    case 53:
        return ExpectedByNumber<T, short>(in_operator);
    case 54:
        return ExpectedByNumber<T, unsigned short>(in_operator);
    case 55:
        return ExpectedByNumber<T, int>(in_operator);
    case 56:
        return ExpectedByNumber<T, unsigned int>(in_operator);
    case 57:
        return ExpectedByNumber<T, long long>(in_operator);
    case 58:
        return ExpectedByNumber<T, unsigned long long>(in_operator);
    case 59: // REAL
        return ExpectedByNumber<T, float>(in_operator);
    // Both codes hold a double, while REAL above is a float.
    case 60: // FLOAT
    case 61: // DOUBLE
        return ExpectedByNumber<T, double>(in_operator);
    // Covers the remaining codes of the sweep, including numbers that may belong to no type at
    // all.
    default:
        return nullptr;
    }
}

// Lets the sweep call one function for any interval class. The operands come by value, so the
// copies add references during the call only and are gone before the counts are read.
template <class T>
SharedPtr<ETValueExpr> IntervalFactoryOf(SEArithmeticExprType in_operator, SqlTypeMetadata* in_leftType,
                                         SharedPtr<ETValueExpr> in_left, SqlTypeMetadata* in_rightType,
                                         SharedPtr<ETValueExpr> in_right)
{
    // Being `if constexpr`, this compiles only the chosen branch for each class, so neither
    // factory is instantiated for a class of the other kind.
    if constexpr (HasSeconds<T>::value)
    {
        return MakeNewIntervalSecondsExpression<T>(in_operator, in_leftType, in_left, in_rightType, in_right);
    }
    else
    {
        return MakeNewIntervalExpression<T>(in_operator, in_leftType, in_left, in_rightType, in_right);
    }
}

// The count is raised and lowered again, so reading it has no lasting effect; an operand held only
// by its local variable gives 1.
size_t ReferencesOf(const SharedPtr<ETValueExpr>& in_node)
{
    in_node->Retain();
    return in_node->Release();
}

// One call: the node's class and first child, or the error, and whether the
// operands gained exactly the references the node keeps.
template <class T>
Built CallFactory(SEArithmeticExprType in_operator, SqlTypeMetadata* in_leftType, const char* in_leftName,
                  SqlTypeMetadata* in_rightType, const char* in_rightName, bool& out_referencesGained)
{
    SharedPtr<ETValueExpr> left = Leaf(in_leftName);
    // A null right type stands for negation, and the right operand is then an empty pointer.
    SharedPtr<ETValueExpr> right = in_rightType ? Leaf(in_rightName) : SharedPtr<ETValueExpr>();
    Built built;
    built.m_error = FerrowTest::RaisedErrorText([&] {
        SharedPtr<ETValueExpr> node = IntervalFactoryOf<T>(in_operator, in_leftType, left, in_rightType, right);
        // If this fails, the lambda ends with the flag still as the caller set it, false in the
        // callers here, so their check of the references fails as well.
        ASSERT_FALSE(node.IsNull());
        built = Describe(node);
        // Must be read inside the lambda, while the node is alive: one reference from the local
        // and one from the node make 2. After the lambda the node is gone and the gain could no
        // longer be seen.
        out_referencesGained = (2U == ReferencesOf(left)) && (right.IsNull() || (2U == ReferencesOf(right)));
    });
    // After an error the expectation is reversed: each operand must be back to the single
    // reference of its local. The flag therefore means "as it should be" in both outcomes.
    if (!built.m_error.empty())
    {
        out_referencesGained = (1U == ReferencesOf(left)) && (right.IsNull() || (1U == ReferencesOf(right)));
    }
    return built;
}

// Sweeps one interval class over the five operators and 91 type codes, with the interval first
// and, for products and quotients, the number first as well. Sums of the class with itself, which
// need matching metadata, follow after the sweep.
template <class T>
void CheckEveryCode(int16_t in_sqlType, const std::string& in_name)
{
    AutoPtr<SqlTypeMetadata> interval = MetadataOf(in_sqlType);
    // Built once here because it is used again and again in the loops. The numbers at both ends
    // may vary; the error name and the source name may not.
    const std::regex invalidArgument("[0-9]+\\|InvalidArgument\\|ETArithmeticExprFactory\\|[0-9]+");
    for (int op = 0; op <= 4; ++op)
    {
        const auto oper = static_cast<SEArithmeticExprType>(op);
        // The factory's own word for the operator, such as "addition", which the expected error
        // texts end with.
        const std::string opName = SEGetStringForArithmeticFn(oper).GetAsUTF8();
        for (int code = 0; code <= 90; ++code)
        {
            // A non-interval operand whose type code is the one looked at.
            AutoPtr<SqlTypeMetadata> other = MetadataOf(SQL_VARCHAR);
            // Only the type code is replaced and the SQL type stays VARCHAR. The choice of the
            // node must follow the code, while a refusal names the SQL type, so the expected text
            // says VARCHAR whichever code is tried.
            other->SetTDWType(static_cast<Tavro::Support::TDWType>(code));
            const std::string what = in_name + " " + opName + " code " + std::to_string(code);
            // Starts as false for each code, so a call that never sets the flag counts as a
            // failure.
            bool references = false;
            // The interval on the left.
            Built built = CallFactory<T>(oper, interval.Get(), "interval", (4 == op) ? nullptr : other.Get(), "number",
                                         references);
            EXPECT_TRUE(references) << what;
            // The code has no influence on a negation, so the same node is expected in each round.
            if (SE_ARITH_NEGATION == oper)
            {
                EXPECT_TRUE(*NegationNode<T>() == *built.m_class) << what;
            }
            else if ((SE_ARITH_ADDITION == oper) || (SE_ARITH_SUBTRACTION == oper))
            {
                // A sum of an interval and another layout is the caller's mistake.
                EXPECT_TRUE(std::regex_match(built.m_error, invalidArgument)) << what << ": " << built.m_error;
            }
            else if (const std::type_info* expected = ExpectedForCode<T>(oper, code))
            {
                ASSERT_TRUE(built.m_class) << what << ": " << built.m_error;
                EXPECT_TRUE(*expected == *built.m_class) << what;
                EXPECT_EQ("interval", built.m_first) << what;
                EXPECT_EQ(op, built.m_operator) << what;
            }
            else
            {
                EXPECT_EQ(E2(in_name, "VARCHAR", opName), built.m_error) << what;
            }
            // Only products and quotients go on to the exchanged order; for the other operators
            // there is nothing left to try with this code.
            if ((SE_ARITH_MULTIPLICATION != oper) && (SE_ARITH_DIVISION != oper))
            {
                continue;
            }
            // The number on the left: exchanged for a product, refused for a
            // quotient naming the number first.
            built = CallFactory<T>(oper, other.Get(), "number", interval.Get(), "interval", references);
            EXPECT_TRUE(references) << what << " number first";
            // A number divided by an interval has no meaning, so a null expectation is forced for
            // a quotient even where the code has a node in the written order.
            const std::type_info* expected =
                (SE_ARITH_MULTIPLICATION == oper) ? ExpectedForCode<T>(oper, code) : nullptr;
            if (expected)
            {
                ASSERT_TRUE(built.m_class) << what << " number first: " << built.m_error;
                EXPECT_TRUE(*expected == *built.m_class) << what << " number first";
                EXPECT_EQ("interval", built.m_first) << what << " number first";
                // 2 is the multiplication; the exchange of operands must not change the operator
                // the node carries.
                EXPECT_EQ(2, built.m_operator) << what << " number first";
            }
            else if (SE_ARITH_MULTIPLICATION == oper)
            {
                // The product is exchanged before it is refused, so the interval is named first
                // although it was written second.
                EXPECT_EQ(E2(in_name, "VARCHAR", opName), built.m_error) << what << " number first";
            }
            else
            {
                // A quotient is never exchanged, so the error keeps the written order with the
                // number first.
                EXPECT_EQ(E2("VARCHAR", in_name, opName), built.m_error) << what << " number first";
            }
        }
    }
    // Sums of the class itself, in the written order.
    for (SEArithmeticExprType oper : {ADD, SUB})
    {
        bool references = false;
        const Built built = CallFactory<T>(oper, interval.Get(), "left", interval.Get(), "right", references);
        EXPECT_TRUE(references) << in_name;
        // Four possible nodes: the operator selects add or subtract, and HasSeconds selects the
        // functor for fractions or the general one.
        const std::type_info* expected =
            (ADD == oper) ? (HasSeconds<T>::value ? BinaryNode<ETAddIntervalSecondFunctorT<T, T, T>>()
                                                  : BinaryNode<ETAddFunctorT<T, T, T>>())
                          : (HasSeconds<T>::value ? BinaryNode<ETSubtractIntervalSecondFunctorT<T, T, T>>()
                                                  : BinaryNode<ETSubtractFunctorT<T, T, T>>());
        ASSERT_TRUE(built.m_class) << in_name << ": " << built.m_error;
        EXPECT_TRUE(*expected == *built.m_class) << in_name;
        EXPECT_EQ("left", built.m_first) << in_name;
        EXPECT_EQ(static_cast<int>(oper), built.m_operator) << in_name;
    }
    // An interval times or divided by an interval has no node.
    for (SEArithmeticExprType oper : {MUL, DIV})
    {
        bool references = false;
        const Built built = CallFactory<T>(oper, interval.Get(), "left", interval.Get(), "right", references);
        EXPECT_TRUE(references) << in_name;
        EXPECT_EQ(E2(in_name, in_name, SEGetStringForArithmeticFn(oper).GetAsUTF8()), built.m_error) << in_name;
    }
}

// Each class is paired with an SQL type stored in it. The pairing matters, because metadata of
// another interval type makes the factory answer with an invalid-argument error and the whole
// sweep would fail. Five classes go through the general factory and the four ending in seconds
// through the other.
TEST(ArithmeticFactoryTest, IntervalFactoriesOverEveryOperatorAndTypeCode)
{
    using namespace Tavro::Support;
    CheckEveryCode<TDWSingleFieldInterval>(SQL_INTERVAL_MONTH, "INTERVAL_MONTH");
    CheckEveryCode<TDWYearMonthInterval>(SQL_INTERVAL_YEAR_TO_MONTH, "INTERVAL_YEAR_TO_MONTH");
    CheckEveryCode<TDWDayHourInterval>(SQL_INTERVAL_DAY_TO_HOUR, "INTERVAL_DAY_TO_HOUR");
    CheckEveryCode<TDWDayMinuteInterval>(SQL_INTERVAL_DAY_TO_MINUTE, "INTERVAL_DAY_TO_MINUTE");
    CheckEveryCode<TDWHourMinuteInterval>(SQL_INTERVAL_HOUR_TO_MINUTE, "INTERVAL_HOUR_TO_MINUTE");
    CheckEveryCode<TDWSecondInterval>(SQL_INTERVAL_SECOND, "INTERVAL_SECOND");
    CheckEveryCode<TDWMinuteSecondInterval>(SQL_INTERVAL_MINUTE_TO_SECOND, "INTERVAL_MINUTE_TO_SECOND");
    CheckEveryCode<TDWHourSecondInterval>(SQL_INTERVAL_HOUR_TO_SECOND, "INTERVAL_HOUR_TO_SECOND");
    CheckEveryCode<TDWDaySecondInterval>(SQL_INTERVAL_DAY_TO_SECOND, "INTERVAL_DAY_TO_SECOND");
}

// Asks for DAY TO SECOND nodes while the metadata says SECOND, or gives operators on both sides of
// the valid range. The class is a template argument that the factory cannot trust by itself, so it
// must compare it with the metadata before it builds anything.
TEST(ArithmeticFactoryTest, IntervalFactoriesRefuseAMisheldIntervalAndAnUnknownOperatorLeavingNothing)
{
    using namespace Tavro::Support;
    AutoPtr<SqlTypeMetadata> second = MetadataOf(SQL_INTERVAL_SECOND);
    AutoPtr<SqlTypeMetadata> daySecond = MetadataOf(SQL_INTERVAL_DAY_TO_SECOND);
    AutoPtr<SqlTypeMetadata> integer = MetadataOf(SQL_INTEGER);
    // The template class is the same for each row, TDWDaySecondInterval, so a row goes wrong
    // through its metadata or its operator. The interval is tried on the left, on the right of a
    // product, alone, and as the second term of a difference.
    const struct
    {
        const char* m_what;
        SEArithmeticExprType m_operator;
        SqlTypeMetadata* m_left;
        SqlTypeMetadata* m_right;
    } cases[] = {
        {"SECOND / INTEGER at DAY TO SECOND", DIV, second.Get(), integer.Get()},
        {"SECOND * INTEGER at DAY TO SECOND", MUL, second.Get(), integer.Get()},
        {"INTEGER * SECOND at DAY TO SECOND", MUL, integer.Get(), second.Get()},
        {"- SECOND at DAY TO SECOND", NEG, second.Get(), nullptr},
        {"DAY TO SECOND - SECOND", SUB, daySecond.Get(), second.Get()},
        {"operator 5", static_cast<SEArithmeticExprType>(5), daySecond.Get(), integer.Get()},
        {"operator -1", static_cast<SEArithmeticExprType>(-1), daySecond.Get(), integer.Get()},
    };
    for (const auto& c : cases)
    {
        bool references = false;
        const Built built =
            CallFactory<TDWDaySecondInterval>(c.m_operator, c.m_left, "left", c.m_right, "right", references);
        EXPECT_TRUE(std::regex_match(built.m_error,
                                     std::regex("[0-9]+\\|InvalidArgument\\|ETArithmeticExprFactory\\|[0-9]+")))
            << c.m_what << ": " << built.m_error;
        // Still null because Describe was never reached, which shows that no node came back beside
        // the error.
        EXPECT_FALSE(built.m_class) << c.m_what;
        // On the error path this means that each operand was left with its one original reference.
        EXPECT_TRUE(references) << c.m_what;
    }
}

// Runs interval products and quotients to their values. The point of the last form is the timing:
// dividing by zero still gives a node, and the error comes only when a row is retrieved.
TEST(ArithmeticFactoryTest, IntervalQuotientsThroughTheFactoryRaisePerRow)
{
    using namespace Tavro::Support;
    AutoPtr<SqlTypeMetadata> ym = MetadataOf(SQL_INTERVAL_YEAR_TO_MONTH);
    AutoPtr<SqlTypeMetadata> ds = MetadataOf(SQL_INTERVAL_DAY_TO_SECOND);
    AutoPtr<SqlTypeMetadata> integer = MetadataOf(SQL_INTEGER);
    const struct
    {
        SqlTypeMetadata* m_interval;
        TestCell m_value;
        // The order matches the array `forms` below. One year five months is 17 months, doubled
        // 34, or 2-10. One day and 1.000005 seconds doubled is 2 days and 2.000010 seconds.
        std::string m_expected[3]; // * 2, 2 *, / 0
    } cases[] = {
        {ym.Get(), TestCell::Of(TDWYearMonthInterval(1, 5, false)), {"2-10", "2-10", "4|DivisionByZero"}},
        {ds.Get(), TestCell::Of(TDWDaySecondInterval(1, 0, 0, 1, 5, false)),
         {"2 00:00:02.000010", "2 00:00:02.000010", "4|DivisionByZero"}},
    };
    for (const auto& c : cases)
    {
        const struct
        {
            SEArithmeticExprType m_operator;
            bool m_numberFirst;
            int m_number;
        } forms[] = {{MUL, false, 2}, {MUL, true, 2}, {DIV, false, 0}};
        // The bound of 3 must stay equal to the length of both `forms` and `m_expected`.
        for (size_t form = 0; form < 3; ++form)
        {
            SharedPtr<ETValueExpr> interval(new ProbeValue({c.m_value}, "interval"));
            SharedPtr<ETValueExpr> number(new ProbeValue({TestCell::Int32(forms[form].m_number)}, "number"));
            // When the number comes first, types and operands are exchanged together. Passing a
            // type with the other operand would make the node read a value as the wrong class.
            SharedPtr<ETValueExpr> node =
                forms[form].m_numberFirst
                    ? ETArithmeticExprFactory::MakeNewBinaryExpr(forms[form].m_operator, c.m_interval, integer.Get(),
                                                                 number, c.m_interval, interval, nullptr)
                    : ETArithmeticExprFactory::MakeNewBinaryExpr(forms[form].m_operator, c.m_interval, c.m_interval,
                                                                 interval, integer.Get(), number, nullptr);
            ASSERT_FALSE(node.IsNull());
            // The holder takes the interval's type, which is also the result type given to the
            // factory, so the buffer read below holds that interval class.
            ETDataRequest result(c.m_interval, true);
            std::string text = FerrowTest::RaisedErrorText([&] { node->RetrieveData(result); });
            // The buffer is read only when nothing was raised; for the division by zero the error
            // text itself is compared.
            if (text.empty())
            {
                // The buffer has no type of its own, so the cast must agree with the metadata, and
                // comparing the pointer with `ym` picks the class. Only the class with seconds
                // needs a precision, for the digits of its fraction.
                text = (c.m_interval == ym.Get())
                           ? static_cast<const TDWYearMonthInterval*>(result.GetSqlData()->GetBuffer())->ToString()
                           : static_cast<const TDWDaySecondInterval*>(result.GetSqlData()->GetBuffer())
                                 ->ToString(c.m_interval->GetPrecision());
            }
            EXPECT_EQ(c.m_expected[form], text) << c.m_interval->GetTypeName().GetAsUTF8() << " form " << form;
        }
    }
}

// A driver's functor factory that records what it is asked with and supplies
// a functor or declines; its functors record their destruction.
class RecordingFunctors : public IFunctorFactory
{
public:
    // Counts its own destruction in a counter that belongs to the factory, through a reference.
    // The factory object must therefore outlive each functor it has handed out.
    class Addition : public DSIExtBinaryValueFunctor
    {
    public:
        explicit Addition(size_t& io_destroyed) : m_destroyed(io_destroyed) {}
        ~Addition() override { ++m_destroyed; }
        // Not called in these tests: nodes with a supplied functor are built and inspected, but no
        // row is retrieved from them.
        bool Evaluate(ETDataRequest&) override { return false; }

    private:
        size_t& m_destroyed;
    };
    // Does not touch the counter, so `m_destroyed` speaks of the binary functors only.
    class Negation : public DSIExtUnaryValueFunctor
    {
    public:
        bool Evaluate(ETDataRequest&) override { return false; }
    };

    explicit RecordingFunctors(bool in_supplies) : m_supplies(in_supplies) {}

    AutoPtr<DSIExtBinaryFunctor> CreateBinaryArithmeticFunctor(SEArithmeticExprType in_operator,
                                                               SqlTypeMetadata* in_type) override
    {
        // Written before the decision to supply or decline, so declined questions are recorded
        // too. The entry is the operator's number followed by the SQL type code: "0 4" is an
        // addition with an INTEGER result.
        m_asked.push_back(std::to_string(in_operator) + " " + std::to_string(in_type->GetSqlType()));
        // An empty pointer is how the driver declines, and the factory then goes on to its own
        // nodes.
        return AutoPtr<DSIExtBinaryFunctor>(m_supplies ? new Addition(m_destroyed) : nullptr);
    }
    AutoPtr<DSIExtBinaryBooleanFunctor> CreateComparisonFunctor(SEComparisonType, SqlTypeMetadata*,
                                                                const Tavro::DSI::DSIColumnMetadata&) override
    {
        // Makes the running test fail if arithmetic should ever ask for a comparison, and returns
        // an empty pointer so that it can finish.
        ADD_FAILURE() << "a comparison asked of the arithmetic factory";
        return AutoPtr<DSIExtBinaryBooleanFunctor>();
    }
    AutoPtr<DSIExtUnaryFunctor> CreateNegationFunctor(SqlTypeMetadata* in_type) override
    {
        m_asked.push_back("negation " + std::to_string(in_type->GetSqlType()));
        return AutoPtr<DSIExtUnaryFunctor>(m_supplies ? new Negation() : nullptr);
    }

    std::vector<std::string> m_asked;
    size_t m_destroyed = 0;

private:
    bool m_supplies;
};

// A supplied functor must win even where the engine would refuse, and a declined one must lead to
// the same nodes as having no driver at all. The recorded questions prove that the driver was
// asked in both situations.
TEST(ArithmeticFactoryTest, DriverFunctorsWinForEveryRowAndDeclinedOnesFallThrough)
{
    RecordingFunctors supplying(true);
    // BIT has no node of the engine's own, yet the driver's functor is taken;
    // it is asked with the result type only.
    Built built = Make(MUL, {SQL_BIT}, {SQL_INTEGER}, {SQL_DOUBLE}, &supplying);
    EXPECT_EQ("", built.m_error);
    // Exactly the base class and not an instance of ETBinaryArithmeticExprT, since typeid does not
    // accept a derived class as equal. This is how a node around a driver's functor is told from
    // the engine's own.
    EXPECT_TRUE(typeid(ETBinaryArithmeticExpr) == *built.m_class);
    EXPECT_EQ(2, built.m_operator);
    EXPECT_EQ("left", built.m_first);
    // Without a driver the negation of a TIME is refused, as the first table shows, so a node here
    // can only come from the supplied functor.
    built = Make(NEG, {SQL_TYPE_TIME}, {SQL_TYPE_TIME}, {SQL_TYPE_TIME}, &supplying);
    EXPECT_TRUE(typeid(ETUnaryArithmeticExpr) == *built.m_class);
    // 2 is the multiplication and -7 is SQL_BIT; 92 is SQL_TYPE_TIME. The operand types INTEGER
    // and DOUBLE do not appear, which confirms that only the result type was passed.
    EXPECT_EQ((std::vector<std::string>{"2 -7", "negation 92"}), supplying.m_asked);
    // One and not two, although two functors were supplied, because only Addition counts itself.
    // The node died inside Make, before this line.
    EXPECT_EQ(1U, supplying.m_destroyed) << "the node owned and deleted the functor";

    RecordingFunctors declining(false);
    built = Make(ADD, {SQL_INTEGER}, {SQL_INTEGER}, {SQL_INTEGER}, &declining);
    EXPECT_TRUE(typeid(ETBinaryArithmeticExprT<ETAddFunctorT<int, int, int>>) == *built.m_class);
    built = Make(NEG, {SQL_INTEGER}, {SQL_INTEGER}, {SQL_INTEGER}, &declining);
    EXPECT_TRUE(typeid(ETUnaryArithmeticExprT<ETNegateFunctorT<int>>) == *built.m_class);
    EXPECT_EQ((std::vector<std::string>{"0 4", "negation 4"}), declining.m_asked);
    // Without a functor factory the custom step answers an empty pointer instead of raising an
    // error, which lets the caller carry on to the engine's nodes.
    EXPECT_EQ(nullptr, ETArithmeticExprFactory::MakeNewCustomBinaryExpr(nullptr, ADD, MetadataOf(SQL_INTEGER).Get(),
                                                                        nullptr, Leaf("left"), nullptr, Leaf("right"))
                           .Get());
}

TEST(ArithmeticFactoryTest, EmptyOperandIsRefusedBeforeTheDriverAndAFailedNodeLeavesNothing)
{
    RecordingFunctors supplying(true);
    AutoPtr<SqlTypeMetadata> integer = MetadataOf(SQL_INTEGER);
    // One operand is present and the other is empty. The unary call below covers the same rule for
    // its single operand.
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETArithmeticExprFactory", [&] {
        ETArithmeticExprFactory::MakeNewBinaryExpr(ADD, integer.Get(), integer.Get(), Leaf("left"), integer.Get(),
                                                   SharedPtr<ETValueExpr>(), &supplying);
    }));
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETArithmeticExprFactory", [&] {
        ETArithmeticExprFactory::MakeNewUnaryExpr(integer.Get(), SharedPtr<ETValueExpr>(), &supplying);
    }));
    // No question was recorded, so the check of the operands comes before the driver is consulted.
    // In the other order a functor would be created for a call that cannot succeed.
    EXPECT_TRUE(supplying.m_asked.empty());

    // A node whose operand type is missing fails in its constructor: the
    // driver's functor and the operands are released.
    std::vector<std::string> destroyed;
    // Here the operands are present but the left type is null, so the driver is asked and supplies
    // a functor before the failure. What follows depends on the clean-up of a half-built node.
    EXPECT_NE("", FerrowTest::RaisedErrorText([&] {
                  ETArithmeticExprFactory::MakeNewBinaryExpr(ADD, integer.Get(), nullptr, Leaf("left", &destroyed),
                                                             integer.Get(), Leaf("right", &destroyed), &supplying);
              }));
    // Exactly one: zero would be a leak of the functor, two a double deletion.
    EXPECT_EQ(1U, supplying.m_destroyed);
    // Both operands were passed as temporaries, so if the failed node kept no reference, nothing
    // holds them now and each has reported its end.
    EXPECT_EQ(2U, destroyed.size());
}

// The overload for dates. For a TDWDate, overload resolution prefers this non-template function to
// the template below, which needs std::to_string and would not compile for a date.
std::string TextOf(const TDWDate& in_value)
{
    return in_value.ToString();
}
template <class T>
std::string TextOf(const T& in_value)
{
    // For a double this prints six decimals, which is why the quotient below is expected as
    // "-2.500000".
    return std::to_string(in_value);
}

// left <op> right through the node the factory makes, as text, or the error
// raised.
template <class T, class L, class R>
std::string Value(SEArithmeticExprType in_operator, Type in_result, Type in_left, const L& in_leftValue, Type in_right,
                  const R& in_rightValue)
{
    // T must be the class in which the result type is stored, because the buffer is cast to it
    // without a check; likewise L and R must fit the two operand types.
    AutoPtr<SqlTypeMetadata> result = MetadataOf(in_result.m_code, in_result.m_isUnsigned);
    AutoPtr<SqlTypeMetadata> left = MetadataOf(in_left.m_code, in_left.m_isUnsigned);
    AutoPtr<SqlTypeMetadata> right = MetadataOf(in_right.m_code, in_right.m_isUnsigned);
    std::string text;
    // Building the node and retrieving the row share one lambda, so an error from either step
    // comes back as the answer.
    const std::string error = FerrowTest::RaisedErrorText([&] {
        SharedPtr<ETValueExpr> node = ETArithmeticExprFactory::MakeNewBinaryExpr(
            in_operator, result.Get(), left.Get(), SharedPtr<ETValueExpr>(new ProbeValue({TestCell::Of(in_leftValue)})),
            right.Get(), SharedPtr<ETValueExpr>(new ProbeValue({TestCell::Of(in_rightValue)})), nullptr);
        ETDataRequest request(result.Get(), true);
        node->RetrieveData(request);
        // The text is made while the request is alive, as its buffer goes away with it at the end
        // of the lambda.
        text = TextOf(*static_cast<const T*>(request.GetSqlData()->GetBuffer()));
    });
    return error.empty() ? text : error;
}

// Computes real values through nodes the factory picked, so a wrong choice of signedness or
// operand order shows up as a wrong number and not only as a wrong class.
TEST(ArithmeticFactoryTest, FactoryMadeNodesComputeAsTheInstancesDo)
{
    EXPECT_EQ("7", (Value<int>(ADD, {SQL_INTEGER}, {SQL_INTEGER}, 3, {SQL_INTEGER}, 4)));
    // The sum lies just inside the unsigned range and far outside the signed one. The operand
    // types are given as signed, so the right answer depends on the result's signedness choosing
    // the unsigned functor.
    EXPECT_EQ("4294967295", (Value<unsigned>(ADD, {SQL_INTEGER, true}, {SQL_INTEGER}, 4294967294U, {SQL_INTEGER}, 1U)));
    EXPECT_EQ("-2.500000", (Value<double>(DIV, {SQL_DOUBLE}, {SQL_DOUBLE}, 5.0, {SQL_DOUBLE}, -2.0)));
    const TDWDate start(2000, 1, 1);
    // The day count is written first, so this works only if the factory exchanges the operands.
    // Seven days after the 1st is the 8th.
    EXPECT_EQ("2000-01-08", (Value<TDWDate>(ADD, {SQL_TYPE_DATE}, {SQL_INTEGER}, 7, {SQL_TYPE_DATE}, start)));
    // Unsigned day counts are zero-extended: 200 days on, not 56 back.
    EXPECT_EQ("2000-07-19", (Value<TDWDate>(ADD, {SQL_TYPE_DATE}, {SQL_TYPE_DATE}, start, {SQL_TINYINT, true},
                                            static_cast<unsigned char>(200))));
    // The mirror case: from 1 January 2000, 200 days back is day 166 of 1999, and with 151 days up
    // to the end of May that is 15 June.
    EXPECT_EQ("1999-06-15", (Value<TDWDate>(SUB, {SQL_TYPE_DATE}, {SQL_TYPE_DATE}, start, {SQL_TINYINT, true},
                                            static_cast<unsigned char>(200))));
    // An unsigned BIGINT beyond the signed range moves forward, out of the calendar.
    EXPECT_EQ("3|InvalidDateValue|10000-01-01",
              (Value<TDWDate>(ADD, {SQL_TYPE_DATE}, {SQL_TYPE_DATE}, start, {SQL_BIGINT, true},
                              std::numeric_limits<unsigned long long>::max())));
    // In the same way a signed reading would give 2000-01-02 for the subtraction. Instead the step
    // goes far back and is reported as a date before the calendar's range.
    EXPECT_EQ("3|InvalidDateValue|-10000-12-31",
              (Value<TDWDate>(SUB, {SQL_TYPE_DATE}, {SQL_TYPE_DATE}, start, {SQL_BIGINT, true},
                              std::numeric_limits<unsigned long long>::max())));
}

} // namespace
