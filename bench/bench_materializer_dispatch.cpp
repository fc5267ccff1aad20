// Dispatching a balanced tree of 131,071 algebraic nodes (additions over
// literals, depth 16) through the materializer's visitors to its per-kind
// operations, beside walking the same tree with AETreeWalker. Dispatch must
// stay within 3x of the walk: it adds no search and no copy per node.
#include "bench_etree_memory_engine.h"
#include "bench_reference.h"

#include "MemoryCoercionHandler.h"
#include "SQLEngine/AETree/AETreeWalker.h"
// Every node class, complete: each operation takes its own.
#include "SQLEngine/AETree/AESort.h"
#include "SQLEngine/AETree/AETopNSort.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEBooleanNodes.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Relational/AEDummyTable.h"
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AENamedUnaryRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AENativeRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AEPivot.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Relational/AERenamedColumn.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESetOperation.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AEUnpivot.h"
#include "SQLEngine/AETree/Statement/AECloneValidator.h"
#include "SQLEngine/AETree/Statement/AEDdlStatements.h"
#include "SQLEngine/AETree/Statement/AEDmlStatements.h"
#include "SQLEngine/AETree/Statement/AEMerge.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Statement/AEStatementNodes.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEArithmeticNodeClass.h"
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"
#include "SQLEngine/AETree/Value/AECaseValues.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEColumnForwarding.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AEDivide.h"
#include "SQLEngine/AETree/Value/AEDriverTypedValueT.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Value/AELeafValues.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEMultiply.h"
#include "SQLEngine/AETree/Value/AENativeValueExpr.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEOperatorValues.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEPivotColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AESetClause.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "SQLEngine/AETree/Value/AEUnpivotGroupDefinition.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtQueryExecutor.h"
#include "SQLEngine/ETree/Value/ETNull.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/SESqlEngineException.h"

#include "SQLEngine/DSIExtDataEngineContext.h"

#include <benchmark/benchmark.h>

#include <sqlext.h>

#include <functional>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::SharedPtr;

constexpr int DEPTH = 16;

// Counts each value it is asked for and goes on into the operands, handing
// back one shared node: what is measured is the routing alone.
class DispatchingMaterializer : public ETMaterializer
{
public:
    explicit DispatchingMaterializer(DSIExtExecutorContext* in_context)
        : ETMaterializer(in_context), m_marker(new ETNull())
    {
    }

#define BENCH_BODY_VALUE                                                   \
    ++m_count;                                                             \
    for (size_t index = 0; index < in_node->GetChildCount(); ++index)      \
    {                                                                      \
        MaterializeValueExpr(in_node->GetChild(index)->GetAsValueExpr());  \
    }                                                                      \
    return m_marker;
#define BENCH_REFUSED                 \
    static_cast<void>(in_node);     \
    SETHROW(SE_ERR_OPT_FEAT_NOT_IMPL);
#define BENCH_BODY_BOOLEAN BENCH_REFUSED
#define BENCH_BODY_RELATIONAL                \
    static_cast<void>(in_pushDownContainer); \
    BENCH_REFUSED
#define BENCH_BODY_PROCEDURE BENCH_REFUSED
#define BENCH_BODY_SET_CLAUSE BENCH_REFUSED
#define BENCH_OPERATION(Kind, Class, Visit, Operation)             \
    ET_MATERIALIZER_SIGNATURE(Kind, Class, Operation) override     \
    {                                                              \
        BENCH_BODY_##Kind                                          \
    }
    ET_MATERIALIZER_OPERATIONS(BENCH_OPERATION)
#undef BENCH_OPERATION

    size_t m_count = 0;

private:
    SharedPtr<ETValueExpr> m_marker;
};

SharedPtr<AEValueExpr> Build(FerrowTest::MemoryCoercionHandler& io_handler, int in_depth)
{
    if (0 == in_depth)
    {
        return SharedPtr<AEValueExpr>(
            new AELiteral(PS_LT_UNSIGNED_INT, Tavro::Support::tavro_wstring("1"), false, true));
    }
    return SharedPtr<AEValueExpr>(
        new AEAdd(&io_handler, Build(io_handler, in_depth - 1), Build(io_handler, in_depth - 1)));
}

// The tree and an executor context over the in-memory engine around the
// measured loop.
void WithTree(const std::function<void(DSIExtExecutorContext&, AEValueExpr&)>& in_work)
{
    FerrowBench::WithMemoryEngine([&](FerrowTest::MemoryDataEngine& engine) {
        DSIExtExecutorContext context(engine.GetSharedContext(), reinterpret_cast<DSIExtQueryExecutor*>(&engine));
        FerrowTest::MemoryCoercionHandler handler;
        handler.AnswerArithmetic(SQL_INTEGER, "sum");
        SharedPtr<AEValueExpr> root = Build(handler, DEPTH);
        in_work(context, *root);
    });
}

void BM_DispatchOverTree(benchmark::State& state)
{
    WithTree([&](DSIExtExecutorContext& io_context, AEValueExpr& io_root) {
        DispatchingMaterializer materializer(&io_context);
        for (auto _ : state)
        {
            SharedPtr<ETValueExpr> built = materializer.MaterializeValueExpr(&io_root);
            benchmark::DoNotOptimize(built.Get());
        }
        state.counters["nodes"] = static_cast<double>(materializer.m_count) / static_cast<double>(state.iterations());
    });
}

void BM_WalkerOverTree(benchmark::State& state)
{
    WithTree([&](DSIExtExecutorContext&, AEValueExpr& io_root) {
        for (auto _ : state)
        {
            size_t walked = 0;
            for (AETreeWalker walker(&io_root); walker.HasMore(); ++walked)
            {
                benchmark::DoNotOptimize(walker.GetNext());
            }
            benchmark::DoNotOptimize(walked);
        }
    });
}

const bool s_registered = [] {
    FerrowBench::RegisterWithReference("MaterializerDispatch/131071", BM_DispatchOverTree,
                                       "AETreeWalker over the same tree", BM_WalkerOverTree);
    return true;
}();

} // namespace
