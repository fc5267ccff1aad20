// SELECT blocks built from parsed statements: the nesting of their nodes,
// the proxies bound to the aggregation, the ORDER BY keys resolved against
// the select list, TOP and LIMIT, subqueries in predicates and the errors of
// faulty blocks.
#include "select_block_testing.h"

#include "SQLEngine/AEBuilder/Relational/AESelectBlockBuilder.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/SEColumnNumbers.h"

#include "SQLEngine/Parser/PSNullParseNode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace SelectBlockTesting;
using FerrowTest::Parameters;
using FerrowTest::Raised;
using Tavro::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION;

namespace {

// The first non-terminal of the kind in the tree, in pre-order.
PSParseNode* FirstOfKind(PSParseNode* in_root, PSNonTerminalType in_kind)
{
    for (PSTreeWalker walker(in_root); walker.HasMore();)
    {
        PSParseNode* node = walker.GetNext();
        if (IsOfKind(node, in_kind))
        {
            return node;
        }
    }
    ADD_FAILURE() << "no such node";
    return in_root;
}

// The nodes of the tree of one kind, in pre-order.
std::vector<AENode*> NodesOfType(AENode* in_root, AENodeType in_type)
{
    std::vector<AENode*> found;
    for (AETreeWalker walker(in_root); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (in_type == node->GetNodeType())
        {
            found.push_back(node);
        }
    }
    return found;
}

// Every proxy of the tree, subqueries included, is bound to the block's
// aggregation that computes it.
void ExpectProxiesBound(AENode* in_root, const std::string& in_sql)
{
    for (AENode* node : NodesOfType(in_root, AE_NT_VX_PROXYCOLUMN))
    {
        AEProxyColumn* proxy = node->GetAsValueExpr()->GetAsProxyColumn();
        ASSERT_TRUE(proxy->IsBound()) << in_sql;
        AERelationalExpr* aggregate = proxy->GetRelationalExpr();
        EXPECT_EQ(AE_NT_RX_AGGREGATE, aggregate->GetNodeType()) << in_sql;
        EXPECT_EQ(proxy->GetQueryScopeResolved(), aggregate->GetAsAggregate()->GetQueryScope()) << in_sql;
    }
}

std::string Text(AEValueExpr* in_literal)
{
    return in_literal->GetAsLiteral()->GetLiteralValue().GetAsUTF8();
}

class SelectBlockTest : public SelectBlockBuildTest
{
protected:
    // The sort keys the block left in its scope, as (column, ascending).
    std::vector<std::pair<int, bool>> SortKeys()
    {
        std::vector<std::pair<int, bool>> keys;
        const AutoPtr<std::vector<SESortSpec>> specs = m_scope->TakeSortSpec();
        for (const SESortSpec& spec : *specs)
        {
            keys.emplace_back(spec.m_column, spec.m_isAscending);
        }
        return keys;
    }

    Tavro::Support::ErrorException QueryRaises(const std::string& in_sql, const StatementFacts& in_facts = {})
    {
        const auto raised = Raised([&] { Query(in_sql, in_facts); });
        EXPECT_TRUE(raised.has_value()) << in_sql;
        return raised.value_or(Tavro::Support::ErrorException(Tavro::Support::DIAG_GENERAL_ERROR, 0,
                                                              tavro_wstring(L"none"), {}));
    }
};

} // namespace

TEST_F(SelectBlockTest, BlocksNestTheirClausesFromTheInsideOut)
{
    const struct
    {
        std::string m_sql;
        std::vector<std::string> m_outline;
    } cases[] = {
        {"SELECT 1",
         {"AEProject", "    AEDummyTable", "    AEValueList", "        AERename: EXPR_1",
          "            AELiteral: 1; Unsigned Integer Literal"}},
        // An aggregate without GROUP BY: an empty grouping list.
        {"SELECT COUNT(*) FROM t",
         {"AEProject", "    AEAggregate", "        AETable: t", "        AEValueList",
          "            AECountStarAggrFunction", "    AEValueList", "        AERename: EXPR_1",
          "            AEProxyColumn: AEAggregate - column #0"}},
        // HAVING's aggregate takes the first aggregate position, the select
        // list's the next.
        {"SELECT a, SUM(b) FROM t WHERE c > 0 GROUP BY a HAVING COUNT(*) > 1",
         {"AEProject", "    AESelect", "        AEAggregate", "            AESelect", "                AETable: t",
          "                AEComparison: GT", "                    AEValueList",
          "                        AEColumn: \"t\".\"c\"", "                    AEValueList",
          "                        AELiteral: 0; Unsigned Integer Literal", "            AEValueList",
          "                AEColumn: \"t\".\"a\"", "                AECountStarAggrFunction",
          "                AEAggrFunction: SUM ALL", "                    AEColumn: \"t\".\"b\"",
          "            AEValueList", "                AEProxyColumn: t.a",
          "        AEComparison: GT", "            AEValueList",
          "                AEProxyColumn: AEAggregate - column #1", "            AEValueList",
          "                AELiteral: 1; Unsigned Integer Literal", "    AEValueList",
          "        AEProxyColumn: t.a", "        AERename: EXPR_1",
          "            AEProxyColumn: AEAggregate - column #2"}},
        // GROUP BY alone still aggregates; the grouped column is its proxy.
        {"SELECT a FROM t GROUP BY a",
         {"AEProject", "    AEAggregate", "        AETable: t", "        AEValueList",
          "            AEColumn: \"t\".\"a\"", "        AEValueList",
          "            AEProxyColumn: t.a", "    AEValueList",
          "        AEProxyColumn: t.a"}},
        {"SELECT DISTINCT TOP 5 a FROM t",
         {"AETop", "    AEDistinct", "        AEProject", "            AETable: t", "            AEValueList",
          "                AEColumn: \"t\".\"a\""}},
        // Unnamed items are named in order; an alias stays.
        {"SELECT 1, a AS n, 'x' FROM t",
         {"AEProject", "    AETable: t", "    AEValueList", "        AERename: EXPR_1",
          "            AELiteral: 1; Unsigned Integer Literal", "        AERename: n",
          "            AEColumn: \"t\".\"a\"", "        AERename: EXPR_2",
          "            AELiteral: x; Character String Literal"}},
        // A key found nowhere is a hidden item, named when unnamed.
        {"SELECT a FROM t ORDER BY b",
         {"AEProject", "    AETable: t", "    AEValueList", "        AEColumn: \"t\".\"a\"",
          "        AEColumn: \"t\".\"b\""}},
        {"SELECT COUNT(*) AS n FROM t ORDER BY SUM(b)",
         {"AEProject", "    AEAggregate", "        AETable: t", "        AEValueList",
          "            AECountStarAggrFunction", "            AEAggrFunction: SUM ALL",
          "                AEColumn: \"t\".\"b\"", "    AEValueList", "        AERename: n",
          "            AEProxyColumn: AEAggregate - column #0", "        AERename: EXPR_1",
          "            AEProxyColumn: AEAggregate - column #1"}},
        // HAVING without aggregation still filters, under the projection.
        {"SELECT 1 FROM t HAVING 1 = 0",
         {"AEProject", "    AESelect", "        AETable: t", "        AEComparison: EQ", "            AEValueList",
          "                AELiteral: 1; Unsigned Integer Literal", "            AEValueList",
          "                AELiteral: 0; Unsigned Integer Literal", "    AEValueList", "        AERename: EXPR_1",
          "            AELiteral: 1; Unsigned Integer Literal"}},
        {"SELECT * FROM u, w",
         {"AEProject", "    AECrossJoin", "        AETable: u", "        AETable: w", "    AEValueList",
          "        AEColumn: \"u\".\"a\"", "        AEColumn: \"u\".\"k\"", "        AEColumn: \"u\".\"x\"",
          "        AEColumn: \"w\".\"a\"", "        AEColumn: \"w\".\"g\""}},
        {"SELECT w.* FROM u, w",
         {"AEProject", "    AECrossJoin", "        AETable: u", "        AETable: w", "    AEValueList",
          "        AEColumn: \"w\".\"a\"", "        AEColumn: \"w\".\"g\""}},
    };
    for (const auto& testCase : cases)
    {
        AutoPtr<AERelationalExpr> query;
        try { query = Query(testCase.m_sql); } catch (const std::exception& e) { ADD_FAILURE() << typeid(e).name() << " " << e.what() << testCase.m_sql; continue; } catch (const Tavro::Support::ErrorException& e) { ADD_FAILURE() << e.GetMessageKeyOrText().GetAsUTF8() << " " << Parameters(e) << testCase.m_sql; continue; }
        EXPECT_EQ(Lines(testCase.m_outline), Outline(query.Get())) << testCase.m_sql;
        ExpectProxiesBound(query.Get(), testCase.m_sql);
        // The aggregation list went into the aggregation node, if any.
        EXPECT_FALSE(m_scope->HoldsAggrList()) << testCase.m_sql;
    }
}

TEST_F(SelectBlockTest, OrderByKeysResolveToSelectListPositions)
{
    const struct
    {
        std::string m_sql;
        std::vector<std::pair<int, bool>> m_keys;
        size_t m_projected;
    } cases[] = {
        {"SELECT a AS n, b FROM t ORDER BY n", {{0, true}}, 2},
        {"SELECT a, b, c FROM t ORDER BY 2 DESC", {{1, false}}, 3},
        // Two items naming one column: the first position is kept.
        {"SELECT a, t.a FROM t ORDER BY a", {{0, true}}, 2},
        {"SELECT a, b FROM t ORDER BY t.b ASC, a DESC", {{1, true}, {0, false}}, 2},
        // Keys that name no item: an equal item's position, else hidden.
        {"SELECT a, COUNT(*) FROM t GROUP BY a ORDER BY COUNT(*)", {{1, true}}, 2},
        {"SELECT a, b FROM t ORDER BY c, b DESC, c", {{2, true}, {1, false}, {2, true}}, 3},
        // An aggregate first met in ORDER BY enters the aggregation behind
        // the select list's.
        {"SELECT COUNT(*) FROM t ORDER BY SUM(b)", {{1, true}}, 2},
        // Names compare under full case folding (sharp s folds to ss, the
        // Kelvin sign to k).
        {"SELECT a AS \"Stra\u00DFe\", b AS \"\u212A\" FROM t ORDER BY k, STRASSE", {{1, true}, {0, true}}, 2},
        // Star items, named by their relations' columns, by a derived
        // table's column list, or by the items of a derived table.
        {"SELECT * FROM u, w ORDER BY g DESC, w.a, K", {{4, false}, {3, true}, {1, true}}, 5},
        {"SELECT *, x FROM u ORDER BY x", {{2, true}}, 4},
        {"SELECT x, * FROM u ORDER BY x", {{0, true}}, 4},
        // Relations' names already indexed by a lookup (u's only, under a
        // qualified name); part of a relation's columns in order.
        {"SELECT * FROM u WHERE k = 1 ORDER BY x, a", {{2, true}, {0, true}}, 3},
        {"SELECT x, * FROM u WHERE k = 1 ORDER BY x", {{0, true}}, 4},
        {"SELECT *, u.* FROM u, w WHERE u.k = 1 ORDER BY g, k DESC", {{4, true}, {1, false}}, 8},
        {"SELECT a, k FROM u ORDER BY k", {{1, true}}, 2},
        {"SELECT * FROM (SELECT a, b FROM t) y (p, q) ORDER BY q, p", {{1, true}, {0, true}}, 2},
        {"SELECT y.* FROM (SELECT a + 1 AS p, b AS q FROM t) y ORDER BY q", {{1, true}}, 2},
    };
    for (const auto& testCase : cases)
    {
        AutoPtr<AERelationalExpr> query = Query(testCase.m_sql);
        EXPECT_EQ(testCase.m_keys, SortKeys()) << testCase.m_sql;
        ASSERT_EQ(AE_NT_RX_PROJECT, query->GetNodeType()) << testCase.m_sql;
        EXPECT_EQ(testCase.m_projected, query->GetAsProject()->GetProjectionList()->GetChildCount()) << testCase.m_sql;
        EXPECT_TRUE(m_scope->IsProjectionNeeded()) << testCase.m_sql;
        ExpectProxiesBound(query.Get(), testCase.m_sql);
    }
    // Hidden items leave the visible count as written.
    Query("SELECT a, b FROM t ORDER BY c");
    EXPECT_EQ(2, m_scope->GetSelectItemCount());

    AutoPtr<AERelationalExpr> query = Query("SELECT COUNT(*) FROM t ORDER BY SUM(b)");
    AEAggregate* aggregate = NodesOfType(query.Get(), AE_NT_RX_AGGREGATE).at(0)->GetAsRelationalExpr()->GetAsAggregate();
    EXPECT_EQ(Lines({"AEValueList", "    AECountStarAggrFunction", "    AEAggrFunction: SUM ALL",
                     "        AEColumn: \"t\".\"b\""}),
              Outline(aggregate->GetAggregationList()));
}

TEST_F(SelectBlockTest, FaultyBlocksRaiseTheirErrors)
{
    StatementFacts setOperation;
    setOperation.m_hasSetOperation = true;
    StatementFacts namedOnly;
    namedOnly.m_unnamedAllowed = false;
    const struct
    {
        std::string m_sql;
        StatementFacts m_facts;
        std::string m_key;
        std::string m_parameters;
    } cases[] = {
        {"SELECT a, COUNT(*) FROM t", {}, "NonGroupingColInSelList", "t.a"},
        // Two different items of one name under full case folding.
        {"SELECT a AS \"Stra\u00DFe\", c AS strasse FROM t ORDER BY STRASSE", {}, "NonUniqueColRef", "STRASSE"},
        // A column of the block read inside a select-list subquery of a block
        // that becomes one group.
        {"SELECT COUNT(*), (SELECT t.a FROM u) FROM t", {}, "NonGroupingColInSelList", "t.a"},
        {"SELECT a, b FROM t GROUP BY a", {}, "NonGroupingColInSelList", "t.b"},
        {"SELECT 1 FROM t HAVING a = 1", {}, "NonGroupingColInSelList", "t.a"},
        {"SELECT DISTINCT a FROM t ORDER BY b", {}, "OrderByExprNotInSelectDistinct", ""},
        {"SELECT a FROM t ORDER BY b", setOperation, "OrderByExprNotInSelectList", ""},
        {"SELECT a, b, 1 FROM t", namedOnly, "NoColumnNameSpecifiedRelationNameUnknown", "3"},
        {"SELECT a, b, c FROM t ORDER BY 0", {}, "OrderByPositionNumberOutOfRange", ""},
        {"SELECT a, b, c FROM t ORDER BY 4", {}, "OrderByPositionNumberOutOfRange", ""},
        {"SELECT a, b, c FROM t ORDER BY 70000", {}, "OrderByPositionNumberOutOfRange", ""},
        {"SELECT a FROM t ORDER BY 'x'", {}, "InvalidOrderByExpression", ""},
        {"SELECT t.a, u.a FROM t, u ORDER BY a", {}, "NonUniqueColRef", "a"},
        {"SELECT * FROM u, w ORDER BY a", {}, "NonUniqueColRef", "a"},
        {"SELECT * FROM u, w WHERE k = 1 ORDER BY a", {}, "NonUniqueColRef", "a"},
        {"SELECT * FROM t ORDER BY lob", {}, "InvalidOrderByColumn", "t.lob"},
        {"SELECT lob FROM t ORDER BY lob", {}, "InvalidOrderByColumn", "t.lob"},
        {"SELECT a FROM t ORDER BY ?", {}, "DynParamNotAllowed", "ORDER BY"},
        {"SELECT a FROM t GROUP BY ?", {}, "DynParamNotAllowed", "GROUP BY"},
        {"SELECT * FROM t GROUP BY 1", {}, "GroupByPositionNumberWithStar", ""},
        {"SELECT a FROM t GROUP BY 2", {}, "GroupByPositionNumberOutOfRange", ""},
        {"SELECT a FROM t GROUP BY COUNT(*)", {}, "AggrFnAndSubQueryInGroupBy", ""},
        {"SELECT a FROM t GROUP BY 'x'", {}, "ExprInGroupByNotRowBased", ""},
        {"SELECT a FROM t WHERE a IN (SELECT k, x FROM u)", {}, "MultiExprsInSubQuery", ""},
        {"SELECT a FROM t WHERE a > ANY (SELECT k, x FROM u)", {}, "MultiExprsInSubQuery", ""},
        {"SELECT (SELECT k, x FROM u) FROM t", {}, "MultiExprsInSubQuery", ""},
    };
    for (const auto& testCase : cases)
    {
        const auto error = QueryRaises(testCase.m_sql, testCase.m_facts);
        EXPECT_EQ(testCase.m_key, error.GetMessageKeyOrText().GetAsUTF8()) << testCase.m_sql;
        EXPECT_EQ(testCase.m_parameters, Parameters(error)) << testCase.m_sql;
        EXPECT_EQ(DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, error.GetStateKey()) << testCase.m_sql;
    }
}

