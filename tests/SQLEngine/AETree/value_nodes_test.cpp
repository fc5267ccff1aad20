// The value and statement nodes: kinds, log strings, names and lists.
#include "ae_tree_testing.h"
#include "MemoryEngineContext.h"
#include "value_function_testing.h"
#include "table_relation_testing.h"

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AEStatementNodes.h"
#include "SQLEngine/AETree/Value/AECaseValues.h"
#include "SQLEngine/AETree/Value/AEOperatorValues.h"
#include "SQLEngine/AETree/Value/AELeafValues.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AESetClause.h"
#include "SQLEngine/AETree/Value/AEUnpivotGroupDefinition.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AEPivotColumn.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtCoercionHandler.h"
#include "SQLEngine/SESqlEngineException.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace AETreeTesting;

namespace {

using Shared = SharedPtr<AEValueExpr>;

// Fills in only the table and column parts, so the expected log string is the quoted pair "T"."c".
AEQColumnName RelationshipName()
{
    AEQColumnName name;
    name.m_tableName = tavro_wstring("T");
    name.m_columnName = tavro_wstring("c");
    return name;
}

// The engine's own coercion handler, which declines every question.
DSIExtCoercionHandler s_declining;

// The definition of a table without columns or constraints.
SharedPtr<TableSpecification> EmptySpecification()
{
    Tavro::Support::AutoVector<TableConstraint> constraints;
    return SharedPtr<TableSpecification>(new TableSpecification(
        tavro_wstring("c"), tavro_wstring("s"), tavro_wstring("t"), constraints,
        AutoPtr<Tavro::DSI::IColumns>(new Tavro::DSI::DSIResultSetColumns())));
}

// A row of the table in the first test. The log text is both an expected value and the label
// printed when another check of the same row fails.
struct NodeCase
{
    // Builds the node on demand rather than storing it: the loop calls this once per row, owns the
    // result and destroys it midway through the checks.
    std::function<AutoPtr<AENode>()> make;
    AENodeType type;
    std::string log;
    std::string visit;
};

// Records the name of every visitor operation it is called with.
class OperationRecorder : public AENodeVisitor
{
public:
// Expands to an override that pushes the operation's own name, made by the # operator, so a
// recorded entry matches the spelling in the visitor list. The override keyword stops compilation
// if the list names an operation the base visitor does not declare as virtual.
#define AE_RECORD_VISIT(Class, Operation) \
    void Operation(Class*) override { m_operations.push_back(#Operation); }
    AE_NODE_VISITOR_LIST(AE_RECORD_VISIT)
#undef AE_RECORD_VISIT

    std::vector<std::string> m_operations;
};

// The log strings of a subtree in walk order.
std::vector<std::string> Logs(AENode* in_root)
{
    // The strings are copied out of the nodes, so the result stays usable after the tree is
    // destroyed. The clone test relies on this.
    std::vector<std::string> logs;
    // The loop has no increment because GetNext both returns a node and moves the walker on.
    // Calling it twice in the body would skip a node.
    for (AETreeWalker walker(in_root); walker.HasMore();)
    {
        logs.push_back(walker.GetNext()->GetLogString().GetAsUTF8());
    }
    return logs;
}

// A clone shares no child with its source; each of its children is attached
// to it, the source's children stay attached to the source.
void ExpectIndependentChildren(AENode& in_source, AENode& in_clone, const std::string& in_log)
{
    // The loop below indexes both nodes by the source's count, so unequal counts must stop here.
    // ASSERT leaves only this helper, and the calling test carries on with its next line.
    ASSERT_EQ(in_source.GetChildCount(), in_clone.GetChildCount()) << in_log;
    for (size_t index = 0; index < in_source.GetChildCount(); ++index)
    {
        EXPECT_NE(in_source.GetChild(index), in_clone.GetChild(index)) << in_log << " child " << index;
        // Checking both parents catches a clone that copies a child but leaves it attached to the
        // source, as well as one that steals the source's child by re-parenting it.
        EXPECT_EQ(&in_clone, in_clone.GetChild(index)->GetParent()) << in_log << " child " << index;
        EXPECT_EQ(&in_source, in_source.GetChild(index)->GetParent()) << in_log << " child " << index;
    }
}

// Makes a list of plain leaves whose log string is their name. Nodes that work out a result type
// from their operands are built with Typed leaves in these tests instead.
AutoPtr<AEValueList> ListOf(std::initializer_list<const char*> in_names)
{
    AutoPtr<AEValueList> list(new AEValueList());
    for (const char* name : in_names)
    {
        list->AddNode(MakeLeaf<Shared>(name));
    }
    return list;
}

// Runs the same checks on every row: kind, log string, visitor operation, then a clone that must
// survive its source. To cover another class, add a row; the loop needs no change.
TEST(ValueNodesTest, EachClassAnswersItsKindVisitLogStringAndAnIndependentClone)
{
    // Declared before the table because the AEParameter row captures it by reference and calls it
    // later, from inside the loop.
    FerrowTest::MemoryEngineContext engine;
    const std::vector<NodeCase> cases = {
        {[] { return AutoPtr<AENode>(new AENull()); }, AE_NT_VX_NULL, "AENull", "VisitNull"},
        {[] { return AutoPtr<AENode>(new AELiteral(PS_LT_CHAR_STR, tavro_wstring("'x'"), false, true)); },
         AE_NT_VX_LITERAL, "AELiteral: x; Character String Literal", "VisitLiteral"},
        {[] { return AutoPtr<AENode>(new AEIntervalLiteral(PS_LT_INTERVAL_DAY, tavro_wstring("1"), 2, 0)); },
         AE_NT_VX_INTERVALLITERAL, "AEIntervalLiteral: 1; Day Interval", "VisitIntervalLiteral"},
        {[&engine] { return AutoPtr<AENode>(new AEParameter(3, false, engine.Get())); }, AE_NT_VX_PARAMETER,
         "AEParameter", "VisitParameter"},
        {[] { return AutoPtr<AENode>(new AERelationshipColumn(RelationshipName())); }, AE_NT_VX_RELATIONSHIPCOLUMN,
         "AERelationshipColumn: \"T\".\"c\"", "VisitRelationshipColumn"},
        {[] { return AutoPtr<AENode>(new AENegate(MakeLeaf<Shared>("a"))); }, AE_NT_VX_NEGATE, "AENegate",
         "VisitNegate"},
        {[] { return AutoPtr<AENode>(new AERename(MakeLeaf<Shared>("a"), tavro_wstring("alias"))); }, AE_NT_VX_RENAME,
         "AERename: alias", "VisitRename"},
        {[] { return AutoPtr<AENode>(new AEValueList()); }, AE_NT_VALUELIST, "AEValueList", "VisitValueList"},
        {[] { return AutoPtr<AENode>(MakeScalarFn("ABS", SE_FN_ABS, ListOf({"a"})).Detach()); }, AE_NT_VX_SCALAR_FN,
         "AEScalarFn: ABS", "VisitScalarFn"},
        {[] { return AutoPtr<AENode>(MakeCastFn(ListOf({"a"})).Detach()); }, AE_NT_VX_CAST_FN,
         "AECastFn: ", "VisitCastFn"},
        {[] {
             // Two arguments, matching the two WVARCHAR parameters that EchoFunction declares. The
             // name in the log string comes from the driver function, not from an argument to the
             // node.
             return AutoPtr<AENode>(new AECustomScalarFn(EchoFunction(), ListOf({"a", "b"})));
         },
         AE_NT_VX_CUSTOM_SCALAR_FN, "AECustomScalarFn: ECHO", "VisitCustomScalarFn"},
        {[] {
             // ListOf returns an AutoPtr but the pivot column takes a SharedPtr, so Detach gives
             // up the first ownership before the second begins. Using Get here would leave two
             // owners of one list.
             return AutoPtr<AENode>(
                 new AEPivotColumn(SharedPtr<AEValueList>(ListOf({"a"}).Detach()), tavro_wstring("p")));
         },
         AE_NT_PIVOTCOLUMN, "AEPivotColumn: p", "VisitPivotColumn"},
        {[] { return AutoPtr<AENode>(new AEPivotColumnList()); }, AE_NT_PIVOTCOLUMNLIST, "AEPivotColumnList",
         "VisitPivotColumnList"},
        {[] { return AutoPtr<AENode>(new AEAdd(&s_declining, Typed("a", 4), Typed("b", 4))); }, AE_NT_VX_ADD, "AEAdd",
         "VisitAdd"},
        {[] { return AutoPtr<AENode>(new AEDivide(&s_declining, Typed("a", 4), Typed("b", 4))); }, AE_NT_VX_DIVIDE,
         "AEDivide", "VisitDivide"},
        {[] { return AutoPtr<AENode>(new AEValueSubQuery(TypedRelation::Of({Typed("c", 4)}), false)); },
         AE_NT_VX_SUBQUERY, "AEValueSubQuery", "VisitValueSubQuery"},
        {[] { return AutoPtr<AENode>(new AEBooleanValueExpr(AutoPtr<AEBooleanExpr>(new BooleanLeaf()))); },
         AE_NT_VX_BOOLEAN, "AEBooleanValueExpr", "VisitBooleanValue"},
        {[] {
             // The vector takes ownership of the detached type. The operand list, the type vector
             // and the name list each hold one entry, for the single operand "p".
             Tavro::Support::AutoVector<Tavro::Support::SqlTypeMetadata> types;
             types.TakeOwnership(MakeType(4).Detach());
             return AutoPtr<AENode>(new AENativeValueExpr(
                 SharedPtr<DSIExtNativeValueExpression>(new DSIExtNativeValueExpression()), *MakeType(4),
                 ListOf({"p"}), types, {tavro_wstring("p")}));
         },
         AE_NT_VX_NATIVE, "AENativeValueExpr", "VisitNativeValueExpr"},
        {[] { return AutoPtr<AENode>(new AECountStarAggrFunction()); }, AE_NT_VX_COUNTSTAR, "AECountStarAggrFunction",
         "VisitCountStarAggrFunction"},
        {[] {
             // The log string joins the function and the set quantifier, hence "SUM ALL"; the
             // operand does not appear in it.
             return AutoPtr<AENode>(
                 new AEAggrFunction(SE_FUNCT_SUM, SE_SET_QUANTIFIER_ALL, Typed("a", 4), &s_declining));
         },
         AE_NT_VX_AGGR_FN, "AEAggrFunction: SUM ALL", "VisitAggrFunction"},
        {[] { return AutoPtr<AENode>(new AECustomAggregateFn(FirstValueFunction(), Typed("a", 4))); },
         AE_NT_VX_CUSTOM_AGGR_FN, "AECustomAggregateFn: FIRST_VALUE ALL", "VisitCustomAggregateFn"},
        {[] {
             return AutoPtr<AENode>(new AESearchedCase(SearchedWhens({Typed("t", 4)}), Typed("e", 4), &s_declining));
         },
         AE_NT_VX_SEARCHEDCASE, "AESearchedCase", "VisitSearchedCase"},
        {[] {
             return AutoPtr<AENode>(new AESimpleCase(Typed("o", 4), SimpleWhens({{Typed("w", 4), Typed("t", 4)}}),
                                                     Typed("e", 4), &s_declining));
         },
         AE_NT_VX_SIMPLECASE, "AESimpleCase", "VisitSimpleCase"},
        {[] { return AutoPtr<AENode>(new AECreateTable(EmptySpecification())); }, AE_NT_STMT_CREATETABLE,
         "AECreateTable",
         "VisitCreateTable"},
        {[] {
             // The wrapped row count statement is itself a node built over a table, so the clone
             // checks below also cover a nested statement.
             return AutoPtr<AENode>(new AEModifiedRows(AutoPtr<AEValueList>(new AEValueList()),
                                                      AutoPtr<AERowCountStatement>(new AEInsertDefaults(
                                                          MakeTable("t", {"a"})))));
         },
         AE_NT_STMT_MODIFIEDROWS, "AEModifiedRows", "VisitModifiedRows"},
        {[] {
             return AutoPtr<AENode>(new AECreateTableAsSelect(tavro_wstring("s"), tavro_wstring("c"),
                                                              tavro_wstring("copy"), {},
                                                              AutoPtr<AERelationalExpr>(MakeTable("t", {"a"}).Detach())));
         },
         AE_NT_STMT_CREATETABLEASSELECT, "AECreateTableAsSelect", "VisitCreateTableAsSelect"},
    };
    for (const NodeCase& nodeCase : cases)
    {
        AutoPtr<AENode> node = nodeCase.make();
        EXPECT_EQ(nodeCase.type, node->GetNodeType()) << nodeCase.log;
        EXPECT_EQ(nodeCase.log, node->GetLogString().GetAsUTF8());
        // A fresh recorder for each row keeps operations of earlier rows out of the comparison.
        OperationRecorder recorder;
        node->AcceptVisitor(recorder);
        // Comparing with a one-element vector demands exactly one call. It fails on a wrong
        // operation, and also if AcceptVisitor went on to visit the children by itself.
        EXPECT_EQ(std::vector<std::string>{nodeCase.visit}, recorder.m_operations) << nodeCase.log;

        AutoPtr<AENode> clone = node->Clone();
        EXPECT_NE(node.Get(), clone.Get()) << nodeCase.log;
        // A clone starts as the root of its own tree, even though its children are attached to it.
        EXPECT_EQ(nullptr, clone->GetParent()) << nodeCase.log;
        EXPECT_EQ(nodeCase.type, clone->GetNodeType()) << nodeCase.log;
        EXPECT_TRUE(clone->IsEquivalent(node.Get())) << nodeCase.log;
        ExpectIndependentChildren(*node, *clone, nodeCase.log);
        // The clone outlives its source whole (the sanitizer build sees any
        // part they shared).
        const std::vector<std::string> logs = Logs(node.Get());
        // Assigning an empty pointer destroys the source now rather than at the end of the
        // iteration. The logs had to be gathered before this, and node must not be dereferenced
        // after it.
        node = AutoPtr<AENode>();
        EXPECT_EQ(logs, Logs(clone.Get())) << nodeCase.log;
    }
}

// The CASE nodes leave out an ELSE value not written; their other parts are
// required, and a missing one frees the parts already taken.
TEST(CaseNodesTest, TheElseValueIsOptionalAndTheOtherPartsRequired)
{
    // The empty Shared stands for an ELSE that was not written. It takes no child slot, so the
    // WHEN list at index 0 is the only child.
    AESearchedCase searched(SearchedWhens({Typed("t", 4)}), Shared(), &s_declining);
    EXPECT_EQ(1u, searched.GetChildCount());
    EXPECT_EQ(&searched, searched.GetChild(0)->GetParent());
    std::vector<AENode*> dependencies;
    searched.GetDirectDependencies(dependencies);
    EXPECT_EQ(std::vector<AENode*>{searched.GetChild(0)}, dependencies);
    // Cloning must cope with the absent ELSE and leave it absent, not add an empty slot.
    EXPECT_EQ(1u, CloneNode(searched)->GetChildCount());

    AESimpleCase withElse(Typed("o", 4), SimpleWhens({{Typed("w", 4), Typed("t", 4)}}), Typed("e", 4), &s_declining);
    // The children come in the order operand, WHEN list, ELSE, which puts "e" at index 2. ASSERT
    // is used because the next line reads that index.
    ASSERT_EQ(3u, withElse.GetChildCount());
    EXPECT_EQ("e", withElse.GetChild(2)->GetLogString().GetAsUTF8());
    AESimpleCase withoutElse(Typed("o", 4), SimpleWhens({{Typed("w", 4), Typed("t", 4)}}), Shared(), &s_declining);
    EXPECT_EQ(2u, withoutElse.GetChildCount());
    // Without an ELSE, index 2 is one past the end. The simple CASE raises here, whereas the
    // searched CASE ends the process, as the death test below shows.
    EXPECT_THROW(withoutElse.GetChild(2), SEInvalidArgumentException);
    // Compared in both directions, since a comparison that walks only its own children could miss
    // an extra one on the other side.
    EXPECT_FALSE(withElse.IsEquivalent(&withoutElse));
    EXPECT_FALSE(withoutElse.IsEquivalent(&withElse));

    // Leaves given this vector append their name when destroyed. It is declared before them so
    // that it still exists when the operand leaf goes at the end of the test.
    std::vector<std::string> destroyed;
    Shared operand = MakeLeaf<Shared>("operand", &destroyed);
    AutoPtr<AEValueList> whens(new AEValueList());
    whens->AddNode(MakeLeaf<Shared>("when", &destroyed));
    // The WHEN list is missing. The ELSE leaf is held only by the failed call, so it dies with it,
    // while the operand survives through the local pointer.
    EXPECT_THROW(AESimpleCase(operand, AutoPtr<AEValueList>(), MakeLeaf<Shared>("else", &destroyed), &s_declining),
                 SEInvalidArgumentException);
    EXPECT_EQ(std::vector<std::string>{"else"}, destroyed);
    // A failed constructor must not leave the surviving operand pointing at a parent that no
    // longer exists. That also lets the next line offer the same operand to another node.
    EXPECT_EQ(nullptr, operand->GetParent());
    EXPECT_THROW(AESearchedCase(AutoPtr<AEValueList>(), operand, &s_declining), SEInvalidArgumentException);
    // Moving the list hands it to the failing call, which frees it together with "when". The
    // record grows from {else} to {else, when}; "operand" is absent because the local pointer
    // still holds it.
    EXPECT_THROW(AESimpleCase(Shared(), std::move(whens), Shared(), &s_declining), SEInvalidArgumentException);
    EXPECT_EQ((std::vector<std::string>{"else", "when"}), destroyed);
    // The coercion handler is required too, even when the WHEN list is valid.
    EXPECT_THROW(AESearchedCase(SearchedWhens({Typed("t", 4)}), Shared(), nullptr), SEInvalidArgumentException);
}

// Asking a searched CASE for a child it does not have is the caller's error.
TEST(CaseNodesDeathTest, ASearchedCaseEndsTheProcessPastItsChildren)
{
    AESearchedCase searched(SearchedWhens({Typed("t", 4)}), Shared(), &s_declining);
    // The statement runs in a child process, and the text is matched against what that process
    // prints as it dies, here part of the failed index check.
    EXPECT_DEATH(searched.GetChild(1), "in_index <");
}

// Covers both outcomes of the cast: a statement that counts rows returns itself, and a query
// raises an error.
TEST(StatementNodesTest, RowCountStatementsAnswerTheirCastAndOthersRaise)
{
    AECreateIndex createIndex(tavro_wstring("i"), {}, tavro_wstring(), false, TestResultSet::Named("t", {"a"}));
    EXPECT_EQ(&createIndex, createIndex.GetAsRowCountStatement());
    EXPECT_EQ(&createIndex, createIndex.GetAsStatement());
    AEQuery query(AutoPtr<AEQueryOperation>(new RelationalLeaf()));
    // The exception carries the operation's name and the place that raised it, in that order.
    // Later tests read only the name, with at(0).
    EXPECT_EQ(std::vector<std::string>({"GetAsRowCountStatement", "AETree/Statement/AEStatement"}),
              RaisedParameters<SEInvalidOperationException>([&] { query.GetAsRowCountStatement(); }));
}

TEST(ValueNodesTest, ValueCastsAndAttributes)
{
    FerrowTest::MemoryEngineContext engine;
    AEParameter parameter(2, true, engine.Get());
    EXPECT_EQ(&parameter, parameter.GetAsParameter());
    // The parameter type was never set, so this pins the default.
    EXPECT_EQ(Tavro::DSI::DSI_PARAM_INPUT, parameter.GetParameterType());
    EXPECT_TRUE(parameter.UseDefaultValue());
    // The two parameters differ only in their number, 2 against 3, so the number takes part in
    // equality. The clone is a temporary that lives until the end of this full expression, which
    // is long enough for the raw pointer.
    EXPECT_FALSE(parameter.IsEqual(&*CloneNode(AEParameter(3, true, engine.Get()))));
    EXPECT_EQ("GetAsLiteral", RaisedParameters<SEInvalidOperationException>([&] { parameter.GetAsLiteral(); }).at(0));
    EXPECT_EQ("GetAsColumn", RaisedParameters<SEInvalidOperationException>([&] { parameter.GetAsColumn(); }).at(0));

    AELiteral literal(PS_LT_UNSIGNED_INT, tavro_wstring("12"), false, true);
    EXPECT_EQ(&literal, literal.GetAsLiteral());
    EXPECT_EQ(PS_LT_UNSIGNED_INT, literal.GetLiteralType());
    EXPECT_TRUE(literal.IsEqual(&*CloneNode(literal)));
    // Same literal type, different text: 12 against 13. The next check keeps the text 12 and
    // changes the type, so both must match for equality.
    EXPECT_FALSE(literal.IsEqual(&*CloneNode(AELiteral(PS_LT_UNSIGNED_INT, tavro_wstring("13"), false, true))));
    EXPECT_FALSE(literal.IsEqual(&*CloneNode(AELiteral(PS_LT_CHAR_STR, tavro_wstring("12"), false, true))));
}

// A downcast must return the very same object, so the checks compare addresses.
TEST(ValueNodesTest, EachValueClassAnswersItsOwnDowncast)
{
    AutoPtr<AEValueList> whens(new AEValueList());
    // The raw pointer is kept for the check below; the list owns the clause from the next line on,
    // and the CASE takes over the list later.
    AESimpleWhenClause* simpleWhen = new AESimpleWhenClause(Typed("w", 4), Typed("t", 4));
    whens->AddNode(Shared(simpleWhen));
    EXPECT_EQ(simpleWhen, simpleWhen->GetAsSimpleWhenClause());
    AESimpleCase simpleCase(Typed("o", 4), std::move(whens), Shared(), &s_declining);
    EXPECT_EQ(&simpleCase, simpleCase.GetAsSimpleCase());
    AESearchedCase searchedCase(SearchedWhens({Typed("t", 4)}), Shared(), &s_declining);
    EXPECT_EQ(&searchedCase, searchedCase.GetAsSearchedCase());
    AESearchedWhenClause searchedWhen(AutoPtr<AEBooleanExpr>(new BooleanLeaf()), MakeLeaf<Shared>("t"));
    EXPECT_EQ(&searchedWhen, searchedWhen.GetAsSearchedWhenClause());
    AEBooleanValueExpr boolean(AutoPtr<AEBooleanExpr>(new BooleanLeaf()));
    EXPECT_EQ(&boolean, boolean.GetAsBooleanValueExpr());
    AECountStarAggrFunction countStar;
    EXPECT_EQ(&countStar, countStar.GetAsCountStarAggrFunction());
    AEAggrFunction aggregate(SE_FUNCT_COUNT, SE_SET_QUANTIFIER_ALL, Typed("a", 4), &s_declining);
    EXPECT_EQ(&aggregate, aggregate.GetAsAggrFunction());
    // An aggregate also answers the cast to its unary base, because it has one operand.
    EXPECT_EQ(&aggregate, aggregate.GetAsUnaryValueExpr());
    AECustomAggregateFn customAggregate(FirstValueFunction(), Typed("a", 4));
    EXPECT_EQ(&customAggregate, customAggregate.GetAsCustomAggregateFn());
    AECustomScalarFn customScalar(EchoFunction(), ListOf({"a"}));
    EXPECT_EQ(&customScalar, customScalar.GetAsCustomScalarFn());
    AutoPtr<AECastFn> cast = MakeCastFn(ListOf({"a"}));
    // A CAST is a scalar function as well, so both casts succeed and return the same node.
    EXPECT_EQ(cast.Get(), cast->GetAsScalarFn());
    EXPECT_EQ(cast.Get(), cast->GetAsCastFn());
    AERelationshipColumn relationship(RelationshipName());
    EXPECT_EQ(&relationship, relationship.GetAsRelationshipColumn());
    // Declared const to reach the const versions of the casts, which must succeed and raise just
    // like the others.
    const AELiteral literal(PS_LT_UNSIGNED_INT, tavro_wstring("1"), false, true);
    EXPECT_EQ(&literal, literal.GetAsLiteral());
    EXPECT_EQ("GetAsColumn", RaisedParameters<SEInvalidOperationException>([&] { literal.GetAsColumn(); }).at(0));
}

TEST(ValueNodesTest, ARenameKeepsItsOperandAndNamesItsColumn)
{
    Shared operand = MakeLeaf<Shared>("a");
    AERename rename(operand, tavro_wstring("first"));
    // The rename holds the given operand itself, not a copy, and becomes its parent.
    EXPECT_EQ(operand.Get(), rename.GetOperand());
    EXPECT_EQ(&rename, operand->GetParent());
    rename.SetName(tavro_wstring("second"));
    tavro_wstring columnName;
    // The name is returned through the argument here, unlike the pivot column's GetName, which
    // returns it directly.
    rename.GetName(columnName);
    EXPECT_EQ("second", columnName.GetAsUTF8());
    EXPECT_FALSE(rename.IsUnnamed());
}

TEST(ValueNodesTest, AValueListAnswersItsElementsAndComparesByLength)
{
    AEValueList list;
    list.AddNode(MakeLeaf<Shared>("a"));
    list.AddNode(MakeLeaf<Shared>("b"));
    EXPECT_EQ(&list, list.GetAsValueList());
    // The cast to Leaf is valid because MakeLeaf built the element; the list itself returns a
    // general node.
    EXPECT_EQ("b", static_cast<Leaf*>(list.GetChild(1))->Name());
    EXPECT_THROW(list.GetChild(2), SEInvalidArgumentException);
    // Holds the same first element as the longer list, so only the length can make the two
    // unequal.
    AEValueList shorter;
    shorter.AddNode(MakeLeaf<Shared>("a"));
    EXPECT_FALSE(list.IsEqual(&shorter));
    EXPECT_TRUE(list.IsEqual(&*CloneNode(list)));
}

} // namespace

namespace {

// A named relation without columns.
using NamedLeaf = KindLeaf<AENamedRelationalExpr, AE_NT_RX_TABLE>;

// The column list is required and the alias list optional, and the child count follows from that:
// one or two.
TEST(UnpivotGroupDefinitionTest, OneOrTwoChildren)
{
    // An empty second pointer means no alias list, so index 1 is already out of range.
    AEUnpivotGroupDefinition columnsOnly(ListOf({"a", "b"}), AutoPtr<AEValueList>());
    EXPECT_EQ(1u, columnsOnly.GetChildCount());
    EXPECT_EQ(&columnsOnly, columnsOnly.GetChild(0)->GetParent());
    EXPECT_THROW(columnsOnly.GetChild(1), SEInvalidArgumentException);
    AutoPtr<AENode> columnsCopy = columnsOnly.Clone();
    EXPECT_EQ(1u, columnsCopy->GetChildCount()) << "a copy has no alias list either";
    EXPECT_THROW(columnsCopy->GetChild(1), SEInvalidArgumentException);
    EXPECT_EQ("AEUnpivotGroupDefinition", columnsCopy->GetLogString().GetAsUTF8());

    AEUnpivotGroupDefinition named(ListOf({"a", "b"}), ListOf({"'g'"}));
    ASSERT_EQ(2u, named.GetChildCount());
    EXPECT_EQ(1u, named.GetChild(1)->GetChildCount());
    EXPECT_THROW(named.GetChild(2), SEInvalidArgumentException);
    EXPECT_FALSE(named.IsEquivalent(&columnsOnly));
    AutoPtr<AENode> copy = named.Clone();
    EXPECT_TRUE(copy->IsEquivalent(&named));
    EXPECT_EQ(copy.Get(), copy->GetChild(1)->GetParent());
    EXPECT_NE(named.GetChild(1), copy->GetChild(1));

    // An alias list does not make up for a missing column list.
    EXPECT_THROW(AEUnpivotGroupDefinition(AutoPtr<AEValueList>(), ListOf({"x"})), SEInvalidArgumentException);
}

// The lists' copies hold a copy of each element, in order, attached to the
// copy.
TEST(PivotValueListsTest, CopiesKeepCountAndOrder)
{
    AEUnpivotGroupDefinitionList groups;
    for (const char* name : {"a", "b", "c"})
    {
        groups.AddNode(SharedPtr<AEUnpivotGroupDefinition>(new AEUnpivotGroupDefinition(ListOf({name}), AutoPtr<AEValueList>())));
    }
    AEPivotColumnList columns;
    for (const char* name : {"x", "y", "z"})
    {
        columns.AddNode(SharedPtr<AEPivotColumn>(new AEPivotColumn(SharedPtr<AEValueList>(ListOf({"v"}).Detach()), tavro_wstring(name))));
    }
    EXPECT_EQ(&groups, groups.GetAsUnpivotGroupDefinitionList());
    EXPECT_EQ(&columns, columns.GetAsPivotColumnList());
    // The expected texts differ in form: a group is recognised by the name of its single column, a
    // pivot column by its own log string.
    const std::vector<std::pair<AENode*, std::vector<std::string>>> lists = {
        {&groups, {"a", "b", "c"}}, {&columns, {"AEPivotColumn: x", "AEPivotColumn: y", "AEPivotColumn: z"}}};
    for (const auto& list : lists)
    {
        AutoPtr<AENode> copy = list.first->Clone();
        ASSERT_EQ(3u, copy->GetChildCount());
        for (size_t index = 0; index < 3; ++index)
        {
            AENode* element = copy->GetChild(index);
            EXPECT_NE(list.first->GetChild(index), element);
            EXPECT_EQ(copy.Get(), element->GetParent());
            // A group's log string is the bare class name, equal for all three, so it could not
            // reveal a wrong order. The name is read two levels down instead: group, column list,
            // first leaf.
            const std::string shown = (AE_NT_UNPIVOTGROUPDEF == element->GetNodeType())
                                          ? element->GetChild(0)->GetChild(0)->GetLogString().GetAsUTF8()
                                          : element->GetLogString().GetAsUTF8();
            EXPECT_EQ(list.second[index], shown);
        }
    }
}

// Follows one column from unnamed to named, then checks that a copy shares nothing with it.
TEST(PivotColumnTest, NameLogStringAndIndependentCopies)
{
    AEPivotColumn column(SharedPtr<AEValueList>(ListOf({"v"}).Detach()));
    EXPECT_TRUE(column.GetName().IsNull());
    EXPECT_EQ("AEPivotColumn", column.GetLogString().GetAsUTF8());
    // SetName refuses an empty name and, as the next check shows, leaves the column as it was.
    EXPECT_EQ(std::vector<std::string>{"AETree/Value/AEPivotColumn"},
              RaisedParameters<SEInvalidArgumentException>([&] { column.SetName(tavro_wstring("")); }));
    EXPECT_EQ("AEPivotColumn", column.GetLogString().GetAsUTF8());
    column.SetName(tavro_wstring("first"));
    EXPECT_EQ("AEPivotColumn: first", column.GetLogString().GetAsUTF8());
    // The constructor accepts an empty name, unlike SetName, and the column then logs like an
    // unnamed one.
    EXPECT_EQ("AEPivotColumn", AEPivotColumn(SharedPtr<AEValueList>(new AEValueList()), tavro_wstring("")).GetLogString().GetAsUTF8());

    AutoPtr<AENode> copy = column.Clone();
    AEPivotColumn& copied = static_cast<AEPivotColumn&>(*copy);
    EXPECT_EQ("first", copied.GetName().GetAsUTF8());
    ASSERT_NE(column.GetOperand(), copied.GetOperand());
    EXPECT_EQ(&copied, copied.GetOperand()->GetParent());
    // Changes the copy's list after cloning. If the two shared a list, the source would now count
    // two values instead of one.
    copied.GetOperand()->AddNode(MakeLeaf<Shared>("w"));
    EXPECT_EQ(1u, column.GetOperand()->GetChildCount()) << "the source's values are untouched";
    // Destroys the copy, so the reference copied dangles from here on. The source's operand must
    // keep its parent, which would be lost if the copy's destructor detached a shared list.
    copy = AutoPtr<AENode>();
    EXPECT_EQ(&column, column.GetOperand()->GetParent());

    EXPECT_THROW(AEPivotColumn(SharedPtr<AEValueList>()), SEInvalidArgumentException);
    // The operand is fixed at construction: even a valid replacement list is refused, as an
    // invalid operation rather than a bad argument.
    EXPECT_EQ("SetOperand", RaisedParameters<SEInvalidOperationException>(
                                [&] { column.SetOperand(SharedPtr<AEValueList>(new AEValueList())); })
                                .at(0));
    EXPECT_THROW(column.GetChild(1), SEInvalidArgumentException);
}

// Misused counts of the shared pivot and unpivot entries end the process.
TEST(PivotColumnDeathTest, ReferenceCountMisuseEndsTheProcess)
{
    // The column lives on the stack and no SharedPtr has retained it, so its count is zero and a
    // Release has nothing to give back.
    EXPECT_DEATH(
        {
            AEPivotColumn column(SharedPtr<AEValueList>(new AEValueList()));
            column.Release();
        },
        "m_refCount > 0");
    // Retain raises the count to one, then the block ends and the stack object is destroyed while
    // still counted, which trips the check for a zero count.
    EXPECT_DEATH(
        {
            AEUnpivotGroupDefinition group(ListOf({"a"}), AutoPtr<AEValueList>());
            group.Retain();
        },
        "!m_refCount");
}

TEST(SetClauseTest, AClauseAndItsListAnswerTheirCasts)
{
    // The column gets a plain pointer to this table, so the table is declared before the list and
    // is destroyed after it.
    AutoPtr<AETable> table = MakeTable("t", {"a"});
    AESetClauseList list;
    list.AddNode(SharedPtr<AESetClause>(
        new AESetClause(SharedPtr<AEColumn>(new AEColumn(table.Get(), 0)), Shared(new AENull()))));
    EXPECT_EQ(&list, list.GetAsSetClauseList());
    AENode* clause = list.GetChild(0);
    EXPECT_EQ(clause, clause->GetAsSetClause());
    EXPECT_EQ(AE_NT_SETCLAUSE, clause->GetNodeType());
    // The target column is the clause's first child; the NULL value was passed second.
    EXPECT_EQ(AE_NT_VX_COLUMN, clause->GetChild(0)->GetNodeType());
    EXPECT_TRUE(CloneNode(list)->IsEquivalent(&list));
}

} // namespace
