// A call of a three-argument driver procedure answering a row count, over
// 1,000 parameter sets through the procedure factory, beside a loop doing
// each set's work by hand on the same call: bind, clone, optimize,
// materialize and open (target within 1.3 times). Every set builds a tree
// of its own; the counter "max_live_trees" shows that no more than the
// newest two live at once, so memory stays flat across the sets.
#include "bench_etree_engine.h"
#include "bench_reference.h"
#include "parameter_sources_testing.h"
#include "procedure_testing.h"
#include "stub_executor_testing.h"

#include "DSI/IParameterSetStatusSet.h"
#include "DSI/IResults.h"
#include "MemoryEngineContext.h"
#include "SQLEngine/AEOptimizer/AETavroOptimizer.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Relational/ETProcedure.h"
#include "SQLEngine/ETree/Results/ETProcedureResultFactory.h"
#include "SQLEngine/ETree/Statement/ETProcedureCall.h"
#include "SQLEngine/Materializer/ETTavroMaterializer.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <algorithm>
#include <deque>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using BindingTesting::BindingFactory;
using BindingTesting::ScriptedSource;
using BindingTesting::TypeOf;
using ProcedureTesting::ScriptedProcedure;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;

// Both benchmarks walk this many sets in each timed iteration, and it is the item count in Report,
// so the two rates compare directly. It also sizes m_inputs, which is indexed by set without
// growing.
constexpr uint64_t SETS = 1000;
constexpr uint16_t ARGUMENTS = 3;

// What the materializers of a setup build and count.
struct TreeCount
{
    // Passed by address to MaterializeCall, so it must outlive every tree counted through it.
    size_t m_live = 0;
    size_t m_maxLive = 0;
};

// Holds references to the executor's procedure and count, so a materializer must not outlive the
// CallExecutor that made it. Sharing the count lets the peak span several materializers.
class CallMaterializer : public ETTavroMaterializer
{
public:
    CallMaterializer(DSIExtExecutorContext* in_context, ScriptedProcedure& io_procedure, TreeCount& io_count)
        : ETTavroMaterializer(in_context), m_procedure(io_procedure), m_count(io_count)
    {
    }

    SharedPtr<ETStatement> Materialize(AEStatement* in_statement) override
    {
        SharedPtr<ETStatement> tree = ProcedureTesting::MaterializeCall(in_statement, m_procedure, &m_count.m_live);
        // The peak is sampled while the caller still holds its previous tree. With one older tree
        // alive, m_live is 2 here, even if the caller drops that tree straight after.
        m_count.m_maxLive = std::max(m_count.m_maxLive, m_count.m_live);
        return tree;
    }

private:
    ScriptedProcedure& m_procedure;
    TreeCount& m_count;
};

class CallExecutor : public ResultsTesting::StubExecutor
{
public:
    AutoPtr<ETMaterializer> CreateMaterializer() override
    {
        // Dereferences m_procedure, so CallSetup must have filled in the pointers before anything
        // asks for a materializer.
        return AutoPtr<ETMaterializer>(new CallMaterializer(m_context, *m_procedure, m_count));
    }

    // Null at first because the two objects need each other: the context takes the executor's
    // address when constructed, and the CallSetup constructor then stores the context here.
    DSIExtExecutorContext* m_context = nullptr;
    ScriptedProcedure* m_procedure = nullptr;
    TreeCount m_count;
};

// The engine's context, {call s.p(?, ?, ?)} of a row-count procedure and
// the sources of every set.
class CallSetup
{
public:
    CallSetup()
        : m_context(m_engine.GetEngine().GetSharedContext(), &m_executor),
          m_procedure(new ScriptedProcedure(ARGUMENTS, ScriptedProcedure::ROW_COUNT)),
          m_inputs(SETS)
    {
        m_procedure->m_keepOnlyNewestAnswer = true;
        m_executor.m_context = &m_context;
        m_executor.m_procedure = m_procedure;
        AutoPtr<AEValueList> arguments(new AEValueList());
        for (uint16_t number = 1; number <= ARGUMENTS; ++number)
        {
            // Markers count from 1 to 3, the same numbers the sources of each set carry below.
            m_markers.emplace_back(new AEParameter(number, false, m_engine.Get()));
            m_markers.back()->SetMetadata(TypeOf(SQL_INTEGER));
            m_engine.Get()->AddParameter(m_markers.back().Get());
            // A second SharedPtr made from the raw pointer, which relies on the reference count
            // living in the node itself. The marker is then shared by m_markers and the argument
            // list.
            arguments->AddNode(SharedPtr<AEValueExpr>(m_markers.back().Get()));
        }
        m_call.Attach(new AEProcedureCall(AutoPtr<AEProcedure>(
            new AEProcedure(SharedPtr<DSIExtProcedure>(m_procedure), std::move(arguments), false))));
        for (uint64_t set = 0; set < SETS; ++set)
        {
            for (uint16_t number = 1; number <= ARGUMENTS; ++number)
            {
                m_sources.emplace_back(number, Tavro::DSI::DSI_PARAM_INPUT, SQL_INTEGER);
                // Makes neighbouring sets differ: set 0 passes 1, 2, 3 and set 999 passes 1000,
                // 1001, 1002.
                m_sources.back().Value(static_cast<int32_t>(set + number));
                m_inputs[set].push_back(&m_sources.back());
            }
        }
    }

