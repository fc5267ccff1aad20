// Search conditions and their predicates built from parsed WHERE clauses:
// the shapes of the boolean trees, the errors of faulty conditions and the
// tested value of BETWEEN built once.
#include "condition_testing.h"
#include "../AETree/LeafStatement.h"

#include "SQLEngine/AEBuilder/Boolean/AEBooleanExprProcessors.h"
#include "SQLEngine/AEBuilder/Boolean/AEPredicateBuilders.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Statement/AECloneValidator.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/AETree/Boolean/AEBooleanNodes.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/ETree/Value/ETParameterData.h"
#include "SQLEngine/Parser/PSNullParseNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace ConditionTesting;
using FerrowTest::Parameters;
using FerrowTest::Raised;

namespace {

// An expected outline: a node's line and its children.
struct Expected
{
    // The node's own text without indentation or newline; Render adds both.
    std::string m_line;
    std::vector<Expected> m_children = {};
};

// Writes the outline in pre-order: the node's line, then its children one level deeper. Depth 0
// has no indent and a level adds four spaces, so a grandchild starts at column 8. The text is
// compared with Outline as a whole string, so indentation and the newline after the last line both
// matter.
std::string Render(const Expected& in_node, size_t in_depth = 0)
{
    std::string text = std::string(4 * in_depth, ' ') + in_node.m_line + "\n";
    for (const Expected& child : in_node.m_children)
    {
        text += Render(child, in_depth + 1);
    }
    return text;
}

// The table is fixed to t, so expected columns of other tables cannot be written with this helper.
Expected Col(const std::string& in_name)
{
    return {"AEColumn: \"t\".\"" + in_name + "\""};
}

Expected Int(const std::string& in_value)
{
    return {"AELiteral: " + in_value + "; Unsigned Integer Literal"};
}

// Takes the literal without its SQL quotes: 'a%' in a condition is expected as a%.
Expected Str(const std::string& in_value)
{
    return {"AELiteral: " + in_value + "; Character String Literal"};
}

// A comparison operand is a list even when it holds a single value. A row value such as (a, b) is
// one list of two children.
Expected List(std::vector<Expected> in_items)
{
    return {"AEValueList", std::move(in_items)};
}

// column <operator> integer literal
Expected Cmp(const std::string& in_operator, const std::string& in_column, const std::string& in_value)
{
    // Both operands are wrapped in lists of one. Cmp("GT", "a", "1") therefore stands for five
    // lines: the comparison, a list over column a and a list over literal 1.
    return {"AEComparison: " + in_operator, {List({Col(in_column)}), List({Int(in_value)})}};
}

Expected Node(const std::string& in_line, std::vector<Expected> in_children)
{
    return {in_line, std::move(in_children)};
}

class SearchConditionTest : public ConditionTest
{
protected:
    // The error building the WHERE condition of the statement raises.
    Tavro::Support::ErrorException WhereRaises(const std::string& in_sql)
    {
        // A missing error is reported with EXPECT_TRUE because the fatal ASSERT macros can be used
        // only in functions returning void, and this one returns a value.
        const auto raised = Raised([&] { Where(in_sql); });
        EXPECT_TRUE(raised.has_value()) << in_sql;
        return raised.value_or(Tavro::Support::ErrorException(Tavro::Support::DIAG_GENERAL_ERROR, 0,
                                                              tavro_wstring(L"none"), {}));
    }

    static std::string Key(const Tavro::Support::ErrorException& in_error)
    {
        return in_error.GetMessageKeyOrText().GetAsUTF8();
    }

    // The comparison operand lists of a BETWEEN's two comparisons.
    static std::vector<AEValueList*> TestedValues(AEBooleanExpr& in_between)
    {
        // Expects the binary node a BETWEEN turns into, AEAnd for the plain form and AEOr for NOT
        // BETWEEN, with a comparison on both sides. The tested value is the left operand of both:
        // x BETWEEN 1 AND 10 gives the lists of x in x >= 1 and in x <= 10, in that order. The
        // pointers belong to the condition's tree, so the caller must keep that tree alive while
        // using them.
        AEBinaryBooleanExpr* both = in_between.GetAsBinaryBooleanExpr();
        return {both->GetLeftOperand()->GetAsComparison()->GetLeftOperand(),
                both->GetRightOperand()->GetAsComparison()->GetLeftOperand()};
    }
};

} // namespace

