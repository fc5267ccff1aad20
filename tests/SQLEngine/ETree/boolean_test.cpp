// Conditions in three-valued logic: AND, OR and NOT, their short-circuits,
// IS NULL, EXISTS, the constant TRUE and the screening predicate.
#include "SQLEngine/ETree/Boolean/ETAnd.h"
#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/ETree/Boolean/ETExistsPredicate.h"
#include "SQLEngine/ETree/Boolean/ETNot.h"
#include "SQLEngine/ETree/Boolean/ETNullPredicate.h"
#include "SQLEngine/ETree/Boolean/ETOr.h"
#include "SQLEngine/ETree/Boolean/ETScreeningPredicate.h"
#include "SQLEngine/ETree/ETCacheInvalidationListener.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "etree_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <string>
#include <vector>

using namespace Tavro::SQLEngine;
using namespace ETreeTesting;
using Tavro::Support::AutoPtr;

namespace {

const ETBoolean T = ET_TRUE;
const ETBoolean F = ET_FALSE;
const ETBoolean U = ET_UNKNOWN;

// Evaluates the node without opening it first, so the truth tables rest on the two operand values
// alone.
ETBoolean And(ETBoolean in_left, ETBoolean in_right)
{
    return ETAnd(Owned(new FixedCondition(in_left)), Owned(new FixedCondition(in_right))).Evaluate();
}

ETBoolean Or(ETBoolean in_left, ETBoolean in_right)
{
    return ETOr(Owned(new FixedCondition(in_left)), Owned(new FixedCondition(in_right))).Evaluate();
}

ETBoolean Not(ETBoolean in_operand)
{
    return ETNot(Owned(new FixedCondition(in_operand))).Evaluate();
}

AutoPtr<Tavro::Support::SqlTypeMetadata> TypeOf(int16_t in_sqlType)
{
    return Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
        ->CreateNewSqlTypeMetadata(in_sqlType);
}

// IS NULL over a value that raises when it is read.
AutoPtr<ETBooleanExpr> FailingNullTest(ProbeValue*& out_probe)
{
    AutoPtr<Tavro::Support::SqlTypeMetadata> type = TypeOf(SQL_INTEGER);
    // The pointer handed out does not own the probe. The node does, through Shared, so a caller
    // may read the counters while that node is alive.
    out_probe = new ProbeValue({TestCell::Failure()});
    return Owned(new ETNullPredicate(type.Get(), Shared(out_probe), false));
}

} // namespace

TEST(BooleanTest, AndOrAndNotFollowThreeValuedLogic)
{
    struct Case
    {
        ETBoolean m_left;
        ETBoolean m_right;
        ETBoolean m_and;
        ETBoolean m_or;
    };
    // The nine rows are every pair of the three values. In {F, U, F, U} the false left side
    // settles AND, while OR stays unknown because the right side could still be true.
    const Case cases[] = {
        {T, T, T, T}, {T, F, F, T}, {T, U, U, T}, {F, T, F, T}, {F, F, F, F},
        {F, U, F, U}, {U, T, U, T}, {U, F, F, U}, {U, U, U, U},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_and, And(c.m_left, c.m_right))
            << ::testing::PrintToString(c.m_left) << " AND " << ::testing::PrintToString(c.m_right);
        EXPECT_EQ(c.m_or, Or(c.m_left, c.m_right))
            << ::testing::PrintToString(c.m_left) << " OR " << ::testing::PrintToString(c.m_right);
    }
    const ETBoolean notOf[][2] = {{T, F}, {F, T}, {U, U}};
    for (const auto& row : notOf)
    {
        EXPECT_EQ(row[1], Not(row[0]));
        // The operator on the bare enum has to agree with the node, unknown staying unknown.
        EXPECT_EQ(row[1], !row[0]);
    }
    // The value lies outside the enumeration and ends the process instead of raising, so the check
    // needs a death test, which runs the statement in a child process.
    EXPECT_DEATH(!static_cast<ETBoolean>(7), "Invalid enum value 7");
}

// The right side doubles as a detector: reading it raises DivisionByZero and raises the probe's
// counter, so an unwanted evaluation cannot go unnoticed.
TEST(BooleanTest, TheRightSideIsNotEvaluatedWhenTheLeftDecides)
{
    ProbeValue* probe = nullptr;
    ETAnd falseAnd(Owned(new FixedCondition(F)), FailingNullTest(probe));
    EXPECT_EQ(F, falseAnd.Evaluate());
    EXPECT_EQ(0u, probe->m_retrieveCalls);

    // This call points probe at a new object, so the zero below belongs to the OR and not to the
    // AND above.
    ETOr trueOr(Owned(new FixedCondition(T)), FailingNullTest(probe));
    EXPECT_EQ(T, trueOr.Evaluate());
    EXPECT_EQ(0u, probe->m_retrieveCalls);

    // Otherwise the right side runs, and its error passes through.
    for (ETBoolean left : {T, U})
    {
        // An unknown left side does not settle AND: a false right side would give false, a true
        // one unknown. The right side therefore has to run.
        ETAnd node(Owned(new FixedCondition(left)), FailingNullTest(probe));
        EXPECT_EQ("DivisionByZero", FerrowTest::RaisedKey([&] { node.Evaluate(); }));
        EXPECT_EQ(1u, probe->m_retrieveCalls);
    }
    for (ETBoolean left : {F, U})
    {
        // For OR the open cases are false and unknown, since a true right side would turn either
        // into true.
        ETOr node(Owned(new FixedCondition(left)), FailingNullTest(probe));
        EXPECT_EQ("DivisionByZero", FerrowTest::RaisedKey([&] { node.Evaluate(); }));
    }
}

TEST(BooleanTest, ConnectivesOpenLeftFirstAndAskTheRightOnlyWhenTheLeftIsOpen)
{
    std::vector<std::string> log;
    FixedCondition* left = new FixedCondition(T, "left", &log);
    FixedCondition* right = new FixedCondition(T, "right", &log);
    ETOr node(Owned(left), Owned(right));
    EXPECT_FALSE(node.IsOpen());
    // The left side answered that it is closed, which already decides the question for the pair.
    EXPECT_EQ(0u, right->m_isOpenCalls);
    node.Open();
    EXPECT_TRUE(node.IsOpen());
    // With the left side open the answer hangs on the right, which is asked once.
    EXPECT_EQ(1u, right->m_isOpenCalls);

    FixedCondition* operand = new FixedCondition(T, "operand", &log);
    ETNot negation{Owned(operand)};
    negation.Open();
    EXPECT_TRUE(negation.IsOpen());
    negation.Reset();
    negation.Close();
    EXPECT_FALSE(negation.IsOpen());
    // One log serves both nodes, so it fixes the order across them too. The OR is still alive and
    // unclosed here, hence no Close for its sides.
    EXPECT_EQ((std::vector<std::string>{"left Open", "right Open", "operand Open", "operand Reset", "operand Close"}),
              log);
}

TEST(BooleanTest, IsNullCountsEmptyStringsOnlyWhenTheSettingSaysSo)
{
    struct Case
    {
        TestCell m_value;
        bool m_isEmptyStringNull;
        ETBoolean m_expected;
    };
    // NULL is null under both settings and "a" under neither; the empty string alone changes its
    // answer with the flag.
    const Case cases[] = {
        {TestCell::Null(), false, T},  {TestCell::Null(), true, T},     {TestCell::Text(""), false, F},
        {TestCell::Text(""), true, T}, {TestCell::Text("a"), false, F}, {TestCell::Text("a"), true, F},
    };
    AutoPtr<Tavro::Support::SqlTypeMetadata> type = TypeOf(SQL_VARCHAR);
    for (const Case& c : cases)
    {
        ETNullPredicate node(type.Get(), Shared(new ProbeValue({c.m_value})), c.m_isEmptyStringNull);
        EXPECT_EQ(c.m_expected, node.Evaluate()) << c.m_value.m_bytes.size() << " " << c.m_isEmptyStringNull;
    }
}

TEST(BooleanTest, IsNullClearsTheFlagThatAProducerOfAValueLeavesAlone)
{
    // An integer producer writes only its bytes: NULL, then 5, then NULL.
    AutoPtr<Tavro::Support::SqlTypeMetadata> type = TypeOf(SQL_INTEGER);
    ProbeValue* probe = new ProbeValue({TestCell::Null(), TestCell::Int32(5), TestCell::Null()});
    ETNullPredicate node(type.Get(), Shared(probe), true);
    EXPECT_EQ(T, node.Evaluate());
    // The holder still carries the NULL flag of the first read, and the probe's 5 does not reset
    // it. Unless the node clears the flag before reading, this answer would be true.
    EXPECT_EQ(F, node.Evaluate());
    EXPECT_EQ(T, node.Evaluate());
    EXPECT_EQ(3u, probe->m_retrieveCalls);

    // IS NOT NULL is NOT over the node; opening passes to the operand.
    ETNot notNull(Owned(new ETNullPredicate(type.Get(), Shared(new ProbeValue({TestCell::Int32(1)})), false)));
    notNull.Open();
    EXPECT_TRUE(notNull.IsOpen());
    EXPECT_EQ(T, notNull.Evaluate());
}

TEST(BooleanTest, ExistsReadsTheSubqueryAgainFromItsFirstRowForAtMostOneRow)
{
    FakeRelation* empty = new FakeRelation({SQL_INTEGER}, {});
    // Braces are needed: with parentheses this would declare a function taking a parameter named
    // empty, not an object.
    ETExistsPredicate none{AutoPtr<ETRelationalExpr>(empty)};
    none.Open();
    EXPECT_TRUE(empty->m_openedWith.m_hasRowLimit);
    // One row is enough to decide EXISTS, so the node passes that limit down when it opens the
    // subquery.
    EXPECT_EQ(1u, empty->m_openedWith.GetRowLimit());
    EXPECT_EQ(0, empty->m_openedWith.m_cursorType);
    EXPECT_EQ(F, none.Evaluate());

    // The first row holds nothing but NULL and still counts, because EXISTS asks for a row and not
    // for a value.
    FakeRelation* oneNull = new FakeRelation({SQL_INTEGER}, {{TestCell::Null()}, {TestCell::Int32(2)}});
    ETExistsPredicate some{AutoPtr<ETRelationalExpr>(oneNull)};
    some.Open();
    EXPECT_TRUE(some.IsOpen());
    // Each evaluation costs one reset and one move, so both counters equal the round. Without the
    // reset, round two would land on the second row and round three would find none and answer
    // false.
    for (size_t evaluation = 1; evaluation <= 3; ++evaluation)
    {
        EXPECT_EQ(T, some.Evaluate());
        EXPECT_EQ(evaluation, oneNull->m_resetCount);
        EXPECT_EQ(evaluation, oneNull->m_moveCount);
    }
    some.Close();
    // The node still owns the relation after Close, so the pointer can be read here.
    EXPECT_FALSE(oneNull->IsOpen());
}

TEST(BooleanTest, ExistsTellsTheSubquerysListenersAfterEveryMove)
{
    for (bool hasRow : {true, false})
    {
        FakeRelation* relation =
            new FakeRelation({SQL_INTEGER}, hasRow ? std::vector<FakeRelation::Row>{{TestCell::Int32(1)}}
                                                   : std::vector<FakeRelation::Row>{});
        // The listeners are declared before the node, so they are destroyed after it and after the
        // relation that holds their addresses.
        ETCacheInvalidationListener first;
        ETCacheInvalidationListener second;
        relation->RegisterCacheInvalidationListener(&first);
        relation->RegisterCacheInvalidationListener(&second);
        // Cleared by hand after registration, so a set flag at the end comes from opening or
        // evaluating the node.
        first.SetInvalidated(false);
        second.SetInvalidated(false);
        ETExistsPredicate node{AutoPtr<ETRelationalExpr>(relation)};
        node.Open();
        // The empty relation matters as much as the filled one: a move that finds no row must
        // reach the listeners too.
        EXPECT_EQ(hasRow ? T : F, node.Evaluate());
        EXPECT_TRUE(first.IsInvalidated());
        EXPECT_TRUE(second.IsInvalidated());
    }
}

TEST(BooleanTest, TheConstantTrueHasNoChildren)
{
    ETBooleanTrue node;
    node.Open();
    EXPECT_TRUE(node.IsOpen());
    EXPECT_EQ(T, node.Evaluate());
    node.Reset();
    node.Close();
    // There is nothing to close, so the node still reports itself open after Close.
    EXPECT_TRUE(node.IsOpen());
    EXPECT_EQ(0u, node.GetChildCount());
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetChild", "ETBooleanTrue", [&] { node.GetChild(0); }));
}

TEST(BooleanTest, NodesReportTheirKindAndName)
{
    AutoPtr<Tavro::Support::SqlTypeMetadata> type = TypeOf(SQL_INTEGER);
    struct Case
    {
        AutoPtr<ETBooleanExpr> m_node;
        ETNodeType m_type;
        const char* m_name;
    };
    // The cases own their nodes, while the type metadata stays with the local above, which
    // outlives the array.
    Case cases[] = {
        {Owned(new ETAnd(Owned(new ETBooleanTrue()), Owned(new ETBooleanTrue()))), ET_NT_BX_AND, "ETAnd"},
        {Owned(new ETOr(Owned(new ETBooleanTrue()), Owned(new ETBooleanTrue()))), ET_NT_BX_OR, "ETOr"},
        {Owned(new ETNot(Owned(new ETBooleanTrue()))), ET_NT_BX_NOT, "ETNot"},
        {Owned(new ETBooleanTrue()), ET_NT_BX_BOOLEANTRUE, "ETBooleanTrue"},
        {Owned(new ETNullPredicate(type.Get(), Shared(new ProbeValue({TestCell::Null()})), false)), ET_NT_BX_NULL,
         "ETNullPredicate"},
        {Owned(new ETExistsPredicate(AutoPtr<ETRelationalExpr>(new FakeRelation({}, {})))), ET_NT_BX_EXISTS,
         "ETExistsPredicate"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_type, c.m_node->GetNodeType()) << c.m_name;
        EXPECT_EQ(c.m_name, c.m_node->GetLogString().GetAsUTF8());
        EXPECT_FALSE(c.m_node->IsRelationalExpr());
        EXPECT_FALSE(c.m_node->IsValueExpr());
    }
}

TEST(BooleanTest, AScreeningPredicateHoldsOnlyWhenItsConditionIsTrue)
{
    // Unknown is folded into false here, so a caller gets a plain bool and a row whose condition
    // is unknown is rejected.
    for (const auto& row : {std::make_pair(T, true), std::make_pair(F, false), std::make_pair(U, false)})
    {
        FixedCondition* condition = new FixedCondition(row.first);
        ETScreeningPredicate predicate{Owned(condition)};
        // The predicate starts out invalidated, before anything has been evaluated.
        EXPECT_TRUE(predicate.IsInvalidated());
        EXPECT_EQ(condition, predicate.GetBooleanExpr());
        EXPECT_EQ(row.second, predicate.Evaluate());
    }
    // A missing condition is refused in the constructor, so Evaluate does not have to deal with
    // one.
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETScreeningPredicate",
                               [] { ETScreeningPredicate predicate{AutoPtr<ETBooleanExpr>()}; }));
}
