// CityHash32 throughput. Target: at least 1 GB/s on long input (the row-block
// compressor hashes whole values).
#include <string>

#include <benchmark/benchmark.h>

#include "Tools/tools.h"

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
