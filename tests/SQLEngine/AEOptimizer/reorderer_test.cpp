// Join reordering over trees built from SQL text, and its trace lines read
// back from the trace channel's file (a run of its own, with the channel on
// at level 3).
#include "optimizer_testing.h"

#include "SQLEngine/AEOptimizer/AEReorderer.h"
#include "Tools/trace.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace OptimizerTesting;

namespace {

const char* const SIX_TABLES = "SELECT a.x FROM a, b, c, d, e, f WHERE a.x = c.x AND b.y = d.y AND d.z = e.z";

class ReordererTest : public OptimizerTest
{
protected:
    std::string Reordered(const std::string& in_sql)
    {
        AENode* root = Tree(in_sql);
        AEReorderer(Context()).Optimize(root->GetAsStatement());
        return CheckedShape(root);
    }
};

TEST_F(ReordererTest, ConnectedRelationsComeTogetherLargestGroupFirst)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        // Groups (a, c) and (b, d, e); f, connected to nothing, stays last.
        {SIX_TABLES, "AEProject(select[d.z=e.z AND a.x=c.x AND b.y=d.y]((((((b x d) x e) x a) x c) x f)))"},
        // Comparisons under OR count too; the same pair twice is one pair.
        {"SELECT a.x FROM a, b, c WHERE c.x = a.x OR a.y = c.y",
         "AEProject(select[(c.x=a.x OR a.y=c.y)](((a x c) x b)))"},
        // A comparison with a value that is no column connects nothing.
        {"SELECT a.x FROM a, b, c WHERE a.x = 1 AND b.x = c.x", "AEProject(select[a.x=1 AND b.x=c.x](((b x c) x a)))"},
        // Already in order.
        {"SELECT a.x FROM a, b, c WHERE a.x = b.x", "AEProject(select[a.x=b.x](((a x b) x c)))"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.second, Reordered(c.first)) << c.first;
    }
}

TEST_F(ReordererTest, FewerThanThreeCrossJoinedRelationsAreLeftAlone)
{
    for (const char* sql :
         {"SELECT a.x FROM a, b WHERE b.x = a.x", "SELECT a.x FROM a JOIN b ON a.x = b.x, c WHERE c.x = a.x",
          "SELECT a.x FROM a WHERE a.x = 1"})
    {
        const std::string before = Shape(Tree(sql));
        EXPECT_EQ(before, Reordered(sql)) << sql;
    }
}

TEST_F(ReordererTest, ASubqueryIsReorderedOnItsOwn)
{
    EXPECT_EQ("AEProject(select[a.x IN AESubQuery(AEProject(select[d.x=b.x](((b x d) x c))))](a))",
              Reordered("SELECT a.x FROM a WHERE a.x IN (SELECT b.x FROM b, c, d WHERE d.x = b.x)"));
}

// The trace channel's file, named by "HK7FZ" after its ':'.
std::string TraceFilePath()
{
    const char* setting = std::getenv("HK7FZ");
    const std::string text = (nullptr == setting) ? "" : setting;
    const size_t colon = text.find(':');
    return (std::string::npos == colon) ? std::string() : text.substr(colon + 1);
}

class ReorderTrace : public ReordererTest
{
};

TEST_F(ReorderTrace, TheConditionsAndBothOrdersAreTracedAtLevelThree)
{
    if (TraceFilePath().empty() || !tavro_trace_on())
    {
        GTEST_SKIP() << "runs with the trace channel writing to a file";
    }
    const std::string marker = "ferrow-reorder-run-" + std::to_string(getpid()) + "-" +
                               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    TAVRO_TRACE(1, "%s", marker.c_str());
    Reordered(SIX_TABLES);

    std::ifstream in(TraceFilePath());
    std::stringstream content;
    content << in.rdbuf();
    const std::string all = content.str();
    const size_t start = all.rfind(marker);
    ASSERT_NE(std::string::npos, start);
    std::vector<std::string> lines;
    std::istringstream after(all.substr(start));
    for (std::string line; std::getline(after, line);)
    {
        // "function:line<TAB>text file": the text alone.
        const std::string suffix = " AEReorderer.cpp";
        const size_t tab = line.find('\t');
        if ((std::string::npos != tab) && (line.size() > suffix.size()) &&
            (0 == line.compare(line.size() - suffix.size(), suffix.size(), suffix)))
        {
            lines.push_back(line.substr(tab + 1, line.size() - suffix.size() - tab - 1));
        }
    }
    const std::vector<std::string> expected = {
        "RELATIONAL EXPRESSION CONDITIONS:  (a,c)  (b,d)  (d,e) ",
        "FILTERED RELATIONAL EXPRESSION CONDITIONS:  (a,c)  (b,d)  (d,e) ",
        "ORIGINAL RELATIONAL EPXRESSION ORDER: (a ->b ->c ->d ->e ->f ->)",
        "NEW RELATIONAL EPXRESSION ORDER: (b ->d ->e ->a ->c ->f ->)",
    };
    EXPECT_EQ(expected, lines) << all.substr(start);
}

} // namespace
