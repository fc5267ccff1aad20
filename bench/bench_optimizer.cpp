// The tree searcher's walks over a tree of about 100,000 nodes, each beside a
// plain AETreeWalker walk of the same tree, and a filter push (detach, insert,
// AND) beside building one AND node, and the filter optimizer and the join
// reorderer over a 500-conjunct WHERE on six cross-joined tables beside the
// build of that statement. The trees come from SQL text through the parser
// and the tree builder.
#include "bench_reference.h"

#include "MemoryEngineContext.h"
#include "Parser/parser_testing.h"
#include "typed_data_singletons.h"
#include "ScriptedOperationHandlers.h"

#include "SQLEngine/AEAetBuilder.h"
#include "SQLEngine/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AEManipulator/AETreeSearcher.h"
#include "SQLEngine/AEOptimizer/AEFilterOptimizer.h"
#include "SQLEngine/AEOptimizer/AEReorderer.h"
#include "SQLEngine/AEOptimizer/AETavroOptimizer.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtPassdownInformation.h"
#include "SQLEngine/Indexes/AEIndexUtilities.h"
#include "SQLEngine/Indexes/AEIndexablePredicate.h"
#include "SQLEngine/Parser/PSParser.h"
#include "SQLEngine/Parser/PSRootParseNode.h"

#include <benchmark/benchmark.h>

#include <sqlext.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;

// Select items of four nodes each and IN-list values of one: about 100,000
// nodes with the rest of the tree.
const size_t SELECT_ITEMS = 20000;
const size_t IN_VALUES = 20000;

// Tables t0 to t5 of two INTEGER columns c0, c1.
class TreeBench
{
public:
    TreeBench() : m_context(Catalog()) {}

    AutoPtr<AEStatement> Build(const std::string& in_sql)
    {
        m_trees.push_back(PSParser::Parse(&m_connection, ParserTesting::Utf8(in_sql), true));
        return BuildLast();
    }

    // The tree of the statement parsed last, built again.
    AutoPtr<AEStatement> BuildLast()
    {
        return AEAetBuilder::Build(m_trees.back()->GetRootNode(), &m_context.GetEngine());
    }

    DSIExtDataEngineContext* Context() const { return m_context.Get(); }
    Tavro::Support::SharedPtr<DSIExtDataEngineContext> SharedContext() const
    {
        return m_context.GetEngine().GetSharedContext();
    }

private:
    static std::shared_ptr<FerrowTest::MemoryCatalog> Catalog()
    {
        auto catalog = FerrowTest::MemoryCatalog::Sample();
        const std::vector<FerrowTest::MemoryColumnType> types(2, FerrowTest::MemoryColumnType{SQL_INTEGER});
        for (const wchar_t* name : {L"t0", L"t1", L"t2", L"t3", L"t4", L"t5"})
        {
            catalog->m_tables.push_back({L"", L"", name, {L"c0", L"c1"}, {}, types});
        }
        return catalog;
    }

    FerrowTest::TypedDataSingletons m_types;
    FerrowTest::MemoryEngineContext m_context;
    ParserTesting::LimitConnection m_connection;
    std::vector<AutoPtr<PSRootParseNode>> m_trees;
};

// SELECT a0.c0 + a1.c1 AS x0, ... FROM t0 a0, t1 a1, t2 a2 WHERE a0.c0 IN (0, 1, ...):
// a2 is referenced nowhere, so a search for references to it walks the whole tree.
std::string LargeQuery()
{
    std::string sql = "SELECT ";
    for (size_t item = 0; item < SELECT_ITEMS; ++item)
    {
        sql += (0 == item ? "" : ", ") + std::string("a0.c0 + a1.c1 AS x") + std::to_string(item);
    }
    sql += " FROM t0 a0, t1 a1, t2 a2 WHERE a0.c0 IN (";
    for (size_t value = 0; value < IN_VALUES; ++value)
    {
        sql += (0 == value ? "" : ", ") + std::to_string(value);
    }
    return sql + ")";
}

struct LargeTree
{
    LargeTree() : m_statement(m_bench.Build(LargeQuery()))
    {
        for (AETreeWalker walker(m_statement.Get()); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            m_last = node;
            ++m_nodes;
            if ((AE_NT_RX_TABLE == node->GetNodeType()) && (nullptr == m_unreferenced))
            {
                ++m_tables;
                m_unreferenced = (3 == m_tables) ? node->GetAsRelationalExpr() : nullptr;
            }
        }
    }

    TreeBench m_bench;
    AutoPtr<AEStatement> m_statement;
    AENode* m_last = nullptr;
    AERelationalExpr* m_unreferenced = nullptr;
    size_t m_nodes = 0;
    size_t m_tables = 0;
};

LargeTree& Large()
{
    static LargeTree tree;
    return tree;
}

template <class Search>
void SearchRounds(benchmark::State& state, const Search& in_search)
{
    LargeTree& tree = Large();
    for (auto _ : state)
    {
        in_search(tree);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * tree.m_nodes));
    state.counters["nodes"] = static_cast<double>(tree.m_nodes);
}

void BM_Walk(benchmark::State& state)
{
    SearchRounds(state, [](LargeTree& in_tree) {
        for (AETreeWalker walker(in_tree.m_statement.Get()); walker.HasMore();)
        {
            benchmark::DoNotOptimize(walker.GetNext());
        }
    });
}

void BM_FindSubtree(benchmark::State& state)
{
    SearchRounds(state, [](LargeTree& in_tree) {
        benchmark::DoNotOptimize(AETreeSearcher::FindSubtree(in_tree.m_statement.Get(), in_tree.m_last));
    });
}

void BM_GetAllRelations(benchmark::State& state)
{
    SearchRounds(state, [](LargeTree& in_tree) {
        AETreeSearcher::RelationSet relations = AETreeSearcher::GetAllRelationsInSubtree(in_tree.m_statement.Get());
        benchmark::DoNotOptimize(relations.size());
    });
}

void BM_IsRelationReferenced(benchmark::State& state)
{
    SearchRounds(state, [](LargeTree& in_tree) {
        benchmark::DoNotOptimize(
            AETreeSearcher::IsRelationReferencedInSubTree(in_tree.m_unreferenced, in_tree.m_statement.Get()));
    });
}

// A filter moved out of the WHERE select's AND into the HAVING select's
// condition and back: each push detaches the filter (its AND gives way to the
// other operand) and AND-s it on the left of the target's condition, so each
// destroys one AND and builds one. Two pushes per round.
void BM_FilterPush(benchmark::State& state)
{
    TreeBench bench;
    AutoPtr<AEStatement> statement =
        bench.Build("SELECT t0.c0 FROM t0 WHERE t0.c0 = 1 AND t0.c1 = 2 GROUP BY t0.c0 HAVING SUM(t0.c1) > 2");
    std::vector<AESelect*> selects;
    for (AETreeWalker walker(statement.Get()); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (AE_NT_RX_SELECT == node->GetNodeType())
        {
            selects.push_back(node->GetAsRelationalExpr()->GetAsSelect());
        }
    }
    AESelect* having = selects.at(0);
    AESelect* where = selects.at(1);
    AEBooleanExpr* filter = where->GetSelectCond()->GetAsAnd()->GetLeftOperand();
    DSIExtPassdownInformation passdown;
    for (auto _ : state)
    {
        AETreeManipulator::PushDownFilter(&passdown, filter, having);
        AETreeManipulator::PushDownFilter(&passdown, filter, where);
    }
    state.SetItemsProcessed(static_cast<int64_t>(2 * state.iterations()));
}

// One AND made over two operands, which are taken back out before it goes.
void BM_BuildAnd(benchmark::State& state)
{
    AutoPtr<AEBooleanExpr> left(new AEBooleanTrue());
    AutoPtr<AEBooleanExpr> right(new AEBooleanTrue());
    for (auto _ : state)
    {
        AutoPtr<AEAnd> node(new AEAnd(std::move(left), std::move(right)));
        benchmark::DoNotOptimize(node.Get());
        left = node->TakeLeftOperand();
        right = node->TakeRightOperand();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// SELECT a0.c0 FROM t0 a0, ..., t5 a5 WHERE <500 conjuncts>: every third a
// comparison of two neighbouring relations, the others of one relation's
// column with a literal, spread over the six relations.
const size_t CONJUNCTS = 500;
const size_t RELATIONS = 6;

std::string ManyConjunctsQuery()
{
    std::string sql = "SELECT a0.c0 FROM ";
    for (size_t relation = 0; relation < RELATIONS; ++relation)
    {
        sql +=
            (0 == relation ? "" : ", ") + std::string("t") + std::to_string(relation) + " a" + std::to_string(relation);
    }
    sql += " WHERE ";
    for (size_t conjunct = 0; conjunct < CONJUNCTS; ++conjunct)
    {
        const std::string relation = "a" + std::to_string(conjunct % RELATIONS);
        sql += (0 == conjunct ? "" : " AND ") + relation;
        sql += (0 == conjunct % 3) ? ".c0 = a" + std::to_string((conjunct + 1) % RELATIONS) + ".c1"
                                   : ".c1 = " + std::to_string(conjunct);
    }
    return sql;
}

// The pass over a fresh tree each round; the build is not timed.
template <class Pass>
void PassRounds(benchmark::State& state, const Pass& in_pass)
{
    TreeBench bench;
    AutoPtr<AEStatement> statement = bench.Build(ManyConjunctsQuery());
    for (auto _ : state)
    {
        state.PauseTiming();
        statement = bench.BuildLast();
        state.ResumeTiming();
        in_pass(bench, statement.Get());
        state.PauseTiming();
        statement = AutoPtr<AEStatement>();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * CONJUNCTS));
}

void BM_FilterOptimizer(benchmark::State& state)
{
    DSIExtPassdownInformation passdown;
    PassRounds(state, [&passdown](TreeBench& in_bench, AEStatement* io_statement) {
        AEFilterOptimizer(in_bench.Context(), &passdown).Optimize(io_statement);
    });
}

void BM_Reorderer(benchmark::State& state)
{
    PassRounds(state, [](TreeBench& in_bench, AEStatement* io_statement) {
        AEReorderer(in_bench.Context()).Optimize(io_statement);
    });
}

// The tree builder's build of the same statement from its parse tree.
void BM_BuildManyConjuncts(benchmark::State& state)
{
    TreeBench bench;
    AutoPtr<AEStatement> statement = bench.Build(ManyConjunctsQuery());
    for (auto _ : state)
    {
        statement = bench.BuildLast();
        benchmark::DoNotOptimize(statement.Get());
        state.PauseTiming();
        statement = AutoPtr<AEStatement>();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * CONJUNCTS));
}

const int REGISTERED = [] {
    const struct
    {
        const char* m_name;
        void (*m_search)(benchmark::State&);
    } searches[] = {{"FindSubtree/100k", BM_FindSubtree},
                    {"GetAllRelationsInSubtree/100k", BM_GetAllRelations},
                    {"IsRelationReferencedInSubTree/100k", BM_IsRelationReferenced}};
    for (const auto& search : searches)
    {
        FerrowBench::RegisterWithReference(search.m_name, search.m_search, "AETreeWalker walk", BM_Walk);
    }
    FerrowBench::RegisterWithReference("FilterPush", BM_FilterPush, "building one AEAnd", BM_BuildAnd);
    FerrowBench::RegisterWithReference("FilterOptimizer/500x6", BM_FilterOptimizer, "building the statement",
                                       BM_BuildManyConjuncts);
    FerrowBench::RegisterWithReference("Reorderer/500x6", BM_Reorderer, "building the statement",
                                       BM_BuildManyConjuncts);
    return 0;
}();

} // namespace

// Index-predicate extraction over one table's filter of mixed conjuncts
// (equalities, range bounds that pair up, IN lists, LIKE prefixes, null
// tests), beside the walk that gathers the same conjuncts out of their ANDs
// (an AETreeWalker pass that skips below each conjunct).
namespace {

const size_t INDEXED_COLUMNS = 20;

// Table ix: c0 ... c19 INTEGER and s WVARCHAR(40).
class IndexedTableBench
{
public:
    IndexedTableBench() : m_context(Catalog()) {}

    AutoPtr<AEStatement> Build(const std::string& in_sql)
    {
        m_trees.push_back(PSParser::Parse(&m_connection, ParserTesting::Utf8(in_sql), true));
        return AEAetBuilder::Build(m_trees.back()->GetRootNode(), &m_context.GetEngine());
    }

private:
    static std::shared_ptr<FerrowTest::MemoryCatalog> Catalog()
    {
        auto catalog = FerrowTest::MemoryCatalog::Sample();
        std::vector<std::wstring> names;
        std::vector<FerrowTest::MemoryColumnType> types(INDEXED_COLUMNS, FerrowTest::MemoryColumnType{SQL_INTEGER});
        for (size_t column = 0; column < INDEXED_COLUMNS; ++column)
        {
            names.push_back(L"c" + std::to_wstring(column));
        }
        names.push_back(L"s");
        types.push_back({SQL_WVARCHAR, 40});
        catalog->m_tables.push_back({L"", L"", L"ix", names, {}, types});
        return catalog;
    }

    FerrowTest::TypedDataSingletons m_types;
    FerrowTest::MemoryEngineContext m_context;
    ParserTesting::LimitConnection m_connection;
    std::vector<AutoPtr<PSRootParseNode>> m_trees;
};

std::string MixedConjunct(size_t in_index)
{
    const std::string column = "c" + std::to_string(in_index % INDEXED_COLUMNS);
    const std::string value = std::to_string(in_index);
    switch (in_index % 6)
    {
    case 0:
        return column + " = " + value;
    case 1:
        return column + " > " + value;
    case 2:
        return column + " <= " + value + "0";
    case 3:
        return column + " IN (" + value + ", " + value + "1, " + value + "2)";
    case 4:
        return "s LIKE 'p" + value + "%'";
    default:
        return column + " IS NULL";
    }
}

// Every conjunct of the condition: the operands of nested ANDs.
void GatherConjuncts(AEBooleanExpr* in_condition, std::vector<AEBooleanExpr*>& io_conjuncts)
{
    io_conjuncts.clear();
    for (AETreeWalker walker(in_condition); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (AE_NT_BX_AND != node->GetNodeType())
        {
            io_conjuncts.push_back(node->GetAsBooleanExpr());
            walker.SkipCurSubTree();
        }
    }
}

struct MixedFilter
{
    explicit MixedFilter(size_t in_conjuncts)
    {
        std::string sql = "SELECT 1 FROM ix WHERE ";
        for (size_t index = 0; index < in_conjuncts; ++index)
        {
            sql += (0 == index ? "" : " AND ") + MixedConjunct(index);
        }
        m_statement = m_bench.Build(sql);
        for (AETreeWalker walker(m_statement.Get()); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if (AE_NT_RX_SELECT == node->GetNodeType())
            {
                m_condition = node->GetAsRelationalExpr()->GetAsSelect()->GetSelectCond();
            }
            if (AE_NT_RX_TABLE == node->GetNodeType())
            {
                m_table = node->GetAsRelationalExpr();
            }
        }
        GatherConjuncts(m_condition, m_conjuncts);
    }

    IndexedTableBench m_bench;
    AutoPtr<AEStatement> m_statement;
    AEBooleanExpr* m_condition = nullptr;
    AERelationalExpr* m_table = nullptr;
    std::vector<AEBooleanExpr*> m_conjuncts;
};

MixedFilter& Filter(size_t in_conjuncts)
{
    static std::map<size_t, std::unique_ptr<MixedFilter>> filters;
    std::unique_ptr<MixedFilter>& filter = filters[in_conjuncts];
    if (!filter)
    {
        filter = std::make_unique<MixedFilter>(in_conjuncts);
    }
    return *filter;
}

void BM_ExtractIndexablePredicates(benchmark::State& state)
{
    MixedFilter& filter = Filter(static_cast<size_t>(state.range(0)));
    Tavro::Support::AutoVector<AEIndexablePredicate> predicates;
    for (auto _ : state)
    {
        AEIndexUtilities::ExtractIndexablePredicates(filter.m_table, filter.m_conjuncts, predicates);
        benchmark::DoNotOptimize(predicates.size());
        predicates.DeleteClear();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * filter.m_conjuncts.size()));
}

