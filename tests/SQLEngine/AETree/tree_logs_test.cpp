// The outline log and the GraphViz log of algebraic trees: their files in the
// log directory, the outline's bare indented lines below a heading, and the
// edges and labels of a graph.
#include "SQLEngine/AETree/AEGraphVizLog.h"
#include "SQLEngine/AETree/AETreeLog.h"
#include "Support/Exceptions/ErrorException.h"

#include "ae_tree_testing.h"
#include "logging_testing.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace AETreeTesting;

namespace {

using Owned = AutoPtr<AEValueExpr>;

class TreeLogsTest : public LogTesting::ScratchLogTest
{
protected:
    void SetUp() override
    {
        LogTesting::ScratchLogTest::SetUp();
        // The driver's own log is off: the outline log writes regardless.
        UseSettings("LogLevel=0\nLogPath=" + m_dir + "\n");
    }

    std::vector<std::string> Lines(const std::string& in_name) const
    {
        return LogTesting::SplitLines(LogTesting::ReadText(Path(in_name)));
    }

    static void DumpGraph(AENode* in_root)
    {
        AEGraphVizLog log(tavro_wstring(L"AETreePreOptimize.dot"));
        log.DumpToLog(in_root);
    }
};

// A chain root -> "a" -> "b" -> "c": the root at depth 0, "c" at depth 3.
struct Chain
{
    Unary<Owned> m_root{Owned(new Unary<Owned>(Owned(new Unary<Owned>(Owned(new Leaf("c"))))))};
};

} // namespace

TEST_F(TreeLogsTest, OutlinesAreAppendedBareBelowTheirHeading)
{
    Chain chain;
    const std::string heading = "Pre-Optimize " + std::string(58, '=');
    for (int statement = 0; statement < 2; ++statement)
    {
        AETreeLog log(tavro_wstring(L"AETree.log"));
        log.LogTrace("Tavro::SQLEngine", "DSIExtSqlDataEngine", "Prepare", "%s", heading.c_str());
        log.DumpToLog(&chain.m_root);
    }
    const std::vector<std::string> lines = Lines("AETree.log");
    ASSERT_EQ(10u, lines.size());
    for (size_t first : {0u, 5u})
    {
        EXPECT_TRUE(std::regex_match(
            lines[first], std::regex(LogTesting::LinePattern("TRACE", "Tavro::SQLEngine::DSIExtSqlDataEngine::Prepare",
                                                             heading, false))))
            << lines[first];
        EXPECT_EQ("TestNode", lines[first + 1]);
        EXPECT_EQ("    TestNode", lines[first + 2]);
        EXPECT_EQ("        TestNode", lines[first + 3]);
        EXPECT_EQ(std::string(12, ' ') + "c", lines[first + 4]);
    }
}

TEST_F(TreeLogsTest, ALoneNodeIsOneLineAndAGraphWithoutEdges)
{
    Leaf root("AEDummyTable");
    AETreeLog(tavro_wstring(L"AETree.log")).DumpToLog(&root);
    EXPECT_EQ(std::vector<std::string>{"AEDummyTable"}, Lines("AETree.log"));
    DumpGraph(&root);
    EXPECT_EQ((std::vector<std::string>{"digraph query {", "}"}), Lines("AETreePreOptimize.dot"));
}

TEST_F(TreeLogsTest, AGraphHasAnEdgeAndALabelPerChildAndReplacesTheLastOne)
{
    // Two children of one class still get names of their own.
    Binary<Owned> root(Owned(new Leaf("AESort")), Owned(new Leaf("AESort")));
    DumpGraph(&root);
    const std::vector<std::string> lines = Lines("AETreePreOptimize.dot");
    ASSERT_EQ(6u, lines.size());
    EXPECT_EQ("digraph query {", lines[0]);
    const std::regex edge("^\"TestNode([0-9]+)\" -> (\"AESort[0-9]+\")$");
    std::smatch first;
    std::smatch second;
    ASSERT_TRUE(std::regex_match(lines[1], first, edge)) << lines[1];
    ASSERT_TRUE(std::regex_match(lines[3], second, edge)) << lines[3];
    EXPECT_EQ(first[1].str(), second[1].str());
    EXPECT_NE(first[2].str(), second[2].str());
    EXPECT_EQ(first[2].str() + "[label = \"AESort\"]", lines[2]);
    EXPECT_EQ(second[2].str() + "[label = \"AESort\"]", lines[4]);
    EXPECT_EQ("}", lines[5]);

    Leaf alone("AETable");
    DumpGraph(&alone);
    EXPECT_EQ((std::vector<std::string>{"digraph query {", "}"}), Lines("AETreePreOptimize.dot"));
}

TEST_F(TreeLogsTest, AGraphFileThatCannotBeOpenedRaises)
{
    // A log directory below a regular file cannot be made.
    std::ofstream(Path("plain")) << "x";
    UseSettings("LogLevel=0\nLogPath=" + Path("plain") + "\n");
    EXPECT_THROW(AEGraphVizLog(tavro_wstring(L"AETree.dot")), Tavro::Support::ErrorException);
}

TEST_F(TreeLogsTest, ANullRootRaisesFromTheOutlineWalk)
{
    AETreeLog log(tavro_wstring(L"AETree.log"));
    EXPECT_THROW(log.DumpToLog(nullptr), Tavro::Support::ErrorException);
}
