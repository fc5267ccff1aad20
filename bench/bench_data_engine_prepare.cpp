// The data engine's native road ("UseNativeQuery=1"): trailing semicolons,
// the #temp and SPARK qualifiers removed outside literals, and the executor
// built over a scripted client, on statements of 10 KB and 1 MB; beside one
// UTF-8 conversion of the same text. Target: under 1 ms for 10 KB, and the
// 1 MB figure about a hundred times the 10 KB one (no regular-expression
// backtracking).
#include "driver/DataEngine/DruneDataEngine.h"

#include "DSI/IQueryExecutor.h"

#include "bench_reference.h"
#include "result_sets_testing.h"

#include <benchmark/benchmark.h>

namespace {

using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

// A statement of about in_bytes bytes with qualifiers, literals and
// parentheses throughout.
tavro_wstring Statement(size_t in_bytes)
{
    const std::string piece = "(SPARK.db.t.c1 + #temp.u.c2) = 'SPARK.db.it''s' AND ";
    std::string text = "SELECT * FROM SPARK.db.t WHERE ";
    while (text.size() < in_bytes)
    {
        text += piece;
    }
    text += "1 = 1;";
    return tavro_wstring(text.data(), static_cast<int32_t>(text.size()), Tavro::Support::ENC_UTF_8);
}

struct Fixture
{
    Fixture()
        : m_driver(tavro_wstring("Tavro"), tavro_wstring("Tavro Ferrow ODBC Driver")),
          m_environment(m_driver.CreateEnvironment()),
          m_log(Tavro::Support::LOG_OFF),
          m_connection(m_environment.Get(), m_script),
          m_statement(m_connection, m_log)
    {
        m_connection.RegisterWarningListener(&m_listener);
        m_connection.GetSettings().m_useNativeQuery = true;
    }

    Tavro::Drune::DruneDriver m_driver;
    AutoPtr<Tavro::DSI::IEnvironment> m_environment;
    FerrowTest::ClientScript m_script;
    FerrowTest::FakeLogger m_log;
    FerrowTest::QuietWarningListener m_listener;
    FerrowTest::ScriptedConnection m_connection;
    FerrowTest::LoggedStatement m_statement;
};

Fixture& TheFixture()
{
    static FerrowTest::ProductConfiguration s_configuration;
    static bool s_isConfigured = (s_configuration.SetUp(), true);
    (void)s_isConfigured;
    static Fixture s_fixture;
    return s_fixture;
}

void PrepareNative(benchmark::State& state)
{
    Fixture& fixture = TheFixture();
    const tavro_wstring text = Statement(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        Tavro::Drune::DruneDataEngine engine(fixture.m_statement, fixture.m_connection.GetSettings(),
                                             *fixture.m_connection.GetCurrentDatabaseManager());
        AutoPtr<Tavro::DSI::IQueryExecutor> executor = engine.Prepare(text);
        benchmark::DoNotOptimize(executor.Get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void ConvertToUTF8(benchmark::State& state)
{
    const tavro_wstring text = Statement(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        std::string utf8 = text.GetAsUTF8();
        benchmark::DoNotOptimize(utf8.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

const int registered = [] {
    auto both = FerrowBench::RegisterWithReference("DataEnginePrepareNative", &PrepareNative, "utf8_conversion",
                                                   &ConvertToUTF8);
    for (benchmark::internal::Benchmark* benchmark : {both.first, both.second})
    {
        benchmark->Arg(10 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMicrosecond);
    }
    return 0;
}();

} // namespace
