// The server dialect's per-execution work: writing a parameterized
// statement again with one set's values, beside its first Generate with
// markers; and one INSERT ... VALUES of 10,000 sets of ten values, beside
// formatting the same numbers into one string with std::to_chars.
#include "bench_reference.h"

#include "FakeLogger.h"
#include "MemoryEngineContext.h"
#include "Parser/parser_testing.h"
#include "ETree/parameter_sources_testing.h"
#include "metadata_cache_testing.h"
#include "typed_data_singletons.h"

#include "driver/Core/DruneSettings.h"
#include "driver/DataEngine/DruneMetadataCache.h"
#include "driver/SQLizer/DruneSQLizer.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IConnection.h"
#include "DSI/IParameterSet.h"
#include "DSI/IStatement.h"
#include "Support/AttributeData.h"
#include "DSI/IParameterSetIter.h"
#include "SQLEngine/AEAetBuilder.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/Parser/PSParser.h"
#include "Support/CriticalSection.h"

#include <benchmark/benchmark.h>

#include <sqlext.h>

#include <charconv>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Drune::DruneSQLizer;
using Tavro::Support::AutoPtr;

// Each measured path is paired with a reference under one registered name, and both halves are
// built from the same statement text or the same numbers. DialectBench parses a statement, builds
// its tree against an in-memory catalog and hands both to the generator under test. Sets plays the
// application's bound parameters, either as one list of sources given to the generator or as an
// iterator it walks. Setup stays outside the timed loops, so a round holds little more than text
// generation.
const size_t INSERT_COLUMNS = 10;
const size_t INSERT_SETS = 10000;
// About 50 nodes: eight parameters compared with columns under AND and OR.
const char PARAMETERIZED[] = "SELECT c0, c1, c2 FROM t WHERE (c0 = ? AND c1 > ?) OR (c2 < ? AND c3 = ?) OR "
                             "(c4 + ? = c5 AND c6 <> ?) OR c7 BETWEEN ? AND ?";

// Writes a single row of markers, "(?, ?, ... ?)" with ten of them. The 10,000 rows come from the
// iterator passed to GenerateInsertValues, not from this text.
std::string InsertStatement()
{
    std::string sql = "INSERT INTO t VALUES (";
    for (size_t column = 0; column < INSERT_COLUMNS; ++column)
    {
        sql += (0 == column) ? "?" : ", ?";
    }
    return sql + ")";
}

// Shared by Sets and ToCharsRounds, so both sides format the same digits. Set 2, column 3 gives 62
// + 21 = 83; the largest value, set 9999 and column 9, is 310032, six digits and well inside
// int32_t.
int32_t ValueOf(size_t in_set, size_t in_column)
{
    return static_cast<int32_t>(in_set * 31 + in_column * 7);
}

// Sets of integer sources, all made before the rounds.
class Sets : public Tavro::DSI::IParameterSetIter
{
public:
    Sets(size_t in_sets, size_t in_columns)
    {
        m_sources.reserve(in_sets * in_columns);
        m_sets.resize(in_sets);
        for (size_t set = 0; set < in_sets; ++set)
        {
            for (size_t column = 0; column < in_columns; ++column)
            {
                m_sources.emplace_back(new BindingTesting::ScriptedSource(1, Tavro::DSI::DSI_PARAM_INPUT, SQL_INTEGER));
                m_sources.back()->Value(ValueOf(set, column));
                // The set borrows the pointer and the outer m_sources owns the source. Each source
                // is a heap object of its own, so the pointer stays good wherever the owning
                // vector keeps its elements.
                m_sets[set].m_sources.push_back(m_sources.back().get());
            }
        }
    }

    // Steps back to before the first set: the position becomes the largest size_t, and the
    // increment in Next() wraps it to 0. GetParameterSet() is valid only after Next() returned
    // true; before that, or past the end, at() throws.
    void Rewind() { m_position = static_cast<size_t>(-1); }
    bool Next() override { return ++m_position < m_sets.size(); }
    Tavro::DSI::IParameterSet* GetParameterSet() override { return &m_sets.at(m_position); }
    uint64_t GetParameterSetIndex() override { return m_position; }
    uint64_t GetParameterSetCount() override { return m_sets.size(); }
    bool IsEmpty() override { return m_sets.empty(); }
    std::vector<Tavro::DSI::IParameterSource*>& Sources(size_t in_set) { return m_sets.at(in_set).m_sources; }

private:
    struct Set : Tavro::DSI::IParameterSet
    {
        void GetParamSources(std::vector<Tavro::DSI::IParameterSource*>& out_sources) override
        {
            // Replaces the caller's list with a copy of the pointers; the sources themselves are
            // shared, not copied.
            out_sources = m_sources;
        }
        uint16_t GetTotalNumParams() override { return static_cast<uint16_t>(m_sources.size()); }
        std::vector<Tavro::DSI::IParameterSource*> m_sources;
    };

    std::vector<std::unique_ptr<BindingTesting::ScriptedSource>> m_sources;
    std::vector<Set> m_sets;
    size_t m_position = static_cast<size_t>(-1);
};