    // Declaration order matters from here: m_context is built from the engine and the executor, so
    // both come before it and are destroyed after it.
    FerrowTest::MemoryEngineContext m_engine;
    CallExecutor m_executor;
    DSIExtExecutorContext m_context;
    // A plain pointer; the SharedPtr given to the AEProcedure inside m_call does the owning.
    ScriptedProcedure* m_procedure;
    std::vector<SharedPtr<AEParameter>> m_markers;
    AutoPtr<AEProcedureCall> m_call;
    // A deque because appending never moves its elements. m_inputs keeps pointers to them, which a
    // growing vector would leave dangling.
    std::deque<ScriptedSource> m_sources;
    std::vector<std::vector<Tavro::DSI::IParameterSource*>> m_inputs;
};

void Report(benchmark::State& state, const CallSetup& in_setup)
{
    // The peak covers all iterations of a run, since each run builds a fresh CallSetup and nothing
    // resets the count in between.
    state.counters["max_live_trees"] = static_cast<double>(in_setup.m_executor.m_count.m_maxLive);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * SETS));
}

void BM_ProcedureCallSets(benchmark::State& state)
{
    FerrowBench::WithEngine([&] {
        CallSetup setup;
        ETProcedureResultFactory factory(*setup.m_call, setup.m_context, false, false);
        ResultsTesting::AllSetsSucceeded statuses(SETS);
        for (auto _ : state)
        {
            AutoPtr<ETResultFactory::Execution> execution =
                factory.Execute(SETS, false, ResultsTesting::NoExecutionContext());
            for (uint64_t set = 1; set <= SETS; ++set)
            {
                // Sets are numbered from 1 for the execution but stored from 0, hence the minus
                // one.
                execution->ExecuteCurrentParameterSet(set, setup.m_inputs[set - 1], {}, nullptr);
            }
            // Hands the execution over, so every set must have been executed before this.
            AutoPtr<Tavro::DSI::IResults> results = factory.GetResults(std::move(execution), statuses);
            benchmark::DoNotOptimize(results.Get());
        }
        Report(state, setup);
    });
}

// The same sets by hand: bind, clone, mark the needed columns, optimize,
// validate, materialize, open, count.
void BM_ProcedureSetsByHand(benchmark::State& state)
{
    FerrowBench::WithEngine([&] {
        CallSetup setup;
        BindingFactory binder(setup.m_context, false, false);
        for (auto _ : state)
        {
            AutoPtr<ETMaterializer> materializer = setup.m_executor.CreateMaterializer();
            SharedPtr<ETStatement> tree;
            AutoPtr<AEProcedureCall> clone;
            for (uint64_t set = 0; set < SETS; ++set)
            {
                binder.UpdateParameters(setup.m_inputs[set], {}, nullptr, 0 == set, 0 != set, setup.m_call.Get());
                // Cloned after binding, and the later steps work on the copy, so the shared call
                // is never optimized and can serve the next set.
                AutoPtr<AEProcedureCall> copy = CloneNode(*setup.m_call);
                binder.SetDataNeededAll(copy.Get());
                {
                    AETavroOptimizer optimizer(&setup.m_context, 1);
                    optimizer.Optimize(copy.Get());
                }
                copy->Validate();
                // Marked again on the copy as the optimizer left it, before the materializer reads
                // it.
                binder.SetDataNeededAll(copy.Get());
                // The new tree is complete before the assignment releases the old one, which is
                // why two trees are briefly alive.
                tree = materializer->Materialize(copy.Get());
                // Replaced only after the tree, so the previous clone outlasts the tree made from
                // it.
                clone = std::move(copy);
                ETProcedure& procedure = *tree->GetAsProcedureCall()->GetProcedure();
                procedure.Open(ETRelationalExpr::Context());
                uint64_t count = 0;
                benchmark::DoNotOptimize(procedure.GetRowCount(count));
            }
            // Drops the last tree while its clone still exists; at the end of the scope the clone,
            // declared later, would go first.
            tree.Reset();
        }
        Report(state, setup);
    });
}

// Initializing this constant performs the registration during static initialization, before main
// runs.
const auto registered = FerrowBench::RegisterWithReference("BM_ProcedureCallSets", BM_ProcedureCallSets, "sets by hand",
                                                           BM_ProcedureSetsByHand);

} // namespace
