// PIVOT and UNPIVOT clauses of FROM lists built from parsed statements over
// the scope of the enclosing block: generated pivot columns and their names,
// the aggregation rules, name resolution in the clause's own scope, the
// registration under a written or random correlation name, derived column
// lists, the NULLS option, IN groups and columns foreign to the operand.
#include "statement_kind_testing.h"

#include "SQLEngine/AEBuilder/AEQColumnName.h"
#include "SQLEngine/AEBuilder/Relational/AEPivotBuilder.h"
#include "SQLEngine/AEBuilder/Relational/AEUnpivotBuilder.h"
#include "SQLEngine/AETree/Relational/AEPivot.h"
#include "SQLEngine/AETree/Relational/AEUnpivot.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/Parser/PSNullParseNode.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using namespace StatementKindTesting;
using FerrowTest::Parameters;
using FerrowTest::Raised;

namespace {

// Parses a whole SELECT, builds its FROM list in a real query scope and compares the resulting
// node with expected column names, tree outlines or error keys. From and NestedFrom build the list
// and hand back its last item, while Resolved then asks the scope which relation a name leads to.
// These steps share m_scope and m_relations, so Resolved has to follow the build whose names it
// checks. Error tests wrap the same calls in Key or Raised, and the last one calls the builders
// directly on altered parse nodes.
class PivotBuildersTest : public StatementKindTest
{
protected:
    // The last FROM item of the statement, built in a fresh topmost scope
    // after the items before it.
    AERelationalExpr* From(const std::string& in_sql)
    {
        // A new scope for each call lets one test build several statements that reuse a name such
        // as p without meeting the earlier registration.
        m_scope = AEQueryScope::CreateQueryScope(*m_engine);
        BuildFrom(in_sql, m_scope);
        // The raw pointer is borrowed from m_relations, so it is usable only while that list still
        // holds the node.
        return m_relations.back().Get();
    }

    // The statement's last FROM item built in a block nested in one whose
    // FROM list is w and which builds its WHERE clause.
    AERelationalExpr* NestedFrom(const std::string& in_sql)
    {
        m_scope = AEQueryScope::CreateQueryScope(*m_engine);
        BuildFrom("SELECT * FROM w", m_scope);
        // The list of w has to be finished and the clause moved on before the inner block is
        // built. Tables of a list still under construction are not visible to names, whereas g of
        // w must be found from inside.
        m_scope->SetCurrentClause(AE_QS_WHERE);
        // The inner scope goes straight to BuildFrom and is not kept. m_scope remains the outer
        // block, so Resolved after NestedFrom would search the outer block and not the one holding
        // the clause.
        BuildFrom(in_sql, AEQueryScope::CreateQueryScope(m_scope));
        return m_relations.back().Get();
    }

    std::vector<std::string> Columns(const std::string& in_sql) { return ColumnNames(*From(in_sql)); }

    static std::vector<std::string> ColumnNames(const AERelationalExpr& in_relation)
    {
        std::vector<std::string> names;
        for (uint16_t index = 0; index < in_relation.GetColumnCount(); ++index)
        {
            names.push_back(in_relation.GetColumn(index)->GetColumnMetadata()->m_name.GetAsUTF8());
        }
        return names;
    }

    // The relation a name resolves to in the enclosing scope, once its FROM
    // list is built.
    AENamedRelationalExpr* Resolved(const std::string& in_table, const std::string& in_column)
    {
        // Names are looked up as a WHERE clause would see them, after the FROM list. The scope
        // stays in this clause afterwards; the next From replaces it. An empty in_table makes an
        // unqualified name, and a name that cannot be resolved raises out of this helper.
        m_scope->SetCurrentClause(AE_QS_WHERE);
        AEQColumnName name;
        name.m_tableName = tavro_wstring(in_table);
        name.m_columnName = tavro_wstring(in_column);
        AEColumnInfo info;
        m_scope->ResolveColumn(name, info);
        return info.GetNamedRelationalExpr();
    }

