// Values, column references, select lists, GROUP BY lists and row values
// built from parsed statements through the tree builder's entry, each case
// the outline of the built tree or the error raised.
#include "statement_builder_testing.h"

#include "SQLEngine/AEBuilder/Value/AERowValueListBuilder.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace StatementBuilderTesting;

namespace {

// Builds statements from SQL text and compares the outcome as text: the outline of the tree, or
// the key and parameters of the raised error. Most tests hand ExpectAll pairs of a statement and
// its expected lines; Outcome of the base fixture then parses, builds and catches the error. What
// the outline leaves out, such as correlation flags, ordinal maps, marker numbers and type
// metadata, is read by tests that keep the built statement and walk it or ask the engine's
// context. The row value test calls two builders directly over the fixture's scope. Indentation is
// part of the comparison, four blanks to a level.
class ValueBuilderTest : public StatementBuildTest
{
protected:
    // An error case needs no separate path: ErrorOf ends its text with a newline just as TreeText
    // ends each node's line, so a one-line expectation matches either kind of outcome.
    void ExpectAll(const std::vector<std::pair<std::string, std::vector<std::string>>>& in_cases)
    {
        for (const auto& testCase : in_cases)
        {
            // A failed case does not stop the loop, and the streamed SQL tells which statement of
            // the list it was.
            EXPECT_EQ(Lines(testCase.second), Outcome(testCase.first)) << testCase.first;
        }
    }
};

// A qualified name fails as a whole. t.c names a table that is not in FROM and u.c a column that u
// (a, f) lacks, yet both raise MultiPartColNameNotBound; the unqualified c raises ColumnNotFound
// instead. An unqualified a over u and w is refused because both tables have one, and the prefix
// in w.a settles it.
TEST_F(ValueBuilderTest, ColumnsResolveThroughTheScopesOrFailNamingThemselves)
{
    ExpectAll({
        {"SELECT f FROM u", {"AEQuery", "    AEProject", "        AETable: u", "        AEValueList",
                             "            AEColumn: \"u\".\"f\""}},
        {"SELECT c FROM u", {"error: ColumnNotFound|c"}},
        {"SELECT t.c FROM u", {"error: MultiPartColNameNotBound|t.c"}},
        {"SELECT u.c FROM u", {"error: MultiPartColNameNotBound|u.c"}},
        {"SELECT a FROM u, w", {"error: NonUniqueColRef|a"}},
        {"SELECT w.a FROM u, w", {"AEQuery", "    AEProject", "        AECrossJoin", "            AETable: u",
                                  "            AETable: w", "        AEValueList", "            AEColumn: \"w\".\"a\""}},
        // Without catalogs a three-part column names a schema the source lacks.
        {"SELECT s.u.f FROM u", {"error: SchemaNotSupported"}},
    });
}


// The correlation flags of the statement's subqueries in pre-order, and the
// outer-reference flag of each column, as "sub:1", "col u.f:outer".
std::string CorrelationOf(AENode* in_root)
{
    std::string text;
    // The walk meets a select's operand and condition before the select list above them, so the
    // columns of a WHERE clause come first in the text and the outermost select list comes last.
    for (AETreeWalker walker(in_root); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (AE_NT_RX_SUBQUERY == node->GetNodeType())
        {
            text += std::string(" sub:") + (node->GetAsRelationalExpr()->GetAsSubQuery()->IsCorrelated() ? "1" : "0");
        }
        else if (AE_NT_VX_SUBQUERY == node->GetNodeType())
        {
            // The cast to a reference throws on a node of another class, so a mismatch between
            // node type and class cannot pass as an uncorrelated subquery.
            text += std::string(" vsub:") + (dynamic_cast<AEValueSubQuery&>(*node).IsCorrelated() ? "1" : "0");
        }
        else if (AE_NT_VX_COLUMN == node->GetNodeType())
        {
            AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
            // The flag belongs to the single column node and not to the column it names: u.f may
            // stand in the text once with ":outer" and once without.
            text += " " + AEUtils::GetQColString(column).GetAsUTF8() + (column->IsOuterRef() ? ":outer" : "");
        }
    }
    return text;
}

TEST_F(ValueBuilderTest, AnOuterReferenceMarksEveryScopeUpToItsOwnerCorrelated)
{
    AutoPtr<AEStatement> statement =
        Statement("SELECT f FROM u WHERE EXISTS (SELECT g FROM w WHERE EXISTS (SELECT i FROM v WHERE i = u.f))");
    // u.f is used two levels below the query that owns u, so the reference crosses both EXISTS
    // subqueries and both are marked. The rest of the text is the innermost select list (v.i), the
    // middle one (w.g) and the outer one, where u.f is local and carries no mark.
    EXPECT_EQ(" sub:1 sub:1 v.i u.f:outer v.i w.g u.f", CorrelationOf(statement.Get()));
    statement = Statement("SELECT f FROM u WHERE EXISTS (SELECT g FROM w WHERE EXISTS (SELECT i FROM v WHERE i = w.g))");
    // Here the owner of w is the middle query. The reference leaves just the innermost subquery,
    // so the first EXISTS stays uncorrelated although something inside it is correlated.
    EXPECT_EQ(" sub:0 sub:1 v.i w.g:outer v.i w.g u.f", CorrelationOf(statement.Get()));
}

TEST_F(ValueBuilderTest, StarsExpandInScopeOrderAndAliasesRename)
{
    // A bare star lists the tables in FROM order and each table's columns in table order, while
    // w.*, u.f follows the select list and puts w first. Once u has the alias y, both the table
    // line and the expanded columns say y. An alias on an item adds an AERename above the column;
    // f, without alias, stays a plain column.
    ExpectAll({
        {"SELECT * FROM u, w",
         {"AEQuery", "    AEProject", "        AECrossJoin", "            AETable: u", "            AETable: w",
          "        AEValueList", "            AEColumn: \"u\".\"a\"", "            AEColumn: \"u\".\"f\"",
          "            AEColumn: \"w\".\"a\"", "            AEColumn: \"w\".\"g\""}},
        {"SELECT w.*, u.f FROM u, w",
         {"AEQuery", "    AEProject", "        AECrossJoin", "            AETable: u", "            AETable: w",
          "        AEValueList", "            AEColumn: \"w\".\"a\"", "            AEColumn: \"w\".\"g\"",
          "            AEColumn: \"u\".\"f\""}},
        {"SELECT x.* FROM u, w", {"error: InvalidColumnPrefix|x"}},
        {"SELECT y.* FROM u y", {"AEQuery", "    AEProject", "        AETable: y as y", "        AEValueList",
                                 "            AEColumn: \"y\".\"a\"", "            AEColumn: \"y\".\"f\""}},
        {"SELECT a AS n, f FROM u",
         {"AEQuery", "    AEProject", "        AETable: u", "        AEValueList", "            AERename: n",
          "                AEColumn: \"u\".\"a\"", "            AEColumn: \"u\".\"f\""}},
    });
}

// The grouping list with its proxies, or the error of the GROUP BY clause.
TEST_F(ValueBuilderTest, GroupByItemsOrdinalsAndTheirErrors)
{
    // Expected both of GROUP BY 1 and of GROUP BY a, 1, a: an ordinal ends as the column it names,
    // and repetitions collapse into one grouping column. Below the aggregate stand the grouping
    // list and then its output list, whose proxy refers to the grouped column. The project's
    // select list holds a proxy as well and not the column itself.
    const std::vector<std::string> groupedByA = {
        "AEQuery", "    AEProject", "        AEAggregate", "            AETable: u", "            AEValueList",
        "                AEColumn: \"u\".\"a\"", "            AEValueList", "                AEProxyColumn: u.a",
        "        AEValueList", "            AEProxyColumn: u.a"};
    // Ordinals count from 1, so with one select item both 0 and 2 are out of range, and 70000,
    // which does not fit 16 bits, gets the same error. In the last case f, 2, a, f reduces to f,
    // a: 2 names f again and the final f repeats it. The grouping order is then f, a while the
    // project keeps the written order a, f.
    ExpectAll({
        {"SELECT a FROM u GROUP BY 1", groupedByA},
        {"SELECT a FROM u GROUP BY a, 1, a", groupedByA},
        {"SELECT a FROM u GROUP BY 0", {"error: GroupByPositionNumberOutOfRange"}},
        {"SELECT a FROM u GROUP BY 2", {"error: GroupByPositionNumberOutOfRange"}},
        {"SELECT a FROM u GROUP BY 70000", {"error: GroupByPositionNumberOutOfRange"}},
        {"SELECT * FROM u GROUP BY 1", {"error: GroupByPositionNumberWithStar"}},
        // A star anywhere in the select list leaves its positions uncounted.
        {"SELECT a, * FROM u GROUP BY 1", {"error: GroupByPositionNumberWithStar"}},
        {"SELECT a FROM u GROUP BY COUNT(f)", {"error: AggrFnAndSubQueryInGroupBy"}},
        {"SELECT a FROM u GROUP BY 'k'", {"error: ExprInGroupByNotRowBased"}},
        // The enclosing query's columns are out of reach in a GROUP BY.
        {"SELECT f FROM u WHERE EXISTS (SELECT g FROM w GROUP BY u.f)", {"error: MultiPartColNameNotBound|u.f"}},
        {"SELECT a, f FROM u GROUP BY f, 2, a, f",
         {"AEQuery", "    AEProject", "        AEAggregate", "            AETable: u", "            AEValueList",
          "                AEColumn: \"u\".\"f\"", "                AEColumn: \"u\".\"a\"", "            AEValueList",
          "                AEProxyColumn: u.f", "                AEProxyColumn: u.a", "        AEValueList",
          "            AEProxyColumn: u.a", "            AEProxyColumn: u.f"}},
    });
}

// The aggregate's map from grouping-list position to the 0-based select-list
// position an ordinal named, as "list:select" pairs.
TEST_F(ValueBuilderTest, OrdinalsAreMappedToTheirSelectListPositions)
{
    // The map is not part of the outline, so it is read from the aggregate node itself. Items
    // grouped by name leave no entry, which is why a text can start at a position other than 0.
    const auto mapOf = [this](const std::string& in_sql) {
        AutoPtr<AEStatement> statement = Statement(in_sql);
        std::string text;
        for (AETreeWalker walker(statement.Get()); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if (AE_NT_RX_AGGREGATE == node->GetNodeType())
            {
                for (const auto& entry : node->GetAsRelationalExpr()->GetAsAggregate()->GetOrdinalReferences())
                {
                    text += " " + std::to_string(entry.first) + ":" + std::to_string(entry.second);
                }
            }
        }
        return text;
    };
    // The item a takes grouping position 0 by name and has no entry. The ordinal 2 takes position
    // 1 and names the second select item, which is 1 when counted from 0.
    EXPECT_EQ(" 1:1", mapOf("SELECT a, f FROM u GROUP BY a, 2"));
    // Two ordinals in reverse order: position 0 holds the second select item and position 1 the
    // first, which keeps the two sides of a pair from being confused.
    EXPECT_EQ(" 0:1 1:0", mapOf("SELECT a, f FROM u GROUP BY 2, 1"));
    // A dropped repetition takes no position.
    EXPECT_EQ(" 1:0", mapOf("SELECT a, f FROM u GROUP BY f, 2, 1"));
}

// The select list of a one-table query over u, as its outline lines.
std::vector<std::string> SelectedFromU(const std::vector<std::string>& in_items)
{
    std::vector<std::string> lines = {"AEQuery", "    AEProject", "        AETable: u", "        AEValueList"};
    for (const std::string& item : in_items)
    {
        // The twelve blanks put an item at the level of a select-list entry. Lines for nodes below
        // it bring their own further blanks, counted from that level.
        lines.push_back("            " + item);
    }
    return lines;
}

// A minus sign becomes an AENegate node over the literal, which is then a signed one though its
// text still reads 5. With a plus sign the literal stays unsigned, the same line as for a bare 5.
// Computed items without alias get an AERename with a generated name, and NULL and USER count as
// such items too.
TEST_F(ValueBuilderTest, LiteralsSignsAndKeywordValues)
{
    ExpectAll({
        {"SELECT 5, -5, +5 FROM u",
         SelectedFromU({"AERename: EXPR_1", "    AELiteral: 5; Unsigned Integer Literal", "AERename: EXPR_2",
                        "    AENegate", "        AELiteral: 5; Signed Integer Literal", "AERename: EXPR_3",
                        "    AELiteral: 5; Unsigned Integer Literal"})},
        // A plus sign makes no node, so the column keeps its own name.
        {"SELECT -f, +f FROM u",
         SelectedFromU({"AERename: EXPR_1", "    AENegate", "        AEColumn: \"u\".\"f\"", "AEColumn: \"u\".\"f\""})},
        {"SELECT NULL, -NULL FROM u",
         SelectedFromU({"AERename: EXPR_1", "    AENull", "AERename: EXPR_2", "    AENegate", "        AENull"})},
        {"SELECT USER FROM u", SelectedFromU({"AERename: EXPR_1", "    AEScalarFn: USER"})},
        {"SELECT {d '2020-01-02'}, {t '10:11:12'}, {ts '2020-01-02 10:11:12'}, "
         "{guid '12345678-1234-1234-1234-123456789012'} FROM u",
         SelectedFromU({"AERename: EXPR_1", "    AELiteral: 2020-01-02; Date Literal", "AERename: EXPR_2",
                        "    AELiteral: 10:11:12; Time Literal", "AERename: EXPR_3",
                        "    AELiteral: 2020-01-02 10:11:12; Date Time Literal", "AERename: EXPR_4",
                        "    AELiteral: 12345678-1234-1234-1234-123456789012; Guid Literal"})},
    });
}

// Concatenation and addition both build AEAdd, so the two items over t differ just in their
// columns. An item with its own alias uses up no generated number: after a - f (EXPR_1) and the
// one named m, a / f is EXPR_2. A predicate used as a value is wrapped in AEBooleanValueExpr, and
// its operands are value lists even when they hold a single column.
TEST_F(ValueBuilderTest, ArithmeticConcatenationAndPredicatesAsValues)
{
    ExpectAll({
        {"SELECT s || p, a + b FROM t",
         {"AEQuery", "    AEProject", "        AETable: t", "        AEValueList", "            AERename: EXPR_1",
          "                AEAdd", "                    AEColumn: \"t\".\"s\"", "                    AEColumn: \"t\".\"p\"",
          "            AERename: EXPR_2", "                AEAdd", "                    AEColumn: \"t\".\"a\"",
          "                    AEColumn: \"t\".\"b\""}},
        {"SELECT a - f, a * f AS m, a / f FROM u",
         SelectedFromU({"AERename: EXPR_1", "    AESubtract", "        AEColumn: \"u\".\"a\"",
                        "        AEColumn: \"u\".\"f\"", "AERename: m", "    AEMultiply", "        AEColumn: \"u\".\"a\"",
                        "        AEColumn: \"u\".\"f\"", "AERename: EXPR_2", "    AEDivide",
                        "        AEColumn: \"u\".\"a\"", "        AEColumn: \"u\".\"f\""})},
        {"SELECT a = 1, a IN (1, 2) FROM u",
         SelectedFromU({"AERename: EXPR_1", "    AEBooleanValueExpr", "        AEComparison: EQ",
                        "            AEValueList", "                AEColumn: \"u\".\"a\"", "            AEValueList",
                        "                AELiteral: 1; Unsigned Integer Literal", "AERename: EXPR_2",
                        "    AEBooleanValueExpr", "        AEInPredicate", "            AEValueList",
                        "                AEColumn: \"u\".\"a\"", "            AEValueList",
                        "                AELiteral: 1; Unsigned Integer Literal",
                        "                AELiteral: 2; Unsigned Integer Literal"})},
    });
}

// Unnamed items are numbered per scope: the nested query counts from 1 again.
TEST_F(ValueBuilderTest, UnnamedItemsAreNumberedPerScope)
{
    // The subquery sits in the WHERE clause, which is built before the outer select list. With one
    // counter for the whole statement the outer items would start at EXPR_3; they start at EXPR_1,
    // and n takes no number in between.
    EXPECT_EQ(Lines({"AEQuery", "    AEProject", "        AESelect", "            AETable: u",
                     "            AEExistsPredicate", "                AESubQuery: ", "                    AEProject",
                     "                        AETable: w", "                        AEValueList",
                     "                            AERename: EXPR_1", "                                AENegate",
                     "                                    AEColumn: \"w\".\"a\"",
                     "                            AERename: EXPR_2", "                                AENegate",
                     "                                    AEColumn: \"w\".\"g\"", "        AEValueList",
                     "            AERename: EXPR_1", "                AENegate", "                    AEColumn: \"u\".\"f\"",
                     "            AERename: n", "                AENegate", "                    AEColumn: \"u\".\"a\"",
                     "            AERename: EXPR_2", "                AENegate", "                    AEColumn: \"u\".\"a\""}),
              Outcome("SELECT -f, -a AS n, -a FROM u WHERE EXISTS (SELECT -a, -g FROM w)"));
}

// Aggregate functions move into an AEAggregate below the project, and the select list refers to
// them by position from 0, so EXPR_1 stands over column #0. Without GROUP BY the aggregate shows a
// single list. A subquery inside an aggregate function raises the same error as a nested
// aggregate. In GROUP BY, aggregates and subqueries also share one key, even when the subquery is
// just an operand of an addition.
TEST_F(ValueBuilderTest, AggregatesAndTheirPlacement)
{
    ExpectAll({
        {"SELECT COUNT(*), COUNT(a), COUNT(DISTINCT a), SUM(f) FROM u",
         {"AEQuery", "    AEProject", "        AEAggregate", "            AETable: u", "            AEValueList",
          "                AECountStarAggrFunction", "                AEAggrFunction: COUNT ALL",
          "                    AEColumn: \"u\".\"a\"", "                AEAggrFunction: COUNT DISTINCT",
          "                    AEColumn: \"u\".\"a\"", "                AEAggrFunction: SUM ALL",
          "                    AEColumn: \"u\".\"f\"", "        AEValueList", "            AERename: EXPR_1",
          "                AEProxyColumn: AEAggregate - column #0", "            AERename: EXPR_2",
          "                AEProxyColumn: AEAggregate - column #1", "            AERename: EXPR_3",
          "                AEProxyColumn: AEAggregate - column #2", "            AERename: EXPR_4",
          "                AEProxyColumn: AEAggregate - column #3"}},
        {"SELECT SUM(AVG(a)) FROM u", {"error: NestedAggrFunctionNotAllowed"}},
        {"SELECT SUM((SELECT g FROM w)) FROM u", {"error: NestedAggrFunctionNotAllowed"}},
        {"SELECT a FROM u WHERE SUM(f) > 1", {"error: AggrFunctionInWhere"}},
        {"SELECT a FROM u WHERE COUNT(*) > 1", {"error: AggrFunctionInWhere"}},
        {"SELECT u.a FROM u JOIN w ON SUM(u.f) > 1", {"error: AggrFunctionInOn"}},
        {"SELECT a FROM u GROUP BY SUM(f)", {"error: AggrFnAndSubQueryInGroupBy"}},
        {"SELECT a FROM u GROUP BY a + (SELECT g FROM w)", {"error: AggrFnAndSubQueryInGroupBy"}},
    });
}

// The limit of one column holds for the subquery's result, so a set operation is accepted too when
// it yields one. Its result column is called g after the left operand, although the right one
// selects f.
TEST_F(ValueBuilderTest, ScalarSubqueriesYieldOneColumn)
{
    ExpectAll({
        {"SELECT (SELECT g FROM w) FROM u",
         SelectedFromU({"AERename: EXPR_1", "    AEValueSubQuery", "        AEProject", "            AETable: w",
                        "            AEValueList", "                AEColumn: \"w\".\"g\""})},
        {"SELECT (SELECT a, g FROM w) FROM u", {"error: MultiExprsInSubQuery"}},
        {"SELECT (SELECT g FROM w INTERSECT SELECT f FROM u) FROM u",
         SelectedFromU({"AERename: EXPR_1", "    AEValueSubQuery", "        AEIntersect [g]", "            AEProject",
                        "                AETable: w", "                AEValueList",
                        "                    AEColumn: \"w\".\"g\"", "            AEProject", "                AETable: u",
                        "                AEValueList", "                    AEColumn: \"u\".\"f\""})},
    });
}

TEST_F(ValueBuilderTest, MarkersAreNumberedAsWrittenAndRegisteredInThatOrder)
{
    AutoPtr<AEStatement> statement = Statement("SELECT a + ? FROM u WHERE a = ? AND f > ?");
    std::vector<unsigned> registered;
    // The numbers are read from the context because the order of registration is under test. A
    // walk of the tree would meet the markers as 2, 3, 1, the WHERE clause lying below the
    // project's select list.
    for (AEParameter* parameter : m_engine->GetContext()->GetParameters())
    {
        registered.push_back(parameter->GetIndex());
    }
    // Markers keep their written numbers. The WHERE clause is built before
    // the select list, but the sources of a set come in marker order: the
    // markers are registered in the order of their numbers.
    EXPECT_EQ((std::vector<unsigned>{1, 2, 3}), registered);
}

TEST_F(ValueBuilderTest, UserIsAWideStringOf128)
{
    AutoPtr<AEStatement> statement = Statement("SELECT USER FROM u");
    AEValueExpr* user = nullptr;
    for (AETreeWalker walker(statement.Get()); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        // The last scalar function met is kept; the statement has just one. The pointer leads into
        // the tree, so the statement has to stay alive until the checks are done.
        user = (AE_NT_VX_SCALAR_FN == node->GetNodeType()) ? node->GetAsValueExpr() : user;
    }
    // Stops the test when no scalar function was found, since the lines below dereference the
    // pointer.
    ASSERT_NE(nullptr, user);
    EXPECT_EQ(SQL_WVARCHAR, user->GetMetadata()->GetSqlType());
    EXPECT_EQ(128u, user->GetMetadata()->GetLengthOrIntervalPrecision());
}

// A row value builds its items in order, DEFAULT among them; a bare
// identifier reached as a value is the character string it spells.
TEST_F(ValueBuilderTest, RowValuesAndIdentifiersAsValues)
{
    // The row builder gets the row's parse node alone, so the result is a bare value list with no
    // INSERT around it. DEFAULT and NULL become nodes of their own and keep their places in the
    // row.
    AutoPtr<AEValueList> row =
        AERowValueListBuilder(m_scope).Build(Parse("INSERT INTO u VALUES (DEFAULT, 1, NULL)", PS_NT_ROW_VALUE_LIST));
    EXPECT_EQ(Lines({"AEValueList", "    AEDefault", "    AELiteral: 1; Unsigned Integer Literal", "    AENull"}),
              TreeText(row.Get()));
    // Child 1 of the derived column is its alias n, an identifier that names no column here. The
    // value builder gives back a literal with that spelling and no column reference or lookup
    // error.
    PSParseNode* alias = Parse("SELECT a AS n FROM u", PS_NT_DERIVED_COLUMN)->GetChild(1);
    SharedPtr<AEValueExpr> text = AEValueExprBuilder(m_scope).Build(alias);
    // The two checks below call GetAsLiteral, so another node type has to end the test here.
    ASSERT_EQ(AE_NT_VX_LITERAL, text->GetNodeType());
    EXPECT_EQ(PS_LT_CHAR_STR, text->GetAsLiteral()->GetLiteralType());
    EXPECT_EQ("n", text->GetAsLiteral()->GetLiteralValue().GetAsUTF8());
}

} // namespace
