// The dispatch of every algebraic node kind to the materializer's operation
// for it: the visitors' table, trees built from SQL text by the tree
// builder, values known to be NULL and the CAST format refusal.
#include "materializer_testing.h"

#include "../AETree/ae_tree_testing.h"
#include "../AETree/table_relation_testing.h"
#include "MemoryCoercionHandler.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/Materializer/ETBooleanExprMaterializer.h"
#include "SQLEngine/Materializer/ETRelationalExprMaterializer.h"
#include "SQLEngine/Materializer/ETTavroMaterializer.h"
#include "SQLEngine/Materializer/ETValueExprMaterializer.h"
#include "SQLEngine/ETree/Value/ETValueList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace MaterializerTesting;

namespace {

using DispatchTest = MaterializerTest;

// The error key and its two parameters joined by bars, which is the form RaisedWithParameters
// returns. The comparison is on the whole text, so a change of either parameter shows up as well
// as a change of the key.
const char* const DEFAULT_VISIT = "InvalidOperation|DefaultVisit|AENodeVisitor";

// A visit called with a stand-in node (the recording only keeps its
// address) and the operation it must reach.
struct Route
{
    // Compared letter for letter with the name the recording keeps in Call::m_operation, so
    // renaming an operation means changing its route too.
    std::string m_operation;
    // Takes void* so that one vector can hold visits for unrelated node classes; the cast to the
    // right class happens inside the lambda. The lambdas capture the visitors by reference, so a
    // route must not outlive them.
    std::function<void(void*)> m_visit;
    // True when the recorded call must carry the address of the parent's container, false when it
    // must carry a null one.
    bool m_takesContainer;
};

} // namespace