TEST_F(SearchConditionTest, ConditionsBuildTheirBooleanShapes)
{
    // Child order is part of the expectation. With four conjuncts in two pairs the chain leans
    // right: d, then c, then the pair of a and b left whole. Under OR the two sides only change
    // places and neither AND is taken apart.
    const struct
    {
        std::string m_condition;
        Expected m_outline;
    } cases[] = {
        // A left AND moves right: the conjuncts' order is reversed.
        {"(a = 1 AND b = 2) AND c = 3",
         Node("AEAnd", {Cmp("EQ", "c", "3"), Node("AEAnd", {Cmp("EQ", "a", "1"), Cmp("EQ", "b", "2")})})},
        {"(a = 1 AND b = 2) OR c = 3",
         Node("AEOr", {Cmp("EQ", "c", "3"), Node("AEAnd", {Cmp("EQ", "a", "1"), Cmp("EQ", "b", "2")})})},
        {"a = 1 OR b <> 2", Node("AEOr", {Cmp("EQ", "a", "1"), Cmp("NE", "b", "2")})},
        {"a = 1 AND (b = 2 OR c = 3)",
         Node("AEAnd", {Cmp("EQ", "a", "1"), Node("AEOr", {Cmp("EQ", "b", "2"), Cmp("EQ", "c", "3")})})},
        {"(a = 1 AND b = 2) AND (c = 3 AND d = 4)",
         Node("AEAnd", {Cmp("EQ", "d", "4"),
                        Node("AEAnd", {Cmp("EQ", "c", "3"),
                                       Node("AEAnd", {Cmp("EQ", "a", "1"), Cmp("EQ", "b", "2")})})})},
        {"(a = 1 AND b = 2) OR (c = 3 AND d = 4)",
         Node("AEOr", {Node("AEAnd", {Cmp("EQ", "c", "3"), Cmp("EQ", "d", "4")}),
                       Node("AEAnd", {Cmp("EQ", "a", "1"), Cmp("EQ", "b", "2")})})},
        // NOT stays a node over the positive condition.
        {"NOT (a > 1)", Node("AENot", {Cmp("GT", "a", "1")})},
        {"x BETWEEN 1 AND 10", Node("AEAnd", {Cmp("GE", "x", "1"), Cmp("LE", "x", "10")})},
        {"x NOT BETWEEN 1 AND 10", Node("AEOr", {Cmp("LT", "x", "1"), Cmp("GT", "x", "10")})},
        {"x NOT IN (3, 1, 2)",
         Node("AENot", {Node("AEInPredicate", {List({Col("x")}), List({Int("3"), Int("1"), Int("2")})})})},
        {"x IN (2)", Node("AEInPredicate", {List({Col("x")}), List({Int("2")})})},
        {"s NOT LIKE 'a%'", Node("AENot", {Node("AELikePredicate", {Col("s"), Str("a%")})})},
        {"s LIKE 'a!%' ESCAPE '!'", Node("AELikePredicate", {Col("s"), Str("a!%"), Str("!")})},
        // ODBC's escape clause gives the same predicate; a limit escape
        // after a pattern stays a limit.
        {"s LIKE 'a!%' {escape '!'}", Node("AELikePredicate", {Col("s"), Str("a!%"), Str("!")})},
        {"s NOT LIKE 'a\\_' { ESCAPE '\\' }",
         Node("AENot", {Node("AELikePredicate", {Col("s"), Str("a\\_"), Str("\\")})})},
        {"s LIKE 'a%' {limit 2}", Node("AELikePredicate", {Col("s"), Str("a%")})},
        {"x IS NOT NULL", Node("AENot", {Node("AENullPredicate", {List({Col("x")})})})},
        {"(a, b) IS NULL", Node("AENullPredicate", {List({Col("a"), Col("b")})})},
        // Row-value degrees are not compared here.
        {"(a, b) = (1)", Node("AEComparison: EQ", {List({Col("a"), Col("b")}), List({Int("1")})})},
        {"a <= 1 AND b >= 2", Node("AEAnd", {Cmp("LE", "a", "1"), Cmp("GE", "b", "2")})},
        {"a < 1", Cmp("LT", "a", "1")},
    };
    for (const auto& testCase : cases)
    {
        AutoPtr<AEBooleanExpr> condition = Where("SELECT a FROM t WHERE " + testCase.m_condition);
        // Comparing the rendered text covers node kinds, operators, literal kinds and child order
        // in one step, and a failure shows both trees in full.
        EXPECT_EQ(Render(testCase.m_outline), Outline(condition.Get())) << testCase.m_condition;
    }
}

