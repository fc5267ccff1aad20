// A 10,000-set INSERT of two INTEGER parameters run on one reused execution
// tree through the row-count factory, per set, beside setting the shared
// parameter data and running the statement's sets directly with the same
// values (target within 2 times; one materialization in all). And the
// dependency-ordered metadata update of binding over trees of 1,000 and
// 10,000 nodes beside one walk over them (target within 5 times, growing
// linearly).
#include "bench_etree_engine.h"
#include "bench_etree_row_copy.h"
#include "bench_reference.h"

#include "DSI/IParameterSetStatusSet.h"
#include "DSI/IResults.h"
#include "DSI/MemoryManager.h"
#include "DSI/MemoryManagerSettings.h"
#include "MemoryEngineContext.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtQueryExecutor.h"
#include "SQLEngine/DSIExtSimpleResultSet.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/MemManager/MemScopeManager.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/ETree/Results/ETRowCountResultFactory.h"
#include "SQLEngine/ETree/Statement/DML/ETDMLStatements.h"
#include "SQLEngine/ETree/Value/ETParameter.h"
#include "SQLEngine/Materializer/ETTavroMaterializer.h"
#include "ddl_relation_testing.h"
#include "parameter_sources_testing.h"
#include "stub_executor_testing.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using BindingTesting::BindingFactory;
using BindingTesting::ScriptedSource;
using BindingTesting::TypeOf;
using BindingTesting::ValuesStatement;
using DDLTesting::ColumnSpec;
using DDLTesting::QueryRelation;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;

// The number of parameter sets in one iteration, and also the number of items reported for it, so
// the rates are per set.
constexpr uint64_t SETS = 10000;
// Describes the target table as well as the VALUES row, so the source's columns line up with the
// table's.
const std::vector<ColumnSpec> TWO_INTEGERS = {{"a", SQL_INTEGER}, {"b", SQL_INTEGER}};

// The VALUES row of the INSERT: one row of the parameters' values.
class ParameterRow : public QueryRelation
{
public:
    // The base is given one row of two zeros, which just provides a row to move to. The zeros
    // aren't what the INSERT reads, since RetrieveData is overridden to ask the parameters.
    explicit ParameterRow(std::vector<SharedPtr<ETParameter>> in_parameters)
        : QueryRelation(TWO_INTEGERS, {{ETreeTesting::TestCell::Int32(0), ETreeTesting::TestCell::Int32(0)}}),
          m_parameters(std::move(in_parameters))
    {
    }

    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override
    {
        // Columns count from 0, so column 0 is the first parameter in the list. Reading at this
        // moment is what lets one tree serve all sets: it sees whatever value was last put into
        // the shared data.
        return m_parameters[in_column]->RetrieveData(io_request);
    }

private:
    std::vector<SharedPtr<ETParameter>> m_parameters;
};

// The INSERT of every tree: its parts over the engine's context.
class InsertMaker
{
public:
    // Keeps references to the context, the memory manager and the sum, and gives the statements it
    // makes the address of its own cancel flag. All of these therefore have to outlive the
    // statements.
    InsertMaker(DSIExtExecutorContext& in_context, Tavro::DSI::MemoryManager& in_memory, uint64_t& io_sum)
        : m_context(in_context), m_memory(in_memory), m_sum(io_sum)
    {
    }

    SharedPtr<ETInsert> Make(std::vector<SharedPtr<ETParameter>> in_parameters)
    {
        // The memory manager gets a scope with no children, which is enough for this INSERT of a
        // table and a one-row source.
        Tavro::Support::AutoVector<MemScopeManager> noChildren;
        ETDoInsert::Params params;
        params.m_table.Attach(new ETTable(SharedPtr<DSIExtResultSet>(new FerrowBench::SummingTable(m_sum, TWO_INTEGERS)), false));
        params.m_tableColumns = DDLTesting::ColumnsOf(TWO_INTEGERS);
        params.m_source.Attach(new ParameterRow(std::move(in_parameters)));
        params.m_memoryManager.Attach(
            new ETMemoryManager(m_context, AutoPtr<MemScopeManager>(new MemScopeManager({}, noChildren)), m_memory));
        params.m_isCanceled = &m_isCanceled;
        return SharedPtr<ETInsert>(new ETInsert(std::move(params)));
    }

private:
    DSIExtExecutorContext& m_context;
    Tavro::DSI::MemoryManager& m_memory;
    uint64_t& m_sum;
    std::atomic<bool> m_isCanceled{false};
};

// Materializes an algebraic statement into the INSERT over its markers'
// shared data, counting its materializations.
class InsertMaterializer : public ETTavroMaterializer
{
public:
    InsertMaterializer(DSIExtExecutorContext* in_context, InsertMaker& io_maker, size_t& io_made)
        : ETTavroMaterializer(in_context), m_maker(io_maker), m_made(io_made)
    {
    }

    SharedPtr<ETStatement> Materialize(AEStatement* in_statement) override
    {
        // Counts materializations through a reference into the executor, because a new
        // materializer may be created each time while the count has to cover the whole run.
        ++m_made;
        std::vector<SharedPtr<ETParameter>> parameters;
        for (size_t i = 0; i < in_statement->GetChildCount(); ++i)
        {
            AEParameter* marker = in_statement->GetChild(i)->GetAsValueExpr()->GetAsParameter();
            // The ETParameter shares the data object that the statement keeps for this marker. A
            // value bound to the marker later reaches the tree through it, without a new
            // materialization. The children are expected to be parameter markers, in column order.
            parameters.emplace_back(new ETParameter(in_statement->GetOrCreateParameterData(marker)));
        }
        // Changes the pointer's type by way of the plain pointer. The temporary returned by Make
        // lives to the end of the statement, so the object is still held when the new pointer
        // takes its share.
        return SharedPtr<ETStatement>(m_maker.Make(std::move(parameters)).Get());
    }

private:
    InsertMaker& m_maker;
    size_t& m_made;
};

// The maker is set once the context it needs exists.
class InsertExecutor : public ResultsTesting::StubExecutor
{
public:
    // Dereferences m_maker, so the setup has to fill in both pointers before a materializer is
    // asked for.
    AutoPtr<ETMaterializer> CreateMaterializer() override
    {
        return AutoPtr<ETMaterializer>(new InsertMaterializer(m_context, *m_maker, m_made));
    }

    DSIExtExecutorContext* m_context = nullptr;
    InsertMaker* m_maker = nullptr;
    size_t m_made = 0;
};

// The value of parameter n (1 or 2) in set k (from 0).
int32_t ValueOf(uint64_t in_set, uint16_t in_number)
{
    // Gives each parameter of each set its own value: set 0 has 1 and 2, set 9,999 has 19,999 and
    // 20,000.
    return static_cast<int32_t>(in_set * 2 + in_number);
}

// The engine's context, an executor of INSERT trees, the statement
// INSERT INTO t VALUES (?, ?) and the sources of every set.
class InsertSetup
{
public:
    // Members are built in the order of their declaration, and that order matters: the context
    // takes the executor's address, the maker takes the context, the memory and the sum, and the
    // statement takes m_clones. The executor in turn needs the context and the maker, so the body
    // sets those two pointers last.
    InsertSetup()
        : m_memory(Tavro::DSI::MemoryManagerSettings::Compute(1, 32, 100, std::nullopt)),
          m_context(m_engine.GetEngine().GetSharedContext(), &m_executor),
          m_maker(m_context, m_memory, m_sum),
          m_statement(&m_clones),
          m_inputs(SETS)
    {
        m_executor.m_context = &m_context;
        m_executor.m_maker = &m_maker;
        for (uint16_t number = 1; number <= 2; ++number)
        {
            // Parameter numbers start at 1. A marker is held by m_markers and by the statement,
            // and is also registered with the engine's context.
            m_markers.emplace_back(new AEParameter(number, false, m_engine.Get()));
            m_markers.back()->SetMetadata(TypeOf(SQL_INTEGER));
            m_engine.Get()->AddParameter(m_markers.back().Get());
            m_statement.AddNode(SharedPtr<AEValueExpr>(m_markers.back().Get()));
        }
        for (uint64_t set = 0; set < SETS; ++set)
        {
            for (uint16_t number = 1; number <= 2; ++number)
            {
                m_sources.emplace_back(number, Tavro::DSI::DSI_PARAM_INPUT, SQL_INTEGER);
                m_sources.back().Value(ValueOf(set, number));
                // Stores the address of an element of m_sources, which works because a deque
                // leaves its elements in place when it grows at the end. A vector would move them
                // and leave these pointers dangling.
                m_inputs[set].push_back(&m_sources.back());
            }
        }
    }