TEST_F(DispatchTest, EachVisitReachesTheOperationOfItsKindWithTheParentsContainer)
{
    // With false an operation is recorded without going on to the node's operands. That is needed
    // here because the visited address belongs to an int and has no children to read.
    RecordingMaterializer recording(m_context.get(), false);
    // Only the address of this container matters: a relation's operation must receive this very
    // object, not another one made on the way.
    ETPushDownContainer parent(nullptr);
    // Of the three visitors only this one is given a container. The value and condition visitors
    // have none to pass on, so their routes expect a null one.
    ETRelationalExprMaterializer relational(&recording, &parent);
    ETValueExprMaterializer value(&recording);
    ETBooleanExprMaterializer boolean(&recording);
// The three macros differ in the visitor they call and in the container flag. The cast from void*
// gives the pointer the parameter type of the visit without reading the object behind it.
#define REL(Visit, Class, Operation) {Operation, [&](void* n) { relational.Visit(static_cast<Class*>(n)); }, true}
#define VAL(Visit, Class, Operation) {Operation, [&](void* n) { value.Visit(static_cast<Class*>(n)); }, false}
#define BOOLEAN_ROUTE(Visit, Class, Operation) {Operation, [&](void* n) { boolean.Visit(static_cast<Class*>(n)); }, false}
    // One entry per visit. A new node kind needs its line here and a higher count in the check
    // below the table, which catches an entry that was dropped or added unnoticed.
    const std::vector<Route> routes = {
        BOOLEAN_ROUTE(VisitAnd, AEAnd, "MaterializeAnd"),
        BOOLEAN_ROUTE(VisitBooleanTrue, AEBooleanTrue, "MaterializeBooleanTrue"),
        BOOLEAN_ROUTE(VisitComparison, AEComparison, "MaterializeComparison"),
        BOOLEAN_ROUTE(VisitExistsPredicate, AEExistsPredicate, "MaterializeExistsPredicate"),
        BOOLEAN_ROUTE(VisitInPredicate, AEInPredicate, "MaterializeInPredicate"),
        BOOLEAN_ROUTE(VisitLikePredicate, AELikePredicate, "MaterializeLikePredicate"),
        BOOLEAN_ROUTE(VisitNot, AENot, "MaterializeNot"),
        BOOLEAN_ROUTE(VisitNullPredicate, AENullPredicate, "MaterializeNullPredicate"),
        BOOLEAN_ROUTE(VisitOr, AEOr, "MaterializeOr"),
        BOOLEAN_ROUTE(VisitQuantifiedComparison, AEQuantifiedComparison, "MaterializeQuantifiedComparison"),
        REL(VisitAggregate, AEAggregate, "MaterializeAggregate"),
        REL(VisitCrossJoin, AECrossJoin, "MaterializeCrossJoin"),
        REL(VisitDistinct, AEDistinct, "MaterializeDistinct"),
        REL(VisitDummyTable, AEDummyTable, "MaterializeDummyTable"),
        REL(VisitExcept, AEExcept, "MaterializeExcept"),
        REL(VisitIntersect, AEIntersect, "MaterializeIntersect"),
        REL(VisitJoin, AEJoin, "MaterializeJoin"),
        REL(VisitProject, AEProject, "MaterializeProject"),
        REL(VisitNativeRelationalExpr, AENativeRelationalExpr, "MaterializeNativeRelationalExpr"),
        REL(VisitSelect, AESelect, "MaterializeSelect"),
        REL(VisitSort, AESort, "MaterializeSort"),
        REL(VisitSubQuery, AESubQuery, "MaterializeSubQuery"),
        REL(VisitTable, AETable, "MaterializeTable"),
        REL(VisitTableConstructor, AETableConstructor, "MaterializeTableConstructor"),
        REL(VisitTop, AETop, "MaterializeTop"),
        REL(VisitTopNSort, AETopNSort, "MaterializeTopNSort"),
        REL(VisitUnion, AEUnion, "MaterializeUnion"),
        REL(VisitInsertionTable, AEInsertionTable, "MaterializeInsertionTable"),
        // A procedure is a relation that takes nothing pushed down.
        {"MaterializeProcedure", [&](void* n) { relational.VisitProcedure(static_cast<AEProcedure*>(n)); }, false},
        VAL(VisitBooleanValue, AEBooleanValueExpr, "MaterializeBooleanValue"),
        VAL(VisitAdd, AEAdd, "MaterializeAdd"),
        VAL(VisitAggrFunction, AEAggrFunction, "MaterializeAggrFunction"),
        VAL(VisitColumn, AEColumn, "MaterializeColumn"),
        VAL(VisitCountStarAggrFunction, AECountStarAggrFunction, "MaterializeCountStarAggrFunction"),
        VAL(VisitCustomAggregateFn, AECustomAggregateFn, "MaterializeCustomAggregateFn"),
        VAL(VisitCustomScalarFn, AECustomScalarFn, "MaterializeCustomScalarFn"),
        VAL(VisitDefault, AEDefault, "MaterializeDefault"),
        VAL(VisitDivide, AEDivide, "MaterializeDivide"),
        VAL(VisitLiteral, AELiteral, "MaterializeLiteral"),
        VAL(VisitIntervalLiteral, AEIntervalLiteral, "MaterializeIntervalLiteral"),
        VAL(VisitMultiply, AEMultiply, "MaterializeMultiply"),
        VAL(VisitNativeValueExpr, AENativeValueExpr, "MaterializeNativeValue"),
        VAL(VisitNegate, AENegate, "MaterializeNegate"),
        VAL(VisitNull, AENull, "MaterializeNull"),
        VAL(VisitParameter, AEParameter, "MaterializeParameter"),
        VAL(VisitProxyColumn, AEProxyColumn, "MaterializeProxyColumn"),
        VAL(VisitRename, AERename, "MaterializeRename"),
        VAL(VisitScalarFn, AEScalarFn, "MaterializeScalarFn"),
        VAL(VisitSearchedCase, AESearchedCase, "MaterializeSearchedCase"),
        VAL(VisitSearchedWhenClause, AESearchedWhenClause, "MaterializeSearchedWhenClause"),
        VAL(VisitSimpleCase, AESimpleCase, "MaterializeSimpleCase"),
        VAL(VisitSimpleWhenClause, AESimpleWhenClause, "MaterializeSimpleWhenClause"),
        VAL(VisitSubtract, AESubtract, "MaterializeSubtract"),
        VAL(VisitValueSubQuery, AEValueSubQuery, "MaterializeValueSubQuery"),
    };
#undef BOOLEAN_ROUTE
#undef VAL
#undef REL
    // Every per-kind operation but the SET clause's, which no visitor routes.
    EXPECT_EQ(54u, routes.size());
    // A visit may do no more than hand this address on, since there is no node behind it.
    int standIn = 0;
    for (const Route& route : routes)
    {
        // Emptied before each route so that the count of one below speaks of this visit alone.
        recording.m_calls.clear();
        route.m_visit(&standIn);
        // Stops the test when nothing was recorded, because front() on an empty vector is
        // undefined. Two calls fail as well, so a visit that reaches its operation and something
        // else is caught.
        ASSERT_EQ(1u, recording.m_calls.size()) << route.m_operation;
        const Call& call = recording.m_calls.front();
        EXPECT_EQ(route.m_operation, call.m_operation);
        EXPECT_EQ(&standIn, call.m_node) << route.m_operation;
        // VisitJoin, for example, must deliver &parent, while VisitProcedure and VisitAdd must
        // deliver a null container.
        EXPECT_EQ(route.m_takesContainer ? &parent : nullptr, call.m_container) << route.m_operation;
    }

    // What no visitor of the kind takes reaches DefaultVisit, which reads
    // nothing of the node either.
    void* node = &standIn;
    // Two sorts of visit are listed: kinds without an operation, such as a pivot, and kinds that
    // belong to another visitor. VisitBooleanValue shows the second sort: the value visitor routes
    // it in the table above, and the condition visitor refuses it.
    const std::vector<std::function<void()>> defaults = {
        [&] { relational.VisitPivot(static_cast<AEPivot*>(node)); },
        [&] { relational.VisitUnpivot(static_cast<AEUnpivot*>(node)); },
        [&] { relational.VisitLiteral(static_cast<AELiteral*>(node)); },
        [&] { value.VisitRelationshipColumn(static_cast<AERelationshipColumn*>(node)); },
        [&] { value.VisitValueList(static_cast<AEValueList*>(node)); },
        [&] { value.VisitTable(static_cast<AETable*>(node)); },
        [&] { boolean.VisitBooleanValue(static_cast<AEBooleanValueExpr*>(node)); },
        [&] { boolean.VisitTable(static_cast<AETable*>(node)); },
    };
    // Drops the call left by the last route, so that the emptiness check after the loop is about
    // these visits only.
    recording.m_calls.clear();
    for (const auto& visit : defaults)
    {
        EXPECT_EQ(DEFAULT_VISIT, RaisedWithParameters(visit));
    }
    // The error is raised before the materializer is reached, so nothing may have been recorded by
    // any of them.
    EXPECT_TRUE(recording.m_calls.empty());
}

// Every relation, value and condition of a FROM list and a WHERE clause
// built from SQL text reaches its operation once; a relation under another
// gets the container its parent made, and every value and condition is
// linked to what was built for it. (The tree builder makes tables, joins,
// conditions, column references, literals and parameters today.)
TEST_F(DispatchTest, TreesBuiltFromSqlReachEveryOperationOnceWithTheirParentsContainers)
{
    // The text mixes the kinds on purpose of coverage: two sorts of join, a nested OR with a NOT,
    // a list of two literals, a parameter and an interval. Any change here moves the expected
    // sequence below.
    const std::string sql =
        "SELECT * FROM t INNER JOIN u ON t.a = u.a CROSS JOIN w "
        "WHERE (t.a > t.b OR NOT t.c < 4) AND t.s LIKE 'x%' AND t.e IS NULL AND t.x IN (1, 2) "
        "AND t.y = ? AND {INTERVAL '2' DAY} IS NULL";
    // Where returns the condition and leaves the relations of the FROM clause in m_relations. The
    // joins make a single tree, hence one entry although three tables are named.
    AutoPtr<AEBooleanExpr> condition = Where(sql);
    ASSERT_EQ(1u, m_relations.size());
    // A borrowed pointer: m_relations goes on owning the tree, which has to live until the walk at
    // the end.
    AERelationalExpr* from = m_relations.front().Get();

    // Without the false of the previous test the operations go on to the operands, so whole trees
    // are recorded.
    RecordingMaterializer recording(m_context.get());
    // Handed in from outside for the root relation, and recognised by its address in the walk
    // below.
    ETPushDownContainer top(nullptr);
    // The relation is built before the condition, and the expected sequence relies on that: all
    // calls of the FROM clause come first.
    AutoPtr<ETRelationalExpr> relation = recording.MaterializeRelationalExpr(from, &top);
    AutoPtr<ETBooleanExpr> filter = recording.MaterializeBooleanExpr(condition.Get());
    // An operation is recorded on entry, before those of its operands. The first call therefore
    // belongs to the root, although its result is the last of the tree to be finished.
    EXPECT_EQ(relation.Get(), recording.m_calls.front().m_result);

    // Pre-order, parent before operands. The six conjuncts of the WHERE clause need five ANDs,
    // each holding one conjunct and the rest. With the 8 calls of the FROM clause this makes 35
    // calls.
    const std::vector<std::string> expected = {
        // FROM (t JOIN u ON t.a = u.a) CROSS JOIN w
        "MaterializeCrossJoin", "MaterializeJoin", "MaterializeTable", "MaterializeTable", "MaterializeComparison",
        "MaterializeColumn", "MaterializeColumn", "MaterializeTable",
        // WHERE, as the builder nests its conjuncts (the last one first)
        "MaterializeAnd", "MaterializeNullPredicate", "MaterializeIntervalLiteral", "MaterializeAnd",
        "MaterializeComparison", "MaterializeColumn", "MaterializeParameter", "MaterializeAnd",
        "MaterializeInPredicate", "MaterializeColumn", "MaterializeLiteral", "MaterializeLiteral", "MaterializeAnd",
        "MaterializeNullPredicate", "MaterializeColumn", "MaterializeAnd", "MaterializeOr", "MaterializeComparison",
        "MaterializeColumn", "MaterializeColumn", "MaterializeNot", "MaterializeComparison", "MaterializeColumn",
        "MaterializeLiteral", "MaterializeLikePredicate", "MaterializeColumn", "MaterializeLiteral"};
    EXPECT_EQ(expected, recording.Operations());

    // The relation and the condition are separate trees, so each needs a walk of its own.
    std::vector<AENode*> roots = {from, condition.Get()};
    size_t nodes = 0;
    for (AENode* root : roots)
    {
        for (AETreeWalker walker(root); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            // Nodes of none of the three kinds, such as the lists that hold the operands of a
            // comparison, have no operation of their own and must not be counted.
            if (!node->IsRelationalExpr() && !node->IsValueExpr() && !node->IsBooleanExpr())
            {
                continue;
            }
            ++nodes;
            // Looked up by the address of the node. The check that follows stops the test before a
            // missing call is dereferenced.
            const Call* call = recording.CallFor(node);
            ASSERT_NE(nullptr, call) << node->GetLogString().GetAsUTF8();
            if (node->IsValueExpr())
            {
                // The link on the node must lead to the very object its operation returned, not to
                // an equal one.
                EXPECT_EQ(call->m_result, node->GetAsValueExpr()->GetMaterializedExpr());
            }
            if (node->IsBooleanExpr())
            {
                EXPECT_EQ(call->m_result, node->GetAsBooleanExpr()->GetMaterializedExpr());
            }
            // Only relations are given containers, so values and conditions are done at this
            // point.
            if (!node->IsRelationalExpr())
            {
                continue;
            }
            AENode* parent = node->GetParent();
            // The root takes the container passed in by the test; every other relation takes the
            // one recorded for its parent's call. So t and u share the container made by the INNER
            // JOIN, while that join and w share the one made by the CROSS JOIN.
            IPushDownContainer* given = (node == from) ? &top : recording.CallFor(parent)->m_childContainer;
            EXPECT_EQ(given, call->m_container) << node->GetLogString().GetAsUTF8();
        }
    }
    // The walk showed that each node has a call. Equal totals, 35 on both sides, also rule out a
    // second call for the same node and calls for anything outside the trees.
    EXPECT_EQ(nodes, recording.m_calls.size());
}

namespace {

// Values over a table t (a, b INTEGER) that the tree builder does not make
// yet: arithmetic, CAST and CONVERT.
class HandBuiltValuesTest : public MaterializerTest
{
protected:
    // The index counts from zero: 0 is a, 1 is b. Each call makes a new node, so no two trees
    // share one, and the node refers to m_table.
    SharedPtr<AEValueExpr> Column(uint16_t in_index)
    {
        return SharedPtr<AEValueExpr>(new AEColumn(m_table.Get(), in_index));
    }
    // The number is given as text, because the literal is built from its spelling.
    static SharedPtr<AEValueExpr> Integer(const char* in_value)
    {
        return SharedPtr<AEValueExpr>(
            new AELiteral(PS_LT_UNSIGNED_INT, Tavro::Support::tavro_wstring(in_value), false, true));
    }
    static SharedPtr<AEValueExpr> Null() { return SharedPtr<AEValueExpr>(new AENull()); }
    // Works for any operator class built from a coercion handler and two operands. Both operands
    // are moved in, so the new node keeps them alive and the caller needs to hold only the root.
    template <class Operator>
    SharedPtr<AEValueExpr> Apply(SharedPtr<AEValueExpr> in_left, SharedPtr<AEValueExpr> in_right)
    {
        return SharedPtr<AEValueExpr>(new Operator(&m_handler, std::move(in_left), std::move(in_right)));
    }
    // The sole argument is column a and the target type is VARCHAR(10). The name given is CAST for
    // both functions, so only in_function tells a CAST from a CONVERT. An empty in_format means
    // that no format was written.
    SharedPtr<AEValueExpr> Cast(SEScalarFnID in_function, const char* in_format)
    {
        AutoPtr<AEValueList> arguments(new AEValueList());
        arguments->AddNode(Column(0));
        std::vector<Tavro::Support::SqlTypeMetadata*> expected;
        return SharedPtr<AEValueExpr>(new AECastFn(Tavro::Support::tavro_wstring("CAST"), in_function,
                                                   AETreeTesting::MakeType(SQL_VARCHAR, -1, -1, 10),
                                                   AutoPtr<Tavro::DSI::DSIColumnMetadata>(), std::move(arguments),
                                                   expected, Tavro::Support::tavro_wstring(in_format)));
    }

    // Lives in the fixture because the columns are built on its address, and the trees of a test
    // body are gone before it is.
    AutoPtr<AETable> m_table = AETreeTesting::MakeTable("t", {"a", "b"});
    FerrowTest::MemoryCoercionHandler m_handler;
};

} // namespace

// NULL + 1, (NULL * 2) - a and a + (b / NULL): one ETNull each, no operand
// materialized, the node not linked; a + 1 goes to its operation.
TEST_F(HandBuiltValuesTest, AValueKnownToBeNullBecomesOneNullWithoutItsOperands)
{
    // Gives the handler its answer for the result type of arithmetic before the first operator is
    // built with it.
    m_handler.AnswerArithmetic(SQL_INTEGER, "arithmetic");
    // The NULL sits in a different place each time: directly on the left, one level down on the
    // left, and one level down on the right. Being NULL must therefore travel up through the
    // operators.
    const std::vector<SharedPtr<AEValueExpr>> known = {
        Apply<AEAdd>(Null(), Integer("1")),
        Apply<AESubtract>(Apply<AEMultiply>(Null(), Integer("2")), Column(0)),
        Apply<AEAdd>(Column(0), Apply<AEDivide>(Column(1), Null())),
    };
    RecordingMaterializer recording(m_context.get());
    for (const SharedPtr<AEValueExpr>& value : known)
    {
        // Checks the tree before the materializer: if this fails, the fault lies in how the node
        // reports itself and not in the dispatch.
        ASSERT_TRUE(value->IsNullValue());
        SharedPtr<ETValueExpr> built = recording.MaterializeValueExpr(value.Get());
        ASSERT_FALSE(built.IsNull());
        EXPECT_EQ(ET_NT_VX_NULL, built->GetNodeType());
        // The NULL is handed to the caller only. Code that looks for it through the algebraic node
        // finds nothing.
        EXPECT_EQ(nullptr, value->GetMaterializedExpr());
    }
    // Covers all three values at once, since the calls are not cleared inside the loop.
    EXPECT_TRUE(recording.m_calls.empty());

    // The counterpart: the same operator without a NULL takes the ordinary way, is recorded with
    // both operands and is linked.
    SharedPtr<AEValueExpr> sum = Apply<AEAdd>(Column(0), Integer("1"));
    SharedPtr<ETValueExpr> built = recording.MaterializeValueExpr(sum.Get());
    EXPECT_EQ((std::vector<std::string>{"MaterializeAdd", "MaterializeColumn", "MaterializeLiteral"}),
              recording.Operations());
    EXPECT_EQ(built.Get(), sum->GetMaterializedExpr());
}

TEST_F(HandBuiltValuesTest, ACastWithAFormatIsRefusedAndCastAndConvertAreScalarFunctions)
{
    RecordingMaterializer recording(m_context.get());
    // The third entry carries a format but is a CONVERT, so a format alone is no reason to refuse;
    // it takes a CAST as well.
    for (const SharedPtr<AEValueExpr>& function :
         {Cast(SE_FN_CAST, ""), Cast(SE_FN_CONVERT, ""), Cast(SE_FN_CONVERT, "YYYY")})
    {
        recording.m_calls.clear();
        SharedPtr<ETValueExpr> built = recording.MaterializeValueExpr(function.Get());
        // The column is the single argument of the function. The target type and the format are no
        // operands and add no calls.
        EXPECT_EQ((std::vector<std::string>{"MaterializeScalarFn", "MaterializeColumn"}), recording.Operations());
        EXPECT_EQ(function.Get(), recording.m_calls.front().m_node);
        EXPECT_EQ(built.Get(), function->GetMaterializedExpr());
    }

    SharedPtr<AEValueExpr> formatted = Cast(SE_FN_CAST, "YYYY");
    // Removes the two calls of the last round, so that the check below shows the refusal came
    // before any operation.
    recording.m_calls.clear();
    // The key stands alone in the returned text, as this error has no parameters.
    EXPECT_EQ("CastFormatNotSupported", RaisedWithParameters([&] { recording.MaterializeValueExpr(formatted.Get()); }));
    EXPECT_TRUE(recording.m_calls.empty());
    // A refused node must be left as it was, without a link to something half built.
    EXPECT_EQ(nullptr, formatted->GetMaterializedExpr());
}

// A value list and a SET clause list are materialized item by item in order.
TEST_F(HandBuiltValuesTest, ListsAreMaterializedItemByItem)
{
    RecordingMaterializer recording(m_context.get());
    // A local object passed by address: the materializer reads the list and must not take
    // ownership of it.
    AEValueList values;
    values.AddNode(Column(1));
    values.AddNode(Integer("7"));
    values.AddNode(Null());
    AutoPtr<ETValueList> built = recording.MaterializeValueList(&values);
    ASSERT_EQ(3u, built->GetChildCount());
    // Two calls for three items, because the NULL is replaced without reaching an operation. The
    // positions of calls and children agree only because the NULL comes last.
    EXPECT_EQ((std::vector<std::string>{"MaterializeColumn", "MaterializeLiteral"}), recording.Operations());
    EXPECT_EQ(recording.m_calls[0].m_result, built->GetChild(0));
    EXPECT_EQ(recording.m_calls[1].m_result, built->GetChild(1));
    // With no call to compare against, the third child is recognised by its node type.
    EXPECT_EQ(ET_NT_VX_NULL, built->GetChild(2)->GetNodeType());
}

// Each refusal is tried through the public entry, and the parameter of the error names the class
// that raised it.
TEST_F(DispatchTest, NullsAndKindsWithoutAVisitAreRefused)
{
    RecordingMaterializer recording(m_context.get());
    // The null materializer is refused on construction, before any node is seen.
    EXPECT_EQ("InvalidArgument|Materializer/ETRelationalExprMaterializer",
              RaisedWithParameters([&] { ETRelationalExprMaterializer(nullptr, nullptr); }));
    // The error names the visitor and not the recording, so the null node is detected one step
    // further in. The null container beside it plays no part in the message.
    EXPECT_EQ("InvalidArgument|Materializer/ETRelationalExprMaterializer",
              RaisedWithParameters([&] { recording.MaterializeRelationalExpr(nullptr, nullptr); }));
    EXPECT_EQ("InvalidArgument|Materializer/ETValueExprMaterializer",
              RaisedWithParameters([&] { ETValueExprMaterializer(nullptr); }));
    // The visitor is built on a valid materializer here, so only the null node can raise the
    // error.
    EXPECT_EQ("InvalidArgument|Materializer/ETValueExprMaterializer",
              RaisedWithParameters([&] { ETValueExprMaterializer(&recording).Materialize(nullptr); }));
    // RaisedKey yields the key without its parameters, so this check does not fix which class
    // refuses the null condition.
    EXPECT_EQ("InvalidArgument", RaisedKey([&] { recording.MaterializeBooleanExpr(nullptr); }));
}

namespace {

// The comparisons of a condition in walk order.
std::vector<AEBooleanExpr*> Comparisons(AENode* in_root)
{
    // The pointers are borrowed from the tree, so the condition must outlive the list.
    std::vector<AEBooleanExpr*> found;
    for (AETreeWalker walker(in_root); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        // ANDs and operands are walked over but not collected, so a condition of three comparisons
        // yields exactly three entries.
        if (AE_NT_BX_COMPARISON == node->GetNodeType())
        {
            found.push_back(node->GetAsBooleanExpr());
        }
    }
    return found;
}

} // namespace

// Only the conjuncts nobody took are built, as a right-deep AND in their
// order in the condition; none kept is TRUE. ANDs are not linked.
TEST_F(DispatchTest, OnlyTheKeptConjunctsOfAConditionAreBuilt)
{
    AutoPtr<AEBooleanExpr> condition = Where("SELECT a FROM t WHERE a = 1 AND b = 2 AND c = 3");
    const std::vector<AEBooleanExpr*> conjuncts = Comparisons(condition.Get());
    // Protects the fixed indices 0 to 2 used in the rest of the test.
    ASSERT_EQ(3u, conjuncts.size());
    // With false the columns and literals below a comparison are not recorded. Every entry of
    // m_calls is then one conjunct, which the index checks below depend on.
    RecordingMaterializer recording(m_context.get(), false);

    // Leaves out the middle conjunct. The kept ones are built from the last to the first, so call
    // 0 belongs to conjuncts[2] and call 1 to conjuncts[0], while the children of the AND stand in
    // the original order.
    AutoPtr<ETBooleanExpr> two = recording.MaterializeBooleanExpr(condition.Get(), {conjuncts[0], conjuncts[2]});
    ASSERT_EQ(ET_NT_BX_AND, two->GetNodeType());
    ASSERT_EQ(2u, recording.m_calls.size());
    EXPECT_EQ(conjuncts[0], recording.m_calls[1].m_node);
    EXPECT_EQ(conjuncts[2], recording.m_calls[0].m_node);
    EXPECT_EQ(recording.m_calls[1].m_result, two->GetChild(0));
    EXPECT_EQ(recording.m_calls[0].m_result, two->GetChild(1));
    EXPECT_EQ(two->GetChild(0), conjuncts[0]->GetMaterializedExpr());
    // The AND that was built covers only part of this root, and the root stays without a link. The
    // conjunct left out stays unlinked too.
    EXPECT_EQ(nullptr, condition->GetMaterializedExpr());
    EXPECT_EQ(nullptr, conjuncts[1]->GetMaterializedExpr());

    recording.m_calls.clear();
    // With all three kept the shape is AND(first, AND(second, third)). Building from the end gives
    // calls 2, 1 and 0 in that reading order.
    AutoPtr<ETBooleanExpr> all =
        recording.MaterializeBooleanExpr(condition.Get(), {conjuncts[0], conjuncts[1], conjuncts[2]});
    ASSERT_EQ(ET_NT_BX_AND, all->GetNodeType());
    EXPECT_EQ(recording.m_calls[2].m_result, all->GetChild(0));
    ASSERT_EQ(ET_NT_BX_AND, all->GetChild(1)->GetNodeType());
    EXPECT_EQ(recording.m_calls[1].m_result, all->GetChild(1)->GetChild(0));
    EXPECT_EQ(recording.m_calls[0].m_result, all->GetChild(1)->GetChild(1));

    recording.m_calls.clear();
    // An empty list keeps nothing, unlike the call without a list, which builds the whole
    // condition.
    AutoPtr<ETBooleanExpr> none = recording.MaterializeBooleanExpr(condition.Get(), {});
    EXPECT_EQ(ET_NT_BX_BOOLEANTRUE, none->GetNodeType());
    EXPECT_TRUE(recording.m_calls.empty());

    // A root that is no AND is built when kept, else TRUE.
    AutoPtr<ETBooleanExpr> root = recording.MaterializeBooleanExpr(conjuncts[1], {conjuncts[1]});
    // A single kept conjunct is returned as it is, without an AND around it.
    EXPECT_EQ(recording.m_calls.back().m_result, root.Get());
    // The kept conjunct is not part of this root, so nothing matches and the result is TRUE
    // instead of an error.
    EXPECT_EQ(ET_NT_BX_BOOLEANTRUE, recording.MaterializeBooleanExpr(conjuncts[1], {conjuncts[0]})->GetNodeType());
}
