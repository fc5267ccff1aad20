// Procedure calls the engine runs itself: the factory's executions over
// parameter sets, a tree per set, with result sets or row counts, the
// procedure results read through the procedure node, and the procedure node
// as far as the results use it.
#include "binding_testing.h"
#include "procedure_testing.h"

#include "DSI/ExecutedSQLInfo.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
#include "SQLEngine/ETree/Results/ETProcedureResult.h"
#include "SQLEngine/ETree/Results/ETProcedureResultFactory.h"
#include "SQLEngine/ETree/Results/ETRowCountResult.h"
#include "etree_testing.h"

#include <gtest/gtest.h>

#include <deque>
#include <regex>
#include <string>
#include <utility>
#include <vector>

using namespace BindingTesting;
using ETreeTesting::RaisesInternal;
using ProcedureTesting::ScriptedProcedure;
using Tavro::DSI::ExecutedSQLInfo;

namespace {

// The tests prepare a call to a scripted procedure, make a factory over it, run sets of values and
// compare what the results read with those values. PrepareCall has to come first, because Factory
// takes the call it builds and the trees come from the materializer it installs. Run drives one
// execution set by set, turns errors into texts in m_failures and hands the execution back for its
// results. Since the procedure answers with its own arguments, a value read from the wrong tree or
// in the wrong type shows up as a wrong row or count.
const char* const FACTORY_SOURCE = "ETree/Results/ETProcedureResultFactory";
// Errors name their source as a path without extension, so a check against these two tells an
// error of the node from one of the factory.
const char* const PROCEDURE_SOURCE = "ETree/Relational/ETProcedure";

// One parameter set: the values of markers 1, 2, ... in order.
using Set = std::vector<int32_t>;

// The prepared call and the bound sources are members, so they outlive the factories, executions
// and results that are locals of a test. A test that prepares a second call starts with
// NewStatement.
class ProcedureResultsTest : public BindingTest
{
protected:
    // {call s.p(?, ...)} with a marker per argument; the trees are made by
    // the scripted materializer.
    void PrepareCall(size_t in_arguments, ScriptedProcedure::Answer in_answer)
    {
        // The shared pointer owns the procedure and hands it on to the call node. m_scripted only
        // observes it, so it may be used only while the call, or a tree sharing the procedure, is
        // alive.
        m_scripted = new ScriptedProcedure(in_arguments, in_answer);
        SharedPtr<DSIExtProcedure> procedure(m_scripted);
        AutoPtr<AEValueList> arguments(new AEValueList());
        // Markers count from 1 while the scripted procedure numbers its parameters from 0, so
        // marker 1 feeds parameter 0.
        for (uint16_t number = 1; number <= in_arguments; ++number)
        {
            arguments->AddNode(SharedPtr<AEValueExpr>(InputMarker(number)));
        }
        AutoPtr<AEProcedure> node(new AEProcedure(procedure, std::move(arguments), false));
        // As the builder does: each marker takes its parameter's type and
        // whether it has a default.
        for (size_t position = 0; position < in_arguments; ++position)
        {
            // This has to happen between making the node and moving it into the call: the node
            // supplies the expected argument metadata, and the local pointer gives it up right
            // after.
            m_markers[position]->TypeAsProcedureArgument(position, false, *m_scripted, node->GetExpectedArgMetadata());
        }
        m_call.Attach(new AEProcedureCall(std::move(node)));
        // m_scripted is read when a tree is made, not here, so after another PrepareCall the trees
        // belong to the new procedure. MaterializeCall also records the SQL type of each argument
        // in the procedure, which looks it up when it executes.
        m_executor.m_script.m_make = [this](AEStatement* in_statement) {
            return ProcedureTesting::MaterializeCall(in_statement, *m_scripted);
        };
    }

    // Dereferences m_call, so PrepareCall must have run. The flag matters to row count procedures:
    // it asks for one total instead of a count per set.
    AutoPtr<ETProcedureResultFactory> Factory(bool in_cumulativeRowCounts = false)
    {
        return AutoPtr<ETProcedureResultFactory>(
            new ETProcedureResultFactory(*m_call, Context(), in_cumulativeRowCounts, false));
    }

    // Binds the values of each set as sources of the SQL type and runs them;
    // the error text of each set that failed is collected.
    template <class T = int32_t>
    AutoPtr<Tavro::DSI::IResults> Run(ETResultFactory& io_factory, const std::vector<Set>& in_sets,
                                      int16_t in_sqlType = SQL_INTEGER, bool in_haveBindingsChanged = false)
    {
        AutoPtr<ETResultFactory::Execution> execution =
            io_factory.Execute(in_sets.size(), in_haveBindingsChanged, UnusedExecutionContext());
        // Sets are numbered from 1, as the results report them, hence the index set - 1.
        for (uint64_t set = 1; set <= in_sets.size(); ++set)
        {
            std::vector<Tavro::DSI::IParameterSource*> inputs =
                Sources<T>(in_sets[set - 1], in_sqlType, in_haveBindingsChanged);
            // Catching inside the loop lets the sets after a failed one still run, which the
            // partial failure test depends on.
            try
            {
                execution->ExecuteCurrentParameterSet(set, inputs, {}, nullptr);
            }
            catch (...)
            {
                // The lambda rethrows the exception being handled so that its text can be taken.
                // The set number goes in front, as in "2: ...".
                m_failures.push_back(std::to_string(set) + ": " + FerrowTest::RaisedErrorText([] { throw; }));
            }
        }
        // The statuses are made fresh and no failure is entered in them, so a failed set can be
        // missing from the results only because the execution itself kept track of it.
        Statuses statuses(in_sets.size());
        return io_factory.GetResults(std::move(execution), statuses);
    }

    // T has to be as wide as the SQL type, int16_t for SQL_SMALLINT or int64_t for SQL_BIGINT,
    // because the procedure later copies the raw bytes of the value. The returned pointers refer
    // to elements of m_sources, so a test can still alter a source before executing.
    template <class T>
    std::vector<Tavro::DSI::IParameterSource*> Sources(const Set& in_values, int16_t in_sqlType, bool in_changed)
    {
        std::vector<Tavro::DSI::IParameterSource*> inputs;
        for (size_t i = 0; i < in_values.size(); ++i)
        {
            m_sources.emplace_back(static_cast<uint16_t>(i + 1), Tavro::DSI::DSI_PARAM_INPUT, in_sqlType);
            m_sources.back().Value(static_cast<T>(in_values[i]));
            m_sources.back().m_hasBindingChanged = in_changed;
            inputs.push_back(&m_sources.back());
        }
        return inputs;
    }

    // Every result with its source set and the column values it reads.
    std::vector<std::pair<uint64_t, Set>> ReadResults(Tavro::DSI::IResults& io_results)
    {
        std::vector<std::pair<uint64_t, Set>> read;
        // Starting over makes the outcome independent of where an earlier reader stopped.
        io_results.Reset();
        for (Tavro::DSI::IResult* result = io_results.GetCurrentResult(); nullptr != result;
             result = io_results.Next() ? io_results.GetCurrentResult() : nullptr)
        {
            uint64_t set = 0;
            EXPECT_TRUE(io_results.GetSourceParameterSet(set));
            // The cursor is set before reading. On a result whose procedure is still open this
            // does not execute again: three sets read this way leave the execution count at 3.
            result->SetCursorType(Tavro::DSI::DSI_FORWARD_ONLY);
            read.emplace_back(set, ReadAll(*result));
        }
        return read;
    }

    // Every row count with its source set (0 for a total).
    static std::vector<std::pair<uint64_t, uint64_t>> Counts(Tavro::DSI::IResults& io_results)
    {
        std::vector<std::pair<uint64_t, uint64_t>> counts;
        // Unlike ReadResults this starts at the current result, so it suits results that were just
        // returned. Afterwards they stand past the last one, and a caller needs Reset to look at
        // them again.
        for (Tavro::DSI::IResult* result = io_results.GetCurrentResult(); nullptr != result;
             result = io_results.Next() ? io_results.GetCurrentResult() : nullptr)
        {
            uint64_t set = 0;
            // The answer is ignored on purpose: a total has no source set, and set then keeps its
            // 0.
            io_results.GetSourceParameterSet(set);
            uint64_t count = 0;
            // The condition runs before count is read, so the pair gets the value just filled in,
            // or ROW_COUNT_UNKNOWN when the result has none.
            counts.emplace_back(set, result->GetRowCount(count) ? count : Tavro::DSI::IResult::ROW_COUNT_UNKNOWN);
        }
        return counts;
    }

