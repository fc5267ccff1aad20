// Building conditions of the algebraic tree over an engine context:
// x IN (v1, ..., v100000) over literal values, beside building the value list
// alone (target: within 2x); and 10,000 comparisons c = literal built and
// destroyed, beside their operand lists alone (target: within 3x).
#include "bench_reference.h"

#include "MemoryEngineContext.h"
#include "typed_data_singletons.h"

#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>

#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::tavro_wstring;

const size_t IN_LIST_LENGTH = 100000;
const size_t COMPARISON_COUNT = 10000;

// A statement's engine context over the in-memory engine, made once.
class EngineContext
{
public:
    // The pointer stays owned by m_context and is valid only as long as this object lives.
    DSIExtDataEngineContext* Get() { return m_context.Get(); }

private:
    // Declared before the context, so the type singletons exist when it is built and are still
    // there when it is destroyed.
    FerrowTest::TypedDataSingletons m_types;
    FerrowTest::MemoryEngineContext m_context;
};

DSIExtDataEngineContext* Context()
{
    // Made on the first call and kept until the process exits. The benchmarks call this before
    // their loops, so the setup is not timed.
    static EngineContext context;
    return context.Get();
}

// An INTEGER column.
class BenchColumn : public AETerminalExprT<AEValueExpr>
{
public:
    BenchColumn()
    {
        // Needs the type factory singleton, so Context() has to have run before the first column
        // is made.
        SetMetadata(Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                        ->CreateNewSqlTypeMetadata(SQL_INTEGER));
    }
    BenchColumn(const BenchColumn&) = default;
    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new BenchColumn(*this)); }
    AENodeType GetNodeType() const override { return AE_NT_VX_COLUMN; }
    tavro_wstring GetLogString() const override { return tavro_wstring("BenchColumn"); }
};

// The decimal texts "0", "1", "2" and so on up to in_count - 1. They are made ahead of the timed
// loops, so formatting numbers does not count as tree building.
std::vector<tavro_wstring> NumberTexts(size_t in_count)
{
    std::vector<tavro_wstring> texts;
    texts.reserve(in_count);
    for (size_t i = 0; i < in_count; ++i)
    {
        texts.emplace_back(std::to_string(i));
    }
    return texts;
}

SharedPtr<AEValueExpr> Number(const tavro_wstring& in_text)
{
    return SharedPtr<AEValueExpr>(new AELiteral(PS_LT_UNSIGNED_INT, in_text, false, true));
}

// Takes a shared pointer, so one column node can be an operand in many lists; each list only adds
// a reference to it.
AutoPtr<AEValueList> ListOf(SharedPtr<AEValueExpr> in_value)
{
    AutoPtr<AEValueList> list(new AEValueList());
    list->AddNode(std::move(in_value));
    return list;
}

AutoPtr<AEValueList> LiteralList(const std::vector<tavro_wstring>& in_texts)
{
    AutoPtr<AEValueList> list(new AEValueList());
    for (const tavro_wstring& text : in_texts)
    {
        // Every call makes new literal nodes, so a list of 100,000 values costs as many node
        // allocations in the predicate benchmark as in its reference.
        list->AddNode(Number(text));
    }
    return list;
}

void BM_InOverLiteralValues(benchmark::State& state)
{
    DSIExtDataEngineContext* context = Context();
    const std::vector<tavro_wstring> texts = NumberTexts(IN_LIST_LENGTH);
    SharedPtr<AEValueExpr> x(new BenchColumn());
    for (auto _ : state)
    {
        // Detach() hands the list over from a pointer to AEValueList to one to its base AENode,
        // and the predicate then owns it. The predicate dies at the end of each iteration, so its
        // destruction is timed, just as the list's is in the reference.
        AEInPredicate in(context, ListOf(x), AutoPtr<AENode>(LiteralList(texts).Detach()));
        benchmark::DoNotOptimize(in.GetMetadata());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * IN_LIST_LENGTH));
}

void BM_ValueListOfLiterals(benchmark::State& state)
{
    // Called only for its effect: it brings up the type singletons that building literals relies
    // on, and puts this run on the same footing as the one it is compared with.
    Context();
    const std::vector<tavro_wstring> texts = NumberTexts(IN_LIST_LENGTH);
    for (auto _ : state)
    {
        AutoPtr<AEValueList> list = LiteralList(texts);
        benchmark::DoNotOptimize(list.Get());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * IN_LIST_LENGTH));
}

void BM_ComparisonsBuiltAndDestroyed(benchmark::State& state)
{
    DSIExtDataEngineContext* context = Context();
    const std::vector<tavro_wstring> texts = NumberTexts(COMPARISON_COUNT);
    SharedPtr<AEValueExpr> c(new BenchColumn());
    for (auto _ : state)
    {
        for (const tavro_wstring& text : texts)
        {
            // The column is shared by all the comparisons while the literal is new each time. Each
            // comparison is destroyed before the next one is built, so only one is alive at a
            // time.
            AEComparison comparison(context, SE_COMP_EQ, ListOf(c), ListOf(Number(text)));
            benchmark::DoNotOptimize(comparison.GetMetadata());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * COMPARISON_COUNT));
}

void BM_ComparisonOperandsAlone(benchmark::State& state)
{
    // Has to come before the column below, whose constructor uses the type factory singleton.
    Context();
    const std::vector<tavro_wstring> texts = NumberTexts(COMPARISON_COUNT);
    SharedPtr<AEValueExpr> c(new BenchColumn());
    for (auto _ : state)
    {
        for (const tavro_wstring& text : texts)
        {
            // The same two lists the comparison takes, built and released in each pass, so the
            // difference between the two times is the cost of the comparison node itself.
            AutoPtr<AEValueList> left = ListOf(c);
            AutoPtr<AEValueList> right = ListOf(Number(text));
            benchmark::DoNotOptimize(left.Get());
            benchmark::DoNotOptimize(right.Get());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * COMPARISON_COUNT));
}

// The initializer registers both pairs before main() runs.
const bool s_registered = [] {
    for (auto registered :
         {FerrowBench::RegisterWithReference("BM_InOverLiteralValues", BM_InOverLiteralValues, "value list alone",
                                             BM_ValueListOfLiterals),
          FerrowBench::RegisterWithReference("BM_ComparisonsBuiltAndDestroyed", BM_ComparisonsBuiltAndDestroyed,
                                             "operand lists alone", BM_ComparisonOperandsAlone)})
    {
        // The loop works on copies of the returned pairs, but their members point to the
        // registered benchmarks, so the unit reaches them. Benchmark and reference get the same
        // unit and can be read side by side.
        registered.first->Unit(benchmark::kMillisecond);
        registered.second->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
