// The optimizer driver over trees built from SQL text: De Morgan rewriting
// wherever a NOT stands, the COUNT simplification, and the engine properties
// that switch the rewriting, the caching marks and the tree dumps.
#include "optimizer_testing.h"

#include "../ScriptedOperationHandlers.h"
#include "logging_testing.h"

#include "SQLEngine/AEManipulator/AEDeMorgansProcessor.h"
#include "SQLEngine/AEOptimizer/AETavroOptimizer.h"
#include "SQLEngine/AEOptimizer/AEValueExprSimplifier.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/DSIExtDataEnginePropertyKey.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "Support/AttributeData.h"

#include <sqlext.h>

#include <filesystem>
#include <utility>

using namespace OptimizerTesting;
using namespace ScriptedHandlers;
using Tavro::Support::AttributeData;

namespace {

// The scratch log directory of the log tests, set up by this fixture.
struct ScratchLogDirectory : LogTesting::ScratchLogTest
{
    using LogTesting::ScratchLogTest::LogFiles;
    using LogTesting::ScratchLogTest::Path;
    using LogTesting::ScratchLogTest::SetUp;
    using LogTesting::ScratchLogTest::TearDown;
    using LogTesting::ScratchLogTest::UseSettings;
    // gtest declares TestBody pure virtual, so this empty body is what lets another fixture hold
    // the log fixture as an ordinary member.
    void TestBody() override {}
    const std::string& Directory() const { return m_dir; }
};

// Tests run either one pass by itself (WhereAfterDeMorgan, AggregationsAfterSimplify) or the whole
// optimizer through Optimize. The passes rewrite the tree in place, so results are read from the
// tree that was handed in. A test that needs engine properties calls UseProperties before Tree,
// because that call replaces both the engine and the scope.
class OptimizerDriverTest : public OptimizerTest
{
protected:
    // A writable source, so that DML statements build.
    OptimizerDriverTest()
    {
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_DATA_SOURCE_READ_ONLY,
                                         AttributeData::MakeNewWStringAttributeData(tavro_wstring("N")));
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_ACCESS_MODE,
                                         AttributeData::MakeNewUInt32AttributeData(SQL_MODE_READ_WRITE));
        // The base constructor has already built an engine; it is built again now that the
        // connection carries the two properties.
        Reengine();
    }

    using Property = std::pair<DSIExtDataEnginePropertyKey, AutoPtr<AttributeData>>;

    static Property Text(DSIExtDataEnginePropertyKey in_key, const wchar_t* in_value)
    {
        return {in_key, AttributeData::MakeNewWStringAttributeData(tavro_wstring(in_value))};
    }

    // A fresh engine whose context holds these property values; trees are
    // built after it.
    void UseProperties(std::vector<Property> in_properties)
    {
        // Relations and scope belong to the engine in use so far, so they are dropped before that
        // engine is replaced.
        m_relations.clear();
        m_scope = SharedPtr<AEQueryScope>();
        m_engine = Engine();
        for (Property& property : in_properties)
        {
            // Detach gives the value up to the engine, which is why the list is taken by value and
            // left with empty pointers.
            m_engine->SetProperty(property.first, property.second.Detach());
        }
        // The context comes after the properties and the scope after the context: each step builds
        // on the state the one before it left in the engine.
        m_engine->CreateContext();
        m_scope = AEQueryScope::CreateQueryScope(*m_engine);
    }

    // Runs the full optimizer on the statement and checks the tree's consistency afterwards, so
    // callers need only assert the rewriting they expect. The number of parameter sets reaches a
    // scripted factory as its first recorded call.
    void Optimize(AENode* io_tree, DSIExtOperationHandlerFactory* in_factory = nullptr, uint64_t in_paramSets = 1)
    {
        // Any non-null executor: the optimizer reads only the context.
        auto* executor = reinterpret_cast<DSIExtQueryExecutor*>(m_engine.get());
        DSIExtExecutorContext context(m_engine->GetSharedContext(), executor);
        context.SetOperationHandlerFactory(in_factory);
        AETavroOptimizer(&context, in_paramSets).Optimize(io_tree->GetAsStatement());
        EXPECT_EQ("", TreeConsistency::TreeFaults(io_tree));
    }

    std::string WhereAfterDeMorgan(const std::string& in_condition)
    {
        AENode* tree = Tree("SELECT a.x FROM a WHERE " + in_condition);
        AEDeMorgansProcessor::apply(*Context(), tree);
        // The condition is fetched after the pass, not before, because its top node may have been
        // replaced: NOT (a.x = 1) leaves a comparison where the NOT stood.
        return ConditionText(Relation(tree, AE_NT_RX_SELECT)->GetAsSelect()->GetSelectCond());
    }

    // The class of each aggregation entry.
    std::vector<std::string> AggregationsAfterSimplify(const std::string& in_sql)
    {
        AENode* tree = Tree(in_sql);
        // Only the simplifier runs here, so neither De Morgan rewriting nor filter placement can
        // influence the classes returned.
        AEValueExprSimplifier().Optimize(tree->GetAsStatement());
        EXPECT_EQ("", TreeConsistency::TreeFaults(tree));
        std::vector<std::string> classes;
        AEValueList* list = Relation(tree, AE_NT_RX_AGGREGATE)->GetAsAggregate()->GetAggregationList();
        for (size_t index = 0; index < list->GetChildCount(); ++index)
        {
            classes.push_back(ClassName(*list->GetChild(index)));
        }
        return classes;
    }
};

TEST_F(OptimizerDriverTest, DeMorganRemovesDoubleNotsAndPushesNotDown)
{
    // A NOT over AND or OR swaps the connective and moves to both operands, where a comparison
    // takes the opposite sign and a second NOT cancels out. In the fifth row a.x >= 1 becomes
    // a.x<1, AND becomes OR, and the inner NOT meets the pushed one, so its OR keeps its signs. IN
    // and the comparison of a cast to DOUBLE keep their NOT.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"NOT (NOT (NOT (a.x = 1)))", "a.x<>1"},
        {"NOT (NOT (a.x = 1))", "a.x=1"},
        {"NOT (a.x = 1 AND a.y < 2)", "(a.x<>1 OR a.y>=2)"},
        {"NOT (a.x = 1 OR NOT a.y > 2)", "a.x<>1 AND a.y>2"},
        {"NOT (a.x >= 1 AND NOT (a.y <= 2 OR a.z <> 3))", "(a.x<1 OR (a.y<=2 OR a.z<>3))"},
        {"NOT (CAST(a.x AS DOUBLE) < 1.5)", "NOT(AECastFn<1.5)"},
        {"NOT (a.x IN (1, 2))", "NOT(a.x IN (1,2))"},
        {"NOT (a.x = 1 AND a.y IN (1, 2))", "(a.x<>1 OR NOT(a.y IN (1,2)))"},
        {"a.x = 1 AND NOT (NOT (NOT (NOT (a.y = 2))))", "a.x=1 AND a.y=2"},
    };
    for (const auto& [condition, expected] : cases)
    {
        std::string text;
        // ErrorOf turns an exception into text, so a failing row is reported with its condition
        // and the remaining rows still run.
        EXPECT_EQ("", ErrorOf([&] { text = WhereAfterDeMorgan(condition); })) << condition;
        EXPECT_EQ(expected, text) << condition;
    }
}

TEST_F(OptimizerDriverTest, DeMorganReachesSubqueriesCaseJoinAndDmlConditions)
{
    // Each statement holds exactly one comparison, an equality under a NOT, in a different place:
    // IN subquery, CASE, join condition, scalar subquery, DELETE and UPDATE. One <> left in the
    // tree therefore proves that the pass got there.
    for (const std::string sql : {"SELECT a.x FROM a WHERE a.x IN (SELECT b.x FROM b WHERE NOT (b.y = 1))",
                                  "SELECT a.x FROM a WHERE NOT (a.x IN (SELECT b.x FROM b WHERE NOT (b.y = 1)))",
                                  "SELECT CASE WHEN NOT (a.x = 1) THEN 1 ELSE 0 END FROM a",
                                  "SELECT a.x FROM a JOIN b ON NOT (a.x = b.x)",
                                  "SELECT (SELECT MAX(b.x) FROM b WHERE NOT (b.y = 1)) FROM a",
                                  "DELETE FROM a WHERE NOT (a.x = 1)", "UPDATE a SET y = 2 WHERE NOT (a.x = 1)"})
    {
        AENode* tree = nullptr;
        ASSERT_EQ("", ErrorOf([&] { tree = Tree(sql); })) << sql;
        ASSERT_EQ("", ErrorOf([&] { AEDeMorgansProcessor::apply(*Context(), tree); })) << sql;
        EXPECT_EQ("", TreeConsistency::TreeFaults(tree)) << sql;
        std::vector<std::string> comparisons;
        for (AENode* comparison : NodesOfType(tree, AE_NT_BX_COMPARISON))
        {
            comparisons.push_back(ConditionText(comparison));
        }
        const std::vector<AENode*> nots = NodesOfType(tree, AE_NT_BX_NOT);
        // Only the NOT over the IN remains, in the second statement.
        EXPECT_EQ((std::string::npos == sql.find("NOT (a.x IN")) ? 0u : 1u, nots.size()) << sql;
        // An assertion rather than an expectation, since the next check indexes the first element.
        ASSERT_EQ(1u, comparisons.size()) << sql;
        EXPECT_NE(std::string::npos, comparisons[0].find("<>")) << sql << ": " << comparisons[0];
    }
}

TEST_F(OptimizerDriverTest, CountOfALiteralBecomesCountStarOnlyWithoutDistinct)
{
    // COUNT of a literal that is not null counts every row, just as COUNT(*) does. COUNT(a.x)
    // skips null values and COUNT(NULL) counts nothing, so both must stay as they are.
    EXPECT_EQ((std::vector<std::string>{"AECountStarAggrFunction", "AEAggrFunction", "AEAggrFunction"}),
              AggregationsAfterSimplify("SELECT COUNT(5), COUNT(a.x), COUNT(NULL) FROM a"));
    // DISTINCT counts different values, at most one for a literal, so it cannot become COUNT(*);
    // ALL is the default and changes nothing.
    EXPECT_EQ((std::vector<std::string>{"AEAggrFunction", "AECountStarAggrFunction"}),
              AggregationsAfterSimplify("SELECT COUNT(DISTINCT 5), COUNT(ALL 'k') FROM a"));
    EXPECT_EQ((std::vector<std::string>{"AEAggrFunction"}), AggregationsAfterSimplify("SELECT SUM(5) FROM a"));
}

TEST_F(OptimizerDriverTest, RewritingRunsOnlyForAnExactY)
{
    // The lower-case y stands for a near miss: it has to leave the rewriting off just as N does.
    for (const wchar_t* value : {L"Y", L"y", L"N"})
    {
        // The vector is filled by push_back because an initializer list would copy its elements,
        // and each holds an owning pointer.
        UseProperties([&] {
            std::vector<Property> properties;
            properties.push_back(Text(DSIEXT_ENGINE_OPTIMIZE_TREE, value));
            return properties;
        }());
        // The statement gives every rewriting something to do: a NOT for De Morgan, COUNT(5) for
        // the simplifier, and a condition over both tables for filter placement.
        AENode* tree = Tree("SELECT a.x, COUNT(5) FROM a, b WHERE NOT (a.x = b.x) GROUP BY a.x");
        ScriptedOperationHandlerFactory factory(ConditionText);
        Optimize(tree, &factory, 3);
        // The std::wstring makes this a comparison of text; two plain pointers would compare
        // addresses.
        const bool isRewritten = std::wstring(L"Y") == value;
        EXPECT_EQ(isRewritten ? 0u : 1u, NodesOfType(tree, AE_NT_BX_NOT).size());
        EXPECT_EQ(isRewritten ? 1u : 0u, NodesOfType(tree, AE_NT_VX_COUNTSTAR).size());
        // Filter placement turned the select over the cross join into a join.
        EXPECT_EQ(isRewritten ? 1u : 0u, NodesOfType(tree, AE_NT_RX_JOIN).size());
        // Pass-down runs whatever the rewriting switch says: the parameter
        // sets come first, then the offers.
        ASSERT_FALSE(factory.m_calls.empty());
        EXPECT_EQ("parameter sets 3", factory.m_calls.front());
        EXPECT_LT(1u, factory.m_calls.size());
    }
}

TEST_F(OptimizerDriverTest, DmlGetsDeMorganButNoFilterPlacementOrSimplification)
{
    AENode* tree = nullptr;
    // No properties are set, so the engine's defaults apply and the rewriting is on. The subquery
    // offers both COUNT(5) and a joinable pair b, c, and the checks below show both untouched. The
    // condition turns into a.x<>1 OR NOT(a.y IN ...), which accounts for the one OR and the one
    // NOT.
    ASSERT_EQ("", ErrorOf([&] { tree = Tree("DELETE FROM a WHERE NOT (a.x = 1 AND a.y IN (SELECT COUNT(5) FROM b, c WHERE b.x = c.x))"); }));
    ASSERT_EQ("", ErrorOf([&] { Optimize(tree); }));
    EXPECT_EQ(0u, NodesOfType(tree, AE_NT_VX_COUNTSTAR).size());
    EXPECT_EQ(0u, NodesOfType(tree, AE_NT_RX_JOIN).size());
    EXPECT_EQ(1u, NodesOfType(tree, AE_NT_BX_NOT).size());
    EXPECT_EQ(1u, NodesOfType(tree, AE_NT_BX_OR).size());
}

TEST_F(OptimizerDriverTest, CachingIsMarkedOnlyForY)
{
    for (const wchar_t* value : {L"Y", L"N"})
    {
        UseProperties([&] {
            std::vector<Property> properties;
            properties.push_back(Text(DSIEXT_ENGINE_RESULT_CACHING, value));
            return properties;
        }());
        // With no WHERE there is no filter to place, so the cross join and its operands are still
        // there to be inspected after the optimizer has run.
        AENode* tree = Tree("SELECT a.x FROM a CROSS JOIN b");
        AERelationalExpr* right = Relation(tree, AE_NT_RX_CROSSJOIN)->GetAsBinaryRelationalExpr()->GetRightOperand();
        // Checked beforehand so that a mark found later can only come from Optimize.
        EXPECT_FALSE(right->CanUseCache());
        Optimize(tree);
        EXPECT_EQ(std::wstring(L"Y") == value, right->CanUseCache());
    }
}

// Adds a scratch log directory to the driver fixture. The log fixture is a member, so gtest does
// not call its SetUp and TearDown; both are forwarded by hand. Each test calls UseMask first and
// then builds its tree, as UseMask replaces the engine.
class OptimizerDumpTest : public OptimizerDriverTest
{
protected:
    void SetUp() override
    {
        m_logs.SetUp();
        // The log level stays 0 throughout, so which dumps appear depends on the mask alone.
        m_logs.UseSettings("LogLevel=0\nLogPath=" + m_logs.Directory() + "\n");
    }
    void TearDown() override { m_logs.TearDown(); }

    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : m_logs.LogFiles())
        {
            names.push_back(entry.first);
        }
        return names;
    }

    void UseMask(uint32_t in_mask)
    {
        std::vector<Property> properties;
        properties.emplace_back(DSIEXT_ENGINE_TREE_LOG_MASK, AttributeData::MakeNewUInt32AttributeData(in_mask));
        UseProperties(std::move(properties));
    }

    ScratchLogDirectory m_logs;
};

TEST_F(OptimizerDumpTest, MaskBitsChooseTheDumpsAndTheGraphVizFiles)
{
    // 0x24 is 0x20, the GraphViz bit, plus 0x4, which selects the dump after the Optimize pass;
    // hence one text log and one .dot file.
    UseMask(0x24);
    Optimize(Tree("SELECT a.x FROM a WHERE a.x = 1"));
    EXPECT_EQ((std::vector<std::string>{"AETree.log", "AETreePostOptimize.dot"}), Files());
    const std::vector<std::string> lines =
        LogTesting::SplitLines(LogTesting::ReadText(m_logs.Path("AETree.log")));
    ASSERT_LT(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("Tavro::SQLEngine::AETavroOptimizer::Optimize: Post-Optimize " +
                                                std::string(58, '=')))
        << lines[0];
    size_t headings = 0;
    for (const std::string& line : lines)
    {
        // Counting the headings shows that no other pass wrote to the log, which the first line
        // alone would not tell.
        headings += (std::string::npos != line.find("Post-")) ? 1 : 0;
    }
    EXPECT_EQ(1u, headings);
    // A position of 0 means that the file starts with the graph header, not merely that it
    // contains it.
    EXPECT_EQ(0u, LogTesting::ReadText(m_logs.Path("AETreePostOptimize.dot")).find("digraph query {"));
}

TEST_F(OptimizerDumpTest, GraphVizBitAloneWritesNothing)
{
    // The GraphViz bit only adds a .dot file to a pass's dump; with no pass selected there is
    // nothing to add it to.
    UseMask(0x20);
    Optimize(Tree("SELECT a.x FROM a WHERE a.x = 1"));
    EXPECT_TRUE(Files().empty());
}

TEST_F(OptimizerDumpTest, EveryPassDumpsInOrderWithAFactory)
{
    // The bits are joined out of order on purpose of no effect: the sequence of dumps follows the
    // passes, not the mask.
    UseMask(0x10 | 0x2 | 0x4 | 0x40 | 0x8 | 0x20 | 0x1);
    ScriptedOperationHandlerFactory factory(ConditionText);
    Optimize(Tree("SELECT a.x FROM a WHERE a.x = 1"), &factory);
    // File names are listed alphabetically here; the order of the passes is checked through the
    // headings in the log.
    EXPECT_EQ((std::vector<std::string>{"AETree.log", "AETreePostDeMorgan.dot", "AETreePostOptimize.dot",
                                        "AETreePostPassdown.dot", "AETreePostReOrder.dot", "AETreePostSimplify.dot"}),
              Files());
    std::vector<std::string> headings;
    for (const std::string& line : LogTesting::SplitLines(LogTesting::ReadText(m_logs.Path("AETree.log"))))
    {
        const size_t start = line.find("Post-");
        if (std::string::npos != start)
        {
            // Cuts the heading at the next space, so "Post-Optimize =====" gives "Post-Optimize".
            // Without a space the length runs past the end and substr returns the rest of the
            // line.
            headings.push_back(line.substr(start, line.find(' ', start) - start));
        }
    }
    EXPECT_EQ((std::vector<std::string>{"Post-DeMorgan's", "Post-ReOrder", "Post-Optimize", "Post-Simplify",
                                        "Post-Passdown"}),
              headings);
}

} // namespace