    FerrowTest::MemoryEngineContext m_engine;
    Tavro::DSI::MemoryManager m_memory;
    uint64_t m_sum = 0;
    InsertExecutor m_executor;
    DSIExtExecutorContext m_context;
    InsertMaker m_maker;
    size_t m_clones = 0;
    ValuesStatement m_statement;
    std::vector<SharedPtr<AEParameter>> m_markers;
    std::deque<ScriptedSource> m_sources;
    std::vector<std::vector<Tavro::DSI::IParameterSource*>> m_inputs;
};

void BM_ReusedTreeInsert(benchmark::State& state)
{
    FerrowBench::WithEngine([&] {
        InsertSetup setup;
        // Created before the timed loop and used by all iterations, so the tree it materializes
        // can be reused from one execution to the next.
        ETRowCountResultFactory factory(setup.m_statement, setup.m_context, false, false);
        ResultsTesting::AllSetsSucceeded statuses(SETS);
        for (auto _ : state)
        {
            AutoPtr<ETResultFactory::Execution> execution =
                factory.Execute(SETS, false, ResultsTesting::NoExecutionContext());
            for (uint64_t set = 1; set <= SETS; ++set)
            {
                // The factory numbers sets from 1 and m_inputs from 0, hence the set - 1.
                execution->ExecuteCurrentParameterSet(set, setup.m_inputs[set - 1], {}, nullptr);
            }
            // The execution is moved into GetResults, so it can't take more sets after this. The
            // next iteration asks the factory for a new one.
            AutoPtr<Tavro::DSI::IResults> results = factory.GetResults(std::move(execution), statuses);
            benchmark::DoNotOptimize(results.Get());
        }
        // Checks the reuse that this benchmark is about: one materialization for all iterations
        // together, not one for each. Otherwise the result is reported as an error, as its time
        // would include building trees.
        if (1 != setup.m_executor.m_made)
        {
            state.SkipWithError("the tree was materialized more than once");
        }
        benchmark::DoNotOptimize(setup.m_sum);
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * SETS));
}

// The same sets: the values set into the shared data, the statement run.
void BM_DirectParameterSets(benchmark::State& state)
{
    FerrowBench::WithEngine([&] {
        InsertSetup setup;
        std::vector<SharedPtr<ETParameterData>> datas;
        std::vector<SharedPtr<ETParameter>> parameters;
        for (uint16_t number = 1; number <= 2; ++number)
        {
            // The loop keeps the data objects and the parameters share them, so a value set
            // through datas is what the tree reads.
            datas.emplace_back(new ETParameterData(nullptr, 0, false, nullptr));
            parameters.emplace_back(new ETParameter(datas.back()));
        }
        // The same maker builds the same kind of tree, without the factory or a materializer, so
        // the difference in time is what the factory adds per set.
        SharedPtr<ETInsert> statement = setup.m_maker.Make(parameters);
        for (auto _ : state)
        {
            // Brackets the sets as one execution: it begins with the number of sets and ends after
            // the last one, in every iteration.
            statement->BeginExecution(SETS);
            for (uint64_t set = 0; set < SETS; ++set)
            {
                for (uint16_t number = 1; number <= 2; ++number)
                {
                    uint32_t length = 0;
                    const void* data = setup.m_inputs[set][number - 1]->GetInputData(length);
                    // Passes on the pointer and length obtained from the source. The sources
                    // belong to the setup and stay alive for the whole loop.
                    datas[number - 1]->SetInputData(data, length);
                }
                statement->ExecuteCurrentParamSet();
                uint64_t count = 0;
                benchmark::DoNotOptimize(statement->GetRowCount(count));
            }
            statement->EndExecution();
        }
        benchmark::DoNotOptimize(setup.m_sum);
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * SETS));
}

