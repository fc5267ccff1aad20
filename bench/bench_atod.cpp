// Decimal conversions. Targets: double to text under 80 ns, text to double
// under 150 ns for typical texts.
#include "Tools/atod.h"

#include "bench_reference.h"

#include <benchmark/benchmark.h>

#include <charconv>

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
    // A fixed seed makes each call return the same texts, so the benchmarks and their
    // std::from_chars references parse identical input.
    std::mt19937_64 rng(7);
    std::vector<std::string> texts;
    char b[64];
    // Exactly 256 texts are needed: the benchmarks pick one with i++ & 255, which wraps without a
    // division and without a bounds check.
    for (int i = 0; i < 256; ++i)
    {
        // A quarter of the texts each. The random number 123456 would give "-123.456000" in case 1
        // and "1.234560e-04" in case 2; the default divides by 997 so that most results need many
        // digits.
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
        // The random value goes up to about 1.8e19, so the scaled one stays below about 1.9e7,
        // printed with up to 17 significant digits.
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
        // Set afresh each turn because atod gets its address and may change it.
        uint32_t length = static_cast<uint32_t>(t.size());
        benchmark::DoNotOptimize(atod(t.data(), &length));
        benchmark::DoNotOptimize(length);
    }
}
// The captured call is evaluated whenever the benchmark function is entered, ahead of the timed
// loop, so making the texts is not measured.
BENCHMARK_CAPTURE(BM_Atod, typical, typical_texts());
BENCHMARK_CAPTURE(BM_Atod, seventeen_digits, long_texts());

void BM_TavroStrtod(benchmark::State& state, std::vector<std::string> texts)
{
    size_t i = 0;
    for (auto _ : state)
    {
        // No length is passed to tavro_strtod, so it gets the zero-terminated c_str().
        const std::string& t = texts[i++ & 255];
        char* end;
        benchmark::DoNotOptimize(tavro_strtod(t.c_str(), &end));
        benchmark::DoNotOptimize(end);
    }
}
BENCHMARK_CAPTURE(BM_TavroStrtod, typical, typical_texts());
BENCHMARK_CAPTURE(BM_TavroStrtod, seventeen_digits, long_texts());

// The scale picks the size of the values: 1e-3 keeps them below 100,000 and 1e10 takes them up to
// nearly 1e18. The precision comes from the registered argument.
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
        // Makes the compiler treat the buffer as read, so the characters have to be written.
        benchmark::ClobberMemory();
    }
}
// The resulting names, such as BM_ModpDtoa3/fixed/7, are repeated as text in RegisterReferences,
// so a change of name or argument has to be made there too.
BENCHMARK_CAPTURE(BM_ModpDtoa3, fixed, 1e-3)->Arg(7)->Arg(15);
BENCHMARK_CAPTURE(BM_ModpDtoa3, general_form, 1e10)->Arg(15);

// The standard library on the same texts and values, beside each figure.
void FromChars(benchmark::State& state, const std::vector<std::string>& texts)
{
    size_t i = 0;
    for (auto _ : state)
    {
        // std::from_chars takes the end of the text as a pointer and needs no terminator.
        const std::string& t = texts[i++ & 255];
        double value = 0;
        benchmark::DoNotOptimize(std::from_chars(t.data(), t.data() + t.size(), value).ptr);
        benchmark::DoNotOptimize(value);
    }
}

void ToCharsFixed(benchmark::State& state, double scale, int precision)
{
    // The same seed and formula as in BM_ModpDtoa3, so both format the same 256 values.
    std::mt19937_64 rng(9);
    std::vector<double> values(256);
    for (double& v : values)
        v = static_cast<double>(rng() % 100000000) * scale;
    size_t i = 0;
    char buffer[64];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(
            std::to_chars(buffer, buffer + sizeof buffer, values[i++ & 255], std::chars_format::fixed, precision).ptr);
        benchmark::ClobberMemory();
    }
}

// Registers each reference under a name derived from the benchmark it belongs to. atod and
// tavro_strtod share the same std::from_chars measurement but get an entry each, so that each
// figure has its own reference.
int RegisterReferences()
{
    using FerrowBench::ReferenceName;
    const std::vector<std::string> typical = typical_texts();
    const std::vector<std::string> seventeen = long_texts();
    // The lambda copies the texts, because it runs long after this function and its local lists
    // are gone.
    for (const char* name : {"BM_Atod/typical", "BM_TavroStrtod/typical"})
        benchmark::RegisterBenchmark(ReferenceName(name, "std::from_chars").c_str(),
                                     [typical](benchmark::State& state) { FromChars(state, typical); });
    for (const char* name : {"BM_Atod/seventeen_digits", "BM_TavroStrtod/seventeen_digits"})
        benchmark::RegisterBenchmark(ReferenceName(name, "std::from_chars").c_str(),
                                     [seventeen](benchmark::State& state) { FromChars(state, seventeen); });
    for (int precision : {7, 15})
        benchmark::RegisterBenchmark(
            ReferenceName("BM_ModpDtoa3/fixed/" + std::to_string(precision), "std::to_chars fixed").c_str(),
            [precision](benchmark::State& state) { ToCharsFixed(state, 1e-3, precision); });
    // Spelled out here because ToCharsFixed writes fixed notation only. With general notation and
    // 15 significant digits, 12345678 x 1e10 becomes "1.2345678e+17".
    benchmark::RegisterBenchmark(ReferenceName("BM_ModpDtoa3/general_form/15", "std::to_chars general").c_str(),
                                 [](benchmark::State& state) {
                                     std::mt19937_64 rng(9);
                                     std::vector<double> values(256);
                                     for (double& v : values)
                                         v = static_cast<double>(rng() % 100000000) * 1e10;
                                     size_t i = 0;
                                     char buffer[64];
                                     for (auto _ : state)
                                     {
                                         benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof buffer,
                                                                                values[i++ & 255],
                                                                                std::chars_format::general, 15)
                                                                      .ptr);
                                         benchmark::ClobberMemory();
                                     }
                                 });
    return 0;
}

// The initializer exists for its side effect: it registers the references before main starts,
// after the BENCHMARK_CAPTURE lines above, as dynamic initialization follows the order of
// definition.
const int referencesRegistered = RegisterReferences();

} // namespace
