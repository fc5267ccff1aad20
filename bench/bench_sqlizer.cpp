// The SQL generator's Initialize (the query-scope tree and every name) over
// the tree of a statement built from SQL text, beside a plain AETreeWalker
// walk of the same tree in the same run: 200 select items over 10 joined
// tables (about 5,000 nodes; target: within 10x of the walk), and the same
// with 400 items, twice the tree, whose time must stay within 2.2x of the
// smaller one (items per second within 1.1x). The generation properties are
// those the server dialect applies globally.
//
// The generic generator's text of one wide expression of 2,000 terms (a CASE
// of 400 branches, each a comparison, a sum and a function over literals and
// parameters) as the root of a generation, beside appending the same text
// token by token to one string (target: within 5x of the append); the same
// with 800 branches stays linear (within 2.2x the time). The scopes and
// names are built once before; the whole Generate, which builds them each
// time, is measured beside for the record.
//
// Generate of a BI-style query (30 select items over 5 joined tables, 40
// predicates, GROUP BY and ORDER BY) with the server's tree analyzer,
// beside the parse of the same text in the same run (target: within 2x of
// the parse).
#include "bench_reference.h"

#include "MemoryEngineContext.h"
#include "Parser/parser_testing.h"
#include "typed_data_singletons.h"

#include "driver/Core/DruneSettings.h"
#include "driver/SQLizer/DruneAETreeAnalyzer.h"
#include "driver/SQLizer/SQLizerAETreeAnalyzer.h"
#include "driver/SQLizer/SQLizerAETreeVisitor.h"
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
#include "Support/CriticalSection.h"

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

// t0, t1, ...
std::vector<std::wstring> TableNames(size_t in_count)
{
    std::vector<std::wstring> names;
    for (size_t table = 0; table < in_count; ++table)
    {
        names.push_back(L"t" + std::to_wstring(table));
    }
    return names;
}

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
        return FerrowTest::MemoryCatalog::SampleWithIntegerTables(TableNames(JOINED_TABLES), TABLE_COLUMNS);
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

// SELECT CASE WHEN ? = 0 THEN ABS(0 + ?) + ? WHEN ? = 1 ... END FROM t0:
// five terms a branch.
std::string WideExpressionSelect(size_t in_branches)
{
    std::string sql = "SELECT CASE";
    for (size_t branch = 0; branch < in_branches; ++branch)
    {
        const std::string number = std::to_string(branch);
        sql += " WHEN ? = " + number + " THEN ABS(" + number + " + ?) + ?";
    }
    return sql + " END FROM t0";
}

// The expression's tree, and a generator with the expression as its root.
class ExpressionBench
{
public:
    explicit ExpressionBench(size_t in_branches) : m_context(Catalog())
    {
        m_tree = PSParser::Parse(&m_connection, ParserTesting::Utf8(WideExpressionSelect(in_branches)), true);
        m_statement = AEAetBuilder::Build(m_tree->GetRootNode(), &m_context.GetEngine());
        AENode* expression = nullptr;
        for (AETreeWalker walker(m_statement.Get()); walker.HasMore() && (nullptr == expression);)
        {
            AENode* node = walker.GetNext();
            expression = (AE_NT_VX_SEARCHEDCASE == node->GetNodeType()) ? node : nullptr;
        }
        m_root = expression;
        m_generator.Attach(new SQLizerBase(
            nullptr, expression, AutoPtr<SQLizerAETreeAnalyzer>(new SQLizerAETreeAnalyzer()), nullptr, nullptr, ""));
    }

    std::string Generate()
    {
        std::string text;
        m_generator->Generate(text);
        return text;
    }

    // What Generate does after the names and scopes are built: the root
    // visited, its text taken.
    std::string Write()
    {
        m_root->AcceptVisitor(m_generator->GetTreeVisitor());
        return m_generator->GetTreeVisitor().TakeQueryString();
    }

private:
    static std::shared_ptr<FerrowTest::MemoryCatalog> Catalog()
    {
        auto catalog = FerrowTest::MemoryCatalog::Sample();
        catalog->m_tables.push_back({L"", L"", L"t0", {L"c0"}, {}, {FerrowTest::MemoryColumnType{SQL_INTEGER}}});
        return catalog;
    }

    FerrowTest::TypedDataSingletons m_types;
    FerrowTest::MemoryEngineContext m_context;
    ParserTesting::LimitConnection m_connection;
    AutoPtr<PSRootParseNode> m_tree;
    AutoPtr<AEStatement> m_statement;
    AutoPtr<SQLizerBase> m_generator;
    AENode* m_root = nullptr;
};

// The text cut before and after every blank, parenthesis and comma: the
// pieces a generator appends one by one.
std::vector<std::string> Tokens(const std::string& in_text)
{
    std::vector<std::string> tokens;
    std::string word;
    for (const char character : in_text)
    {
        if ((' ' == character) || ('(' == character) || (')' == character) || (',' == character))
        {
            if (!word.empty())
            {
                tokens.push_back(word);
                word.clear();
            }
            tokens.emplace_back(1, character);
            continue;
        }
        word += character;
    }
    if (!word.empty())
    {
        tokens.push_back(word);
    }
    return tokens;
}

// The names and scopes are built once, as BM_SQLizerInitialize measures them.
void WriteRounds(benchmark::State& state, size_t in_branches)
{
    ExpressionBench bench(in_branches);
    const size_t length = bench.Generate().size();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.Write());
    }
    state.counters["bytes"] = static_cast<double>(length);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}

// The whole Generate, names and scopes included.
void GenerateRounds(benchmark::State& state, size_t in_branches)
{
    ExpressionBench bench(in_branches);
    const size_t length = bench.Generate().size();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.Generate());
    }
    state.counters["bytes"] = static_cast<double>(length);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}

