// Building a search condition after parsing: a WHERE clause of 900 OR-ed
// comparisons a = <n>, beside the same 900 comparisons built one by one as
// separate conditions (target: within 1.3x, that is linear in the terms). The
// separate conditions live until the round ends, as the chain's do, so that
// both hold the same nodes at once and the figure is the connectives' cost.
#include "bench_reference.h"

#include "MemoryEngineContext.h"
#include "Parser/parser_testing.h"
#include "typed_data_singletons.h"

#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Boolean/AEBooleanExprBuilder.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/Parser/PSParser.h"
#include "SQLEngine/Parser/PSRootParseNode.h"
#include "SQLEngine/Parser/PSTreeWalker.h"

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

const size_t TERM_COUNT = 900;

// A query scope over the table t (a INTEGER), in its WHERE clause, and the
// parse trees of the statements built in it.
class ConditionBench
{
public:
    ConditionBench() : m_context(Catalog())
    {
        m_scope = AEQueryScope::CreateQueryScope(m_context.GetEngine());
        m_table = AutoPtr<AETable>(new AETable(m_context.GetEngine().OpenTable(tavro_wstring(), tavro_wstring(),
                                                                                tavro_wstring(L"t"), TABLE_OPEN_READ_ONLY)));
        m_scope->AddTableSymbol(m_table.Get());
        m_scope->SetCurrentClause(AE_QS_WHERE);
    }

    // The condition under the WHERE clause of the statement.
    PSParseNode* Condition(const std::string& in_sql)
    {
        m_trees.push_back(PSParser::Parse(&m_connection, ParserTesting::Utf8(in_sql), true));
        for (PSTreeWalker walker(m_trees.back()->GetRootNode()); walker.HasMore();)
        {
            PSParseNode* node = walker.GetNext();
            if ((PS_DT_PARENT == node->GetDataType()) && (PS_NT_WHERE_CLAUSE == node->GetNonTerminalType()))
            {
                return node->GetChild(0);
            }
        }
        return nullptr;
    }

    AutoPtr<AEBooleanExpr> Build(PSParseNode* in_condition)
    {
        AutoPtr<AEBooleanExpr> condition = AEBooleanExprBuilder(m_scope).Build(in_condition);
        benchmark::DoNotOptimize(condition.Get());
        return condition;
    }

private:
    static std::shared_ptr<FerrowTest::MemoryCatalog> Catalog()
    {
        auto catalog = FerrowTest::MemoryCatalog::Sample();
        catalog->m_tables.push_back({L"", L"", L"t", {L"a"}, {}, {FerrowTest::MemoryColumnType{SQL_INTEGER}}});
        return catalog;
    }

    FerrowTest::TypedDataSingletons m_types;
    FerrowTest::MemoryEngineContext m_context;
    ParserTesting::LimitConnection m_connection;
    SharedPtr<AEQueryScope> m_scope;
    AutoPtr<AETable> m_table;
    std::vector<AutoPtr<PSRootParseNode>> m_trees;
};

std::string Comparison(size_t in_term)
{
    return "a = " + std::to_string(in_term);
}

void BM_OrChainOfComparisons(benchmark::State& state)
{
    ConditionBench bench;
    std::string sql = "SELECT a FROM t WHERE " + Comparison(0);
    for (size_t term = 1; term < TERM_COUNT; ++term)
    {
        sql += " OR " + Comparison(term);
    }
    PSParseNode* condition = bench.Condition(sql);
    for (auto _ : state)
    {
        bench.Build(condition);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * TERM_COUNT));
}

void BM_SeparateComparisons(benchmark::State& state)
{
    ConditionBench bench;
    std::vector<PSParseNode*> conditions;
    for (size_t term = 0; term < TERM_COUNT; ++term)
    {
        conditions.push_back(bench.Condition("SELECT a FROM t WHERE " + Comparison(term)));
    }
    std::vector<AutoPtr<AEBooleanExpr>> built;
    built.reserve(TERM_COUNT);
    for (auto _ : state)
    {
        for (PSParseNode* condition : conditions)
        {
            built.push_back(bench.Build(condition));
        }
        built.clear();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * TERM_COUNT));
}

const bool s_registered = [] {
    auto registered = FerrowBench::RegisterWithReference("BM_OrChainOfComparisons", BM_OrChainOfComparisons,
                                                         "separate conditions", BM_SeparateComparisons);
    registered.first->Unit(benchmark::kMicrosecond);
    registered.second->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace
