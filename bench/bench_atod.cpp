// Decimal conversions. Targets: double to text under 80 ns, text to double
// under 150 ns for typical texts.
#include "Tools/atod.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

// Texts as drivers meet them: short decimals, money, scientific forms and
// 17-digit round-trip output.
std::vector<std::string> typical_texts()
{
    std::mt19937_64 rng(7);
    std::vector<std::string> texts;
    char b[64];
    for (int i = 0; i < 256; ++i)
    {
        switch (i % 4)
        {
            case 0: std::snprintf(b, sizeof b, "%d.%02d", static_cast<int>(rng() % 100000), static_cast<int>(rng() % 100)); break;
            case 1: std::snprintf(b, sizeof b, "-%.6f", static_cast<double>(rng() % 1000000) / 1e3); break;
            case 2: std::snprintf(b, sizeof b, "%.6e", static_cast<double>(rng() % 1000000) * 1e-9); break;
            default: std::snprintf(b, sizeof b, "%.17g", static_cast<double>(rng() % 1000000007) / 997.0); break;
        }
        texts.emplace_back(b);
    }
    return texts;
}

std::vector<std::string> long_texts()
{
    std::mt19937_64 rng(8);
    std::vector<std::string> texts;
    char b[64];
    for (int i = 0; i < 256; ++i)
    {
        std::snprintf(b, sizeof b, "%.17g", static_cast<double>(rng()) * 1e-12);
        texts.emplace_back(b);
    }
    return texts;
}

void BM_Atod(benchmark::State& state, std::vector<std::string> texts)
{
    size_t i = 0;
    for (auto _ : state)
    {
        const std::string& t = texts[i++ & 255];
        uint32_t length = static_cast<uint32_t>(t.size());
        benchmark::DoNotOptimize(atod(t.data(), &length));
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK_CAPTURE(BM_Atod, typical, typical_texts());
BENCHMARK_CAPTURE(BM_Atod, seventeen_digits, long_texts());

void BM_TavroStrtod(benchmark::State& state, std::vector<std::string> texts)
{
    size_t i = 0;
    for (auto _ : state)
    {
        const std::string& t = texts[i++ & 255];
        char* end;
        benchmark::DoNotOptimize(tavro_strtod(t.c_str(), &end));
        benchmark::DoNotOptimize(end);
    }
}
BENCHMARK_CAPTURE(BM_TavroStrtod, typical, typical_texts());
BENCHMARK_CAPTURE(BM_TavroStrtod, seventeen_digits, long_texts());

void BM_ModpDtoa3(benchmark::State& state, double scale)
{
    std::mt19937_64 rng(9);
    std::vector<double> values(256);
    for (double& v : values)
        v = static_cast<double>(rng() % 100000000) * scale;
    const auto precision = static_cast<uint16_t>(state.range(0));
    size_t i = 0;
    char buffer[32];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(modp_dtoa3(buffer, precision, values[i++ & 255]));
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_ModpDtoa3, fixed, 1e-3)->Arg(7)->Arg(15);
BENCHMARK_CAPTURE(BM_ModpDtoa3, general_form, 1e10)->Arg(15);

} // namespace
