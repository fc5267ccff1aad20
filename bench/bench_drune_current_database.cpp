// The recogniser of USE and catalog statements runs on every execution: it
// must decline after the few tokens that decide. Declining a 1 MB INSERT is
// measured beside declining a 100-byte SELECT. Target: within 1.5x.
#include "driver/Core/DruneCurrentDatabaseManager.h"

#include "bench_reference.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string Statement(const std::string& in_head, size_t in_size)
{
    std::string text = in_head;
    while (text.size() < in_size)
    {
        text += "(1, 'row value', 2.5), ";
    }
    return text;
}

void Decline(benchmark::State& state, const std::string& in_statement)
{
    for (auto _ : state)
    {
        const Tavro::Drune::DruneDatabaseOrCatalogStatement parsed =
            Tavro::Drune::ParseDatabaseOrCatalogSettingStatement(in_statement);
        benchmark::DoNotOptimize(parsed.isRecognised);
    }
}

const int s_registered = [] {
    static const std::string insert = Statement("INSERT INTO t VALUES ", 1 << 20);
    static const std::string select = "SELECT a, b, c FROM default.all_types WHERE a > 1 AND b < 2 ORDER BY c LIMIT 10";
    FerrowBench::RegisterWithReference(
        "RecogniserDeclines1MBInsert", [](benchmark::State& state) { Decline(state, insert); },
        "RecogniserDeclines100ByteSelect", [](benchmark::State& state) { Decline(state, select); });
    return 0;
}();

} // namespace