    ScriptedProcedure* m_scripted = nullptr;
    AutoPtr<AEProcedureCall> m_call;
    // A deque, because growing it at the end leaves earlier elements in place. With a vector, the
    // pointers handed out for a set could dangle once another source is added.
    std::deque<ScriptedSource> m_sources;
    std::vector<std::string> m_failures;
};

} // namespace

TEST_F(ProcedureResultsTest, CreateGivesTheProcedureFactoryForACall)
{
    PrepareCall(1, ScriptedProcedure::RESULT_SET);
    AutoPtr<ETResultFactory> factory = ETResultFactory::Create(*m_call, Context());
    EXPECT_NE(nullptr, dynamic_cast<ETProcedureResultFactory*>(factory.Get()));
}

TEST_F(ProcedureResultsTest, AResultSetProcedureGivesAResultPerSetEachOverItsOwnTree)
{
    PrepareCall(3, ScriptedProcedure::RESULT_SET);
    AutoPtr<ETProcedureResultFactory> factory = Factory();
    // The scripted result set has one column with a row per argument, so the set {4, 5, 6} reads
    // back as the three rows 4, 5 and 6.
    AutoPtr<Tavro::DSI::IResults> results = Run(*factory, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    EXPECT_TRUE(m_failures.empty()) << m_failures.front();

    // Read after the last set ran: every set's tree and answer are alive.
    const std::vector<std::pair<uint64_t, Set>> expected = {{1, {1, 2, 3}}, {2, {4, 5, 6}}, {3, {7, 8, 9}}};
    EXPECT_EQ(expected, ReadResults(*results));
    EXPECT_EQ(3u, m_scripted->m_executions);
    // Each set materialized a clone of its own, never the prepared call.
    const std::vector<AEStatement*>& materialized = m_executor.m_script.m_statements;
    ASSERT_EQ(3u, materialized.size());
    EXPECT_NE(m_call.Get(), materialized[0]);
    EXPECT_NE(materialized[0], materialized[1]);
    EXPECT_NE(materialized[1], materialized[2]);
    EXPECT_EQ(1u, m_executor.m_script.m_made);

    // ReadResults ran to the end, so go back to the first result.
    results->Reset();
    Tavro::DSI::IResult& first = *results->GetCurrentResult();
    EXPECT_EQ(Tavro::DSI::RESULT_SET, first.GetResultType());
    // Addresses are compared: the result has to refer to the shared CALL description itself, not
    // to an equal one.
    EXPECT_EQ(&ExecutedSQLInfo::CALL, &first.GetExecutedSQLInfo());
    ETProcedureResult* asProcedureResult = static_cast<ETResult&>(first).GetAsProcedureResult();
    EXPECT_EQ(&first, asProcedureResult);
    EXPECT_EQ("ETProcedureCall\n    ETProcedure: s.p\n        ETParameter\n        ETParameter\n        ETParameter",
              factory->GetETreeLog().GetAsUTF8());
}

TEST_F(ProcedureResultsTest, ARowCountProcedureGivesACountPerSetOrOneTotal)
{
    using Counted = std::vector<std::pair<uint64_t, uint64_t>>;
    for (const bool cumulative : {false, true})
    {
        NewStatement();
        PrepareCall(3, ScriptedProcedure::ROW_COUNT);
        AutoPtr<ETProcedureResultFactory> factory = Factory(cumulative);
        // Only the first argument becomes the count, so the zeros play no part. The sets give 5, 7
        // and 11, or 5 + 7 + 11 = 23 as a total under set 0.
        AutoPtr<Tavro::DSI::IResults> results = Run(*factory, {{5, 0, 0}, {7, 0, 0}, {11, 0, 0}});
        const Counted expected = cumulative ? Counted{{0, 23}} : Counted{{1, 5}, {2, 7}, {3, 11}};
        EXPECT_EQ(expected, Counts(*results)) << cumulative;
        results->Reset();
        EXPECT_EQ(&ExecutedSQLInfo::CALL, &results->GetCurrentResult()->GetExecutedSQLInfo());
        EXPECT_TRUE(static_cast<ETRowCountResult&>(*results).IsFrozen());
    }
}

TEST_F(ProcedureResultsTest, AFailedSetHasNoResultAndTheOthersKeepTheirs)
{
    PrepareCall(1, ScriptedProcedure::RESULT_SET);
    // Executions count from 1 and each set executes once, so this fails set 2. The procedure
    // raises before it adds an answer.
    m_scripted->m_failingExecution = 2;
    AutoPtr<ETProcedureResultFactory> factory = Factory();
    AutoPtr<Tavro::DSI::IResults> results = Run(*factory, {{1}, {2}, {3}});
    ASSERT_EQ(1u, m_failures.size());
    // Position 0 means the text starts with the number of the failed set.
    EXPECT_EQ(0u, m_failures[0].find("2: ")) << m_failures[0];
    EXPECT_NE(std::string::npos, m_failures[0].find("DivisionByZero")) << m_failures[0];
    // The last set keeps its number 3; the gap is not closed up.
    const std::vector<std::pair<uint64_t, Set>> expected = {{1, {1}}, {3, {3}}};
    EXPECT_EQ(expected, ReadResults(*results));

    // Counts too: the failed set's entry is missing, the statuses unread.
    NewStatement();
    // The fixture's list lasts for the whole test, so the failure of the first half has to go
    // before counting again.
    m_failures.clear();
    PrepareCall(1, ScriptedProcedure::ROW_COUNT);
    // PrepareCall made a new procedure, so the failure has to be set up again.
    m_scripted->m_failingExecution = 2;
    AutoPtr<ETProcedureResultFactory> counting = Factory();
    AutoPtr<Tavro::DSI::IResults> counts = Run(*counting, {{4}, {5}, {6}});
    EXPECT_EQ(1u, m_failures.size());
    EXPECT_EQ((std::vector<std::pair<uint64_t, uint64_t>>{{1, 4}, {3, 6}}), Counts(*counts));
}

TEST_F(ProcedureResultsTest, ThePrepareMetadataListsColumnsOnlyOfAResultSet)
{
    PrepareCall(1, ScriptedProcedure::RESULT_SET);
    // The temporary factory is destroyed at the end of this statement, so the columns have to be
    // usable without it. The procedure holds an answer from its construction on, which is why a
    // result set can be described before any execution.
    AutoPtr<Tavro::DSI::IColumns> columns = Factory()->GetMetadataForPrepare();
    ASSERT_FALSE(columns.IsNull());
    ASSERT_EQ(1u, columns->GetColumnCount());
    Tavro::Support::tavro_wstring name;
    columns->GetColumn(0)->GetName(name);
    EXPECT_EQ("v", name.GetAsUTF8());

    NewStatement();
    PrepareCall(1, ScriptedProcedure::ROW_COUNT);
    EXPECT_TRUE(Factory()->GetMetadataForPrepare().IsNull());
    // Nothing ran to answer either.
    EXPECT_EQ(0u, m_scripted->m_executions);
}

TEST_F(ProcedureResultsTest, ClosingAndSettingTheCursorAgainExecutesTheProcedureAnew)
{
    PrepareCall(1, ScriptedProcedure::RESULT_SET);
    AutoPtr<ETProcedureResultFactory> factory = Factory();
    AutoPtr<Tavro::DSI::IResults> results = Run(*factory, {{8}});
    Tavro::DSI::IResult& result = *results->GetCurrentResult();
    // The first cursor uses the execution that Run already did, hence a count of 1 below.
    result.SetCursorType(Tavro::DSI::DSI_FORWARD_ONLY);
    EXPECT_EQ(Set{8}, ReadAll(result));
    EXPECT_EQ(1u, m_scripted->m_executions);

    // The result's cursor, then the procedure, which closes it again.
    result.CloseCursor();
    EXPECT_EQ(2u, m_scripted->m_log.m_closes);
    EXPECT_FALSE(factory->GetMaterializedCall()->GetProcedure()->IsOpen());
    result.SetCursorType(Tavro::DSI::DSI_FORWARD_ONLY);
    EXPECT_EQ(2u, m_scripted->m_executions);
    EXPECT_TRUE(factory->GetMaterializedCall()->GetProcedure()->IsOpen());
    // The new answer is read: its rows start afresh.
    EXPECT_EQ(Set{8}, ReadAll(result));
    // The second execution read its argument again and still found 8, so the parameter value has
    // to outlast the closing.
    EXPECT_EQ((std::vector<std::string>{"8", "8"}), m_scripted->m_arguments);
}

TEST_F(ProcedureResultsTest, TheResultPassesItsOperationsToTheProceduresCurrentResult)
{
    PrepareCall(1, ScriptedProcedure::RESULT_SET);
    AutoPtr<ETProcedureResultFactory> factory = Factory();
    AutoPtr<Tavro::DSI::IResults> results = Run(*factory, {{3}});
    Tavro::DSI::IResult& result = *results->GetCurrentResult();
    ProcedureTesting::ResultLog& log = m_scripted->m_log;
    // Clears what running the set may have logged, so the exact comparisons below see only the
    // calls made here. Assigning in place matters, because the result sets hold a reference to
    // this log.
    log = ProcedureTesting::ResultLog();

    result.SetCursorType(Tavro::DSI::DSI_FORWARD_ONLY);
    EXPECT_EQ(std::vector<Tavro::DSI::DSICursorType>{Tavro::DSI::DSI_FORWARD_ONLY}, log.m_cursorTypes);
    result.MarkCell(0);
    EXPECT_EQ(std::vector<uint16_t>{0}, log.m_marked);
    result.SetDataNeeded(0, false);
    EXPECT_EQ((std::vector<std::pair<uint16_t, bool>>{{0, false}}), log.m_needed);
    // The scripted result needs column 0 only; the base would answer true.
    EXPECT_TRUE(result.GetDataNeeded(0));
    EXPECT_FALSE(result.GetDataNeeded(1));
    EXPECT_TRUE(result.HasRowCount());
    uint64_t count = 0;
    EXPECT_TRUE(result.GetRowCount(count));
    // The scripted result set reports its number of rows, which is one for the single argument.
    EXPECT_EQ(1u, count);
    ASSERT_NE(nullptr, result.GetSelectColumns());
    EXPECT_EQ(1u, result.GetSelectColumns()->GetColumnCount());
    EXPECT_EQ(Set{3}, ReadAll(result));
}

TEST_F(ProcedureResultsTest, AProcedureWithoutACurrentResultRaisesTheLogicError)
{
    // This procedure shows a result set at prepare, but its execution adds an answer without any
    // result, so the call can be prepared and fails only when run.
    PrepareCall(0, ScriptedProcedure::NOTHING);
    AutoPtr<ETProcedureResultFactory> factory = Factory();
    // The inner braces are one empty set, so a call without arguments still executes once.
    AutoPtr<Tavro::DSI::IResults> results = Run(*factory, {{}});
    ASSERT_EQ(1u, m_failures.size());
    EXPECT_TRUE(
        std::regex_match(m_failures[0], std::regex("1: [0-9]+\\|LogicError\\|ETree/Relational/ETProcedure\\|[0-9]+")))
        << m_failures[0];
    EXPECT_EQ(nullptr, results->GetCurrentResult());

    // The node itself: reads need a current result.
    ETProcedure& procedure = *factory->GetMaterializedCall()->GetProcedure();
    // The failed set leaves the node open, so the errors below do not come from a closed
    // procedure.
    EXPECT_TRUE(procedure.IsOpen());
    EXPECT_TRUE(RaisesInternal("LogicError", "", PROCEDURE_SOURCE, [&] { procedure.GetCurrentResult(); }));
    uint64_t count = 0;
    EXPECT_TRUE(RaisesInternal("LogicError", "", PROCEDURE_SOURCE, [&] { procedure.GetRowCount(count); }));
    Tavro::SQLEngine::ETDataRequest request(SQL_INTEGER, false);
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "RetrieveData", PROCEDURE_SOURCE,
                               [&] { procedure.RetrieveData(0, request); }));
    // The error names DoMove although Move is called.
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "DoMove", PROCEDURE_SOURCE,
                               [&] { procedure.Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)); }));
}

TEST_F(ProcedureResultsTest, TheProcedureNodeTakesTheDefaultsAndTheRowCountOfItsCurrentResult)
{
    PrepareCall(2, ScriptedProcedure::ROW_COUNT);
    AutoPtr<ETProcedureResultFactory> factory = Factory();
    // Run is bypassed because a source has to be changed between binding and executing.
    AutoPtr<ETResultFactory::Execution> execution = factory->Execute(1, false, UnusedExecutionContext());
    std::vector<Tavro::DSI::IParameterSource*> inputs = Sources<int32_t>({9, 0}, SQL_INTEGER, false);
    // The last source is the second argument. Marked as default, it arrives as "D" and its 0 is
    // never read.
    m_sources.back().m_isDefault = true;
    execution->ExecuteCurrentParameterSet(1, inputs, {}, nullptr);
    EXPECT_EQ(std::vector<std::string>{"9 D"}, m_scripted->m_arguments);
    ETProcedure& procedure = *factory->GetMaterializedCall()->GetProcedure();
    uint64_t count = 0;
    EXPECT_TRUE(procedure.GetRowCount(count));
    // The row count is the first argument, 9.
    EXPECT_EQ(9u, count);
    // Opening again does not execute again; closing then opening does.
    procedure.Open(ETRelationalExpr::Context());
    EXPECT_EQ(1u, m_scripted->m_executions);
    procedure.Close();
    procedure.Open(ETRelationalExpr::Context());
    EXPECT_EQ(2u, m_scripted->m_executions);
}