    static bool IsRandomName(const tavro_wstring& in_name)
    {
        const std::string name = in_name.GetAsUTF8();
        bool isAlphanumeric = true;
        for (const char character : name)
        {
            // The cast matters because std::isalnum is undefined for negative values, which a
            // plain char can hold for bytes outside ASCII.
            isAlphanumeric = isAlphanumeric && (0 != std::isalnum(static_cast<unsigned char>(character)));
        }
        // The length test also rejects an empty name, for which the loop would leave
        // isAlphanumeric true.
        return (30u == name.size()) && isAlphanumeric;
    }
};

} // namespace

TEST_F(PivotBuildersTest, GeneratedColumnsFollowTheImplicitGroupingColumnsAndAreNamedByEntryAndAlias)
{
    struct Case
    {
        std::string m_pivot;
        std::vector<std::string> m_columns;
    };
    // Operand columns used by neither an aggregate nor FOR come first, in table order: SUM(amount)
    // FOR quarter leaves region, units and a. COUNT(*) uses no column, so amount stays as well. A
    // generated name is the entry's alias, or its values joined by an underscore, plus an
    // underscore and the aggregate's alias if it has one: 'x' with s gives x_s, and ('x', 'n')
    // gives x_n.
    const Case cases[] = {
        {"SUM(amount) FOR quarter IN ('x', 'y')", {"region", "units", "a", "x", "y"}},
        {"SUM(amount) AS s FOR quarter IN ('x', 'y')", {"region", "units", "a", "x_s", "y_s"}},
        {"SUM(amount) AS s FOR quarter IN ('x' AS k, 'y' AS m)", {"region", "units", "a", "k_s", "m_s"}},
        // One aggregate of two without alias; aggregate by aggregate.
        {"SUM(amount), MAX(units) AS n FOR quarter IN ('x', 'y')", {"region", "a", "x", "y", "x_n", "y_n"}},
        {"COUNT(*) FOR quarter IN ('x')", {"region", "amount", "units", "a", "x"}},
        // Two FOR columns and entries of two values.
        {"SUM(amount) FOR (quarter, region) IN (('x', 'n'), ('y', 's') AS ys)", {"units", "a", "x_n", "ys"}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_columns, Columns("SELECT * FROM sales PIVOT (" + c.m_pivot + ") AS p")) << c.m_pivot;
    }
}

TEST_F(PivotBuildersTest, AggregationsMustBeAggregatesAndAllButOneNamed)
{
    // Two aggregates without alias would both name their column x for the entry 'x'. A single
    // unnamed one is still distinct, as the case with SUM(amount) and MAX(units) AS n above shows.
    EXPECT_EQ("AggrFunctionAliasInPivot",
              Key([&] { From("SELECT * FROM sales PIVOT (SUM(amount), MAX(units) FOR quarter IN ('x')) AS p"); }));
    for (const std::string& aggregation : {std::string("SUM(amount) + 1"), std::string("amount")})
    {
        const auto raised = Raised(
            [&] { From("SELECT * FROM sales PIVOT (" + aggregation + " FOR quarter IN ('x')) AS p"); });
        // Stops the test here if nothing was raised, since the next line dereferences the
        // optional.
        ASSERT_TRUE(raised.has_value()) << aggregation;
        EXPECT_EQ("InvalidParseTree", raised->GetMessageKeyOrText().GetAsUTF8()) << aggregation;
    }
    // A bare column is built and then refused by the pivot builder itself.
    const auto column =
        Raised([&] { From("SELECT * FROM sales PIVOT (amount FOR quarter IN ('x')) AS p"); });
    ASSERT_TRUE(column.has_value());
    // The first 35 characters are exactly the builder's path, which shows where the refusal came
    // from. Whatever follows it in the parameters is left uncompared.
    EXPECT_EQ("AEBuilder/Relational/AEPivotBuilder", Parameters(*column).substr(0, 35));
}