void BM_GatherConjuncts(benchmark::State& state)
{
    MixedFilter& filter = Filter(static_cast<size_t>(state.range(0)));
    std::vector<AEBooleanExpr*> conjuncts;
    for (auto _ : state)
    {
        GatherConjuncts(filter.m_condition, conjuncts);
        benchmark::DoNotOptimize(conjuncts.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * filter.m_conjuncts.size()));
}

const int INDEX_PREDICATES_REGISTERED = [] {
    const auto registered = FerrowBench::RegisterWithReference(
        "ExtractIndexablePredicates", BM_ExtractIndexablePredicates, "conjunct walk", BM_GatherConjuncts);
    for (benchmark::internal::Benchmark* benchmark : {registered.first, registered.second})
    {
        benchmark->Arg(125)->Arg(500);
    }
    return 0;
}();

} // namespace

// The whole optimizer (properties at their defaults, a driver that declines
// every operation) over the 500-conjunct statement on six relations with two
// aggregating subqueries, beside the build of that statement (target: within
// 4x of the build and under 50 ms).
namespace {

std::string ManyConjunctsWithAggregatesQuery()
{
    return ManyConjunctsQuery() + " AND a0.c0 IN (SELECT MAX(t0.c1) FROM t0 GROUP BY t0.c0)" +
           " AND a1.c1 > (SELECT COUNT(5) FROM t1 WHERE NOT (t1.c0 = 1 OR t1.c1 = 2))";
}

void BM_Optimize(benchmark::State& state)
{
    TreeBench bench;
    AutoPtr<AEStatement> statement = bench.Build(ManyConjunctsWithAggregatesQuery());
    ScriptedHandlers::ScriptedOperationHandlerFactory factory([](AENode*) { return std::string(); });
    // Any non-null executor: the optimizer reads only the context.
    DSIExtExecutorContext executorContext(bench.SharedContext(), reinterpret_cast<DSIExtQueryExecutor*>(&bench));
    executorContext.SetOperationHandlerFactory(&factory);
    // What one run leaves: the cross joins become joins, and every offer is
    // declined.
    AETavroOptimizer(&executorContext, 1).Optimize(statement.Get());
    size_t joins = 0;
    for (AETreeWalker walker(statement.Get()); walker.HasMore();)
    {
        joins += (AE_NT_RX_JOIN == walker.GetNext()->GetNodeType()) ? 1 : 0;
    }
    state.counters["joins"] = static_cast<double>(joins);
    state.counters["offers"] = static_cast<double>(factory.m_calls.size());
    for (auto _ : state)
    {
        state.PauseTiming();
        statement = bench.BuildLast();
        factory.m_calls.clear();
        state.ResumeTiming();
        AETavroOptimizer(&executorContext, 1).Optimize(statement.Get());
        state.PauseTiming();
        statement = AutoPtr<AEStatement>();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * CONJUNCTS));
}

void BM_BuildManyConjunctsWithAggregates(benchmark::State& state)
{
    TreeBench bench;
    AutoPtr<AEStatement> statement = bench.Build(ManyConjunctsWithAggregatesQuery());
    for (auto _ : state)
    {
        statement = bench.BuildLast();
        benchmark::DoNotOptimize(statement.Get());
        state.PauseTiming();
        statement = AutoPtr<AEStatement>();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * CONJUNCTS));
}

const int OPTIMIZE_REGISTERED = [] {
    FerrowBench::RegisterWithReference("Optimize/500x6+2", BM_Optimize, "building the statement",
                                       BM_BuildManyConjunctsWithAggregates);
    return 0;
}();

} // namespace
