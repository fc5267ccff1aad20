// Building whole statements through the tree builder's entry after parsing,
// each beside the parse of the same text in the same run: a FROM list of 20
// tables with correlation names (target: within 3x of its parse), and VALUES
// statements of 100 and of 1,000 rows, whose per-row build time (items per
// second) must stay within 1.5x from the shorter to the longer list, the
// rows nesting one union each. The engine describes each table once, before
// the rounds, as an engine keeping its tables' descriptions does.
#include "bench_reference.h"

#include "MemoryEngineContext.h"
#include "Parser/parser_testing.h"
#include "typed_data_singletons.h"

#include "SQLEngine/AEAetBuilder.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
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

const size_t FROM_TABLES = 20;
const size_t TABLE_COLUMNS = 5;

// Tables t0 ... t19 of five INTEGER columns c0 ... c4.
class StatementBench
{
public:
    StatementBench() : m_context(Catalog()) {}

    // The statement's text as the driver hands it to the parser.
    static Tavro::Support::tavro_wstring Text(const std::string& in_sql) { return ParserTesting::Utf8(in_sql); }

    AutoPtr<PSRootParseNode> Parse(const Tavro::Support::tavro_wstring& in_sql)
    {
        return PSParser::Parse(&m_connection, in_sql, true);
    }

    void Build(PSRootParseNode& in_tree)
    {
        AutoPtr<AEStatement> statement = AEAetBuilder::Build(in_tree.GetRootNode(), &m_context.GetEngine());
        benchmark::DoNotOptimize(statement.Get());
    }

private:
    static std::shared_ptr<FerrowTest::MemoryCatalog> Catalog()
    {
        auto catalog = FerrowTest::MemoryCatalog::Sample();
        std::vector<std::wstring> names;
        std::vector<FerrowTest::MemoryColumnType> types;
        for (size_t column = 0; column < TABLE_COLUMNS; ++column)
        {
            names.push_back(L"c" + std::to_wstring(column));
            types.push_back(FerrowTest::MemoryColumnType{SQL_INTEGER});
        }
        for (size_t table = 0; table < FROM_TABLES; ++table)
        {
            catalog->m_tables.push_back({L"", L"", L"t" + std::to_wstring(table), names, {}, types});
        }
        catalog->m_isReusingOpenTables = true;
        return catalog;
    }

    FerrowTest::TypedDataSingletons m_types;
    FerrowTest::MemoryEngineContext m_context;
    ParserTesting::LimitConnection m_connection;
};

// SELECT a0.c0, a19.c4 FROM t0 a0, t1 a1, ... t19 a19
std::string FromList()
{
    std::string sql = "SELECT a0.c0, a" + std::to_string(FROM_TABLES - 1) + ".c4 FROM ";
    for (size_t table = 0; table < FROM_TABLES; ++table)
    {
        sql += (0 == table ? "t" : ", t") + std::to_string(table) + " a" + std::to_string(table);
    }
    return sql;
}

// VALUES (0, 'r0', 0.5), (1, 'r1', 1.5) ...
std::string Values(size_t in_rows)
{
    std::string sql = "VALUES ";
    for (size_t row = 0; row < in_rows; ++row)
    {
        const std::string number = std::to_string(row);
        sql += (0 == row ? "(" : ", (") + number + ", 'r" + number + "', " + number + ".5)";
    }
    return sql;
}

void BuildRounds(benchmark::State& state, const std::string& in_sql, size_t in_items)
{
    StatementBench bench;
    AutoPtr<PSRootParseNode> tree = bench.Parse(StatementBench::Text(in_sql));
    // The first build opens (describes) the tables; the rounds reuse them.
    bench.Build(*tree);
    for (auto _ : state)
    {
        bench.Build(*tree);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in_items));
}

void ParseRounds(benchmark::State& state, const std::string& in_sql, size_t in_items)
{
    StatementBench bench;
    // Converted once, as the build's rounds get their tree made once.
    const Tavro::Support::tavro_wstring text = StatementBench::Text(in_sql);
    for (auto _ : state)
    {
        AutoPtr<PSRootParseNode> tree = bench.Parse(text);
        benchmark::DoNotOptimize(tree.Get());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in_items));
}

void BM_BuildFromList(benchmark::State& state)
{
    BuildRounds(state, FromList(), FROM_TABLES);
}

void BM_ParseFromList(benchmark::State& state)
{
    ParseRounds(state, FromList(), FROM_TABLES);
}

void BM_BuildValues100(benchmark::State& state)
{
    BuildRounds(state, Values(100), 100);
}

void BM_ParseValues100(benchmark::State& state)
{
    ParseRounds(state, Values(100), 100);
}

void BM_BuildValues1000(benchmark::State& state)
{
    BuildRounds(state, Values(1000), 1000);
}

void BM_ParseValues1000(benchmark::State& state)
{
    ParseRounds(state, Values(1000), 1000);
}

const bool s_registered = [] {
    for (const auto& registered :
         {FerrowBench::RegisterWithReference("BM_BuildFromList", BM_BuildFromList, "parse", BM_ParseFromList),
          FerrowBench::RegisterWithReference("BM_BuildValues100", BM_BuildValues100, "parse", BM_ParseValues100),
          FerrowBench::RegisterWithReference("BM_BuildValues1000", BM_BuildValues1000, "parse", BM_ParseValues1000)})
    {
        registered.first->Unit(benchmark::kMicrosecond);
        registered.second->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace
