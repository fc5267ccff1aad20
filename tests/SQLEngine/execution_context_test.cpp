// The execution context's walk over parameter sets: statuses, diagnostics
// with the set's row number, the listener's calls, going on or stopping
// after a failed set, cancellation between sets, and the data engine told
// of the execution's begin and end.
#include "executor_testing.h"

#include "SQLEngine/DSIExtExecutionContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ExecutorTesting;
using Tavro::SQLEngine::DSIEXT_ENGINE_CONTINUE_AFTER_PARAM_SET_ERROR;
using Tavro::Support::AutoPtr;

namespace {

// Owns what an execution context is handed by pointer or reference: the iterators, the status set,
// the factory and the executor context. They are members so that they outlive the contexts the
// tests make in their own scopes.
class ExecutionContextTest : public ExecutorTest
{
protected:
    // The factory and the executor context of one execution over the
    // statement's contexts, made once the switches are set.
    void MakeContexts()
    {
        // The executor context comes first because the factory is built over it. A test has to
        // call this before MakeExecution, which dereferences both.
        m_executorContext = std::make_unique<DSIExtExecutorContext>(SharedContext(), &m_executor);
        m_factory = std::make_unique<ScriptedFactory>(*m_executorContext, m_journal);
    }

    // Replaces the iterators and statuses of an earlier call, so the earlier context must be gone
    // by then. Constructing the context already has an effect: with two sets the journal reads
    // "begin|execute 2" before Execute is called.
    std::unique_ptr<DSIExtExecutionContext> MakeExecution(uint64_t in_count)
    {
        m_inputs = std::make_unique<SetIter>(in_count);
        m_outputs = std::make_unique<SetIter>(in_count);
        m_statuses = std::make_unique<StatusSet>(in_count);
        return std::make_unique<DSIExtExecutionContext>(*m_executorContext, m_inputs.get(), m_outputs.get(), nullptr,
                                                        m_statuses.get(), *m_factory, &m_warnings);
    }

    ResultsTesting::StubExecutor m_executor;
    std::unique_ptr<DSIExtExecutorContext> m_executorContext;
    std::unique_ptr<ScriptedFactory> m_factory;
    std::unique_ptr<SetIter> m_inputs;
    std::unique_ptr<SetIter> m_outputs;
    std::unique_ptr<StatusSet> m_statuses;
};

// One run over three parameter sets: the switch and ODBC version it runs under, what the sets do,
// and what is expected of it.
struct SetsCase
{
    const char* m_name;
    const char* m_continueAfterError;
    int32_t m_odbcVersion;
    // Keyed by the set's number, counted from 1. Sets that are not listed succeed.
    std::map<uint64_t, SetOutcome> m_script;
    // One letter for each set in order. In "SEU" the first set succeeded, the second failed and
    // the third was not run; W marks a set that ended with a warning.
    const char* m_statuses;
    // Each diagnostic is written as set number, message key and state, so "2:SetFailed:63" is a
    // general error of set 2.
    const char* m_diagnostics;
    const char* m_journal;
};

} // namespace

// The order of the listener's calls depends on whether the walk goes on. When it stops at set 2,
// the set is finished first and the error follows ("finish 2|error 2"); when it goes on, the error
// comes inside the set ("error 2|finish 2"). A set that posts two errors is still reported to the
// listener once, and a warning brings no error call and does not stop the walk even with the
// switch off.
TEST_F(ExecutionContextTest, ParameterSetsRunUntilAFailureUnlessTheWalkGoesOnAfterErrors)
{
    // Diagnostic states: 63 general error (HY000), 30 truncation (01004 as a
    // warning), 68 canceled (HY008).
    const SetsCase cases[] = {
        {"second fails, stop", "N", 3, {{2, SetOutcome::FAIL}}, "SEU", "2:SetFailed:63",
         "begin|execute 3|start 1|exec 1|finish 1|start 2|exec 2|finish 2|error 2|results|complete"},
        {"second fails, go on", "Y", 3, {{2, SetOutcome::FAIL}}, "SES", "2:SetFailed:63",
         "begin|execute 3|start 1|exec 1|finish 1|start 2|exec 2|error 2|finish 2|start 3|exec 3|finish 3|results|"
         "complete"},
        {"ODBC 2 always stops", "Y", 2, {{2, SetOutcome::FAIL}}, "SEU", "2:SetFailed:63",
         "begin|execute 3|start 1|exec 1|finish 1|start 2|exec 2|finish 2|error 2|results|complete"},
        {"ODBC 2, switch off", "N", 2, {{1, SetOutcome::FAIL}}, "EUU", "1:SetFailed:63",
         "begin|execute 3|start 1|exec 1|finish 1|error 1|results|complete"},
        {"two errors of one set", "Y", 3, {{2, SetOutcome::FAIL_TWICE}}, "SES", "2:FirstError:63|2:SecondError:63",
         "begin|execute 3|start 1|exec 1|finish 1|start 2|exec 2|error 2|finish 2|start 3|exec 3|finish 3|results|"
         "complete"},
        {"warning", "N", 3, {{2, SetOutcome::WARN}}, "SWS", "2:Truncated:30",
         "begin|execute 3|start 1|exec 1|finish 1|start 2|exec 2|finish 2|start 3|exec 3|finish 3|results|complete"},
        {"cancel between sets", "Y", 3, {{1, SetOutcome::SUCCEED_THEN_CANCEL}}, "SEU", "2:OperationCanceled:68",
         "begin|execute 3|start 1|exec 1|finish 1|error 2|results|complete"},
        {"canceled inside a set", "Y", 3, {{2, SetOutcome::FAIL_CANCELED}}, "SEU", "2:OperationCanceled:68",
         "begin|execute 3|start 1|exec 1|finish 1|start 2|exec 2|finish 2|error 2|results|complete"},
        {"earlier set refused, stop", "N", 3, {{2, SetOutcome::POST_FOR_OTHER_SETS}}, "SSS", "",
         "begin|execute 3|start 1|exec 1|finish 1|start 2|exec 2|post 1 refused|post 3 refused|finish 2|start 3|"
         "exec 3|finish 3|results|complete"},
        {"earlier set accepted, go on", "Y", 3, {{2, SetOutcome::POST_FOR_OTHER_SETS}}, "ESS", "1:OtherSet:63",
         "begin|execute 3|start 1|exec 1|finish 1|start 2|exec 2|post 1 accepted|post 3 refused|error 1|finish 2|"
         "start 3|exec 3|finish 3|results|complete"},
    };
    // Cancellation stops the walk even with the switch on. Found between sets, it marks set 2 as
    // failed without a start or exec for it. In the last two cases set 2 posts errors for sets 1
    // and 3: set 3, not yet run, is refused both times, while set 1 is accepted only when the walk
    // goes on, and its status then turns from S to E.
    for (const SetsCase& entry : cases)
    {
        SCOPED_TRACE(entry.m_name);
        m_journal.Clear();
        RecordingWarnings warnings;
        // Each case gets a new engine, made before the switch is set and before the contexts are
        // built over the statement.
        m_engine.reset(new JournalingEngine(&m_statement, m_catalog, m_journal));
        SetSwitch(DSIEXT_ENGINE_CONTINUE_AFTER_PARAM_SET_ERROR, entry.m_continueAfterError);
        SetOdbcVersion(entry.m_odbcVersion);
        MakeContexts();
        // The script goes in after MakeContexts, which replaces the factory and any script it
        // held.
        m_factory->m_script = entry.m_script;
        m_inputs = std::make_unique<SetIter>(3);
        m_outputs = std::make_unique<SetIter>(3);
        m_statuses = std::make_unique<StatusSet>(3);
        {
            // The inner block ends the results and the context before the journal is compared, so
            // whatever they report on destruction is included.
            DSIExtExecutionContext context(*m_executorContext, m_inputs.get(), m_outputs.get(), nullptr,
                                           m_statuses.get(), *m_factory, &warnings);
            RecordingListener listener(m_journal);
            context.RegisterListener(listener);
            AutoPtr<Tavro::SQLEngine::ETResults> results = context.Execute();
            // A failed or canceled set does not make Execute throw: results come back in every
            // case, and the failure shows in the statuses and warnings.
            EXPECT_FALSE(results.IsNull());
            // The listener is declared after the context and so destroyed before it; unregistering
            // keeps the context from holding a listener that is gone.
            context.UnregisterListener(listener);
        }
        EXPECT_EQ(entry.m_statuses, m_statuses->Letters());
        EXPECT_EQ(entry.m_diagnostics, warnings.Text());
        EXPECT_EQ(entry.m_journal, m_journal.Text());
        // A case may end canceled, and the flag must not reach the next one.
        m_executorContext->SetIsCanceled(false);
    }
}

// With no sets the data engine hears neither the begin nor the completion, and the caller still
// gets a results object, holding zero results instead of null.
TEST_F(ExecutionContextTest, ZeroSetsGiveEmptyResultsWithoutTellingTheDataEngine)
{
    MakeContexts();
    {
        auto context = MakeExecution(0);
        AutoPtr<Tavro::SQLEngine::ETResults> results = context->Execute();
        ASSERT_FALSE(results.IsNull());
        EXPECT_EQ(0, results->GetResultsCount());
        EXPECT_EQ(0u, context->GetParameterSetCount());
    }
    // Not even the abandoned execution of no sets is completed.
    { auto abandoned = MakeExecution(0); }
    EXPECT_EQ("", m_journal.Text());
}

