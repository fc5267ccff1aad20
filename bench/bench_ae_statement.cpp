// The statement's two passes over its whole tree before each execution,
// Reset and GetReferencedNamedRelations, over a query of about 10,000 nodes
// (relations, value lists and values, half of the tables referenced), each
// beside a plain AETreeWalker pass over the same tree: within 1.3x.
#include "bench_reference.h"

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::tavro_wstring;

// Times two whole-tree passes of a query against a plain walk over the same nodes. Tree() builds
// one synthetic query on first use and keeps it for the whole process, so all the benchmarks run
// over the same nodes. The tree is a full binary tree of joins: depth 9 gives 511 joins and 512
// leaves, half of them tables and half listings of 36 values. That makes 511 + 256 + 256 * 38 =
// 10,495 nodes below the query. The column references that mark tables as referenced are held
// beside the tree, not in it.
constexpr int DEPTH = 9;
constexpr int VALUES_PER_LIST = 36;

// The common operations of the bench's nodes.
template <class Base>
class BenchNode : public Base
{
public:
    template <class... Args>
    explicit BenchNode(Args&&... in_args) : Base(std::forward<Args>(in_args)...)
    {
    }
    // Clone passes a const node, for which this constructor and the forwarding template match
    // equally well, and the non-template one wins. A non-const node would go to the template and
    // be forwarded to Base.
    BenchNode(const BenchNode&) = default;
    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new BenchNode(*this)); }
    // Joins and listings both report this type, so it cannot be used to tell them apart.
    AENodeType GetNodeType() const override { return AE_NT_RX_CROSSJOIN; }
    tavro_wstring GetLogString() const override { return tavro_wstring("BenchNode"); }
    uint16_t GetColumnCount() const override { return 0; }
    Tavro::DSI::IColumn* GetColumn(uint16_t) const override { return nullptr; }
    void SetDataNeeded(uint16_t, bool) override {}
};

class BenchValue : public AETerminalExprT<AEValueExpr>
{
public:
    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new BenchValue(*this)); }
    AENodeType GetNodeType() const override { return AE_NT_VX_LITERAL; }
    tavro_wstring GetLogString() const override { return tavro_wstring("BenchValue"); }
};

// A leaf that is a named relation. Every instance gives the same name, t, so two tables of the
// tree differ only by address.
class BenchTable : public AETerminalExprT<AENamedRelationalExpr>
{
public:
    void SetDataNeeded(uint16_t, bool) override {}
    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new BenchTable(*this)); }
    AENodeType GetNodeType() const override { return AE_NT_RX_TABLE; }
    tavro_wstring GetLogString() const override { return tavro_wstring("BenchTable"); }
    uint16_t GetColumnCount() const override { return 0; }
    Tavro::DSI::IColumn* GetBaseColumn(uint16_t) const override { return nullptr; }
    void GetTableName(tavro_wstring& out_name) const override { out_name = tavro_wstring("t"); }
    void GetCatalogName(tavro_wstring& out_name) const override { out_name = tavro_wstring(""); }
    void GetSchemaName(tavro_wstring& out_name) const override { out_name = tavro_wstring(""); }
};

using BenchJoin = BenchNode<AEBinaryExprT<AERelationalExpr, AERelationalExpr, AERelationalExpr>>;
using BenchListing = BenchNode<AEUnaryExprT<AERelationalExpr, AEValueList>>;

struct BenchTree
{
    AutoPtr<AEQuery> m_query;
    // Shared ownership here keeps the columns alive, since nothing in the query holds them.
    std::vector<SharedPtr<AEColumn>> m_columns;
};

// Numbers the nodes of each level from the left: the children of position p are 2p and 2p + 1, so
// the leaves under the root at position 0 get 0 to 511. A leaf's position alone decides what it
// becomes.
AutoPtr<AERelationalExpr> BuildRelation(int in_depth, size_t in_position, BenchTree& io_tree)
{
    if (0 == in_depth)
    {
        if (0 == in_position % 2)
        {
            BenchTable* table = new BenchTable();
            // Every second table gets a column reference: positions 0, 4, 8 up to 508, which is
            // 128 of the 256 tables.
            if (0 == in_position % 4)
            {
                // The column is given the table's plain address; the table itself passes to the
                // returned pointer and from there to its parent join.
                io_tree.m_columns.push_back(SharedPtr<AEColumn>(new AEColumn(table, 0)));
            }
            return AutoPtr<AERelationalExpr>(table);
        }
        AutoPtr<AEValueList> values(new AEValueList());
        for (int i = 0; i < VALUES_PER_LIST; ++i)
        {
            values->AddNode(SharedPtr<AEValueExpr>(new BenchValue()));
        }
        return AutoPtr<AERelationalExpr>(new BenchListing(std::move(values)));
    }
    // The left side is built in a statement of its own because the order in which arguments are
    // evaluated is not fixed. This way m_columns is filled from left to right.
    AutoPtr<AERelationalExpr> left = BuildRelation(in_depth - 1, 2 * in_position, io_tree);
    return AutoPtr<AERelationalExpr>(new BenchJoin(std::move(left), BuildRelation(in_depth - 1, 2 * in_position + 1, io_tree)));
}

BenchTree& Tree()
{
    // The tree is never deleted, so it stays valid through the whole run and takes no part in
    // static destruction.
    static BenchTree* tree = [] {
        BenchTree* made = new BenchTree();
        // Detaching and wrapping again turns the pointer to a relation into one to a query
        // operation without copying the tree.
        made->m_query = AutoPtr<AEQuery>(new AEQuery(AutoPtr<AEQueryOperation>(BuildRelation(DEPTH, 0, *made).Detach())));
        return made;
    }();
    return *tree;
}

void BM_Reset(benchmark::State& state)
{
    AEQuery& query = *Tree().m_query;
    for (auto _ : state)
    {
        query.Reset();
        // Makes the compiler treat the pass's writes to memory as observed, as Reset returns
        // nothing that could be kept.
        benchmark::ClobberMemory();
    }
}

void BM_ReferencedNamedRelations(benchmark::State& state)
{
    AEQuery& query = *Tree().m_query;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(query.GetReferencedNamedRelations().size());
    }
}

void BM_Walk(benchmark::State& state)
{
    AEQuery& query = *Tree().m_query;
    size_t walked = 0;
    // One walk outside the timed loop counts the nodes for the report.
    for (AETreeWalker walker(&query); walker.HasMore(); walker.GetNext())
    {
        ++walked;
    }
    state.counters["nodes"] = static_cast<double>(walked);
    for (auto _ : state)
    {
        // A walker is used up after one pass, so each round starts a new one at the query.
        for (AETreeWalker walker(&query); walker.HasMore();)
        {
            benchmark::DoNotOptimize(walker.GetNext());
        }
    }
}

// BM_Walk is registered twice, so each of the two passes is reported beside a walk of its own.
const bool s_registered = [] {
    FerrowBench::RegisterWithReference("AEStatement::Reset", BM_Reset, "AETreeWalker pass", BM_Walk);
    FerrowBench::RegisterWithReference("AEStatement::GetReferencedNamedRelations", BM_ReferencedNamedRelations,
                                       "AETreeWalker pass", BM_Walk);
    return true;
}();

} // namespace
