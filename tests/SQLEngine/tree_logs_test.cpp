// The files the engine's algebraic-tree dumps write.
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "AETree/LeafStatement.h"
#include "SQLEngine/AETreeLog.h"

#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace Tavro::SQLEngine;
using Tavro::Support::tavro_wstring;

namespace {


// Reads the whole file in one go. A file that cannot be opened gives an empty string, so a dump
// that was not written shows up as a text mismatch.
std::string Contents(const std::string& in_path)
{
    std::ifstream in(in_path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(TreeLogsTest, AlgebraicTreesAreWrittenAsTextAndAsAGraph)
{
    FerrowTest::TempDirectory directory;
    const AETreeTesting::LeafStatement statement(tavro_wstring(L"AEQuery \"q\""));
    const std::string text = directory.Path() + "/AETree.log";
    const std::string graph = directory.Path() + "/AETreePreOptimize.dot";
    {
        // Both logs end their lives inside this block, before the files are read back, so the
        // comparison does not depend on when a log flushes.
        AETreeLog log{tavro_wstring(text)};
        log.LogTrace(tavro_wstring(L"Pre-Optimize ="));
        log.DumpToLog(&statement);
        AEGraphVizLog(tavro_wstring(graph)).DumpToLog(&statement);
    }
    EXPECT_EQ("Pre-Optimize =\nAEQuery \"q\"\n", Contents(text));
    // The double quotes of the node's text become single ones here, since a bare double quote
    // would end the DOT label.
    EXPECT_EQ("digraph AETree {\n  n0 [label=\"AEQuery 'q'\"];\n}\n", Contents(graph));
}
