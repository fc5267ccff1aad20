// Value nodes brought up to date once the tree's types may have changed:
// scalar functions through the function metadata rules, the driver's
// functions and aggregates of the in-memory engine, and the CASE nodes.
#include "AETree/ae_tree_testing.h"
#include "AETree/value_function_testing.h"

#include "SQLEngine/DSIExtDataEngineContext.h"
#include "engine_testing.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

namespace {

using namespace AETreeTesting;
using FerrowTest::EngineTest;
using Tavro::Support::SqlTypeMetadata;

using Shared = SharedPtr<AEValueExpr>;

class ValueRetypingTest : public EngineTest
{
protected:
    // The context is created at once because Context() dereferences it without a check.
    ValueRetypingTest() : m_engine(Engine()) { m_engine->CreateContext(); }

    DSIExtDataEngineContext& Context() { return *m_engine->GetContext(); }

    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
    // The CASE nodes are given this handler's address, so it lives in the fixture and outlasts the
    // nodes, which are local to the tests.
    DSIExtCoercionHandler m_declining;
};

TEST_F(ValueRetypingTest, AScalarFunctionKeepsItsTypesWhenItsArgumentsAreRefused)
{
    AutoPtr<AEScalarFn> function = MakeScalarFn("ABS", SE_FN_ABS, TypedList({"a"}));
    // The addresses are kept, not the values: the refused update must leave the very same type
    // objects in place, and an equal copy would not pass.
    SqlTypeMetadata* type = function->GetMetadata();
    SqlTypeMetadata* expected = function->GetExpectedArgMetadata()[0];
    // Set only after the node is built, so that it is UpdateMetadata that meets the refusal. The
    // error carries the refused type, the argument's position counted from 1, and the function's
    // name.
    m_engine->GetMemorySupportedConversions()->RefuseAll(SQL_INTEGER);
    EXPECT_EQ((std::vector<std::string>{"IncompatibleArgTypeForScalarFn", "SQL_INTEGER", "1", "ABS"}),
              RaisedSqlError([&] { function->UpdateMetadata(Context()); }));
    EXPECT_EQ(type, function->GetMetadata());
    EXPECT_EQ(expected, function->GetExpectedArgMetadata()[0]);
}

// Arguments the conversion table takes pass; an unchanged result type keeps
// the node's types.
TEST_F(ValueRetypingTest, AScalarFunctionWhoseArgumentsPassKeepsAnUnchangedType)
{
    AutoPtr<AEScalarFn> function = MakeScalarFn("ABS", SE_FN_ABS, TypedList({"a"}));
    SqlTypeMetadata* type = function->GetMetadata();
    function->UpdateMetadata(Context());
    // The same address shows that the type object was not replaced by an equal one.
    EXPECT_EQ(type, function->GetMetadata());
    EXPECT_EQ(SQL_INTEGER, function->GetMetadata()->GetSqlType());
}

TEST_F(ValueRetypingTest, ADriverFunctionFollowsTheTypeItsFunctionTakes)
{
    // The count of arguments is part of the lookup. A function that does not take two gives a null
    // pointer and raises nothing.
    EXPECT_TRUE(m_engine->OpenScalarFunction(tavro_wstring("ECHO"), 2).IsNull());
    SharedPtr<DSIExtScalarFunction> echo = m_engine->OpenScalarFunction(tavro_wstring("echo"), 1);
    ASSERT_FALSE(echo.IsNull());
    auto& memory = static_cast<FerrowTest::MemoryScalarFunction&>(*echo);
    // Kept to show later that the function took a new type object, and that the old one can still
    // be read.
    SqlTypeMetadata* before = echo->GetMetadata();

    AECustomScalarFn node(echo, TypedList({"a"}));
    // Until the update the node reports the function's first type, a SQL_WVARCHAR of 64
    // characters.
    EXPECT_EQ(64u, node.GetColumnSize());
    node.UpdateMetadata(Context());
    // One update tells the function about its argument types exactly once.
    EXPECT_EQ(std::vector<bool>{false}, memory.m_types.m_notifications);
    ASSERT_NE(before, echo->GetMetadata());
    // The node shares the function's type object instead of copying it, so both must change
    // together. The column metadata is rebuilt too, as its length now agrees with the new type.
    EXPECT_EQ(echo->GetMetadata(), node.GetMetadata());
    EXPECT_EQ(SQL_INTEGER, node.GetMetadata()->GetSqlType());
    EXPECT_EQ(node.GetMetadata()->GetLengthOrIntervalPrecision(), node.GetColumnMetadata()->m_charOrBinaryLength);
    // The replaced type is the function's to free, not the node's.
    EXPECT_EQ(SQL_WVARCHAR, before->GetSqlType());

    // Nothing changed this time: the node stays as it is.
    SqlTypeMetadata* now = node.GetMetadata();
    node.UpdateMetadata(Context());
    EXPECT_EQ(now, node.GetMetadata());
    // The function is told about its arguments on every update, even when its type then stays the
    // same.
    EXPECT_EQ(2u, memory.m_types.m_notifications.size());
}

TEST_F(ValueRetypingTest, ADriverAggregateFollowsItsTypeButKeepsItsColumn)
{
    EXPECT_TRUE(m_engine->OpenAggregateFunction(tavro_wstring("MEDIAN"), SE_SET_QUANTIFIER_ALL, 1).IsNull());
    SharedPtr<DSIExtAggregateFunction> first =
        m_engine->OpenAggregateFunction(tavro_wstring("first_value"), SE_SET_QUANTIFIER_DISTINCT, 1);
    ASSERT_FALSE(first.IsNull());
    SqlTypeMetadata* before = first->GetMetadata();
    AECustomAggregateFn node(first, Typed("x", SQL_BIGINT));
    // The name is printed in the function's own spelling, not in the lower case it was opened
    // with.
    EXPECT_EQ("AECustomAggregateFn: FIRST_VALUE DISTINCT", node.GetLogString().GetAsUTF8());
    node.UpdateMetadata(Context());
    EXPECT_EQ(first->GetMetadata(), node.GetMetadata());
    EXPECT_EQ(SQL_BIGINT, node.GetMetadata()->GetSqlType());
    // The type is now SQL_BIGINT, but the column still has the length 64 of the first type. The
    // scalar function above differs: its column follows the new type.
    EXPECT_EQ(64u, node.GetColumnMetadata()->m_charOrBinaryLength);
    EXPECT_EQ(SQL_WVARCHAR, before->GetSqlType());
}

TEST_F(ValueRetypingTest, ASimpleCaseIsTypedAgainAndASearchedOneIsNot)
{
    // The raw pointer is kept beside the shared one so that the leaf's type can still be changed
    // once the tree holds it. The shared pointer owns the leaf.
    TypedLeaf* then = new TypedLeaf("t");
    Shared sharedThen(then);
    then->Typed(SQL_INTEGER);
    // The searched CASE takes its type here, while both results are SQL_INTEGER. Turning the first
    // result into SQL_DOUBLE afterwards must not show, even after an update.
    AESearchedCase searched(SearchedWhens({sharedThen, Typed("u", SQL_INTEGER)}), Shared(), &m_declining);
    then->Typed(SQL_DOUBLE);
    searched.UpdateMetadata(Context());
    EXPECT_EQ(SQL_INTEGER, searched.GetMetadata()->GetSqlType());

    TypedLeaf* operand = new TypedLeaf("o");
    Shared sharedOperand(operand);
    operand->Typed(SQL_INTEGER);
    TypedLeaf* result = new TypedLeaf("r");
    Shared sharedResult(result);
    result->Typed(SQL_INTEGER);
    // CASE o WHEN NULL THEN r, with no ELSE. Two types are worked out again by the update: the
    // comparison follows the operand to SQL_BIGINT, and the result follows r to SQL_DOUBLE.
    AESimpleCase simple(sharedOperand, SimpleWhens({{NullValue(), sharedResult}}), Shared(), &m_declining);
    operand->Typed(SQL_BIGINT);
    result->Typed(SQL_DOUBLE);
    simple.UpdateMetadata(Context());
    EXPECT_EQ(SQL_BIGINT, simple.GetComparisonMetadata()[0]->GetSqlType());
    EXPECT_EQ(SQL_DOUBLE, simple.GetMetadata()->GetSqlType());
}

} // namespace
