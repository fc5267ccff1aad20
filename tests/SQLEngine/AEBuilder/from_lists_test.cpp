// FROM lists through the tree builder's entry: cross joins nested to the
// left, correlation names and column alias lists registered in the scope,
// derived tables with and without a name, and table names completed and
// reported as the connection's catalog and schema support decide.
#include "statement_builder_testing.h"

#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Relational/AETableRefBuilder.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/Parser/PSNullParseNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace StatementBuilderTesting;

namespace {

class FromListTest : public StatementBuildTest
{
protected:
    void ExpectAll(const std::vector<std::pair<std::string, std::vector<std::string>>>& in_cases)
    {
        for (const auto& testCase : in_cases)
        {
            EXPECT_EQ(Lines(testCase.second), Outcome(testCase.first)) << testCase.first;
        }
    }
};

TEST_F(FromListTest, ReferencesJoinLeftDeepUnderTheirNames)
{
    ExpectAll({
        {"SELECT u.a FROM u",
         {"AEQuery", "    AEProject", "        AETable: u", "        AEValueList",
          "            AEColumn: \"u\".\"a\""}},
        {"SELECT u.a FROM t, u, w",
         {"AEQuery", "    AEProject", "        AECrossJoin", "            AECrossJoin", "                AETable: t",
          "                AETable: u", "            AETable: w", "        AEValueList",
          "            AEColumn: \"u\".\"a\""}},
        // The correlation name replaces the table's name in the scope.
        {"SELECT x.a FROM u x",
         {"AEQuery", "    AEProject", "        AETable: x as x", "        AEValueList",
          "            AEColumn: \"x\".\"a\""}},
        {"SELECT u.a FROM u x", {"error: MultiPartColNameNotBound|u.a"}},
        {"SELECT * FROM t x, u x", {"error: TableOrCorNameNotUnique|x"}},
        {"SELECT * FROM u, u", {"error: TableOrCorNameNotUnique|u"}},
        {"SELECT p, x.q FROM u x (p, q)",
         {"AEQuery", "    AEProject", "        AETable: x as x", "        AEValueList",
          "            AEColumn: \"x\".\"p\"", "            AEColumn: \"x\".\"q\""}},
        {"SELECT * FROM u x (p, q, r)", {"error: CorrelationSpecInvalidNumColumns|x|2|3"}},
        {"SELECT y.n FROM (SELECT a AS n FROM u) y",
         {"AEQuery", "    AEProject", "        AESubQuery: y as y", "            AEProject",
          "                AETable: u", "                AEValueList", "                    AERename: n",
          "                        AEColumn: \"u\".\"a\"", "        AEValueList", "            AEColumn: \"y\".\"n\""}},
        {"SELECT y.m FROM (SELECT a FROM u) y (m)",
         {"AEQuery", "    AEProject", "        AESubQuery: y as y", "            AEProject",
          "                AETable: u", "                AEValueList", "                    AEColumn: \"u\".\"a\"",
          "        AEValueList", "            AEColumn: \"y\".\"m\""}},
    });
}

TEST_F(FromListTest, ADerivedTableWithoutANameGetsAGeneratedOneAndIsRegistered)
{
    AutoPtr<AEStatement> statement = Statement("SELECT f FROM (SELECT a, f FROM u) WHERE a = 1");
    AENode* derived = nullptr;
    for (AETreeWalker walker(statement.Get()); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        derived = (AE_NT_RX_SUBQUERY == node->GetNodeType()) ? node : derived;
    }
    ASSERT_NE(nullptr, derived);
    const tavro_wstring& name = derived->GetAsRelationalExpr()->GetAsNamedRelationalExpr()->GetCorName();
    EXPECT_EQ(30u, name.GetLength());
    EXPECT_TRUE(derived->GetAsRelationalExpr()->GetAsSubQuery()->IsInFromClause());
    EXPECT_FALSE(derived->GetAsRelationalExpr()->GetAsSubQuery()->IsCorrelated());
}

TEST_F(FromListTest, MissingTablesAreNamedAsTheConnectionQualifiesThem)
{
    const struct
    {
        bool m_catalogs;
        bool m_schemas;
        std::wstring m_current;
        std::string m_sql;
        std::string m_error;
        // The name OpenTable was asked for, or "" when it was not called.
        std::string m_opened;
    } cases[] = {
        {false, false, L"", "SELECT * FROM nosuch", "error: TableOrViewNotFound|nosuch", "..nosuch 0"},
        // The current catalog completes an unqualified name too, though the
        // message names the table alone.
        {true, true, L"c", "SELECT * FROM nosuch", "error: TableOrViewNotFound|nosuch", "c..nosuch 0"},
        {true, true, L"c", "SELECT * FROM s.nosuch", "error: TableOrViewNotFound|c:s:nosuch", "c.s.nosuch 0"},
        {true, true, L"c", "SELECT * FROM k.s.nosuch", "error: TableOrViewNotFound|k:s:nosuch", "k.s.nosuch 0"},
        // Without schemas the one qualifier is the catalog.
        {true, false, L"c", "SELECT * FROM s.nosuch", "error: TableOrViewNotFound|s::nosuch", "s..nosuch 0"},
        {false, true, L"", "SELECT * FROM k.s.u", "error: CatalogNotSupported", ""},
        {false, false, L"", "SELECT * FROM s.u", "error: SchemaNotSupported", ""},
    };
    for (const auto& testCase : cases)
    {
        Names(testCase.m_catalogs, testCase.m_schemas, L":", testCase.m_current);
        m_catalog->m_openRequests.clear();
        EXPECT_EQ(testCase.m_error + "\n", Outcome(testCase.m_sql)) << testCase.m_sql;
        EXPECT_EQ(testCase.m_opened.empty() ? std::vector<std::string>() : std::vector<std::string>{testCase.m_opened},
                  m_catalog->m_openRequests)
            << testCase.m_sql;
    }
}

TEST_F(FromListTest, TablesAreOpenedInTheScopesOpenType)
{
    BuildFrom("SELECT * FROM u", m_scope);
    m_scope->SetTableOpenType(TABLE_OPEN_READ_WRITE);
    PSParseNode* name = Parse("SELECT * FROM w", PS_NT_TABLE_NAME);
    AutoPtr<AERelationalExpr> table = AETableNameBuilder(m_scope, true).Build(name);
    EXPECT_EQ((std::vector<std::string>{"..u 0", "..w 1"}), m_catalog->m_openRequests);
    // Given a correlation name by its caller, the table is not registered
    // (a second w goes in), else it is (a second u does not).
    PSParseNode* again = Parse("SELECT * FROM w", PS_NT_TABLE_NAME);
    EXPECT_EQ("", ErrorOf([&] { AETableNameBuilder(m_scope, false).Build(again); }));
    PSParseNode* twice = Parse("SELECT * FROM u", PS_NT_TABLE_NAME);
    EXPECT_EQ("error: TableOrCorNameNotUnique|u\n", ErrorOf([&] { AETableNameBuilder(m_scope, false).Build(twice); }));
}

TEST_F(FromListTest, ReferenceNodesOfShapesTheParserDoesNotGive)
{
    AutoPtr<PSParseNode> absent(new PSNullParseNode());
    // An alias list without a correlation name.
    PSParseNode* reference = Parse("SELECT * FROM u x (p, q)", PS_NT_TABLE_REFERENCE);
    reference->SetChild(1, absent.Get());
    EXPECT_EQ("error: InvalidParseTree|AEBuilder/Relational/AETableRefBuilder\n",
              ErrorOf([&] { AETableRefBuilder(m_scope).Build(reference); }));
    // A table name without a qualifier node is unqualified.
    Names(true, true, L".", L"c");
    PSParseNode* name = Parse("SELECT * FROM s.nosuch", PS_NT_TABLE_NAME);
    name->SetChild(0, absent.Get());
    EXPECT_EQ("error: TableOrViewNotFound|nosuch\n", ErrorOf([&] { AETableNameBuilder(m_scope, false).Build(name); }));
    // An empty FROM list.
    AutoPtr<PSParseNode> empty(new PSNonTerminalParseNode(PS_NT_TABLE_REFERENCE_LIST));
    EXPECT_EQ("error: InvalidParseTree|AEBuilder/Relational/AETableRefListBuilder\n",
              ErrorOf([&] { AETableRefListBuilder(m_scope).Build(empty.Get()); }));
    EXPECT_THROW(AETableRefBuilder(SharedPtr<AEQueryScope>()), SEInvalidArgumentException);
    EXPECT_THROW(AETableNameBuilder(SharedPtr<AEQueryScope>(), false), SEInvalidArgumentException);
}

} // namespace