TEST_F(ProcedureResultsTest, ARebindingIsValidatedAgainAndAnUnchangedExecutionIsNot)
{
    PrepareCall(1, ScriptedProcedure::RESULT_SET);
    AutoPtr<ETProcedureResultFactory> factory = Factory();
    // The marker was typed INTEGER from the procedure's parameter; binding the sources as SMALLINT
    // has to retype it.
    AutoPtr<Tavro::DSI::IResults> first = Run<int16_t>(*factory, {{5}, {6}}, SQL_SMALLINT, true);
    EXPECT_TRUE(m_failures.empty()) << m_failures.front();
    EXPECT_EQ(SQL_SMALLINT, m_markers[0]->GetMetadata()->GetSqlType());

    // Rebound as BIGINT: the marker takes the new type and the procedure
    // reads the 8-byte value in it.
    AutoPtr<Tavro::DSI::IResults> rebound = Run<int64_t>(*factory, {{100000}}, SQL_BIGINT, true);
    EXPECT_TRUE(m_failures.empty()) << m_failures.front();
    EXPECT_EQ(SQL_BIGINT, m_markers[0]->GetMetadata()->GetSqlType());
    EXPECT_EQ((std::vector<std::pair<uint64_t, Set>>{{1, {100000}}}), ReadResults(*rebound));

    // Unchanged, the sources are not checked again: an output binding of the
    // input is let through, where a validation refuses it.
    for (const bool changed : {false, true})
    {
        AutoPtr<ETResultFactory::Execution> execution = factory->Execute(1, changed, UnusedExecutionContext());
        // The sources claim no change in both rounds, so only the flag given to Execute decides
        // whether they are validated.
        std::vector<Tavro::DSI::IParameterSource*> inputs = Sources<int64_t>({4}, SQL_BIGINT, false);
        m_sources.back().m_kind = Tavro::DSI::DSI_PARAM_OUTPUT;
        const std::string raised =
            FerrowTest::RaisedErrorText([&] { execution->ExecuteCurrentParameterSet(1, inputs, {}, nullptr); });
        // An error is expected exactly when changed is true; in the other round the search finds
        // nothing.
        EXPECT_EQ(changed, std::string::npos != raised.find("IncompatibleParameterTypes")) << changed << raised;
    }
}

TEST_F(ProcedureResultsTest, NoSetsNoExecutionAndNoTreeAreRefused)
{
    PrepareCall(1, ScriptedProcedure::RESULT_SET);
    AutoPtr<ETProcedureResultFactory> factory = Factory();
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", FACTORY_SOURCE,
                               [&] { factory->Execute(0, false, UnusedExecutionContext()); }));
    // The refused call must not leave an execution behind.
    EXPECT_FALSE(factory->HasCurrentExecution());
    Statuses statuses(0);
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetResults", FACTORY_SOURCE,
                               [&] { factory->GetResults(AutoPtr<ETResultFactory::Execution>(), statuses); }));
    // The log describes a materialized tree, and none exists before the first successful Execute.
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetETreeLog", FACTORY_SOURCE, [&] { factory->GetETreeLog(); }));
}
