// The engine's query executor canceled from another thread while the
// executing thread runs a set: in the classic mode the parameter cache stays
// until the execution lets go of it, and in both modes the execution, its
// context and its results stay the executing thread's.
#include "executor_testing.h"

#include "SQLEngine/DSIExtQueryExecutor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

using namespace ExecutorTesting;
using Tavro::SQLEngine::DSIEXT_ENGINE_PUSH_PARAMS_DURING_EXECUTE;
using Tavro::SQLEngine::DSIExtQueryExecutor;

namespace {

// The threads interleave differently from run to run, so one passing round proves little.
const int ROUNDS = 30;

// Holds the iterators and statuses as members because a streaming execution goes on using them
// after Execute has returned.
class ExecutorCancelTest : public ExecutorTest
{
protected:
    void Sets(uint64_t in_count, IParameterSource* in_source)
    {
        m_inputs = std::make_unique<SetIter>(in_count);
        m_outputs = std::make_unique<SetIter>(in_count);
        m_statuses = std::make_unique<StatusSet>(in_count);
        m_inputs->m_set.m_sources = {in_source};
    }
    void Execute(DSIExtQueryExecutor& io_executor)
    {
        io_executor.Execute(&m_warnings, m_inputs.get(), m_outputs.get(), m_statuses.get());
    }
    // The same source object serves several sets. Pushing "cd" for set 2 overwrites the source's
    // bytes, yet set 1 must still run with "ab", so the executor has to keep its own copy of what
    // was pushed.
    static void Push(DSIExtQueryExecutor& io_executor, uint64_t in_set, ScriptedSource& io_source,
                     const std::string& in_bytes)
    {
        io_source.m_bytes.assign(in_bytes.begin(), in_bytes.end());
        io_executor.PushParamData(in_set, &io_source);
    }

    // Set 1 waits inside its execution until another thread has canceled
    // the executor; what the set sees afterwards is kept.
    void CancelDuringTheFirstSet(ScriptedQueryExecutor& io_executor, std::thread& out_canceler)
    {
        // Both promises are shared because the hook and the thread go on using them after this
        // function returns. The caller must join the thread while the executor still exists.
        auto inside = std::make_shared<std::promise<void>>();
        auto canceled = std::make_shared<std::promise<void>>();
        std::shared_future<void> isCanceled = canceled->get_future().share();
        io_executor.GetFactory()->m_duringSet = [this, inside, isCanceled, &io_executor](
                                                    uint64_t in_set, const PushedParamDataMap* in_pushed) {
            // The hook runs for each set, but a promise can be fulfilled only once; a second
            // set_value would throw.
            if (1 != in_set)
            {
                return;
            }
            // Signalling before waiting avoids a deadlock, as the canceling thread starts only
            // after this signal.
            inside->set_value();
            isCanceled.wait();
            // Recorded after the cancel, as the number of cached sets and then the set's own data:
            // "2 1=ab" means that two sets are still cached and parameter 1 holds "ab".
            m_seen = std::to_string(io_executor.GetParameterCache().GetCachedSetCount()) + " " + PushedText(in_pushed);
        };
        std::future<void> isInside = inside->get_future();
        out_canceler = std::thread([&io_executor, canceled, isInside = std::move(isInside)]() mutable {
            isInside.wait();
            // CancelExecute has to return while set 1 is still held in the hook. If it waited for
            // the set to end, both threads would block forever.
            io_executor.CancelExecute();
            canceled->set_value();
        });
    }

    std::unique_ptr<SetIter> m_inputs;
    std::unique_ptr<SetIter> m_outputs;
    std::unique_ptr<StatusSet> m_statuses;
    std::string m_seen;
};

} // namespace

TEST_F(ExecutorCancelTest, AClassicCancelWaitsForTheExecutionToLetGoOfTheCache)
{
    for (int round = 0; round < ROUNDS; ++round)
    {
        SCOPED_TRACE(round);
        m_journal.Clear();
        m_warnings.Clear();
        auto executor = MakeExecutor();
        auto text = Source(1, true);
        Push(*executor, 1, *text, "ab");
        Push(*executor, 2, *text, "cd");
        executor->FinalizePushedParamData();
        std::thread canceler;
        // The hook must be in place before Execute, which runs the sets on this thread in the
        // classic mode.
        CancelDuringTheFirstSet(*executor, canceler);
        Sets(2, text.get());
        Execute(*executor);
        // Joined before any check that could leave the test, because destroying a joinable
        // std::thread ends the process.
        canceler.join();

        // The running set kept both sets' data; the next set was refused.
        EXPECT_EQ("2 1=ab", m_seen);
        EXPECT_EQ("begin|execute 2|exec 1 1=ab|results|complete", m_journal.Text());
        EXPECT_EQ("SE", m_statuses->Letters());
        EXPECT_EQ("2:OperationCanceled:68", m_warnings.Text());
        // Once the execution has let go, the cache that was kept for the running set is empty and
        // unreferenced.
        EXPECT_EQ(0u, executor->GetParameterCache().GetCachedSetCount());
        EXPECT_EQ(0u, executor->GetParameterCache().GetReferenceCount());
        // The cancel outlasts the execution: data is refused until ClearCancel, after which the
        // same push must succeed.
        EXPECT_TRUE(FerrowTest::Raised([&] { Push(*executor, 1, *text, "ef"); }));
        executor->ClearCancel();
        Push(*executor, 1, *text, "ef");
    }
}

TEST_F(ExecutorCancelTest, AStreamingCancelFromAnotherThreadLeavesTheExecutionToItsThread)
{
    SetSwitch(DSIEXT_ENGINE_PUSH_PARAMS_DURING_EXECUTE, "Y");
    for (int round = 0; round < ROUNDS; ++round)
    {
        SCOPED_TRACE(round);
        m_journal.Clear();
        m_warnings.Clear();
        auto executor = MakeExecutor();
        auto text = Source(1, true);
        Sets(2, text.get());
        // In the streaming mode Execute returns before set 1 has run, since its parameter is still
        // to be asked for and pushed.
        Execute(*executor);
        uint64_t set = 0;
        uint16_t parameter = 0;
        ASSERT_TRUE(executor->GetNextPushedParamRequested(set, parameter));
        Push(*executor, set, *text, "ab");
        std::thread canceler;
        CancelDuringTheFirstSet(*executor, canceler);
        // Runs set 1, which meets the cancel, then stops before set 2.
        const bool more = executor->GetNextPushedParamRequested(set, parameter);
        canceler.join();

        EXPECT_FALSE(more);
        // The running set has its data while the count of cached sets is 0: streamed data does not
        // pass through the cache that the classic mode fills.
        EXPECT_EQ("0 1=ab", m_seen);
        EXPECT_EQ("begin|execute 2|exec 1 1=ab|results|complete", m_journal.Text());
        EXPECT_EQ("SE", m_statuses->Letters());
        EXPECT_EQ("2:OperationCanceled:68", m_warnings.Text());
        DSIExtQueryExecutor::Result kind;
        // The canceled execution still hands its results to the thread that ran it.
        EXPECT_FALSE(executor->GetResults(kind).IsNull());
    }
}

// The cancel may fall at any point of pushing, finalizing or executing, so a round may either
// succeed or raise. What must hold is that a raised error is the cancel's and that no reference to
// the cache is left over.
TEST_F(ExecutorCancelTest, CancelsRacingClassicExecutionsNeverLeaveAReferenceBehind)
{
    auto executor = MakeExecutor();
    auto text = Source(1, true);
    std::atomic<bool> done(false);
    std::thread canceler([&] {
        while (!done.load())
        {
            executor->CancelExecute();
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 200; ++round)
    {
        // The other thread may cancel again at once, so clearing gives the round a chance to
        // succeed but no guarantee.
        executor->ClearCancel();
        const auto raised = FerrowTest::Raised([&] {
            Push(*executor, 1, *text, "ab");
            executor->FinalizePushedParamData();
            Sets(1, text.get());
            Execute(*executor);
        });
        if (!raised)
        {
            DSIExtQueryExecutor::Result kind;
            executor->GetResults(kind);
            continue;
        }
        // Every failure is the cancel's.
        EXPECT_EQ("OperationCanceled", raised->GetMessageKeyOrText().GetAsUTF8());
    }
    // The flag must be set before the join, or the canceling loop would not end. The cache is
    // examined after it, when no other thread touches the executor.
    done.store(true);
    canceler.join();
    EXPECT_EQ(0u, executor->GetParameterCache().GetReferenceCount());
    executor->ClearCancel();
    EXPECT_EQ(0u, executor->GetParameterCache().GetCachedSetCount());
}