// A list of (? + ?) sums: three nodes each, under one list.
AutoPtr<AEValueList> SumsOf(size_t in_nodes, FerrowTest::MemoryEngineContext& io_engine)
{
    ICoercionHandler* handler = io_engine.Get()->GetCustomBehaviorProvider()->GetCoercionHandler();
    AutoPtr<AEValueList> list(new AEValueList());
    // Whole sums only: 1,000 / 3 gives 333 sums, which are 999 nodes, and the list makes 1,000.
    // For 10,000 it is 3,333 sums, 9,999 nodes and again the list.
    for (size_t sum = 0; sum < in_nodes / 3; ++sum)
    {
        SharedPtr<AEValueExpr> left(new AEParameter(1, false, io_engine.Get()));
        SharedPtr<AEValueExpr> right(new AEParameter(2, false, io_engine.Get()));
        // The operands get their INTEGER type before the sum is built over them.
        left->GetAsParameter()->SetMetadata(TypeOf(SQL_INTEGER));
        right->GetAsParameter()->SetMetadata(TypeOf(SQL_INTEGER));
        list->AddNode(SharedPtr<AEValueExpr>(new AEAdd(handler, left, right)));
    }
    return list;
}

// Builds the tree and the factory once and then times in_pass alone, again and again over the same
// tree. Both benchmarks go through here, so they differ in nothing but the pass, although the tree
// walk has no use for the factory.
template <class Pass>
void OverSums(benchmark::State& state, Pass in_pass)
{
    FerrowBench::WithEngine([&] {
        FerrowTest::MemoryEngineContext engine;
        InsertExecutor executor;
        DSIExtExecutorContext context(engine.GetEngine().GetSharedContext(), &executor);
        AutoPtr<AEValueList> tree = SumsOf(static_cast<size_t>(state.range(0)), engine);
        BindingFactory factory(context, false, false);
        for (auto _ : state)
        {
            in_pass(factory, *tree);
        }
    });
    // Counts the nodes asked for as items, so growth that is linear in the tree's size shows as an
    // equal rate for both sizes.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * state.range(0)));
}

void BM_UpdateAETrees(benchmark::State& state)
{
    OverSums(state, [](BindingFactory& io_factory, AEValueList& io_tree) { io_factory.UpdateAETrees(&io_tree); });
}

void BM_TreeWalk(benchmark::State& state)
{
    OverSums(state, [](BindingFactory&, AEValueList& io_tree) {
        AETreeWalker walker(&io_tree);
        while (walker.HasMore())
        {
            // Marks the visited node as used, so that the walk isn't removed for having no effect.
            benchmark::DoNotOptimize(walker.GetNext());
        }
    });
}

const auto insertRegistered = FerrowBench::RegisterWithReference("BM_ReusedTreeInsert", BM_ReusedTreeInsert,
                                                                 "direct parameter sets", BM_DirectParameterSets);

const auto orderRegistered = [] {
    auto pair = FerrowBench::RegisterWithReference("BM_UpdateAETrees", BM_UpdateAETrees, "tree walk", BM_TreeWalk);
    // Both sides run at the same two sizes. A tenfold tree should take about ten times as long if
    // the update is linear, and the walk beside it shows how much of the growth comes from just
    // visiting the nodes.
    pair.first->Arg(1000)->Arg(10000);
    pair.second->Arg(1000)->Arg(10000);
    return pair;
}();

} // namespace