TEST_F(SelectBlockTest, TopAndLimitAreBuiltHereOnlyWithoutOrderBy)
{
    AutoPtr<AERelationalExpr> top = Query("SELECT TOP 5 PERCENT a FROM t");
    ASSERT_EQ(AE_NT_RX_TOP, top->GetNodeType());
    EXPECT_TRUE(top->GetAsTop()->IsPercent());
    EXPECT_EQ("5", Text(top->GetAsTop()->GetTopValueExpr()));
    EXPECT_EQ(nullptr, top->GetAsTop()->GetSkipValueExpr());

    AutoPtr<AERelationalExpr> limit = Query("SELECT a FROM t LIMIT 10, 20");
    ASSERT_EQ(AE_NT_RX_TOP, limit->GetNodeType());
    EXPECT_FALSE(limit->GetAsTop()->IsPercent());
    EXPECT_EQ("10", Text(limit->GetAsTop()->GetSkipValueExpr()));
    EXPECT_EQ("20", Text(limit->GetAsTop()->GetTopValueExpr()));
    // Its values are built outside every clause.
    EXPECT_EQ(AE_QS_NONE, m_scope->GetCurrentClause());

    // With ORDER BY the statement level builds the limit with the sort,
    // unless the top-most block stands in a set operation.
    EXPECT_EQ(AE_NT_RX_PROJECT, Query("SELECT TOP 3 a FROM t ORDER BY a")->GetNodeType());
    StatementFacts setOperation;
    setOperation.m_hasSetOperation = true;
    EXPECT_EQ(AE_NT_RX_TOP, Query("SELECT TOP 3 a FROM t ORDER BY a", setOperation)->GetNodeType());

    // A nested block with ORDER BY leaves it too, set operation or not.
    for (const bool hasSetOperation : {false, true})
    {
        m_scope = AEQueryScope::CreateQueryScope(*m_engine);
        SharedPtr<AEQueryScope> nested = AEQueryScope::CreateQueryScope(m_scope);
        PSParseNode* select = Parse("SELECT TOP 3 a FROM t ORDER BY a", PS_NT_SELECT_STATEMENT);
        nested->SetHasOrderBy(true);
        nested->SetHasSetOperation(hasSetOperation);
        nested->SetPtSortSpecList(Parse("SELECT TOP 3 a FROM t ORDER BY a", PS_NT_SORT_SPECIFICATION_LIST));
        AutoPtr<AERelationalExpr> query = AESelectBlockBuilder(nested).Build(select);
        EXPECT_EQ(AE_NT_RX_PROJECT, query->GetNodeType()) << hasSetOperation;
        EXPECT_EQ((std::vector<SESortSpec>{SESortSpec(0, true)}), *nested->TakeSortSpec());
    }
}

TEST_F(SelectBlockTest, PredicatesOverQueriesBuildTheirSubqueriesInNestedScopes)
{
    const struct
    {
        std::string m_condition;
        AENodeType m_predicate;
        bool m_isCorrelated;
    } cases[] = {
        {"EXISTS (SELECT k FROM u WHERE u.a = t.a)", AE_NT_BX_EXISTS, true},
        // Two columns are accepted where no value is compared.
        {"EXISTS (SELECT k, x FROM u)", AE_NT_BX_EXISTS, false},
        {"a IN (SELECT k FROM u)", AE_NT_BX_IN, false},
        {"a NOT IN (SELECT k FROM u WHERE u.x = t.b)", AE_NT_BX_IN, true},
        {"a > ANY (SELECT k FROM u)", AE_NT_BX_QUANTIFIEDCOMPARISON, false},
        {"a = ALL (SELECT k FROM u WHERE u.x > t.x)", AE_NT_BX_QUANTIFIEDCOMPARISON, true},
    };
    for (const auto& testCase : cases)
    {
        const std::string sql = "SELECT a FROM t WHERE " + testCase.m_condition;
        AutoPtr<AERelationalExpr> query = Query(sql);
        ASSERT_EQ(1u, NodesOfType(query.Get(), testCase.m_predicate).size()) << sql;
        const std::vector<AENode*> subqueries = NodesOfType(query.Get(), AE_NT_RX_SUBQUERY);
        ASSERT_EQ(1u, subqueries.size()) << sql;
        AESubQuery* subquery = subqueries[0]->GetAsRelationalExpr()->GetAsSubQuery();
        EXPECT_EQ(testCase.m_isCorrelated, subquery->IsCorrelated()) << sql;
        EXPECT_FALSE(subquery->IsInFromClause()) << sql;
        EXPECT_EQ(AE_NT_RX_PROJECT, subquery->GetChild(0)->GetNodeType()) << sql;
        // The outer block itself refers to no enclosing one.
        EXPECT_FALSE(m_scope->IsQueryCorrelated()) << sql;
    }
    EXPECT_EQ(Lines({"AEProject", "    AESelect", "        AETable: t", "        AEExistsPredicate",
                     "            AESubQuery: ", "                AEProject", "                    AESelect",
                     "                        AETable: u", "                        AEComparison: EQ",
                     "                            AEValueList", "                                AEColumn: \"u\".\"a\"",
                     "                            AEValueList", "                                AEColumn: \"t\".\"a\"",
                     "                    AEValueList", "                        AEColumn: \"u\".\"k\"",
                     "    AEValueList", "        AEColumn: \"t\".\"a\""}),
              QueryOutline("SELECT a FROM t WHERE EXISTS (SELECT k FROM u WHERE u.a = t.a)"));
}

