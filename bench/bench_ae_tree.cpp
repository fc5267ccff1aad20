// Walking and cloning a balanced algebraic tree of 131,071 nodes (depth 16):
// the walker beside an explicit-stack walk over a plain tree of the same
// shape, and a clone beside building the tree.
#include "bench_reference.h"

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

using Owned = AutoPtr<AEValueExpr>;

// DEPTH counts the levels below the root, so a tree has 2^(16+1) - 1 = 131,071 nodes: 65,536
// leaves and 65,535 pairs. The name "AETreeClone/131071" carries that total as text and has to be
// changed together with this value.
constexpr int DEPTH = 16;

class BenchLeaf : public AETerminalExprT<AEValueExpr>
{
public:
    BenchLeaf() = default;
    BenchLeaf(const BenchLeaf&) = default;
    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new BenchLeaf(*this)); }
    AENodeType GetNodeType() const override { return AE_NT_VX_LITERAL; }
    tavro_wstring GetLogString() const override { return tavro_wstring("BenchLeaf"); }
};

class BenchPair : public AEBinaryExprT<AEValueExpr, AEValueExpr, AEValueExpr>
{
public:
    BenchPair(Owned in_left, Owned in_right) : AEBinaryExprT(std::move(in_left), std::move(in_right)) {}
    BenchPair(const BenchPair&) = default;
    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new BenchPair(*this)); }
    AENodeType GetNodeType() const override { return AE_NT_VX_ADD; }
    tavro_wstring GetLogString() const override { return tavro_wstring("BenchPair"); }
};

// Builds a full binary tree bottom-up; depth 2 gives 3 pairs over 4 leaves. The recursion stops
// only at exactly 0, so the depth must not be negative.
Owned Build(int in_depth)
{
    if (0 == in_depth)
    {
        return Owned(new BenchLeaf());
    }
    // The left subtree gets a statement of its own so that it is complete before the right one
    // starts. As two arguments of one call, the order of the two builds would be unspecified.
    Owned left = Build(in_depth - 1);
    return Owned(new BenchPair(std::move(left), Build(in_depth - 1)));
}

// Just the two owning links, both null in a leaf, with no virtual functions or metadata.
struct PlainNode
{
    std::unique_ptr<PlainNode> m_left;
    std::unique_ptr<PlainNode> m_right;
};

// Allocates a node ahead of its children, left before right, which is also the order in which the
// explicit-stack walk visits them.
std::unique_ptr<PlainNode> BuildPlain(int in_depth)
{
    std::unique_ptr<PlainNode> node(new PlainNode());
    if (0 != in_depth)
    {
        node->m_left = BuildPlain(in_depth - 1);
        node->m_right = BuildPlain(in_depth - 1);
    }
    return node;
}

void BM_WalkerOverTree(benchmark::State& state)
{
    Owned root = Build(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        size_t walked = 0;
        // The walker borrows the root, which stays owned outside the timed loop, and a new walker
        // is made for each pass.
        for (AETreeWalker walker(root.Get()); walker.HasMore(); ++walked)
        {
            benchmark::DoNotOptimize(walker.GetNext());
        }
        benchmark::DoNotOptimize(walked);
    }
}

void BM_ExplicitStackOverPlainTree(benchmark::State& state)
{
    std::unique_ptr<PlainNode> root = BuildPlain(static_cast<int>(state.range(0)));
    // Declared outside the loop so that passes after the first reuse its capacity and do not pay
    // for growth.
    std::vector<const PlainNode*> stack;
    for (auto _ : state)
    {
        size_t walked = 0;
        stack.assign(1, root.get());
        while (!stack.empty())
        {
            const PlainNode* node = stack.back();
            stack.pop_back();
            ++walked;
            benchmark::DoNotOptimize(node);
            // The right child is pushed first so that the left one is popped first, giving a
            // preorder walk. At depth 16 the stack never holds more than 17 pointers.
            if (node->m_right)
            {
                stack.push_back(node->m_right.get());
            }
            if (node->m_left)
            {
                stack.push_back(node->m_left.get());
            }
        }
        benchmark::DoNotOptimize(walked);
    }
}

void BM_CloneTree(benchmark::State& state)
{
    Owned root = Build(DEPTH);
    for (auto _ : state)
    {
        // The copy dies at the end of each pass, so the time includes freeing it, as it does in
        // BM_BuildTree.
        AutoPtr<AENode> copy = root->Clone();
        benchmark::DoNotOptimize(copy.Get());
    }
}

void BM_BuildTree(benchmark::State& state)
{
    for (auto _ : state)
    {
        Owned root = Build(DEPTH);
        benchmark::DoNotOptimize(root.Get());
    }
}

const bool s_registered = [] {
    // Depth 16 is the 131,071-node tree; depth 10 (2,047 nodes) stays in the
    // cache and shows the walker's own cost apart from the nodes' size.
    for (int depth : {DEPTH, 10})
    {
        auto pair = FerrowBench::RegisterWithReference("AETreeWalker/depth", BM_WalkerOverTree,
                                                       "explicit stack, plain tree", BM_ExplicitStackOverPlainTree);
        // Both benchmarks read state.range(0), so each needs the argument.
        pair.first->Arg(depth);
        pair.second->Arg(depth);
    }
    FerrowBench::RegisterWithReference("AETreeClone/131071", BM_CloneTree, "building the tree", BM_BuildTree);
    return true;
}();

} // namespace
