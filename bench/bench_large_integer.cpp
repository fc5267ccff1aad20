// LargeInteger hot paths: decimal text of 38 digits (the widest ODBC numeric)
// both ways, and scaling by powers of ten as exact-numeric rescaling does.
// Targets: FromString under 100 ns, ToString under 150 ns, ScaleByPow10 by up
// to 18 under 40 ns; none of them touches the heap.

#include "Support/TypedDataWrapper/LargeInteger.h"

#include <benchmark/benchmark.h>

#include <cstring>

using Tavro::Support::LargeInteger;

namespace {

const char DIGITS_38[] = "12345678901234567890123456789012345678";

LargeInteger Value38()
{
    LargeInteger value;
    value.FromString(DIGITS_38, 38);
    return value;
}

void BM_FromString38(benchmark::State& state)
{
    LargeInteger value;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(DIGITS_38);
        value.FromString(DIGITS_38, 38);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_FromString38);

void BM_ToString38(benchmark::State& state)
{
    const LargeInteger value = Value38();
    char buffer[64];
    const int fraction = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(value.ToString(buffer, fraction));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ToString38)->Arg(0)->Arg(10);

void BM_ScaleByPow10Up(benchmark::State& state)
{
    const int exponent = static_cast<int>(state.range(0));
    const LargeInteger start = Value38();
    for (auto _ : state)
    {
        LargeInteger value = start;
        benchmark::DoNotOptimize(value.ScaleByPow10(exponent));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ScaleByPow10Up)->Arg(1)->Arg(9)->Arg(18);

void BM_ScaleByPow10Down(benchmark::State& state)
{
    const int exponent = static_cast<int>(state.range(0));
    const LargeInteger start = Value38();
    for (auto _ : state)
    {
        LargeInteger value = start;
        benchmark::DoNotOptimize(value.ScaleByPow10(-exponent));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ScaleByPow10Down)->Arg(1)->Arg(9)->Arg(18);

void BM_ScaleByPow10DownWithRemainder(benchmark::State& state)
{
    const int exponent = static_cast<int>(state.range(0));
    const LargeInteger start = Value38();
    for (auto _ : state)
    {
        LargeInteger value = start;
        LargeInteger remainder;
        benchmark::DoNotOptimize(value.ScaleByPow10(-exponent, &remainder));
        benchmark::DoNotOptimize(remainder);
    }
}
BENCHMARK(BM_ScaleByPow10DownWithRemainder)->Arg(18);

void BM_GetTop24Bits(benchmark::State& state)
{
    const LargeInteger value = Value38();
    const int scale = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        short exponent = 0;
        benchmark::DoNotOptimize(value.GetTop24Bits(scale, exponent));
        benchmark::DoNotOptimize(exponent);
    }
}
BENCHMARK(BM_GetTop24Bits)->Arg(0)->Arg(-20);

void BM_Divide(benchmark::State& state)
{
    const LargeInteger dividend = Value38() * Value38();
    const LargeInteger divisor = Value38();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(dividend / divisor);
    }
}
BENCHMARK(BM_Divide);

} // namespace
