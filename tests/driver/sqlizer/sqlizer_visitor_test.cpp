// The tree visitor over statements built from SQL text, with a generator
// whose handlers record their calls: the text of a node, the names written
// around and instead of nodes, the refusal of node types without a handler,
// the text kept after a failure, and trees as deep as the builder allows on
// a small thread stack.
#include "sqlizer_testing.h"

#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>

using namespace SQLizerTesting;

namespace {

TEST_F(SQLizerTest, ALiteralIsWrittenAsItsText)
{
    RecordingSQLizer& generator = Generator("SELECT 1 FROM t");
    Scopes(generator);
    SQLizerAETreeVisitor& visitor = generator.GetTreeVisitor();
    EXPECT_EQ("", visitor.GetQueryString());
    First(AE_NT_VX_LITERAL)->AcceptVisitor(visitor);
    EXPECT_EQ("1", visitor.GetQueryString());
}

TEST_F(SQLizerTest, TablesAndAliasedColumnsAreFollowedByTheirNames)
{
    RecordingSQLizer& generator = Generator("SELECT a, b AS y FROM t");
    std::string text = "untouched";
    generator.Generate(text);
    // The table is written in FROM with its correlation name after two
    // blanks, the rename in the select list with its alias.
    EXPECT_EQ("Query(Project(Table()  AS \"C_74\",ValueList(a,Rename(b) AS \"C_79\")))", text);
    generator.GetPropertyManager().RemoveGlobalProperty(SQLIZER_PROP_AS_BEFORE_TABLE_CORRNAME);
    generator.Generate(text);
    EXPECT_EQ("Query(Project(Table()  \"C_74\",ValueList(a,Rename(b) AS \"C_79\")))", text);
}

TEST_F(SQLizerTest, ANodeWrittenAsItsCorrelationNameIsNotVisited)
{
    RecordingSQLizer& generator = Generator("SELECT 1 FROM (SELECT a FROM t) s WHERE s.a = 2");
    generator.GetPropertyManager().SetGlobalProperty(SQLIZER_PROP_EXPLICIT_COLUMN_ALIASES);
    std::string text;
    generator.Generate(text);
    EXPECT_EQ("Query(Project(Select(SubQuery(Project(Table()  AS \"C_74\",ValueList(a AS \"C_43\")))  AS \"C_73\","
              "Comparison(ValueList(\"C_43\"),ValueList(2))),ValueList(Rename(1) AS \"C_455850525f31\")))",
              text);
    AENode* outerColumn = Labelled("AEColumn: \"s\".\"a\"");
    std::vector<std::string> calls;
    for (const RecordingSQLizer::Call& call : generator.m_calls)
    {
        EXPECT_NE(outerColumn, call.m_node);
        calls.push_back(Label(call.m_node) + " in " + Opener(generator, call.m_scope));
    }
    // The scope is entered at its first node and stays current while the
    // column is written by its name.
    EXPECT_EQ(
        std::vector<std::string>(
            {"AEQuery in root", "AEProject in AEQuery", "AESelect in AEQuery", "AESubQuery: s in AEQuery",
             "AEProject in AESubQuery: s", "AETable: t in AESubQuery: s", "AEValueList in AESubQuery: s",
             "AEColumn: \"t\".\"a\" in AESubQuery: s", "AEComparison: EQ in AEQuery", "AEValueList in AEQuery",
             "AEValueList in AEQuery", "AELiteral: 2; Unsigned Integer Literal in AEQuery", "AEValueList in AEQuery",
             "AERename: EXPR_1 in AEQuery", "AELiteral: 1; Unsigned Integer Literal in AEQuery"}),
        calls);
    EXPECT_EQ(generator.m_calls[8].m_scope, generator.m_calls[11].m_scope);
    EXPECT_NE(generator.m_calls[7].m_scope, generator.m_calls[8].m_scope);
}

TEST_F(SQLizerTest, ASyntheticScopeIsEnteredFromItsParentAndWrittenFromInside)
{
    RecordingSQLizer& generator = Generator("SELECT a FROM t UNION SELECT a FROM u",
                                            AutoPtr<SQLizerAETreeAnalyzer>(new RegisteringAnalyzer([](AENode* in_node) {
                                                return AE_NT_RX_UNION == in_node->GetNodeType();
                                            })));
    std::string text;
    generator.Generate(text);
    EXPECT_EQ("Query(Synthetic(Union(Project(Table()  AS \"C_74\",ValueList(a)),Project(Table()  AS "
              "\"C_75\",ValueList(a)))))",
              text);
    // The query's scope is stepped into on the way, the union handled in its
    // own scope, and the walk ends where it began.
    std::vector<std::string> calls;
    for (const RecordingSQLizer::Call& call : generator.m_calls)
    {
        calls.push_back(Label(call.m_node) + " in " + Opener(generator, call.m_scope));
    }
    EXPECT_EQ(
        std::vector<std::string>({"AEQuery in root", "AEUnion in AEQuery", "AEUnion in AEUnion", "AEProject in AEUnion",
                                  "AETable: t in AEUnion", "AEValueList in AEUnion", "AEColumn: \"t\".\"a\" in AEUnion",
                                  "AEProject in AEUnion", "AETable: u in AEUnion", "AEValueList in AEUnion",
                                  "AEColumn: \"u\".\"a\" in AEUnion"}),
        calls);
    EXPECT_EQ(generator.GetQueryScopeManager().GetRootQueryScope(),
              generator.GetQueryScopeManager().GetCurrentQueryScope());
    EXPECT_EQ(SQLIZER_STATE_SCOPE_START, generator.GetStateManager().GetCurrentState());
}

TEST_F(SQLizerTest, NodeTypesWithoutAHandlerAreRefused)
{
    RecordingSQLizer& generator = Generator("SELECT * FROM sales PIVOT (SUM(amount) FOR quarter IN ('x')) AS p");
    std::string text = "untouched";
    EXPECT_EQ("error: InvalidOperation|DefaultVisit|AETree/AENodeVisitor\n",
              ErrorOf([&] { generator.Generate(text); }));
    EXPECT_EQ("untouched", text);
    // The generic generator refuses a node it has no text for.
    SQLizerBase plain(nullptr, First(AE_NT_VX_LITERAL), AutoPtr<SQLizerAETreeAnalyzer>(new SQLizerAETreeAnalyzer()),
                      nullptr, nullptr, "");
    EXPECT_EQ("error: InvalidOperation|SQLizerBase::DefaultHandle|SQLizer/SQLizerBase\n",
              ErrorOf([&] { plain.DefaultHandle(First(AE_NT_VX_LITERAL), text); }));
    EXPECT_EQ("untouched", text);
}

TEST_F(SQLizerTest, AfterAHandlersErrorTheQueryStringKeepsThePreviousText)
{
    RecordingSQLizer& generator = Generator("SELECT a + 1 FROM t");
    Scopes(generator);
    SQLizerAETreeVisitor& visitor = generator.GetTreeVisitor();
    First(AE_NT_VX_LITERAL)->AcceptVisitor(visitor);
    generator.m_failing = First(AE_NT_VX_COLUMN);
    EXPECT_EQ("error: InvalidOperation|SQLizerBase::DefaultHandle|SQLizer/SQLizerBase\n",
              ErrorOf([&] { First(AE_NT_VX_ADD)->AcceptVisitor(visitor); }));
    EXPECT_EQ("1", visitor.GetQueryString());
}

TEST_F(SQLizerTest, AfterAnErrorDeepInATreeTheQueryStringKeepsTheTextCompletedLast)
{
    // A left-deep sum, far deeper than the levels whose outputs are kept:
    // the column at its bottom is completed last before its sibling fails.
    std::string sql = "SELECT a";
    for (int term = 0; term < 100; ++term)
    {
        sql += " + 1";
    }
    RecordingSQLizer& generator = Generator(sql + " FROM t");
    Scopes(generator);
    SQLizerAETreeVisitor& visitor = generator.GetTreeVisitor();
    First(AE_NT_VX_COLUMN)->AcceptVisitor(visitor);
    const std::string column = visitor.GetQueryString();
    First(AE_NT_VX_LITERAL)->AcceptVisitor(visitor);
    generator.m_failing = First(AE_NT_VX_LITERAL);
    EXPECT_EQ("error: InvalidOperation|SQLizerBase::DefaultHandle|SQLizer/SQLizerBase\n",
              ErrorOf([&] { First(AE_NT_VX_ADD)->AcceptVisitor(visitor); }));
    EXPECT_EQ(column, visitor.GetQueryString());
    // Later visits write the whole tree, each the same text.
    generator.m_failing = nullptr;
    First(AE_NT_VX_ADD)->AcceptVisitor(visitor);
    const std::string sum = visitor.TakeQueryString();
    EXPECT_EQ("", visitor.GetQueryString());
    EXPECT_NE(std::string::npos, sum.find(column));
    First(AE_NT_VX_ADD)->AcceptVisitor(visitor);
    EXPECT_EQ(sum, visitor.GetQueryString());
}

TEST_F(SQLizerTest, TreesAsDeepAsTheBuilderAllowsAreGeneratedOnASmallStack)
{
    for (const std::string& sql : {Longest("SELECT a FROM t WHERE a = 0", " + 1", m_connection),
                                   Longest("VALUES (1, 'x')", ", (2, 'y')", m_connection)})
    {
        ASSERT_GT(sql.size(), 4 * (PSNonTerminalParseNode::MAX_TREE_HEIGHT - 10));
        RecordingSQLizer& generator = Generator(sql);
        std::string scopes;
        std::string text;
        std::string error;
        OnSmallStack([&] {
            error = ErrorOf([&] {
                scopes = Scopes(generator);
                generator.Generate(text);
            });
        });
        EXPECT_EQ("", error);
        EXPECT_EQ(0u, scopes.find("scope (root)\n  holds AEQuery\n    scope of AEQuery")) << scopes.substr(0, 200);
        EXPECT_EQ(0u, text.find("Query(")) << text.substr(0, 200);
        size_t depth = 0;
        size_t deepest = 0;
        for (const char character : text)
        {
            depth += ('(' == character) ? 1 : 0;
            depth -= (')' == character) ? 1 : 0;
            deepest = std::max(deepest, depth);
        }
        EXPECT_LT(PSNonTerminalParseNode::MAX_TREE_HEIGHT - 20, deepest);
    }
}

} // namespace
