// The SQL generator's Initialize (the query-scope tree and every name) over
// the tree of a statement built from SQL text, beside a plain AETreeWalker
// walk of the same tree in the same run: 200 select items over 10 joined
// tables (about 5,000 nodes; target: within 10x of the walk), and the same
// with 400 items, twice the tree, whose time must stay within 2.2x of the
// smaller one (items per second within 1.1x). The generation properties are
// those the server dialect applies globally.
#include "bench_reference.h"

#include "MemoryEngineContext.h"
#include "Parser/parser_testing.h"
#include "typed_data_singletons.h"

#include "driver/SQLizer/SQLizerAETreeAnalyzer.h"
#include "driver/SQLizer/SQLizerBase.h"
#include "driver/SQLizer/SQLizerNameManager.h"
#include "driver/SQLizer/SQLizerPropertyManager.h"
#include "driver/SQLizer/SQLizerQueryScopeManager.h"
#include "driver/SQLizer/SQLizerStateManager.h"

#include "SQLEngine/AEAetBuilder.h"
#include "SQLEngine/AETree/AETreeWalker.h"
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
using namespace Tavro::SQLizer;
using Tavro::Support::AutoPtr;

const size_t JOINED_TABLES = 10;
const size_t TABLE_COLUMNS = 5;
// Each select item sums this many columns, about 24 nodes an item.
const size_t ITEM_TERMS = 12;

// SELECT a0.c0 + a1.c2 + ... AS x0, ... FROM t0 a0 JOIN t1 a1 ON a0.c0 = a1.c0 JOIN ...
std::string JoinedSelect(size_t in_items)
{
    std::string sql = "SELECT ";
    for (size_t item = 0; item < in_items; ++item)
    {
        sql += (0 == item) ? "" : ", ";
        for (size_t term = 0; term < ITEM_TERMS; ++term)
        {
            sql += (0 == term ? "a" : " + a") + std::to_string((item + term) % JOINED_TABLES) + ".c" +
                   std::to_string((item + 2 * term) % TABLE_COLUMNS);
        }
        sql += " AS x" + std::to_string(item);
    }
    sql += " FROM t0 a0";
    for (size_t table = 1; table < JOINED_TABLES; ++table)
    {
        const std::string alias = "a" + std::to_string(table);
        sql += " JOIN t" + std::to_string(table) + " " + alias + " ON a0.c0 = " + alias + ".c0";
    }
    return sql;
}

// Tables t0 ... t9 of five INTEGER columns c0 ... c4, and the statement's
// tree built once.
class SQLizerBench
{
public:
    explicit SQLizerBench(size_t in_items) : m_context(Catalog())
    {
        m_tree = PSParser::Parse(&m_connection, ParserTesting::Utf8(JoinedSelect(in_items)), true);
        m_statement = AEAetBuilder::Build(m_tree->GetRootNode(), &m_context.GetEngine());
        m_generator.Attach(new SQLizerBase(nullptr, m_statement.Get(),
                                           AutoPtr<SQLizerAETreeAnalyzer>(new SQLizerAETreeAnalyzer()), nullptr,
                                           nullptr, ""));
        SQLizerPropertyManager& properties = m_generator->GetPropertyManager();
        properties.RemoveGlobalProperty(SQLIZER_PROP_AS_BEFORE_TABLE_CORRNAME);
        properties.RemoveGlobalProperty(SQLIZER_PROP_AS_BEFORE_SUBQUERY_CORRNAME);
        properties.SetGlobalProperty(SQLIZER_PROP_ALIAS_ALL_TABLE_REFERENCES);
        properties.SetGlobalProperty(SQLIZER_PROP_EXPLICIT_COLUMN_ALIASES);
        properties.SetGlobalProperty(SQLIZER_PROP_SHARED_SET_OPERATION_ALIASES);
    }

    // What Generate does before it writes.
    void Initialize()
    {
        m_generator->GetNameManager().Initialize();
        m_generator->GetQueryScopeManager().Initialize();
        m_generator->GetStateManager().Initialize();
    }

    size_t Walk()
    {
        size_t nodes = 0;
        for (AETreeWalker walker(m_statement.Get()); walker.HasMore(); ++nodes)
        {
            benchmark::DoNotOptimize(walker.GetNext());
        }
        return nodes;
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
        for (size_t table = 0; table < JOINED_TABLES; ++table)
        {
            catalog->m_tables.push_back({L"", L"", L"t" + std::to_wstring(table), names, {}, types});
        }
        return catalog;
    }

    FerrowTest::TypedDataSingletons m_types;
    FerrowTest::MemoryEngineContext m_context;
    ParserTesting::LimitConnection m_connection;
    AutoPtr<PSRootParseNode> m_tree;
    AutoPtr<AEStatement> m_statement;
    AutoPtr<SQLizerBase> m_generator;
};

void InitializeRounds(benchmark::State& state, size_t in_items)
{
    SQLizerBench bench(in_items);
    // The first Initialize sizes the records the later ones reuse.
    bench.Initialize();
    for (auto _ : state)
    {
        bench.Initialize();
    }
    state.counters["nodes"] = static_cast<double>(bench.Walk());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in_items));
}

void WalkRounds(benchmark::State& state, size_t in_items)
{
    SQLizerBench bench(in_items);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.Walk());
    }
    state.counters["nodes"] = static_cast<double>(bench.Walk());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in_items));
}

const bool s_registered = [] {
    for (const size_t items : {200, 400})
    {
        const auto registered = FerrowBench::RegisterWithReference(
            "BM_SQLizerInitialize" + std::to_string(items),
            [items](benchmark::State& state) { InitializeRounds(state, items); }, "tree walk",
            [items](benchmark::State& state) { WalkRounds(state, items); });
        registered.first->Unit(benchmark::kMicrosecond);
        registered.second->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace
