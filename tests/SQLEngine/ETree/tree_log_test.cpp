// The execution-tree log: the outline as text, and its file in the log
// directory with one bare line per node.
#include "SQLEngine/ETree/Boolean/ETAnd.h"
#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/ETree/Boolean/ETNot.h"
#include "SQLEngine/ETree/ETTreeLog.h"

#include "etree_testing.h"
#include "logging_testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

using namespace Tavro::SQLEngine;
using namespace ETreeTesting;
using Tavro::Support::tavro_wstring;

namespace {

// The text of %p differs between platforms, so the expected lines are formatted from the live node
// instead of being written out.
std::string Address(const void* in_node)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%p", in_node);
    return text;
}

class TreeLogTest : public LogTesting::ScratchLogTest
{
protected:
    void SetUp() override
    {
        // The base's set-up comes first, because the settings below are built from its m_dir.
        LogTesting::ScratchLogTest::SetUp();
        // The driver's own log is off: the tree log writes regardless.
        UseSettings("LogLevel=0\nLogPath=" + m_dir + "\n");
    }
};

} // namespace

TEST(TreeLogTextTest, DumpToStringIndentsEachLevelByFourBlanks)
{
    ETAnd root(Owned(new ETBooleanTrue()), Owned(new ETNot(Owned(new ETBooleanTrue()))));
    // Lines are separated, not ended, by the line break: the text has none after the last node.
    EXPECT_EQ("ETAnd\n    ETBooleanTrue\n    ETNot\n        ETBooleanTrue", ETTreeLog::DumpToString(&root).GetAsUTF8());

    ETBooleanTrue single;
    EXPECT_EQ("ETBooleanTrue", ETTreeLog::DumpToString(&single).GetAsUTF8());
    // The death test runs the call in a child process, so the failed assertion does not end this
    // one.
    EXPECT_DEATH(ETTreeLog::DumpToString(nullptr), "Assertion Failed: in_root");
}

TEST_F(TreeLogTest, DumpToLogWritesOneBareLinePerNodeAfterTheHeading)
{
    // The raw pointers are kept for their addresses only. The tree owns the nodes, so the pointers
    // stay good while root lives.
    ETBooleanTrue* left = new ETBooleanTrue();
    ETBooleanTrue* inner = new ETBooleanTrue();
    ETNot* right = new ETNot(Owned(inner));
    ETAnd root(Owned(left), Owned(right));
    const std::string heading = "ETree " + std::string(58, '=');
    {
        // The inner block destroys the log before the file is read back.
        ETTreeLog log(tavro_wstring("ETree.log"));
        log.LogTrace("Tavro::SQLEngine", "ETResult", "LogETree", "%s", heading.c_str());
        log.DumpToLog(&root);
    }
    const std::vector<std::string> lines = LogTesting::SplitLines(LogTesting::ReadText(Path("ETree.log")));
    // One heading and four nodes.
    ASSERT_EQ(5u, lines.size());
    // The heading is an ordinary trace line with a prefix that varies, so it is matched by
    // pattern. The node lines have no prefix and are compared exactly.
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(LogTesting::LinePattern("TRACE", "Tavro::SQLEngine::ETResult::LogETree", heading, false))))
        << lines[0];
    EXPECT_EQ("ETAnd (Node=" + Address(&root) + ")", lines[1]);
    EXPECT_EQ("    ETBooleanTrue (Node=" + Address(left) + ")", lines[2]);
    EXPECT_EQ("    ETNot (Node=" + Address(right) + ")", lines[3]);
    EXPECT_EQ("        ETBooleanTrue (Node=" + Address(inner) + ")", lines[4]);
}

TEST_F(TreeLogTest, ATreeOfOneNodeIsOneUnindentedLine)
{
    ETBooleanTrue node;
    // The temporary log is gone at the end of this statement, before the file is read. Without a
    // heading the node's line is the whole file, ended by a line break.
    ETTreeLog(tavro_wstring("ETree.log")).DumpToLog(&node);
    EXPECT_EQ("ETBooleanTrue (Node=" + Address(&node) + ")\n", LogTesting::ReadText(Path("ETree.log")));
}
