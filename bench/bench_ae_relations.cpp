// A query tree of 10,000 relational and value nodes (1,000 projections, each
// over the one below, with a list of 8 literals): Clone beside building the
// same tree (target: within 1.5x); SetCanUseCache and UpdateReferencedColumns
// over it beside one AETreeWalker pass (target: within 2x).
#include "bench_reference.h"
#include "typed_data_singletons.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Value/AELiteral.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::tavro_wstring;

const int LEVELS = 1000;
const int VALUES_PER_LEVEL = 8;

void Singletons()
{
    static FerrowTest::TypedDataSingletons singletons;
}

// The relation at the bottom: no columns.
class EmptyRelation : public AETerminalExprT<AERelationalExpr>
{
public:
    EmptyRelation() = default;
    EmptyRelation(const EmptyRelation&) = default;
    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new EmptyRelation(*this)); }
    AENodeType GetNodeType() const override { return AE_NT_RX_TABLE; }
    tavro_wstring GetLogString() const override { return tavro_wstring("EmptyRelation"); }
    uint16_t GetColumnCount() const override { return 0; }
    Tavro::DSI::IColumn* GetColumn(uint16_t) const override { return nullptr; }
    void SetDataNeeded(uint16_t, bool) override {}
};

AutoPtr<AERelationalExpr> BuildTree(const std::vector<tavro_wstring>& in_texts)
{
    AutoPtr<AERelationalExpr> tree(new EmptyRelation());
    for (int level = 0; level < LEVELS; ++level)
    {
        AutoPtr<AEValueList> list(new AEValueList());
        for (const tavro_wstring& text : in_texts)
        {
            list->AddNode(SharedPtr<AEValueExpr>(new AELiteral(PS_LT_UNSIGNED_INT, text, false, true)));
        }
        tree = AutoPtr<AERelationalExpr>(new AEProject(std::move(tree), std::move(list)));
    }
    return tree;
}

std::vector<tavro_wstring> Texts()
{
    std::vector<tavro_wstring> texts;
    for (int i = 0; i < VALUES_PER_LEVEL; ++i)
    {
        texts.emplace_back(std::to_string(i * 37));
    }
    return texts;
}

void BM_CloneQueryTree(benchmark::State& state)
{
    Singletons();
    AutoPtr<AERelationalExpr> tree = BuildTree(Texts());
    for (auto _ : state)
    {
        AutoPtr<AENode> copy = tree->Clone();
        benchmark::DoNotOptimize(copy.Get());
    }
}

void BM_BuildQueryTree(benchmark::State& state)
{
    Singletons();
    const std::vector<tavro_wstring> texts = Texts();
    for (auto _ : state)
    {
        AutoPtr<AERelationalExpr> tree = BuildTree(texts);
        benchmark::DoNotOptimize(tree.Get());
    }
}

void BM_CacheFlagAndLinksOverTree(benchmark::State& state)
{
    Singletons();
    AutoPtr<AERelationalExpr> tree = BuildTree(Texts());
    bool flag = false;
    for (auto _ : state)
    {
        flag = !flag;
        tree->SetCanUseCache(flag);
        tree->UpdateReferencedColumns(nullptr);
        benchmark::DoNotOptimize(tree->CanUseCache());
    }
}

void BM_WalkerPassOverTree(benchmark::State& state)
{
    Singletons();
    AutoPtr<AERelationalExpr> tree = BuildTree(Texts());
    for (auto _ : state)
    {
        size_t count = 0;
        for (AETreeWalker walker(tree.Get()); walker.HasMore(); walker.GetNext())
        {
            ++count;
        }
        benchmark::DoNotOptimize(count);
    }
}

const bool s_registered = [] {
    FerrowBench::RegisterWithReference("BM_CloneQueryTree", BM_CloneQueryTree, "building the tree", BM_BuildQueryTree);
    FerrowBench::RegisterWithReference("BM_CacheFlagAndLinksOverTree", BM_CacheFlagAndLinksOverTree, "one walker pass",
                                       BM_WalkerPassOverTree);
    return true;
}();

} // namespace