// Building stops at the first unknown column, so the name in the error reveals which operand was
// built first. In "(a = 1 AND zz = 2) AND qq = 3" the left AND moves right, so qq is built first
// and reported although zz stands earlier in the text.
TEST_F(SearchConditionTest, OperandsAreBuiltInTheOrderTheShapeGives)
{
    // Two unknown columns: the one built first is reported.
    const struct
    {
        std::string m_condition;
        std::string m_reported;
    } cases[] = {
        {"(a = 1 AND zz = 2) AND qq = 3", "qq"},
        {"(zz = 1 AND b = 2) OR qq = 3", "qq"},
        {"zz = 1 OR qq = 3", "zz"},
        {"zz = 1 AND (qq = 2 AND b = 3)", "zz"},
        {"zz BETWEEN qq AND 3", "zz"},
        {"s LIKE zz ESCAPE qq", "zz"},
    };
    for (const auto& testCase : cases)
    {
        const auto error = WhereRaises("SELECT a FROM t WHERE " + testCase.m_condition);
        EXPECT_EQ("ColumnNotFound", Key(error)) << testCase.m_condition;
        // Both unknown columns raise the same key, so the parameter is what tells the build orders
        // apart.
        EXPECT_EQ(testCase.m_reported, Parameters(error)) << testCase.m_condition;
    }
}

TEST_F(SearchConditionTest, FaultyConditionsAreRefused)
{
    // A bare column or literal is a value, not a condition.
    Where("SELECT a FROM t WHERE a = 1");
    // Takes the left operand's value list out of the comparison, so that its child, the bare
    // column, can be handed to the boolean builder directly.
    PSParseNode* row = Parse("SELECT a FROM t WHERE a = 1", PS_NT_ROW_VALUE_LIST);
    const auto bare = Raised([&] { AEBooleanExprBuilder(m_scope).Build(row->GetChild(0)); });
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ("InvalidParseTree", Key(*bare));
    // The expected path is 38 characters long. Cutting the parameters to that length leaves
    // whatever follows the path unchecked; the other substr checks on parameters work the same
    // way.
    EXPECT_EQ("AEBuilder/Boolean/AEBooleanExprBuilder", Parameters(*bare).substr(0, 38));
    // The comparison is written the other way round here so that the left operand's list yields
    // the literal.
    PSParseNode* literal = Parse("SELECT a FROM t WHERE 1 = a", PS_NT_ROW_VALUE_LIST)->GetChild(0);
    const auto bareLiteral = Raised([&] { AEBooleanExprBuilder(m_scope).Build(literal); });
    ASSERT_TRUE(bareLiteral.has_value());
    // The literal's refusal names a different source than the column's, so the two values are
    // refused at different places.
    EXPECT_EQ("AEBuilder/AEParseTreeVisitor", Parameters(*bareLiteral).substr(0, 28));

    // The second condition puts the aggregate in the right branch of an OR, so the refusal must
    // also work below the top of the condition.
    for (const char* aggregate : {"SUM(a) > 1", "a = 1 OR COUNT(*) = 2"})
    {
        const auto inWhere = WhereRaises(std::string("SELECT a FROM t WHERE ") + aggregate);
        EXPECT_EQ("AggrFunctionInWhere", Key(inWhere)) << aggregate;
        EXPECT_EQ(Tavro::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, inWhere.GetStateKey());
    }

    // The conditions above were built with the previous scope. The join brings its own t and u, so
    // it starts from a new topmost scope.
    m_scope = AEQueryScope::CreateQueryScope(*m_engine);
    // The ON condition is built as part of the FROM clause, so BuildFrom itself raises and no
    // WHERE is needed.
    const auto inOn = Raised([&] { BuildFrom("SELECT a FROM t JOIN u ON SUM(t.a) = u.a", m_scope); });
    ASSERT_TRUE(inOn.has_value());
    EXPECT_EQ("AggrFunctionInOn", Key(*inOn));
    EXPECT_EQ(Tavro::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, inOn->GetStateKey());
}

