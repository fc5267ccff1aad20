// The number converter. Targets: int32 to text under 15 ns, text to int64
// under 20 ns, double to text under 80 ns, text to double under 150 ns for
// typical texts.
#include "Support/NumberConverter.h"

#include "bench_reference.h"

#include <benchmark/benchmark.h>

#include <charconv>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

using Tavro::Support::NumberConverter;

namespace
{

// Times NumberConverter on integers and doubles in both directions, and the standard library on
// the same inputs. Each benchmark builds its 1024 inputs before its loop, from a generator with a
// fixed seed, so a converter and its reference, which call the same function, get equal values.
// The loops then walk the inputs with a masked index, which ties the number 1024 in the generators
// to the mask 1023 in the loops. The converter's benchmarks register through the macro, the
// references through a static initializer at the end.
std::vector<int> RandomInt32s()
{
    std::mt19937_64 random(1);
    std::vector<int> values;
    for (int i = 0; i < 1024; ++i)
    {
        // Every magnitude, both signs.
        values.push_back(static_cast<int>(random() >> (32 + random() % 32)) * ((random() & 1) ? 1 : -1));
    }
    return values;
}

std::vector<std::string> RandomInt64Texts()
{
    std::mt19937_64 random(2);
    std::vector<std::string> texts;
    for (int i = 0; i < 1024; ++i)
    {
        // The shift of 0 to 63 keeps between 64 and 1 bits, so short and long numbers are equally
        // mixed; a shift of 60, for example, leaves at most 15. Without it nearly all texts would
        // have 18 digits or more.
        const long long value = static_cast<long long>(random() >> (random() % 64)) * ((random() & 1) ? 1 : -1);
        texts.push_back(std::to_string(value));
    }
    return texts;
}

std::vector<double> RandomDoubles()
{
    std::mt19937_64 random(3);
    std::vector<double> values;
    for (int i = 0; i < 1024; ++i)
    {
        switch (i % 3)
        {
        // Money-like values with two decimals, from 0 to 99999.99.
        case 0: values.push_back(static_cast<double>(random() % 10000000) / 100.0); break;
        // Dividing by 997 rarely ends in a short decimal, so these values call for many digits,
        // the costly case for a converter.
        case 1: values.push_back(static_cast<double>(random() % 1000000007) / 997.0); break;
        // Values below 0.000001, for the small end of the scale.
        default: values.push_back(static_cast<double>(random() % 1000000) * 1e-12); break;
        }
    }
    return values;
}

// Texts as drivers meet them: short decimals, money, scientific forms and
// 17-digit round-trip output.
std::vector<std::string> TypicalDoubleTexts()
{
    std::mt19937_64 random(4);
    std::vector<std::string> texts;
    // Larger than the longest text of the four formats, so snprintf cuts nothing off.
    char b[64];
    for (int i = 0; i < 1024; ++i)
    {
        switch (i % 4)
        {
        // The second number is padded to two digits: 517 and 4 give 517.04, not 517.4.
        case 0: std::snprintf(b, sizeof b, "%d.%02d", static_cast<int>(random() % 100000), static_cast<int>(random() % 100)); break;
        // The minus sign is part of the format, so even zero is written with one: -0.000000.
        case 1: std::snprintf(b, sizeof b, "-%.6f", static_cast<double>(random() % 1000000) / 1e3); break;
        // One digit, six decimals and an exponent: 123456 becomes 1.234560e-04.
        case 2: std::snprintf(b, sizeof b, "%.6e", static_cast<double>(random() % 1000000) * 1e-9); break;
        // 17 significant digits are enough to restore any double exactly, and make the longest
        // mantissas of the mix.
        default: std::snprintf(b, sizeof b, "%.17g", static_cast<double>(random() % 1000000007) / 997.0); break;
        }
        texts.emplace_back(b);
    }
    return texts;
}

void Int32ToText(benchmark::State& state)
{
    const std::vector<int> values = RandomInt32s();
    size_t i = 0;
    for (auto _ : state)
    {
        // The mask wraps the index without a division: 1023 is followed by 0. It works because the
        // number of inputs is a power of two; a shorter vector would be read past its end.
        benchmark::DoNotOptimize(NumberConverter::ConvertInt32ToString(values[i++ & 1023]));
    }
}
BENCHMARK(Int32ToText);

void Int32IntoBuffer(benchmark::State& state)
{
    const std::vector<int> values = RandomInt32s();
    // Fits the longest int32, -2147483648, with its 11 characters and a terminator.
    char buffer[12];
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(NumberConverter::ConvertToString<int>(values[i++ & 1023], sizeof buffer, buffer));
    }
}
BENCHMARK(Int32IntoBuffer);

void TextToInt64(benchmark::State& state)
{
    const std::vector<std::string> texts = RandomInt64Texts();
    size_t i = 0;
    for (auto _ : state)
    {
        const std::string& text = texts[i++ & 1023];
        // The length goes along with the pointer, so the timed work includes no search for the end
        // of the text.
        benchmark::DoNotOptimize(NumberConverter::ConvertStringToInt64(text.data(), text.size(), true));
    }
}
BENCHMARK(TextToInt64);

void DoubleToText(benchmark::State& state)
{
    const std::vector<double> values = RandomDoubles();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(NumberConverter::ConvertDouble64ToString(values[i++ & 1023]));
    }
}
BENCHMARK(DoubleToText);

void TextToDouble(benchmark::State& state)
{
    const std::vector<std::string> texts = TypicalDoubleTexts();
    size_t i = 0;
    for (auto _ : state)
    {
        // A reference, because copying the string would add to the time of the parse.
        const std::string& text = texts[i++ & 1023];
        benchmark::DoNotOptimize(
            NumberConverter::ConvertStringToFloatingPoint<double>(text.data(), text.size(), true));
    }
}
BENCHMARK(TextToDouble);

// The standard library on the same values and texts, beside each figure.
int RegisterReferences()
{
    using FerrowBench::ReferenceName;
    // Registered by a call and not by the macro, since the name is put together at run time from
    // the measured benchmark's name and a description.
    benchmark::RegisterBenchmark(ReferenceName("Int32ToText", "std::to_chars into a std::string").c_str(),
                                 [](benchmark::State& state) {
                                     const std::vector<int> values = RandomInt32s();
                                     size_t i = 0;
                                     for (auto _ : state)
                                     {
                                         char buffer[12];
                                         const auto result = std::to_chars(buffer, buffer + sizeof buffer, values[i++ & 1023]);
                                         // The string is built from the range that to_chars
                                         // filled, as the buffer has no terminator. Its
                                         // construction is timed on purpose, as the reference's
                                         // name says.
                                         benchmark::DoNotOptimize(std::string(buffer, result.ptr));
                                     }
                                 });
    benchmark::RegisterBenchmark(ReferenceName("Int32IntoBuffer", "std::to_chars").c_str(), [](benchmark::State& state) {
        const std::vector<int> values = RandomInt32s();
        char buffer[12];
        size_t i = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof buffer, values[i++ & 1023]).ptr);
            benchmark::ClobberMemory();
        }
    });
    benchmark::RegisterBenchmark(ReferenceName("TextToInt64", "std::from_chars").c_str(), [](benchmark::State& state) {
        const std::vector<std::string> texts = RandomInt64Texts();
        size_t i = 0;
        for (auto _ : state)
        {
            const std::string& text = texts[i++ & 1023];
            // from_chars leaves the value untouched when it fails, so it starts from a defined
            // number. It accepts a leading minus but neither a plus nor spaces, which suits the
            // output of std::to_string.
            int64_t value = 0;
            benchmark::DoNotOptimize(std::from_chars(text.data(), text.data() + text.size(), value).ptr);
            // Marks the parsed number itself as used; the end pointer alone would let the compiler
            // drop part of the work.
            benchmark::DoNotOptimize(value);
        }
    });
    benchmark::RegisterBenchmark(ReferenceName("DoubleToText", "std::to_chars into a std::string").c_str(),
                                 [](benchmark::State& state) {
                                     const std::vector<double> values = RandomDoubles();
                                     size_t i = 0;
                                     for (auto _ : state)
                                     {
                                         // Without a precision to_chars writes the shortest text
                                         // that restores the double, at most 24 characters, so 32
                                         // bytes always suffice.
                                         char buffer[32];
                                         const auto result = std::to_chars(buffer, buffer + sizeof buffer, values[i++ & 1023]);
                                         benchmark::DoNotOptimize(std::string(buffer, result.ptr));
                                     }
                                 });
    benchmark::RegisterBenchmark(ReferenceName("TextToDouble", "std::from_chars").c_str(), [](benchmark::State& state) {
        const std::vector<std::string> texts = TypicalDoubleTexts();
        size_t i = 0;
        for (auto _ : state)
        {
            const std::string& text = texts[i++ & 1023];
            double value = 0;
            // The default format takes both fixed and scientific notation, so all four kinds of
            // text are parsed to their end.
            benchmark::DoNotOptimize(std::from_chars(text.data(), text.data() + text.size(), value).ptr);
            benchmark::DoNotOptimize(value);
        }
    });
    return 0;
}

// Exists only so that the call runs before main. Initializers of one source file run in order, so
// the references register after the converter's benchmarks.
const int referencesRegistered = RegisterReferences();

} // namespace