TEST_F(SelectBlockTest, NestedBlocksProcessTheirOuterReferences)
{
    // An outer column read while the outer block builds HAVING is its
    // grouping proxy, bound to its aggregation.
    AutoPtr<AERelationalExpr> grouped =
        Query("SELECT g FROM t GROUP BY g HAVING EXISTS (SELECT k FROM u WHERE u.k = t.g)");
    AENode* subquery = NodesOfType(grouped.Get(), AE_NT_RX_SUBQUERY).at(0);
    const std::vector<AENode*> proxies = NodesOfType(subquery, AE_NT_VX_PROXYCOLUMN);
    ASSERT_EQ(1u, proxies.size());
    EXPECT_EQ(m_scope.Get(), proxies[0]->GetAsValueExpr()->GetAsProxyColumn()->GetQueryScopeResolved());
    ExpectProxiesBound(grouped.Get(), "HAVING");
    EXPECT_EQ("NonGroupingColInSelList",
              QueryRaises("SELECT g FROM t GROUP BY g HAVING EXISTS (SELECT k FROM u WHERE u.k = t.a)")
                  .GetMessageKeyOrText()
                  .GetAsUTF8());

    // Read from a select-list subquery of a block without aggregation, it is
    // registered with that block; read from WHERE, it is not.
    // (The registry's columns live in the tree.)
    AutoPtr<AERelationalExpr> plain = Query("SELECT a, (SELECT k FROM u WHERE u.x = t.x) AS v FROM t");
    ASSERT_EQ(1u, m_scope->GetSelListSubQueryColRefs().size());
    EXPECT_EQ("t.x", AEUtils::GetQColString(m_scope->GetSelListSubQueryColRefs()[0]).GetAsUTF8());
    AutoPtr<AERelationalExpr> filtered = Query("SELECT a FROM t WHERE EXISTS (SELECT k FROM u WHERE u.x = t.x)");
    EXPECT_TRUE(m_scope->GetSelListSubQueryColRefs().empty());
}

TEST_F(SelectBlockTest, SubqueriesOverGroupedColumnsCompareByTheirUnboundProxies)
{
    // The subquery's reference to the grouped t.g is the outer block's proxy,
    // still unbound while the ORDER BY keys are compared with the select
    // items; it is compared first. Each subquery opens its own table u, so
    // two of the same text are not the same value.
    const std::string subquery = "(SELECT MAX(x) FROM u WHERE t.g = u.k)";
    AutoPtr<AERelationalExpr> byExpression =
        Query("SELECT g, " + subquery + " FROM t GROUP BY g ORDER BY " + subquery);
    EXPECT_EQ(2, m_scope->GetSelectItemCount());
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{2, true}}), SortKeys());
    EXPECT_EQ(3u, byExpression->GetAsProject()->GetProjectionList()->GetChildCount());
    ExpectProxiesBound(byExpression.Get(), "by expression");

    const auto byAlias =
        QueryRaises("SELECT g, " + subquery + " AS m, " + subquery + " AS m FROM t GROUP BY g ORDER BY m");
    EXPECT_EQ("NonUniqueColRef", byAlias.GetMessageKeyOrText().GetAsUTF8());
    EXPECT_EQ("m", Parameters(byAlias));

    // The same item twice is one column.
    AutoPtr<AERelationalExpr> twice = Query("SELECT g, g AS m, g AS m FROM t GROUP BY g ORDER BY m");
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{1, true}}), SortKeys());
    ExpectProxiesBound(twice.Get(), "twice");
}

TEST_F(SelectBlockTest, GroupByPositionsNameSelectListExpressions)
{
    AutoPtr<AERelationalExpr> query = Query("SELECT a, b, SUM(c) FROM t GROUP BY a, 2");
    AEAggregate* aggregate = NodesOfType(query.Get(), AE_NT_RX_AGGREGATE).at(0)->GetAsRelationalExpr()->GetAsAggregate();
    EXPECT_EQ((AEAggregate::OrdinalReferenceMap{{1, 1}}), aggregate->GetOrdinalReferences());
    EXPECT_EQ(Lines({"AEValueList", "    AEColumn: \"t\".\"a\"", "    AEColumn: \"t\".\"b\"",
                     "    AEAggrFunction: SUM ALL", "        AEColumn: \"t\".\"c\""}),
              Outline(aggregate->GetAggregationList()));
}

TEST_F(SelectBlockTest, AFailedBuildLeavesNoScopeAlive)
{
    // The aggregation list's columns hold their scope; a block that fails
    // after GROUP BY must not keep it.
    for (const char* sql : {"SELECT a, b FROM t GROUP BY a", "SELECT a, COUNT(*) FROM t GROUP BY a ORDER BY 9"})
    {
        ASSERT_TRUE(Raised([&] { Query(sql); }).has_value()) << sql;
        // Held here alone once the fixture lets it go.
        AEQueryScope* scope = m_scope.Get();
        scope->Retain();
        m_scope = SharedPtr<AEQueryScope>();
        EXPECT_EQ(0u, scope->Release()) << sql;
    }
}

TEST_F(SelectBlockTest, MalformedBlocksAreInvalidParseTrees)
{
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidArgumentException>(
        [] { AESelectBlockBuilder builder{SharedPtr<AEQueryScope>()}; }));

    AutoPtr<PSParseNode> absent(new PSNullParseNode());
    // Each case replaces one part of a block's parse tree by a node of the
    // same tree, or by the null parse node when none is named.
    const struct
    {
        std::string m_sql;
        PSNonTerminalType m_parentKind;
        size_t m_child;
        std::optional<PSNonTerminalType> m_replacementKind;
        std::string m_source;
    } cases[] = {
        {"SELECT a FROM t", PS_NT_SELECT_STATEMENT, 2, std::nullopt, "AEBuilder/Relational/AESelectBlockBuilder"},
        {"SELECT a FROM t WHERE a = 1", PS_NT_SELECT_STATEMENT, 4, PS_NT_EQUALS_OP,
         "AEBuilder/Relational/AESelectBlockBuilder"},
        {"SELECT a FROM t WHERE a = 1 GROUP BY a", PS_NT_SELECT_STATEMENT, 5, PS_NT_WHERE_CLAUSE,
         "AEBuilder/Relational/AESelectBlockBuilder"},
        {"SELECT a FROM t GROUP BY a HAVING a = 1", PS_NT_HAVING, 0, std::nullopt,
         "AEBuilder/Relational/AESelectBlockBuilder"},
        {"SELECT TOP 1 a FROM t WHERE a = 1", PS_NT_SELECT_STATEMENT, 1, PS_NT_WHERE_CLAUSE,
         "AEBuilder/Relational/AESelectBlockBuilder"},
        {"SELECT a FROM t WHERE a = 1 ORDER BY a", PS_NT_SORT_SPECIFICATION, 1, PS_NT_WHERE_CLAUSE,
         "AEBuilder/AEOrderByListBuilder"},
    };
    for (const auto& testCase : cases)
    {
        Parse(testCase.m_sql, PS_NT_SELECT_STATEMENT);
        PSParseNode* replacement =
            testCase.m_replacementKind ? FirstOfKind(m_trees.back()->GetRootNode(), *testCase.m_replacementKind)
                                       : absent.Get();
        FirstOfKind(m_trees.back()->GetRootNode(), testCase.m_parentKind)->SetChild(testCase.m_child, replacement);
        const auto raised = Raised([&] { BuildQuery(*m_trees.back()); });
        ASSERT_TRUE(raised.has_value()) << testCase.m_sql;
        EXPECT_EQ("InvalidParseTree", raised->GetMessageKeyOrText().GetAsUTF8()) << testCase.m_sql;
        EXPECT_EQ(testCase.m_source, Parameters(*raised).substr(0, testCase.m_source.size())) << testCase.m_sql;
    }
}