void AppendRounds(benchmark::State& state, size_t in_branches)
{
    ExpressionBench bench(in_branches);
    const std::vector<std::string> tokens = Tokens(bench.Generate());
    size_t length = 0;
    for (auto _ : state)
    {
        std::string text;
        for (const std::string& token : tokens)
        {
            text += token;
        }
        length = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(length);
    state.counters["tokens"] = static_cast<double>(tokens.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}

const size_t BI_TABLES = 5;
const size_t BI_GROUPING_ITEMS = 10;
const size_t BI_AGGREGATE_ITEMS = 20;
// Pairs of predicates: (x > n OR y < n) AND ...
const size_t BI_PREDICATE_PAIRS = 20;

std::string BiColumn(size_t in_index)
{
    return "a" + std::to_string(in_index % BI_TABLES) + ".c" + std::to_string((in_index / BI_TABLES) % TABLE_COLUMNS);
}

// SELECT ten grouping columns and twenty SUMs FROM five joined tables WHERE
// forty comparisons GROUP BY the ten ORDER BY three of them.
std::string BiQuery()
{
    std::string grouping;
    for (size_t item = 0; item < BI_GROUPING_ITEMS; ++item)
    {
        grouping += (0 == item ? "" : ", ") + BiColumn(item);
    }
    std::string sql = "SELECT " + grouping;
    for (size_t item = 0; item < BI_AGGREGATE_ITEMS; ++item)
    {
        sql += ", SUM(" + BiColumn(item + 3) + ") AS s" + std::to_string(item);
    }
    sql += " FROM t0 a0";
    for (size_t table = 1; table < BI_TABLES; ++table)
    {
        const std::string alias = "a" + std::to_string(table);
        sql += " JOIN t" + std::to_string(table) + " " + alias + " ON a" + std::to_string(table - 1) +
               ".c0 = " + alias + ".c0";
    }
    for (size_t pair = 0; pair < BI_PREDICATE_PAIRS; ++pair)
    {
        sql += (0 == pair ? " WHERE (" : " AND (") + BiColumn(2 * pair) + " > " + std::to_string(pair) + " OR " +
               BiColumn(2 * pair + 1) + " < " + std::to_string(100 + pair) + ")";
    }
    return sql + " GROUP BY " + grouping + " ORDER BY " + BiColumn(0) + ", " + BiColumn(1) + " DESC, " + BiColumn(2);
}

// The BI query's tree built once, and a generator over it with the
// server's analyzer on a Hive version that takes every construct.
class BiQueryBench
{
public:
    BiQueryBench() : m_context(Catalog()), m_text(BiQuery())
    {
        m_settings.m_hiveMajorVersion = 2;
        m_settings.m_hiveMinorVersion = 3;
        m_tree = Parse();
        m_statement = AEAetBuilder::Build(m_tree->GetRootNode(), &m_context.GetEngine());
        m_generator.Attach(
            new SQLizerBase(nullptr, m_statement.Get(),
                            AutoPtr<SQLizerAETreeAnalyzer>(new Tavro::Drune::DruneAETreeAnalyzer(m_settings)), nullptr,
                            &m_settings, ""));
    }

    AutoPtr<PSRootParseNode> Parse() { return PSParser::Parse(&m_connection, ParserTesting::Utf8(m_text), true); }

    std::string Generate()
    {
        std::string text;
        m_generator->Generate(text);
        return text;
    }

private:
    static std::shared_ptr<FerrowTest::MemoryCatalog> Catalog()
    {
        return FerrowTest::MemoryCatalog::SampleWithIntegerTables(TableNames(BI_TABLES), TABLE_COLUMNS);
    }

    FerrowTest::TypedDataSingletons m_types;
    FerrowTest::MemoryEngineContext m_context;
    ParserTesting::LimitConnection m_connection;
    Tavro::Support::CriticalSection m_fetchLock;
    Tavro::Support::CriticalSection m_emulationLock;
    Tavro::Support::CriticalSection m_cloudFetchLock;
    Tavro::Drune::DruneSettings m_settings{&m_fetchLock, &m_emulationLock, &m_cloudFetchLock};
    std::string m_text;
    AutoPtr<PSRootParseNode> m_tree;
    AutoPtr<AEStatement> m_statement;
    AutoPtr<SQLizerBase> m_generator;
};

void GenerateBiQueryRounds(benchmark::State& state)
{
    BiQueryBench bench;
    state.counters["bytes"] = static_cast<double>(bench.Generate().size());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.Generate());
    }
}

void ParseBiQueryRounds(benchmark::State& state)
{
    BiQueryBench bench;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.Parse());
    }
}

const bool s_biRegistered = [] {
    const auto registered = FerrowBench::RegisterWithReference("BM_SQLizerGenerateBiQuery", GenerateBiQueryRounds,
                                                               "parse", ParseBiQueryRounds);
    registered.first->Unit(benchmark::kMicrosecond);
    registered.second->Unit(benchmark::kMicrosecond);
    return true;
}();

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
    for (const size_t branches : {400, 800})
    {
        const std::string name = "BM_SQLizerWideExpression" + std::to_string(branches);
        const auto expression = FerrowBench::RegisterWithReference(
            name, [branches](benchmark::State& state) { WriteRounds(state, branches); }, "token append",
            [branches](benchmark::State& state) { AppendRounds(state, branches); });
        expression.first->Unit(benchmark::kMicrosecond);
        expression.second->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((name + "Generate").c_str(), [branches](benchmark::State& state) {
            GenerateRounds(state, branches);
        })->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace
