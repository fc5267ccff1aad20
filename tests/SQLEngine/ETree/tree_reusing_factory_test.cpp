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

const char* const REUSING_SOURCE = "ETree/Results/ETETreeReusingResultFactory";
const char* const ROW_COUNT_SOURCE = "ETree/Results/ETRowCountResult";

class TreeReusingTest : public BindingTest
{
protected:
    TreeReusingTest()
    {
        m_executor.m_script.m_make = [this](AEStatement* in_statement) {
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
        m_statement.Attach(new ValuesStatement(&m_clones));
        for (uint16_t number = 1; number <= in_markers; ++number)
        {
            m_statement->AddNode(SharedPtr<AEValueExpr>(InputMarker(number)));
        }
        AutoPtr<ETResultFactory> factory = ETResultFactory::Create(*m_statement, Context());
        EXPECT_NE(nullptr, dynamic_cast<ETRowCountResultFactory*>(factory.Get()));
        return AutoPtr<ETRowCountResultFactory>(static_cast<ETRowCountResultFactory*>(factory.Detach()));
    }

    // The sources of set k: parameter n holds k * 10 + n.
    std::vector<IParameterSource*> SetSources(uint64_t in_set, uint16_t in_markers)
    {
        std::vector<IParameterSource*> sources;
        for (uint16_t number = 1; number <= in_markers; ++number)
        {
            m_sources.emplace_back(number, DSI_PARAM_INPUT, SQL_INTEGER);
            m_sources.back().Value(static_cast<int32_t>(in_set * 10 + number));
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
        for (uint64_t set = 1; set <= in_sets; ++set)
        {
            execution->ExecuteCurrentParameterSet(set, SetSources(set, in_markers), {}, nullptr);
        }
        Statuses statuses(in_sets);
        return io_factory.GetResults(std::move(execution), statuses);
    }

    // A new statement whose materializations and copies are counted anew.
    void NewStatementWithoutMarkers()
    {
        NewStatement();
        m_executor.m_script.m_statements.clear();
        m_clones = 0;
    }

    size_t Materialized() const { return m_executor.m_script.m_statements.size(); }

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
    ASSERT_EQ(100u, m_log.m_sets.size());
    EXPECT_EQ("1=11 2=12", m_log.m_sets[0]);
    EXPECT_EQ("1=1001 2=1002", m_log.m_sets[99]);
    EXPECT_EQ(1u, m_log.m_begins);
    EXPECT_EQ(1u, m_log.m_ends);
    // A prepared statement with parameters is kept unoptimized: the clone is
    // materialized.
    EXPECT_EQ(1u, m_clones);
    EXPECT_EQ(factory->GetClonedStatement(), m_executor.m_script.m_statements[0]);
    EXPECT_TRUE(factory->HasExecutedBefore());

    Run(*factory, 100, 2);
    EXPECT_EQ(1u, Materialized());
    EXPECT_EQ(2u, m_log.m_begins);
    EXPECT_EQ("1=1001 2=1002", m_log.m_sets.back());

    // Another size, then a changed binding, rebuild.
    Run(*factory, 50, 2);
    EXPECT_EQ(2u, Materialized());
    Run(*factory, 50, 2, true);
    EXPECT_EQ(3u, Materialized());
    Run(*factory, 50, 2);
    EXPECT_EQ(3u, Materialized());
    EXPECT_EQ(3u, m_clones);
}

TEST_F(TreeReusingTest, OneSetWithParametersRebuildsAtEveryExecutionWithoutParametersOnce)
{
    AutoPtr<ETRowCountResultFactory> factory = Factory(1);
    Run(*factory, 1, 1);
    Run(*factory, 1, 1);
    EXPECT_EQ(2u, Materialized());
    EXPECT_EQ((std::vector<std::string>{"1=11", "1=11"}), m_log.m_sets);

    NewStatementWithoutMarkers();
    AutoPtr<ETRowCountResultFactory> plain = Factory(0);
    Run(*plain, 1, 0);
    Run(*plain, 1, 0);
    EXPECT_EQ(1u, Materialized());
    // Without parameters the prepared statement itself is optimized.
    EXPECT_EQ(m_statement.Get(), m_executor.m_script.m_statements[0]);
    EXPECT_EQ(0u, m_clones);
}

TEST_F(TreeReusingTest, ADirectExecutionOptimizesThePreparedStatement)
{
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
    AutoPtr<ETResultFactory::Execution> execution = factory->Execute(3, false, UnusedExecutionContext());
    execution->ExecuteCurrentParameterSet(1, SetSources(1, 2), {}, nullptr);
    std::vector<IParameterSource*> second = SetSources(2, 2);
    static_cast<ScriptedSource*>(second[1])->m_isDefault = true;
    // A number beyond those the tree reads needs no value.
    ScriptedSource beyond(3, DSI_PARAM_INPUT, SQL_INTEGER);
    beyond.Value(int32_t(99));
    second.push_back(&beyond);
    execution->ExecuteCurrentParameterSet(2, second, {}, nullptr);
    // A pushed value takes its first piece.
    std::vector<IParameterSource*> third = SetSources(3, 2);
    static_cast<ScriptedSource*>(third[0])->m_isPushed = true;
    Tavro::SQLEngine::PushedParamDataMap pushed;
    Tavro::SQLEngine::PushedParamData piece;
    piece.m_length = 4;
    piece.m_data.Resize(4);
    const int32_t value = 77;
    std::memcpy(piece.m_data.Get(), &value, sizeof(value));
    pushed[1].push_back(std::move(piece));
    execution->ExecuteCurrentParameterSet(3, third, {}, &pushed);
    EXPECT_EQ((std::vector<std::string>{"1=11 2=12", "1=21 2=D", "1=77 2=32"}), m_log.m_sets);
    ASSERT_EQ(2u, factory->GetETParameterDatas().size());
    EXPECT_FALSE(factory->GetETParameterDatas()[1]->IsDefaultValue());
    Statuses statuses(3);
    factory->GetResults(std::move(execution), statuses);
}

TEST_F(TreeReusingTest, AFailedMaterializationIsTriedAgainAtTheNextSet)
{
    AutoPtr<ETRowCountResultFactory> factory = Factory(1);
    m_failMaterializations = 1;
    AutoPtr<ETResultFactory::Execution> execution = factory->Execute(2, false, UnusedExecutionContext());
    EXPECT_EQ("DivisionByZero",
              FerrowTest::RaisedKey([&] { execution->ExecuteCurrentParameterSet(1, SetSources(1, 1), {}, nullptr); }));
    EXPECT_EQ(nullptr, factory->GetMaterializedStatement());
    execution->ExecuteCurrentParameterSet(2, SetSources(2, 1), {}, nullptr);
    EXPECT_NE(nullptr, factory->GetMaterializedStatement());
    EXPECT_EQ((std::vector<std::string>{"1=21"}), m_log.m_sets);
    // A set beyond the execution's is refused.
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "ExecuteCurrentParameterSet", REUSING_SOURCE, [&] {
        execution->ExecuteCurrentParameterSet(3, SetSources(3, 1), {}, nullptr);
    }));
    Statuses statuses(2);
    statuses.SetStatus(1, Tavro::DSI::DSI_PARAMSET_ERROR);
    AutoPtr<Tavro::DSI::IResults> results = factory->GetResults(std::move(execution), statuses);
    EXPECT_EQ((std::vector<std::pair<uint64_t, uint64_t>>{{2, 1}}), CountsOf(*results));
}

TEST_F(TreeReusingTest, NoSetsNoTreeAndADroppedExecutionAreHandled)
{
    AutoPtr<ETRowCountResultFactory> factory = Factory(1);
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", REUSING_SOURCE,
                               [&] { factory->Execute(0, false, UnusedExecutionContext()); }));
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
    EXPECT_EQ("ReadingStatement", factory->GetETreeLog().GetAsUTF8());
    // An execution that never began ends nothing.
    {
        AutoPtr<ETResultFactory::Execution> execution = factory->Execute(1, false, UnusedExecutionContext());
    }
    EXPECT_EQ(1u, m_log.m_ends);
}

TEST_F(TreeReusingTest, RowCountsArePerSuccessfulSetOrOneTotal)
{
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
    statuses.SetStatus(2, Tavro::DSI::DSI_PARAMSET_ERROR);
    results = factory->GetResults(std::move(execution), statuses);
    EXPECT_EQ(2u, results->GetResultsCount());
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
    EXPECT_FALSE(results->GetSourceParameterSet(set));
    uint64_t total = 0;
    EXPECT_TRUE(results->GetCurrentResult()->GetRowCount(total));
    EXPECT_EQ(8u, total);
}

TEST(RowCountResultTest, TheTotalIsUnknownWhenASetsCountIsOrWhenItOverflows)
{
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
        Tavro::SQLEngine::ETRowCountResult result(c.m_counts.size(), true, Tavro::DSI::ExecutedSQLInfo::INSERT);
        for (uint64_t set = 0; set < c.m_counts.size(); ++set)
        {
            const uint64_t count = c.m_counts[set];
            const bool isUnknownZero = (0 == count) && (1 == set);
            result.AddRowCount(set, (UNKNOWN == count) ? 7 : (ERASED == count) ? 4 : count,
                               (UNKNOWN != count) && !isUnknownZero);
            if (ERASED == count)
            {
                result.EraseRowCount(set);
            }
        }
        result.Freeze();
        uint64_t total = 0;
        EXPECT_EQ(c.m_isKnown, result.GetRowCount(total));
        EXPECT_EQ(c.m_isKnown, result.HasRowCount());
        EXPECT_EQ(c.m_total, total);
        EXPECT_EQ(1u, result.GetResultsCount());
        EXPECT_FALSE(result.Next());
        EXPECT_EQ(nullptr, result.GetCurrentResult());
    }
}

TEST(RowCountResultTest, RecordingEndsAtFreezeAndReadingBeginsThere)
{
    Tavro::SQLEngine::ETRowCountResult result(2, false, Tavro::DSI::ExecutedSQLInfo::INSERT);
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetResultsCount", ROW_COUNT_SOURCE,
                               [&] { result.GetResultsCount(); }));
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "Next", ROW_COUNT_SOURCE, [&] { result.Next(); }));
    // All sets failed: nothing to read.
    result.Freeze();
    result.Freeze();
    EXPECT_EQ(0u, result.GetResultsCount());
    EXPECT_EQ(nullptr, result.GetCurrentResult());
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "AddRowCount", ROW_COUNT_SOURCE,
                               [&] { result.AddRowCount(0, 1, true); }));
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "EraseRowCount", ROW_COUNT_SOURCE,
                               [&] { result.EraseRowCount(0); }));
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
    EXPECT_EQ(&result, result.GetAsRowCountResult());
}
