// Building a SELECT block after parsing, beside the parse of the same text in
// the same run (target: within 3x): SELECT * over a table of 1,000 columns
// ordered by 10 of them, and a query grouping by 200 columns with an
// aggregate. Each round builds the block in a fresh scope with the ORDER BY
// registered as the statement level registers it, and drops the tree. The
// engine describes the table once, before the rounds, as an engine keeping
// its tables' descriptions does: the rounds measure the build, not the test
// engine's making of 1,000 column descriptions per open. The table object
// then also keeps the index of its column names the first build made, as it
// would for every statement such an engine serves.
#include "bench_reference.h"

#include "MemoryEngineContext.h"
#include "Parser/parser_testing.h"
#include "typed_data_singletons.h"

#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Relational/AERelationalExprBuilder.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/Parser/PSParser.h"
#include "SQLEngine/Parser/PSRootParseNode.h"

#include <benchmark/benchmark.h>

#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;

const size_t WIDE_COLUMNS = 1000;
const size_t SORT_KEYS = 10;
const size_t GROUPING_COLUMNS = 200;

std::string ColumnName(size_t in_index)
{
    return "c" + std::to_string(in_index);
}

// The columns c0, c1 ... joined by commas.
std::string ColumnList(size_t in_count, size_t in_step = 1)
{
    std::string list;
    for (size_t index = 0; index < in_count; ++index)
    {
        list += (0 == index ? "" : ", ") + ColumnName(index * in_step);
    }
    return list;
}

// The table t of 1,000 INTEGER columns in the in-memory engine.
class QueryBench
{
public:
    QueryBench() : m_context(Catalog()) {}

    // The statement's text as the driver hands it to the parser.
    static Tavro::Support::tavro_wstring Text(const std::string& in_sql) { return ParserTesting::Utf8(in_sql); }

    AutoPtr<PSRootParseNode> Parse(const Tavro::Support::tavro_wstring& in_sql)
    {
        return PSParser::Parse(&m_connection, in_sql, true);
    }

    // The block of the parsed statement, with its ORDER BY when it has one.
    AutoPtr<AERelationalExpr> Build(PSRootParseNode& in_tree)
    {
        SharedPtr<AEQueryScope> scope = AEQueryScope::CreateQueryScope(m_context.GetEngine());
        PSParseNode* select = in_tree.GetRootNode();
        if (PS_NT_TOP_LEVEL_SELECT_STATEMENT == select->GetNonTerminalType())
        {
            scope->SetHasOrderBy(true);
            scope->SetPtSortSpecList(select->GetChild(1)->GetChild(0));
            select = select->GetChild(0);
        }
        AutoPtr<AERelationalExpr> query = AERelationalExprBuilder(scope, false).Build(select);
        benchmark::DoNotOptimize(query.Get());
        return query;
    }

private:
    static std::shared_ptr<FerrowTest::MemoryCatalog> Catalog()
    {
        auto catalog = FerrowTest::MemoryCatalog::Sample();
        std::vector<std::wstring> names;
        std::vector<FerrowTest::MemoryColumnType> types;
        for (size_t index = 0; index < WIDE_COLUMNS; ++index)
        {
            const std::string name = ColumnName(index);
            names.emplace_back(name.begin(), name.end());
            types.push_back(FerrowTest::MemoryColumnType{SQL_INTEGER});
        }
        catalog->m_tables.push_back({L"", L"", L"t", names, {}, types});
        // Every round gets the table described once, before the rounds.
        catalog->m_isReusingOpenTables = true;
        return catalog;
    }

    FerrowTest::TypedDataSingletons m_types;
    FerrowTest::MemoryEngineContext m_context;
    ParserTesting::LimitConnection m_connection;
};

std::string SortedStar()
{
    return "SELECT * FROM t ORDER BY " + ColumnList(SORT_KEYS, WIDE_COLUMNS / SORT_KEYS);
}

std::string Grouped()
{
    const std::string columns = ColumnList(GROUPING_COLUMNS);
    return "SELECT " + columns + ", COUNT(*) FROM t GROUP BY " + columns;
}

void BuildRounds(benchmark::State& state, const std::string& in_sql)
{
    QueryBench bench;
    AutoPtr<PSRootParseNode> tree = bench.Parse(QueryBench::Text(in_sql));
    // The first build opens (describes) the table; the rounds reuse it.
    bench.Build(*tree);
    for (auto _ : state)
    {
        bench.Build(*tree);
    }
}

void ParseRounds(benchmark::State& state, const std::string& in_sql)
{
    QueryBench bench;
    // Converted once, as the build's rounds get their tree made once: the
    // rounds measure the parse alone.
    const Tavro::Support::tavro_wstring text = QueryBench::Text(in_sql);
    for (auto _ : state)
    {
        AutoPtr<PSRootParseNode> tree = bench.Parse(text);
        benchmark::DoNotOptimize(tree.Get());
    }
}

void BM_BuildSortedStar(benchmark::State& state)
{
    BuildRounds(state, SortedStar());
}

void BM_ParseSortedStar(benchmark::State& state)
{
    ParseRounds(state, SortedStar());
}

void BM_BuildGrouped(benchmark::State& state)
{
    BuildRounds(state, Grouped());
}

void BM_ParseGrouped(benchmark::State& state)
{
    ParseRounds(state, Grouped());
}

const bool s_registered = [] {
    for (const auto& registered :
         {FerrowBench::RegisterWithReference("BM_BuildSortedStar", BM_BuildSortedStar, "parse", BM_ParseSortedStar),
          FerrowBench::RegisterWithReference("BM_BuildGrouped", BM_BuildGrouped, "parse", BM_ParseGrouped)})
    {
        registered.first->Unit(benchmark::kMicrosecond);
        registered.second->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace
