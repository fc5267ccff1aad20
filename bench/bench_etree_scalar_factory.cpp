// The scalar function factory building 100,000 ABS nodes from one algebraic
// call, beside constructing the same class directly over the same argument
// lists. Target: within 2 times the direct construction.
#include "bench_etree_memory_engine.h"
#include "bench_reference.h"

#include "ArrayColumnValue.h"
#include "etree_testing.h"

#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/ETree/Value/ETScalarFnFactory.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETAbsFn.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::tavro_wstring;

constexpr size_t NODES = 100 * 1000;

// ABS over an INTEGER, as the tree builder types it.
SharedPtr<AEScalarFn> AbsCall()
{
    AutoPtr<AEValueList> expressions(new AEValueList());
    // This literal belongs to the algebraic call only; the execution nodes get their argument from
    // BuildNodes.
    expressions->AddNode(SharedPtr<AEValueExpr>(new AELiteral(PS_LT_UNSIGNED_INT, tavro_wstring("7"), false, true)));
    // Detach is needed because the vector holds plain pointers: the temporary AutoPtr would
    // otherwise delete the metadata at the end of this statement.
    std::vector<SqlTypeMetadata*> expected{ETreeTesting::MetadataOf(SQL_INTEGER).Detach()};
    return SharedPtr<AEScalarFn>(new AEScalarFn(tavro_wstring("ABS"), SE_FN_ABS, ETreeTesting::MetadataOf(SQL_INTEGER),
                                                AutoPtr<Tavro::DSI::DSIColumnMetadata>(), std::move(expressions),
                                                expected));
}

// The builder is a template parameter rather than a std::function, so no indirect call is added to
// either side.
template <class Build>
void BuildNodes(benchmark::State& state, Build in_build)
{
    const SharedPtr<ETValueExpr> argument(new ETreeTesting::ConstantValue<int>(7));
    // Allocated once, outside the timing. From the second iteration on, each assignment also
    // releases the node of the iteration before, a cost both benchmarks share.
    std::vector<SharedPtr<ETScalarFn>> nodes(NODES);
    for (auto _ : state)
    {
        for (SharedPtr<ETScalarFn>& node : nodes)
        {
            // Each node takes over its list, so a new one is made per node, within the timing on
            // both sides; only the argument inside it is shared.
            AutoPtr<ETValueList> arguments(new ETValueList());
            arguments->AppendNode(argument);
            node = in_build(std::move(arguments));
        }
        benchmark::DoNotOptimize(nodes.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * NODES));
}

void BM_ScalarFnFactory(benchmark::State& state)
{
    FerrowBench::WithMemoryEngine([&](FerrowTest::MemoryDataEngine& engine) {
        // One call serves all the nodes and has to outlive the loop, since the builder passes it
        // as a plain pointer.
        const SharedPtr<AEScalarFn> call = AbsCall();
        DSIExtDataEngineContext* const context = engine.GetSharedContext().Get();
        BuildNodes(state, [&](AutoPtr<ETValueList> in_arguments) {
            return ETScalarFnFactory::MakeNewScalarFn(call.Get(), context, std::move(in_arguments));
        });
    });
}

void BM_DirectConstruction(benchmark::State& state)
{
    FerrowBench::WithMemoryEngine([&](FerrowTest::MemoryDataEngine&) {
        const SharedPtr<AEScalarFn> call = AbsCall();
        // Fetched once before the loop. The vector copies pointers to metadata that came with the
        // call, so the call is kept alive beside it.
        std::vector<SqlTypeMetadata*> expected = call->GetExpectedArgMetadata().GetVector();
        BuildNodes(state, [&](AutoPtr<ETValueList> in_arguments) {
            // The class for INTEGER is fixed here by hand, whereas the factory has to choose it
            // from the call for every node.
            return SharedPtr<ETScalarFn>(new ETAbsFn<int>(expected, std::move(in_arguments)));
        });
    });
}

const auto g_factory = FerrowBench::RegisterWithReference("BM_ScalarFnFactory", BM_ScalarFnFactory,
                                                          "direct construction", BM_DirectConstruction);

} // namespace