// A table t of ten INTEGER columns c0 ... c9 and a dialect generator over
// the statement.
class DialectBench
{
public:
    explicit DialectBench(const std::string& in_sql)
        : m_context(Catalog()),
          m_logger(Tavro::Support::LOG_WARNING),
          m_client(&m_logger),
          m_cache(m_client, m_settings, m_logger, "")
    {
        m_settings.m_hiveMajorVersion = 2;
        m_settings.m_hiveVersionClass = 4;
        m_settings.m_sparkMajorVersion = 3;
        // A writable data source, which takes INSERT.
        m_context.GetEngine().GetStatement()->GetParentConnection()->SetProperty(
            Tavro::DSI::DSI_CONN_DATA_SOURCE_READ_ONLY,
            Tavro::Support::AttributeData::MakeNewWStringAttributeData(Tavro::Support::tavro_wstring(L"N")));
        // The order matters here: the tree is built from the parse tree's root node, so Build must
        // run before the parse tree is moved into the generator.
        auto tree = PSParser::Parse(&m_connection, ParserTesting::Utf8(in_sql), true);
        m_statement = AEAetBuilder::Build(tree->GetRootNode(), &m_context.GetEngine());
        m_generator.Attach(
            new DruneSQLizer(nullptr, m_statement.Get(), std::move(tree), nullptr, m_cache, m_settings, "", ""));
    }

    DruneSQLizer& Generator() { return *m_generator; }

private:
    static std::shared_ptr<FerrowTest::MemoryCatalog> Catalog()
    {
        return FerrowTest::MemoryCatalog::SampleWithIntegerTables({L"t"}, INSERT_COLUMNS);
    }

    FerrowTest::TypedDataSingletons m_types;
    FerrowTest::MemoryEngineContext m_context;
    ParserTesting::LimitConnection m_connection;
    Tavro::Support::CriticalSection m_fetchLock;
    Tavro::Support::CriticalSection m_emulationLock;
    Tavro::Support::CriticalSection m_cloudFetchLock;
    // Members are constructed in the order declared, so the three locks must stay above the
    // settings that receive their addresses. For the same reason m_cache stays below the client,
    // settings and logger it is given.
    Tavro::Drune::DruneSettings m_settings{&m_fetchLock, &m_emulationLock, &m_cloudFetchLock};
    FerrowTest::FakeLogger m_logger;
    DriverTest::NoFetchClient m_client;
    Tavro::Drune::DruneMetadataCache m_cache;
    // The generator gets a plain pointer to this statement. Declared first, the statement is
    // destroyed after the generator.
    AutoPtr<AEStatement> m_statement;
    AutoPtr<DruneSQLizer> m_generator;
};

void RegenerateRounds(benchmark::State& state)
{
    DialectBench bench(PARAMETERIZED);
    // One set of eight values, one for each marker in PARAMETERIZED.
    Sets sets(1, 8);
    // This call is the only difference in setup from FirstGenerateRounds, which leaves the sources
    // unset and so writes markers.
    bench.Generator().SetParamSources(&sets.Sources(0));
    std::string text;
    for (auto _ : state)
    {
        bench.Generator().Generate(text);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

void FirstGenerateRounds(benchmark::State& state)
{
    DialectBench bench(PARAMETERIZED);
    std::string text;
    for (auto _ : state)
    {
        bench.Generator().Generate(text);
        benchmark::DoNotOptimize(text.data());
    }
}

// 800,000 bytes hold the whole reference text: a value takes at most six digits and a
// two-character separator, and the shorter numbers of the early rows make up for the parentheses.
const size_t INSERT_RESERVE = INSERT_SETS * INSERT_COLUMNS * 8;

void InsertValuesRounds(benchmark::State& state)
{
    DialectBench bench(InsertStatement());
    Sets sets(INSERT_SETS, INSERT_COLUMNS);
    size_t length = 0;
    for (auto _ : state)
    {
        // A text of its own each round, as every execution gets: the
        // generator's own growth is part of the cost.
        std::string text;
        // Without this the second round would start past the last set, and Next() would return
        // false at once.
        sets.Rewind();
        bench.Generator().GenerateInsertValues(&sets, text);
        benchmark::DoNotOptimize(text.data());
        // The text dies with its round, so its size is kept for the counter.
        length = text.size();
    }
    state.counters["bytes"] = static_cast<double>(length);
}

// The same numbers, separators and parentheses, with nothing else.
void ToCharsRounds(benchmark::State& state)
{
    std::string text;
    // Reserved once before the timed loop, so the reference pays for formatting and copying but
    // not for growth.
    text.reserve(INSERT_RESERVE);
    char buffer[16];
    for (auto _ : state)
    {
        text.assign("INSERT INTO TABLE ``.`t` VALUES ");
        for (size_t set = 0; set < INSERT_SETS; ++set)
        {
            // The rows begin "(0, 7, 14", then ", (31, 38, 45", and so on.
            text += (0 == set) ? "(" : ", (";
            for (size_t column = 0; column < INSERT_COLUMNS; ++column)
            {
                if (0 != column)
                {
                    text += ", ";
                }
                // Sixteen characters hold any int32_t, at most eleven with its sign, so the error
                // code needs no check. No terminator is written; written.ptr marks the end for the
                // append.
                const auto written = std::to_chars(buffer, buffer + sizeof(buffer), ValueOf(set, column));
                text.append(buffer, written.ptr);
            }
            text += ')';
        }
        benchmark::DoNotOptimize(text.data());
    }
}

// The constant exists for its initializer, which registers the benchmarks during static
// initialization. In each returned pair, first is the measured benchmark and second its reference;
// both get the same unit so that their times read side by side.
const bool s_registered = [] {
    const auto regenerate = FerrowBench::RegisterWithReference("BM_DialectRegeneratePerSet", RegenerateRounds,
                                                               "first Generate", FirstGenerateRounds);
    regenerate.first->Unit(benchmark::kMicrosecond);
    regenerate.second->Unit(benchmark::kMicrosecond);
    const auto insert = FerrowBench::RegisterWithReference("BM_DialectInsertValues10000x10", InsertValuesRounds,
                                                           "to_chars", ToCharsRounds);
    insert.first->Unit(benchmark::kMillisecond);
    insert.second->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
