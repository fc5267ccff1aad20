// Throughput of the byte converters. Target: plain ASCII from UTF-8 to UTF-16
// at 2 GB/s of input or more.
#include "Tools/siconv.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace
{

std::string ascii_text(size_t n)
{
    std::string s(n, ' ');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(' ' + (i * 7919) % 95);
    return s;
}

// Mostly ASCII with an accented letter or a euro sign now and then.
std::string european_text(size_t n)
{
    std::mt19937 rng(1);
    std::string s;
    while (s.size() < n)
    {
        const int r = static_cast<int>(rng() % 20);
        if (r == 0)
            s += "\xC3\xA9";
        else if (r == 1)
            s += "\xE2\x82\xAC";
        else
            s.push_back(static_cast<char>('a' + rng() % 26));
    }
    return s;
}

std::string utf16_of_ascii(const std::string& ascii)
{
    std::string s;
    for (char c : ascii)
    {
        s.push_back(c);
        s.push_back('\0');
    }
    return s;
}

void convert_loop(benchmark::State& state, siconv_fn fn, std::string input, size_t out_factor)
{
    std::vector<char> out(input.size() * out_factor + 16);
    for (auto _ : state)
    {
        BUF in;
        BUF o;
        buf_init_mapped(&in, input.data(), input.size());
        in.put = input.size();
        buf_init_mapped(&o, out.data(), out.size());
        const int r = fn(&in, &o, SICONV_FINAL);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}

void BM_Utf8ToUtf16_Ascii(benchmark::State& state)
{
    convert_loop(state, utf8_utf16, ascii_text(static_cast<size_t>(state.range(0))), 2);
}
BENCHMARK(BM_Utf8ToUtf16_Ascii)->Arg(64)->Arg(4096)->Arg(1 << 16);

void BM_Utf8ToUtf16_European(benchmark::State& state)
{
    convert_loop(state, utf8_utf16, european_text(static_cast<size_t>(state.range(0))), 2);
}
BENCHMARK(BM_Utf8ToUtf16_European)->Arg(1 << 16);

void BM_Utf16ToUtf8_Ascii(benchmark::State& state)
{
    convert_loop(state, utf16_utf8, utf16_of_ascii(ascii_text(static_cast<size_t>(state.range(0)))), 2);
}
BENCHMARK(BM_Utf16ToUtf8_Ascii)->Arg(1 << 16);

void BM_Utf8ToUtf32_Ascii(benchmark::State& state)
{
    convert_loop(state, utf8_utf32, ascii_text(static_cast<size_t>(state.range(0))), 4);
}
BENCHMARK(BM_Utf8ToUtf32_Ascii)->Arg(1 << 16);

void BM_Latin1ToUtf8(benchmark::State& state)
{
    std::string s = ascii_text(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < s.size(); i += 30)
        s[i] = '\xE9';
    convert_loop(state, latin1_utf8, s, 3);
}
BENCHMARK(BM_Latin1ToUtf8)->Arg(1 << 16);

} // namespace
