// CityHash32 throughput. Target: at least 1 GB/s on long input (the row-block
// compressor hashes whole values).
#include <functional>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "Tools/tools.h"
#include "bench_reference.h"

namespace
{
void BM_CityHash32(benchmark::State& state)
{
    const size_t length = static_cast<size_t>(state.range(0));
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    for (auto _ : state)
        benchmark::DoNotOptimize(CityHash32(bytes.data(), bytes.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
}
} // namespace

BENCHMARK(BM_CityHash32)->Arg(4)->Arg(12)->Arg(24)->Arg(64)->Arg(1024)->Arg(1 << 20);

// The standard library's string hash on the same bytes, beside each figure.
namespace
{
const int referencesRegistered = [] {
    for (size_t length : {size_t(4), size_t(12), size_t(24), size_t(64), size_t(1024), size_t(1) << 20})
        benchmark::RegisterBenchmark(
            FerrowBench::ReferenceName("BM_CityHash32/" + std::to_string(length), "std::hash<std::string_view>").c_str(),
            [length](benchmark::State& state) {
                std::string bytes(length, '\0');
                for (size_t i = 0; i < length; ++i)
                    bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
                const std::hash<std::string_view> hash;
                for (auto _ : state)
                    benchmark::DoNotOptimize(hash(std::string_view(bytes)));
                state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
            });
    return 0;
}();
} // namespace