TEST_F(PivotBuildersTest, NamesResolveInThePivotsScopeFirstThenOutward)
{
    // a is a column of sales and of the enclosing block's w; g only of w,
    // found outward.
    AERelationalExpr* pivot = NestedFrom("SELECT * FROM sales PIVOT (SUM(a) AS s, MAX(g) AS m FOR quarter IN ('x')) AS p");
    // Both sales and w have a column a, and the outline shows the inner one chosen. The aliases
    // appear as AERename nodes around the aggregates.
    EXPECT_EQ(Lines({"AEPivot: p",
                     "    AETable: sales",
                     "    AEValueList",
                     "        AERename: s",
                     "            AEAggrFunction: SUM ALL",
                     "                AEColumn: \"sales\".\"a\"",
                     "        AERename: m",
                     "            AEAggrFunction: MAX ALL",
                     "                AEColumn: \"w\".\"g\"",
                     "    AEValueList",
                     "        AEColumn: \"sales\".\"quarter\"",
                     "    AEPivotColumnList",
                     "        AEPivotColumn",
                     "            AEValueList",
                     "                AELiteral: x; Character String Literal"}),
              Outline(pivot));
    // SUM(a) uses up the a of sales, so a is no longer a grouping column, while amount, unused
    // here, remains one. MAX(g) reads a column of w and therefore removes nothing from the
    // operand's columns.
    EXPECT_EQ((std::vector<std::string>{"region", "amount", "units", "x_s", "x_m"}), ColumnNames(*pivot));
}

TEST_F(PivotBuildersTest, ThePivotIsRegisteredInTheEnclosingScopeUnderItsName)
{
    AERelationalExpr* named = From("SELECT * FROM sales PIVOT (SUM(amount) FOR quarter IN ('x')) AS p");
    EXPECT_EQ(named, Resolved("p", "x"));
    // The unqualified region must lead to the pivot itself and not to sales, whose column it
    // passes on.
    EXPECT_EQ(named, Resolved("", "region"));

    // Without a name, under a random one of 30 letters and digits.
    AERelationalExpr* unnamed = From("SELECT * FROM sales PIVOT (SUM(amount) FOR quarter IN ('x'))");
    // Kept in a local because the From call below builds a new scope and a new pivot, whose name
    // is compared with this one.
    const tavro_wstring name = unnamed->GetAsNamedRelationalExpr()->GetCorName();
    EXPECT_TRUE(IsRandomName(name)) << name.GetAsUTF8();
    EXPECT_EQ(unnamed, Resolved(name.GetAsUTF8(), "x"));
    // The same text built twice gives two different names, so the name is not derived from the
    // statement.
    EXPECT_NE(name, From("SELECT * FROM sales PIVOT (SUM(amount) FOR quarter IN ('x'))")
                        ->GetAsNamedRelationalExpr()
                        ->GetCorName());
}

TEST_F(PivotBuildersTest, ADerivedColumnListRenamesEveryColumn)
{
    const std::string pivot = "SELECT * FROM sales PIVOT (COUNT(*) FOR quarter IN ('x')) AS p ";
    // COUNT(*) leaves region, amount, units and a as grouping columns and x is generated, so five
    // names are needed. They replace the old ones by position, which makes c the generated column.
    EXPECT_EQ((std::vector<std::string>{"r", "m", "n", "k", "c"}), Columns(pivot + "(r, m, n, k, c)"));
    EXPECT_EQ(m_relations.back().Get(), Resolved("p", "c"));
    const auto raised = Raised([&] { From(pivot + "(r, m)"); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ("CorrelationSpecInvalidNumColumns", raised->GetMessageKeyOrText().GetAsUTF8());
    // The parameters are the correlation name, the number of columns the pivot has and the number
    // of names written.
    EXPECT_EQ("p|5|2", Parameters(*raised));
}

TEST_F(PivotBuildersTest, DerivedColumnListsAreReadAsWritten)
{
    PSParseNode* list =
        Parse("SELECT * FROM sales PIVOT (COUNT(*) FOR quarter IN ('x')) AS p (r, \"M\")", PS_NT_COLUMN_NAME_LIST);
    const std::vector<tavro_wstring> names = GetRenamedColumnNames(list);
    ASSERT_EQ(2u, names.size());
    // An unquoted name keeps its case, and a quoted one loses just its quotes.
    EXPECT_EQ("r", names[0].GetAsUTF8());
    EXPECT_EQ("M", names[1].GetAsUTF8());
    // A null pointer and a null parse node both count as a missing argument. A real node of the
    // wrong kind, tried last, is reported as a faulty tree instead.
    EXPECT_EQ("InvalidArgument", Key([&] { GetRenamedColumnNames(nullptr); }));
    PSNullParseNode absent;
    EXPECT_EQ("InvalidArgument", Key([&] { GetRenamedColumnNames(&absent); }));
    PSParseNode* notAList = Parse("SELECT * FROM sales PIVOT (COUNT(*) FOR quarter IN ('x')) AS p (r, \"M\")",
                                  PS_NT_PIVOT_COLUMN_LIST);
    EXPECT_EQ("InvalidParseTree", Key([&] { GetRenamedColumnNames(notAList); }));
}

TEST_F(PivotBuildersTest, TheNullsOptionDecidesWhetherNullRowsStay)
{
    struct Case
    {
        std::string m_option;
        bool m_includeNulls;
    };
    // Leaving the option out must give the same result as EXCLUDE NULLS.
    for (const Case& c : {Case{"", false}, Case{"EXCLUDE NULLS ", false}, Case{"INCLUDE NULLS ", true}})
    {
        AERelationalExpr* unpivot =
            From("SELECT * FROM quarters UNPIVOT " + c.m_option + "(m FOR u IN (q1, q2)) AS v");
        EXPECT_EQ(c.m_includeNulls, unpivot->GetAsUnpivot()->IsIncludeNulls()) << c.m_option;
        // The columns do not depend on the option. Those not named in an IN group keep their
        // order, then come the measure column m and the FOR column u.
        EXPECT_EQ((std::vector<std::string>{"id", "q3", "q4", "m", "u"}), ColumnNames(*unpivot)) << c.m_option;
    }
}

TEST_F(PivotBuildersTest, UnpivotGroupsMayMixAliasListsAndNamesStayAsWritten)
{
    // Two measure columns require two columns in every group, and the single FOR column means one
    // value in an alias list.
    AERelationalExpr* unpivot =
        From("SELECT * FROM quarters UNPIVOT ((Amount, \"Units\") FOR (Half) IN ((q1, q2) AS ('first'), (q3, q4))) v");
    AEUnpivot& node = *unpivot->GetAsUnpivot();
    EXPECT_EQ(Lines({"AEUnpivot: Alias=\"v\" MeasureCols={\"Amount\",\"Units\"} UnpivotCols={\"Half\"}",
                     "    AETable: quarters",
                     "    AEUnpivotGroupDefinitionList",
                     "        AEUnpivotGroupDefinition",
                     "            AEValueList",
                     "                AEColumn: \"quarters\".\"q1\"",
                     "                AEColumn: \"quarters\".\"q2\"",
                     "            AEValueList",
                     "                AELiteral: first; Character String Literal",
                     "        AEUnpivotGroupDefinition",
                     "            AEValueList",
                     "                AEColumn: \"quarters\".\"q3\"",
                     "                AEColumn: \"quarters\".\"q4\""}),
              Outline(unpivot));
    // The alias list is an optional second child: the first group has it and the second does not.
    // Code reading a group's aliases must check the child count first.
    EXPECT_EQ(2u, node.GetGroupDefinitionList()->GetChild(0)->GetChildCount());
    EXPECT_EQ(1u, node.GetGroupDefinitionList()->GetChild(1)->GetChildCount());
    // The two groups use up q1 to q4, so id is the only operand column left.
    EXPECT_EQ((std::vector<std::string>{"id", "Amount", "Units", "Half"}), ColumnNames(node));
    EXPECT_EQ(unpivot, Resolved("v", "Half"));
}

TEST_F(PivotBuildersTest, AGroupColumnOfAnotherTableIsRefused)
{
    // Another table of the same FROM list is not visible while the list is
    // built.
    EXPECT_EQ("ColumnNotFound", Key([&] { From("SELECT * FROM w, quarters UNPIVOT (m FOR u IN (q1, g)) AS v"); }));
    // A table of the enclosing block's FROM list is, and is refused.
    const auto raised = Raised([&] { NestedFrom("SELECT * FROM quarters UNPIVOT (m FOR u IN (q1, g)) AS v"); });
    // Here g does resolve, outward to w, so the refusal comes from the check that a group column
    // belongs to the operand and carries a different key from the failed lookup above.
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ("ColumnNotReferToUnpivotOperand", raised->GetMessageKeyOrText().GetAsUTF8());
    EXPECT_EQ(Tavro::Support::DIAG_COLUMN_NOT_FOUND, raised->GetStateKey());
    EXPECT_EQ("g", Parameters(*raised));
    // A joined operand's columns are those of its tables, which the node
    // cannot read as its operand's.
    const auto joined = Raised(
        [&] { From("SELECT * FROM quarters JOIN u ON quarters.id = u.a UNPIVOT (m FOR x IN (q1, q2)) AS v"); });
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ("ColumnNotReferToUnpivotOperand", joined->GetMessageKeyOrText().GetAsUTF8());
    // q1 is the first column of the group, so the refusal already happens there and q2 is not the
    // one reported.
    EXPECT_EQ("q1", Parameters(*joined));
    // Nothing is registered under the failed clause's name.
    EXPECT_EQ("MultiPartColNameNotBound", Key([&] { Resolved("v", "m"); }));
}

TEST_F(PivotBuildersTest, AnUnnamedUnpivotIsRegisteredUnderARandomName)
{
    // The unpivot has no AS name, so its columns can be qualified only by the generated one, which
    // is read back from the node below.
    AERelationalExpr* unpivot = From("SELECT * FROM quarters UNPIVOT (m FOR u IN (q1, q2))");
    const tavro_wstring name = unpivot->GetAsNamedRelationalExpr()->GetCorName();
    EXPECT_TRUE(IsRandomName(name)) << name.GetAsUTF8();
    EXPECT_EQ(unpivot, Resolved(name.GetAsUTF8(), "u"));
}

TEST_F(PivotBuildersTest, TheBuildersRefuseANullScopeAndFaultyClauses)
{
    // Build is not called, so the refusal has to come from the constructor.
    EXPECT_EQ("InvalidArgument", Key([&] { AEPivotBuilder(SharedPtr<AEQueryScope>()); }));
    EXPECT_EQ("InvalidArgument", Key([&] { AEUnpivotBuilder(SharedPtr<AEQueryScope>()); }));

    AutoPtr<PSParseNode> absent(new PSNullParseNode());
    PSParseNode* pivot = Parse("SELECT * FROM sales PIVOT (COUNT(*) FOR quarter IN ('x')) AS p", PS_NT_PIVOT_CLAUSE);
    // The parser would not yield a clause lacking this part, so the parsed tree is altered by hand
    // to reach the builder's own shape check.
    pivot->SetChild(1, absent.Get());
    // The builders are called without BuildFrom here, so the test puts the scope into its FROM
    // clause itself. The unpivot case below relies on the same setting.
    m_scope->SetCurrentClause(AE_QS_FROM);
    const auto noForColumns = Raised([&] { AEPivotBuilder(m_scope).Build(pivot); });
    ASSERT_TRUE(noForColumns.has_value());
    EXPECT_EQ("InvalidParseTree", noForColumns->GetMessageKeyOrText().GetAsUTF8());

    PSParseNode* unpivot = Parse("SELECT * FROM quarters UNPIVOT (m FOR u IN (q1)) AS v", PS_NT_UNPIVOT_CLAUSE);
    // The node from position 1 now also stands at position 0, where the NULLS option is expected,
    // giving the builder a node of the wrong kind and not a missing one.
    unpivot->SetChild(0, unpivot->GetChild(1));
    const auto badOption = Raised([&] { AEUnpivotBuilder(m_scope).Build(unpivot); });
    ASSERT_TRUE(badOption.has_value());
    EXPECT_EQ("InvalidParseTree", badOption->GetMessageKeyOrText().GetAsUTF8());
    // As with the pivot builder, the compared prefix is the length of the path, here 37
    // characters.
    EXPECT_EQ("AEBuilder/Relational/AEUnpivotBuilder", Parameters(*badOption).substr(0, 37));
}