// The begin announced by the constructor must be matched by exactly one completion. Without
// Execute the destructor supplies it; after Execute, neither the refused second call nor the
// destructor adds another.
TEST_F(ExecutionContextTest, AnExecutionAbandonedBeforeItsResultsIsCompletedOnce)
{
    MakeContexts();
    {
        auto context = MakeExecution(2);
        EXPECT_EQ("begin|execute 2", m_journal.Text());
    }
    EXPECT_EQ("begin|execute 2|complete", m_journal.Text());

    m_journal.Clear();
    {
        auto context = MakeExecution(1);
        EXPECT_FALSE(context->Execute().IsNull());
        // A second Execute is a fault of the caller.
        const auto again = FerrowTest::Raised([&] { context->Execute(); });
        ASSERT_TRUE(again);
        EXPECT_EQ("InvalidOperation", again->GetMessageKeyOrText().GetAsUTF8());
    }
    // No listener is registered here, so the journal has "exec 1" without a start or finish around
    // it.
    EXPECT_EQ("begin|execute 1|exec 1|results|complete", m_journal.Text());
}

// A refused registration leaves the first listener in place, which is why unregistering it still
// works afterwards. Unregistering a listener other than the registered one is refused too, and
// once the place is free another can take it.
TEST_F(ExecutionContextTest, OneListenerAtATime)
{
    MakeContexts();
    auto context = MakeExecution(1);
    RecordingListener first(m_journal);
    RecordingListener second(m_journal);
    context->RegisterListener(first);
    const auto twice = FerrowTest::Raised([&] { context->RegisterListener(second); });
    ASSERT_TRUE(twice);
    EXPECT_EQ("InvalidOperation", twice->GetMessageKeyOrText().GetAsUTF8());
    EXPECT_EQ(0u, FerrowTest::Parameters(*twice).find("RegisterListener|"));
    const auto wrong = FerrowTest::Raised([&] { context->UnregisterListener(second); });
    ASSERT_TRUE(wrong);
    EXPECT_EQ(0u, FerrowTest::Parameters(*wrong).find("UnregisterListener|"));
    context->UnregisterListener(first);
    context->RegisterListener(second);
}

// The iterators are made by hand because the source must be in the set before the context is
// constructed: the constructor reads the changed flag and passes it on, giving "execute 1 changed"
// without a call to Execute. Only the output set is given a source here, and that is enough.
TEST_F(ExecutionContextTest, TheFirstSourcesDecideWhetherBindingsChanged)
{
    MakeContexts();
    m_inputs = std::make_unique<SetIter>(1);
    m_outputs = std::make_unique<SetIter>(1);
    m_statuses = std::make_unique<StatusSet>(1);
    auto changed = Source(1, false);
    changed->m_hasBindingChanged = true;
    m_outputs->m_set.m_sources = {changed.get()};
    DSIExtExecutionContext context(*m_executorContext, m_inputs.get(), m_outputs.get(), nullptr, m_statuses.get(),
                                   *m_factory, &m_warnings);
    EXPECT_EQ("begin|execute 1 changed", m_journal.Text());
}

TEST_F(ExecutionContextTest, AFailureOutsideTheSetsReachesTheCallerAfterTheListener)
{
    MakeContexts();
    m_inputs = std::make_unique<SetIter>(2);
    m_outputs = std::make_unique<SetIter>(2);
    m_statuses = std::make_unique<StatusSet>(2);
    DSIExtExecutionContext context(*m_executorContext, m_inputs.get(), m_outputs.get(), nullptr, m_statuses.get(),
                                   *m_factory, &m_warnings);
    RecordingListener listener(m_journal);
    // An answer of 1 makes the listener refuse the end of a set.
    listener.m_finishAnswer = 1;
    context.RegisterListener(listener);
    // A listener that refuses the end of a set is a fault of the walk, not of
    // the set: the listener hears of the end again and the caller gets it.
    const auto raised = FerrowTest::Raised([&] { context.Execute(); });
    ASSERT_TRUE(raised);
    EXPECT_EQ("InvalidOperation", raised->GetMessageKeyOrText().GetAsUTF8());
    // Set 1 ran and its end was refused, so "finish 1" appears a second time from the handling of
    // the failure. The completion is already there while the context is still alive.
    EXPECT_EQ("begin|execute 2|start 1|exec 1|finish 1|finish 1|complete", m_journal.Text());
    // Set 1 keeps its success, since the refusal came after it had run, and set 2 was not reached.
    // The fault goes to the caller as an exception and is not posted as a warning as well.
    EXPECT_EQ("SU", m_statuses->Letters());
    EXPECT_EQ("", m_warnings.Text());
    // The failed execution has no results left to hand out.
    EXPECT_TRUE(FerrowTest::Raised([&] { context.Execute(); }));
}

TEST_F(ExecutionContextTest, AnInputIteratorShortOfSetsFailsThatSet)
{
    MakeContexts();
    auto context = MakeExecution(2);
    // The count is cut after construction, so the context expects two sets while the iterator
    // yields one. The failed step to set 2 counts as that set's error, and Execute still returns
    // results.
    m_inputs->m_count = 1;
    EXPECT_FALSE(context->Execute().IsNull());
    EXPECT_EQ("SE", m_statuses->Letters());
    EXPECT_EQ("2:InvalidOperation:63", m_warnings.Text());
}