TEST_F(SearchConditionTest, PredicateNodesOfTheWrongShapeOrKindAreRefused)
{
    BuildFrom("SELECT a FROM t", m_scope);
    // The builders are called directly in this test, so the FROM clause and the current clause are
    // set up by hand beforehand.
    m_scope->SetCurrentClause(AE_QS_WHERE);

    PSParseNode* like = Parse("SELECT a FROM t WHERE s LIKE 'x'", PS_NT_LIKE);
    // Removes the child at index 3, leaving a LIKE node of the right kind with too few children.
    // That is a malformed tree, unlike the nodes of another kind below.
    like->TakeChild(3);
    const auto threeChildren = Raised([&] { AEBooleanExprBuilder(m_scope).Build(like); });
    ASSERT_TRUE(threeChildren.has_value());
    EXPECT_EQ("InvalidParseTree", Key(*threeChildren));
    EXPECT_EQ("AEBuilder/Boolean/AELikePredicateBuilder", Parameters(*threeChildren).substr(0, 40));

    // This node is well formed but of a kind none of the three predicate builders handles. The
    // error is therefore InvalidOperation rather than InvalidParseTree.
    PSParseNode* comparison = Parse("SELECT a FROM t WHERE a = 1", PS_NT_EQUALS_OP);
    // The builders are of different types; wrapping the calls in std::function lets one loop run
    // the same checks on all three.
    for (auto build : std::vector<std::function<void()>>{
             [&] { AEBetweenPredicateBuilder(m_scope).Build(comparison); },
             [&] { AEInPredicateBuilder(m_scope).Build(comparison); },
             [&] { AELikePredicateBuilder(m_scope).Build(comparison); }})
    {
        const auto otherKind = Raised(build);
        ASSERT_TRUE(otherKind.has_value());
        EXPECT_EQ("InvalidOperation", Key(*otherKind));
        // Fatal on a mismatch, because the next line indexes into the parameters.
        ASSERT_EQ(3u, otherKind->GetMessageParams().size());
        EXPECT_EQ("VisitNonTerminalParseNode", otherKind->GetMessageParams()[0].GetAsUTF8());
    }

    // The WHERE builder takes a WHERE clause node of one child only.
    const auto notWhere = Raised([&] { AEWhereSearchCondBuilder(m_scope).Build(comparison); });
    ASSERT_TRUE(notWhere.has_value());
    EXPECT_EQ("AEBuilder/Boolean/AEWhereSearchCondBuilder", Parameters(*notWhere).substr(0, 42));
    PSParseNode* where = Parse("SELECT a FROM t WHERE a = 1", PS_NT_WHERE_CLAUSE);
    // Building the intact node first shows that the later failure comes from the replaced child
    // alone. The prefix of 16 characters is exactly "AEComparison: EQ"; the operands are not
    // checked here.
    EXPECT_EQ("AEComparison: EQ", Outline(AEWhereSearchCondBuilder(m_scope).Build(where).Get()).substr(0, 16));
    // The null parse node is a real object filling the slot. The clause still has one child, so it
    // is the child that is refused and not the count.
    AutoPtr<PSParseNode> absent(new PSNullParseNode());
    where->SetChild(0, absent.Get());
    const auto nullChild = Raised([&] { AEWhereSearchCondBuilder(m_scope).Build(where); });
    ASSERT_TRUE(nullChild.has_value());
    EXPECT_EQ("InvalidParseTree", Key(*nullChild));
}

TEST_F(SearchConditionTest, BetweenBuildsItsTestedValueOnceSoItsMarkerIsOneParameter)
{
    // The statement has two markers, but the first ends up in two comparisons. Were the tested
    // value built from the parse tree twice, more than two parameters would be registered and the
    // marker of c = ? would not keep index 2.
    AutoPtr<AEBooleanExpr> condition = Where("SELECT a FROM t WHERE ? BETWEEN a AND b AND c = ?");
    const std::vector<AEParameter*>& registered = m_engine->GetContext()->GetParameters();
    ASSERT_EQ(2u, registered.size());
    EXPECT_EQ(1, registered[0]->GetIndex());
    EXPECT_EQ(2, registered[1]->GetIndex());

    // AEAnd(AEAnd(? >= a, ? <= b), c = ?)
    AEBooleanExpr* between = condition->GetAsBinaryBooleanExpr()->GetLeftOperand();
    const std::vector<AEValueList*> tested = TestedValues(*between);
    AEParameter* first = tested[0]->GetChild(0)->GetAsParameter();
    AEParameter* second = tested[1]->GetChild(0)->GetAsParameter();
    // Only the parameter in the >= comparison is the registered object. The one in the <=
    // comparison is a separate node that carries the same index, 1.
    EXPECT_EQ(registered[0], first);
    EXPECT_NE(first, second);
    EXPECT_EQ(1, second->GetIndex());
    // Both markers of the number share one parameter-data record.
    AETreeTesting::LeafStatement statement(tavro_wstring(L"statement"));
    EXPECT_EQ(statement.GetOrCreateParameterData(first).Get(), statement.GetOrCreateParameterData(second).Get());
    // Two parameter nodes with index 1 lead to one record, so the marker takes a single value at
    // execution.
    EXPECT_EQ(1u, statement.GetParameterDatas().size());
}

TEST_F(SearchConditionTest, BetweenKeepsTwoSeparateListsOverEqualNodes)
{
    for (const char* sql : {"SELECT a FROM t WHERE x BETWEEN 1 AND 10", "SELECT a FROM t WHERE x NOT BETWEEN 1 AND 10"})
    {
        AutoPtr<AEBooleanExpr> condition = Where(sql);
        const std::vector<AEValueList*> tested = TestedValues(*condition);
        // The comparisons must not share a list or a node: the trees are equal in content but
        // distinct in identity.
        EXPECT_NE(tested[0], tested[1]) << sql;
        EXPECT_NE(tested[0]->GetChild(0), tested[1]->GetChild(0)) << sql;
        EXPECT_TRUE(tested[0]->IsEqual(tested[1])) << sql;
        // The second list's child must point back to its own list. A parent still naming the first
        // list would show that the node was copied without being attached.
        EXPECT_EQ(tested[1], tested[1]->GetChild(0)->GetParent()) << sql;
    }
}

// The tables a subtree reads and the tables its columns name.
struct RelationsRead
{
    std::vector<AENode*> m_tables;
    // Holds one entry per column met, so a relation named by several columns appears several
    // times.
    std::vector<AENamedRelationalExpr*> m_columnRelations;
};

RelationsRead ReadBy(AENode* in_root)
{
    RelationsRead read;
    // The loop has no step expression because GetNext advances the walker.
    for (AETreeWalker walker(in_root); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (AE_NT_RX_TABLE == node->GetNodeType())
        {
            read.m_tables.push_back(node);
        }
        else if (AE_NT_VX_COLUMN == node->GetNodeType())
        {
            // Records the relation object the column is bound to, not its name. Two tables u of
            // equal text can thus be told apart by pointer.
            read.m_columnRelations.push_back(node->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr());
        }
    }
    return read;
}

TEST_F(SearchConditionTest, BetweenOverACorrelatedSubqueryCopiesItWithItsOwnTableAndTheSameOuterReference)
{
    AutoPtr<AEBooleanExpr> condition =
        Where("SELECT a FROM t WHERE (SELECT MAX(f) FROM u WHERE u.a = t.b) BETWEEN 1 AND 10");
    const std::vector<AEValueList*> tested = TestedValues(*condition);
    ASSERT_EQ(AE_NT_VX_SUBQUERY, tested[0]->GetChild(0)->GetNodeType());
    ASSERT_EQ(AE_NT_VX_SUBQUERY, tested[1]->GetChild(0)->GetNodeType());
    // Equality holds although the copies contain different table objects, so the identity checks
    // below are needed in addition.
    EXPECT_TRUE(tested[0]->IsEqual(tested[1]));
    const RelationsRead first = ReadBy(tested[0]);
    const RelationsRead second = ReadBy(tested[1]);
    // Exactly one table per copy: t is only referred to from inside the subquery, not opened
    // there. The assertion also guards the later access to element 0.
    ASSERT_EQ(1u, first.m_tables.size());
    ASSERT_EQ(1u, second.m_tables.size());
    EXPECT_NE(first.m_tables[0], second.m_tables[0]);
    // Each copy's columns name its own u or the enclosing query's t; never
    // the other copy's u.
    auto outerOf = [](const RelationsRead& in_read, AENode* in_other) {
        // Collects the relations that are not the copy's own table, checking on the way that none
        // is the other copy's table.
        std::vector<AENamedRelationalExpr*> outer;
        for (AENamedRelationalExpr* relation : in_read.m_columnRelations)
        {
            EXPECT_NE(in_other, relation);
            if (in_read.m_tables[0] != relation)
            {
                outer.push_back(relation);
            }
        }
        return outer;
    };
    const std::vector<AENamedRelationalExpr*> firstOuter = outerOf(first, second.m_tables[0]);
    const std::vector<AENamedRelationalExpr*> secondOuter = outerOf(second, first.m_tables[0]);
    EXPECT_EQ(first.m_columnRelations.size(), second.m_columnRelations.size());
    ASSERT_EQ(1u, firstOuter.size());
    // Compares pointers: both copies must refer to the very same t object of the enclosing query.
    // The count of one comes from t.b, the only outer column.
    EXPECT_EQ(firstOuter, secondOuter);
}

TEST_F(SearchConditionTest, LongChainsBuildBalancedAndPassBothProcessors)
{
    for (const char* connective : {" AND ", " OR "})
    {
        // As long as reporting tools write them: a list, not nesting.
        const size_t terms = 5000;
        // The first term is written here, so the loop starts at 1 and adds 4999 more to reach
        // 5000.
        std::string sql = "SELECT a FROM t WHERE 1 = 1";
        for (size_t term = 1; term < terms; ++term)
        {
            sql += connective + std::string("2 = 2");
        }
        AutoPtr<AEBooleanExpr> condition = Where(sql);
        // Both processors run on the full tree, so a chain nested 5000 deep would also burden
        // their walk over it, not only the build.
        AEBooleanExprProcessor::Process(*condition, m_scope);
        AEBooleanExprOuterRefProcessor::Process(*condition, m_scope);
        // Every term is there once, a few levels down.
        size_t leaves = 0;
        size_t deepest = 0;
        // An explicit stack keeps this count independent of the call stack, even if the tree were
        // badly unbalanced. The root counts as level 1.
        std::vector<std::pair<AEBooleanExpr*, size_t>> pending{{condition.Get(), 1}};
        while (!pending.empty())
        {
            const std::pair<AEBooleanExpr*, size_t> at = pending.back();
            pending.pop_back();
            deepest = std::max(deepest, at.second);
            // The terms are plain comparisons, so a node that is not binary is a term and ends the
            // descent.
            if (!at.first->IsBinaryBooleanExpr())
            {
                ++leaves;
                continue;
            }
            AEBinaryBooleanExpr* both = at.first->GetAsBinaryBooleanExpr();
            pending.emplace_back(both->GetLeftOperand(), at.second + 1);
            pending.emplace_back(both->GetRightOperand(), at.second + 1);
        }
        EXPECT_EQ(terms, leaves) << connective;
        // A binary tree of 5000 leaves needs at least 14 levels, as 2^13 is 8192 and 2^12 only
        // 4096. The limit of 40 leaves room for imperfect balance, while a one-sided chain would
        // reach 5000.
        EXPECT_GE(size_t(40), deepest) << connective;
    }
}

TEST_F(SearchConditionTest, TheCloneValidatorCanLeaveReferencesOutsideTheCopy)
{
    // A value list holding a subquery over u that also reads the enclosing
    // query's table t, as the tested value of a BETWEEN may.
    BuildFrom("SELECT a FROM t", m_scope);
    AENamedRelationalExpr* outer = m_relations.back()->GetAsNamedRelationalExpr();
    DSIExtDataEngineContext* context = m_engine->GetContext();
    // A raw pointer because the columns below refer to the table while the tree owns it. Ownership
    // passes to the AESelect further down; inner stays usable afterwards as long as tested holds
    // that tree.
    AETable* inner = new AETable(
        m_engine->OpenTable(tavro_wstring(), tavro_wstring(), tavro_wstring(L"u"), m_scope->GetTableOpenType()));
    AutoPtr<AEValueList> left(new AEValueList());
    left->AddNode(SharedPtr<AEValueExpr>(new AEColumn(inner, 0)));
    AutoPtr<AEValueList> right(new AEValueList());
    // This column is the outer reference: its relation t lies outside the subtree that is cloned.
    right->AddNode(SharedPtr<AEValueExpr>(new AEColumn(outer, 0)));
    AutoPtr<AEBooleanExpr> condition(new AEComparison(context, SE_COMP_EQ, std::move(left), std::move(right)));
    AutoPtr<AERelationalExpr> select(new AESelect(AutoPtr<AERelationalExpr>(inner), std::move(condition)));
    AutoPtr<AEValueList> projection(new AEValueList());
    projection->AddNode(SharedPtr<AEValueExpr>(new AEColumn(inner, 1)));
    AEValueList tested;
    tested.AddNode(SharedPtr<AEValueExpr>(new AEValueSubQuery(
        AutoPtr<AERelationalExpr>(new AEProject(std::move(select), std::move(projection))), true)));

    // A statement's copy must hold every relation it reads.
    AutoPtr<AEValueList> strict = CloneNode(tested);
    // In its default mode the validator raises, since the copied condition still names t and t is
    // not part of the copy.
    EXPECT_TRUE(FerrowTest::RaisesA<SELogicErrorException>([&] { AECloneValidator().Validate(strict.Get()); }));

    // A new clone, so the lenient check does not start from the tree the failed validation has
    // already worked on.
    AutoPtr<AEValueList> copy = CloneNode(tested);
    AECloneValidator(AECloneValidator::LEAVE_OUTER_REFERENCES).Validate(copy.Get());
    // Follows first children down from the list: value subquery, project, select, table.
    AENode* copiedProject = copy->GetChild(0)->GetChild(0);
    AENode* copiedSelect = copiedProject->GetChild(0);
    AENode* copiedInner = copiedSelect->GetChild(0);
    ASSERT_NE(inner, copiedInner);
    AEComparison* copiedCondition = copiedSelect->GetChild(1)->GetAsBooleanExpr()->GetAsComparison();
    // After validation, columns over u name the copied table, in the condition here and in the
    // projection below, while the column over t still names the original relation.
    EXPECT_EQ(copiedInner, copiedCondition->GetLeftOperand()->GetChild(0)->GetAsColumn()->GetNamedRelationalExpr());
    EXPECT_EQ(outer, copiedCondition->GetRightOperand()->GetChild(0)->GetAsColumn()->GetNamedRelationalExpr());
    EXPECT_EQ(copiedInner, copiedProject->GetChild(1)->GetChild(0)->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr());
}
