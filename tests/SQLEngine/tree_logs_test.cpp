// The files the engine's tree dumps write.
#include "SQLEngine/AENode.h"
#include "SQLEngine/AETreeLog.h"
#include "SQLEngine/PSParseNode.h"
#include "SQLEngine/PSParseTreeLog.h"

#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

namespace {

class Node : public PSParseNode
{
public:
    explicit Node(const char* in_text, std::vector<Node*> in_children = {}) : m_text(in_text)
    {
        for (Node* child : in_children)
        {
            m_children.TakeOwnership(child);
        }
    }

    PSDataType GetDataType() const override { return m_children.empty() ? PS_DT_IDENTIFIER : PS_DT_PARENT; }
    tavro_wstring ToString() const override { return tavro_wstring(m_text); }
    size_t GetChildCount() const override { return m_children.size(); }
    PSParseNode* GetChild(size_t in_index) const override { return m_children.at(in_index); }

private:
    std::string m_text;
    Tavro::Support::AutoVector<Node> m_children;
};

class Statement : public AEStatement
{
public:
    tavro_wstring GetLogString() const override { return tavro_wstring(L"AEQuery \"q\""); }
};

std::string Contents(const std::string& in_path)
{
    std::ifstream in(in_path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(TreeLogsTest, ParseTreesAreWrittenOneNodeALineChildrenIndented)
{
    FerrowTest::TempDirectory directory;
    const std::string path = directory.Path() + "/ParseTree.log";
    PSRootParseNode root(AutoPtr<PSParseNode>(new Node("SELECT", {new Node("a"), new Node("FROM", {new Node("t")})})));
    {
        PSParseTreeLog log{tavro_wstring(path)};
        log.LogTrace(tavro_wstring(L"ParseTree ==="));
        log.DumpParseTreeToLog(root.GetRootNode());
    }
    EXPECT_EQ("ParseTree ===\nSELECT\n  a\n  FROM\n    t\n", Contents(path));
    // A new log starts the file anew.
    PSParseTreeLog{tavro_wstring(path)}.DumpParseTreeToLog(nullptr);
    EXPECT_EQ("", Contents(path));
}

TEST(TreeLogsTest, AlgebraicTreesAreWrittenAsTextAndAsAGraph)
{
    FerrowTest::TempDirectory directory;
    const Statement statement;
    const std::string text = directory.Path() + "/AETree.log";
    const std::string graph = directory.Path() + "/AETreePreOptimize.dot";
    {
        AETreeLog log{tavro_wstring(text)};
        log.LogTrace(tavro_wstring(L"Pre-Optimize ="));
        log.DumpToLog(&statement);
        AEGraphVizLog(tavro_wstring(graph)).DumpToLog(&statement);
    }
    EXPECT_EQ("Pre-Optimize =\nAEQuery \"q\"\n", Contents(text));
    EXPECT_EQ("digraph AETree {\n  n0 [label=\"AEQuery 'q'\"];\n}\n", Contents(graph));
}
