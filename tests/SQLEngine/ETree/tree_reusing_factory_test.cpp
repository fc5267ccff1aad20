// The factories that run a statement once per parameter set on one reused
// execution tree: when a tree is built, kept and rebuilt, what each set
// reads, the row counts per set or as a total, the modified rows, and the
// query factory's validation of a changed binding.
#include "binding_testing.h"

#include "DSI/DSIColumnsView.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AEStatementNodes.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/ETree/Results/ETModifiedRowsResultFactory.h"
#include "SQLEngine/ETree/Results/ETRowCountResult.h"
#include "SQLEngine/ETree/Results/ETRowCountResultFactory.h"
#include "SQLEngine/ETree/Statement/ETModifiedRowsStatement.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/ETree/Statement/ETResultSetFactory.h"
#include "etree_testing.h"

#include <gtest/gtest.h>

#include "ExceptionTesting.h"

#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace BindingTesting;
using ETreeTesting::RaisesInternal;
using Tavro::DSI::DSI_PARAM_INPUT;
using Tavro::DSI::IParameterSource;
using Tavro::Support::AttributeData;

namespace {

// The source names expected in internal errors; both are passed to RaisesInternal to tell which
// class refused the call.
const char* const REUSING_SOURCE = "ETree/Results/ETETreeReusingResultFactory";
const char* const ROW_COUNT_SOURCE = "ETree/Results/ETRowCountResult";

// The executor's script creates the execution tree through m_make, so the tests see when a tree is
// built, from which statement, and can make building fail. The trees are ReadingStatements that
// write what they read to m_log.
class TreeReusingTest : public BindingTest
{
protected:
    TreeReusingTest()
    {
        m_executor.m_script.m_make = [this](AEStatement* in_statement) {
            // Counts down before raising, so a test that sets 1 sees one failure and then a
            // successful attempt.
            if (m_failMaterializations > 0)
            {
                --m_failMaterializations;
                SETHROW(Tavro::SQLEngine::SE_ERR_DIVISION_BY_ZERO);
            }
            return SharedPtr<ETStatement>(new ReadingStatement(*in_statement, m_log));
        };
    }

    // A statement of in_markers INTEGER input markers, numbered from 1.
    AutoPtr<ETRowCountResultFactory> Factory(uint16_t in_markers)
    {
        // The statement is held by the fixture because the factory is created from a reference to
        // it. It gets the address of m_clones so that its copies can be counted.
        m_statement.Attach(new ValuesStatement(&m_clones));
        for (uint16_t number = 1; number <= in_markers; ++number)
        {
            m_statement->AddNode(SharedPtr<AEValueExpr>(InputMarker(number)));
        }
        AutoPtr<ETResultFactory> factory = ETResultFactory::Create(*m_statement, Context());
        // The factory's real class is checked first; the static cast after it relies on this,
        // since the expectation reports a mismatch but does not stop the test.
        EXPECT_NE(nullptr, dynamic_cast<ETRowCountResultFactory*>(factory.Get()));
        return AutoPtr<ETRowCountResultFactory>(static_cast<ETRowCountResultFactory*>(factory.Detach()));
    }

    // The sources of set k: parameter n holds k * 10 + n.
    std::vector<IParameterSource*> SetSources(uint64_t in_set, uint16_t in_markers)
    {
        // Set 3 gives parameter 1 the value 31 and parameter 2 the value 32. The numbers thus name
        // both set and parameter in the logged text, and a value left over from an earlier set
        // would show.
        std::vector<IParameterSource*> sources;
        for (uint16_t number = 1; number <= in_markers; ++number)
        {
            m_sources.emplace_back(number, DSI_PARAM_INPUT, SQL_INTEGER);
            m_sources.back().Value(static_cast<int32_t>(in_set * 10 + number));
            // Pointers into the deque stay valid while later sets append to it; a vector would
            // move its elements when it grows.
            sources.push_back(&m_sources.back());
        }
        return sources;
    }

    // Runs every set of one execution; the results of its statuses.
    AutoPtr<Tavro::DSI::IResults> Run(ETResultFactory& io_factory, uint64_t in_sets, uint16_t in_markers,
                                      bool in_haveBindingsChanged = false)
    {
        AutoPtr<ETResultFactory::Execution> execution =
            io_factory.Execute(in_sets, in_haveBindingsChanged, UnusedExecutionContext());
        // Sets are numbered from 1 and run in order.
        for (uint64_t set = 1; set <= in_sets; ++set)
        {
            execution->ExecuteCurrentParameterSet(set, SetSources(set, in_markers), {}, nullptr);
        }
        Statuses statuses(in_sets);
        // The execution is handed over here, and the results come from it and the statuses. A
        // fresh Statuses has no set marked as failed, so the count of each set is kept.
        return io_factory.GetResults(std::move(execution), statuses);
    }

    // A new statement whose materializations and copies are counted anew.
    void NewStatementWithoutMarkers()
    {
        NewStatement();
        // Forgets the statements recorded so far, so that Materialized starts at 0 again. What
        // m_log holds is kept.
        m_executor.m_script.m_statements.clear();
        m_clones = 0;
    }

    // The script records the statement of each successful or failed call to build a tree only by
    // its own rules; the tests here compare this number after successful builds.
    size_t Materialized() const { return m_executor.m_script.m_statements.size(); }

    // Raised by the statement itself, through the address given to it in Factory.
    size_t m_clones = 0;
    size_t m_failMaterializations = 0;
    ReadLog m_log;
    std::deque<ScriptedSource> m_sources;
    AutoPtr<ValuesStatement> m_statement;
};

// The per-set counts and source sets of frozen results.
std::vector<std::pair<uint64_t, uint64_t>> CountsOf(Tavro::DSI::IResults& io_results)
{
    std::vector<std::pair<uint64_t, uint64_t>> counts;
    io_results.Reset();
    for (Tavro::DSI::IResult* result = io_results.GetCurrentResult(); nullptr != result;
         result = io_results.Next() ? io_results.GetCurrentResult() : nullptr)
    {
        uint64_t set = 0;
        uint64_t count = 0;
        EXPECT_TRUE(io_results.GetSourceParameterSet(set));
        EXPECT_TRUE(result->GetRowCount(count));
        counts.emplace_back(set, count);
    }
    return counts;
}

} // namespace

TEST_F(TreeReusingTest, AParameterArrayIsMaterializedOnceAndKeptWhileItsSizeAndBindingsStay)
{
    AutoPtr<ETRowCountResultFactory> factory = Factory(2);
    Run(*factory, 100, 2);
    EXPECT_EQ(1u, Materialized());
    // The single tree ran once for each set. Set 1 read 11 and 12, and set 100 read 1001 and 1002
    // through the same tree.
    ASSERT_EQ(100u, m_log.m_sets.size());
    EXPECT_EQ("1=11 2=12", m_log.m_sets[0]);
    EXPECT_EQ("1=1001 2=1002", m_log.m_sets[99]);
    // Begin and end belong to the execution as a whole, not to each of its 100 sets.
    EXPECT_EQ(1u, m_log.m_begins);
    EXPECT_EQ(1u, m_log.m_ends);
    // A prepared statement with parameters is kept unoptimized: the clone is
    // materialized.
    EXPECT_EQ(1u, m_clones);
    EXPECT_EQ(factory->GetClonedStatement(), m_executor.m_script.m_statements[0]);
    EXPECT_TRUE(factory->HasExecutedBefore());

    // Same size and unchanged bindings: the tree is kept, but the execution still begins anew and
    // the new values are read.
    Run(*factory, 100, 2);
    EXPECT_EQ(1u, Materialized());
    EXPECT_EQ(2u, m_log.m_begins);
    EXPECT_EQ("1=1001 2=1002", m_log.m_sets.back());

    // Another size, then a changed binding, rebuild.
    Run(*factory, 50, 2);
    EXPECT_EQ(2u, Materialized());
    // The size stays at 50, so the flag alone causes this rebuild. It holds for this execution
    // only; the next run without it keeps the tree.
    Run(*factory, 50, 2, true);
    EXPECT_EQ(3u, Materialized());
    Run(*factory, 50, 2);
    EXPECT_EQ(3u, Materialized());
    // Each of the three builds worked on a fresh clone, as the prepared statement has to stay as
    // it was for the next one.
    EXPECT_EQ(3u, m_clones);
}

TEST_F(TreeReusingTest, OneSetWithParametersRebuildsAtEveryExecutionWithoutParametersOnce)
{
    AutoPtr<ETRowCountResultFactory> factory = Factory(1);
    // Both executions have the same size and no changed binding, which would keep the tree of an
    // array. With a single set the tree is built again regardless.
    Run(*factory, 1, 1);
    Run(*factory, 1, 1);
    EXPECT_EQ(2u, Materialized());
    EXPECT_EQ((std::vector<std::string>{"1=11", "1=11"}), m_log.m_sets);

    // The second half needs counters at zero, since it compares absolute numbers.
    NewStatementWithoutMarkers();
    AutoPtr<ETRowCountResultFactory> plain = Factory(0);
    Run(*plain, 1, 0);
    Run(*plain, 1, 0);
    // Nothing about a statement without markers can change between executions, so the second run
    // uses the first tree.
    EXPECT_EQ(1u, Materialized());
    // Without parameters the prepared statement itself is optimized.
    EXPECT_EQ(m_statement.Get(), m_executor.m_script.m_statements[0]);
    EXPECT_EQ(0u, m_clones);
}

TEST_F(TreeReusingTest, ADirectExecutionOptimizesThePreparedStatement)
{
    // Set before the factory is created and run. There is no later execution to keep the prepared
    // statement for, so no clone is made and the three sets share one tree built from the
    // original.
    m_engine->SetDirectExecute();
    AutoPtr<ETRowCountResultFactory> factory = Factory(2);
    Run(*factory, 3, 2);
    EXPECT_EQ(0u, m_clones);
    EXPECT_EQ(nullptr, factory->GetClonedStatement());
    EXPECT_EQ(std::vector<AEStatement*>{m_statement.Get()}, m_executor.m_script.m_statements);
    EXPECT_EQ("1=31 2=32", m_log.m_sets.back());
}

TEST_F(TreeReusingTest, LaterSetsPushDefaultsAndValuesIntoTheSharedDataAndPassOverUnreadNumbers)
{
    AutoPtr<ETRowCountResultFactory> factory = Factory(2);
    // The execution is driven by hand rather than through Run, because the sources of the later
    // sets are altered before they are used.
    AutoPtr<ETResultFactory::Execution> execution = factory->Execute(3, false, UnusedExecutionContext());
    // The first set builds the tree together with its parameter data. The two sets after it only
    // put new values into that data.
    execution->ExecuteCurrentParameterSet(1, SetSources(1, 2), {}, nullptr);
    std::vector<IParameterSource*> second = SetSources(2, 2);
    // Parameter 2 of this set asks for its default, which the log shows as D in place of 22.
    static_cast<ScriptedSource*>(second[1])->m_isDefault = true;
    // A number beyond those the tree reads needs no value.
    ScriptedSource beyond(3, DSI_PARAM_INPUT, SQL_INTEGER);
    beyond.Value(int32_t(99));
    second.push_back(&beyond);
    execution->ExecuteCurrentParameterSet(2, second, {}, nullptr);
    // A pushed value takes its first piece.
    std::vector<IParameterSource*> third = SetSources(3, 2);
    // The value of parameter 1 now has to come from the pushed pieces, looked up by parameter
    // number. The source still holds 31, so 77 in the log proves which one was read.
    static_cast<ScriptedSource*>(third[0])->m_isPushed = true;
    Tavro::SQLEngine::PushedParamDataMap pushed;
    Tavro::SQLEngine::PushedParamData piece;
    // Length and buffer are both the 4 bytes of an INTEGER.
    piece.m_length = 4;
    piece.m_data.Resize(4);
    const int32_t value = 77;
    std::memcpy(piece.m_data.Get(), &value, sizeof(value));
    pushed[1].push_back(std::move(piece));
    execution->ExecuteCurrentParameterSet(3, third, {}, &pushed);
    EXPECT_EQ((std::vector<std::string>{"1=11 2=12", "1=21 2=D", "1=77 2=32"}), m_log.m_sets);
    ASSERT_EQ(2u, factory->GetETParameterDatas().size());
    // Index 1 is parameter 2. Set 2 marked it as default, and the ordinary value of set 3 has to
    // clear that mark in the shared data.
    EXPECT_FALSE(factory->GetETParameterDatas()[1]->IsDefaultValue());
    Statuses statuses(3);
    factory->GetResults(std::move(execution), statuses);
}

TEST_F(TreeReusingTest, ANumberTheTreeDoesNotReadIsPassedOver)
{
    // The tree will not read parameter 1, although the statement has a marker for it.
    m_log.m_unread = 1;
    AutoPtr<ETRowCountResultFactory> factory = Factory(2);
    Run(*factory, 2, 2);
    // The list keeps a null entry for the unread number, so parameter n stays at index n - 1. Code
    // that walks the list has to expect nulls.
    ASSERT_EQ(2u, factory->GetETParameterDatas().size());
    EXPECT_EQ(nullptr, factory->GetETParameterDatas()[0]);
    EXPECT_EQ((std::vector<std::string>{"2=12", "2=22"}), m_log.m_sets);
}

TEST_F(TreeReusingTest, AFailedMaterializationIsTriedAgainAtTheNextSet)
{
    AutoPtr<ETRowCountResultFactory> factory = Factory(1);
    m_failMaterializations = 1;
    AutoPtr<ETResultFactory::Execution> execution = factory->Execute(2, false, UnusedExecutionContext());
    EXPECT_EQ("DivisionByZero",
              FerrowTest::RaisedKey([&] { execution->ExecuteCurrentParameterSet(1, SetSources(1, 1), {}, nullptr); }));
    // The failed build leaves no half-made tree behind, which is why the next set can start over.
    EXPECT_EQ(nullptr, factory->GetMaterializedStatement());
    execution->ExecuteCurrentParameterSet(2, SetSources(2, 1), {}, nullptr);
    EXPECT_NE(nullptr, factory->GetMaterializedStatement());
    // Only set 2 reached a tree. Its values are logged once, and nothing of set 1 appears.
    EXPECT_EQ((std::vector<std::string>{"1=21"}), m_log.m_sets);
    // A set beyond the execution's is refused.
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "ExecuteCurrentParameterSet", REUSING_SOURCE, [&] {
        execution->ExecuteCurrentParameterSet(3, SetSources(3, 1), {}, nullptr);
    }));
    Statuses statuses(2);
    // The caller marks the failed set; the results then hold a single count, which still names set
    // 2 as its source and is not renumbered.
    statuses.SetStatus(1, Tavro::DSI::DSI_PARAMSET_ERROR);
    AutoPtr<Tavro::DSI::IResults> results = factory->GetResults(std::move(execution), statuses);
    EXPECT_EQ((std::vector<std::pair<uint64_t, uint64_t>>{{2, 1}}), CountsOf(*results));
}

TEST_F(TreeReusingTest, NoSetsNoTreeAndADroppedExecutionAreHandled)
{
    AutoPtr<ETRowCountResultFactory> factory = Factory(1);
    // An execution needs at least one set.
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", REUSING_SOURCE,
                               [&] { factory->Execute(0, false, UnusedExecutionContext()); }));
    // The log describes a built tree, and no set has run yet.
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetETreeLog", REUSING_SOURCE, [&] { factory->GetETreeLog(); }));
    // Dropped without its results, an execution ends its statement and
    // swallows the statement's error.
    m_log.m_failEnd = true;
    {
        AutoPtr<ETResultFactory::Execution> execution = factory->Execute(1, false, UnusedExecutionContext());
        execution->ExecuteCurrentParameterSet(1, SetSources(1, 1), {}, nullptr);
    }
    EXPECT_EQ(1u, m_log.m_ends);
    EXPECT_FALSE(factory->HasCurrentExecution());
    // The tree outlives the dropped execution and can still be logged.
    EXPECT_EQ("ReadingStatement", factory->GetETreeLog().GetAsUTF8());
    // An execution that never began ends nothing.
    {
        AutoPtr<ETResultFactory::Execution> execution = factory->Execute(1, false, UnusedExecutionContext());
    }
    // Still the one end from before: no set ran in the second execution, so its statement was
    // never begun.
    EXPECT_EQ(1u, m_log.m_ends);
}

TEST_F(TreeReusingTest, RowCountsArePerSuccessfulSetOrOneTotal)
{
    // The counts reported by the three sets in turn.
    m_log.m_counts = {2, 5, 1};
    AutoPtr<ETRowCountResultFactory> factory = Factory(1);
    AutoPtr<Tavro::DSI::IResults> results = Run(*factory, 3, 1);
    EXPECT_EQ(3u, results->GetResultsCount());
    EXPECT_EQ((std::vector<std::pair<uint64_t, uint64_t>>{{1, 2}, {2, 5}, {3, 1}}), CountsOf(*results));
    EXPECT_EQ(&Tavro::DSI::ExecutedSQLInfo::INSERT, &results->GetCurrentResult()->GetExecutedSQLInfo());

    // The second set failed: its count is dropped.
    AutoPtr<ETResultFactory::Execution> execution = factory->Execute(3, false, UnusedExecutionContext());
    for (uint64_t set = 1; set <= 3; ++set)
    {
        execution->ExecuteCurrentParameterSet(set, SetSources(set, 1), {}, nullptr);
    }
    Statuses statuses(3);
    // The status alone decides: set 2 ran without an error here, and its count is dropped because
    // it is marked as failed.
    statuses.SetStatus(2, Tavro::DSI::DSI_PARAMSET_ERROR);
    results = factory->GetResults(std::move(execution), statuses);
    EXPECT_EQ(2u, results->GetResultsCount());
    // Reading goes from set 1 straight to set 3. The source set numbers keep their gap, so a
    // reader can match each count to its parameters.
    results->Reset();
    uint64_t set = 0;
    EXPECT_TRUE(results->GetSourceParameterSet(set));
    EXPECT_EQ(1u, set);
    EXPECT_TRUE(results->Next());
    EXPECT_TRUE(results->GetSourceParameterSet(set));
    EXPECT_EQ(3u, set);
    EXPECT_FALSE(results->Next());

    // The connection asks for one total.
    m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_PARAM_ARRAY_ROW_COUNTS,
                                     AttributeData::MakeNewUInt32AttributeData(2));
    NewStatementWithoutMarkers();
    AutoPtr<ETRowCountResultFactory> cumulative = Factory(1);
    EXPECT_TRUE(cumulative->IsCumulativeRowCounts());
    results = Run(*cumulative, 3, 1);
    EXPECT_EQ(1u, results->GetResultsCount());
    // A total belongs to no single set, so there is no source set to give.
    EXPECT_FALSE(results->GetSourceParameterSet(set));
    uint64_t total = 0;
    EXPECT_TRUE(results->GetCurrentResult()->GetRowCount(total));
    // 2 + 5 + 1.
    EXPECT_EQ(8u, total);
}

TEST(RowCountResultTest, TheTotalIsUnknownWhenASetsCountIsOrWhenItOverflows)
{
    // Both markers lie well away from the ordinary counts in the table, so they cannot be mistaken
    // for one.
    constexpr uint64_t UNKNOWN = 1000001;
    constexpr uint64_t ERASED = 1000002;
    struct Case
    {
        const char* m_name;
        // Counts per set: UNKNOWN marks a count not known (its value 7),
        // ERASED a count of 4 erased later.
        std::vector<uint64_t> m_counts;
        bool m_isKnown;
        uint64_t m_total;
    };
    // A sum of max - 1 and 2 is 2^64 and would wrap to 0, so it is reported as unknown. With 1
    // instead of 2 the sum is max itself, the largest total that can still be known.
    const uint64_t max = std::numeric_limits<uint64_t>::max();
    const std::vector<Case> cases = {
        {"known counts", {2, 5, 1}, true, 8},
        {"an unknown count", {2, UNKNOWN, 1}, false, 0},
        {"an unknown count of 0 is passed over", {2, 0, 1}, true, 3},
        {"a sum above 2^64 - 1", {max - 1, 2}, false, 0},
        {"a sum of exactly 2^64 - 1", {max - 1, 1}, true, max},
        {"an erased count still counts", {2, ERASED}, true, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // Built for as many sets as the case has counts, with true choosing one total over counts
        // per set.
        Tavro::SQLEngine::ETRowCountResult result(c.m_counts.size(), true, Tavro::DSI::ExecutedSQLInfo::INSERT);
        for (uint64_t set = 0; set < c.m_counts.size(); ++set)
        {
            const uint64_t count = c.m_counts[set];
            // In the table a 0 occurs only at index 1, and there it is recorded as not known.
            // Since it adds nothing, the total 2 + 1 = 3 stays known.
            const bool isUnknownZero = (0 == count) && (1 == set);
            // An unknown count still carries the value 7. The expected result is an unknown total,
            // not a sum with the 7 in it.
            result.AddRowCount(set, (UNKNOWN == count) ? 7 : (ERASED == count) ? 4 : count,
                               (UNKNOWN != count) && !isUnknownZero);
            if (ERASED == count)
            {
                // Erased after being added: the total keeps the 4, so 2 + 4 = 6 remains. Counts
                // per set behave differently, as the factory tests show for a failed set.
                result.EraseRowCount(set);
            }
        }
        // The total can be read only from here on.
        result.Freeze();
        uint64_t total = 0;
        EXPECT_EQ(c.m_isKnown, result.GetRowCount(total));
        EXPECT_EQ(c.m_isKnown, result.HasRowCount());
        // When the total is unknown, the output argument still holds the 0 it was given.
        EXPECT_EQ(c.m_total, total);
        // One result exists even when its total is unknown. Moving on from it is refused and
        // leaves no current result.
        EXPECT_EQ(1u, result.GetResultsCount());
        EXPECT_FALSE(result.Next());
        EXPECT_EQ(nullptr, result.GetCurrentResult());
    }
}

TEST(RowCountResultTest, RecordingEndsAtFreezeAndReadingBeginsThere)
{
    Tavro::SQLEngine::ETRowCountResult result(2, false, Tavro::DSI::ExecutedSQLInfo::INSERT);
    // Reading is refused while counts may still be added.
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetResultsCount", ROW_COUNT_SOURCE,
                               [&] { result.GetResultsCount(); }));
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "Next", ROW_COUNT_SOURCE, [&] { result.Next(); }));
    // All sets failed: nothing to read.
    result.Freeze();
    // A second Freeze is allowed and changes nothing.
    result.Freeze();
    EXPECT_EQ(0u, result.GetResultsCount());
    EXPECT_EQ(nullptr, result.GetCurrentResult());
    // Once frozen, the counts cannot be added to or erased, so what a reader has seen cannot
    // change.
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "AddRowCount", ROW_COUNT_SOURCE,
                               [&] { result.AddRowCount(0, 1, true); }));
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "EraseRowCount", ROW_COUNT_SOURCE,
                               [&] { result.EraseRowCount(0); }));
    // A row count has no rows, cells or cursor. Each operation is paired with the method name that
    // the raised error has to carry.
    const std::vector<std::pair<std::string, std::function<void()>>> refused = {
        {"RetrieveData", [&] { result.RetrieveData(0, nullptr, 0, -1); }},
        {"MarkCell", [&] { result.MarkCell(0); }},
        {"Move", [&] { result.Move(Tavro::DSI::DSI_DIR_NEXT, 0); }},
        {"SetCursorType", [&] { result.SetCursorType(Tavro::DSI::DSI_FORWARD_ONLY); }},
    };
    for (const auto& operation : refused)
    {
        EXPECT_TRUE(RaisesInternal("InvalidOperation", operation.first, ROW_COUNT_SOURCE, operation.second))
            << operation.first;
    }
    EXPECT_EQ(Tavro::DSI::ROW_COUNT, result.GetResultType());
    EXPECT_EQ(nullptr, result.GetSelectColumns());
    // The object is its own row-count view, so the returned address is compared with the object.
    EXPECT_EQ(&result, result.GetAsRowCountResult());
}

namespace {

// A modified-rows statement handing out a result per set, or one at the
// end when coalescing; the results are row-count results standing for the
// rows.
class ReturningStatement : public Tavro::SQLEngine::ETModifiedRowsStatement
{
public:
    // io_made is kept by reference and belongs to the fixture, so it has to outlive the statement.
    ReturningStatement(bool in_coalesce, std::vector<Tavro::DSI::IResult*>& io_made)
        : ETModifiedRowsStatement(in_coalesce), m_made(io_made)
    {
    }

    void AcceptVisitor(Tavro::SQLEngine::ETNodeVisitor* in_visitor) override { in_visitor->DefaultVisit(this); }
    Tavro::SQLEngine::ETNodeType GetNodeType() const override { return Tavro::SQLEngine::ET_NT_STMT_INSERT; }
    size_t GetChildCount() const override { return 0; }
    Tavro::SQLEngine::ETNode* GetChild(size_t) override { return nullptr; }
    tavro_wstring GetLogString() const override { return tavro_wstring("ReturningStatement"); }
    const std::vector<uint16_t>& GetReturnedColumns() const override { return m_columns; }

protected:
    void DoBeginExecution(uint64_t) override {}
    // Exactly one of this method and DoEndExecution gives a result, depending on coalescing. The
    // other returns an empty pointer, which means there is nothing for that step.
    AutoPtr<Tavro::DSI::IResult> DoExecuteCurrentParamSet() override
    {
        return IsCoalescingParameterSets() ? AutoPtr<Tavro::DSI::IResult>() : Made();
    }
    AutoPtr<Tavro::DSI::IResult> DoEndExecution() override
    {
        return IsCoalescingParameterSets() ? Made() : AutoPtr<Tavro::DSI::IResult>();
    }

private:
    // The caller owns the result. The recorded pointer serves to compare identity later and does
    // not keep the result alive.
    AutoPtr<Tavro::DSI::IResult> Made()
    {
        AutoPtr<Tavro::DSI::IResult> result(
            new Tavro::SQLEngine::ETRowCountResult(1, false, Tavro::DSI::ExecutedSQLInfo::INSERT));
        m_made.push_back(result.Get());
        return result;
    }

    // The positions of c and a in t(a, b, c), in the order in which they are returned.
    std::vector<uint16_t> m_columns = {2, 0};
    std::vector<Tavro::DSI::IResult*>& m_made;
};

class ModifiedRowsTest : public TreeReusingTest
{
protected:
    // Returning columns c and a of t(a, b, c) from an INSERT DEFAULT VALUES.
    AutoPtr<ETResultFactory> ModifiedRowsFactory()
    {
        AutoPtr<Tavro::SQLEngine::AETable> table = AETreeTesting::MakeTable("t", {"a", "b", "c"});
        AutoPtr<AEValueList> returned(new AEValueList());
        // The column nodes are built from the table before it is moved into the INSERT below;
        // after that move the local pointer can no longer be used.
        returned->AddNode(SharedPtr<AEValueExpr>(new Tavro::SQLEngine::AEColumn(table.Get(), 2)));
        returned->AddNode(SharedPtr<AEValueExpr>(new Tavro::SQLEngine::AEColumn(table.Get(), 0)));
        m_modified.Attach(new Tavro::SQLEngine::AEModifiedRows(
            std::move(returned),
            AutoPtr<AERowCountStatement>(new Tavro::SQLEngine::AEInsertDefaults(std::move(table)))));
        // The choice is read while the factory is being made, so a test has to set the
        // connection's property before it calls this method.
        const bool coalesce = 2 == Context().GetDataEngineContext()
                                       ->GetProperty(Tavro::DSI::DSI_CONN_PARAM_ARRAY_SELECTS)
                                       ->GetUInt32Value();
        // Replaces the script of the base fixture, so m_log records nothing in these tests. The
        // choice is captured by value and stays the same for each tree built.
        m_executor.m_script.m_make = [this, coalesce](AEStatement*) {
            return SharedPtr<ETStatement>(new ReturningStatement(coalesce, m_made));
        };
        AutoPtr<ETResultFactory> factory = ETResultFactory::Create(*m_modified, Context());
        EXPECT_NE(nullptr, dynamic_cast<Tavro::SQLEngine::ETModifiedRowsResultFactory*>(factory.Get()));
        return factory;
    }

    AutoPtr<Tavro::DSI::IResults> RunWithSecondFailed(ETResultFactory& io_factory)
    {
        AutoPtr<ETResultFactory::Execution> execution = io_factory.Execute(3, false, UnusedExecutionContext());
        for (uint64_t set = 1; set <= 3; ++set)
        {
            // The INSERT has no markers, so the sets carry no sources.
            execution->ExecuteCurrentParameterSet(set, {}, {}, nullptr);
        }
        Statuses statuses(3);
        // The second set does run and makes its result; only its status tells the factory to leave
        // it out.
        statuses.SetStatus(2, Tavro::DSI::DSI_PARAMSET_ERROR);
        return io_factory.GetResults(std::move(execution), statuses);
    }

    void SelectsAsOneResult()
    {
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_PARAM_ARRAY_SELECTS,
                                         AttributeData::MakeNewUInt32AttributeData(2));
    }

    // The results in the order they were made, including those that are dropped later.
    std::vector<Tavro::DSI::IResult*> m_made;
    AutoPtr<Tavro::SQLEngine::AEModifiedRows> m_modified;
};

} // namespace

TEST_F(ModifiedRowsTest, EachSuccessfulSetGivesItsRowsAndThePrepareMetadataListsTheReturnedColumns)
{
    // The value 1 asks for a result per set; SelectsAsOneResult uses 2.
    m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_PARAM_ARRAY_SELECTS,
                                     AttributeData::MakeNewUInt32AttributeData(1));
    AutoPtr<ETResultFactory> factory = ModifiedRowsFactory();
    // Available before any execution. The order is that of the returned list, c before a, and not
    // that of the table.
    AutoPtr<Tavro::DSI::IColumns> columns = factory->GetMetadataForPrepare();
    ASSERT_EQ(2u, columns->GetColumnCount());
    tavro_wstring name;
    columns->GetColumn(0)->GetName(name);
    EXPECT_EQ("c", name.GetAsUTF8());
    columns->GetColumn(1)->GetName(name);
    EXPECT_EQ("a", name.GetAsUTF8());

    AutoPtr<Tavro::DSI::IResults> results = RunWithSecondFailed(*factory);
    // Three results were made and two are handed on. The one of set 2 is missing, and the third
    // result still names set 3.
    ASSERT_EQ(3u, m_made.size());
    ASSERT_EQ(2u, results->GetResultsCount());
    uint64_t set = 0;
    EXPECT_EQ(m_made[0], results->GetCurrentResult());
    EXPECT_TRUE(results->GetSourceParameterSet(set));
    EXPECT_EQ(1u, set);
    EXPECT_TRUE(results->Next());
    EXPECT_EQ(m_made[2], results->GetCurrentResult());
    EXPECT_TRUE(results->GetSourceParameterSet(set));
    EXPECT_EQ(3u, set);
}

TEST_F(ModifiedRowsTest, OneResultForTheArrayComesFromTheEndOfTheExecution)
{
    // Has to come before the factory is made, which reads the property.
    SelectsAsOneResult();
    AutoPtr<ETResultFactory> factory = ModifiedRowsFactory();
    EXPECT_TRUE(factory->IsOneResultForAllParamSets());
    AutoPtr<Tavro::DSI::IResults> results = RunWithSecondFailed(*factory);
    // The sets themselves made nothing; the end of the execution made the only result. The failed
    // second set does not withhold it.
    ASSERT_EQ(1u, m_made.size());
    ASSERT_EQ(1u, results->GetResultsCount());
    EXPECT_EQ(m_made[0], results->GetCurrentResult());
    uint64_t set = 7;
    // One result for the array has no set of its own, so no number is given.
    EXPECT_FALSE(results->GetSourceParameterSet(set));
}

namespace {

// A relation of one row whose only column is the value of an execution
// parameter, read in the type of its algebraic marker and handed on as a
// 32-bit integer.
class ParameterRow : public FakeRelation
{
public:
    ParameterRow(const SharedPtr<Tavro::SQLEngine::ETParameter>& in_parameter, SqlTypeMetadata* in_type)
        : FakeRelation({SQL_INTEGER}, {{ETreeTesting::TestCell::Int32(0)}}),
          m_parameter(in_parameter),
          m_request(in_type, true)
    {
    }

    bool RetrieveData(uint16_t, Tavro::SQLEngine::ETDataRequest& io_request) override
    {
        m_parameter->RetrieveData(m_request);
        // Zeroed first because the parameter may fill only part of it: 2 bytes for a SMALLINT, 4
        // for an INTEGER, 8 for a BIGINT. With the low byte first in memory, a SMALLINT 5 then
        // reads as 5.
        int64_t value = 0;
        std::memcpy(&value, m_request.GetSqlData()->GetBuffer(), m_request.GetSqlData()->GetLength());
        const int32_t narrow = static_cast<int32_t>(value);
        io_request.SatisfyWith(&narrow, sizeof(narrow));
        return false;
    }

private:
    SharedPtr<Tavro::SQLEngine::ETParameter> m_parameter;
    Tavro::SQLEngine::ETDataRequest m_request;
};

// The tree built for a set reads the marker of the statement it is given, in that marker's type at
// that moment. This is what shows whether a changed binding has reached the clone.
class QueryParameterTest : public TreeReusingTest
{
protected:
    // SELECT ? FROM t, the marker inferred INTEGER; every tree reads it.
    AutoPtr<Tavro::SQLEngine::ETResultSetFactory> QueryFactory()
    {
        AutoPtr<AEValueList> items(new AEValueList());
        // Borrowed: the list and then the query own the marker. The tests keep the pointer to look
        // at its type after executions.
        m_marker = InputMarker(1);
        items->AddNode(SharedPtr<AEValueExpr>(m_marker));
        AutoPtr<Tavro::SQLEngine::AERelationalExpr> table(
            AETreeTesting::MakeTable("t", {"a"}).Detach());
        m_query.Attach(new Tavro::SQLEngine::AEQuery(AutoPtr<Tavro::SQLEngine::AEQueryOperation>(
            new Tavro::SQLEngine::AEProject(std::move(table), std::move(items)))));
        m_executor.m_script.m_make = [this](AEStatement* in_statement) {
            // Walks from the statement to the projection, its value list and the first item. The
            // marker is looked up here rather than taken from m_marker because the statement may
            // be a clone with a marker of its own.
            AEParameter& marker = *in_statement->GetChild(0)->GetChild(1)->GetChild(0)->GetAsValueExpr()->GetAsParameter();
            // The parameter reads the data kept by the statement for this marker, so a value put
            // there for a set is what the tree returns.
            SharedPtr<Tavro::SQLEngine::ETParameter> parameter(
                new Tavro::SQLEngine::ETParameter(in_statement->GetOrCreateParameterData(&marker)));
            // The fixture keeps a reference to each tree, so the trees live as long as the test.
            m_trees.push_back(TreeOver(new ParameterRow(parameter, marker.GetMetadata())));
            return SharedPtr<ETStatement>(m_trees.back().Get());
        };
        AutoPtr<ETResultFactory> factory = ETResultFactory::Create(*m_query, Context());
        return AutoPtr<Tavro::SQLEngine::ETResultSetFactory>(
            static_cast<Tavro::SQLEngine::ETResultSetFactory*>(factory.Detach()));
    }

    // The values each set's result reads, for sources of one type.
    template <class T>
    std::vector<int32_t> Read(ETResultFactory& io_factory, int16_t in_sqlType, std::vector<T> in_values,
                              bool in_haveBindingsChanged)
    {
        AutoPtr<ETResultFactory::Execution> execution =
            io_factory.Execute(in_values.size(), in_haveBindingsChanged, UnusedExecutionContext());
        for (uint64_t set = 1; set <= in_values.size(); ++set)
        {
            m_sources.emplace_back(1, DSI_PARAM_INPUT, in_sqlType);
            m_sources.back().Value(in_values[set - 1]);
            // A changed binding is announced twice, to Execute for the whole execution and here on
            // the source of each set.
            m_sources.back().m_hasBindingChanged = in_haveBindingsChanged;
            execution->ExecuteCurrentParameterSet(set, {&m_sources.back()}, {}, nullptr);
        }
        Statuses statuses(in_values.size());
        AutoPtr<Tavro::DSI::IResults> results = io_factory.GetResults(std::move(execution), statuses);
        std::vector<int32_t> values;
        // Goes from result to result until Next refuses; the values end up in set order.
        for (Tavro::DSI::IResult* result = results->GetCurrentResult(); nullptr != result;
             result = results->Next() ? results->GetCurrentResult() : nullptr)
        {
            // The cursor type is set before the rows are read, and the cursor is closed before the
            // loop goes on to the next result.
            result->SetCursorType(Tavro::DSI::DSI_FORWARD_ONLY);
            for (int32_t value : ReadAll(*result))
            {
                values.push_back(value);
            }
            result->CloseCursor();
        }
        return values;
    }

    AEParameter* m_marker = nullptr;
    AutoPtr<Tavro::SQLEngine::AEQuery> m_query;
    std::vector<SharedPtr<Tavro::SQLEngine::ETQuery>> m_trees;
};

} // namespace

TEST_F(QueryParameterTest, EachSetReadsItsOwnValueAndARebindingIsValidatedAgain)
{
    AutoPtr<Tavro::SQLEngine::ETResultSetFactory> factory = QueryFactory();
    // The marker was inferred as INTEGER, but the sources are SMALLINT. The changed binding makes
    // the factory validate again, and the prepared marker itself takes the new type.
    EXPECT_EQ((std::vector<int32_t>{5, 6}), Read<int16_t>(*factory, SQL_SMALLINT, {5, 6}, true));
    EXPECT_EQ(SQL_SMALLINT, m_marker->GetMetadata()->GetSqlType());
    // Each set ran on a clone of its own.
    ASSERT_EQ(2u, m_executor.m_script.m_statements.size());
    EXPECT_NE(m_query.Get(), m_executor.m_script.m_statements[0]);
    EXPECT_NE(m_executor.m_script.m_statements[0], m_executor.m_script.m_statements[1]);

    // Rebound as BIGINT: the marker takes the new type and the tree reads
    // the 8-byte values in it.
    EXPECT_EQ((std::vector<int32_t>{7}), Read<int64_t>(*factory, SQL_BIGINT, {7}, true));
    EXPECT_EQ(SQL_BIGINT, m_marker->GetMetadata()->GetSqlType());
}

TEST_F(QueryParameterTest, ADirectExecutionRunsThePreparedQuery)
{
    m_engine->SetDirectExecute();
    AutoPtr<Tavro::SQLEngine::ETResultSetFactory> factory = QueryFactory();
    // The sources have the inferred type INTEGER and no binding is marked as changed.
    EXPECT_EQ((std::vector<int32_t>{3, 4}), Read<int32_t>(*factory, SQL_INTEGER, {3, 4}, false));
    // Both sets built their tree from the prepared query itself, so its address is recorded twice
    // and no clone appears.
    EXPECT_EQ((std::vector<AEStatement*>{m_query.Get(), m_query.Get()}), m_executor.m_script.m_statements);
}
