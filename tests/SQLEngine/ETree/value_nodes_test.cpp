/*
 * Drives value-expression nodes through opening, reading and closing over scripted children,
 * covering CASE clauses, value lists, subqueries, driver-supplied expressions, scalar functions
 * and a value cache. The fixtures build a node that owns its fake children and keep raw pointers
 * to them, so a test can change a child's answer between reads and look at its counters
 * afterwards; those pointers are good only while the node lives. Values come back in an
 * ETDataRequest, which small helpers decode as an integer or as text. Shared string logs show the
 * order of opens, closes and destructions, and errors are compared by key.
 */
#include "SQLEngine/DSIExtParameterValue.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/MemManager/MemScopeManager.h"
#include "SQLEngine/ETree/Value/ETCachedValueExpr.h"
#include "SQLEngine/ETree/Value/ETNativeValueExpr.h"
#include "SQLEngine/ETree/Value/ETScalarFn.h"
#include "SQLEngine/ETree/Value/ETSearchedCase.h"
#include "SQLEngine/ETree/Value/ETSearchedWhenClause.h"
#include "SQLEngine/ETree/Value/ETSimpleWhenClause.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "SQLEngine/ETree/Value/ETValueSubQuery.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/SQLState.h"
#include "TestConsumer.h"
#include "etree_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tavro::SQLEngine;
using namespace ETreeTesting;
using Tavro::Support::AutoPtr;
using Tavro::Support::AutoVector;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::tavro_wstring;

namespace {

// Copies the bytes without looking at the null flag, so for a NULL value the result means nothing
// and the caller must test IsNull first.
int32_t IntegerOf(ETDataRequest& in_request)
{
    int32_t value = 0;
    std::memcpy(&value, in_request.GetSqlData()->GetBuffer(), sizeof(value));
    return value;
}

// The length comes from the request and not from a terminator, so bytes left in the buffer by a
// longer earlier piece are not picked up.
std::string TextOf(ETDataRequest& in_request)
{
    const char* bytes = static_cast<const char*>(in_request.GetSqlData()->GetBuffer());
    return std::string(bytes, in_request.GetSqlData()->GetLength());
}

// One INTEGER retrieval as a consumer makes it.
int32_t Read(ETValueExpr& io_node, bool& out_isNull)
{
    // A new request for every read, so no value, length or null flag carries over from the read
    // before.
    ETDataRequest request(SQL_INTEGER, false);
    io_node.RetrieveData(request);
    out_isNull = request.GetSqlData()->IsNull();
    return IntegerOf(request);
}

// The SQLSTATE and key of the engine error the call raises.
template <class Call>
std::string StateAndKey(Call in_call)
{
    try
    {
        in_call();
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        // Gives for example "21000 InvalidValueSubQuery". Exceptions of other types are not caught
        // here and fail the test.
        return std::string(Tavro::Support::SQLState(e.GetStateKey()).c_str()) + " " +
               e.GetMessageKeyOrText().GetAsUTF8();
    }
    // Nothing was raised; the empty string cannot match an expected state and key.
    return "";
}

// A searched CASE over scripted conditions. The WHEN clauses own the conditions and m_node owns
// the clauses, so m_conditions is only for changing answers and reading counters while m_node
// lives.
struct SearchedCase
{
    // One WHEN clause per condition value, the clause i giving i + 1.
    SearchedCase(const std::vector<ETBoolean>& in_conditions, SharedPtr<ETValueExpr> in_else,
                 std::vector<std::string>* io_log = nullptr)
    {
        AutoPtr<ETValueList> whens(new ETValueList());
        for (size_t i = 0; i < in_conditions.size(); ++i)
        {
            // The index goes into the name, so the log tells the clauses apart as "when0", "when1"
            // and so on.
            FixedCondition* condition = new FixedCondition(in_conditions[i], "when" + std::to_string(i), io_log);
            m_conditions.push_back(condition);
            whens->AppendNode(Shared(new ETSearchedWhenClause(
                condition, Shared(new ProbeValue({TestCell::Int32(static_cast<int32_t>(i + 1))})))));
        }
        // Detach gives up the list before the constructor runs, so the node has to free it even
        // when construction fails.
        m_node = SharedPtr<ETSearchedCase>(new ETSearchedCase(whens.Detach(), in_else));
    }

    std::vector<FixedCondition*> m_conditions;
    SharedPtr<ETSearchedCase> m_node;
};

} // namespace

TEST(SearchedCaseTest, TheFirstTrueConditionChoosesAndNoneGivesTheElseOrNull)
{
    bool isNull = false;
    // Neither FALSE nor UNKNOWN chooses a clause, so the result falls to the missing ELSE and is
    // NULL.
    SearchedCase withoutElse({ET_FALSE, ET_UNKNOWN}, SharedPtr<ETValueExpr>());
    Read(*withoutElse.m_node, isNull);
    EXPECT_TRUE(isNull);
    // A missing ELSE is replaced by a NULL node, so child 1 exists in both forms and callers need
    // no null check for it.
    EXPECT_EQ(ET_NT_VX_NULL, static_cast<ETNode*>(withoutElse.m_node->GetChild(1))->GetNodeType());

    // Clause 0 is UNKNOWN and is passed over; clause 1 is TRUE and gives 1 + 1 = 2. Clause 2 is
    // TRUE as well but must not be evaluated once a clause has been chosen.
    SearchedCase unknownThenTrue({ET_UNKNOWN, ET_TRUE, ET_TRUE}, Shared(new ProbeValue({TestCell::Int32(9)})));
    EXPECT_EQ(2, Read(*unknownThenTrue.m_node, isNull));
    EXPECT_FALSE(isNull);
    EXPECT_EQ(0u, unknownThenTrue.m_conditions[2]->m_evaluations);
    // MarkCell evaluates the conditions again, as the next retrieval does.
    unknownThenTrue.m_node->MarkCell();
    EXPECT_EQ(2, Read(*unknownThenTrue.m_node, isNull));
    // One evaluation for the first read, one for MarkCell and one for the second read make 3.
    EXPECT_EQ(3u, unknownThenTrue.m_conditions[0]->m_evaluations);

    unknownThenTrue.m_conditions[1]->m_value = ET_FALSE;
    unknownThenTrue.m_conditions[2]->m_value = ET_FALSE;
    EXPECT_EQ(9, Read(*unknownThenTrue.m_node, isNull));
}

TEST(SearchedCaseTest, OpensClosesAndResetsTheWhenListThenTheElse)
{
    std::vector<std::string> log;
    ProbeValue* elseValue = new ProbeValue({TestCell::Int32(0)}, "else");
    // m_calls records opens and closes, and pointing it at the log the conditions use puts both in
    // one sequence.
    elseValue->m_calls = &log;
    SearchedCase node({ET_TRUE, ET_FALSE}, Shared(elseValue), &log);
    EXPECT_FALSE(node.m_node->IsOpen());
    node.m_node->Open();
    EXPECT_TRUE(node.m_node->IsOpen());
    node.m_node->Close();
    // Closing runs in the same order as opening, the WHEN list before the ELSE, and not in
    // reverse.
    EXPECT_EQ((std::vector<std::string>{"when0 Open", "when1 Open", "else Open", "when0 Close", "when1 Close",
                                        "else Close"}),
              log);
    EXPECT_EQ(ET_NT_VX_SEARCHED_CASE, node.m_node->GetNodeType());
    EXPECT_EQ(ET_NT_VX_VALUE_LIST, static_cast<ETNode*>(node.m_node->GetChild(0))->GetNodeType());
    EXPECT_EQ("ETSearchedCase", node.m_node->GetLogString().GetAsUTF8());
}

TEST(SearchedCaseTest, AFailingConstructorFreesTheListAndConditionItWasGiven)
{
    std::vector<std::string> log;
    AutoPtr<ETValueList> notClauses(new ETValueList());
    // The log passed here receives the probe's name when it is destroyed, unlike m_calls, which
    // receives its opens and closes.
    notClauses->AppendNode(Shared(new ProbeValue({TestCell::Int32(1)}, "item", &log)));
    EXPECT_EQ("InvalidArgument", FerrowTest::RaisedKey([&] {
                  ETSearchedCase(notClauses.Detach(), SharedPtr<ETValueExpr>());
              }));
    // A plain value in the list is not a WHEN clause and is refused. The single "item" entry shows
    // that the detached list and its item were freed, and freed once.
    EXPECT_EQ((std::vector<std::string>{"item"}), log);

    EXPECT_EQ("InvalidArgument", FerrowTest::RaisedKey([&] {
                  // The condition is handed over as a raw pointer, so when the missing result is
                  // refused the constructor is the only one left to destroy it.
                  ETSearchedWhenClause(new FixedCondition(ET_TRUE, "condition", &log), SharedPtr<ETValueExpr>());
              }));
    EXPECT_EQ("condition destroyed", log.back());
}

TEST(SimpleWhenClauseTest, PassesCellsToItsResultAndGivesItsWhenValue)
{
    SharedPtr<ETValueExpr> whenValue = Shared(new ProbeValue({TestCell::Int32(1)}));
    ProbeValue* result = new ProbeValue({TestCell::Int32(7)});
    ETSimpleWhenClause clause(whenValue, Shared(result));
    bool isNull = true;
    // The clause answers with its result, 7, and not with the WHEN value, 1; the latter is only
    // handed out through GetWhenOperand.
    EXPECT_EQ(7, Read(clause, isNull));
    EXPECT_EQ(whenValue.Get(), clause.GetWhenOperand().Get());
    EXPECT_EQ(1u, result->m_retrieveCalls);
    EXPECT_EQ(ET_NT_VX_SIMPLE_WHEN_CLAUSE, clause.GetNodeType());
    clause.Open();
    EXPECT_TRUE(clause.IsOpen());
}

namespace {

class UpdateCounter : public ProbeValue
{
public:
    UpdateCounter() : ProbeValue({TestCell::Int32(0)}) {}
    void Update() override { ++m_updates; }
    size_t m_updates = 0;
};

} // namespace

TEST(ValueListTest, AnEmptyListIsOpenAndUpdateItemsReachesEveryItem)
{
    ETValueList empty;
    // Without items there is nothing that could be closed, so an empty list counts as open before
    // any call to Open.
    EXPECT_TRUE(empty.IsOpen());

    ETValueList list;
    UpdateCounter* first = new UpdateCounter();
    UpdateCounter* second = new UpdateCounter();
    list.AppendNode(Shared(first));
    list.AppendNode(Shared(second));
    // Called twice so that the expected count of 2 also shows that a repeated update is not
    // skipped.
    list.UpdateItems();
    list.UpdateItems();
    EXPECT_EQ(2u, first->m_updates);
    EXPECT_EQ(2u, second->m_updates);
    list.Open();
    EXPECT_TRUE(list.IsOpen());
    list.Close();
    EXPECT_FALSE(list.IsOpen(1));
}

namespace {

// A subquery node over a scripted relation, together with the type and memory scope that the node
// takes by plain pointer.
struct SubQuery
{
    SubQuery(int16_t in_type, std::vector<FakeRelation::Row> in_rows, bool in_isCorrelated = false)
        : m_type(MetadataOf(in_type)), m_scope(std::vector<IMemoryConsumer*>{&m_consumer}, m_noChildren)
    {
        m_relation = new FakeRelation({in_type}, std::move(in_rows));
        m_node = SharedPtr<ETValueSubQuery>(new ETValueSubQuery(AutoPtr<ETRelationalExpr>(m_relation), m_type.Get(),
                                                                in_isCorrelated, &m_scope));
    }

    // The order of these members matters. The scope is built from the consumer and the empty child
    // list, so both must come before it, and the node comes last so that it is destroyed before
    // the type and scope it points to.
    AutoPtr<SqlTypeMetadata> m_type;
    TestConsumer m_consumer{0};
    AutoVector<MemScopeManager> m_noChildren;
    MemScopeManager m_scope;
    FakeRelation* m_relation = nullptr;
    SharedPtr<ETValueSubQuery> m_node;
};

} // namespace

TEST(ValueSubQueryTest, UncorrelatedRunsAtOpenGivesNullWithoutARowAndRefusesASecond)
{
    bool isNull = false;
    // A subquery without a row is not an error: its value is NULL.
    SubQuery none(SQL_INTEGER, {});
    none.m_node->Open();
    Read(*none.m_node, isNull);
    EXPECT_TRUE(isNull);

    SubQuery one(SQL_INTEGER, {{TestCell::Int32(42)}});
    one.m_node->Open();
    EXPECT_EQ(ETRelationalExpr::Context().m_cursorType, one.m_relation->m_openedWith.m_cursorType);
    // Taken after Open, which has already run the relation. The two reads must leave the count as
    // it is, because they are served from the value stored at Open.
    const size_t moves = one.m_relation->m_moveCount;
    EXPECT_EQ(42, Read(*one.m_node, isNull));
    EXPECT_EQ(42, Read(*one.m_node, isNull));
    EXPECT_FALSE(isNull);
    EXPECT_EQ(moves, one.m_relation->m_moveCount);
    EXPECT_TRUE(one.m_node->IsOpen());
    // An uncorrelated subquery runs its relation once, so the relation need not be able to open
    // again; the correlated one below must keep that ability.
    EXPECT_FALSE(one.m_relation->CanReopenAfterClose());

    SubQuery two(SQL_INTEGER, {{TestCell::Int32(1)}, {TestCell::Int32(2)}});
    // The second row is found during Open, so this form fails before anything is read.
    EXPECT_EQ("21000 InvalidValueSubQuery", StateAndKey([&] { two.m_node->Open(); }));
}

TEST(ValueSubQueryTest, UncorrelatedLongValueIsDeliveredInPiecesFromTheStoredValue)
{
    SubQuery text(SQL_VARCHAR, {{TestCell::Text("abcdefghij")}});
    text.m_node->Open();
    const size_t moves = text.m_relation->m_moveCount;
    ETDataRequest request(text.m_type.Get(), true);
    request.SetMaxSize(4);
    std::vector<std::string> pieces;
    bool more = true;
    // Ten characters in pieces of 4 are read at offsets 0, 4 and 8. The first two reads return
    // true because more follows; the third delivers the last 2 characters, returns false and ends
    // the loop.
    for (int64_t offset = 0; more; offset += 4)
    {
        request.SetOffset(offset);
        // The request is used again for the next piece, so the length of the previous one is
        // cleared first.
        request.GetSqlData()->SetLength(0);
        more = text.m_node->RetrieveData(request);
        pieces.push_back(TextOf(request));
    }
    EXPECT_EQ((std::vector<std::string>{"abcd", "efgh", "ij"}), pieces);
    EXPECT_EQ(moves, text.m_relation->m_moveCount);
}

TEST(ValueSubQueryTest, CorrelatedRerunsInItsScopeAtEveryRead)
{
    SubQuery correlated(SQL_INTEGER, {{TestCell::Int32(5)}}, true);
    EXPECT_TRUE(correlated.m_relation->CanReopenAfterClose());
    correlated.m_node->Open();
    // Open only prepares the memory scope, which makes one offer to its consumer. The relation
    // itself waits for a read, since its rows may depend on the outer row.
    EXPECT_EQ(0u, correlated.m_relation->m_openCount);
    EXPECT_EQ(1u, correlated.m_consumer.m_offers.size());
    EXPECT_TRUE(correlated.m_node->IsOpen());

    bool isNull = true;
    EXPECT_EQ(5, Read(*correlated.m_node, isNull));
    EXPECT_EQ(5, Read(*correlated.m_node, isNull));
    EXPECT_FALSE(isNull);
    EXPECT_EQ(2u, correlated.m_relation->m_openCount);
    // One offer at Open and one for each of the two reruns: 1 + 2 = 3.
    EXPECT_EQ(3u, correlated.m_consumer.m_offers.size());

    SubQuery none(SQL_INTEGER, {}, true);
    // Read without a call to Open first: the correlated form runs its relation inside the
    // retrieval.
    Read(*none.m_node, isNull);
    EXPECT_TRUE(isNull);

    // The cardinality error comes after the first row's value was read.
    SubQuery two(SQL_INTEGER, {{TestCell::Int32(1)}, {TestCell::Int32(2)}}, true);
    ETDataRequest request(SQL_INTEGER, false);
    EXPECT_EQ("21000 InvalidValueSubQuery", StateAndKey([&] { two.m_node->RetrieveData(request); }));
    // The request already holds the first row's 1 when the error is raised, so a caller must not
    // take a filled request as a sign of success.
    EXPECT_EQ(1, IntegerOf(request));
    EXPECT_EQ(ET_NT_VX_SUBQUERY, two.m_node->GetNodeType());
    EXPECT_EQ("InvalidArgument", FerrowTest::RaisedKey([&] { two.m_node->GetChild(1); }));
}

TEST(ValueSubQueryTest, ACorrelatedLongValueRerunsForEveryPiece)
{
    SubQuery text(SQL_VARCHAR, {{TestCell::Text("abcdefghij")}}, true);
    ETDataRequest request(text.m_type.Get(), true);
    request.SetMaxSize(4);
    std::string value;
    bool more = true;
    for (int64_t offset = 0; more; offset += 4)
    {
        request.SetOffset(offset);
        request.GetSqlData()->SetLength(0);
        more = text.m_node->RetrieveData(request);
        value += TextOf(request);
    }
    EXPECT_EQ("abcdefghij", value);
    // Nothing is stored between pieces, so the three reads at offsets 0, 4 and 8 each open the
    // relation again.
    EXPECT_EQ(3u, text.m_relation->m_openCount);
}

namespace {

// A driver's evaluation: the value of the argument named first, read when
// the row is retrieved; records its destruction.
class ScriptedEvaluation : public DSIExtNativeValueEvaluation
{
public:
    // Keeps its own vector of arguments but only a reference to the log. The log belongs to the
    // expression that creates the evaluation, so that expression must outlive it.
    ScriptedEvaluation(std::vector<DSIExtNamedInputParameterValue> in_arguments, int in_number,
                       std::vector<std::string>& io_log)
        : m_arguments(std::move(in_arguments)), m_number(in_number), m_log(io_log)
    {
    }
    ~ScriptedEvaluation() override { m_log.push_back("evaluation " + std::to_string(m_number) + " destroyed"); }

    bool RetrieveData(ETDataRequest& io_request) override
    {
        DSIExtNamedInputParameterValue& first = m_arguments.at(0);
        // The argument is read here and not in Evaluate, so one evaluation can serve many rows and
        // sees the argument's current value.
        first.GetValueExpression()->RetrieveData(first.GetDataRequest());
        m_log.push_back("read " + first.GetName().GetAsUTF8() + " in evaluation " + std::to_string(m_number));
        // Copies the 4 bytes of an INTEGER, so both the first argument and the request must be of
        // that type. The null flag is not carried over.
        std::memcpy(io_request.GetSqlData()->GetBuffer(), first.GetDataRequest().GetSqlData()->GetBuffer(), 4);
        return false;
    }

private:
    std::vector<DSIExtNamedInputParameterValue> m_arguments;
    int m_number;
    std::vector<std::string>& m_log;
};

class ScriptedNativeExpression : public DSIExtNativeValueExpression
{
public:
    Tavro::Support::AutoPtr<DSIExtNativeValueEvaluation>
    Evaluate(std::vector<DSIExtNamedInputParameterValue>& in_arguments) override
    {
        // Counted before the failure check, so a failed attempt uses up a number too; the first
        // evaluation is number 1.
        ++m_evaluations;
        if (m_fail)
        {
            SETHROW(SE_ERR_DIVISION_BY_ZERO);
        }
        return Tavro::Support::AutoPtr<DSIExtNativeValueEvaluation>(
            new ScriptedEvaluation(in_arguments, m_evaluations, m_log));
    }

    bool UpdateReturningMetadata(SqlTypeMetadata& io_returningType,
                                 AutoPtr<SqlTypeMetadata>& io_expected) override
    {
        // BIGINT is offered for any type, while the return value is true only when the type passed
        // in is INTEGER.
        io_expected = MetadataOf(SQL_BIGINT);
        return SQL_INTEGER == io_returningType.GetSqlType();
    }

    int m_evaluations = 0;
    bool m_fail = false;
    std::vector<std::string> m_log;
};

// A native node over two INTEGER arguments, 11 and 22, named a and b unless a test passes other
// names. The node owns the expression and the probes; the raw pointers serve inspection.
struct NativeNode
{
    explicit NativeNode(std::vector<tavro_wstring> in_names = {tavro_wstring("a"), tavro_wstring("b")})
        : m_native(new ScriptedNativeExpression()), m_first(new ProbeValue({TestCell::Int32(11)}, "first")),
          m_second(new ProbeValue({TestCell::Int32(22)}, "second"))
    {
        m_ownedTypes.push_back(MetadataOf(SQL_INTEGER));
        m_ownedTypes.push_back(MetadataOf(SQL_INTEGER));
        // Plain pointers into m_ownedTypes, which is declared before m_node and is therefore
        // destroyed after it.
        m_types = {m_ownedTypes[0].Get(), m_ownedTypes[1].Get()};
        AutoPtr<ETValueList> arguments(new ETValueList());
        arguments->AppendNode(Shared(m_first));
        arguments->AppendNode(Shared(m_second));
        m_node = SharedPtr<ETNativeValueExpr>(new ETNativeValueExpr(
            SharedPtr<DSIExtNativeValueExpression>(m_native), m_types, in_names, std::move(arguments)));
    }

    ScriptedNativeExpression* m_native;
    ProbeValue* m_first;
    ProbeValue* m_second;
    std::vector<AutoPtr<SqlTypeMetadata>> m_ownedTypes;
    std::vector<SqlTypeMetadata*> m_types;
    SharedPtr<ETNativeValueExpr> m_node;
};

} // namespace

TEST(NativeValueExprTest, RefusesMissingPartsAndANameCountThatDiffers)
{
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Value/ETNativeValueExpr",
                               [] { NativeNode oneName({tavro_wstring("a")}); }));
    // With no types, no names and no arguments the counts agree at 0, so each refusal below comes
    // from the one part that is missing.
    std::vector<SqlTypeMetadata*> noTypes;
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Value/ETNativeValueExpr", [&] {
        ETNativeValueExpr(SharedPtr<DSIExtNativeValueExpression>(), noTypes, {}, AutoPtr<ETValueList>(new ETValueList()));
    }));
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Value/ETNativeValueExpr", [&] {
        ETNativeValueExpr(SharedPtr<DSIExtNativeValueExpression>(new ScriptedNativeExpression()), noTypes, {},
                          AutoPtr<ETValueList>());
    }));
}

TEST(NativeValueExprTest, EachOpeningGetsANewEvaluationOverTheNamedArguments)
{
    NativeNode native;
    ETNativeValueExpr& node = *native.m_node;
    EXPECT_EQ(ET_NT_VX_NATIVE, node.GetNodeType());
    EXPECT_EQ(2u, node.GetChildCount());
    EXPECT_EQ(native.m_second, node.GetChild(1));
    EXPECT_EQ(&node, node.GetAsNativeValueExpr());

    node.Open();
    EXPECT_TRUE(node.IsOpen());
    EXPECT_TRUE(native.m_first->IsOpen());
    // A second Open without a Close is refused, and the refusal leaves the running evaluation
    // usable: the read below still gives 11.
    EXPECT_TRUE(RaisesInternal("LogicError", "", "ETree/Value/ETNativeValueExpr", [&] { node.Open(); }));
    bool isNull = true;
    EXPECT_EQ(11, Read(node, isNull));
    node.Close();
    EXPECT_FALSE(node.IsOpen());
    EXPECT_FALSE(native.m_second->IsOpen());
    node.Open();
    EXPECT_EQ(11, Read(node, isNull));
    EXPECT_EQ(2, native.m_native->m_evaluations);
    // Close destroys the first evaluation before the second Open creates another. The second is
    // still open at this point, so the log has no entry for its destruction.
    EXPECT_EQ((std::vector<std::string>{"read a in evaluation 1", "evaluation 1 destroyed", "read a in evaluation 2"}),
              native.m_native->m_log);
}

TEST(NativeValueExprTest, AFailingEvaluationClosesTheArgumentsAgain)
{
    NativeNode native;
    native.m_native->m_fail = true;
    EXPECT_EQ("DivisionByZero", FerrowTest::RaisedKey([&] { native.m_node->Open(); }));
    // Open had already opened the arguments when the driver failed. They must be closed again, or
    // the node would be left half open and the retry below could not start from a closed state.
    EXPECT_FALSE(native.m_node->IsOpen());
    EXPECT_FALSE(native.m_first->IsOpen());
    EXPECT_FALSE(native.m_second->IsOpen());
    native.m_native->m_fail = false;
    native.m_node->Open();
    EXPECT_TRUE(native.m_node->IsOpen());
}

TEST(NativeValueExprTest, TheDriverMayNameTheTypeItDelivers)
{
    NativeNode native;
    // No expected type exists until UpdateReturningMetadata has asked the driver; after that the
    // node keeps the BIGINT it was given.
    EXPECT_EQ(nullptr, native.m_node->GetExpectedReturningMetadata());
    AutoPtr<SqlTypeMetadata> returning = MetadataOf(SQL_INTEGER);
    EXPECT_TRUE(native.m_node->UpdateReturningMetadata(*returning));
    ASSERT_NE(nullptr, native.m_node->GetExpectedReturningMetadata());
    EXPECT_EQ(SQL_BIGINT, native.m_node->GetExpectedReturningMetadata()->GetSqlType());

    // Without an override the driver's expression cannot be evaluated.
    DSIExtNativeValueExpression plain;
    std::vector<DSIExtNamedInputParameterValue> none;
    EXPECT_EQ("InvalidOperation", FerrowTest::RaisedKey([&] { plain.Evaluate(none); }));
    AutoPtr<SqlTypeMetadata> expected;
    // The default declines by returning false and leaves the expected type unset, so a driver that
    // does not care about types need not override it.
    EXPECT_FALSE(plain.UpdateReturningMetadata(*returning, expected));
    EXPECT_TRUE(expected.IsNull());
}

namespace {

// Supplies just what the base class leaves to a function. Node type, child count and visiting are
// inherited, which is what the test below looks at.
class Upper : public ETScalarFn
{
public:
    Tavro::Support::tavro_wstring GetLogString() const override { return Tavro::Support::tavro_wstring("Upper"); }
    void Close() override {}
    bool IsOpen() override { return true; }
    void Open() override {}
    bool RetrieveData(ETDataRequest&) override { return false; }
};

// Counts visits by the route they take, so a node that reaches the general handler instead of the
// scalar one is noticed.
class ScalarFnVisitor : public ETNodeVisitor
{
public:
    void VisitScalarFn(ETScalarFn*) override { ++m_scalarFns; }
    void DefaultVisit(ETNode*) override { ++m_others; }
    int m_scalarFns = 0;
    int m_others = 0;
};

} // namespace

TEST(ScalarFnTest, EveryFunctionIsTypeThirtyFourVisitedAsAScalarFunctionWithoutChildren)
{
    Upper upper;
    EXPECT_EQ(ET_NT_VX_SCALAR_FN, upper.GetNodeType());
    // Pins the number as well as the name, so an enumerator inserted ahead of it is caught here.
    EXPECT_EQ(34, static_cast<int>(upper.GetNodeType()));
    EXPECT_EQ(0u, upper.GetChildCount());
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetChild", "ETree/Value/ETScalarFn", [&] { upper.GetChild(0); }));
    ScalarFnVisitor visitor;
    upper.AcceptVisitor(&visitor);
    EXPECT_EQ(1, visitor.m_scalarFns);
    EXPECT_EQ(0, visitor.m_others);
}

TEST(CachedValueExprTest, ServesTheValueOnceComputedWholeOrInPiecesUntilCleared)
{
    ProbeValue* probe = new ProbeValue({TestCell::Text("abcdefghij")});
    ETCachedValueExpr cache(Shared(probe));
    AutoPtr<SqlTypeMetadata> type = MetadataOf(SQL_VARCHAR);
    ETDataRequest request(type.Get(), true);
    request.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    // The first call reads the probe and the second is served from the copy. False means that no
    // data follows the part delivered.
    EXPECT_FALSE(cache.RetrieveData(request));
    EXPECT_FALSE(cache.RetrieveData(request));
    EXPECT_EQ("abcdefghij", TextOf(request));
    EXPECT_EQ(1u, probe->m_retrieveCalls);

    // A piece inside the whole value comes from the copy.
    request.SetOffset(4);
    request.SetMaxSize(4);
    // Offset 4 with 4 bytes lies inside the cached ten characters and gives "efgh"; the result is
    // true because "ij" still follows.
    EXPECT_TRUE(cache.RetrieveData(request));
    EXPECT_EQ("efgh", TextOf(request));
    EXPECT_EQ(1u, probe->m_retrieveCalls);

    cache.ClearCache();
    request.SetOffset(0);
    // The size limit of 4 is still set, so after the clearing only "abcd" is fetched and kept.
    EXPECT_TRUE(cache.RetrieveData(request));
    EXPECT_EQ("abcd", TextOf(request));
    EXPECT_EQ(2u, probe->m_retrieveCalls);
    // The copy holds only that piece: the next one is read again.
    request.SetOffset(4);
    EXPECT_TRUE(cache.RetrieveData(request));
    EXPECT_EQ("efgh", TextOf(request));
    EXPECT_EQ(3u, probe->m_retrieveCalls);

    // Visitors see the wrapped node.
    ScalarFnVisitor visitor;
    cache.AcceptVisitor(&visitor);
    EXPECT_EQ(1, visitor.m_others);
    EXPECT_EQ(ET_NT_VX_CACHED_VALUE, cache.GetNodeType());
    // The wrapped node is the only child; index 1 is refused.
    EXPECT_EQ(probe, cache.GetChild(0));
    EXPECT_EQ("InvalidArgument", FerrowTest::RaisedKey([&] { cache.GetChild(1); }));
}
