// The parse-tree log: its file, its bare outline lines, and the outline
// format that the parser's expected trees are written in.
#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSParseTreeLog.h"
#include "SQLEngine/Parser/PSScalarOrAggrFnParseNode.h"
#include "SQLEngine/SESqlEngineException.h"

#include "ParseTreeOutline.h"
#include "logging_testing.h"
#include "parse_tree_testing.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace Tavro::SQLEngine;
using ParseTreeTesting::FormatParseTreeOutline;
using ParseTreeTesting::NodeRegistry;
using Tavro::Support::tavro_wstring;

namespace {

// The example tree of the log's description.
const char EXAMPLE_OUTLINE[] = "PS_NT_SELECT_STATEMENT\n"
                               "    PS_NT_SELECT_LIST\n"
                               "        PS_NT_DERIVED_COLUMN\n"
                               "    PS_NT_TABLE_REFERENCE_LIST\n";

// Gives each test a scratch directory for the log and a registry for its nodes. A test builds a
// tree from m_nodes, dumps it through a PSParseTreeLog that it lets go out of scope, and then
// reads the file back with Text. Tests of the format alone leave out the file and compare
// FormatParseTreeOutline with the expected text.
class ParseTreeLogTest : public LogTesting::ScratchLogTest
{
protected:
    // Runs once, ahead of the first test, so the node-kind maps are filled before a tree is built
    // or written.
    static void SetUpTestSuite() { PSNonTerminalParseNode::InitializeMaps(); }

    void SetUp() override
    {
        // The base comes first because the settings below use its m_dir.
        LogTesting::ScratchLogTest::SetUp();
        // The driver's own log is off: the parse-tree log writes regardless.
        UseSettings("LogLevel=0\nLogPath=" + m_dir + "\n");
    }

    // The nodes belong to m_nodes, so a caller must not delete the tree.
    PSParseNode* Example()
    {
        return m_nodes.NonTerminal(PS_NT_SELECT_STATEMENT,
                                   {m_nodes.NonTerminal(PS_NT_SELECT_LIST, {m_nodes.NonTerminal(PS_NT_DERIVED_COLUMN)}),
                                    m_nodes.NonTerminal(PS_NT_TABLE_REFERENCE_LIST)});
    }

    std::string Text() const { return LogTesting::ReadText(Path("ParseTree.log")); }

    NodeRegistry m_nodes;
};

} // namespace

TEST_F(ParseTreeLogTest, TreesAreAppendedAsBareOutlinesAfterTheirHeading)
{
    PSParseNode* example = Example();
    const std::string heading = "ParseTree " + std::string(58, '=');
    for (int statement = 0; statement < 2; ++statement)
    {
        // A new log object for each statement: the second one opens a file that already has
        // content and must add to it, not replace it.
        PSParseTreeLog log(tavro_wstring(L"ParseTree.log"));
        log.LogTrace("Tavro::SQLEngine", "DSIExtSqlDataEngine", "Prepare", "%s", heading.c_str());
        log.DumpParseTreeToLog(example);
    }
    const std::vector<std::string> lines = LogTesting::SplitLines(Text());
    // Two statements of one heading and four outline lines each. The loop below reads up to index
    // 9, so a wrong count has to end the test here.
    ASSERT_EQ(10u, lines.size());
    // The indexes of the two headings; the four lines after each are its tree.
    for (size_t first : {0u, 5u})
    {
        // The heading keeps the normal line format; the tree's lines are bare.
        EXPECT_TRUE(std::regex_match(
            lines[first], std::regex(LogTesting::LinePattern("TRACE", "Tavro::SQLEngine::DSIExtSqlDataEngine::Prepare",
                                                             heading, false))))
            << lines[first];
        std::string tree;
        for (size_t i = first + 1; i < first + 5; ++i)
        {
            // Puts back the line end that splitting took away, so the text can be compared with
            // the outline as a whole.
            tree += lines[i] + "\n";
        }
        EXPECT_EQ(EXAMPLE_OUTLINE, tree);
    }
    // The outline of the tests is what the log writes.
    EXPECT_EQ(EXAMPLE_OUTLINE, FormatParseTreeOutline(example));
}

TEST_F(ParseTreeLogTest, OutlinesIndentEveryNodeAtItsDepth)
{
    // One node serves several trees and parents, which works because a parent does not free its
    // children.
    PSParseNode* shared = m_nodes.Identifier("t");
    struct OutlineCase
    {
        PSParseNode* m_root;
        const char* m_outline;
    };
    // A terminal is written as its kind, a colon and its value, a null node as its kind alone. In
    // the last tree the 3 given to the interval data type shows as HOUR(3), while the 2 and 6
    // given to the interval literal do not appear.
    const OutlineCase cases[] = {
        {shared, "PS_DT_IDENTIFIER: t\n"},
        // A non-terminal without children is written like a terminal: its
        // next sibling stands at its level.
        {m_nodes.NonTerminal(PS_NT_SELECT_LIST, {m_nodes.NonTerminal(PS_NT_DERIVED_COLUMN), shared}),
         "PS_NT_SELECT_LIST\n"
         "    PS_NT_DERIVED_COLUMN\n"
         "    PS_DT_IDENTIFIER: t\n"},
        // A node with two parents is written under each.
        {m_nodes.NonTerminal(PS_NT_UNION, {m_nodes.NonTerminal(PS_NT_TABLE_NAME, {shared}),
                                           m_nodes.NonTerminal(PS_NT_TABLE_NAME, {shared})}),
         "PS_NT_UNION\n"
         "    PS_NT_TABLE_NAME\n"
         "        PS_DT_IDENTIFIER: t\n"
         "    PS_NT_TABLE_NAME\n"
         "        PS_DT_IDENTIFIER: t\n"},
        {m_nodes.NonTerminal(
             PS_NT_SELECT_STATEMENT,
             {m_nodes.Make<PSFlagParseNode>(PS_NT_SET_QUANTIFIER_OPT, PS_FLAG_DISTINCT),
              m_nodes.NonTerminal(
                  PS_NT_SELECT_LIST,
                  {m_nodes.NonTerminal(PS_NT_BINARY_PLUS_SIGN,
                                       {m_nodes.Make<PSParameterParseNode>(uint16_t(3), false),
                                        m_nodes.Make<PSLiteralParseNode>(tavro_wstring(L"1.5"), PS_LT_DECIMAL)}),
                   m_nodes.Make<PSScalarOrAggrFnParseNode>(tavro_wstring(L"NOW"))}),
              m_nodes.Make<PSNullParseNode>(),
              m_nodes.Make<PSIntervalLiteralParseNode>(PS_LT_INTERVAL_DAY, tavro_wstring(L"'2'"), 2u, 6u),
              m_nodes.Make<PSIntervalDataTypeParseNode>(PS_IDT_HOUR, 3u, 0u)}),
         "PS_NT_SELECT_STATEMENT\n"
         "    PS_DT_FLAG: DISTINCT\n"
         "    PS_NT_SELECT_LIST\n"
         "        PS_NT_BINARY_PLUS_SIGN\n"
         "            PS_DT_PARAMETER: 3\n"
         "            PS_DT_LITERAL: 1.5\n"
         "        PS_DT_SCALARORAGGRFN: NOW\n"
         "    PS_DT_NULL\n"
         "    PS_DT_INTERVAL_LITERAL: '2'; Day Interval\n"
         "    PS_DT_INTERVAL_DATATYPE: INTERVAL HOUR(3); \n"},
    };
    for (const OutlineCase& entry : cases)
    {
        EXPECT_EQ(entry.m_outline, FormatParseTreeOutline(entry.m_root));
    }
}

TEST_F(ParseTreeLogTest, AFlagWithoutTextStopsTheDumpAndKeepsTheLinesBefore)
{
    // The flag stands between two identifiers, so the file shows both that the lines before it
    // stay and that "after" is never reached.
    PSParseNode* root = m_nodes.NonTerminal(PS_NT_DROP_TABLE_STATEMENT,
                                            {m_nodes.Identifier("t"),
                                             m_nodes.Make<PSFlagParseNode>(PS_NT_DROP_BEHAVIOR, PS_FLAG_CASCADE),
                                             m_nodes.Identifier("after")});
    {
        // The inner block ends the log's life before the file is read, so the check does not
        // depend on when an open log writes out its lines.
        PSParseTreeLog log(tavro_wstring(L"ParseTree.log"));
        EXPECT_THROW(log.DumpParseTreeToLog(root), SEInvalidArgumentException);
        // A null root is refused with the same exception and adds no line, also on a log whose
        // last dump was broken off.
        EXPECT_THROW(log.DumpParseTreeToLog(nullptr), SEInvalidArgumentException);
    }
    // Lines go out as the nodes are visited and are not taken back on failure. The flag leaves no
    // trace, not even the name of its kind.
    EXPECT_EQ("PS_NT_DROP_TABLE_STATEMENT\n"
              "    PS_DT_IDENTIFIER: t\n",
              Text());
}
